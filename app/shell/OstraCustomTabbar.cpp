/*
 * Builds the bottom bar's five buttons from one table and turns touches into tab changes. A touch
 * goes to buttonSelected, which lets the delegate refuse it, then to setSelectedIndex, which may
 * ask for sign-in first, stores the index, tells the delegate and redraws. The trip button starts
 * an action and is never stored as the selection by that method. A tab's index is also its row in
 * kTabs and its position among the subviews, so these orders must stay equal. Trip notifications
 * and download progress change the centre button's pictures.
 */
#include "app/shell/OstraCustomTabbar.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraCompleteTripAPICall.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NamedImages.h"

namespace {

// Index and place on the bar differ: index 4 stands at x 192, to the left of index 3 at 256. A
// null image marks the button whose pictures changeTabimage picks from the trip's state.
struct TabLook {
    int index;
    double x;
    const char* image;  // normal picture; "_hl" is the pressed one
    const char* analyticsLabel;  // nullptr: no report
    const char* accessibilityKey;
};

// In index order; x is the button's place in the bar.
constexpr TabLook kTabs[] = {
    {0, 0, "root_tabbar_recommend", "推荐", "TAB_FEATURED"},
    {1, 64, "root_tabbar_dest", "目的地", "TAB_DESTINATIONS"},
    {2, 128, nullptr, nullptr, "TAB_TRIP"},
    {3, 256, "root_tabbar_me", "我的", "TAB_ME"},
    {4, 192, "root_tabbar_sale", "特价", "TAB_DEALS"},
};

// An unset hook counts as not Chinese, which selects the "_en" pictures.
bool chineseInterface() {
    const auto& chinese = OstraModelHooks::shared().chinese;
    return chinese && chinese();
}

// Relays the listener hub's notifications without the hub keeping the bar alive.
struct TabbarListener {
    std::weak_ptr<OstraCustomTabbar> bar;
    void relay(const core::Notification&) {
        if (auto b = bar.lock()) b->changeTabimage();
    }
};

// A login block on the sign-in screen the app state presented (logged when
// it takes none).
void setLoginBlock(const std::shared_ptr<ui::ViewController>& login, std::function<void()> block) {
    // Null means no sign-in screen came up, and the block is dropped. The block is set by property
    // name, so a screen without that property costs a log entry and nothing follows the sign-in.
    if (!login) return;
    core::logIfFailed(ui::setValueForKey(login, "loginBlock", ui::Value(std::move(block))), "OstraCustomTabbar",
                      "handing the sign-in screen its login block");
}

}  // namespace

OstraCustomTabbar::OstraCustomTabbar(const ui::Rect& frame) : ui::View(frame) {}

// Takes off the same two names that prepare adds, matched by the listener's address. listener_ is
// null when prepare never ran.
OstraCustomTabbar::~OstraCustomTabbar() {
    if (listener_) {
        auto hub = OstraNotificationCenter::sharedInstance();
        hub->removeListener(listener_.get(), V_CREATE_NEW_TRAVEL);
        hub->removeListener(listener_.get(), V_COMPLETE_TRIP);
    }
}

// Two steps, because prepare needs a shared pointer to the bar and none exists while the
// constructor runs. A bar made without create has no buttons until prepare is called.
std::shared_ptr<OstraCustomTabbar> OstraCustomTabbar::create(const ui::Rect& frame) {
    auto bar = std::make_shared<OstraCustomTabbar>(frame);
    bar->prepare();
    return bar;
}

std::shared_ptr<ui::Button> OstraCustomTabbar::buttonAtIndex(int index) const {
    switch (index) {
    case 0:
        return exploreBtn;
    case 1:
        return destBtn;
    case 2:
        return tripBtn;
    case 3:
        return meBtn;
    case 4:
        return offlineBtn;
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::GradientLayer> OstraCustomTabbar::addGradientsColor() {
    auto gradient = ui::GradientLayer::layer();
    // The width of 320 is the last button's x of 256 plus the 64 between neighbours.
    gradient->setFrame(ui::Rect(0, 0, 320, bounds().height()));
    gradient->colors = {gfx::RGB(79, 210, 219), gfx::RGB(74, 189, 204)};
    // Position 0 puts the gradient beneath the buttons' layers.
    layer()->insertSublayer(gradient, 0);
    return gradient;
}

void OstraCustomTabbar::prepare() {
    RL_ASSERT_MAIN_THREAD();
    // A second run would add another set of buttons and listeners.
    if (prepared_) return;
    prepared_ = true;
    selectedIndex = 0;
    gradient_ = addGradientsColor();
    auto self = sharedAs<OstraCustomTabbar>();
    for (const auto& tab : kTabs) {
        auto button = ui::Button::create(ui::Rect(tab.x, 0, kButtonWidth, kHeight));
        // Touch-down makes the tab react as the finger lands, not when it lifts.
        button->addTarget(self, &OstraCustomTabbar::buttonSelected, ui::ControlEventTouchDown);
        if (tab.index != kTripIndex) button->adjustsImageWhenHighlighted = false;
        button->accessibilityLabel = core::localized(tab.accessibilityKey);
        // The buttons become subviews 0 to 4 in table order, and buttonSelected reads the index
        // from that position. The gradient is a layer and does not count; a view added ahead of
        // the buttons would shift every index.
        addSubview(button);
        switch (tab.index) {
        case 0:
            exploreBtn = button;
            break;
        case 1:
            destBtn = button;
            break;
        case 2:
            tripBtn = button;
            break;
        case 3:
            meBtn = button;
            break;
        default:
            offlineBtn = button;
            break;
        }
    }
    // Both calls use the button members, so they must follow the loop. The progress views do not
    // exist yet, which is why changeTabimage tests for them. renderBar also reports the first tab
    // to analytics.
    changeTabimage();
    renderBar();

    // The unfinished trip's download, over the centre button.
    syncingAnimationView = ui::ImageView::withImage(ui::imageNamed("root_tabbar_syncing"));
    // The ring spans 140 to 180, so its centre at 160 is the middle of the slot from 128 to 192.
    syncingAnimationView->setFrame(ui::Rect(128 + 12, 2, 40, 40));
    syncingProgressLabel = ui::Label::create(ui::Rect(128, 12, 58, 18));
    syncingProgressLabel->setFont(Gotham::gothamBookWithSize(14));
    syncingProgressLabel->textColor = ui::Color::white();
    syncingProgressLabel->textAlignment = gfx::TextAlignment::Center;
    syncingUnitLabel = ui::Label::create(ui::Rect(178, 14, 10, 8));
    syncingUnitLabel->setFont(Gotham::gothamBookWithSize(6));
    syncingUnitLabel->textColor = ui::Color::white();
    syncingUnitLabel->setText("%");
    for (const auto& v :
         std::vector<std::shared_ptr<ui::View>>{syncingAnimationView, syncingProgressLabel, syncingUnitLabel}) {
        v->setHidden(true);
        addSubview(v);
        bringSubviewToFront(v);
    }

    auto listener = std::make_shared<TabbarListener>();
    listener->bar = self;
    // Kept so that the destructor can take this very object off the hub.
    listener_ = listener;
    auto hub = OstraNotificationCenter::sharedInstance();
    hub->addListener(listener, V_CREATE_NEW_TRAVEL, &TabbarListener::relay);
    hub->addListener(listener, V_COMPLETE_TRIP, &TabbarListener::relay);
}

// A sublayer does not follow its view's size by itself, so the gradient's height is set again
// here.
void OstraCustomTabbar::layoutSubviews() {
    ui::View::layoutSubviews();
    if (gradient_) gradient_->setFrame(ui::Rect(0, 0, 320, bounds().height()));
}

// Chooses the pictures anew from the language, the trip and the download view, so it can be called
// whenever one of them changes.
void OstraCustomTabbar::changeTabimage() {
    RL_ASSERT_MAIN_THREAD();
    std::string suffix = chineseInterface() ? "" : "_en";
    for (const auto& tab : kTabs) {
        if (!tab.image) continue;
        auto button = buttonAtIndex(tab.index);
        auto normal = ui::imageNamed(std::string(tab.image) + suffix);
        // The language suffix comes last: the English pressed picture of the fourth row is
        // "root_tabbar_sale_hl_en" when counted by x.
        auto pressed = ui::imageNamed(std::string(tab.image) + "_hl" + suffix);
        button->setImage(normal, ui::ControlStateNormal);
        // Selected and highlighted together is a state of its own; without a picture it would fall
        // back to the normal one while a selected tab is pressed.
        for (unsigned state : {unsigned(ui::ControlStateHighlighted), unsigned(ui::ControlStateSelected),
                               unsigned(ui::ControlStateSelected | ui::ControlStateHighlighted)})
            button->setImage(pressed, state);
    }
    // existingInstance does not make the model just to draw the bar; without one the "add trip"
    // pictures are used.
    auto model = OstraModel::existingInstance();
    auto trip = model ? model->currentTripInfo() : nullptr;
    // Syncing is tested first, so it wins over a trip that has been created.
    if (model && model->isSyncingCurrentTrip()) {
        tripBtn->setImage(ui::imageNamed("root_tabbar_synctrip"), ui::ControlStateNormal);
        tripBtn->setImage(nullptr, ui::ControlStateHighlighted);
    } else if (trip && trip->hasCreated()) {
        tripBtn->setImage(ui::imageNamed("root_tabbar_edittrip"), ui::ControlStateNormal);
        tripBtn->setImage(ui::imageNamed("root_tabbar_edittrip_hl"), ui::ControlStateHighlighted);
    } else {
        tripBtn->setImage(ui::imageNamed("root_tabbar_addtrip"), ui::ControlStateNormal);
        tripBtn->setImage(ui::imageNamed("root_tabbar_addtrip_hl"), ui::ControlStateHighlighted);
    }
    // While a download's share shows, its white ring and share stand on the
    // bar in the picture's place: over the white circle they could not be read.
    if (syncingAnimationView && !syncingAnimationView->isHidden()) {
        tripBtn->setImage(nullptr, ui::ControlStateNormal);
        tripBtn->setImage(nullptr, ui::ControlStateHighlighted);
    }
}

// Clears all buttons before selecting one, so two are never left lit. Each call for a tab other
// than the trip sends an analytics event, so using it as a plain refresh would count as another
// visit.
void OstraCustomTabbar::renderBar() {
    for (int i = 0; i < kTabCount; ++i) {
        auto button = buttonAtIndex(i);
        button->setSelected(false);
        button->setHighlighted(false);
    }
    // Anything above 3 becomes 4, so 7 selects the last row; a negative index leaves all buttons
    // unselected and reports nothing.
    int index = selectedIndex > 3 ? 4 : selectedIndex;
    if (index < 0) return;
    buttonAtIndex(index)->setSelected(true);
    if (index == kTripIndex) return;
    outside::Analytics::event("Tab点击", kTabs[index].analyticsLabel);
}

// Returns whether the tab is now the selected one. False covers the trip action, a pending sign-in
// and an index out of range, and in those cases the selection stays as it was.
bool OstraCustomTabbar::setSelectedIndex(int index, bool force) {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraCustomTabbar> weak = sharedAs<OstraCustomTabbar>();
    if (index == kTripIndex) {
        if (OstraModel::hasSignedInUser()) {
            if (auto d = delegate()) d->showCurrentTrip();
        } else if (auto model = OstraModel::existingInstance()) {
            // The block holds the bar weakly, so an open sign-in screen does not keep it alive.
            // After sign-in and a delay the same call runs again and now takes the signed-in
            // branch.
            setLoginBlock(model->showLoginPrompt(), [weak] {
                core::dispatchAfter(kTripRetrySeconds, [weak] {
                    if (auto bar = weak.lock()) (void)bar->setSelectedIndex(kTripIndex, false);
                });
            });
        }
        return false;
    }
    // Tested before the comparison with the current index, so a signed-out user gets the prompt
    // even when this tab is already selected.
    if (index == kMeIndex && !OstraModel::hasSignedInUser()) {
        if (auto model = OstraModel::existingInstance())
            setLoginBlock(model->showLoginPrompt(), [weak] {
                if (auto bar = weak.lock()) (void)bar->setSelectedIndex(kMeIndex, false);
            });
        return false;
    }
    if (index < 0 || index >= kTabCount) return false;
    // Already there counts as success without telling the delegate; force makes it go through the
    // full change.
    if (index == selectedIndex && !force) return true;
    // Stored before the delegate is called, so a delegate that reads selectedIndex sees the new
    // value.
    selectedIndex = index;
    if (auto d = delegate()) d->buttonOfIndexSelected(index);
    renderBar();
    return true;
}

void OstraCustomTabbar::buttonSelected(const std::shared_ptr<ui::Control>& sender) {
    RL_ASSERT_MAIN_THREAD();
    const auto& views = subviews();
    // The index is the sender's position among the subviews; a sender that is not in the bar is
    // ignored.
    auto it = std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.get() == sender.get(); });
    if (it == views.end()) return;
    int index = static_cast<int>(it - views.begin());
    auto d = delegate();
    // Without a delegate no tab is refused.
    if (d && !d->shouldSelectIndex(index)) return;
    // The tab on view touched again: its screen hears of it (a web tab goes
    // back to its first page), as tabs do.
    if (index == selectedIndex && index != kTripIndex) {
        if (d) d->buttonOfIndexSelected(index);
        sender->setSelected(true);
        return;
    }
    // A refusal unselects just the touched button; the current tab keeps its look because
    // renderBar has not run.
    bool taken = setSelectedIndex(index, false);
    sender->setSelected(taken);
}

void OstraCustomTabbar::buttonTouched(const std::shared_ptr<ui::Control>& sender) {
    if (!sender) return;
    sender->setSelected(false);
    sender->setHighlighted(true);
}

// 0 shows the ring and figure, 100 hides them, and values between change just the text, so a
// download must begin with 0 and end with 100. The views come from prepare, which must have run.
void OstraCustomTabbar::setSyncingProgress(unsigned percent) {
    RL_ASSERT_MAIN_THREAD();
    if (percent == 0 || percent == 100) {
        bool hidden = percent == 100;
        syncingAnimationView->setHidden(hidden);
        syncingProgressLabel->setHidden(hidden);
        syncingUnitLabel->setHidden(hidden);
        // Has to follow the hiding and showing above, since changeTabimage reads whether the ring
        // is hidden to decide if the trip picture is drawn.
        changeTabimage();
    }
    syncingProgressLabel->setText(core::format("%d", static_cast<int>(percent)));
    // The text's width changes, as from "9" to "10", so the pair is centred again after each
    // update.
    layoutSyncingShare();
}

void OstraCustomTabbar::layoutSyncingShare() {
    // The figure and its "%" side by side, centred together in the ring.
    auto& measure = gfx::TextMeasurer::current();
    // Rounded up, so the label is not narrower than its text and does not cut it off.
    const double figure = std::ceil(measure.lineWidth(syncingProgressLabel->text(), *syncingProgressLabel->font()));
    const double unit = std::ceil(measure.lineWidth(syncingUnitLabel->text(), *syncingUnitLabel->font()));
    const double gap = 1;
    // With the ring's centre at 160, a figure 16 wide and a sign 6 wide, the total is 23 and the
    // left edge 148.5, rounded to 149; the sign then starts at 166.
    const double left = std::round(syncingAnimationView->frame().midX() - (figure + gap + unit) / 2);
    const ui::Rect number = syncingProgressLabel->frame();
    syncingProgressLabel->setFrame({left, number.y(), figure, number.height()});
    const ui::Rect sign = syncingUnitLabel->frame();
    syncingUnitLabel->setFrame({left + figure + gap, sign.y(), unit, sign.height()});
}
