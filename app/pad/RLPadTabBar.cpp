/*
 * Turns a touch on a tab button into a selected index, and download notifications into the look of
 * one such button. A touch goes from its sender to a place in items, past the delegate's veto,
 * into switchToIndex and back to the delegate as a report. The root bar records the button's
 * resting insets when it wakes. A progress notification is then reduced to a whole number by
 * progressOf and drawn on the button, and the insets are put back at 100.
 */
#include "app/pad/RLPadTabBar.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIButton+RoamlightLayout.h"
#include "app/model/OstraModel.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NamedImages.h"

ui::Rect RLPadTabbarButton::backgroundRectForBounds(const ui::Rect& bounds) const {
    auto image = currentBackgroundImage();
    if (!image) return ui::Button::backgroundRectForBounds(bounds);
    // Rounds down to whole points: a picture 45 wide in bounds 100 wide gives 27.5 and starts at
    // 27. A picture larger than the bounds gets a negative origin and hangs over on both sides.
    return {std::floor((bounds.width() - image->width()) * 0.5), std::floor((bounds.height() - image->height()) * 0.5),
            image->width(), image->height()};
}

void RLPadTabBar::doSetSelectedItem(const std::shared_ptr<ui::Control>& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (!sender) return;
    sender->setHighlighted(false);
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& b) { return b.get() == sender.get(); });
    if (it == items.end()) return;
    const int index = static_cast<int>(it - items.begin());
    auto keep = delegate();
    if (keep && !keep->tabBarShouldSelectIndex(*this, index)) return;
    switchToIndex(index);
    if (keep) keep->tabBarDidSelectIndex(*this, selectedIndex);
}

void RLPadTabBar::switchToIndex(int index) {
    // Takes the index unchecked and does not call the delegate, so the tab controller can move the
    // bar from setSelectedIndex without being called back in a loop.
    selectedIndex = index;
    updateUI();
}

RLPadRootTabBar::~RLPadRootTabBar() { core::NotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<ui::Button> RLPadRootTabBar::editButton() const {
    return isValidIndex(kEditButtonIndex) ? items[kEditButtonIndex] : nullptr;
}

void RLPadRootTabBar::awakeFromNib() {
    RLPadTabBar::awakeFromNib();
    if (auto button = editButton()) {
        // Has to be read before the first progress is shown, because the percentage layout
        // replaces the insets that are restored at 100.
        restingTitleInsets_ = button->titleEdgeInsets;
        restingImageInsets_ = button->imageEdgeInsets;
    }
    auto center = core::NotificationCenter::defaultCenter();
    // Removing first keeps a second awakeFromNib from registering the bar twice.
    center->removeObserver(this, VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS);
    center->addObserver(sharedAs<RLPadRootTabBar>(), &RLPadRootTabBar::setEditButtonProgress,
                        VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS);
}

unsigned RLPadRootTabBar::progressOf(const core::Notification& notification) {
    const Json* value = notification.userInfo.value("progress");
    double progress = 0;
    if (value && value->is_number()) progress = value->get<double>();
    else if (value && value->is_string()) progress = std::strtod(value->get<std::string>().c_str(), nullptr);
    // A negative or broken value would wrap round as an unsigned number.
    if (!std::isfinite(progress)) progress = 0;
    // Fractions are cut, not rounded, so 99.9 gives 99 and only a full 100 counts as done.
    // Infinity has already become 0 above, not 100.
    return static_cast<unsigned>(std::clamp(progress, 0.0, 100.0));
}

void RLPadRootTabBar::setEditButtonProgress(const core::Notification& notification) {
    RL_ASSERT_MAIN_THREAD();
    auto button = editButton();
    if (!button) return;
    const unsigned progress = progressOf(notification);
    const ui::EdgeInsets titleInsets = restingTitleInsets_, imageInsets = restingImageInsets_;
    ui::View::animate(0.25, [button, progress, titleInsets, imageInsets] {
        // From 1 to 99 the picture is left as it is and only the text changes.
        if (progress == 100) {
            button->setImage(ui::imageNamed(kSyncDoneImage));
            std::weak_ptr<ui::Button> weak = button;
            core::dispatchAfter(kDoneImageSeconds, [weak] {
                if (auto b = weak.lock()) b->setImage(ui::imageNamed(kEditImage));
            });
        } else if (progress == 0) {
            button->setImage(ui::imageNamed(kSyncImage));
        }
        if (progress > 99) {
            // The button's own title comes back: in its place below the
            // picture, not centred on it as the percentage was.
            button->setAttributedTitle(std::nullopt);
            button->titleEdgeInsets = titleInsets;
            button->imageEdgeInsets = imageInsets;
            button->setNeedsLayout();
            return;
        }
        const gfx::Color colour(0.2902, 0.7412, 0.8, 1);
        gfx::AttributedText title;
        title.push_back({std::to_string(progress), gfx::Font::systemFontOfSize(16), colour, {}});
        title.push_back({"%", gfx::Font::systemFontOfSize(10), colour, {}});
        button->setAttributedTitle(title);
        // The share stands under the ring, where the tab's name was: inside
        // the ring's opening not even "0%" has room.
        RoamlightLayout::setVerticalAlignmentWithPadding(button, kImageTitleGap);
    });
}
