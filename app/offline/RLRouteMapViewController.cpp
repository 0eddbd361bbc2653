/*
 * Shows one stored route on a tile map: the route's own tiles over a bundled world map, its line,
 * and pins whose callout cards open the place's page. setupMapViewAndTrackingButton is the single
 * build path, run on load, on reset and after a finished map update; it loads the places, opens
 * the tile file, swaps the source, adds the annotations and frames them. The framing is remembered
 * and repeated when the layout changes, until the user moves the map. The update button follows
 * the store's download status separately, and an open card hides it whatever that status is.
 */
#include "app/offline/RLRouteMapViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIButton+Extensions.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+Rotation.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraWaypoint.h"
#include "app/offline/OstraWaypoint+Route.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteDownloader.h"
#include "app/offline/RouteDownloadControls.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLUserTrackingView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/geo/MBTilesSource.h"
#include "platform/geo/TileMapLayers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kRouteMapBarHeight = 44;
// Where a pin's picture sits on its point: near its bottom, a little left of centre.
constexpr gfx::Point kPinAnchor{0.45, 0.9};
// Room around the framed route, past its pins' pictures.
constexpr double kFramingMargin = 16;
// A route of one place (or a few steps) opens at street level, not deeper.
constexpr double kDeepestFraming = 16;
constexpr const char* kRouteMapLog = "offline.routes";

std::shared_ptr<RLOfflineRouteManager> mapStore() { return RLOfflineRouteManager::sharedOfflineRouteManager(); }

// Gives the waypoint behind a pin, and null for the route line, the user location or a pin with
// other content. The pointer form of any_cast answers null on a type mismatch instead of throwing.
std::shared_ptr<OstraWaypoint> pointOf(const geo::AnnotationPtr& annotation) {
    auto tile = std::dynamic_pointer_cast<geo::TileAnnotation>(annotation);
    if (!tile || tile->annotationType != RLRouteMapViewController::kPointTag) return nullptr;
    auto point = std::any_cast<std::shared_ptr<OstraWaypoint>>(&tile->userInfo);
    return point ? *point : nullptr;
}

// NaN fails these comparisons too, so a broken coordinate is refused along with one such as
// latitude 91.
bool validRouteLocation(const geo::Coordinate& c) {
    return c.latitude >= -90 && c.latitude <= 90 && c.longitude >= -180 && c.longitude <= 180;
}

}  // namespace

// ---- Callout card ---------------------------------------------------------------------

std::shared_ptr<RLCalloutContentView> RLCalloutContentView::initWithRoutePoint(
    const std::shared_ptr<OstraWaypoint>& point) {
    // A missing point or a point without a place still gives a full card, with the placeholder
    // picture and empty texts.
    auto card = std::make_shared<RLCalloutContentView>(ui::Rect{9.5, 0, kWidth, kHeight});
    card->point = point;
    card->setBackgroundColor(gfx::Color::colorWithWhite(1));
    auto place = point ? point->poi() : nullptr;
    // The button fills the card and lies below the other views. Each of those turns its user
    // interaction off, so a touch anywhere on the card reaches the button; a view added later must
    // do the same.
    auto control = ui::Button::create(card->bounds());
    control->addTarget(card, &RLCalloutContentView::clickedAction, ui::ControlEventTouchUpInside);
    card->addSubview(control);

    card->coverView = ui::ImageView::create({0, 0, kWidth, 128});
    card->coverView->setClipsToBounds(true);
    card->coverView->setContentMode(ui::ContentMode::ScaleAspectFill);
    card->coverView->userInteractionEnabled = false;
    card->coverView->setImage(ui::imageNamed("poi_bg_placeholder"));
    // The loader reads the image cache first, whose read-only folders hold
    // the pictures the download stored; others come from the network.
    if (place && place->coverUrl)
        ImageCache::setImageWithUrlFromImageCache(card->coverView, place->coverUrl->absoluteString(),
                                                  ui::imageNamed("poi_bg_placeholder"));
    card->addSubview(card->coverView);

    const auto grey = gfx::Color::fromBytes(92, 92, 92);
    card->nameLabel = ui::Label::create({10, 137, 188, 18});
    card->nameLabel->setFont(gfx::Font::boldSystemFontOfSize(15));
    card->nameLabel->textColor = grey;
    card->nameLabel->setText(place ? place->name : std::string());
    card->nameLabel->sizeToFit();
    card->nameLabel->userInteractionEnabled = false;
    card->addSubview(card->nameLabel);

    auto separator = ui::ImageView::create({11, 158, 186, 1});
    separator->setImage(ui::imageNamed("poi_seperator_line"));
    separator->userInteractionEnabled = false;
    card->addSubview(separator);

    card->descriptionLabel = ui::Label::create({10, 165, 188, 64});
    card->descriptionLabel->setFont(gfx::Font::systemFontOfSize(12));
    card->descriptionLabel->textColor = grey;
    card->descriptionLabel->textAlignment = ui::TextAlignment::Left;
    card->descriptionLabel->numberOfLines = 4;
    card->descriptionLabel->lineBreakMode = ui::LineBreakMode::TruncateTail;
    card->descriptionLabel->setText(place ? place->descriptionStr : std::string());
    card->descriptionLabel->userInteractionEnabled = false;
    card->addSubview(card->descriptionLabel);
    return card;
}

// The delegate is weak and is also cleared when the callout hides, so a tap on a closing card does
// nothing.
void RLCalloutContentView::clickedAction() {
    if (auto d = delegate.lock()) d->didClickedCalloutContentView(*this);
}

// ---- Callout background ---------------------------------------------------------------

RLCalloutBackgroundView::RLCalloutBackgroundView(const ui::Rect& frame) : geo::CalloutBackgroundView(frame) {}

// An empty frame will do, since layoutSubviews places both pictures from the bounds and the arrow
// point.
std::shared_ptr<RLCalloutBackgroundView> RLCalloutBackgroundView::create(const ui::Rect& frame) {
    auto view = std::make_shared<RLCalloutBackgroundView>(frame);
    view->backgroundImageView = ui::ImageView::withImage(ui::imageNamed("route_poi_popover_bg"));
    view->bottomAnchorView = ui::ImageView::withImage(ui::imageNamed("route_poi_popover_bottom_anchor"));
    view->addSubview(view->backgroundImageView);
    view->addSubview(view->bottomAnchorView);
    return view;
}

// The tail picture's place is worked out from the arrow point, so a new point needs a new layout.
void RLCalloutBackgroundView::setArrowPoint(gfx::Point point) {
    geo::CalloutBackgroundView::setArrowPoint(point);
    setNeedsLayout();
}

// The base class's drawn background is only the fallback for a missing picture.
void RLCalloutBackgroundView::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    if (backgroundImageView && backgroundImageView->image()) return;
    geo::CalloutBackgroundView::drawRect(canvas, rect);
}

void RLCalloutBackgroundView::layoutSubviews() {
    backgroundImageView->setFrame(bounds());
    auto size = bottomAnchorView->frame().size;
    // The tail takes its picture's own size, or keeps its frame's size when there is no picture.
    // It is centred on the rounded arrow: with the arrow at x 104.4 and a tail 20 wide, it starts
    // at 104 - 10 = 94.
    if (auto image = bottomAnchorView->image()) size = {image->width(), image->height()};
    bottomAnchorView->setFrame({std::round(arrowPoint().x) - size.width / 2, 242, size.width, size.height});
}

// ---- Page ----------------------------------------------------------------------------------

std::shared_ptr<RLRouteMapViewController> RLRouteMapViewController::init() {
    auto page = std::make_shared<RLRouteMapViewController>();
    page->prepareSetting();
    return page;
}

RLRouteMapViewController::~RLRouteMapViewController() {
    // The observers were added under the OstraViewControllerBase pointer, so the same pointer is
    // needed to remove them: with several base classes, a plain this can be a different address.
    core::NotificationCenter::defaultCenter()->removeObserver(static_cast<OstraViewControllerBase*>(this));
    if (mapView) mapView->removeFromSuperview();
    if (trackingView) trackingView->removeFromSuperview();
}

void RLRouteMapViewController::registerClass() {
    ui::ClassRegistry::shared()
        .registerClass<RLRouteMapViewController, OstraViewControllerBase>(kClassName, [] { return init(); })
        .receive<uint64_t>("mapId", [](RLRouteMapViewController& page, uint64_t id) { page.setMapId(id); });
}

// The store's ids are text, so the number is compared as text: 42 finds the route whose id is
// "42". The first match is used.
void RLRouteMapViewController::setMapId(uint64_t mapId) {
    for (const auto& route : mapStore()->allOfflineRoutes()) {
        if (route->mapId() == std::to_string(mapId)) {
            setRoute(route);
            return;
        }
    }
    // Not in the store: a route with only its id, which shows the buttons.
    auto route = std::dynamic_pointer_cast<OstraPlaceRoute>(
        OstraPlace::placeFromDict(nlohmann::json{{"type", 800}, {"id", mapId}}));
    // If the dictionary does not give a route, the cast yields null, which setRoute accepts as no
    // route.
    setRoute(route);
}

// Moves the progress registration from the old route to the new one, so the old route no longer
// reports to this page. Only the button is refreshed: the title and the map are set up in
// viewDidLoad, so the route should be set before the view loads. The page must already be owned by
// a shared pointer.
void RLRouteMapViewController::setRoute(const std::shared_ptr<OstraPlaceRoute>& route) {
    auto self = sharedAs<RLRouteMapViewController>();
    if (route_) mapStore()->removeProgressView(self, route_);
    route_ = route;
    if (route_) mapStore()->addProgressView(self, route_);
    updateStatus();
}

void RLRouteMapViewController::loadView() {
    const auto screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create({0, 0, screen.width(), screen.height() - kRouteMapBarHeight});
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    setView(root);
}

void RLRouteMapViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // The route's name, as long as the service has it.
    navigationItem()->setTitleFit(ui::LabelFit::MayShortenContent);
    if (route_) setOstraTitle(route_->name);
    // Opened before the set-up below, which hands the source to the new map view. A failure is
    // only logged, and the page goes on without the backdrop.
    auto world = geo::MBTilesSource::fromResource("world_map", "mbtiles");
    if (world) {
        worldMapSource = world.value();
    } else {
        core::logIfFailed(core::Status(world.error()), kRouteMapLog, "open the world map");
    }
    // The two buttons do not exist yet, so this first framing measures without them;
    // viewDidLayoutSubviews frames again once they change the covered area.
    setupMapViewAndTrackingButton();

    auto self = sharedAs<RLRouteMapViewController>();
    resetButton = ui::Button::create({15, 14.5, 51, 30});
    resetButton->setBackgroundImage(ui::imageNamed("reset_button_bg"));
    resetButton->setBackgroundImage(ui::imageNamed("reset_button_bg_hl"), ui::ControlStateHighlighted);
    resetButton->setTitle(core::localized("Reset"));
    // Readable over the map also where the button's picture is missing (under
    // the picture, a square colour would show at its round ends).
    if (!resetButton->backgroundImageForState(ui::ControlStateNormal))
        resetButton->setBackgroundColor(gfx::Color::colorWithWhite(0, 0.45));
    resetButton->titleLabel()->setFont(Gotham::defaultWithSize(15));
    resetButton->addTarget(self, &RLRouteMapViewController::resetAction, ui::ControlEventTouchUpInside);
    view()->addSubview(resetButton);

    const auto b = view()->bounds();
    // The offsets put the button's centre 38 from the right edge and 50 from the bottom: in a view
    // 320 wide it starts at 259, and 259 + 23 = 282 = 320 - 38. The flexible margins keep those
    // distances when the view resizes.
    updateBgButton = ui::Button::create({b.width() - 38 - 23, b.height() - 50 - 15, 46, 30});
    updateBgButton->setBackgroundImage(ui::imageNamed("route_update_bg"));
    updateBgButton->setBackgroundImage(ui::imageNamed("route_update_bg_hl"), ui::ControlStateHighlighted);
    updateBgButton->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin;
    updateBgButton->addTarget(self, &RLRouteMapViewController::updateButtonClicked, ui::ControlEventTouchUpInside);
    // Negative insets extend the touch area beyond the button's 46 by 30 frame.
    Extensions::setHitTestEdgeInsets(updateBgButton, {-10, -15, -10, -15});
    view()->addSubview(updateBgButton);
    // A route set before the view loaded found no button to update, so the status is applied now.
    updateStatus();
    observeUpdates();
    // This base pointer is the key the destructor removes the observers by.
    auto owner = std::shared_ptr<const void>(sharedAs<OstraViewControllerBase>());
    // The observers hold the page weakly, so a registration does not keep it alive.
    std::weak_ptr<RLRouteMapViewController> weak = self;
    auto center = core::NotificationCenter::defaultCenter();
    center->addObserver(
        owner, [weak](const core::Notification&) { if (auto s = weak.lock()) s->appBecomeActive(); },
        core::UIApplicationDidBecomeActiveNotification);
    center->addObserver(
        owner, [weak](const core::Notification&) { if (auto s = weak.lock()) s->appEnterBackground(); },
        core::UIApplicationWillResignActiveNotification);
}

void RLRouteMapViewController::observeUpdates() {
    std::weak_ptr<RLRouteMapViewController> weak = sharedAs<RLRouteMapViewController>();
    // From any downloader: a finished update of another route rebuilds too.
    core::NotificationCenter::defaultCenter()->addObserver(
        std::shared_ptr<const void>(sharedAs<OstraViewControllerBase>()),
        [weak](const core::Notification&) {
            if (auto s = weak.lock()) s->routeMapUpdateFinished();
        },
        VNOTIFICATION_ROUTE_MAP_UPDATE_FINISHED);
}

// The counterpart of viewWillDisappear: the delegate and the user location are on only between the
// two. The map view is absent as long as no stored map has been opened.
void RLRouteMapViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (mapView) {
        mapView->delegate = std::static_pointer_cast<geo::TileMapViewDelegate>(sharedAs<RLRouteMapViewController>());
        mapView->setShowsUserLocation(true);
    }
}

// With the delegate gone, moves and callouts of the map no longer call into a page that is leaving
// the screen.
void RLRouteMapViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    if (mapView) {
        mapView->delegate.reset();
        mapView->setShowsUserLocation(false);
    }
}

void RLRouteMapViewController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    // An update finishing while another page covers this one still rebuilds it.
    observeUpdates();
}

void RLRouteMapViewController::appBecomeActive() {
    if (mapView) mapView->setShowsUserLocation(true);
}

// Bound to the resign-active notification, so the location display also stops when the app merely
// becomes inactive.
void RLRouteMapViewController::appEnterBackground() {
    if (mapView) mapView->setShowsUserLocation(false);
}

// Reset is a full rebuild: it reads the places and the tile file again, besides moving the map
// back to the route.
void RLRouteMapViewController::resetAction() { setupMapViewAndTrackingButton(); }

void RLRouteMapViewController::routeMapUpdateFinished() { setupMapViewAndTrackingButton(); }

// May run many times. The map view and the tracking button are made once and kept, while the tile
// source and the annotations are replaced on each run.
void RLRouteMapViewController::setupMapViewAndTrackingButton() {
    if (!isViewLoaded() || !route_) return;
    // The old pins carry the old waypoints in their userInfo, so they go before the places are
    // loaded anew.
    if (mapView) mapView->removeAllAnnotations();
    auto store = mapStore();
    // The places must be in the route before setupAnnotations runs, because it makes no pin for a
    // point whose poi() is null.
    routes::setPoiDict(*route_, store->poiDictOfRoute(*route_));
    auto path = store->destMapPathOfRoute(*route_);
    // A route whose map is not stored yet ends here, before a map view is made; a finished update
    // calls this method again.
    if (!path || !core::fileExists(*path)) return;
    // The new file is opened before the old source is removed, so one that does not open leaves
    // the earlier tiles showing.
    auto source = geo::MBTilesSource::open(*path);
    if (!source) {
        core::logIfFailed(core::Status(source.error()), kRouteMapLog, "open a route map");
        return;
    }
    if (!mapView) {
        mapView = geo::TileMapView::create(view()->bounds(), worldMapSource);
        mapView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        // Index 0 puts the map under the buttons, which already exist when the first map arrives
        // through a later update.
        view()->insertSubview(mapView, 0);
        trackingView = RLUserTrackingView::initWithMapView(mapView);
        trackingView->setFrame({249, 4.5, 66, 50});
        view()->addSubview(trackingView);
    }
    // Each set-up replaces the route's tiles rather than stacking another source.
    if (routeOfflineSource) mapView->removeTileSource(routeOfflineSource);
    routeOfflineSource = source.value();
    mapView->setAdjustTilesForRetinaDisplay(true);
    mapView->setShowsUserLocation(true);
    mapView->setShowLogo(false);
    mapView->setHideAttribution(true);
    // Set before the annotations are added, as the map gets their layers from
    // mapViewLayerForAnnotation.
    mapView->delegate = std::static_pointer_cast<geo::TileMapViewDelegate>(sharedAs<RLRouteMapViewController>());
    mapView->addTileSource(routeOfflineSource);
    mapView->setMinZoom(0);
    mapView->setMaxZoom(22);
    // This is also what remains when the route has no valid point, since frameRoute then returns
    // without moving the map.
    mapView->setZoom(0);
    mapView->missingTilesDepth = 22;
    // The latitude stops short of 90 because the Mercator projection used by MBTiles runs to
    // infinity at the poles.
    mapView->setConstraints({-89.9, -180}, {89.9, 180});
    setupAnnotations();
    // The page opens (and resets) on the route, where its own tiles are;
    // the world map is only the backdrop around it.
    frameRoute();
}

// Measures how much of the map's top and bottom lies under the bar and the buttons; left and right
// stay as they start. Each view counts for the half its middle is in, and the deepest reach wins.
// On a map 416 high that fills the view, the update button at y 351 gives a bottom of 416 - 351 =
// 65, and at the top the tracking button's 4.5 + 50 = 54.5 beats the reset button's 44.5.
gfx::EdgeInsets RLRouteMapViewController::mapCover() const {
    gfx::EdgeInsets cover;
    if (!mapView) return cover;
    const gfx::Rect map = mapView->bounds();
    auto add = [&](const std::shared_ptr<ui::View>& over) {
        // A hidden view covers nothing, so the result changes while a card is open;
        // viewDidLayoutSubviews therefore does not compare then.
        if (!over || over->isHidden() || over->window() != mapView->window()) return;
        const gfx::Rect r = over->convertRectToView(over->bounds(), mapView);
        if (!r.intersects(map)) return;
        if (r.midY() < map.midY())
            cover.top = std::max(cover.top, r.maxY() - map.minY());
        else
            cover.bottom = std::max(cover.bottom, map.maxY() - r.minY());
    };
    if (auto nav = navigationController()) add(nav->navigationBar());
    add(resetButton);
    add(trackingView);
    add(updateBgButton);
    return cover;
}

// Fits the valid points into the part of the map left visible. Without a map view or a valid
// point, both the map and the remembered framing stay as they were.
void RLRouteMapViewController::frameRoute() {
    if (!mapView) return;
    const auto box = pointsBox();
    if (!box) return;
    // The pins' pictures stand out of the box of their points by as much as they reach from their anchors.
    gfx::EdgeInsets padding{kFramingMargin, kFramingMargin, kFramingMargin, kFramingMargin};
    for (const auto& annotation : mapView->annotations()) {
        auto point = pointOf(annotation);
        // A point without a place has no pin, so it needs no room for a picture.
        auto image = point && point->poi() ? routes::markerImage(*point) : nullptr;
        if (!image) continue;
        const gfx::Size size = ui::imageSize(image);
        // The largest pin decides each side. A picture 40 by 50 needs 16 + 0.45 * 40 = 34 on the
        // left, 16 + 22 = 38 on the right, 16 + 45 = 61 at the top and 16 + 5 = 21 at the bottom.
        padding.left = std::max(padding.left, kFramingMargin + kPinAnchor.x * size.width);
        padding.right = std::max(padding.right, kFramingMargin + (1 - kPinAnchor.x) * size.width);
        padding.top = std::max(padding.top, kFramingMargin + kPinAnchor.y * size.height);
        padding.bottom = std::max(padding.bottom, kFramingMargin + (1 - kPinAnchor.y) * size.height);
    }
    const gfx::EdgeInsets cover = mapCover();
    mapView->visibleInsets = cover;
    mapView->zoomToFit(box->first, box->second, padding, kDeepestFraming);
    // Remembers the size and cover this framing was made for, so that later layouts can tell
    // whether it still fits.
    framed_ = Framing{mapView->bounds().size, cover};
}

// Frames again when the size or the covered area differs from the last framing. After that the two
// agree, so the next layout pass changes nothing. An empty framed_ means that nothing was framed
// yet or that the user has moved the map, which is then left where it is.
void RLRouteMapViewController::viewDidLayoutSubviews() {
    OstraViewControllerBase::viewDidLayoutSubviews();
    if (!mapView || !framed_ || cardOpen_) return;
    // Brings the map's bounds up to date before they are compared.
    mapView->layoutIfNeeded();
    if (mapView->bounds().size != framed_->size || !(mapCover() == framed_->cover)) frameRoute();
}

void RLRouteMapViewController::setButtonsHiddenForCard(bool hidden) {
    // Set first, because updateStatus reads it at its end.
    cardOpen_ = hidden;
    if (resetButton) resetButton->setHidden(hidden);
    if (trackingView) trackingView->setHidden(hidden);
    // The update button is only ever hidden here. Whether it comes back depends on the download
    // status, so closing the card leaves that to updateStatus.
    if (hidden && updateBgButton) updateBgButton->setHidden(true);
    if (!hidden) updateStatus();
}

// Adds the line first, then the pins of its points, then those of the isolated points. The tag and
// the type stored in userInfo must match what mapViewLayerForAnnotation and pointOf read back;
// another type there yields no layer.
void RLRouteMapViewController::setupAnnotations() {
    if (!mapView || !route_) return;
    const auto& line = route_->linePoints;
    if (!line.empty()) {
        std::vector<geo::Location> locations;
        locations.reserve(line.size());
        for (const auto& point : line) locations.emplace_back(point->coordinate(), 0, core::Date::now());
        auto shape = geo::TileAnnotation::create(line.front()->coordinate(), line.front()->note ? *line.front()->note : std::string());
        shape->annotationType = kLineTag;
        shape->userInfo = locations;
        // The annotation's own coordinate is just the line's first point, so the box tells the map
        // how far the line really reaches.
        shape->setBoundingBoxFromLocations(locations);
        mapView->addAnnotation(shape);
        for (const auto& point : line) {
            auto place = point->poi();
            // Points without a place only shape the line and get no pin.
            if (!place) continue;
            auto marker = geo::TileAnnotation::create(point->coordinate(), place->descriptionStr);
            marker->annotationType = kPointTag;
            marker->userInfo = point;
            mapView->addAnnotation(marker);
        }
    }
    for (const auto& point : route_->isolatedPoints) {
        auto place = point->poi();
        if (!place) continue;
        // Isolated pins are titled with the place's name, while pins on the line take its
        // description. A nameless place gets a single space, so this title is never empty.
        auto marker = geo::TileAnnotation::create(point->coordinate(), place->name.empty() ? " " : place->name);
        marker->annotationType = kPointTag;
        marker->userInfo = point;
        mapView->addAnnotation(marker);
    }
}

// Turns an annotation into its layer by tag: a marker for a point, a drawn path for the line. An
// unknown tag, a missing picture or unexpected content gives null.
std::shared_ptr<geo::MapLayer> RLRouteMapViewController::mapViewLayerForAnnotation(
    geo::TileMapView&, const geo::AnnotationPtr& annotation) {
    auto tile = std::dynamic_pointer_cast<geo::TileAnnotation>(annotation);
    if (!tile) return nullptr;  // the user location keeps the map's own
    if (tile->annotationType == kPointTag) {
        auto point = pointOf(annotation);
        auto image = point ? routes::markerImage(*point) : nullptr;
        if (!image) return nullptr;
        auto marker = geo::MarkerLayer::create(image, kPinAnchor);
        marker->canShowCallout = true;
        return marker;
    }
    if (tile->annotationType == kLineTag) {
        auto locations = std::any_cast<std::vector<geo::Location>>(&tile->userInfo);
        if (!locations) return nullptr;
        auto shape = geo::LineShape::create();
        shape->lineColor = gfx::Color::fromBytes(67, 189, 205);
        shape->lineWidth = 5;
        bool first = true;
        // The first location both starts the path and is added as its first line, so points A, B,
        // C give move A, line A, line B, line C. The leading segment has no length.
        for (const auto& location : *locations) {
            if (first) {
                shape->moveToCoordinate(location.coordinate);
                first = false;
            }
            shape->addLineToCoordinate(location.coordinate);
        }
        return shape;
    }
    return nullptr;
}

// Replaces the callout's content and background for pins with a place; other annotations keep the
// map's own callout and leave the buttons visible.
void RLRouteMapViewController::mapViewWillShowCallout(geo::TileMapView&, const geo::AnnotationPtr& annotation,
                                                      geo::CalloutView& callout) {
    auto point = pointOf(annotation);
    if (!point || !point->poi()) return;
    auto card = RLCalloutContentView::initWithRoutePoint(point);
    // The card keeps its annotation so that a tap on it can deselect the pin.
    card->annotation = annotation;
    card->delegate = std::static_pointer_cast<RLCalloutContentViewDelegate>(sharedAs<RLRouteMapViewController>());
    callout.setContentView(card);
    callout.setBackgroundView(RLCalloutBackgroundView::create({}));
    setButtonsHiddenForCard(true);
}

// The buttons come back whatever the callout held; only a card of this page has a delegate to
// clear.
void RLRouteMapViewController::mapViewWillHideCallout(geo::TileMapView&, const geo::AnnotationPtr&,
                                                      geo::CalloutView& callout) {
    if (auto card = std::dynamic_pointer_cast<RLCalloutContentView>(callout.contentView())) card->delegate.reset();
    setButtonsHiddenForCard(false);
}

void RLRouteMapViewController::didClickedCalloutContentView(RLCalloutContentView& card) {
    if (mapView && card.annotation) mapView->deselectAnnotation(card.annotation, true);
    auto place = card.point ? card.point->poi() : nullptr;
    if (!place) return;
    // The flag is set on the place object shared with the route, before the page that receives it
    // is made.
    place->offlineViewMode = true;
    auto page = shell::screenOrPlaceholder("RLDestinationPOIViewController",
                                           {{"poi", ui::Value(std::static_pointer_cast<OstraPlace>(place))}}, place->name);
    if (page) shell::showOnVisibleStack(page);
}

void RLRouteMapViewController::mapViewAfterMove(geo::TileMapView&, bool byUser) {
    // A move by the user ends the automatic framing, so later layouts do not pull the map back; a
    // reset or a finished update frames it again.
    if (byUser) framed_.reset();
    if (!trackingView || !trackingView->shouldAdjustZoomLevelAfterMove()) return;
    // Cleared before zooming, because the zoom moves the map too and would otherwise lead back
    // into the same adjustment.
    trackingView->setShouldAdjustZoomLevelAfterMove(false);
    zoomToFitMapAnnotationsAndUserLocation();
}

// Takes the points of the line and the isolated ones, with or without a place, so the framing
// covers the whole line and not just its pins.
std::vector<geo::Location> RLRouteMapViewController::allPOILocations() const {
    std::vector<geo::Location> locations;
    if (!route_) return locations;
    for (const auto* list : {&route_->linePoints, &route_->isolatedPoints})
        for (const auto& point : *list) locations.emplace_back(point->coordinate(), 0, core::Date::now());
    return locations;
}

std::optional<std::pair<geo::Coordinate, geo::Coordinate>> RLRouteMapViewController::pointsBox() const {
    // The box starts inside out, so the first valid point sets all four sides. Points at 46.0, 7.0
    // and 46.5, 8.2 give the corners 46.0, 7.0 and 46.5, 8.2; a single point gives a box of no
    // size.
    double south = 90, north = -90, west = 180, east = -180;
    bool any = false;
    for (const auto& location : allPOILocations()) {
        const auto& c = location.coordinate;
        if (!validRouteLocation(c)) continue;
        any = true;
        south = std::min(south, c.latitude);
        north = std::max(north, c.latitude);
        west = std::min(west, c.longitude);
        east = std::max(east, c.longitude);
    }
    if (!any) return std::nullopt;
    return std::pair{geo::Coordinate{south, west}, geo::Coordinate{north, east}};
}

std::optional<std::pair<geo::Coordinate, geo::Coordinate>> RLRouteMapViewController::routeBounds() const {
    auto box = pointsBox();
    if (!box) return std::nullopt;
    return std::pair{geo::Coordinate{box->first.latitude - 0.0001, box->first.longitude},
                     geo::Coordinate{box->second.latitude + 0.0005, box->second.longitude}};
}

// Zooms so that the route and the user are both in view, with the user in the middle. Nothing
// moves when the location is unknown or already lies within the route's box.
void RLRouteMapViewController::zoomToFitMapAnnotationsAndUserLocation() {
    if (!mapView) return;
    auto bounds = routeBounds();
    if (!bounds) return;
    const auto& [southWest, northEast] = *bounds;
    auto user = mapView->userLocation() ? mapView->userLocation()->location() : std::nullopt;
    if (!user) return;
    const auto u = mapView->coordinateToPixel(user->coordinate);
    const auto sw = mapView->coordinateToPixel(southWest);
    const auto ne = mapView->coordinateToPixel(northEast);
    // Pixel y grows downwards, so the north-east corner has the smaller y; taking minimum and
    // absolute difference gives a proper rectangle.
    const ui::Rect box{std::min(sw.x, ne.x), std::min(sw.y, ne.y), std::fabs(ne.x - sw.x), std::fabs(ne.y - sw.y)};
    if (box.contains(u)) return;
    // The distance to the farther side is used in both directions around the user. With the user
    // at 400, 100 and corners at 100, 300 and 200, 200, dx is 300 and dy is 200, so the view spans
    // x 100 to 700 and y -100 to 300 and holds the whole route.
    const double dx = std::max(std::fabs(u.x - sw.x), std::fabs(u.x - ne.x));
    const double dy = std::max(std::fabs(u.y - sw.y), std::fabs(u.y - ne.y));
    mapView->zoomWithBounds(mapView->pixelToCoordinate({u.x - dx, u.y + dy}),
                            mapView->pixelToCoordinate({u.x + dx, u.y - dy}), false);
}

// ---- Update button ----------------------------------------------------------------------

void RLRouteMapViewController::updateStatus() {
    if (!updateBgButton || !route_) return;
    auto status = mapStore()->downloadStatusOfRoute(*route_);
    // Stops the rotation of an earlier Updating status; if the download still runs, it is started
    // afresh below.
    updateBgButton->layer()->removeAllAnimations();
    switch (status) {
        case RLRouteStatus::Updating:
        case RLRouteStatus::UpdateReady:
            updateBgButton->setHidden(false);
            updateBgButton->setEnabled(true);
            updateBgButton->setImage(ui::imageNamed("route_update_sync"));
            updateBgButton->setImage(ui::imageNamed("route_update_sync_hl"), ui::ControlStateHighlighted);
            if (status == RLRouteStatus::Updating) Rotation::startRotate(updateBgButton);
            break;
        case RLRouteStatus::Finished: {
            updateBgButton->setHidden(false);
            updateBgButton->setEnabled(false);
            updateBgButton->setImage(nullptr);
            updateBgButton->setImage(ui::imageNamed("route_update_finished"), ui::ControlStateHighlighted);
            std::weak_ptr<RLRouteMapViewController> weak = sharedAs<RLRouteMapViewController>();
            // Every caller is on the main loop; the settle is posted there.
            core::dispatchAfter(0.5, [weak] {
                auto self = weak.lock();
                // After the delay the page may be gone, have no route or show another one, so the
                // route is read anew here.
                if (!self || !self->route_) return;
                // Several calls within the half second post several of these; the first one
                // settles the status and the rest end here, as does one whose route has started
                // another update.
                if (mapStore()->downloadStatusOfRoute(*self->route_) != RLRouteStatus::Finished) return;
                mapStore()->setDownloadStatus(RLRouteStatus::Settled, *self->route_);
                // Settled falls to the default case, which hides the button.
                self->updateStatus();
            });
            break;
        }
        default: updateBgButton->setHidden(true); break;
    }
    // Comes last because the cases above may have shown the button, which must stay hidden under
    // an open card.
    if (cardOpen_) updateBgButton->setHidden(true);
}

// Acts on the store's status at the moment of the tap rather than on the button's look: a running
// update is paused, a waiting one is resumed, and any other status is ignored.
void RLRouteMapViewController::updateButtonClicked() {
    if (!route_) return;
    switch (mapStore()->downloadStatusOfRoute(*route_)) {
        case RLRouteStatus::Updating: routes::pauseRouteDownload(route_); break;
        case RLRouteStatus::UpdateReady: routes::resumeRouteUpdate(route_, nullptr); break;
        default: break;
    }
}
