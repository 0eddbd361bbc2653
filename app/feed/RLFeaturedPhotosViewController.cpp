/*
 * Shows a grid of photos that grows page by page. loadData notes how many photos it asked from,
 * and the answer comes back through applyPage, which compares that number with the latest request
 * before it replaces `waypoints` and reloads the grid. The grid then pulls its tiles from
 * `waypoints` by index, and a tap pushes the detail screen for the same index. The first load and
 * later pages share this one path.
 */
#include "app/feed/RLFeaturedPhotosViewController.h"

#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kPhotosDetailScreen = "RLFeaturedWaypointViewController";

}  // namespace

// ---- The tile ----

std::shared_ptr<RLFeaturedPhotoCell> RLFeaturedPhotoCell::create() {
    auto cell = std::make_shared<RLFeaturedPhotoCell>(ui::Rect(0, 0, 150, 150));
    auto made = RLFeaturedWaypointCell::create();
    // The photo cell's views, moved into this tile.
    cell->photoImageView = made->photoImageView;
    cell->photoText = made->photoText;
    // `views` is a copy of the list, because removing a view changes the cell's own subviews
    // during the loop.
    for (auto views = made->contentView()->subviews(); const auto& view : views) {
        view->removeFromSuperview();
        cell->contentView()->addSubview(view);
    }
    // The photo keeps its y and becomes 150 high, while the other views move down by 3. A label at
    // y 120 and 147 wide ends at y 123 and 150 wide, so it keeps its distance from the tile's
    // bottom edge.
    for (const auto& view : cell->contentView()->subviews()) {
        const ui::Rect f = view->frame();
        // 147 -> 150: the views follow the tile's size.
        view->setFrame(ui::Rect(f.x(), f.y() + (view == cell->photoImageView ? 0 : 3), f.width() + 3,
                                view == cell->photoImageView ? 150 : f.height()));
    }
    return cell;
}

void RLFeaturedPhotoCell::setPhotoUrl(const std::optional<std::string>& url) {
    featuredcells::loadImage(photoImageView, url, "place_holder_big");
}

void RLFeaturedPhotoCell::setPhotoDescript(const std::string& text) { photoText->setText(text); }

// ---- The screen ----

void RLFeaturedPhotosViewController::registerScene() {
    // The static initializer runs its body once per process, so calling this again registers
    // nothing twice.
    static const bool done = [] {
        ui::ClassRegistry::shared().registerClass<RLFeaturedPhotosViewController, RLViewController>(
            kClassName, [] { return RLViewController::create<RLFeaturedPhotosViewController>(); });
        ui::Storyboard::define(storyboardName())->registerScene(kClassName, [] {
            return std::make_shared<RLFeaturedPhotosViewController>();
        });
        return true;
    }();
    (void)done;
}

void RLFeaturedPhotosViewController::loadView() {
    RLLoadMoreCollectionViewController::loadView();
    auto grid = collection();
    if (!grid) return;
    grid->setBackgroundColor(gfx::RGB(251, 247, 237));
    grid->alwaysBounceVertical = true;
    if (auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(grid->collectionViewLayout())) {
        // Two tiles fill a 320-point width exactly: 7 + 150 + 6 + 150 + 7.
        layout->setItemSize({150, 150});
        layout->setMinimumInteritemSpacing(6);
        layout->setMinimumLineSpacing(6);
        layout->setSectionInset({7, 7, 7, 7});
    }
}

void RLFeaturedPhotosViewController::viewDidLoad() {
    RLLoadMoreCollectionViewController::viewDidLoad();
    setTitle(core::localized("FEATURED_PHOTOS_EDITOR_CHOICE"));
    auto button = OstraViewFactory::backButton();
    button->contentEdgeInsets.left = core::Device::compareSystemVersion("7.0") < 0 ? 1.5 : 0;
    button->addTarget(sharedAs<RLFeaturedPhotosViewController>(), &RLFeaturedPhotosViewController::back,
                      ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
    // Held weakly: the navigation item's bar button keeps the button alive.
    backButton = button;
    if (auto grid = collection())
        grid->registerCellFactory(RLFeaturedPhotoCell::kReuseIdentifier, []() -> std::shared_ptr<ui::CollectionReusableView> {
            auto cell = RLFeaturedPhotoCell::create();
            // The tile is built in code, so no nib loading makes this call for it.
            cell->awakeFromNib();
            return cell;
        });
}

void RLFeaturedPhotosViewController::viewDidDisappear(bool animated) {
    RLLoadMoreCollectionViewController::viewDidDisappear(animated);
    // This also runs when a photo's screen is pushed on top, not just on leaving. Exactly 100
    // photos do not trigger it.
    if (waypoints && waypoints->size() > static_cast<size_t>(kCacheClearingInterval)) ZQNetworking::clearCachedImages();
}

void RLFeaturedPhotosViewController::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RLFeaturedPhotosViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreCollectionViewController::loadData();
    // The list exists from the first request on, so the copy passed below can be made even when it
    // is empty.
    if (!waypoints) waypoints.emplace();
    const size_t base = waypoints->size();
    // Must be set before the request goes out, since applyPage accepts answers by comparing with
    // it.
    requestedBase_ = base;
    // The blocks hold the screen weakly, so a slow request does not keep a closed screen alive.
    std::weak_ptr<RLFeaturedPhotosViewController> weak = sharedAs<RLFeaturedPhotosViewController>();
    RLFeaturedList::featuredWaypoints(
        *waypoints,
        [weak, base](RLFeaturedPhotosPage page) {
            auto self = weak.lock();
            if (!self || !self->applyPage(base, std::move(page))) return;
            // Logged for an accepted answer, so one page can be counted twice: once stored, once
            // fresh.
            outside::Analytics::event("精彩图片列表加载");
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message);
        });
}

// Say a request from 40 photos gets a stored page and the list grows to 60. If no further request
// follows, the fresh answer still has base 40 and replaces the list. If scrolling has already
// asked from 60, requestedBase_ is 60 and the answer for 40 is refused.
bool RLFeaturedPhotosViewController::applyPage(size_t base, RLFeaturedPhotosPage page) {
    // A late answer to an earlier page would drop photos shown since.
    if (base != requestedBase_) return false;
    waypoints = std::move(page.waypoints);
    // Set before updateUI, so whatever asks hasMoreData during the refresh gets the new page's
    // answer.
    more = page.hasMoreData;
    updateUI();
    return true;
}

void RLFeaturedPhotosViewController::updateUI() {
    RLLoadMoreCollectionViewController::updateUI();
    if (auto grid = collection()) grid->reloadData();
}

void RLFeaturedPhotosViewController::clearCacheWithIndexPath(const ui::IndexPath& indexPath) {
    if (indexPath.item() % kCacheClearingInterval == 0) ZQNetworking::clearCachedImages();
}

int RLFeaturedPhotosViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return waypoints ? static_cast<int>(waypoints->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> RLFeaturedPhotosViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    // Done before the picture is requested below, so the clearing does not hit this tile's own
    // photo.
    clearCacheWithIndexPath(indexPath);
    auto cell = std::dynamic_pointer_cast<RLFeaturedPhotoCell>(
        view.dequeueReusableCellWithReuseIdentifier(RLFeaturedPhotoCell::kReuseIdentifier, indexPath));
    if (!cell) return nullptr;
    std::shared_ptr<OstraWaypoint> waypoint;
    // An index beyond the list leaves `waypoint` null and yields a blank tile rather than no cell.
    if (waypoints && indexPath.item() >= 0 && static_cast<size_t>(indexPath.item()) < waypoints->size())
        waypoint = (*waypoints)[static_cast<size_t>(indexPath.item())];
    // The conditional yields a temporary, whose life this const reference extends to the end of
    // the method.
    const auto& url = waypoint ? waypoint->image_w320() : core::HeapOptional<core::Url>();
    // Called with nullopt as well, because a reused tile would otherwise go on showing its
    // previous photo. The same holds for the empty place name below.
    cell->setPhotoUrl(waypoint && url ? std::optional(url->absoluteString()) : std::nullopt);
    auto poi = waypoint ? waypoint->poi() : nullptr;
    cell->setPhotoDescript(poi ? poi->name : std::string());
    cell->setViewController(sharedAs<ui::ViewController>());
    return cell;
}

void RLFeaturedPhotosViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // A tap can arrive for an index the current list no longer has, so the range is checked again
    // here.
    if (!waypoints || indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= waypoints->size()) return;
    auto waypoint = (*waypoints)[static_cast<size_t>(indexPath.item())];
    auto screen = shell::screenOrPlaceholder(kPhotosDetailScreen, {{"waypoint", waypoint}},
                                             core::localized("FEATURED_PHOTOS_EDITOR_CHOICE"));
    if (auto nav = navigationController(); nav && screen) nav->pushViewController(screen, true);
}
