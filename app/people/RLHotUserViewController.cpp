/*
 * Fills a table with suggested users who can be followed one by one or together, and can chain
 * several such lists into a guide. One GET chosen by type brings the items; handleResponse turns
 * them into blobs in userlist, and the table's callbacks hand those to the rows. Rows and screen
 * share the blobs' user objects, so a relation changed by a row's button or by followAll shows up
 * at the row's next display. Type must be set before the view loads, because the title, the bar,
 * the request path and the row layout are chosen from it.
 */
#include "app/people/RLHotUserViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/UITableView+EmptyView.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonResponse.h"
#include "app/photo/OstraWindowPhoto.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/widgets/OstraComponentsView.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kHotUserNib = "RLHotUserViewController";
constexpr const char* kHotUserHeaderCell = "rlheadercell";
// The nib's frames are laid out against this width: the follow button, for instance, starts at 320
// - 84 = 236 and is 74 wide, so its right edge is at 310.
constexpr double kHotUserCellWidth = 320;

// Whether a value is there: null and "<null>" count as missing.
const Json* hotUserField(const Json& item, const char* key) { return core::field(item, key); }

// The normal picture's name also becomes the accessibility label, so the label changes together
// with the state the button shows.
void setFollowImages(const std::shared_ptr<ui::Button>& button, const char* normal, const char* highlighted) {
    button->setImage(ui::imageNamed(normal), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(highlighted), ui::ControlStateHighlighted);
    button->accessibilityLabel = normal;
}

std::shared_ptr<OstraAttrItem> hotUserText(const std::string& text, gfx::FontPtr font, gfx::Color color,
                                           gfx::Point margin) {
    auto item = std::make_shared<OstraAttrItem>();
    item->text = text;
    item->font = std::move(font);
    item->color = color;
    item->margin = margin;
    item->autoFitWidth = true;
    return item;
}

std::shared_ptr<OstraAttrItem> hotUserIcon(const char* name, gfx::Point margin) {
    auto item = std::make_shared<OstraAttrItem>();
    item->image = ui::imageNamed(name);
    item->margin = margin;
    return item;
}

// Looks the model up without creating it, so the result is null when no model exists yet; callers
// have to check.
std::shared_ptr<ui::ViewController> hotUserVisibleScreen() {
    auto model = OstraModel::existingInstance();
    return model ? model->visibleViewController() : nullptr;
}

// A row holds no pointer to its screen, so the indicator is reached through whichever screen the
// model reports as visible. Nothing happens when there is none or when it does not derive from
// OstraViewControllerBase.
void hotUserOverlay(bool show) {
    auto older = std::dynamic_pointer_cast<OstraViewControllerBase>(hotUserVisibleScreen());
    if (!older) return;
    if (show)
        older->showWVProgressHUD();
    else
        older->hideWVProgressHUD();
}

}  // namespace

// ---- The blob ----

std::shared_ptr<RLHotUserBlob> RLHotUserBlob::fromItem(const Json& item) {
    // Null stands for an item that is not an object, and handleResponse drops it. An object gives
    // a blob even when its user is missing, which is why the code using blobs tests userinfo
    // first.
    if (!item.is_object()) return nullptr;
    auto blob = std::make_shared<RLHotUserBlob>();
    const Json* user = hotUserField(item, "user");
    blob->userinfo = OstraUserInfo::userInfoFromDict(user);
    // Left null unless the item holds an object here; a null trip gives the row its shorter height
    // and hides the trip line.
    if (const Json* trip = hotUserField(item, "latest_trip"); trip && trip->is_object())
        blob->latestTrip = OstraTrip::travelInfoFromDict(trip);
    if (const Json* name = hotUserField(item, "sns_username"); name && name->is_string())
        blob->snsUsername = name->get<std::string>();
    const Json* snsType = hotUserField(item, "sns_type");
    // Only a non-zero integer selects "tencent". A missing type, 0 or a number sent as text falls
    // back to "sina": 1 gives "tencent", the string "1" gives "sina".
    blob->snsName = snsType && snsType->is_number_integer() && core::toInt(snsType) != 0 ? "tencent" : "sina";
    return blob;
}

// ---- The row ----

void RLHotUserCell::registerNib() {
    // The static's initializer runs once, so repeated calls from create and from the screen's
    // registration do not register the builder again.
    static const bool done = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto cell = std::make_shared<RLHotUserCell>(ui::TableViewCellStyle::Default, kClassName);
            cell->setFrame(ui::Rect(0, 0, kHotUserCellWidth, kHeightWithTrip));
            auto content = cell->contentView();
            content->setBackgroundColor(gfx::RGB(251, 247, 237));
            cell->cover = ui::ImageView::create(ui::Rect(0, 0, kHotUserCellWidth, 120));
            cell->cover->setContentMode(ui::ContentMode::ScaleAspectFill);
            cell->cover->setClipsToBounds(true);
            // The tap recognizer that awakeFromNib puts on the cover needs touches to reach this
            // image view.
            cell->cover->userInteractionEnabled = true;
            // The mark an ongoing trip has on Featured.
            cell->ongoingFlag = ui::ImageView::create(ui::Rect(kHotUserCellWidth - 50, 8, 42, 20));
            cell->ongoingFlag->setImage(ui::imageNamed("trip_cell_ongoing.png"));
            cell->ongoingFlag->accessibilityLabel = "ongoing";
            // White disc behind the avatar: 60 points wide with radius 30. The 54 point avatar
            // sits 3 points further in on both axes (14 + 3 = 17, 92 + 3 = 95), which leaves an
            // even white ring. Both straddle the cover's lower edge at 120.
            cell->avatarBg = ui::View::create(ui::Rect(14, 92, 60, 60));
            cell->avatarBg->setBackgroundColor(gfx::Color::white());
            cell->avatarBg->layer()->cornerRadius = 30;
            cell->avatar = ui::ImageView::create(ui::Rect(17, 95, 54, 54));
            cell->username = ui::Label::create(ui::Rect(84, 126, 150, 22));
            cell->username->textColor = gfx::RGB(51, 51, 51);
            cell->followBtn = ui::Button::buttonWithType(ui::ButtonType::Custom);
            cell->followBtn->setFrame(ui::Rect(kHotUserCellWidth - 84, 124, 74, 28));
            cell->followBtn->setBackgroundColor(gfx::RGB(77, 201, 213));
            cell->sns = OstraComponentsView::create(ui::Rect(84, 150, 200, 18));
            cell->tripContainer = ui::View::create(ui::Rect(0, 176, kHotUserCellWidth, 24));
            cell->tripname = OstraComponentsView::create(ui::Rect(0, 4, kHotUserCellWidth, 16));
            cell->tripContainer->addSubview(cell->tripname);
            // Order matters, since later views are drawn over earlier ones: the cover goes first,
            // the flag and the avatar's disc lie on it, and the avatar lies on its disc.
            for (const auto& view : std::vector<std::shared_ptr<ui::View>>{
                     cell->cover, cell->ongoingFlag, cell->avatarBg, cell->avatar, cell->username, cell->followBtn,
                     cell->sns, cell->tripContainer})
                content->addSubview(view);
            return {ui::Value(cell)};
        });
        return true;
    }();
    (void)done;
}

// Loads the row from its registered builder and then calls awakeFromNib by hand, which relies on
// the views the builder has set. Returns null when loading yields no cell, and
// cellForRowAtIndexPath passes that on.
std::shared_ptr<RLHotUserCell> RLHotUserCell::create() {
    registerNib();
    auto cell = ui::Nib::loadObject<RLHotUserCell>(kClassName);
    if (cell) cell->awakeFromNib();
    return cell;
}

// Finishes what the builder leaves open. The radius is half the avatar's width, 54 / 2 = 27, so
// the clipped picture becomes a circle.
void RLHotUserCell::awakeFromNib() {
    avatar->layer()->cornerRadius = avatar->bounds().width() / 2;
    avatar->setClipsToBounds(true);
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    username->setFont(gfx::Font::boldSystemFontOfSize(16));
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setClipsToBounds(true);
    // The button and the cover belong to the cell and keep these handlers; a strong pointer in
    // them would form a cycle and the cell would never be freed.
    std::weak_ptr<RLHotUserCell> weak = sharedAs<RLHotUserCell>();
    followBtn->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto self = weak.lock()) self->clickFollowButton(); },
                         ui::ControlEventTouchUpInside);
    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->showBackground();
    }));
}

// Cells are reused, so both component rows are emptied before new items are appended; otherwise
// the previous user's texts would remain. The blob is stored first because updateFollowButton and
// later taps read the user from it. A null blob is accepted and gives empty texts and no trip
// line.
void RLHotUserCell::displayUser(const std::shared_ptr<RLHotUserBlob>& blob) {
    RL_ASSERT_MAIN_THREAD();
    userblob = blob;
    tripname->clearItems();
    sns->clearItems();
    auto user = blob ? blob->userinfo : nullptr;
    ImageCache::setImageWithUrlFromImageCache(
        avatar, user && user->avatar_m ? std::optional<std::string>(user->avatar_m->absoluteString()) : std::nullopt,
        nullptr);
    auto trip = blob ? blob->latestTrip : nullptr;
    tripContainer->setHidden(!trip);
    // The latest trip's cover wins over the user's own. With neither, no address is passed to the
    // image cache.
    std::optional<std::string> coverUrl;
    if (trip && trip->coverUrl)
        coverUrl = trip->coverUrl->absoluteString();
    else if (user && user->cover)
        coverUrl = user->cover->absoluteString();
    ImageCache::setImageWithUrlFromImageCache(cover, coverUrl, nullptr);
    if (trip) {
        // A trip without an end date counts as still running: it gets the "LIVE" text and the flag
        // on the cover, while a finished one gets "LATEST_TRIP" and no flag.
        const bool ongoing = !trip->endDate;
        tripname->appendItem(hotUserIcon("trip_flag", {0, 3}));
        tripname->appendItem(hotUserText(
            core::format("%@ - %@", core::localized(ongoing ? "LIVE" : "LATEST_TRIP"), trip->name().value_or("")),
            gfx::Font::systemFontOfSize(12), gfx::RGB(128, 128, 128), {4, 0}));
        // The line is first rendered at the left edge to learn its width, then moved to the middle
        // of its container. In a 320 point cell it may take 280; a rendered width of 200 is placed
        // at (320 - 200) / 2 = 60.
        tripname->setMaxWidth(bounds().width() - 40);
        tripname->renderWithLeft(0, tripname->frame().y(), 16);
        const ui::Rect row = tripname->frame();
        tripname->setFrame(ui::Rect((tripContainer->bounds().width() - row.width()) / 2, row.y(), row.width(),
                                    row.height()));
        ongoingFlag->setHidden(!ongoing);
    } else {
        ongoingFlag->setHidden(true);
    }
    username->setText(user ? user->userName : std::string());
    updateFollowButton();
    sns->appendItem(hotUserIcon(blob && blob->snsName == "sina" ? "sina_weibo_icon_small" : "tencent_weibo_icon_small",
                                {0, 4}));
    auto name = hotUserText(blob && blob->snsUsername ? *blob->snsUsername : std::string(),
                            gfx::Font::systemFontOfSize(11), gfx::RGB(200, 200, 200), {2.5, 0});
    name->shadowColor = gfx::Color(0, 0, 0, 0.5);
    name->shadowOffset = gfx::Size(0, 1);
    sns->appendItem(name);
    // Under the name, where the nib puts the row, not at the cell's edge.
    sns->renderWithLeft(username->frame().x(), sns->frame().y(), 18);
}

// Maps the relation to the button's look: 4 is a friend and takes no touches, 2 is followed, and
// -1, 0 and 1 offer to follow. Touches are switched back on in the other branches because a reused
// cell may have shown a friend before.
void RLHotUserCell::updateFollowButton() {
    auto user = userblob ? userblob->userinfo : nullptr;
    if (!user) return;
    switch (user->relation()) {
        case 4:
            setFollowImages(followBtn, "userinfo_friend", "userinfo_friend_hl");
            followBtn->setTitle(core::localized("PROFILE_FRIEND"), ui::ControlStateNormal);
            followBtn->userInteractionEnabled = false;
            break;
        case 2:
            setFollowImages(followBtn, "userinfo_following.png", "userinfo_following_hl.png");
            followBtn->setTitle(core::localized("FOLLOWING"), ui::ControlStateNormal);
            followBtn->userInteractionEnabled = true;
            break;
        case -1:
        case 0:
        case 1:
            setFollowImages(followBtn, "userinfo_follow.png", "userinfo_follow_hl.png");
            followBtn->setTitle(core::localized("FOLLOW"), ui::ControlStateNormal);
            followBtn->userInteractionEnabled = true;
            break;
        default: break;
    }
    // As wide as its picture and words need ("Following" is longer than
    // "Follow"), its right edge where the nib puts it.
    const ui::Rect frame = followBtn->frame();
    // Adds 8 points to the rounded-up fitting width and never goes below 74. A fitting width of
    // 90.3 gives 91 + 8 = 99, and with the right edge at 310 the button starts at 211. Measuring
    // from maxX keeps that edge fixed however often this runs.
    const double width = std::max(74.0, std::ceil(followBtn->sizeThatFits({0, 0}).width) + 8);
    followBtn->setFrame(ui::Rect(frame.maxX() - width, frame.y(), width, frame.height()));
}

// Switches between relation 1 and 2 and ignores other values, so a friend cannot be unfollowed
// from here. The relation changes locally after the server has accepted it; a failure just takes
// the indicator down and leaves the user as before.
void RLHotUserCell::clickFollowButton() {
    auto user = userblob ? userblob->userinfo : nullptr;
    if (!user) return;
    const int relation = user->relation();
    if (relation != 1 && relation != 2) return;
    std::weak_ptr<RLHotUserCell> weak = sharedAs<RLHotUserCell>();
    hotUserOverlay(true);
    // The target relation is fixed at the tap: 2 becomes 1, 1 becomes 2. The user is held strongly
    // so the change is recorded even if the cell has gone. The button is redrawn only when the
    // cell still shows that same user object, since scrolling may have given it another one
    // meanwhile.
    auto done = [weak, user, next = relation == 2 ? 1 : 2] {
        hotUserOverlay(false);
        user->setRelation(next);
        if (auto self = weak.lock(); self && self->userblob && self->userblob->userinfo == user)
            self->updateFollowButton();
    };
    auto failed = [] { hotUserOverlay(false); };
    if (relation == 2)
        user->unFollowWithBlock(done, failed);
    else
        user->followWithBlock(done, failed);
}

// Hiding the account line moves the avatar and the name down and the follow button up to use the
// free space; showing it moves them back. The name goes from 126 to 133.5 and the button from 124
// to 118. The shifts are relative, so the early return is needed: a second call with the same
// value would move everything again.
void RLHotUserCell::showSnsInfo(bool show) {
    if (show == snsShown_) return;
    snsShown_ = show;
    sns->setHidden(!show);
    const double sign = show ? -1 : 1;
    auto shift = [](const std::shared_ptr<ui::View>& view, double dy) {
        const ui::Rect f = view->frame();
        view->setFrame(ui::Rect(f.x(), f.y() + dy, f.width(), f.height()));
    };
    shift(avatarBg, sign * 6.5);
    shift(avatar, sign * 6.5);
    shift(username, sign * 7.5);
    shift(followBtn, -sign * 6);
}

void RLHotUserCell::showBackground() {
    // Without a loaded picture there is nothing to enlarge, so the tap is ignored.
    if (cover->image()) OstraWindowPhoto::showImageView(cover);
}

// ---- The screen ----

void RLHotUserViewController::registerNib() {
    static const bool done = [] {
        RLHotUserCell::registerNib();
        ui::Nib::registerNib(kHotUserNib, [](const ui::Value& owner) -> std::vector<ui::Value> {
            auto view = ui::View::create(ui::Rect(0, 0, 320, 504));
            auto table = ui::TableView::create(ui::Rect(0, 0, 320, 444));
            // The table grows with the view, while the button keeps its distance to the bottom
            // edge: 504 - (454 + 40) = 10 points, the same gap as between table and button.
            table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
            table->setBackgroundColor(gfx::RGB(251, 247, 237));
            auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setFrame(ui::Rect(20, 454, 280, 40));
            button->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
            button->setBackgroundColor(gfx::RGB(77, 201, 213));
            button->accessibilityLabel = "follow all";
            view->addSubview(table);
            view->addSubview(button);
            // The outlets and handlers are connected only when the owner is this screen class; the
            // view itself is returned either way.
            if (auto screen = nibOwner<RLHotUserViewController>(owner)) {
                screen->tableView = table;
                screen->followAllButton = button;
                table->setDataSource(screen);
                table->setDelegate(screen);
                button->addTarget(screen, &RLHotUserViewController::followAll, ui::ControlEventTouchUpInside);
            }
            return {ui::Value(view)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLHotUserViewController> RLHotUserViewController::initWithDefaultView() {
    registerNib();
    return initWithNibName<RLHotUserViewController>(kHotUserNib);
}

// Builds the stand-alone list, type 3, which viewDidLoad gives a visible navigation bar and no
// "next" button. Guide steps come from initWithDefaultView instead and get their type from the
// caller.
std::shared_ptr<RLHotUserViewController> RLHotUserViewController::create() {
    auto screen = initWithDefaultView();
    screen->type = 3;
    return screen;
}

// Replaces the queue of guide steps that ok works through. Anything but an array leaves it empty,
// and entries that are not integers are skipped: [1, "x", 2] becomes 1, 2.
void RLHotUserViewController::setFollowingTypes(const Json& types) {
    followingTypes.clear();
    if (!types.is_array()) return;
    for (const auto& t : types)
        if (t.is_number_integer()) followingTypes.push_back(t.get<int>());
}

void RLHotUserViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto model = OstraModel::sharedInstance();
    if (type == 0 || type == 1) {
        setOstraTitle(core::localized("FOLLOW_FRIENDS"));
    } else {
        setOstraTitle(core::localized("FOLLOW_TRAVELLERS"));
        // The tag is kept per user, with 0 standing in when nobody is signed in. It is set as soon
        // as the screen loads, whether or not the list arrives.
        const uint64_t id = model->currentUserInfo() ? model->currentUserInfo()->userId : 0;
        model->setTag(core::format(kOstraHotUserTagFormat, std::to_string(id)), kTravellersPause);
    }
    auto nav = navigationController();
    if (type != 3) {
        auto next = OstraViewFactory::nextButton();
        next->addTarget(sharedAs<RLHotUserViewController>(), &RLHotUserViewController::ok,
                        ui::ControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(next));
        if (nav) nav->setNavigationBarHidden(true);
    } else {
        // On its own the list has no "next", nor the base's home button.
        navigationItem()->setRightBarButtonItem(nullptr);
        if (nav) nav->setNavigationBarHidden(false);
    }
    followAllButton->setTitle(core::localized("FOLLOW_ALL"), ui::ControlStateNormal);
    followAllButton->setImage(ui::imageNamed("hotuser_follow_all"), ui::ControlStateNormal);
    followAllButton->setImage(ui::imageNamed("hotuser_follow_all_highlight"), ui::ControlStateHighlighted);
}

// Types 2 and 3 share the travellers' list through the default case. The paths have no leading
// slash because loadModel adds it.
std::string RLHotUserViewController::listPath() const {
    switch (type) {
        case 0: return "accounts/recommended_friends/sina/?guide=1";
        case 1: return "accounts/recommended_friends/tencent/?guide=1";
        default: return "accounts/recommended_users/guide/";
    }
}

void RLHotUserViewController::loadModel() {
    // handleResponse appends to the list, so an earlier request still under way is cancelled by
    // its tag first; otherwise both answers could add their users.
    if (auto a = accessor()) a->cancelRequestByTag(kListTag);
    auto request = requestWithUrl(ostraAPIBase() + "/" + listPath());
    request->tag = kListTag;
    request->disableCache = true;
    std::weak_ptr<RLHotUserViewController> weak = sharedAs<RLHotUserViewController>();
    request->setSucceedBlock([weak](std::shared_ptr<OstraJsonResponse> response) {
        if (auto self = weak.lock()) self->handleResponse(response ? response->responseDictionary() : nullptr);
    });
    startAsyncRequest(request);
}

void RLHotUserViewController::succeedCallback(std::shared_ptr<OstraRequest>, std::shared_ptr<OstraResponse>) {
    // The request's block reads the answer (handleResponse).
}

// The list is created even for a null or unusable answer, so that "answered but empty" differs
// from "not answered yet". Usable items are appended in the server's order. The table is refreshed
// through modelDidLoad, and the follow-all button is hidden when there is nobody to follow.
void RLHotUserViewController::handleResponse(const Json* answer) {
    if (!userlist) userlist.emplace();
    const Json* items = answer && answer->is_object() ? core::field(*answer, "items") : nullptr;
    if (items && items->is_array())
        for (const auto& item : *items)
            if (auto blob = RLHotUserBlob::fromItem(item)) userlist->push_back(std::move(blob));
    modelDidLoad();
    followAllButton->setHidden(userlist->empty());
}

void RLHotUserViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    updateUI();
}

// With users the table is simply reloaded; without them it gets a picture for the empty state. The
// two network-specific pictures need both the model's chinese flag and the matching type, 0 or 1;
// otherwise the general one stays.
void RLHotUserViewController::updateUI() {
    if (!tableView) return;
    if (userlist && !userlist->empty()) {
        tableView->reloadData();
        return;
    }
    auto model = OstraModel::existingInstance();
    const char* image = "no_snsfriends";
    if (model && model->chinese && type == 0) image = "no_sinafriends";
    if (model && model->chinese && type == 1) image = "no_tencentfriends";
    EmptyView::reloadDataWithEmptyImg(tableView, ui::imageNamed(image));
}

int RLHotUserViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Row 0 is the header, so five users make six rows and row 3 shows userlist[2]. An empty list
    // has no header either, which leaves the table to the empty view.
    return userlist && !userlist->empty() ? static_cast<int>(userlist->size()) + 1 : 0;
}

std::optional<double> RLHotUserViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row == 0) return kHeaderRowHeight;
    // Row numbers run one ahead of the list, so a row equal to the size is still valid: with five
    // users, row 5 reads index 4.
    if (!userlist || static_cast<size_t>(path.row) > userlist->size()) return RLHotUserCell::kHeightWithoutTrip;
    return (*userlist)[static_cast<size_t>(path.row - 1)]->latestTrip ? RLHotUserCell::kHeightWithTrip
                                                                      : RLHotUserCell::kHeightWithoutTrip;
}

std::shared_ptr<ui::TableViewCell> RLHotUserViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path) {
    if (path.row == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier(kHotUserHeaderCell);
        // The header's picture and text are set only on creation. That is enough because they
        // depend on nothing but the screen's type.
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kHotUserHeaderCell);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            auto header = ui::ImageView::withImage(
                ui::imageNamed(type == 0 || type == 1 ? "friends_using_roamlight" : "they_are_travelling"));
            header->tag = 1;
            cell->contentView()->addSubview(header);
            // Ends before the plate's friends icon (from 280 pt), a little
            // smaller where it must.
            auto text = ui::Label::create(ui::Rect(15, 10, 257, 21));
            text->setFont(gfx::Font::boldSystemFontOfSize(14));
            text->adjustsFontSizeToFitWidth = true;
            text->minimumScaleFactor = 0.8;
            text->textColor = gfx::RGB(102, 102, 102);
            // Says who the list shows; the bar already says what to do with them.
            text->setText(core::localized(type == 0 || type == 1 ? "HOT_USERS_FRIENDS_HEADER" : "HOT_USERS_TRAVELLERS_HEADER"));
            cell->contentView()->addSubview(text);
        }
        return cell;
    }
    if (!userlist || path.row < 1 || static_cast<size_t>(path.row) > userlist->size()) return nullptr;
    auto cell = std::dynamic_pointer_cast<RLHotUserCell>(table.dequeueReusableCellWithIdentifier(RLHotUserCell::kClassName));
    if (!cell) {
        cell = RLHotUserCell::create();
        if (!cell) return nullptr;
        // Done once per new cell: the shifted layout survives reuse, as displayUser changes the
        // follow button's width but keeps its vertical position.
        if (type == 2 || type == 3) cell->showSnsInfo(false);
    }
    cell->displayUser((*userlist)[static_cast<size_t>(path.row - 1)]);
    return cell;
}

// One button works in both directions, and its selected state says which: unselected follows
// everybody listed, selected unfollows them. The ids travel as one JSON text in a form field, for
// example "[3,8]", and blobs without a user are left out.
void RLHotUserViewController::followAll() {
    if (!userlist || userlist->empty()) return;
    Json ids = Json::array();
    for (const auto& blob : *userlist)
        if (blob->userinfo) ids.push_back(blob->userinfo->userId);
    const bool unfollow = followAllButton->isSelected();
    auto request = requestWithUrl(ostraAPIBase() + (unfollow ? "/accounts/followings/delete/" : "/accounts/followings/"));
    request->setPostValue(core::toCompactJson(ids), "user_ids");
    std::weak_ptr<RLHotUserViewController> weak = sharedAs<RLHotUserViewController>();
    // The direction is captured at the tap, so the answer is applied as it was requested.
    // Relations are updated before the reload because the rows read them when drawn again.
    // Unfollowing sets 1 for friends too. The selected state, pictures and title then switch to
    // the opposite action.
    request->setSucceedBlock([weak, unfollow](std::shared_ptr<OstraJsonResponse>) {
        auto self = weak.lock();
        if (!self || !self->userlist) return;
        for (const auto& blob : *self->userlist) {
            if (!blob->userinfo) continue;
            // A friend followed again stays a friend.
            if (unfollow)
                blob->userinfo->setRelation(1);
            else if (blob->userinfo->relation() != 4)
                blob->userinfo->setRelation(2);
        }
        self->tableView->reloadData();
        self->followAllButton->setSelected(!unfollow);
        self->followAllButton->setImage(
            ui::imageNamed(unfollow ? "hotuser_follow_all" : "hotuser_unfollow_all"), ui::ControlStateNormal);
        self->followAllButton->setImage(
            ui::imageNamed(unfollow ? "hotuser_follow_all_highlight" : "hotuser_unfollow_all_highlight"),
            ui::ControlStateHighlighted);
        self->followAllButton->setTitle(core::localized(unfollow ? "FOLLOW_ALL" : "UNFOLLOW_ALL"),
                                        ui::ControlStateNormal);
        self->hideWVProgressHUD();
    });
    request->setFailedBlock([weak](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (auto self = weak.lock()) self->hideWVProgressHUD();
    });
    showWVProgressHUD();
    startAsyncRequest(request);
}

// Moves the guide on. With steps 1 and 2 queued, the next screen gets type 1 and a queue holding
// just 2. This screen's own queue is not changed, so coming back and pressing "next" again leads
// to the same step.
void RLHotUserViewController::ok() {
    auto nav = navigationController();
    if (!nav) return;
    if (!followingTypes.empty()) {
        auto next = initWithDefaultView();
        next->type = followingTypes.front();
        next->followingTypes.assign(followingTypes.begin() + 1, followingTypes.end());
        nav->pushViewController(next, true);
        return;
    }
    // The last step leaves the whole guide: back to the screen below the first step.
    const auto& stack = nav->viewControllers();
    // Searches from the bottom of the stack, so the first match is the guide's first step. For
    // home, list, list the match is at index 1 and the stack is popped to home. If the match is at
    // index 0 there is no screen below it, and popping to the root is as far as it can go.
    for (size_t i = 0; i < stack.size(); ++i) {
        if (!std::dynamic_pointer_cast<RLHotUserViewController>(stack[i])) continue;
        if (i > 0)
            nav->popToViewController(stack[i - 1], true);
        else
            nav->popToRootViewControllerAnimated(true);
        return;
    }
}
