/*
 * Searches places by keyword, category and centre, pages through the answers and hands the chosen
 * place to the screen that asked. The first appearance searches at once around a known centre, or
 * else waits for one location report; each request goes out through startPage and is answered in
 * succeedCallback, which builds the list the table shows. An unset result_ means no answer has
 * come yet, and viewWillAppear relies on that to decide whether to start. Places prefilled from a
 * trip lead the list when there is no keyword, nearest first if the centre is valid.
 * RLSearchPOIViewController changes the request paths, the waypoint filter and what a choice
 * opens.
 */
#include "app/itineraryscreen/OstraSearchPOIViewController.h"

#include <algorithm>
#include <set>

#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/PoiSearchCells.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/RLContext.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "app/widgets/KeyboardInset.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/Location.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kPoiSearchNib = OstraSearchPOIViewController::kNibName;
constexpr double kPoiSearchBarHeight = 44;

// Types without words of their own give an empty string, which RLSearchPOIViewController takes as
// the sign to put in its general words.
std::string poiSearchPlaceholder(int type) {
    switch (type) {
    case 5: return core::localized("POI_SEARCH_RESTAURANT");
    case 6: return core::localized("POI_SEARCH_SHOP");
    case 10: return core::localized("POI_SEARCH_HOTEL");
    case 11: return core::localized("POI_SEARCH_ATTRACTION");
    default: return "";
    }
}

// nil, "" and "<null>" are no keyword.
bool poiKeywordIsEmpty(const std::optional<std::string>& keyword) {
    return !keyword || keyword->empty() || *keyword == "<null>";
}

void registerPoiSearchNib() {
    ui::Nib::registerNib(kPoiSearchNib, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create({0, 0, size.width, size.height - 64});
        view->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
        // Not added to the view: viewDidLoad makes this bar the title view of the navigation item,
        // so until then the screen's searchView outlet has to keep it.
        auto searchView = ui::View::create({0, 0, 250, kPoiSearchBarHeight});
        auto field = ui::TextField::create({0, 7, 250, 30});
        field->borderStyle = ui::TextBorderStyle::RoundedRect;
        field->setBackgroundColor(gfx::Color::white());
        field->returnKeyType = ui::ReturnKeyType::Search;
        // The field follows its bar when the navigation bar narrows it to the room it has.
        field->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        searchView->addSubview(field);
        auto table = ui::TableView::create({0, 0, size.width, size.height - 64});
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->setBackgroundColor(gfx::Color::clear());
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        view->addSubview(table);
        // Both search screens load this nib, so the owner is taken as the base class that declares
        // the outlets.
        if (auto screen = OstraViewControllerBase::nibOwner<OstraSearchPOIViewController>(owner)) {
            screen->searchView = searchView;
            screen->field = field;
            screen->table = table;
        }
        return {ui::Value(view)};
    });
}

}  // namespace

// ---- Making ----

std::shared_ptr<OstraSearchPOIViewController> OstraSearchPOIViewController::initWithDefaultView() {
    return initWithNibName<OstraSearchPOIViewController>(kPoiSearchNib);
}

std::shared_ptr<RLSearchPOIViewController> RLSearchPOIViewController::initWithDefaultView() {
    return initWithNibName<RLSearchPOIViewController>(kPoiSearchNib);
}

// The trips to prefill from are only parked here. prefillResultsFromTrip filters by type, so
// filling in viewDidLoad makes the outcome the same whether the trip or the type is received
// first.
template <class T>
void OstraSearchPOIViewController::registerKeys(const char* className) {
    using Trip = std::shared_ptr<OstraTrip>;
    shell::registerOlderScreen<T>(className)
        .template receive<Trip>("targetTrip", [](T& s, Trip v) { s.targetTrip = std::move(v); })
        .template receive<Trip>("trip", [](T& s, Trip v) { s.pendingPrefill_ = std::move(v); })
        .template receive<Trip>("prefillExistingHotelsFrom",
                                [](T& s, Trip v) {
                                    // A trip given as targetTrip wins in either order: received
                                    // earlier it is kept here, received later it overwrites this
                                    // one.
                                    if (!s.targetTrip) s.targetTrip = v;
                                    s.pendingHotelPrefill_ = std::move(v);
                                })
        .template receive<int>("type", [](T& s, int v) { s.type = v; })
        .template receive<int>("poiType", [](T& s, int v) { s.type = v; })
        .template receive<geo::Coordinate>("centerCoord", [](T& s, geo::Coordinate c) { s.setCenterCoord(c); })
        .template receive<std::string>("locations", [](T& s, std::string v) { s.locations = std::move(v); })
        .template receive<core::Date>("waypointDate",
                                      [](T& s, core::Date d) {
                                          // The context has to be there before the day is put into
                                          // it. Key 0 is the one checkInHotel names to the stay
                                          // editor for its check-in date.
                                          s.prepareSetting();
                                          s.context->setObejct(ui::Value(d), 0);
                                      })
        .template receive<std::shared_ptr<OstraSearchPOIDelegate>>(
            "delegate", [](T& s, std::shared_ptr<OstraSearchPOIDelegate> d) { s.fallbackDelegate = d; });
}

void OstraSearchPOIViewController::registerClasses() {
    registerPoiSearchNib();
    registerKeys<OstraSearchPOIViewController>(kClassName);
    registerKeys<RLSearchPOIViewController>(RLSearchPOIViewController::kClassName);
}

// ---- Prefill ----

void OstraSearchPOIViewController::setCenterCoord(geo::Coordinate coordinate) {
    // An invalid coordinate is stored as well; the paths then leave latitude and longitude out.
    centerCoord_ = coordinate;
    if (geo::CoordinateIsValid(centerCoord_)) sortPrefilledPOIS();
}

// Centre and prefill may be set in either order: both setters sort, and the later one finds both
// values in place. The new list replaces the old one.
void OstraSearchPOIViewController::setPrefilledResults(std::vector<std::shared_ptr<OstraPOI>> pois) {
    prefilledResults_ = std::move(pois);
    if (geo::CoordinateIsValid(centerCoord_)) sortPrefilledPOIS();
}

// Takes the places of exactly this type in waypoint order, so type 0 does not mean every type
// here, unlike in RLSearchPOIViewController.
void OstraSearchPOIViewController::prefillResultsFromTrip(const OstraTrip& trip) {
    std::vector<std::shared_ptr<OstraPOI>> found;
    std::set<uint64_t> ids;
    for (const auto& point : trip.points) {
        auto poi = point ? point->poi() : nullptr;
        // The insert stands last in the condition, so an id is marked as seen only when its place
        // is taken.
        if (poi && poi->type == type && ids.insert(poi->id).second) found.push_back(poi);
    }
    setPrefilledResults(std::move(found));
}

void RLSearchPOIViewController::prefillResultsFromTrip(const OstraTrip& trip) {
    std::vector<std::shared_ptr<OstraPOI>> found;
    std::set<uint64_t> ids;
    for (const auto& point : trip.points) {
        auto poi = point ? point->poi() : nullptr;
        // Unverified places are left out, and type 0 lets every category through.
        if (!poi || !poi->verified || (type != 0 && poi->type != type)) continue;
        if (ids.insert(poi->id).second) found.push_back(poi);
    }
    setPrefilledResults(std::move(found));
}

void OstraSearchPOIViewController::prefillExistingHotelsFrom(const OstraTrip& trip) {
    std::vector<std::shared_ptr<OstraPOI>> found;
    std::set<std::string> names;
    for (const auto& stay : trip.sleeps) {
        // Hotels are told apart by name, not by id as waypoints are: active stays at A, B and A
        // give A and B, with the place of the first A.
        if (stay && stay->isActive && stay->hotel && names.insert(stay->hotel->name).second)
            found.push_back(stay->hotel);
    }
    setPrefilledResults(std::move(found));
}

void OstraSearchPOIViewController::sortPrefilledPOIS() {
    if (!geo::CoordinateIsValid(centerCoord_)) return;
    const geo::Coordinate centre = centerCoord_;
    // A strict order (the old comparison said "after" both ways on ties).
    std::stable_sort(prefilledResults_.begin(), prefilledResults_.end(),
                     [centre](const std::shared_ptr<OstraPOI>& a, const std::shared_ptr<OstraPOI>& b) {
                         // Places without a valid coordinate, null ones included, go to the end.
                         // They tie with each other, so the stable sort leaves them in the order
                         // they had.
                         const bool aValid = a && geo::CoordinateIsValid(a->coord);
                         const bool bValid = b && geo::CoordinateIsValid(b->coord);
                         if (aValid != bValid) return aValid;
                         if (!aValid) return false;
                         return geo::distanceBetween(centre, a->coord) < geo::distanceBetween(centre, b->coord);
                     });
}

// Repeats matter only without a keyword, when the prefilled places are listed ahead of the answer.
// With a keyword the answer stands alone, and dropping a prefilled place from it would hide a
// match.
bool OstraSearchPOIViewController::shoudRemoveRepeatPois(const std::optional<std::string>& keyword) {
    return !keyword || keyword->empty();
}

// Looks at the key of the last answer, not at the text being typed, so the add row offers the name
// that was really searched for.
bool OstraSearchPOIViewController::hasKeyword() const { return !poiKeywordIsEmpty(currentSearchKey_); }

// ---- Requests ----

std::string OstraSearchPOIViewController::escapedLocations() const {
    return locations.empty() ? "" : "&locations=" + core::percentEscapeQueryValue(locations);
}

// The keyword arrives already percent-escaped and goes in as it is; escaping it again would turn
// "%20" into "%2520". The nearby endpoint serves only a valid centre without a keyword; with a
// keyword the centre is just passed along.
std::string OstraSearchPOIViewController::firstPagePath(const std::string& keyword) const {
    const bool centre = geo::CoordinateIsValid(centerCoord_);
    std::string path;
    if (centre && keyword.empty())
        path = core::format("place/pois/nearby/?keyword=%@&category=%d&latitude=%f&longitude=%f&count=%d", keyword, type,
                            centerCoord_.latitude, centerCoord_.longitude, kPageSize);
    else if (centre)
        path = core::format("place/pois/?keyword=%@&category=%d&count=%d&latitude=%f&longitude=%f", keyword, type,
                            kPageSize, centerCoord_.latitude, centerCoord_.longitude);
    else
        path = core::format("place/pois/?keyword=%@&category=%d&count=%d", keyword, type, kPageSize);
    return path + escapedLocations();
}

// Must choose the endpoint by the same test as firstPagePath, because start counts places within
// that one query.
std::string OstraSearchPOIViewController::nextPagePath(const std::string& keyword, int start) const {
    const bool centre = geo::CoordinateIsValid(centerCoord_);
    std::string path =
        core::format(centre && keyword.empty() ? "place/pois/nearby/?keyword=%@&category=%d&start=%d&count=%d"
                                               : "place/pois/?keyword=%@&category=%d&start=%d&count=%d",
                     keyword, type, start, kPageSize);
    // The centre again: without it a later page would page another query.
    if (centre) path += core::format("&latitude=%f&longitude=%f", centerCoord_.latitude, centerCoord_.longitude);
    return path + escapedLocations();
}

// Type 0 leaves the parameter out, where the base class would send category=0; type 10 gives
// "&category=10".
std::string RLSearchPOIViewController::categoryParameter() const {
    return type != 0 ? core::format("&category=%d", type) : std::string();
}

std::string RLSearchPOIViewController::firstPagePath(const std::string& keyword) const {
    const geo::Coordinate c = centerCoord();
    const bool centre = geo::CoordinateIsValid(c);
    const std::string category = categoryParameter();
    std::string path;
    if (centre && keyword.empty())
        path = core::format("place/pois/nearby/?keyword=%@%@&latitude=%f&longitude=%f&count=%d", keyword, category,
                            c.latitude, c.longitude, kPageSize);
    else if (centre)
        path = core::format("place/pois/?keyword=%@%@&count=%d&latitude=%f&longitude=%f", keyword, category, kPageSize,
                            c.latitude, c.longitude);
    else
        path = core::format("place/pois/?keyword=%@%@&count=%d", keyword, category, kPageSize);
    if (!locations.empty()) path += "&locations=" + core::percentEscapeQueryValue(locations);
    if (targetTrip) path += core::format("&trip_id=%llu", static_cast<unsigned long long>(targetTrip->travelId));
    return path;
}

std::string RLSearchPOIViewController::nextPagePath(const std::string& keyword, int start) const {
    const geo::Coordinate c = centerCoord();
    const bool centre = geo::CoordinateIsValid(c);
    std::string path = core::format(centre && keyword.empty() ? "place/pois/nearby/?keyword=%@%@&start=%d&count=%d"
                                                              : "place/pois/?keyword=%@%@&start=%d&count=%d",
                                    keyword, categoryParameter(), start, kPageSize);
    if (centre) path += core::format("&latitude=%f&longitude=%f", c.latitude, c.longitude);
    if (!locations.empty()) path += "&locations=" + core::percentEscapeQueryValue(locations);
    return path;
}

void OstraSearchPOIViewController::search() {
    RL_ASSERT_MAIN_THREAD();
    if (accessor()) accessor()->cancelAllRequests();
    // With no result the table has no section, so the old list cannot be chosen from once it
    // reloads, and a screen that reappears before the answer searches again.
    result_.reset();
    currentSearchKey_ = std::string();
    std::string raw = field ? field->text() : "";
    if (raw.empty() && field) field->setText("");
    // The first answer brings the count to 1 either way: an empty keyword equals the key set above
    // and counts up from 0, any other keyword differs from it and sets 1.
    loadedPageCount_ = 0;
    // The path gets the escaped keyword, the request the raw one, which later names the add row
    // and is compared with the key before.
    startPage(firstPagePath(core::percentEscapeQueryValue(raw)), raw, true);
}

void OstraSearchPOIViewController::doSearch() {
    // Success, failure and cancellation each take this indicator down again.
    showWVProgressHUD();
    search();
}

void OstraSearchPOIViewController::loadMore() {
    RL_ASSERT_MAIN_THREAD();
    if (accessor()) accessor()->cancelAllRequests();
    // Pages the query that was answered, not the field's text, which may have been edited since.
    const std::string key = currentSearchKey_.value_or("");
    // After two loaded pages start is 2 * kPageSize, the first place of the third page, as the
    // server counts from 0.
    startPage(nextPagePath(core::percentEscapeQueryValue(key), loadedPageCount_ * kPageSize), key, false);
}

void OstraSearchPOIViewController::startPage(const std::string& path, const std::string& rawKey, bool firstPage) {
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), path));
    // The key travels with the request, so succeedCallback can tell a further page of the same
    // search from the start of another.
    request->userinfo = Json{{"key", rawKey}};
    // Only a first page carries a message for a network failure; a later one leaves the list
    // already shown without it.
    request->networkErrorMessage = firstPage ? std::optional<std::string>("ERROR_NETWORK_FAIL_3") : std::nullopt;
    request->disableCache = true;
    // An answer to another key would make succeedCallback drop the list, so whatever still runs is
    // cancelled before the new request starts.
    if (accessor()) accessor()->cancelAllRequests();
    startAsyncRequest(request);
}

void OstraSearchPOIViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                   std::shared_ptr<OstraResponse> response) {
    hideWVProgressHUD();
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    const Json* answer = json ? json->responseJSON() : nullptr;
    // An answer that is no JSON object is read as one without places, so result_ is still set and
    // the search counts as answered.
    const Json empty = Json::object();
    const Json& dict = answer && answer->is_object() ? *answer : empty;
    const Json* moreValue = dict.contains("more") ? &dict["more"] : nullptr;
    const Json* items = dict.contains("items") ? &dict["items"] : nullptr;
    // A page that cannot be read has no next page either.
    more_ = items && items->is_array() && moreValue && moreValue->is_boolean() && moreValue->get<bool>();
    std::vector<std::shared_ptr<OstraPOI>> page;
    for (const auto& item : core::arrayValue(dict, "items")) {
        if (!item.is_object()) continue;
        // An entry that gives no place, or one acceptsPoi turns down, is skipped without losing
        // the rest of the page. What gets into the page is therefore never null.
        if (auto poi = OstraPOI::poiFromDict(item); poi && acceptsPoi(*poi)) page.push_back(std::move(poi));
    }
    const std::string key = request ? core::stringValue(request->userinfo, "key") : "";
    if (currentSearchKey_ && *currentSearchKey_ == key) {
        // Counts pages, not rows, so skipped and repeated places do not shift the start of the
        // next page.
        ++loadedPageCount_;
    } else {
        // Another keyword: dropping the list here sends the page down the first-page branches
        // below.
        result_.reset();
        loadedPageCount_ = 1;
    }
    if (shoudRemoveRepeatPois(key)) {
        std::set<uint64_t> known;
        for (const auto& poi : prefilledResults_)
            if (poi) known.insert(poi->id);
        // A place already in the prefilled part is taken out of the page, so it keeps its spot at
        // the top and is not listed twice.
        std::erase_if(page, [&known](const std::shared_ptr<OstraPOI>& poi) { return known.count(poi->id) > 0; });
    }
    // A set result_ means a later page, which is appended. Otherwise the list begins here: with 3
    // prefilled places and a page of 20 that repeats one of them, an empty keyword gives 3 + 19 =
    // 22 rows.
    if (result_) {
        result_->insert(result_->end(), page.begin(), page.end());
    } else if (shoudRemoveRepeatPois(key)) {
        // A copy, so the prefilled places are still there for the next search without a keyword.
        result_ = prefilledResults_;
        result_->insert(result_->end(), page.begin(), page.end());
    } else {
        result_ = std::move(page);
    }
    // Stored only now, because the comparison above needs the key of the answer before.
    currentSearchKey_ = key;
    // Found nothing: the field takes the keyboard back, while it is on screen.
    if (result_->empty() && field && field->window()) field->becomeFirstResponder();
    if (moreCell) moreCell->stopLoading();
}

void OstraSearchPOIViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                std::shared_ptr<OstraResponse>) {
    hideWVProgressHUD();
}

void OstraSearchPOIViewController::cancelCallback(std::shared_ptr<OstraRequest>) { hideWVProgressHUD(); }

void OstraSearchPOIViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (table) table->reloadData();
}

// ---- Life cycle and location ----

void OstraSearchPOIViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // One cell kept by the screen and not dequeued: the scroll handlers look for this very object
    // among the visible cells and ask it whether it is loading.
    moreCell = OstraMoreCell::create();
    if (auto trip = std::exchange(pendingPrefill_, nullptr)) prefillResultsFromTrip(*trip);
    // Runs second and replaces the list, so the hotels win when both trips are pending. The
    // exchange empties the slot, so each trip is used once.
    if (auto trip = std::exchange(pendingHotelPrefill_, nullptr)) prefillExistingHotelsFrom(*trip);
    auto self = sharedAs<OstraSearchPOIViewController>();
    if (field) {
        field->placeholder = poiSearchPlaceholder(type);
        field->setDelegate(self);
    }
    if (table) {
        table->setDataSource(self);
        table->setDelegate(self);
        // Results stay within reach while a name is typed.
        KeyboardInset::keepLastRowAboveKeyboard(table);
    }
    navigationItem()->setRightBarButtonItem(nullptr);
    navigationItem()->setTitleView(searchView);
}

void RLSearchPOIViewController::viewDidLoad() {
    OstraSearchPOIViewController::viewDidLoad();
    // A category's own words ("Search hotels"); every kind otherwise.
    if (field && field->placeholder.empty()) field->placeholder = core::localized("POI_SEARCH_SITE");
}

void OstraSearchPOIViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // Coming back from a screen opened on top keeps the list and its pages instead of searching
    // again.
    if (result_) return;
    if (geo::CoordinateIsValid(centerCoord_)) {
        search();
        return;
    }
    // Set before the listener is added: a report given during addListener would otherwise be
    // ignored by locationManager.
    listening_ = true;
    showWVProgressHUD();
    RoamlightLocationManager::sharedInstance()->addListener(sharedAs<OstraSearchPOIViewController>());
}

void OstraSearchPOIViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // Opened over a keyboard that is still up.
    KeyboardInset::fitNow(table);
}

void OstraSearchPOIViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    // A screen left while still waiting has no result_, so its next appearance starts the wait
    // again.
    stopListening();
}

void OstraSearchPOIViewController::stopListening() {
    // The flag lets this be called whether or not a wait is on; only the first call after a start
    // removes the listener.
    if (!listening_) return;
    listening_ = false;
    RoamlightLocationManager::sharedInstance()->removeListener(sharedAs<OstraSearchPOIViewController>());
}

void OstraSearchPOIViewController::locationManager(RoamlightLocationManager&, const geo::Location& updateLocation) {
    if (!listening_) return;
    // The position is converted before it becomes the centre, since the prefill order and the
    // request both use it. Setting it comes before the search, whose path reads it.
    setCenterCoord(MarsCoordinateFromWGS84(updateLocation.coordinate));
    search();
    // One report is enough: a further one would start the search over and throw away the list.
    stopListening();
}

void OstraSearchPOIViewController::locationManagerUpdateFailed(RoamlightLocationManager&) {
    if (!listening_) return;
    // Searches all the same; without a valid centre the path simply carries no position.
    search();
    stopListening();
}

bool OstraSearchPOIViewController::textFieldShouldReturn(ui::TextField& textField) {
    // The keyboard goes first so the results have room; succeedCallback brings it back when
    // nothing was found.
    textField.resignFirstResponder();
    if (isViewLoaded()) (void)view()->endEditing(true);
    doSearch();
    return true;
}

// ---- Table ----

int OstraSearchPOIViewController::poiCount() const { return result_ ? static_cast<int>(result_->size()) : 0; }

int OstraSearchPOIViewController::numberOfSectionsInTableView(ui::TableView&) { return result_ ? 1 : 0; }

int OstraSearchPOIViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (!result_) return 0;
    // With 20 places, a keyword and a further page there are 22 rows: 0 to 19 are places, 20 is
    // the add row and 21 the more row. Height, cell and selection have to follow this same order.
    return poiCount() + (hasKeyword() ? 1 : 0) + (more_ ? 1 : 0);
}

std::optional<double> OstraSearchPOIViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < poiCount()) return OstraPOICell::kHeight;
    // Without a keyword the row right after the places is the more row, so the index alone does
    // not decide.
    if (path.row == poiCount() && hasKeyword()) return OstraNewPOICell::height();
    return OstraMoreCell::height();
}

std::shared_ptr<ui::TableViewCell> OstraSearchPOIViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       const ui::IndexPath& path) {
    const int n = poiCount();
    if (path.row >= 0 && path.row < n) {
        auto cell = std::dynamic_pointer_cast<OstraPOICell>(tableView.dequeueReusableCellWithIdentifier(kPoiRowIdentifier));
        if (!cell) cell = OstraPOICell::create(kPoiRowIdentifier);
        cell->setPoi((*result_)[static_cast<size_t>(path.row)]);
        return cell;
    }
    if (path.row == n && hasKeyword()) {
        auto cell =
            std::dynamic_pointer_cast<OstraNewPOICell>(tableView.dequeueReusableCellWithIdentifier(kNewPoiRowIdentifier));
        if (!cell) {
            cell = OstraNewPOICell::create(kNewPoiRowIdentifier);
            // The type is given once, when the cell is made; the name changes with each search and
            // is set on every use.
            cell->setPoiType(type);
        }
        cell->setPoiName(currentSearchKey_.value_or(""));
        cell->update();
        // "Nothing found" above the add row only when no row above it was found.
        cell->notFoundLabel->setHidden(n > 0);
        return cell;
    }
    return moreCell;
}

// A tap on the more row does nothing; further pages are loaded by dragging past the end.
void OstraSearchPOIViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    RL_ASSERT_MAIN_THREAD();
    const int n = poiCount();
    if (path.row >= 0 && path.row < n) {
        choosePoi((*result_)[static_cast<size_t>(path.row)]);
    } else if (path.row == n && hasKeyword()) {
        openNewPoi();
    }
}

namespace {

// What the table lacks below its last row (negative: dragged past the end).
double poiSearchSpaceBelow(const ui::ScrollView& list) {
    // A list 1000 high, scrolled to 600 in a frame of 416, gives 1000 - 600 - 416 = -16: its end
    // stands 16 points above the frame's bottom.
    return list.contentSize().height - list.contentOffset().y - list.frame().size.height;
}

bool poiSearchShows(ui::TableView& table, const std::shared_ptr<ui::TableViewCell>& cell) {
    if (!cell) return false;
    const auto visible = table.visibleCells();
    return std::find(visible.begin(), visible.end(), cell) != visible.end();
}

}  // namespace

void OstraSearchPOIViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // Loading needs a release with the end at least one point above the bottom, so merely resting
    // at the last row starts nothing.
    if (!table || !more_ || poiSearchSpaceBelow(scrollView) > -1) return;
    // While a page is loading another pull is ignored, as loadMore would cancel the running
    // request and ask for the same page again.
    if (!poiSearchShows(*table, moreCell) || moreCell->isLoading()) return;
    loadMore();
    moreCell->click();
}

void OstraSearchPOIViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!table) return;
    const double d = poiSearchSpaceBelow(scrollView);
    if (d > 0 || !poiSearchShows(*table, moreCell)) return;
    // At -16 the cell prompts; between -15.5 and 0 the prompt is taken back, so pulling out and
    // easing off switches it both ways.
    if (d <= -15.5)
        moreCell->prompt();
    else
        moreCell->stopPrompt();
}

// ---- Choices ----

void OstraSearchPOIViewController::handBack(const std::shared_ptr<OstraPOI>& poi) {
    auto below = std::dynamic_pointer_cast<OstraSearchPOIDelegate>(parentController());
    // The delegate received by key is asked only when the screen below takes no places itself. It
    // is held weakly, and with neither of them the choice has no effect and this screen stays.
    if (!below) below = fallbackDelegate.lock();
    if (!below) return;
    // The receiver is told while this screen is still on the stack, so it has the place before it
    // comes back into view.
    below->didSelectPOI(poi);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OstraSearchPOIViewController::checkInHotel(const std::shared_ptr<OstraPOI>& hotel) {
    // Only a carrier of the trip, the hotel and the context: its checkInHotel builds and pushes
    // the editor that is shown.
    auto starter = RLRemoteSleepViewController::initWithDefaultView();
    starter->targetTrip = targetTrip;
    starter->poi = hotel;
    starter->context = context;
    // Key 0 holds the day received as "waypointDate". Null means that no editor was opened, so the
    // user is told here.
    if (!starter->checkInHotel(0)) showAlert("", core::localized("HOTEL_ALERT_SELECT_HOTEL"));
}

void OstraSearchPOIViewController::choosePoi(const std::shared_ptr<OstraPOI>& poi) {
    auto below = parentController();
    // A search opened from a stay editor hands the hotel back to it; opening an editor here would
    // stack a second one on the first.
    if (type == 10 && !std::dynamic_pointer_cast<OstraNewSleepViewController>(below)) {
        checkInHotel(poi);
        return;
    }
    handBack(poi);
}

void RLSearchPOIViewController::choosePoi(const std::shared_ptr<OstraPOI>& poi) {
    auto below = parentController();
    const bool fromReview = below && below->className() == "RLReviewEditViewController";
    // Asks for the place's own type, not the screen's, since a search of type 0 may list hotels
    // among other places. A hotel picked for the review screen goes back to it like any other
    // place.
    if (poi && poi->type == 10 && !std::dynamic_pointer_cast<OstraNewSleepViewController>(below) && !fromReview) {
        checkInHotel(poi);
        return;
    }
    handBack(poi);
}

namespace {

// Hands the searched name and the centre on, so the editor can start from what was looked for.
// Without a category the "type" key is left out altogether instead of being sent as 0.
void openPoiEditor(OstraSearchPOIViewController& search, std::optional<int> category) {
    std::vector<std::pair<std::string, ui::Value>> keys{{"context", ui::Value(search.context)},
                                                        {"targetTrip", ui::Value(search.targetTrip)},
                                                        {"searchCoord", ui::Value(search.centerCoord())},
                                                        {"name", ui::Value(search.currentSearchKey().value_or(""))}};
    if (category) keys.emplace_back("type", ui::Value(*category));
    auto editor = RLPlaceholderViewController::screenOrPlaceholder("OstraNewPOIViewController", keys,
                                                                   core::localized("POI_NEW_PAGE_TITLE"),
                                                                   search.className());
    if (auto nav = search.navigationController(); nav && editor) nav->pushViewController(editor, true);
}

}  // namespace

void OstraSearchPOIViewController::openNewPoi() { openPoiEditor(*this, type); }

void RLSearchPOIViewController::openNewPoi() {
    if (field && field->isFirstResponder()) field->resignFirstResponder();
    // A new place of the category looked for (a hotel from Hotel).
    openPoiEditor(*this, type != 0 ? std::optional<int>(type) : std::nullopt);
}
