/*
 * Shows people as rows of tiles in three panes: those a user follows, their followers, and a
 * search that falls back to suggestions. The following list holds the shared machinery: loadData
 * asks loadPage for users, the answer replaces the held list, and updateUI redraws title, table
 * and the line for an empty list. The other two panes change the request, the texts and, for the
 * search, which list the rows come from. Rows, cells and relation changes read that list through
 * listedUsers, so they agree on what is on screen. Tiles send taps back through the controller
 * their row was given.
 */
#include "app/pad/RLPadUserFollowViewControllers.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraModel.h"
#include "app/net/RLAuthService.h"
#include "app/category/UIView+Hierarchy.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadAuthHost.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/widgets/KeyboardInset.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// The least a tile gets: layoutSubviews widens tiles beyond it but does not go below it.
constexpr double kFollowTileWidth = 100;
// The least room between two tiles of a row wider than three tiles need: the
// tiles take the rest, so that a name has the width of its tile.
constexpr double kFollowTileMinGap = 12;
// The width a row is built at, before the table gives it its real one. With three tiles the gaps
// come to (320 - 300) / 4 = 5 points.
constexpr double kFollowRowWidth = 320;
constexpr double kFollowSearchIconWidth = 16;
constexpr double kNobodyMargin = 30;
constexpr double kFindPeopleWidth = 180;

std::string followCountText(const std::string& caption, int count) { return caption + " " + std::to_string(count); }

}  // namespace

// ---- Tile ----

std::shared_ptr<RLPadUserFollowCellCoverView> RLPadUserFollowCellCoverView::create(const ui::Rect& frame) {
    auto tile = std::make_shared<RLPadUserFollowCellCoverView>(frame);
    const double w = frame.width();
    // A wider row widens its tiles: the texts and the button follow, the avatar stays centred.
    const unsigned centred = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    tile->avatarImageView = ui::ImageView::create(ui::Rect((w - 64) / 2, 12, 64, 64));
    tile->avatarImageView->autoresizingMask = centred;
    tile->addSubview(tile->avatarImageView);
    // Sits on the avatar's lower right corner and sticks out 2 points both ways: the avatar ends
    // at y 76 and the mark at 78.
    tile->relationMarkView = ui::ImageView::create(ui::Rect((w - 64) / 2 + 48, 60, 18, 18));
    tile->relationMarkView->autoresizingMask = centred;
    tile->addSubview(tile->relationMarkView);
    // Each label is 4 points taller than its font, so the lines stack without touching: the name
    // takes 82 to 100, the counts 104 to 119 and 120 to 135, and the button starts at 142.
    auto label = [&](double y, double size, bool bold) {
        auto l = ui::Label::create(ui::Rect(2, y, w - 4, size + 4));
        l->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        l->setFont(bold ? gfx::Font::boldSystemFontOfSize(size) : gfx::Font::systemFontOfSize(size));
        l->textAlignment = gfx::TextAlignment::Center;
        tile->addSubview(l);
        return l;
    };
    tile->nameLabel = label(82, 14, true);
    // A long user name ends in an ellipsis in its fixed tile.
    tile->nameLabel->fit = ui::LabelFit::MayShortenContent;
    tile->followingLabel = label(104, 11, false);
    tile->followerLabel = label(120, 11, false);
    tile->followingLabel->textColor = gfx::Color::gray();
    tile->followerLabel->textColor = gfx::Color::gray();
    tile->relationButtonView = ui::Button::create(ui::Rect(10, 142, w - 20, 28));
    tile->relationButtonView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    tile->relationButtonView->setTitleColor(padlayout::kAccent);
    tile->relationButtonView->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    tile->addSubview(tile->relationButtonView);
    // Called by hand because the tile is built in code. It must come after the relation button is
    // made, since it connects that button's tap.
    tile->awakeFromNib();
    return tile;
}

void RLPadUserFollowCellCoverView::awakeFromNib() {
    // The base's tap (onCover, the user) leaves the relation button's taps to it.
    RLPadContainerCellCoverView::awakeFromNib();
    if (relationButtonView)
        relationButtonView->addTarget(sharedAs<RLPadUserFollowCellCoverView>(),
                                      &RLPadUserFollowCellCoverView::onTapRelationship, ui::ControlEventTouchUpInside);
}

// Opens the user's page through the row's controller, which passes the segue on to its parent. A
// tile without a user does nothing, nor does the signed-in user's own.
void RLPadUserFollowCellCoverView::onUser() {
    auto shown = user();
    if (!shown || shown->isSelf()) return;
    if (auto controller = rowController()) controller->performSegueWithIdentifier(pad::kSegueToUser, ui::Value(shown));
}

// Signed in, this starts the follow or unfollow with the table the tile sits in, found by walking
// up the view tree; a tile that is in no table does nothing. Signed out, it brings up the sign-in
// panel instead.
void RLPadUserFollowCellCoverView::onTapRelationship() {
    auto controller = std::dynamic_pointer_cast<RLViewController>(rowController());
    if (!controller) return;
    if (RLAuthService::shared()->isSignedIn()) {
        if (auto table = Hierarchy::ancestorView<ui::TableView>(sharedAs<ui::View>()))
            RLRelation::foOrUnfoFriendInView(*controller, table, sharedAs<RLPadUserFollowCellCoverView>());
        return;
    }
    // The user page's host hosts the sign-in panel.
    auto parent = controller->parentViewController();
    pad::showAuthViewOn(parent ? parent->parentViewController() : nullptr);
}

// A tile with no user, as in a last row that is not full, keeps its old picture, name and counts
// here; the button is hidden and the mark cleared. The base's update runs last, on a tile that is
// already filled.
void RLPadUserFollowCellCoverView::updateUI() {
    auto shown = user();
    if (shown) {
        const auto placeholder = ui::imageNamed("avatar_placeholder");
        // Tiles are reused as the list scrolls, so a user without an avatar must get the
        // placeholder set, or the previous user's picture would stay.
        if (shown->avatar_m)
            ZQNetworking::setImageWithURL(avatarImageView, shown->avatar_m->absoluteString(), placeholder);
        else
            avatarImageView->setImage(placeholder);
        nameLabel->setText(shown->userName);
    }
    updateUIRelationCounts();
    updateUIRelationButton();
    updateUIRelationMarkView();
    RLPadContainerCellCoverView::updateUI();
}

void RLPadUserFollowCellCoverView::updateUIRelationCounts() {
    auto shown = user();
    if (!shown) return;
    followingLabel->setText(followCountText(core::localized("PAD_USER_DETAILS_FOLLOW_TILE_FOLLOW"), shown->followingCount));
    followerLabel->setText(
        followCountText(Ostra::localizedCount("FOLLOWERS_CAPTION_PLURAL", shown->fanCount), shown->fanCount));
}

// The title follows the relation value: 4 is a friend, 2 is followed, and 0 and 1 both offer to
// follow. Anything else hides the button, including the -1 used here when the tile has no user.
void RLPadUserFollowCellCoverView::updateUIRelationButton() {
    auto shown = user();
    // Shown again first, because the tile may last have been used for a user whose button was
    // hidden.
    relationButtonView->setHidden(false);
    const int relation = shown ? shown->relation() : -1;
    switch (relation) {
    case 4:
        relationButtonView->setTitle(core::localized("FRIEND"));
        break;
    case 2:
        relationButtonView->setTitle(core::localized("FOLLOWED"));
        break;
    case 1:
    case 0:
        relationButtonView->setTitle(core::localized("FOLLOW"));
        break;
    default:
        relationButtonView->setHidden(true);
    }
}

// Only 4 and 2 have a mark. The image is set to null for 1, 0 and -1 so that a reused tile drops
// the mark of the user it showed before.
void RLPadUserFollowCellCoverView::updateUIRelationMarkView() {
    auto shown = user();
    const int relation = shown ? shown->relation() : -1;
    if (relation == 4)
        relationMarkView->setImage(ui::imageNamed("user_info_friend_friendmark"));
    else if (relation == 2)
        relationMarkView->setImage(ui::imageNamed("user_info_friend_followingmark"));
    else if (relation == 1 || relation == 0 || relation == -1)
        relationMarkView->setImage(nullptr);
}

// ---- Row ----

void RLPadUserFollowCell::registerNib() {
    // Registered once for the whole program: this runs whenever a list loads its view, and later
    // calls find the nib already there.
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadUserFollowCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, kFollowRowWidth, kRowHeight});
        auto content = cell->contentView();
        const double gap = (kFollowRowWidth - kTilesPerRow * kFollowTileWidth) / (kTilesPerRow + 1);
        for (int i = 0; i < kTilesPerRow; ++i) {
            auto tile = RLPadUserFollowCellCoverView::create(
                ui::Rect(gap + i * (kFollowTileWidth + gap), 4, kFollowTileWidth, kRowHeight - 8));
            // layoutSubviews finds the tiles again by these consecutive tags, so both loops must
            // count from the same base.
            tile->tag = kTileTagBase + i;
            tile->accessibilityIdentifier = "tile" + std::to_string(i);
            content->addSubview(tile);
        }
        cell->awakeFromNib();
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        return {ui::Value(cell)};
    });
}

// Shares the row's real width among the tiles. With three tiles a row of 600 gives floor((600 -
// 48) / 3) = 184 each and gaps of (600 - 552) / 4 = 12. A row of 320 would give 90, so the tiles
// stay at 100 and the gaps shrink to 5.
void RLPadUserFollowCell::layoutSubviews() {
    RLPadContainerCell::layoutSubviews();
    auto content = contentView();
    const double width = content->bounds().width();
    const double tileWidth =
        std::max(kFollowTileWidth, std::floor((width - (kTilesPerRow + 1) * kFollowTileMinGap) / kTilesPerRow));
    // Below the width of the tiles themselves the room left is negative; the gap then stops at 0
    // so that tiles do not overlap.
    const double gap = std::max(0.0, (width - kTilesPerRow * tileWidth) / (kTilesPerRow + 1));
    for (int i = 0; i < kTilesPerRow; ++i) {
        auto tile = content->viewWithTag(kTileTagBase + i);
        if (!tile) continue;
        auto frame = tile->frame();
        // Whole points keep the tiles' edges sharp. At a width of 602 the gap is 12.5 and the
        // tiles start at 13, 209 and 406.
        frame.origin.x = std::round(gap + i * (tileWidth + gap));
        frame.size.width = tileWidth;
        tile->setFrame(frame);
    }
}

// ---- Following list ----

std::string RLPadUserFollowingViewController::storyboardName() { return pad::kMainStoryboard; }

// Another user drops the loaded list, which hides the title again until there is a new one. An
// equal userId counts as the same user even in another object: the list stays, and so does the
// object already held.
void RLPadUserFollowingViewController::setUser(const std::shared_ptr<OstraUserInfo>& value) {
    if (value == user || (value && user && value->userId == user->userId)) return;
    user = value;
    users.reset();
    moreData = false;
    // Must follow the assignment above, because the title's count is read from user.
    setTitleText(countTitle());
    if (isViewLoaded()) updateUI();
}

std::string RLPadUserFollowingViewController::countTitle() const {
    return core::format(core::localized("PAD_USER_DETAILS_FOLLOWING_TITLE"), user ? user->followingCount : 0);
}

double RLPadUserFollowingViewController::tableTop() const { return RLPadUserDetailsTitleView::kHeight; }

// Adds the title bar, fits the table below it and prepares the label and button for an empty list,
// both hidden until updateUINobody shows them. The base runs first, as it supplies the root view
// and the table. The view tree owns what is added here; the fields written are weak, so other
// methods lock them and check the result.
void RLPadUserFollowingViewController::loadView() {
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPanelBackground);
    const auto bounds = root->bounds();
    auto title = RLPadUserDetailsTitleView::create(bounds.width());
    // The controller owns its view and so the title bar with these actions; a strong reference in
    // them would form a cycle.
    std::weak_ptr<RLPadUserFollowingViewController> weak = sharedAs<RLPadUserFollowingViewController>();
    title->onClose = [weak] {
        if (auto self = weak.lock()) self->onDismiss();
    };
    title->onBack = [weak] {
        if (auto self = weak.lock()) self->onBack();
    };
    root->addSubview(title);
    titleView = title;
    if (auto t = table()) {
        t->setFrame(ui::Rect(0, tableTop(), bounds.width(), bounds.height() - tableTop()));
        t->setBackgroundColor(padlayout::kPanelBackground);
    }
    auto nobody = ui::Label::create(ui::Rect(kNobodyMargin, tableTop() + 40, bounds.width() - 2 * kNobodyMargin, 44));
    nobody->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    nobody->setFont(gfx::Font::systemFontOfSize(15));
    nobody->textColor = gfx::Color::gray();
    nobody->textAlignment = gfx::TextAlignment::Center;
    nobody->numberOfLines = 0;
    nobody->setHidden(true);
    root->addSubview(nobody);
    nobodyLabel = nobody;
    // Centred under the label: a pane 540 wide puts the 180-point button at x 180. The flexible
    // margins keep it centred when the pane changes width.
    auto find = ui::Button::create(
        ui::Rect((bounds.width() - kFindPeopleWidth) / 2, nobody->frame().maxY() + 16, kFindPeopleWidth, 36));
    find->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    find->setTitle(core::localized("PAD_USER_INVITE"));
    // Named apart from the page's own "Find friends" under the pane.
    find->accessibilityLabel = "find people";
    find->setTitleColor(padlayout::kAccent);
    find->titleLabel()->setFont(gfx::Font::systemFontOfSize(15));
    find->layer()->borderWidth = 1;
    find->layer()->borderColor = padlayout::kAccent;
    find->layer()->cornerRadius = 4;
    find->setHidden(true);
    find->addTarget(sharedAs<RLPadUserFollowingViewController>(), &RLPadUserFollowingViewController::onFindPeople,
                    ui::ControlEventTouchUpInside);
    root->addSubview(find);
    findPeopleButton = find;
}

void RLPadUserFollowingViewController::viewDidLoad() {
    // Comes first so that the cell can be built by the time the table asks for a row.
    RLPadUserFollowCell::registerNib();
    RLLoadMoreTableViewController::viewDidLoad();
    if (auto t = table()) {
        RLTableViewCell::registerTableView<RLPadUserFollowCell>(t);
        // The search's results lie partly under the keyboard while the field
        // is edited: they must scroll above it.
        KeyboardInset::keepLastRowAboveKeyboard(t);
    }
    core::NotificationCenter::defaultCenter()->addObserver(sharedAs<RLPadUserFollowingViewController>(),
                                                           &RLPadUserFollowingViewController::relationshipDidChange,
                                                           VNOTIFICATION_USER_RELATION_CHANGED);
}

// The request that sets the panes apart: followers and search supply their own, while loadData
// handles the answer for all three. It gets the users held so far.
void RLPadUserFollowingViewController::loadPage(const OstraUserInfo::Users& shown,
                                                std::function<void(OstraUserInfo::UsersPage page)> success,
                                                OstraUserInfo::FailureBlock failure) {
    OstraUserInfo::userFollowing(user, shown, std::move(success), std::move(failure));
}

// Asks for the first page or the next one; which it is depends only on the users already held.
// Nothing is redrawn here for the new request; the redraw comes with the answer or the error.
void RLPadUserFollowingViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreTableViewController::loadData();
    // A first request is made with an empty list, and *users below needs one to exist. From here
    // on updateUIHeader takes the list as present and shows the title.
    if (!users) users.emplace();
    std::weak_ptr<RLPadUserFollowingViewController> weak = sharedAs<RLPadUserFollowingViewController>();
    const auto requestedFor = user;
    loadPage(
        *users,
        [weak, requestedFor](OstraUserInfo::UsersPage page) {
            auto self = weak.lock();
            // An answer for a list whose user changed meanwhile is not this list's.
            if (!self || self->user != requestedFor) return;
            self->moreData = page.hasMoreData;
            // The answer replaces the list and is not appended to it, so a page has to carry the
            // earlier users as well as the new ones.
            self->users = std::move(page.users);
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

// The line for an empty list comes last: it brings its label and button in front of the table that
// has just been reloaded.
void RLPadUserFollowingViewController::updateUI() {
    RLLoadMoreTableViewController::updateUI();
    updateUIHeader();
    if (auto t = table()) t->reloadData();
    updateUINobody();
}

// A pane without a user is worded like the signed-in user's own; offersFindPeople draws the same
// line. Another user's text has the name filled in.
std::string RLPadUserFollowingViewController::nobodyText() const {
    if (!user || user->isSelf()) return core::localized("PAD_USER_FOLLOWING_NOBODY_OWN");
    return core::format(core::localized("PAD_USER_FOLLOWING_NOBODY"), user->userName);
}

bool RLPadUserFollowingViewController::offersFindPeople() const { return !user || user->isSelf(); }

// An empty text is the sign to hide both views. When there is a text, the button still shows only
// where offersFindPeople allows it, so another user's empty list gets the line alone.
void RLPadUserFollowingViewController::updateUINobody() {
    auto label = nobodyLabel.lock();
    auto find = findPeopleButton.lock();
    if (!label || !find) return;
    // Only an answer says that nobody is there: not while it is awaited.
    const std::string text = users && users->empty() ? nobodyText() : std::string();
    label->setText(text);
    label->setHidden(text.empty());
    find->setHidden(text.empty() || !offersFindPeople());
    if (text.empty()) return;
    // Both lie within the table's area, so they have to be in front of it to be seen and for the
    // button to get its taps.
    auto root = view();
    root->bringSubviewToFront(label);
    root->bringSubviewToFront(find);
}

// The parent page swaps this pane for the invite pane; without such a parent the tap does nothing.
void RLPadUserFollowingViewController::onFindPeople() {
    if (auto page = std::dynamic_pointer_cast<RLViewController>(parentViewController()))
        page->switchLeftPanel(paduser::kPaneInvite);
}

void RLPadUserFollowingViewController::updateUIHeader() {
    auto title = titleView.lock();
    if (!title) return;
    // The count as it is now: a follow or an unfollow in the list moves it.
    setTitleText(countTitle());
    title->setHidden(!users);
    // titleText is read back instead of using countTitle() directly, because the follower list's
    // setTitleText ignores what it is given and stores its own text.
    title->setTitle(titleText);
    title->updateUI();
}

// Keeps the list in step when a relation changes anywhere in the app. The user is matched by id,
// since the notification may carry a different object for the same person; in that case the
// relation is copied into the listed one. Only the row holding the tile is reloaded, and the
// search stops at the first match.
void RLPadUserFollowingViewController::relationshipDidChange(const core::Notification& notification) {
    auto changed = notification.object.as<OstraUserInfo>();
    auto shown = listedUsers();
    if (!changed || !shown) return;
    for (size_t i = 0; i < shown->size(); ++i) {
        auto& listed = (*shown)[i];
        if (!listed || listed->userId != changed->userId) continue;
        if (listed != changed) listed->updateRelationship(*changed);
        // A row holds several users, so the index is divided down: with three tiles per row, the
        // user at index 7 is in row 2.
        if (auto t = table())
            t->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(i / RLPadUserFollowCell::kTilesPerRow), 0)},
                                      ui::TableViewRowAnimation::None);
        return;
    }
}

// Opening a user belongs to the page around this pane, so that segue goes to the parent. Other
// segues, and this one when there is no parent, go to the base.
void RLPadUserFollowingViewController::performSegueWithIdentifier(const std::string& identifier,
                                                                  const ui::Value& sender) {
    if (identifier == pad::kSegueToUser)
        if (auto parent = parentViewController()) {
            parent->performSegueWithIdentifier(identifier, sender);
            return;
        }
    RLLoadMoreTableViewController::performSegueWithIdentifier(identifier, sender);
}

void RLPadUserFollowingViewController::onDismiss() {
    if (auto parent = std::dynamic_pointer_cast<RLViewController>(parentViewController())) parent->hideLeftPanel();
}

// The table counts rows of tiles, not users. With no list to show there are no rows at all.
int RLPadUserFollowingViewController::numberOfRowsInSection(ui::TableView&, int) {
    auto shown = listedUsers();
    if (!shown) return 0;
    return static_cast<int>(RLPadContainerCell::rowCount(shown->size(), RLPadUserFollowCell::kTilesPerRow));
}

std::shared_ptr<ui::TableViewCell> RLPadUserFollowingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLPadUserFollowCell>(
        table.dequeueReusableCellWithIdentifier(RLTableViewCell::reuseIdentifierOf<RLPadUserFollowCell>()));
    if (!cell) return nullptr;
    // The controller and the items go in before updateUI: drawing needs the items, and the tiles
    // look up this controller when tapped.
    cell->setViewController(sharedAs<ui::ViewController>());
    auto shown = listedUsers();
    cell->setItems(shown ? RLPadContainerCell::rowItems(*shown, static_cast<size_t>(indexPath.row),
                                                        RLPadUserFollowCell::kTilesPerRow)
                         : std::vector<ui::Value>{});
    cell->updateUI();
    return cell;
}

std::optional<double> RLPadUserFollowingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return RLPadUserFollowCell::kRowHeight;
}

// ---- Followers ----

void RLPadUserFollowerViewController::setTitleText(const std::string&) {
    // The argument is dropped on purpose of the count: callers in the base pass the following
    // title, and this puts the follower count in its place. Without a user the count is 0.
    titleText = core::format(core::localized("PAD_USER_DETAILS_FOLLOWER_TITLE"), user ? user->fanCount : 0);
}

std::string RLPadUserFollowerViewController::nobodyText() const {
    if (!user || user->isSelf()) return core::localized("PAD_USER_FOLLOWER_NOBODY_OWN");
    return core::format(core::localized("PAD_USER_FOLLOWER_NOBODY"), user->userName);
}

void RLPadUserFollowerViewController::loadPage(const OstraUserInfo::Users& shown,
                                               std::function<void(OstraUserInfo::UsersPage page)> success,
                                               OstraUserInfo::FailureBlock failure) {
    OstraUserInfo::userFollowers(user, shown, std::move(success), std::move(failure));
}

// ---- Search bar ----

std::shared_ptr<RLPadUserInviteSearchBar> RLPadUserInviteSearchBar::create(const ui::Rect& frame) {
    // The field goes in before the icon, so the icon is drawn over it; while idle the field fills
    // the whole bar and the icon lies within it. awakeFromNib comes last because it needs both
    // views for its first layout.
    auto bar = std::make_shared<RLPadUserInviteSearchBar>(frame);
    bar->setBackgroundColor(gfx::Color::white());
    bar->searchField = ui::TextField::create(ui::Rect(0, 0, frame.width(), frame.height()));
    bar->searchField->accessibilityLabel = "search";
    // The size the idle icon is placed by: a larger placeholder ran under it.
    bar->searchField->setFont(gfx::Font::systemFontOfSize(14));
    bar->addSubview(bar->searchField);
    bar->iconView = ui::ImageView::create(ui::Rect(15, (frame.height() - kFollowSearchIconWidth) / 2,
                                                   kFollowSearchIconWidth, kFollowSearchIconWidth));
    bar->iconView->setImage(ui::imageNamed("search_icon"));
    bar->addSubview(bar->iconView);
    bar->awakeFromNib();
    return bar;
}

std::string RLPadUserInviteSearchBar::text() const { return searchField->text(); }

// Laid out again at once, since an empty field and a filled one place their text and icon
// differently.
void RLPadUserInviteSearchBar::setText(const std::string& value) {
    searchField->setText(value);
    updateUI();
}

void RLPadUserInviteSearchBar::awakeFromNib() {
    // The field reports to the bar, which passes events on to its own delegate and adjusts its
    // layout around them.
    searchField->setDelegate(sharedAs<RLPadUserInviteSearchBar>());
    searchField->placeholder = core::localized("SEARCH_PLACEHOLDER_USERNAME");
    updateUI();
}

void RLPadUserInviteSearchBar::textFieldDidBeginEditing(ui::TextField& field) {
    // The delegate goes first, so that any text it changes is already counted when the bar is laid
    // out.
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(field);
    updateUI();
}

void RLPadUserInviteSearchBar::textFieldDidEndEditing(ui::TextField& field) {
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(field);
    updateUI();
}

// The delegate is told, but its answer is not used: the bar returns true either way.
bool RLPadUserInviteSearchBar::textFieldShouldReturn(ui::TextField& field) {
    if (auto d = delegate.lock()) d->textFieldShouldReturn(field);
    return true;
}

// The field has no autoresizing mask, so its new width is worked out here whenever the bar is
// resized.
void RLPadUserInviteSearchBar::layoutSubviews() {
    ui::View::layoutSubviews();
    updateUI();
}

// Two looks. While editing or holding text, the icon stands at 15 and the text starts at 42, which
// leaves 11 points after the 16-point icon. Idle, the placeholder is centred with the icon just
// before it: in a bar of 508 with a placeholder of 148, the text starts at 180 and the icon at 180
// - 16 - 10 = 154.
void RLPadUserInviteSearchBar::updateUI() {
    auto fieldFrame = searchField->frame();
    auto iconFrame = iconView->frame();
    if (searchField->isEditing() || !searchField->text().empty()) {
        searchField->textAlignment = gfx::TextAlignment::Left;
        fieldFrame.origin.x = 42;
        fieldFrame.size.width = bounds().width() - 42;
        iconFrame.origin.x = 15;
    } else {
        searchField->textAlignment = gfx::TextAlignment::Center;
        fieldFrame.origin.x = 0;
        fieldFrame.size.width = bounds().width();
        // Measured with the field's own font, because the icon's place depends on where the
        // centred text really starts.
        const double placeholderWidth =
            gfx::TextMeasurer::current().lineWidth(searchField->placeholder, *searchField->font());
        iconFrame.origin.x = (fieldFrame.width() - placeholderWidth) * 0.5 - iconFrame.width() - 10;
    }
    searchField->setFrame(fieldFrame);
    iconView->setFrame(iconFrame);
}

// ---- Search list ----

double RLPadUserInviteViewController::tableTop() const {
    // The 16 is split by loadView: 8 points above the search bar and 8 between it and the table.
    return RLPadUserDetailsTitleView::kHeight + RLPadUserInviteSearchBar::kHeight + 16;
}

void RLPadUserInviteViewController::loadView() {
    // The base builds the title, the table and the root's other views first; the search bar and
    // the table's header are added to that.
    RLPadUserFollowingViewController::loadView();
    auto root = view();
    const auto bounds = root->bounds();
    auto bar = RLPadUserInviteSearchBar::create(
        ui::Rect(16, RLPadUserDetailsTitleView::kHeight + 8, bounds.width() - 32, RLPadUserInviteSearchBar::kHeight));
    bar->delegate = sharedAs<RLPadUserInviteViewController>();
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(bar);
    searchBar = bar;
    bar->searchField->addTarget(sharedAs<RLPadUserInviteViewController>(),
                                &RLPadUserInviteViewController::searchTextChanged, ui::ControlEventEditingChanged);
    // The header the table holds over the suggestions.
    auto header = ui::View::create(ui::Rect(0, 0, bounds.width(), 0));
    header->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    auto empty = ui::Label::create(ui::Rect(kNobodyMargin, 0, bounds.width() - 2 * kNobodyMargin, 40));
    empty->textAlignment = gfx::TextAlignment::Center;
    empty->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    empty->setFont(gfx::Font::systemFontOfSize(15));
    empty->textColor = gfx::Color::gray();
    empty->setText(core::localized("PAD_USER_INVITE_EMPTY"));
    empty->setHidden(true);
    header->addSubview(empty);
    emptyView = empty;
    auto caption = ui::Label::create(ui::Rect(kNobodyMargin, 0, bounds.width() - 2 * kNobodyMargin, 30));
    caption->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    caption->setFont(gfx::Font::boldSystemFontOfSize(15));
    caption->textColor = gfx::Color::fromBytes(92, 92, 92);
    caption->numberOfLines = 0;
    caption->setHidden(true);
    header->addSubview(caption);
    suggestionsLabel = caption;
    // Held strongly, unlike the labels inside it: the table lets go of the header whenever there
    // is nothing to say, and it must survive to be set again.
    headerView = header;
}

// A blank field sends no search. Suggestions are asked for while there are none; an answer or a
// failure fills them in, and later calls then leave them alone.
void RLPadUserInviteViewController::loadData() {
    auto bar = searchBar.lock();
    if (bar && !bar->text().empty()) RLPadUserFollowingViewController::loadData();
    if (!suggestions) loadSuggestions();
}

void RLPadUserInviteViewController::loadSuggestions() {
    std::weak_ptr<RLPadUserInviteViewController> weak = sharedAs<RLPadUserInviteViewController>();
    OstraUserInfo::suggestedUsers(
        [weak](OstraUserInfo::UsersPage page) {
            auto self = weak.lock();
            if (!self) return;
            // No check against searchGeneration is needed, as suggestions do not depend on the
            // search text.
            self->suggestions = std::move(page.users);
            self->updateUI();
        },
        // Without suggestions the pane says how to search instead.
        [weak](const std::optional<std::string>&, const std::optional<core::Error>&) {
            auto self = weak.lock();
            if (!self) return;
            // An empty list, not a missing one: it marks the request as finished and makes
            // updateUIEmpty choose the hint.
            self->suggestions.emplace();
            self->updateUI();
        });
}

// Wraps both callbacks so that only the current search gets through. If a search goes out at
// generation 4 and a new one raises it to 5, the first answer still carries 4 and is dropped
// before it can touch the list.
void RLPadUserInviteViewController::loadPage(const OstraUserInfo::Users& shown,
                                             std::function<void(OstraUserInfo::UsersPage page)> success,
                                             OstraUserInfo::FailureBlock failure) {
    auto bar = searchBar.lock();
    std::weak_ptr<RLPadUserInviteViewController> weak = sharedAs<RLPadUserInviteViewController>();
    const uint64_t generation = searchGeneration;
    OstraUserInfo::userSearch(
        bar ? bar->text() : std::string(), shown,
        [weak, generation, success = std::move(success)](OstraUserInfo::UsersPage page) {
            auto self = weak.lock();
            // The answer of a search the user has since changed or cleared.
            if (!self || self->searchGeneration != generation) return;
            // Set before success runs, because success redraws the pane and showsSuggestions reads
            // this flag to tell an empty answer from one still awaited.
            self->searchAnswered = true;
            if (success) success(std::move(page));
        },
        [weak, generation, failure = std::move(failure)](const std::optional<std::string>& message,
                                                         const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self || self->searchGeneration != generation) return;
            if (failure) failure(message, error);
        });
}

// Typing does not search; that waits for Return. This acts only once the field is empty or holds
// nothing but spaces and tabs.
void RLPadUserInviteViewController::searchTextChanged() {
    auto bar = searchBar.lock();
    if (!bar || bar->text().find_first_not_of(" \t") != std::string::npos) return;
    // The field emptied: the suggestions at once, without waiting for Return.
    if (!users && !searchAnswered) return;
    resetData();
    updateUI();
}

void RLPadUserInviteViewController::resetData() {
    // Outdates requests still under way: their callbacks compare this number and give up. The
    // suggestions are kept, as they belong to no search.
    ++searchGeneration;
    users.reset();
    moreData = false;
    searchAnswered = false;
    // Another list: shown from its top, the suggestions under their caption.
    if (auto t = table()) t->setContentOffset({0, -t->contentInset().top}, false);
}

bool RLPadUserInviteViewController::showsSuggestions() const {
    // True before any search and after one that found nobody. While a search is awaited, users is
    // an empty list and searchAnswered is false, so the result is false and the table stays empty
    // instead of offering suggestions.
    return !users || (searchAnswered && users->empty());
}

// The rows, the cells and relationshipDidChange work on whichever list this returns, so a follow
// among the suggestions updates its tile too. It is null until the suggestions have been answered.
OstraUserInfo::Users* RLPadUserInviteViewController::listedUsers() {
    if (showsSuggestions()) return suggestions ? &*suggestions : nullptr;
    return RLPadUserFollowingViewController::listedUsers();
}

void RLPadUserInviteViewController::updateUI() {
    RLPadUserFollowingViewController::updateUI();
    updateUIEmpty();
}

void RLPadUserInviteViewController::updateUIHeader() {
    auto title = titleView.lock();
    if (!title) return;
    // Visible from the start, unlike the other lists' title, because it carries no count that has
    // to be loaded.
    title->setHidden(false);
    title->setTitle(core::localized("PAD_USER_INVITE_TITLE"));
    title->updateUI();
}

// Fills the table's header from two independent lines: that a search found nobody, and a caption
// for the suggestions or a hint when there are none. After a search without results both can show,
// one above the other.
void RLPadUserInviteViewController::updateUIEmpty() {
    auto header = headerView;
    auto empty = emptyView.lock();
    auto caption = suggestionsLabel.lock();
    auto t = table();
    if (!header || !empty || !caption || !t) return;
    const bool foundNobody = users && searchAnswered && users->empty();
    empty->setHidden(!foundNobody);
    std::string text;
    if (showsSuggestions() && suggestions)
        text = core::localized(suggestions->empty() ? "PAD_USER_INVITE_HINT" : "PAD_USER_INVITE_SUGGESTED");
    caption->setText(text);
    caption->setHidden(text.empty());
    // The lines stack from the top; the header takes their height, or none.
    const double width = t->bounds().width();
    double y = 0;
    if (foundNobody) {
        empty->setFrame({kNobodyMargin, y, width - 2 * kNobodyMargin, 40});
        y = empty->frame().maxY();
    }
    if (!text.empty()) {
        // The height of 1e4 is as good as unlimited, so the caption wraps at the given width and
        // reports the height all its lines need.
        const double needed = std::ceil(caption->sizeThatFits({width - 2 * kNobodyMargin, 1e4}).height);
        // With the line above it shown, a caption needing 18 points starts at 48, gets the minimum
        // of 22 and ends at 70, which makes the header 78 high. Alone it starts at 8 and the
        // header is 38 high.
        caption->setFrame({kNobodyMargin, y + 8, width - 2 * kNobodyMargin, std::max(22.0, needed)});
        y = caption->frame().maxY() + 8;
    }
    header->setFrame({0, 0, width, y});
    // Handed over after its frame is set, so the table takes the new height. With nothing to say
    // the header is removed altogether.
    t->setTableHeaderView(y > 0 ? header : nullptr);
}

// Strips spaces and tabs from both ends: in " ann " the first letter is at 1 and the last at 3, so
// three characters are kept. A text of blanks alone becomes empty; that case is split off because
// substr throws when started at npos.
void RLPadUserInviteViewController::trimSearchText() {
    auto bar = searchBar.lock();
    if (!bar) return;
    const std::string text = bar->text();
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    bar->setText(first == std::string::npos ? std::string() : text.substr(first, last - first + 1));
}

// The order matters: resetData raises the generation before loadPage records it, and updateUI
// takes the old results off the screen before the new request goes out. With a blank field
// loadData sends no search, and the suggestions stay.
void RLPadUserInviteViewController::searchUser() {
    resetData();
    updateUI();
    loadData();
}

bool RLPadUserInviteViewController::textFieldShouldReturn(ui::TextField& field) {
    // Trimmed first, since the search reads its text from the bar. The keyboard is dismissed only
    // after the search has been sent.
    trimSearchText();
    searchUser();
    field.resignFirstResponder();
    return true;
}
