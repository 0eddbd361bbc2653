// The feed rows: the kind of each item, their shared header, measuring and
// the actions. The view trees (the nibs) are built in RLFeedCellNibs.cpp.
#include "app/feed/RLFeedCell.h"

#include "app/category/NSDate+DateFormat.h"
#include "app/feed/RLFeedCellWaypointView.h"
#include "app/feed/RLUserStory.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {

// Screens are looked up by these class names, so each must equal the name its screen is registered
// under.
constexpr const char* kFeedCellUserScreen = "RLUserViewController";
constexpr const char* kFeedCellTripScreen = "OstraTripViewController";
// Goes to analytics as a label; a changed text would be counted as a different label.
constexpr const char* kWaypointLabel = "达人用户Feed点击量";
const gfx::Color kFeedCellAccent = gfx::RGB(74, 189, 204);
const gfx::Color kDescriptionColor = gfx::RGB(153, 153, 153);


// `format` filled with `name`, the first occurrence of `name` in the accent colour.
gfx::AttributedText highlighted(const std::string& format, const std::string& name, const gfx::FontPtr& font,
                                gfx::Color color) {
    const std::string text = core::format(format, name);
    // Searching for an empty string succeeds at position 0, so an empty name is ruled out first
    // and the text stays in one plain run.
    const size_t at = name.empty() ? std::string::npos : text.find(name);
    if (at == std::string::npos) return {{text, font, color, std::nullopt}};
    // Example: "Went to %@ today" with "Rome" gives "Went to Rome today" and at = 8. The runs are
    // "Went to ", "Rome" in the accent colour and " today" from position 12. The two size checks
    // avoid empty runs when the name starts or ends the text.
    gfx::AttributedText runs;
    if (at > 0) runs.push_back({text.substr(0, at), font, color, std::nullopt});
    runs.push_back({name, font, kFeedCellAccent, std::nullopt});
    if (at + name.size() < text.size()) runs.push_back({text.substr(at + name.size()), font, color, std::nullopt});
    return runs;
}

}  // namespace

// ---- Class level ----

std::string RLFeedCell::cellClassWithData(const RLFeedItem& item) {
    // The result serves as both the cell class and the reuse name, so each name returned here must
    // also be registered in registerTableView. The return after the switch covers a type value
    // outside the listed cases.
    switch (item.type) {
    case RLFeedItemType::UserWaypoint:
        return RLFeedWaypointCell::kClassName;
    case RLFeedItemType::RecommendedWaypoint:
        return RLFeedPinWaypointCell::kClassName;
    case RLFeedItemType::TalentStory:
        return RLFeedPinUserCell::kClassName;
    case RLFeedItemType::NearbyWaypoint:
        return RLFeedNearbyWaypointCell::kClassName;
    }
    return kClassName;
}

void RLFeedCell::registerTableView(const std::shared_ptr<ui::TableView>& table) {
    // The loop lists the same five names that cellClassWithData can return. A new kind of row has
    // to be added in both places.
    registerNibs();
    for (const char* kind : {RLFeedWaypointCell::kClassName, RLFeedPinWaypointCell::kClassName,
                             RLFeedPinUserCell::kClassName, RLFeedNearbyWaypointCell::kClassName, kClassName})
        registerNibNamed(table, kind);
}

// Measures a row by filling a sizing cell and asking for its fitting height, then stores the
// result on the item. The stored height is not tied to a width or to the content, so code that
// changes either must set cachedRowHeight back to 0 to get a new measurement.
double RLFeedCell::heightWithData(const std::shared_ptr<RLFeedItem>& item, const std::shared_ptr<ui::TableView>& table) {
    RL_ASSERT_MAIN_THREAD();
    if (!item) return 1;
    // Zero means not measured yet. This cannot clash with a real result, because the measured
    // height has 1 added and the fallback is 1.
    if (item->cachedRowHeight != 0) return item->cachedRowHeight;
    auto cell = std::dynamic_pointer_cast<RLFeedCell>(sizingCellFor(table, cellClassWithData(*item)));
    double height = 1;
    if (cell) {
        cell->setData(item);
        // Fills the card for measuring only, leaving out the header texts and the avatar request
        // that updateUI would bring.
        cell->updateUIHeight();
        // A table that is missing or not laid out yet has no usable width, so the sizing cell's
        // own width stands in.
        const double width = table && table->bounds().width() > 0 ? table->bounds().width() : cell->frame().width();
        height = cell->fittingHeightForWidth(width) + 1;
        // The sizing cell keeps no item alive.
        cell->data = ui::Value();
    }
    // The fallback height of 1 is stored as well when no sizing cell of the right class was found.
    item->cachedRowHeight = height;
    return height;
}

// ---- Data ----

void RLFeedCell::setData(const std::shared_ptr<RLFeedItem>& item) {
    data = ui::Value(item);
    // For a user's own waypoint the header shows the waypoint's author. The user is written into
    // the shared item, not just into this cell; the other kinds keep the user the item came with.
    // Nothing is redrawn here, so updateUI has to follow.
    if (item && item->type == RLFeedItemType::UserWaypoint && item->waypoint) item->user = item->waypoint->userInfo;
}

// Gives null when the cell holds no feed item, which is why the callers check the result before
// using it.
std::shared_ptr<RLFeedItem> RLFeedCell::item() const { return data.object<RLFeedItem>(); }

// The view that layoutSubviews places and setViewController forwards to. RLFeedPinUserCell returns
// its story view instead, so shared code should go through card() and not through
// waypointContainerView.
std::shared_ptr<RLFeedCellWaypointView> RLFeedCell::card() const { return waypointContainerView; }

void RLFeedCell::setViewController(const std::weak_ptr<ui::ViewController>& controller) {
    RLTableViewCell::setViewController(controller);
    if (auto c = card()) c->setViewController(controller);
}

// ---- Drawing ----

std::string RLFeedCell::descriptionFormat() const { return core::localized("FEED_USER_DESCRIPTION"); }

// An empty text stands for an unknown date and leaves the time button blank.
std::string RLFeedCell::timeText() const {
    auto current = item();
    if (!current || !current->waypoint || !current->waypoint->date) return "";
    return DateFormat::relativeString(*current->waypoint->date);
}

// The place is put into the format and highlighted there. Without a place the label is emptied, so
// a format with a gap in it is not shown.
void RLFeedCell::fillHeader(const std::optional<std::string>& place, const std::string& format) {
    auto current = item();
    auto user = current ? current->user : nullptr;
    auto placeholder = ui::imageNamed("avatar_placeholder");
    if (user && user->avatar_m)
        ZQNetworking::setImageWithURL(avatarImageView, user->avatar_m->absoluteString(), placeholder);
    else {
        // Cells are reused: a request started for the previous row must not deliver its picture
        // into this one.
        ZQNetworking::cancelImageRequestOperation(avatarImageView);
        avatarImageView->setImage(placeholder);
    }
    userNameLabel->setText(user ? user->userName : std::string());
    if (place && !place->empty())
        descriptionLabel->setAttributedText(
            highlighted(format, *place, gfx::Font::systemFontOfSize(12), kDescriptionColor));
    else
        descriptionLabel->setText("");
    updateUIUserButton();
}

std::optional<std::string> RLFeedCell::describedPlace() const {
    auto current = item();
    return current && current->waypoint ? current->waypoint->shortLocationString() : std::nullopt;
}

// Height fills only what measuring needs, while All draws the card completely. The waypoint is
// assigned even when it is null, so a reused cell drops the previous row's waypoint.
void RLFeedCell::fillCard(CardFill fill) {
    auto current = item();
    waypointContainerView->waypoint = current ? current->waypoint : nullptr;
    if (fill == CardFill::All)
        waypointContainerView->updateUI();
    else
        waypointContainerView->updateUIHeight();
}

void RLFeedCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    fillHeader(describedPlace(), descriptionFormat());
    fillCard(CardFill::All);
    RLTableViewCell::updateUI();
    // New content can change the card's height, and with it the panel's, so the frames must be
    // worked out again.
    setNeedsLayout();
}

// The header is left out because its height is the constant kHeaderHeight and does not depend on
// the texts.
void RLFeedCell::updateUIHeight() {
    fillCard(CardFill::Height);
    setNeedsLayout();
}

// The order matters: the first call sets the relation button's title, and the second clears it
// again when the button is to be hidden.
void RLFeedCell::updateUIUserButton() {
    updateUIUserRelationButton();
    updateUIUserButtonDisplay();
}

void RLFeedCell::updateUIUserRelationButton() {
    auto current = item();
    if (!current || !current->user) return;
    const int relation = current->user->relation();
    // Relations 2 and 4 look the same here but are ended by different calls in onRelation. A value
    // other than 1, 2 or 4 leaves the title and images untouched.
    if (relation == 2 || relation == 4) {
        relationButton->setTitle(core::localized("FOLLOWED"));
        relationButton->setImage(ui::imageNamed("following_14x14"), ui::ControlStateNormal);
        relationButton->setImage(ui::imageNamed("following_14x14_hl"), ui::ControlStateHighlighted);
    } else if (relation == 1) {
        relationButton->setTitle(core::localized("FOLLOW"));
        relationButton->setImage(ui::imageNamed("follow_14x14"), ui::ControlStateNormal);
        relationButton->setImage(ui::imageNamed("follow_14x14_hl"), ui::ControlStateHighlighted);
    }
}

// The relation button and the time share the right end of the header, so exactly one of them is
// visible. The button shows for relation 1, or when showRelationButton was set by a tap. Example:
// after a follow turns 1 into 2, the flag keeps the button in place with its new title instead of
// giving way to the time.
void RLFeedCell::updateUIUserButtonDisplay() {
    auto current = item();
    const bool follow = offersFollow() && current && current->user &&
                        (current->user->relation() == 1 || current->showRelationButton);
    if (follow) {
        relationButton->setHidden(false);
        timeButton->setHidden(true);
        timeButton->setTitle(std::nullopt);
    } else {
        relationButton->setHidden(true);
        relationButton->setTitle(std::nullopt);
        timeButton->setHidden(false);
        timeButton->setTitle(timeText());
    }
}

void RLFeedCell::layoutSubviews() {
    RLTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    userContainerView->setFrame(ui::Rect(0, 0, width, kHeaderHeight));
    relationButton->setFrame(ui::Rect(width - kCardMargin - 80, 17, 80, 24));
    timeButton->setFrame(ui::Rect(width - kCardMargin - 90, 19, 90, 20));
    // The texts start at x = 59 and stop 6 points before the time button. That button is 90 wide
    // against 80 for the relation button, so the texts clear both. At width 320 with a margin of
    // 15 this gives 150.
    const double textWidth = width - 59 - kCardMargin - 90 - 6;
    userNameLabel->setFrame(ui::Rect(59, 12, textWidth, 18));
    descriptionLabel->setFrame(ui::Rect(59, 32, textWidth, 16));
    auto c = card();
    // First pass: the new width with the old height, since the final height is known only after
    // the contents have been laid out at this width.
    c->setFrame(ui::Rect(kCardMargin, kHeaderHeight, width - 2 * kCardMargin, c->frame().height()));
    // The block's lines follow the card's width before the card is measured.
    c->layoutIfNeeded();
    c->layoutUI();
    // Second pass: the width stays and the measured height replaces the old one, so the card's
    // subviews need another layout.
    c->setFrame(ui::Rect(kCardMargin, kHeaderHeight, width - 2 * kCardMargin, c->contentHeight()));
    c->layoutIfNeeded();
    // Comes last because it reads the card's final bottom edge. The white panel then backs the
    // header and the card together.
    panelView->setFrame(ui::Rect(0, 0, width, c->frame().maxY()));
}

// Builds the view tree shared by the row kinds. The frames assume a width of 320 and are starting
// values; layoutSubviews replaces those that depend on the real width.
void RLFeedCell::buildParts(const std::shared_ptr<RLFeedCellWaypointView>& cardView) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    content->setBackgroundColor(gfx::RGB(238, 236, 230));
    panelView = ui::View::create(ui::Rect(0, 0, 320, kHeaderHeight));
    panelView->setBackgroundColor(gfx::Color::white());
    panelView->userInteractionEnabled = false;
    // Added first, so it lies behind the header and the card.
    content->addSubview(panelView);

    userContainerView = ui::View::create(ui::Rect(0, 0, 320, kHeaderHeight));
    avatarImageView = ui::ImageView::create(ui::Rect(kCardMargin, 11, 36, 36));
    avatarImageView->layer()->cornerRadius = 18;
    avatarImageView->setClipsToBounds(true);
    userNameLabel = ui::Label::create(ui::Rect(59, 12, 160, 18));
    userNameLabel->setFont(gfx::Font::boldSystemFontOfSize(14));
    userNameLabel->textColor = gfx::RGB(51, 51, 51);
    descriptionLabel = ui::Label::create(ui::Rect(59, 32, 160, 16));
    descriptionLabel->setFont(gfx::Font::systemFontOfSize(12));
    descriptionLabel->textColor = kDescriptionColor;
    relationButton = ui::Button::create(ui::Rect(225, 17, 80, 24));
    relationButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
    relationButton->setTitleColor(kFeedCellAccent);
    relationButton->layer()->borderWidth = 1;
    relationButton->layer()->borderColor = kFeedCellAccent;
    relationButton->layer()->cornerRadius = 3;
    relationButton->titleEdgeInsets = ui::EdgeInsets{0, 4, 0, 0};
    relationButton->accessibilityLabel = "follow";
    timeButton = ui::Button::create(ui::Rect(215, 19, 90, 20));
    timeButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
    timeButton->setTitleColor(kDescriptionColor);
    timeButton->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
    // Used as a plain label: with interaction off, a touch on the time falls to the header and its
    // tap recognizer.
    timeButton->userInteractionEnabled = false;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{avatarImageView, userNameLabel, descriptionLabel,
                                                                  relationButton, timeButton})
        userContainerView->addSubview(view);
    content->addSubview(userContainerView);

    waypointContainerView = cardView;
    content->addSubview(cardView);
    // Keeps the content's bottom kBottomSpacing below the panel's bottom, which leaves a strip of
    // the background colour between rows. With a panel ending at 300 and a spacing of 10, the
    // content would end at 310.
    bottomSpacingConstraint =
        ui::LayoutConstraint::constraintWithItem(content, ui::LayoutAttribute::Bottom, ui::LayoutRelation::Equal,
                                                 panelView, ui::LayoutAttribute::Bottom, 1, kBottomSpacing);
    content->addConstraint(bottomSpacingConstraint);

    // Needs a cell that is already held by a shared pointer, so this method cannot be called from
    // a constructor.
    auto self = sharedAs<RLFeedCell>();
    relationButton->addTarget(self, &RLFeedCell::onRelation, ui::ControlEventTouchUpInside);
    // One tap for the header: on the description it opens the place (where
    // the kind allows), elsewhere the profile; touches on controls pass.
    std::weak_ptr<RLFeedCell> weak = self;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        auto cell = weak.lock();
        if (!cell) return;
        // Measured in userContainerView because the description label's frame is given in that
        // view's coordinates.
        const ui::Point at = recognizer.locationInView(cell->userContainerView);
        if (cell->descriptionOpensPlace() && cell->descriptionLabel->frame().contains(at))
            cell->onDescription();
        else
            cell->onUser();
    });
    userContainerView->addGestureRecognizer(tap);
}

// ---- Actions ----

void RLFeedCell::trackLabel(const std::string& label) { outside::Analytics::event(kFeedEvent, label); }

// Quietly does nothing without a controller, a navigation controller or a screen.
void RLFeedCell::push(const std::shared_ptr<ui::ViewController>& screen) {
    auto controller = viewController();
    auto nav = controller ? controller->navigationController() : nullptr;
    if (nav && screen) nav->pushViewController(screen, true);
}

void RLFeedCell::openProfile(const std::shared_ptr<OstraUserInfo>& user) {
    if (!user) return;
    push(shell::screenOrPlaceholder(kFeedCellUserScreen, {{"userInfo", user}}, user->userName));
}

void RLFeedCell::onUser() {
    auto current = item();
    if (!current || !current->user) return;
    openProfile(current->user);
    // Counted once there is a user to show, whether or not push found a navigation controller.
    trackLabel("个人页面点击量");
}

void RLFeedCell::onDescription() {
    auto current = item();
    if (!current || !current->waypoint) return;
    current->waypoint->toDestination();
    trackLabel("目的地点击量");
}

// Goes through didSelect, so in RLFeedWaypointCell one tap records kWaypointLabel as well as the
// label below.
void RLFeedCell::onMore() {
    didSelect();
    trackLabel("更多动态点击量");
}

void RLFeedCell::onRelation() {
    RL_ASSERT_MAIN_THREAD();
    // A signed-out user gets the login prompt and nothing else: the item stays unchanged and the
    // tap has to be repeated after signing in.
    if (!OstraModel::hasSignedInUser()) {
        (void)OstraModel::sharedInstance()->showLoginPrompt();
        return;
    }
    auto current = item();
    if (!current || !current->user) return;
    // Set before the request starts, so a redraw while it is running does not swap the button for
    // the time.
    current->showRelationButton = true;
    std::weak_ptr<RLFeedCell> weak = sharedAs<RLFeedCell>();
    // The cell may be gone or show another item when the reply arrives. The weak pointer covers
    // the first case; in the second the button is drawn from the item held at that moment. Only
    // title and images are refreshed, not which button is visible.
    auto redraw = [weak] {
        if (auto cell = weak.lock()) cell->updateUIUserRelationButton();
    };
    // The relation decides the request: 1 follows, 2 unfollows and 4 ends the friendship. Other
    // values send nothing, and the second handler is empty in each call.
    switch (current->user->relation()) {
    case 1:
        current->user->followWithBlock(redraw, [] {});
        break;
    case 2:
        current->user->unFollowWithBlock(redraw, [] {});
        break;
    case 4:
        current->user->defriendWithBlock(redraw, [] {});
        break;
    default:
        break;
    }
}

void RLFeedCell::didSelect() {
    auto current = item();
    auto waypoint = current ? current->waypoint : nullptr;
    // A travelId of 0 counts as having no trip, so no page is opened.
    if (!waypoint || waypoint->travelId == 0) return;
    push(shell::screenOrPlaceholder(kFeedCellTripScreen, {{"waypointScrollTo", waypoint}, {"tripId", waypoint->travelId}},
                                    waypoint->travelName.value_or("")));
}

// ---- A user's waypoint ----

void RLFeedWaypointCell::updateUI() {
    RLFeedCell::updateUI();
    auto current = item();
    // The button leads to further waypoints, so it needs at least two: a count of 1 hides it and 2
    // shows it.
    moreFeedsButton->setHidden(!current || current->waypointCount < 2);
}

void RLFeedWaypointCell::layoutSubviews() {
    // Must come first, because the button is placed from the card's final frame: 60 wide, in the
    // right corner of the action row at the card's bottom.
    RLFeedCell::layoutSubviews();
    const ui::Rect c = waypointContainerView->frame();
    moreFeedsButton->setFrame(ui::Rect(c.maxX() - 60, c.maxY() - RLFeedCellWaypointView::kActionHeight, 60,
                                       RLFeedCellWaypointView::kActionHeight));
}

void RLFeedWaypointCell::didSelect() {
    RLFeedCell::didSelect();
    // Recorded even when the base call opened nothing.
    trackLabel(kWaypointLabel);
}

// ---- A recommended waypoint ----

std::string RLFeedPinWaypointCell::descriptionFormat() const { return core::localized("FEED_PIN_DESCRIPTION"); }

void RLFeedPinWaypointCell::updateUI() {
    RLFeedCell::updateUI();
    auto current = item();
    auto author = current && current->waypoint ? current->waypoint->userInfo : nullptr;
    const std::string name = author ? author->userName : std::string();
    const std::string text = core::format("Photographed by %@", name);
    auto font = gfx::Font::systemFontOfSize(11);
    // The name stands at the end, so the search runs backwards. For an author called "by" the text
    // is "Photographed by by": a forward search would stop at 13, inside the fixed words, while
    // this one finds 16.
    const size_t at = text.rfind(name);
    // A backward search for an empty name would also succeed, at the end of the text, hence the
    // separate check.
    if (!name.empty() && at != std::string::npos)
        authorLabel->setAttributedText({{text.substr(0, at), font, authorLabel->textColor, std::nullopt},
                                        {name, gfx::Font::boldSystemFontOfSize(11), authorLabel->textColor,
                                         std::nullopt}});
    else
        authorLabel->setText(text);
}

// Opens the photographer, who can differ from the user in the header: for this kind setData does
// not copy the waypoint's author into the item. A null author is ignored by openProfile.
void RLFeedPinWaypointCell::onAuthor() {
    auto current = item();
    if (current && current->waypoint) openProfile(current->waypoint->userInfo);
}

void RLFeedPinWaypointCell::didSelect() {
    RLFeedCell::didSelect();
    // Recorded twice on purpose of counting: once as a label under kFeedEvent and once as an event
    // of its own.
    trackLabel(kPinLabel);
    outside::Analytics::event(kPinLabel);
}

// ---- A talent story ----

std::shared_ptr<RLFeedCellWaypointView> RLFeedPinUserCell::card() const { return storyView; }

std::string RLFeedPinUserCell::descriptionFormat() const { return core::localized("FEED_PIN_DESCRIPTION"); }

// Dated by the story and not by a waypoint, as is the rest of this kind's content.
std::string RLFeedPinUserCell::timeText() const {
    auto current = item();
    if (!current || !current->story || !current->story->dateCreated) return "";
    return DateFormat::relativeString(*current->story->dateCreated);
}

// The story's title takes the place's position in the description and gets the same highlighting.
std::optional<std::string> RLFeedPinUserCell::describedPlace() const {
    auto current = item();
    return current && current->story ? current->story->title : std::nullopt;
}

// Fills the story view that card() returns; waypointContainerView is not touched for this kind.
void RLFeedPinUserCell::fillCard(CardFill fill) {
    auto current = item();
    storyView->story = current ? current->story : nullptr;
    if (fill == CardFill::All)
        storyView->updateUI();
    else
        storyView->updateUIHeight();
}

// Does not call the base version: a story opens a web page, not a trip.
void RLFeedPinUserCell::didSelect() {
    auto current = item();
    auto story = current ? current->story : nullptr;
    if (story && story->contentURLString) {
        auto browser = RLWebViewController::initWithDefaultView();
        // The browser is pushed only if it accepts the address, so a refused one does not lead to
        // an empty page.
        if (browser->setUrl(*story->contentURLString)) push(browser);
    }
    // Both records are made even when the story has no address and nothing opens.
    trackLabel(kStoryLabel);
    outside::Analytics::event(kStoryLabel);
}
