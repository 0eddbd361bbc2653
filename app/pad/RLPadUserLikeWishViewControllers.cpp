/*
 * Shows a user's liked photos and wished places as rows of tiles in a side pane. A shared base
 * controller draws the pane title, the empty note and the close action, while each list controller
 * requests pages, turns its items into rows and hands them to tiles that redraw from the item in
 * their data. Giving the base a user clears the list, and loadData then asks for a page with the
 * items already held; the answer replaces the whole list and redraws. A tap on a photo travels
 * from the tile to its list controller and on to the parent, which gets the first chance to open
 * the trip.
 */
#include "app/pad/RLPadUserLikeWishViewControllers.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/http/Headers.h"
#include "platform/http/Request.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TableView.h"

namespace {

// The width the tile rows are built at, not the width they are shown at; the tiles' subviews carry
// flexible masks so that they can follow a wider row.
constexpr double kPaneRowWidth = 320;
const gfx::Color kWishText = gfx::Color::fromBytes(92, 92, 92);
constexpr const char* kSegueToPlace = "RLPadPushSegueToPlace";

ui::ImagePtr bigPlaceholder() {
    const auto image = ui::imageNamed("place_holder_big.png");
    return image;
}

// The tile keeps only weak references to the container and the image, so both must be in the view
// tree to stay alive. The image follows its container in width and height, which lets a later
// change of the container's height reach the picture. Clipping is needed because an aspect-fill
// picture is usually larger than its frame in one direction.
std::shared_ptr<ui::ImageView> addCover(RLPadContainerCellCoverView& tile, double height) {
    auto container = ui::View::create(ui::Rect(0, 0, tile.bounds().width(), height));
    container->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    container->setClipsToBounds(true);
    container->setBackgroundColor(gfx::Color::fromBytes(230, 228, 222));
    tile.addSubview(container);
    tile.coverContainerView = container;
    auto image = ui::ImageView::create(container->bounds());
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    container->addSubview(image);
    tile.coverImageView = image;
    return image;
}

// Sets the width to that of the button's title, rounded up so that a fraction of a point doesn't
// cut the text: a title measuring 52.3 gives 53. Origin and height stay as they are. The title and
// font have to be set beforehand, and a missing title counts as an empty one.
void fitButton(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    auto frame = button->frame();
    frame.size.width =
        std::ceil(gfx::TextMeasurer::current().lineWidth(button->titleForState(ui::ControlStateNormal).value_or(""),
                                                         *button->titleLabel()->font()));
    button->setFrame(frame);
}

}  // namespace

// ---- Liked-photo tile ----

void RLPadUserLikeCellCoverView::build() {
    // The cover takes the whole tile here. awakeFromNib comes after it, so that the views already
    // exist when it runs, as they would for a view read from a nib.
    addCover(*this, bounds().height());
    awakeFromNib();
}

std::shared_ptr<OstraWaypoint> RLPadUserLikeCellCoverView::waypoint() const { return data.object<OstraWaypoint>(); }

// The trip handed over is a bare one that carries only the photo's travelId; the photo goes along
// as the waypoint to show. Without a photo or a row controller the tap does nothing.
void RLPadUserLikeCellCoverView::onCover() {
    auto photo = waypoint();
    auto controller = rowController();
    if (!photo || !controller) return;
    auto target = std::make_shared<RLPadTripTarget>();
    target->trip = std::make_shared<OstraTrip>();
    target->trip->travelId = photo->travelId;
    target->waypoint = photo;
    controller->performSegueWithIdentifier(pad::kSegueToTrip, ui::Value(target));
}

// A photo without a small image gets the placeholder at once, and so does a tile without a photo,
// so a reused tile doesn't go on showing its former picture.
void RLPadUserLikeCellCoverView::updateUI() {
    auto image = coverImageView.lock();
    auto photo = waypoint();
    if (image) {
        if (photo && photo->image_s)
            ZQNetworking::setImageWithURL(image, photo->image_s->absoluteString(), bigPlaceholder());
        else
            image->setImage(bigPlaceholder());
    }
    RLPadContainerCellCoverView::updateUI();
}

// ---- Wished-place tile ----

void RLPadUserWishCellCoverView::build() {
    const double w = bounds().width();
    // The lowest 96 points belong to the texts and the cover gets the rest. This is only the
    // starting split: layoutUI moves the border up when the name needs more room.
    const double coverHeight = bounds().height() - 96;
    addCover(*this, coverHeight);
    setBackgroundColor(gfx::Color::white());
    auto info = ui::View::create(ui::Rect(0, coverHeight, w, 96));
    info->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    addSubview(info);
    // Weak, like the other references to the tile's parts: the view tree owns them, so each is
    // added to its parent before the local pointer goes away.
    infoContainerView = info;
    auto icon = ui::ImageView::create(ui::Rect(8, 8, 18, 18));
    info->addSubview(icon);
    placeTypeIcon = icon;
    auto name = ui::Label::create(ui::Rect(30, 6, w - 38, 20));
    name->setFont(gfx::Font::boldSystemFontOfSize(14));
    name->textColor = kWishText;
    name->numberOfLines = 2;
    // The tile is laid out wider than it is built: the texts and their rule grow with it.
    name->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    info->addSubview(name);
    placeNameLabel = name;
    auto separator = ui::View::create(ui::Rect(8, 30, w - 16, 1));
    separator->setBackgroundColor(gfx::Color::fromBytes(220, 218, 212));
    separator->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    info->addSubview(separator);
    placeSeparator = separator;
    auto country = ui::Label::create(ui::Rect(8, 34, w - 16, 18));
    country->setFont(gfx::Font::systemFontOfSize(12));
    country->textColor = gfx::Color::gray();
    country->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    info->addSubview(country);
    placeCountryLabel = country;
    // Both buttons start in the same place with a provisional width. layoutUI fits them to their
    // titles and moves the second one to the right of the first.
    for (auto* slot : {&beenCount, &wishCount}) {
        auto button = ui::Button::create(ui::Rect(8, 60, 60, 18));
        button->setTitleColor(kWishText);
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
        info->addSubview(button);
        *slot = button;
    }
    awakeFromNib();
}

std::shared_ptr<OstraPlace> RLPadUserWishCellCoverView::place() const { return data.object<OstraPlace>(); }

// Redraws the tile from its place. With a cover URL the cover stays hidden until the request
// succeeds or fails, and either callback reveals it again; without one the placeholder is shown
// immediately. The texts don't wait for the picture.
void RLPadUserWishCellCoverView::updateUI() {
    auto shown = place();
    auto image = coverImageView.lock();
    auto container = coverContainerView.lock();
    if (shown && image && container) {
        if (shown->coverUrl) {
            container->setHidden(true);
            // Weak, so that a request still running doesn't keep a discarded tile alive.
            std::weak_ptr<RLPadUserWishCellCoverView> weak = sharedAs<RLPadUserWishCellCoverView>();
            // The callbacks compare this pointer with the tile's current place, so identity counts
            // and not equal content. Holding it also keeps the place alive, so its address can't
            // be taken by another place in the meantime.
            const auto expected = shown;
            http::Request request;
            request.url = shown->coverUrl->absoluteString();
            request.maxBodyBytes = http::kPhotoMaxBodyBytes;
            http::setHeader(request.headers, "Accept", "image/*");
            // A cached cover is used whatever its age; the network is asked only when the cache
            // has none.
            request.urlCachePolicy = http::UrlCachePolicy::ReturnCacheDataElseLoad;
            ZQNetworking::setImageWithURLRequest(
                image, request, bigPlaceholder(),
                [weak, expected](const auto&, const auto&, ZQNetworking::ImagePtr arrived) {
                    auto self = weak.lock();
                    // A reused tile that shows another place keeps its own picture.
                    if (!self || self->place() != expected) return;
                    // A successful answer may still come without an image, in which case the
                    // placeholder stands in for it.
                    if (auto view = self->coverImageView.lock()) view->setImage(arrived ? arrived : bigPlaceholder());
                    if (auto box = self->coverContainerView.lock()) box->setHidden(false);
                },
                [weak, expected](const auto&, const auto&, const core::Error&) {
                    auto self = weak.lock();
                    if (!self || self->place() != expected) return;
                    // A cover that cannot be loaded shows the placeholder rather than nothing.
                    if (auto view = self->coverImageView.lock()) view->setImage(bigPlaceholder());
                    if (auto box = self->coverContainerView.lock()) box->setHidden(false);
                });
        } else {
            // Stops a request left over from the place this tile showed before, since the
            // placeholder is now the final picture.
            ZQNetworking::cancelImageRequestOperation(image);
            image->setImage(bigPlaceholder());
            container->setHidden(false);
        }
    }
    if (shown) {
        if (auto icon = placeTypeIcon.lock()) {
            auto iconName = shown->placeTypeIconName();
            icon->setImage(iconName ? ui::imageNamed(*iconName) : nullptr);
        }
        if (auto name = placeNameLabel.lock()) name->setText(shown->localizedName());
        // A place without a parent leaves the country line empty, and the rule above it is then
        // hidden too.
        const std::string parent = shown->parentPlaceName();
        if (auto country = placeCountryLabel.lock()) country->setText(parent);
        if (auto separator = placeSeparator.lock()) separator->setHidden(parent.empty());
        // The new titles can be longer or shorter than the old ones; the widths are corrected in
        // layoutUI, which measures these titles.
        if (auto b = beenCount.lock())
            b->setTitle(Ostra::localizedCount("N_BEEN_HERE_PLURAL", shown->visitedCount));
        if (auto b = wishCount.lock())
            b->setTitle(Ostra::localizedCount("N_WANT_TO_GO_PLURAL", shown->wishCount));
    }
    RLPadContainerCellCoverView::updateUI();
}

// Fits the name's height and passes the difference on to everything around it. If a name built 20
// points high needs 34, the change is 14: the text panel grows from 96 to 110 and its top moves up
// by 14, so its bottom edge stays put, while the rule goes from 30 to 44 and the country line from
// 34 to 48. Because each step works with the difference from the current frame, a second pass with
// the same name changes nothing, and returning to a 20-point name takes the 14 points back.
void RLPadUserWishCellCoverView::layoutUI() {
    auto info = infoContainerView.lock();
    auto name = placeNameLabel.lock();
    if (info && name) {
        auto frame = name->frame();
        const double fitted = name->sizeThatFits({frame.width(), 0}).height;
        const double change = fitted - frame.height();
        frame.size.height = fitted;
        name->setFrame(frame);
        auto infoFrame = info->frame();
        infoFrame.size.height += change;
        infoFrame.origin.y -= change;
        info->setFrame(infoFrame);
        // The cover ends where the grown text begins, never under it.
        if (auto cover = coverContainerView.lock()) {
            auto coverFrame = cover->frame();
            coverFrame.size.height = std::max(0.0, infoFrame.y() - coverFrame.y());
            cover->setFrame(coverFrame);
        }
        // Only what lies below the name's original 20 points moves, that is from y = 26 on (6 +
        // 20). The type icon at 8 therefore stays beside the first line.
        for (const auto& sub : info->subviews())
            if (sub != name && sub->frame().y() >= frame.y() + 20) {
                auto f = sub->frame();
                f.origin.y += change;
                sub->setFrame(f);
            }
    }
    auto been = beenCount.lock();
    auto wish = wishCount.lock();
    // The widths must be fitted first, because the second button's position comes from the first
    // one's right edge. A first button at x 8 that is 70 wide ends at 78, which puts the second at
    // 102.
    fitButton(been);
    fitButton(wish);
    if (been && wish) {
        auto frame = wish->frame();
        frame.origin.x = been->frame().maxX() + 24;
        wish->setFrame(frame);
    }
}

// ---- Rows ----

void RLPadUserLikeCell::registerNib() {
    // Supplies two factories: one for the row cell, one for its tiles. build() is called only
    // after make_shared, so the tile already has a shared owner when its subviews are added.
    paduser::registerTileRowNib(
        kClassName, kPaneRowWidth, kRowHeight, kTilesPerRow,
        [] { return ui::Value(std::make_shared<RLPadUserLikeCell>(ui::TableViewCellStyle::Default, kClassName)); },
        [](const ui::Rect& frame) {
            auto tile = std::make_shared<RLPadUserLikeCellCoverView>(frame);
            tile->build();
            return tile;
        });
}

void RLPadUserWishCell::registerNib() {
    // Same arrangement as for the liked photos, with the wished-place cell and tile.
    paduser::registerTileRowNib(
        kClassName, kPaneRowWidth, kRowHeight, kTilesPerRow,
        [] { return ui::Value(std::make_shared<RLPadUserWishCell>(ui::TableViewCellStyle::Default, kClassName)); },
        [](const ui::Rect& frame) {
            auto tile = std::make_shared<RLPadUserWishCellCoverView>(frame);
            tile->build();
            return tile;
        });
}

// ---- Shared pane ----

void RLPadUserPaneListController::setUser(const std::shared_ptr<OstraUserInfo>& value) {
    // Compares pointers, so another object for the same person also clears the list. Nothing is
    // requested here; the pane only drops the old items, and redraws if its view exists. An answer
    // still on its way for the former user is discarded by the user check in the lists' success
    // callbacks.
    if (value == user) return;
    user = value;
    resetList();
    if (isViewLoaded()) updateUI();
}

void RLPadUserPaneListController::loadView() {
    // The base goes first because the root view and the table used below come from it.
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPanelBackground);
    // The title view lives inside this controller's view, so a strong capture in its close action
    // would make the two keep each other alive.
    std::weak_ptr<RLPadUserPaneListController> weak = sharedAs<RLPadUserPaneListController>();
    titleView = paduser::addPaneTitle(root, table(), [weak] {
        if (auto self = weak.lock()) self->onDismiss();
    });
    emptyNote = paduser::addPaneNote(root);
}

void RLPadUserPaneListController::updateUI() {
    RLLoadMoreTableViewController::updateUI();
    if (auto title = titleView.lock()) {
        // Stays hidden until the list counts as loaded. The text is built anew on each redraw, so
        // it takes up changed counts of the user.
        title->setHidden(!listLoaded());
        title->setTitle(titleText());
        title->updateUI();
    }
    if (auto t = table()) t->reloadData();
    // Lists are filled only by an answer: a loaded list without items was answered so.
    const bool own = user && user->isSelf();
    paduser::showPaneNote(emptyNote.lock(), listLoaded() && itemCount() == 0 ? emptyText(own) : std::string());
}

void RLPadUserPaneListController::onDismiss() {
    // The pane doesn't remove itself; closing is left to the parent, and nothing happens if there
    // is none of the expected type.
    if (auto parent = std::dynamic_pointer_cast<RLViewController>(parentViewController())) parent->hideLeftPanel();
}

// The trip and place pages are offered to the parent first. The base handles whatever the parent
// doesn't take, as well as all other identifiers.
void RLPadUserPaneListController::performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    if ((identifier == pad::kSegueToTrip || identifier == kSegueToPlace) &&
        paduser::forwardToParent(*this, identifier, sender))
        return;
    RLLoadMoreTableViewController::performSegueWithIdentifier(identifier, sender);
}

// ---- Liked photos ----

std::string RLPadUserLikeViewController::storyboardName() { return pad::kMainStoryboard; }

// No list at all, as opposed to an empty one: the success callback drops an answer that finds no
// list. A cursor of 0 goes with it, so the next request starts from the beginning.
void RLPadUserLikeViewController::resetList() {
    waypoints.reset();
    lastModified = 0;
}

// The number is the user's like count, not the number of photos loaded so far, and 0 while there
// is no user.
std::string RLPadUserLikeViewController::titleText() const {
    return core::format(core::localized("PAD_USER_DETAILS_LIKE_TITLE"), static_cast<long>(user ? user->likeCount : 0));
}

std::string RLPadUserLikeViewController::emptyText(bool own) const {
    return core::localized(own ? "LIKED_PHOTOS_EMPTY_OWN" : "LIKED_PHOTOS_EMPTY");
}

void RLPadUserLikeViewController::viewDidLoad() {
    RLPadUserLikeCell::registerNib();
    RLPadUserPaneListController::viewDidLoad();
    if (auto t = table()) RLTableViewCell::registerTableView<RLPadUserLikeCell>(t);
    std::weak_ptr<RLPadUserLikeViewController> weak = sharedAs<RLPadUserLikeViewController>();
    // Marked only: the like is still on its way to the server when this comes,
    // so the list is read again once the pane shows again.
    core::NotificationCenter::defaultCenter()->addObserver(
        sharedAs<RLPadUserLikeViewController>(),
        [weak](const core::Notification& notification) {
            auto self = weak.lock();
            // Compared by userId, because the notification may carry another object for the same
            // user than the one held here.
            auto changed = notification.object.as<OstraUserInfo>();
            if (self && changed && self->user && changed->userId == self->user->userId) self->likesChanged_ = true;
        },
        VNOTIFICATION_OWN_LIKED_PHOTOS_CHANGED);
}

void RLPadUserLikeViewController::viewWillAppear(bool animated) {
    RLPadUserPaneListController::viewWillAppear(animated);
    // The mark survives if no list exists yet, and is used up only by an actual reload.
    if (!likesChanged_ || !waypoints) return;
    likesChanged_ = false;
    // loadData sends the photos already held along with the cursor, so both must be cleared to
    // read from the start again; otherwise the request would ask for what follows the old list.
    waypoints.emplace();
    lastModified = 0;
    loadData();
}

// Accepts the cursor as a number or as text that is a number to its last character: 12.5 and
// "12.5" both give 12.5. "12x", an empty text, "inf", null and other kinds of value give 0, the
// same value that marks the end of the list.
double RLPadUserLikeViewController::cursorOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        if (end && *end == '\0' && !text.empty() && std::isfinite(parsed)) return parsed;
    }
    return 0;
}

void RLPadUserLikeViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLPadUserPaneListController::loadData();
    // An empty list marks that loading has begun, and the success callback needs it: an answer
    // that finds no list is ignored.
    if (!waypoints) waypoints.emplace();
    std::weak_ptr<RLPadUserLikeViewController> weak = sharedAs<RLPadUserLikeViewController>();
    const auto requestedFor = user;
    // Taken when the request is made, so the answer is measured against what was sent and not
    // against what the list holds later. With 20 photos sent, an answer of 40 keeps its cursor,
    // while one of 20 sets it to 0.
    const size_t shownBefore = waypoints->size();
    // A cursor of 1386000000.0 is sent as 1386000000, and 12.5 stays 12.5. The bound of 9e15 lies
    // just under 2^53, up to which a double holds whole numbers exactly, so the conversion to a
    // 64-bit integer loses nothing and can't overflow.
    OstraUserInfo::userLikes(
        user, *waypoints,
        // The cursor goes back as the server wrote it: whole numbers without a fraction.
        std::floor(lastModified) == lastModified && std::abs(lastModified) < 9e15
            ? Json(static_cast<int64_t>(lastModified))
            : Json(lastModified),
        [weak, requestedFor, shownBefore](OstraUserInfo::LikesPage page) {
            auto self = weak.lock();
            // The answer is dropped if the controller is gone, shows another user by now or has
            // had its list reset.
            if (!self || self->user != requestedFor || !self->waypoints) return;
            // A page that adds nothing ends the list whatever its cursor says.
            self->lastModified = page.waypoints.size() <= shownBefore ? 0 : cursorOf(page.lastModified);
            // The answer is the full list and replaces the old one instead of being appended. It
            // is moved only after its size has been compared above, since a moved-from list no
            // longer tells its length.
            self->waypoints = std::move(page.waypoints);
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // A failure leaves the photos and the cursor untouched, so the same page can be asked
            // for again.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

int RLPadUserLikeViewController::numberOfRowsInSection(ui::TableView&, int) {
    // A list not yet begun counts as empty, so the table can ask for its rows at any time.
    return static_cast<int>(RLPadContainerCell::rowCount(waypoints ? waypoints->size() : 0, RLPadUserLikeCell::kTilesPerRow));
}

std::shared_ptr<ui::TableViewCell> RLPadUserLikeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& indexPath) {
    // Each row gets its own slice of the list and this controller, which is where the taps of its
    // tiles arrive.
    return paduser::tileRow(table, RLPadUserLikeCell::kClassName, sharedAs<ui::ViewController>(),
                            waypoints ? RLPadContainerCell::rowItems(*waypoints, static_cast<size_t>(indexPath.row),
                                                                     RLPadUserLikeCell::kTilesPerRow)
                                      : std::vector<ui::Value>{});
}

std::optional<double> RLPadUserLikeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return RLPadUserLikeCell::kRowHeight;
}

// ---- Wished places ----

std::string RLPadUserWishViewController::storyboardName() { return pad::kMainStoryboard; }

// Clearing moreData together with the list keeps the former user's paging state from applying to
// the next one.
void RLPadUserWishViewController::resetList() {
    places.reset();
    moreData = false;
}

std::string RLPadUserWishViewController::titleText() const {
    // The user's total of wished places, which can be larger than the number loaded.
    return core::format(core::localized("PAD_USER_DETAILS_WISH_TITLE"), static_cast<long>(user ? user->toGoCount : 0));
}

std::string RLPadUserWishViewController::emptyText(bool own) const {
    // The tablet has no place page to mark a place from: wishes come from the phone.
    return core::localized(own ? "PAD_WISHED_PLACES_EMPTY_OWN" : "WISHED_PLACES_EMPTY");
}

void RLPadUserWishViewController::viewDidLoad() {
    // Registered ahead of the table registration below, which refers to the same cell class.
    RLPadUserWishCell::registerNib();
    RLPadUserPaneListController::viewDidLoad();
    if (auto t = table()) RLTableViewCell::registerTableView<RLPadUserWishCell>(t);
}

// Works like the liked photos' request, but without a cursor: the places already held are sent
// along, and the answer itself says whether more follow.
void RLPadUserWishViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLPadUserPaneListController::loadData();
    if (!places) places.emplace();
    std::weak_ptr<RLPadUserWishViewController> weak = sharedAs<RLPadUserWishViewController>();
    const auto requestedFor = user;
    OstraUserInfo::userWishes(
        user, *places,
        [weak, requestedFor](OstraUserInfo::PlacesPage page) {
            auto self = weak.lock();
            // Guards against an answer for a former user or a list that was reset while the
            // request ran.
            if (!self || self->user != requestedFor || !self->places) return;
            // The paging flag and the list are both replaced before updateUI, so the redraw sees
            // them from the same answer.
            self->moreData = page.hasMoreData;
            self->places = std::move(page.places);
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // The places shown and moreData stay as they were; only the error is reported.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

int RLPadUserWishViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Counts rows, not places, and treats a list not yet begun as empty.
    return static_cast<int>(RLPadContainerCell::rowCount(places ? places->size() : 0, RLPadUserWishCell::kTilesPerRow));
}

std::shared_ptr<ui::TableViewCell> RLPadUserWishViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& indexPath) {
    // As with the photos, the row receives only its own places, and an empty set if there is no
    // list.
    return paduser::tileRow(table, RLPadUserWishCell::kClassName, sharedAs<ui::ViewController>(),
                            places ? RLPadContainerCell::rowItems(*places, static_cast<size_t>(indexPath.row),
                                                                  RLPadUserWishCell::kTilesPerRow)
                                   : std::vector<ui::Value>{});
}

std::optional<double> RLPadUserWishViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return RLPadUserWishCell::kRowHeight;
}
