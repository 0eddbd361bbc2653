/*
 * Builds and fills the pane that shows one user's achievements: two rows of counters, a scrolling
 * strip of passport stamps and a map with pins. loadView creates the views once and keeps handles
 * that are locked before each use, so the update methods skip a view that is gone. setUser drops
 * the previous answer, loadData fetches a new one into achievements, and updateUI then redraws
 * each section. The title, counters and map stay hidden until that answer is there, while the
 * stamps, the mileage and the pins come from the user object itself.
 */
#include "app/pad/RLPadUserAchievementViewController.h"

#include "app/category/RLMileageText.h"
#include "app/category/UIButton+RoamlightLayout.h"
#include "app/category/UIImageView+CornerShadow.h"
#include "app/model/OstraModel.h"
#include "app/model/RLModelValues.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/OstraUserInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

// A step of 42 with stamps of 34 leaves 8 between neighbours. The top of 13 centres a stamp in the
// 60 high row that loadView creates: 13 + 34 + 13 = 60. The width sum in updateUI takes off the
// same 8, so change these together.
constexpr double kStampStep = 42;
constexpr double kStampSize = 34;
constexpr double kStampTop = 13;
const gfx::Color kAchievementText = gfx::Color::fromBytes(92, 92, 92);

// The answer's count as a counter's text; a missing or wrong one as 0.
std::string counterText(const Json& answer, const char* key) {
    return RLModelValues::countTextOf(answer, key).value_or("0");
}

std::shared_ptr<ui::Button> counterButton(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame,
                                          const char* icon, const std::string& label) {
    auto button = ui::Button::create(frame);
    // Laid out for the screen's width: the pane's narrower width shares out the same way.
    button->autoresizingMask =
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleRightMargin;
    button->accessibilityLabel = label;
    button->setImage(ui::imageNamed(icon));
    button->setTitleColor(kAchievementText);
    button->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(16));
    parent->addSubview(button);
    return button;
}

// Moves the icon down without resizing it, since what the top inset gains the bottom one loses: 2
// points turn insets of 0 and 0 into 2 and -2. It adds to the insets already there, so a second
// call moves the icon further.
void nudgeIcon(const std::shared_ptr<ui::Button>& button, double points) {
    if (!button) return;
    button->imageEdgeInsets.top += points;
    button->imageEdgeInsets.bottom -= points;
}

}  // namespace

// ---- Stamp row ----

std::shared_ptr<RLPadUserAchievementPassportView> RLPadUserAchievementPassportView::create(const ui::Rect& frame) {
    auto row = std::make_shared<RLPadUserAchievementPassportView>(frame);
    auto scroll = ui::ScrollView::create(row->bounds());
    scroll->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    scroll->setDelegate(row);
    row->addSubview(scroll);
    row->scrollView = scroll;
    // The covers are added after the scroll view so that they lie over the stamps, which go inside
    // it. Both start hidden, and updateUICover decides when each one shows.
    for (auto* side : {&row->leftCover, &row->rightCover}) {
        const bool left = side == &row->leftCover;
        auto cover = ui::ImageView::create(ui::Rect(left ? 0 : frame.width() - 16, 0, 16, frame.height()));
        cover->setImage(ui::imageNamed(left ? "achievement_passport_left_cover" : "achievement_passport_right_cover"));
        // The picture fades the stamps out; without it, a veil over them.
        if (!cover->image()) cover->setBackgroundColor(gfx::Color(0.9, 0.9, 0.88, 0.8));
        // Keeps the right cover at the row's right edge when the row changes width; the left one
        // needs no mask because it sits at 0.
        if (!left) cover->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
        cover->setHidden(true);
        row->addSubview(cover);
        *side = cover;
    }
    return row;
}

// Rebuilds the strip from the passports each time: the old stamps are taken out first, so calling
// it again never doubles them.
void RLPadUserAchievementPassportView::updateUI() {
    auto scroll = scrollView.lock();
    if (!scroll) return;
    for (const auto& stamp : stamps_) stamp->removeFromSuperview();
    stamps_.clear();
    const auto placeholder = ui::imageNamed("passport_placeholder");
    const gfx::Color ring(220 / 255.0, 217 / 255.0, 208 / 255.0);
    for (size_t n = 0; n < passports.size(); ++n) {
        auto image = ui::ImageView::create(ui::Rect(kStampStep * n, kStampTop, kStampSize, kStampSize));
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        scroll->addSubview(image);
        const auto& passport = passports[n];
        // A null passport or one without an icon address still takes its slot and shows the
        // placeholder, so later stamps keep their positions.
        if (passport && passport->iconUrl)
            ZQNetworking::setImageWithURL(image, passport->iconUrl->absoluteString(), placeholder);
        else
            image->setImage(placeholder);
        auto framed = CornerShadow::setRoundedBorder(image, 2, ring);
        // Keeps the view that the border call returned, or the image itself when it returned none,
        // because this is what the next updateUI removes from the strip.
        stamps_.push_back(framed ? framed : image);
    }
    // The last stamp has no gap after it: three stamps give 42 * 3 - 8 = 118, which is where the
    // third one, starting at 84, ends. An empty list is handled apart, as the formula would give
    // -8.
    const double width = passports.empty() ? 0 : kStampStep * static_cast<double>(passports.size()) - 8;
    scroll->setContentSize({width, 0});
    auto inset = scroll->contentInset();
    // Stamps narrower than the strip are centred by a left inset: 118 in a strip of 400 gives 141,
    // and the offset of -141 below brings them to rest there. Wider content gets no inset and
    // starts at its first stamp.
    inset.left = scroll->bounds().width() > width ? (scroll->bounds().width() - width) / 2 : 0;
    scroll->setContentInset(inset);
    scroll->setContentOffset({-inset.left, 0});
    updateUICover();
}

// Shows a cover only on a side where stamps run on out of sight. Twelve stamps are 496 wide; in a
// strip of 400 at offset 0 only the right cover shows, and at offset 96 the sum is exactly 496, so
// only the left one does. A centred short strip has a negative offset and shows neither.
void RLPadUserAchievementPassportView::updateUICover() {
    auto scroll = scrollView.lock();
    if (!scroll) return;
    const double offset = scroll->contentOffset().x;
    if (auto left = leftCover.lock()) left->setHidden(!(offset > 0));
    if (auto right = rightCover.lock())
        right->setHidden(!(offset + scroll->bounds().width() < scroll->contentSize().width));
}

void RLPadUserAchievementPassportView::scrollViewDidScroll(ui::ScrollView&) { updateUICover(); }

// ---- Pane ----

std::string RLPadUserAchievementViewController::storyboardName() { return pad::kMainStoryboard; }

// Compares the pointers, not the contents, so the same object with changed fields keeps its
// answer. A new user only clears the answer here; loading and redrawing are left to loadData and
// updateUI.
void RLPadUserAchievementViewController::setUser(const std::shared_ptr<OstraUserInfo>& value) {
    if (value == user) return;
    user = value;
    achievements.reset();
}

void RLPadUserAchievementViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPanelBackground);
    const double w = root->bounds().width();
    auto title = RLPadUserDetailsTitleView::create(w);
    // The close handler holds the controller weakly, as the title view belongs to the controller's
    // own view tree and a strong handle would keep both alive.
    std::weak_ptr<RLPadUserAchievementViewController> weak = sharedAs<RLPadUserAchievementViewController>();
    title->onClose = [weak] {
        if (auto self = weak.lock()) self->onDismiss();
    };
    root->addSubview(title);
    titleView = title;

    // y runs down the pane as each block is placed: the block's height plus the gap below it, so
    // 150 + 8 for the counters, 22 + 4 for the heading and 60 + 8 for the stamps.
    double y = RLPadUserDetailsTitleView::kHeight + 8;
    auto info = ui::View::create(ui::Rect(0, y, w, 150));
    info->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(info);
    infoContainerView = info;
    // The counters share the width left between margins of 8: a pane of 416 gives four of 100, at
    // 8, 108, 208 and 308. The second row splits the same width in three.
    const double quarter = (w - 16) / 4;
    likeCount = counterButton(info, ui::Rect(8, 0, quarter, 64), "achievement_like_icon", "liked");
    favCount = counterButton(info, ui::Rect(8 + quarter, 0, quarter, 64), "achievement_fav_icon", "favourited");
    downloadCount =
        counterButton(info, ui::Rect(8 + 2 * quarter, 0, quarter, 64), "achievement_download_icon", "downloaded");
    shareCount = counterButton(info, ui::Rect(8 + 3 * quarter, 0, quarter, 64), "achievement_share_icon", "shared");
    const double third = (w - 16) / 3;
    mileageCount = counterButton(info, ui::Rect(8, 80, third, 40), "achievement_mileage_icon", "distance");
    countryCount = counterButton(info, ui::Rect(8 + third, 80, third, 40), "achievement_country_icon", "countries");
    cityCount = counterButton(info, ui::Rect(8 + 2 * third, 80, third, 40), "achievement_city_icon", "cities");
    y += 158;

    auto heading = ui::Label::create(ui::Rect((w - 120) / 2, y, 120, 22));
    heading->setFont(gfx::Font::systemFontOfSize(13));
    heading->textColor = kAchievementText;
    heading->textAlignment = gfx::TextAlignment::Center;
    heading->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    heading->setBackgroundColor(gfx::Color::fromBytes(236, 233, 226));
    root->addSubview(heading);
    passportTitle = heading;
    y += 26;
    auto stamps = RLPadUserAchievementPassportView::create(ui::Rect(0, y, w, 60));
    stamps->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(stamps);
    passportView = stamps;
    y += 68;

    // The map takes the height that is left, less a margin of 8, but at least 120. With y at 400,
    // a view 700 high gives 292, while one 500 high would leave 92 and gets 120, reaching past the
    // bottom edge.
    auto mapBlock = ui::View::create(ui::Rect(8, y, w - 16, std::max(120.0, root->bounds().height() - y - 8)));
    mapBlock->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(mapBlock);
    mapContainerView = mapBlock;
    auto map = geo::MapView::create(mapBlock->bounds());
    map->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    map->delegate = sharedAs<RLPadUserAchievementViewController>();
    mapBlock->addSubview(map);
    mapView = map;

    // updateUIInfo applies the same paddings again once the titles are set, so a change to one of
    // these values belongs in both places.
    for (auto& b : {likeCount.lock(), favCount.lock(), downloadCount.lock(), shareCount.lock()})
        RoamlightLayout::setVerticalAlignmentWithPadding(b, 6);
    RoamlightLayout::setHorizontalAlignmentTextImage(mileageCount.lock(), 1);
    RoamlightLayout::setHorizontalAlignmentTextImage(countryCount.lock(), 8);
    RoamlightLayout::setHorizontalAlignmentTextImage(cityCount.lock(), 8);
}

// Main thread only, and does nothing without a user. A failure leaves the stored answer as it was
// and passes the message to updateUIWithError.
void RLPadUserAchievementViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLViewController::loadData();
    std::weak_ptr<RLPadUserAchievementViewController> weak = sharedAs<RLPadUserAchievementViewController>();
    // Remembers whom the request is for: if the pane moves from one user to another before the
    // answer arrives, the success handler sees a different pointer and drops it.
    const auto requestedFor = user;
    OstraUserInfo::userAchievements(
        user,
        [weak, requestedFor](Json answer) {
            auto self = weak.lock();
            if (!self || self->user != requestedFor) return;
            self->achievements = std::move(answer);
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

void RLPadUserAchievementViewController::updateUI() {
    RLViewController::updateUI();
    updateUIHeader();
    updateUIInfo();
    updateUIPassport();
    updateUIMap();
}

void RLPadUserAchievementViewController::updateUIHeader() {
    auto title = titleView.lock();
    if (!title) return;
    title->setHidden(!achievements);
    title->setTitle(core::localized("PAD_USER_DETAILS_ACHIEVEMENT_TITLE"));
    title->updateUI();
}

void RLPadUserAchievementViewController::updateUIInfo() {
    auto info = infoContainerView.lock();
    if (info) info->setHidden(!achievements);
    // Without an answer the block is already hidden, so the old titles can stay until the next
    // answer replaces them.
    if (!achievements) return;
    const Json& answer = *achievements;
    auto set = [](const std::weak_ptr<ui::Button>& weak, const std::string& text) {
        if (auto b = weak.lock()) b->setTitle(text);
    };
    set(likeCount, counterText(answer, "been_liked_count"));
    set(favCount, counterText(answer, "been_recommended_count"));
    set(downloadCount, counterText(answer, "been_downloaded_count"));
    set(shareCount, counterText(answer, "been_shared_count"));
    set(mileageCount, RLMileageText::withUnit(user ? user->mileage : std::string("0")));
    set(countryCount, counterText(answer, "countries_count"));
    set(cityCount, counterText(answer, "cities_count"));
    for (auto& b : {likeCount.lock(), favCount.lock(), downloadCount.lock(), shareCount.lock()})
        RoamlightLayout::setVerticalAlignmentWithPadding(b, 6);
    RoamlightLayout::setHorizontalAlignmentTextImage(mileageCount.lock(), 1);
    RoamlightLayout::setHorizontalAlignmentTextImage(countryCount.lock(), 8);
    RoamlightLayout::setHorizontalAlignmentTextImage(cityCount.lock(), 8);
    // The icons are lowered to suit the text beside them: by 2 on all three lower counters in
    // Chinese, otherwise by 1 on the mileage alone. This comes after the alignment calls above.
    if (OstraModel::sharedInstance()->chinese) {
        nudgeIcon(mileageCount.lock(), 2);
        nudgeIcon(countryCount.lock(), 2);
        nudgeIcon(cityCount.lock(), 2);
    } else {
        nudgeIcon(mileageCount.lock(), 1);
    }
}

void RLPadUserAchievementViewController::updateUIPassport() {
    if (auto heading = passportTitle.lock()) {
        heading->setText(core::localized("PAD_USER_DETAILS_ACHIEVEMENT_PASSPORT"));
        // Changing the width keeps the left edge in place, so the centre is saved and put back. A
        // text 80 wide makes the heading 114, with 17 spare on each side.
        const auto center = heading->center();
        auto frame = heading->frame();
        frame.size.width = heading->sizeThatFits({0, frame.height()}).width + 34;
        heading->setFrame(frame);
        heading->setCenter(center);
    }
    // Does not wait for the achievements answer: the stamps show as soon as there is a user, and
    // no user empties the row.
    if (auto row = passportView.lock()) {
        row->setPassports(user ? user->passports : std::vector<std::shared_ptr<OstraPassportInfo>>{});
        row->updateUI();
    }
}

// Pins are set only once the answer has arrived, though they come from the user; a user without a
// pin list passes nullptr.
void RLPadUserAchievementViewController::updateUIMap() {
    auto block = mapContainerView.lock();
    if (block) block->setHidden(!achievements);
    auto map = mapView.lock();
    if (!achievements || !map) return;
    paduser::showPins(*map, paduser::pinCoordinates(user && user->mapPinList ? &*user->mapPinList : nullptr));
}

// The pane does not close itself but asks its parent to hide the left panel; with no parent, or
// one that is not an RLViewController, nothing happens.
void RLPadUserAchievementViewController::onDismiss() {
    if (auto parent = std::dynamic_pointer_cast<RLViewController>(parentViewController())) parent->hideLeftPanel();
}

// Reached through the map's delegate, set in loadView, and draws pins with the helper from the
// same paduser namespace that showPins comes from.
std::shared_ptr<geo::AnnotationView> RLPadUserAchievementViewController::mapViewViewForAnnotation(
    geo::MapView& map, const geo::AnnotationPtr& annotation) {
    return paduser::flagPinView(map, annotation);
}
