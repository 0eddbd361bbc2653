/*
 * Shows a trip page from a trip object already in memory, reusing the base page's views and
 * drawing. Loading either reads an uploaded trip by its id and then runs itself again with the
 * result, or goes straight on: count the header items, hand over the points, generate the model,
 * draw. After that a trip with a server id sends one more request, whose tag brings its answer
 * back to the callbacks here, while other requests go on to the base. The trip must therefore be
 * set, or its id given, before loading runs.
 */
#include "app/trip/RLLocalTripViewController.h"

#include <set>

#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/trip/OstraWaypointCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"

namespace {

// Point-of-interest categories the header counts.
constexpr int32_t kRestaurantType = 5;
constexpr int32_t kShopType = 6;
constexpr int32_t kAttractionType = 11;

}  // namespace

std::shared_ptr<RLLocalTripViewController> RLLocalTripViewController::initWithDefaultView() {
    auto page = initWithNibName<RLLocalTripViewController>(kNibName);
    page->setWaypointScrollTo(nullptr);
    // The flag turns true in loadModel, once the trip's points have been handed over.
    page->setTrackpointsLoaded(false);
    return page;
}

void RLLocalTripViewController::registerNib() {
    // The same view tree as every trip page.
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) {
        // The qualified name matters: inside this class plain kNibName is the page's own nib,
        // whose loader is this very lambda.
        return ui::Nib::loadNibNamed(OstraTripViewController::kNibName, owner);
    });
    ui::ClassRegistry::shared()
        .registerClass<RLLocalTripViewController, OstraViewControllerBase>(
            kClassName,
            [] {
                auto page = initWithDefaultView();
                // The current trip is only the starting value: a "trip" key replaces it, and a
                // "tripId" key clears it again through showUploadedTripWithId.
                page->setTrip(OstraModel::sharedInstance()->currentTripInfo());
                return page;
            })
        .receive<std::shared_ptr<OstraTrip>>(
            "trip", [](RLLocalTripViewController& page, std::shared_ptr<OstraTrip> trip) { page.setTrip(trip); })
        .receive<uint64_t>("tripId",
                           [](RLLocalTripViewController& page, uint64_t id) { page.showUploadedTripWithId(id); });
}

// ---- Counting ----

int RLLocalTripViewController::poiCountWithType(int32_t type) const {
    // Without a trip the count is 0, so this can be called before one is set.
    if (!trip()) return 0;
    std::set<uint64_t> ids;
    std::set<const OstraPOI*> withoutId;
    for (const auto& point : trip()->points) {
        if (!point) continue;
        auto poi = point->poi();
        if (!poi || poi->type != type) continue;
        if (poi->id != 0)
            ids.insert(poi->id);
        else
            withoutId.insert(poi.get());
    }
    // A place visited several times counts once. Points at ids 7, 7 and 9 plus two points sharing
    // one object with id 0 give 2 + 1 = 3.
    return static_cast<int>(ids.size() + withoutId.size());
}

RLLocalTripViewController::HeaderCounts RLLocalTripViewController::countItems() const {
    // Needs a trip, as the pointer is followed unchecked; loadModel calls this after its own null
    // test.
    const auto& t = *trip();
    HeaderCounts counts;
    // Here the list wins over the counter, the reverse of the counts below: two flights with a
    // counter of 5 give 2, and an empty list gives 5.
    counts.flights = t.flies.empty() ? t.flightsCount : static_cast<int>(t.flies.size());
    // A count the trip holds already (the server's, over the whole trip) is
    // the trip page's too; only a trip without one is counted here.
    if (t.hotelsCount != 0) {
        counts.hotels = t.hotelsCount;
    } else {
        // Active stays count once per hotel; hotels not yet on the server (id 0)
        // are told apart by object, or two new hotels would count as one.
        std::set<uint64_t> hotelIds;
        std::set<const OstraHotelInfo*> newHotels;
        for (const auto& stay : t.sleeps) {
            // Stays that are inactive or have no hotel add nothing.
            if (!stay || !stay->isActive || !stay->hotel) continue;
            if (stay->hotel->id != 0)
                hotelIds.insert(stay->hotel->id);
            else
                newHotels.insert(stay->hotel.get());
        }
        // Two active stays at hotel 4 and two at different unsaved hotels give 1 + 2 = 3.
        counts.hotels = static_cast<int>(hotelIds.size() + newHotels.size());
    }
    counts.restaurants = t.resturantsCount != 0 ? t.resturantsCount : poiCountWithType(kRestaurantType);
    counts.shops = t.shopCount != 0 ? t.shopCount : poiCountWithType(kShopType);
    counts.attractions = t.attractionsCount != 0 ? t.attractionsCount : poiCountWithType(kAttractionType);
    return counts;
}

// ---- The loading cycle ----

void RLLocalTripViewController::showUploadedTripWithId(uint64_t tripId) {
    // The trip has to go, since loadModel reads by id only when trip() returns nothing.
    setTrip(nullptr);
    uploadedTripId_ = tripId;
}

void RLLocalTripViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    auto t = trip();
    if (!t && uploadedTripId_ != 0) {
        // A further call while the read is running must not start a second one.
        if (readingUploadedTrip_) return;
        readingUploadedTrip_ = true;
        auto shell = std::make_shared<OstraTrip>();
        // The shell carries just the id, which is what the read needs to know which trip to fetch.
        shell->travelId = uploadedTripId_;
        // A weak pointer, so that a pending read does not keep a closed page alive.
        std::weak_ptr<RLLocalTripViewController> weak = sharedAs<RLLocalTripViewController>();
        // The stored page may answer first, then the fresh one: each prepares the page again.
        OstraTrip::loadTripWaypoints(
            shell,
            [weak](std::shared_ptr<OstraTrip> read) {
                auto page = weak.lock();
                if (!page || !read) return;
                page->readingUploadedTrip_ = false;
                // The trip is set before loadModel runs again; the second pass then finds it and
                // skips this branch instead of reading once more.
                page->setTrip(std::move(read));
                page->loadModel();
            },
            [weak](const std::optional<std::string>&, const std::optional<core::Error>&) {
                if (auto page = weak.lock()) {
                    // Clearing the flag lets a later loadModel try the read again.
                    page->readingUploadedTrip_ = false;
                    page->hideWVProgressHUD();
                }
            });
        return;
    }
    if (!t) {
        hideWVProgressHUD();
        return;
    }
    // Counted before modelDidLoad, because headerCounts() hands out this stored copy and would
    // otherwise give the previous numbers while the page is drawn.
    counts_ = countItems();
    setTrackpoints(t->points);
    setTrackpointsLoaded(true);
    generateModelData();
    loaded_ = true;
    modelDidLoad();
    hideWVProgressHUD();
    // An id of 0 means the server has no such trip to ask about. The page is already drawn here,
    // so it never waits for the request below.
    if (t->travelId == 0) return;
    auto request = requestWithUrl(ostraAPIBase() + "/trips/" + std::to_string(t->travelId) + "/covered_places");
    request->tag = kTagCoveredPlaces;
    // What the trip covers changes as it is recorded: never a stored answer.
    request->disableCache = true;
    // A failure leaves the page as the device has it, silently.
    request->networkErrorMessage = std::nullopt;
    request->titleForErrorMsg = std::nullopt;
    startAsyncRequest(request);
}

void RLLocalTripViewController::modelDidLoad() {
    OstraTripViewController::modelDidLoad();
    // Runs after the base's step, so that buttons set there are cleared too.
    removeRightBarButtons();
}

void RLLocalTripViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    if (!request || request->tag != kTagCoveredPlaces) {
        OstraTripViewController::succeedCallback(std::move(request), std::move(response));
        return;
    }
    auto t = trip();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // An unusable answer leaves the cities and countries the trip had.
    if (!t || !answer || !answer->is_object()) {
        core::logWarning(kClassName, "the covered places answer is not an object");
        return;
    }
    std::vector<std::string> cities;
    // Entries that are not strings are dropped: "Rome", 5, "Pisa" gives two cities.
    for (const Json& city : core::arrayValue(*answer, "cities"))
        if (city.is_string()) cities.push_back(city.get<std::string>());
    std::vector<std::shared_ptr<OstraPlace>> countries;
    for (const Json& country : core::arrayValue(*answer, "countries"))
        if (auto place = country.is_object() ? OstraPlace::placeFromDict(country) : nullptr)
            countries.push_back(std::move(place));
    // Both lists are built in full first and then replace the old ones, so repeated answers do not
    // add up. They are written to the trip object itself, and whoever shares it sees them.
    t->cities = std::move(cities);
    t->countries = std::move(countries);
    // The base redraws once the model is loaded.
}

void RLLocalTripViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                             std::shared_ptr<OstraResponse> response) {
    // The failure ends here, as the page was drawn before the request went out; other failures,
    // and those without a request, go to the base.
    if (request && request->tag == kTagCoveredPlaces) return;
    OstraTripViewController::failCallback(std::move(request), error, std::move(response));
}

// ---- Rows and gallery ----

std::shared_ptr<ui::TableViewCell> RLLocalTripViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath) {
    auto cell = OstraTripViewController::cellForRowAtIndexPath(table, indexPath);
    // Rows of other kinds fail the cast and are returned as the base made them.
    if (auto row = std::dynamic_pointer_cast<OstraWaypointCell>(cell)) {
        row->setLocalPreviewMode(true);
        row->setClickPhotoGoToGalleryMode(true);
    }
    return cell;
}

void RLLocalTripViewController::showPhotoGalleryWithInitialIndex(unsigned index) { presentPhotoGallery(index, true); }

// ---- Platform steps ----

void RLLocalTripViewController::viewDidLoad() {
    OstraTripViewController::viewDidLoad();
    showNavigationBar = true;
    setTitle(core::localized("TRIP_PREVIEW_PAGE_TITLE"));
    removeRightBarButtons();
    // Works with what the page holds at this point; loadModel generates the model again after
    // handing over the points.
    generateModelData();
}

void RLLocalTripViewController::viewWillAppear(bool animated) {
    OstraTripViewController::viewWillAppear(animated);
    // A preview offers none of the trip page's actions.
    removeRightBarButtons();
    // A page shown outside a navigation controller has no bar to style.
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->barStyle = ui::BarStyle::Black;
        bar->rebuild();
    }
    // The comparison gives 0 for 7.0 itself, so that version is included. The style matches
    // preferredStatusBarStyle below; change both together.
    if (core::Device::compareSystemVersion("7.0") >= 0)
        ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::LightContent, false);
}

ui::StatusBarStyle RLLocalTripViewController::preferredStatusBarStyle() const {
    return ui::StatusBarStyle::LightContent;
}

// An empty list clears the whole right side. It is called again after each base step that could
// fill it: load, appearance and drawing.
void RLLocalTripViewController::removeRightBarButtons() { navigationItem()->setRightBarButtonItems({}); }
