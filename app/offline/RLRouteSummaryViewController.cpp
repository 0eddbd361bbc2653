/*
 * Shows a route's summary as a table of titles, texts and photo strips above an action bar. The
 * rows come straight from the route's summaryArray, one per item, and each item's "model" string
 * picks both its height and its cell. The array is read from the offline store when the page opens
 * in offline mode; otherwise loadModel() requests it, after an info request if the page knows only
 * a map id. An answer ends in modelDidLoad(), which reloads the table, or in modelLoadFailed().
 * Callbacks hold the page weakly, so an answer that outlives it is dropped.
 */
#include "app/offline/RLRouteSummaryViewController.h"

#include <algorithm>

#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteActionBarView.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kSummaryPhotoWidth = 140, kSummaryPhotoHeight = 110, kSummaryPhotoGap = 10;
const auto kSummaryTextColor = gfx::Color::fromBytes(92, 92, 92);

std::shared_ptr<RLOfflineRouteManager> summaryStore() { return RLOfflineRouteManager::sharedOfflineRouteManager(); }

std::string summaryModel(const nlohmann::json& item) {
    return RLModelValues::textOrEmpty(item, "model");
}

// The rows of the summary, one class per item kind; they read the item at
// once and keep nothing else of it.
class RLRouteSummaryTitleCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return "RLRouteSummaryTitleCell"; }
    // The label takes what the margins leave: a 320 wide table gives 290 starting at 15. The clamp
    // keeps the width from going negative in a table narrower than 30.
    void fill(const nlohmann::json& item, double width) {
        // The text's margins, 15 at either side; a long title takes two lines.
        auto label = ui::Label::create({15, 0, std::max(0.0, width - 30), RLRouteSummaryViewController::kTitleRowHeight});
        label->numberOfLines = 2;
        label->textAlignment = ui::TextAlignment::Center;
        label->setFont(gfx::Font::boldSystemFontOfSize(16));
        label->textColor = kSummaryTextColor;
        label->setText(RLModelValues::textOrEmpty(item, "text"));
        contentView()->addSubview(label);
    }
};

class RLRouteSummaryTextCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return "RLRouteSummaryTextCell"; }
    // The height passed in is heightOfItem()'s, the measured text plus 10. The label starts 5 down
    // and is 10 shorter than the row, so it gets back exactly the measured height: 51 of text
    // makes a row of 61 and a label of 51. Font, width and line count must match the ones used
    // there, or the text is cut or leaves a gap.
    void fill(const nlohmann::json& item, double width, double height) {
        auto label = ui::Label::create({(width - RLRouteSummaryViewController::kTextWidth) / 2, 5,
                                        RLRouteSummaryViewController::kTextWidth, height - 10});
        label->numberOfLines = 0;
        label->setFont(gfx::Font::systemFontOfSize(14));
        label->textColor = kSummaryTextColor;
        label->setText(RLModelValues::textOrEmpty(item, "text"));
        contentView()->addSubview(label);
    }
};

class RLRouteSummaryPhotoCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return "RLRouteSummaryPhotoCell"; }
    // Builds a sideways strip with one button and one name per photo. Entries of "images" that are
    // not objects are skipped and take no room, since x advances only after a photo has been
    // placed.
    void fill(const nlohmann::json& item, double width, const std::shared_ptr<RLRouteSummaryViewController>& page) {
        auto strip = ui::ScrollView::create({0, 4, width, RLRouteSummaryViewController::kPhotoRowHeight - 8});
        double x = kSummaryPhotoGap;
        for (const auto& photo : core::arrayValue(item, "images")) {
            if (!photo.is_object()) continue;
            auto button = ui::Button::create({x, 0, kSummaryPhotoWidth, kSummaryPhotoHeight});
            auto image = ui::ImageView::create(button->bounds());
            image->setContentMode(ui::ContentMode::ScaleAspectFill);
            image->setClipsToBounds(true);
            // The picture covers the whole button, so it must let touches through for the button's
            // action to fire.
            image->userInteractionEnabled = false;
            showPhoto(image, RLModelValues::textOrEmpty(photo, "url"));
            button->addSubview(image);
            // The page owns the table and so, through the cells, this button; a strong reference
            // here would close a cycle and keep the page alive. The photo is captured by copy
            // because the summary it came from can be replaced while the button is still on
            // screen.
            std::weak_ptr<RLRouteSummaryViewController> weak = page;
            button->addAction([weak, photo](const auto&...) {
                if (auto p = weak.lock()) p->toPhotoDetailPage(photo);
            }, ui::ControlEventTouchUpInside);
            strip->addSubview(button);
            // Two lines under the photo; a name longer still is cut at its end.
            auto name = ui::Label::create({x, kSummaryPhotoHeight + 2, kSummaryPhotoWidth, 30});
            name->numberOfLines = 2;
            name->fit = ui::LabelFit::MayShortenContent;
            name->setFont(gfx::Font::systemFontOfSize(12));
            name->textColor = kSummaryTextColor;
            name->textAlignment = ui::TextAlignment::Center;
            name->setText(RLModelValues::textOrEmpty(photo, "name"));
            strip->addSubview(name);
            x += kSummaryPhotoWidth + kSummaryPhotoGap;
        }
        // x has already moved past the last photo and its gap, so the strip ends with the same
        // margin it begins with. Three photos start at 10, 160 and 310 and give a content width of
        // 460.
        strip->setContentSize({x, strip->bounds().height()});
        contentView()->addSubview(strip);
    }

private:
    // A stored picture (a downloaded route's) first, else the network.
    static void showPhoto(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
        // The placeholder goes in first and stays if the url is empty or until a picture arrives.
        view->setImage(ui::imageNamed("photo_placeholder"));
        if (url.empty()) return;
        std::weak_ptr<ui::ImageView> weak = view;
        // The view is held weakly, so a cell dropped before the cache answers is not kept alive. A
        // view gets a single url in its lifetime, so a late answer cannot put its picture over
        // another photo.
        XJImageCache::sharedImageCache()->queryDiskCacheForKey(url, [weak, url](XJImageCache::ImagePtr image, auto) {
            auto v = weak.lock();
            if (!v) return;
            if (image) {
                v->setImage(image);
            } else {
                ZQNetworking::setImageWithURL(v, url, ui::imageNamed("photo_placeholder"));
            }
        });
    }
};

}  // namespace

std::shared_ptr<RLRouteSummaryViewController> RLRouteSummaryViewController::init() {
    // prepareSetting() runs once the page is owned by a shared_ptr. The class registry creates its
    // pages through here as well, so they get the same preparation.
    auto page = std::make_shared<RLRouteSummaryViewController>();
    page->prepareSetting();
    return page;
}

void RLRouteSummaryViewController::registerClass() {
    ui::ClassRegistry::shared()
        .registerClass<RLRouteSummaryViewController, OstraViewControllerBase>(kClassName, [] { return init(); })
        .property("route", &RLRouteSummaryViewController::route)
        .property("offlineMode", &RLRouteSummaryViewController::offlineMode)
        .receive<uint64_t>("mapId", [](RLRouteSummaryViewController& page, uint64_t id) { page.setMapId(id); });
}

void RLRouteSummaryViewController::setMapId(uint64_t mapId) {
    // A stored route is used as the very object the store lists, and pendingMapId_ is left alone,
    // so loadModel() can go straight to the summary.
    for (const auto& stored : summaryStore()->allOfflineRoutes()) {
        if (stored->mapId() == std::to_string(mapId)) {
            route = stored;
            return;
        }
    }
    // Not stored: the route's info answer comes first (loadModel).
    pendingMapId_ = mapId;
    route = std::dynamic_pointer_cast<OstraPlaceRoute>(
        OstraPlace::placeFromDict(nlohmann::json{{"type", 800}, {"id", mapId}}));
}

void RLRouteSummaryViewController::loadView() {
    const auto screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create({0, 0, screen.width(), screen.height() - 64});
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    setView(root);
}

void RLRouteSummaryViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // The route's name, as long as the service has it.
    navigationItem()->setTitleFit(ui::LabelFit::MayShortenContent);
    if (route) setOstraTitle(route->name);
    const auto b = view()->bounds();
    // The table stops where the bar begins, so the last row is not hidden behind it. On a resize
    // the table takes the change in height, while the bar keeps its own and stays at the bottom.
    tableView = ui::TableView::create({0, 0, b.width(), b.height() - RLRouteActionBarView::kHeight});
    tableView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tableView->setBackgroundColor(gfx::Color::clear());
    auto self = sharedAs<RLRouteSummaryViewController>();
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    view()->addSubview(tableView);

    // The view ends at the screen's bottom here, so the bar sits flush on it.
    actionBarView = RLRouteActionBarView::create(
        {0, b.height() - RLRouteActionBarView::kHeight, b.width(), RLRouteActionBarView::kHeight});
    actionBarView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    actionBarView->translatesAutoresizingMaskIntoConstraints = false;
    actionBarView->layer()->zPosition = 1000;
    if (route) actionBarView->setRoute(route);
    view()->addSubview(actionBarView);

    // The stored model is merged into the existing route object, then the stored summary is
    // attached. With an array in place isModelLoaded() is true without a request. Anything else is
    // set to null, which leaves the table without rows and the model counted as not loaded.
    if (offlineMode && route) {
        auto store = summaryStore();
        auto model = store->modelDictOfRoute(*route);
        if (model.is_object()) route->_setWithDict(model);
        route->summaryArray = store->summaryArrayOfRoute(*route);
        if (!route->summaryArray.is_array()) route->summaryArray = nullptr;
    }
}

// An empty array counts as loaded: a route whose summary has no items shows an empty table and is
// not a failure.
bool RLRouteSummaryViewController::isModelLoaded() { return route && route->summaryArray.is_array(); }

// Takes one or two requests. With an id pending, the info answer replaces the bare route and then
// starts loadSummary(); otherwise only the summary is requested. Without a route it fails at once.
void RLRouteSummaryViewController::loadModel() {
    if (!route) {
        modelLoadFailed();
        return;
    }
    if (pendingMapId_ == 0) {
        loadSummary();
        return;
    }
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(core::format("route_maps/%llu/info/", pendingMapId_)));
    std::weak_ptr<RLRouteSummaryViewController> weak = sharedAs<RLRouteSummaryViewController>();
    request->setSucceedBlock([weak](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        std::shared_ptr<OstraPlaceRoute> read;
        if (answer && answer->is_object()) {
            // The answer is copied so that type and id can be set over whatever it carries; the
            // route then has the id that was asked for. If no OstraPlaceRoute comes out of it, the
            // cast gives null and the load fails.
            auto dict = *answer;
            dict["type"] = 800;
            dict["id"] = self->pendingMapId_;
            read = std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(dict));
        }
        if (!read) {
            self->modelLoadFailed();
            return;
        }
        // Cleared only once a route has been read. After a failure the id is still pending, so the
        // next loadModel() starts again with the info request.
        self->pendingMapId_ = 0;
        self->route = read;
        self->setOstraTitle(read->name);
        self->actionBarView->setRoute(read);
        self->loadSummary();
    });
    request->setFailedBlock([weak](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (auto self = weak.lock()) self->modelLoadFailed();
    });
    startAsyncRequest(request);
}

void RLRouteSummaryViewController::loadSummary() {
    // The key goes into the address and the request's tag, so a route without one fails here
    // before anything is sent.
    auto key = RLOfflineRouteManager::routeKey(*route);
    if (!key) {
        modelLoadFailed();
        return;
    }
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(core::format("route_maps/%@/summary/", *key)));
    // The remainder keeps a 64-bit id within a positive int, 0 to 2147483646: id 2147483650 gives
    // tag 3. The key must begin with decimal digits, because std::stoull throws otherwise.
    request->tag = int(std::stoull(*key) % 0x7fffffffull);
    std::weak_ptr<RLRouteSummaryViewController> weak = sharedAs<RLRouteSummaryViewController>();
    // The route asked about is kept with the request. If the page has moved on to another route
    // object by the time the answer comes, the answer is dropped and does not fill the wrong page.
    auto shown = route;
    request->setSucceedBlock([weak, shown](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self || self->route != shown) return;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        const nlohmann::json* summary = answer && answer->is_object() ? core::field(*answer, "summary") : nullptr;
        if (!summary || !summary->is_array()) {
            self->modelLoadFailed();
            return;
        }
        // Copied into the route, since summary only points into the response's JSON.
        shown->summaryArray = *summary;
        auto store = summaryStore();
        // Only a route already in the store keeps the newest summary.
        // A write that failed is logged by the store; the stored summary stays as it was.
        if (store->downloadStatusOfRoute(*shown) != RLRouteStatus::None) store->saveSummaryArrayOfRoute(*shown).ignore();
        self->modelDidLoad();
    });
    request->setFailedBlock([weak](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (auto self = weak.lock()) self->modelLoadFailed();
    });
    startAsyncRequest(request);
}

void RLRouteSummaryViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    loadFailed = false;
    // There may be no table yet when the load ends before the view exists; the table then reads
    // the array when it is first filled.
    if (tableView) tableView->reloadData();
}

void RLRouteSummaryViewController::modelLoadFailed() {
    loadFailed = true;
    hideWVProgressHUD();
}

void RLRouteSummaryViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // Only a route the store knows is registered for progress, and only while the page is on
    // screen. viewWillDisappear() removes the bar whatever the status is by then, so a status that
    // changed in between does not leave it registered.
    if (route && summaryStore()->downloadStatusOfRoute(*route) != RLRouteStatus::None)
        summaryStore()->addProgressView(actionBarView, route);
}

void RLRouteSummaryViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    if (route) summaryStore()->removeProgressView(actionBarView, route);
}

// ---- Table ----------------------------------------------------------------------------

double RLRouteSummaryViewController::heightOfItem(const nlohmann::json& item) {
    auto model = summaryModel(item);
    if (model == "dividing") return kTitleRowHeight;
    if (model == "image") return kPhotoRowHeight;
    if (model == "text") {
        ui::Label measure({0, 0, kTextWidth, 0});
        measure.numberOfLines = 0;
        measure.setFont(gfx::Font::systemFontOfSize(14));
        measure.setText(RLModelValues::textOrEmpty(item, "text"));
        return measure.sizeThatFits({kTextWidth, 1e6}).height + 10;
    }
    return 0;  // an unknown kind: an invisible row
}

int RLRouteSummaryViewController::numberOfRowsInSection(ui::TableView&, int) {
    return route && route->summaryArray.is_array() ? int(route->summaryArray.size()) : 0;
}

std::optional<double> RLRouteSummaryViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
    // The route is not tested here or in the cell method: numberOfRowsInSection() gives 0 rows
    // without a route or an array, so no index is asked for then.
    return heightOfItem(route->summaryArray.at(size_t(indexPath.row)));
}

// Makes a new cell on each call. The fill() methods add subviews without removing earlier ones, so
// a reused cell would pile new content on the old. An unknown kind still gets a blank cell, which
// keeps row numbers equal to array indexes.
std::shared_ptr<ui::TableViewCell> RLRouteSummaryViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto& item = route->summaryArray.at(size_t(indexPath.row));
    const double width = table.bounds().width();
    auto model = summaryModel(item);
    if (model == "dividing") {
        auto cell = std::make_shared<RLRouteSummaryTitleCell>();
        cell->fill(item, width);
        return cell;
    }
    if (model == "text") {
        auto cell = std::make_shared<RLRouteSummaryTextCell>();
        cell->fill(item, width, heightOfItem(item));
        return cell;
    }
    if (model == "image") {
        auto cell = std::make_shared<RLRouteSummaryPhotoCell>();
        cell->fill(item, width, sharedAs<RLRouteSummaryViewController>());
        return cell;
    }
    return std::make_shared<ui::TableViewCell>();
}

void RLRouteSummaryViewController::toPhotoDetailPage(const nlohmann::json& photo) {
    if (!photo.is_object()) return;
    // A missing or unreadable code becomes 0 and, like any code other than 2 and 3, opens nothing.
    // Code 3 needs a readable place in the photo; code 2 passes the photo's trip and waypoint ids
    // on.
    switch (RLModelValues::codeIn(core::field(photo, "content_type")).value_or(0)) {
        case 3: {
            auto placeJson = core::field(photo, "place");
            auto place = placeJson ? OstraPlace::placeFromDict(placeJson) : nullptr;
            if (!place) return;
            shell::showOnVisibleStack(shell::screenOrPlaceholder("RLDestinationPlaceViewController",
                                                                 {{"place", ui::Value(place)}}, place->name));
            break;
        }
        case 2:
            shell::showTripPage(core::idValue(photo, "trip_id"), core::idValue(photo, "waypoint_id"));
            break;
        default: break;
    }
}
