/*
 * Shows a trip's itinerary as a table with one section per day, and lets the user open places, go
 * back to a recorded waypoint or fix a flight's route. The schedule answer is stored in the trip,
 * and the table callbacks read the trip afresh, turning a section and row into a day's item and
 * its kind. Collapsed places are kept apart from the cells, so heights and cells are worked out
 * from the same list. Flight edits are made on a copy, sent at once, written back when the call
 * succeeds and followed by a new read of the schedule. The chosen place, day and flight are held
 * weakly between a tap and the answer to its sheet or dialog, so each must be locked and checked
 * before use.
 */
#include "app/itineraryscreen/OstraTripJourneyViewController.h"

#include <algorithm>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSDate+RLDate.h"
#include "app/category/UIFont+Gotham.h"
#include "app/itinerary/RLFlightPath.h"
#include "app/itinerary/RLUpdateFlyInfoAPICall.h"
#include "app/itinerary/RLAirport.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "app/itineraryscreen/RLFlightInputDialog.h"
#include "app/model/OstraDay.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraTripViewController.h"
#include "app/trip/TripDayHeader.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kFlyCellId = "flycell";
constexpr const char* kPlaceCellId = "placecell";
constexpr const char* kPoiCellId = "poicell";
constexpr const char* kSleepCellId = "sleepcell";
// These tags are how a reused plain cell finds its subviews again, so they must stay distinct
// within one cell.
constexpr int kJourneyNameTag = 1;
constexpr int kJourneyStayNameTag = 2;
constexpr int kJourneyPriceTag = 3;
constexpr int kJourneySeparatorTag = 4;
constexpr int kJourneyArrowTag = 5;
constexpr int kJourneyIconTag = 6;

// The item of row `row` of the day, as allPois lists it.
OstraJourneyDay::Item journeyItemAt(const OstraJourneyDay& day, int row) {
    const auto items = day.allPois();
    // A row out of range gives an empty flight pointer, which kindOfRow reads as None, so callers
    // need no range check of their own.
    if (row < 0 || static_cast<size_t>(row) >= items.size()) return std::shared_ptr<OstraFlyInfo>();
    return items[static_cast<size_t>(row)];
}

template <class T>
std::shared_ptr<T> journeyItemAs(const OstraJourneyDay::Item& item) {
    // The match is on the alternative the variant holds, not on the object's class: an item stored
    // as OstraPOI gives nullptr when asked for as OstraPlace. Callers that accept both have to try
    // both.
    if (auto held = std::get_if<std::shared_ptr<T>>(&item)) return *held;
    return nullptr;
}

// The screen that shows a place: the point-of-interest page for a point of
// interest, else the place page (placeholders while they are missing).
std::shared_ptr<ui::ViewController> journeyPlaceScreen(const std::shared_ptr<OstraPlace>& place) {
    // A null place fails this cast too and goes on to the place page with an empty title.
    if (auto poi = std::dynamic_pointer_cast<OstraPOI>(place))
        return RLPlaceholderViewController::screenOrPlaceholder("RLDestinationPOIViewController",
                                                                {{"poi", ui::Value(poi)}}, poi->name,
                                                                "OstraTripJourneyViewController");
    return RLPlaceholderViewController::screenOrPlaceholder("RLDestinationPlaceViewController",
                                                            {{"place", ui::Value(place)}}, place ? place->name : "",
                                                            "OstraTripJourneyViewController");
}

// The same place: the same object, or a place of the same kind and id (each
// day of an answer brings its own objects).
bool journeySamePlace(const std::shared_ptr<OstraPlace>& a, const std::shared_ptr<OstraPlace>& b) {
    if (a == b) return true;
    // The class is compared as well as the id, so a hotel and a plain point of interest that share
    // an id stay two places.
    if (!a || !b || std::string(a->className()) != b->className()) return false;
    const auto id = a->identifier();
    // A missing or empty id matches nothing; such places are the same only when they are the same
    // object, which the first test has settled.
    return id && !id->empty() && id == b->identifier();
}

}  // namespace

std::shared_ptr<OstraTripJourneyViewController> OstraTripJourneyViewController::initWithDefaultView() {
    return initWithNibName<OstraTripJourneyViewController>(kNibName);
}

void OstraTripJourneyViewController::registerNib() {
    // The subviews are stacked background, label, table. The label lies behind the table and can
    // be seen because viewDidLoad gives the table a clear background.
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.size.width, h = bounds.size.height - 64;
        auto view = ui::View::create({0, 0, w, h});
        auto background = ui::View::create({0, 0, w, h});
        background->setBackgroundColor(gfx::RGB(251, 247, 237));
        auto label = ui::Label::create({20, 120, w - 40, 40});
        label->textAlignment = gfx::TextAlignment::Center;
        auto table = ui::TableView::create({0, 0, w, h});
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(background);
        view->addSubview(label);
        view->addSubview(table);
        // The outlets are filled only when the owner is this screen. Otherwise they stay null,
        // which is why the other methods test them before use.
        if (auto screen = nibOwner<OstraTripJourneyViewController>(owner)) {
            screen->table = table;
            screen->noJourneyLabel = label;
            screen->backgroundView = background;
        }
        return {ui::Value(view)};
    });
}

std::shared_ptr<OstraTripJourneyViewController> OstraTripJourneyViewController::self() {
    // shared_from_this needs the screen to be owned by a shared_ptr already, so this cannot be
    // called from a constructor.
    return std::static_pointer_cast<OstraTripJourneyViewController>(shared_from_this());
}

void OstraTripJourneyViewController::setTripId(uint64_t tripId) {
    // Replaces whatever trip was set before, so nothing of an earlier trip is carried over to the
    // new id.
    trip = std::make_shared<OstraTrip>();
    trip->travelId = tripId;
}

void OstraTripJourneyViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("TRIP_ITINERARY_PAGE_TITLE"));
    if (table) {
        table->separatorColor = gfx::Color::clear();
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        table->setBackgroundColor(gfx::Color::clear());
        table->setSectionHeaderHeight(0);
        table->setSectionFooterHeight(0);
        // The inset has to be set before the offset below, which is meant to start at the inset's
        // top.
        table->setContentInset({13, 0, 0, 0});
        // Start at the top of the inset, also when the days are shown before
        // the page is on screen (opened from a stored trip).
        table->setContentOffset(table->minimumContentOffset());
        table->setDataSource(self());
        table->setDelegate(self());
    }
    if (noJourneyLabel) {
        noJourneyLabel->setFont(gfx::Font::systemFontOfSize(14));
        noJourneyLabel->textColor = gfx::RGB(101, 101, 101);
        noJourneyLabel->setText(core::localized("NO_JOURNEY"));
    }
}

// ---- Loading ----

bool OstraTripJourneyViewController::isModelLoaded() {
    // An itinerary once set (even an empty one) keeps its answer's text.
    return trip && trip->journeyJsonString.has_value();
}

void OstraTripJourneyViewController::loadModel() {
    // Runs for the first read and again after a flight update, when apiCallSucceed calls it to
    // replace the days on screen.
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    // For travelId 42 the address is the API base followed by "/trips/42/schedule/".
    auto request = requestWithUrl(
        core::format("%@/%@", ostraAPIBase(), core::format("trips/%llu/schedule/", trip->travelId)));
    // succeedCallback drops answers without this tag, so it must be set before the request starts.
    request->tag = kScheduleTag;
    startAsyncRequest(request);
}

void OstraTripJourneyViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                     std::shared_ptr<OstraResponse> response) {
    if (!request || request->tag != kScheduleTag || !trip) return;
    // A new answer starts with every place expanded. The list is emptied before the days are
    // replaced, so no collapsed entry outlives the itinerary it came from.
    collapsPlace_.clear();
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    // A response that is not JSON leaves this null and is stored as an empty list. The trip then
    // counts as loaded and the screen shows its empty text.
    const Json* answer = json ? json->responseJSON() : nullptr;
    // Anything but a list of days reads as no itinerary at all.
    trip->setItineraryWithJSON(answer ? *answer : Json::array());
}

void OstraTripJourneyViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // The label and the background belong to the empty state and are hidden together once there is
    // at least one day. The table is reloaded either way, so old rows go when the new answer has
    // no days.
    const bool hasDays = trip && !trip->itineraries.empty();
    if (noJourneyLabel) noJourneyLabel->setHidden(hasDays);
    if (backgroundView) backgroundView->setHidden(!hasDays);
    if (table) table->reloadData();
}

void OstraTripJourneyViewController::unload_and_dealoc() {
    // The call may still be running. Its delegate is cleared before the base class tears the
    // screen down, so a late answer is not delivered here.
    if (updateFlyAPICall_) updateFlyAPICall_->delegate.reset();
    OstraViewControllerBase::unload_and_dealoc();
}

// ---- Rows ----

std::shared_ptr<OstraJourneyDay> OstraTripJourneyViewController::dayAt(int section) const {
    // The sign is tested before the cast, because a negative section cast to size_t would become a
    // huge index.
    if (!trip || section < 0 || static_cast<size_t>(section) >= trip->itineraries.size()) return nullptr;
    return trip->itineraries[static_cast<size_t>(section)];
}

OstraTripJourneyViewController::RowKind OstraTripJourneyViewController::kindOfRow(const OstraJourneyDay& day,
                                                                                  int row) const {
    // A null pointer inside the item fails all four tests below, so a null item and a row out of
    // range both end as None, with height 0 and an empty cell.
    const auto item = journeyItemAt(day, row);
    // A point of interest is also a place, and a hotel a point of interest: the order decides.
    if (journeyItemAs<OstraPOI>(item)) return RowKind::Poi;
    if (journeyItemAs<OstraPlace>(item)) return RowKind::Place;
    if (journeyItemAs<OstraSleepInfo>(item)) return RowKind::Sleep;
    if (journeyItemAs<OstraFlyInfo>(item)) return RowKind::Flight;
    return RowKind::None;
}

bool OstraTripJourneyViewController::isLastRowOfDay(const OstraJourneyDay& day, int row) const {
    // On an empty day the count is 0 and the comparison is with -1, so no real row is taken for
    // the last one.
    const int count = static_cast<int>(day.allPois().size());
    return row == count - 1;
}

bool OstraTripJourneyViewController::isCollapsed(const std::shared_ptr<OstraPlace>& place) const {
    // Compares by kind and id, so collapsing a place on one day also collapses it on other days
    // that list it.
    return std::any_of(collapsPlace_.begin(), collapsPlace_.end(),
                       [&](const auto& kept) { return journeySamePlace(kept, place); });
}

bool OstraTripJourneyViewController::isOwner() const {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // Any missing part, whether the sign-in, the user or the trip's own user, means not the owner,
    // and new flight cells are then not editable.
    if (!OstraModel::hasSignedInUser() || !user || !trip || !trip->userInfo) return false;
    return user->userId == trip->userInfo->userId;
}

int OstraTripJourneyViewController::numberOfSectionsInTableView(ui::TableView&) {
    return trip ? static_cast<int>(trip->itineraries.size()) : 0;
}

int OstraTripJourneyViewController::numberOfRowsInSection(ui::TableView&, int section) {
    auto day = dayAt(section);
    return day ? static_cast<int>(day->allPois().size()) : 0;
}

std::optional<double> OstraTripJourneyViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& path) {
    auto day = dayAt(path.section);
    if (!day) return 0.0;
    switch (kindOfRow(*day, path.row)) {
    case RowKind::Flight:
        return OstraFlyCell::height() - 1;
    case RowKind::Place: {
        const auto place = journeyItemAs<OstraPlace>(journeyItemAt(*day, path.row));
        // Places come straight after the flights in allPois, so taking off the number of flights
        // gives the index into places, pois and sleeps. With 2 flights, row 3 is place 1. The
        // subtraction cannot go below zero while that order holds, since a Place row is never
        // among the flights.
        const size_t p = static_cast<size_t>(path.row) - day->flights.size();
        const bool expand = !isCollapsed(place);
        // The shared empty lists let both arms of the conditionals below refer to an existing
        // list, so none has to be copied just to measure a row. They also cover a day whose pois
        // or sleeps list is shorter than its places.
        static const std::vector<std::shared_ptr<OstraPOI>> noPois;
        static const std::vector<std::shared_ptr<OstraSleepInfo>> noSleeps;
        return OstraJourneyCell::heightForPlace(place, p < day->pois.size() ? day->pois[p] : noPois,
                                                p < day->sleeps.size() ? day->sleeps[p] : noSleeps, expand) -
               1;
    }
    case RowKind::Poi:
    case RowKind::Sleep:
        return isLastRowOfDay(*day, path.row) ? 60.0 : 41.0;
    case RowKind::None:
        break;
    }
    return 0.0;
}

std::shared_ptr<ui::TableViewCell> OstraTripJourneyViewController::plainCell(ui::TableView& table,
                                                                             const std::string& identifier) {
    // A reused cell comes back with the content of its former row. cellForRowAtIndexPath must
    // therefore set or clear everything that varies, including hidden states and frames.
    if (auto cell = table.dequeueReusableCellWithIdentifier(identifier)) return cell;
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(gfx::Color::clear());
    auto content = cell->contentView();
    content->addSubview(journey::filled({40, 0, 266, 41}, gfx::Color::white()));
    auto separator = journey::filled({52, 40, 242, 1}, journey::kRuleGrey);
    separator->tag = kJourneySeparatorTag;
    content->addSubview(separator);
    auto icon = ui::ImageView::create({52, 10, 21, 21});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon->tag = kJourneyIconTag;
    content->addSubview(icon);
    auto arrow = ui::ImageView::create({282, 14, 6, 9});
    arrow->setImage(ui::imageNamed("accessory_s.png"));
    arrow->setContentMode(ui::ContentMode::Center);
    arrow->tag = kJourneyArrowTag;
    arrow->accessibilityLabel = "accessory_s";
    content->addSubview(arrow);
    // Only point-of-interest cells get a lasting name label. Stay rows have theirs rebuilt for
    // each row, because its position depends on whether a price is shown.
    if (identifier == kPoiCellId) {
        auto name = journey::nameLabel({84, 10, 200, 20}, "", 14);
        name->tag = kJourneyNameTag;
        content->addSubview(name);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> OstraTripJourneyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
    auto day = dayAt(path.section);
    if (!day) return ui::TableViewCell::create();
    const auto item = journeyItemAt(*day, path.row);
    switch (kindOfRow(*day, path.row)) {
    case RowKind::Flight: {
        auto cell = std::dynamic_pointer_cast<OstraFlyCell>(table.dequeueReusableCellWithIdentifier(kFlyCellId));
        if (!cell) {
            cell = OstraFlyCell::create(kFlyCellId);
            cell->delegate = self();
            cell->editable = isOwner();
        }
        cell->showFlyInfo(journeyItemAs<OstraFlyInfo>(item));
        return cell;
    }
    case RowKind::Place: {
        auto cell = std::dynamic_pointer_cast<OstraJourneyCell>(table.dequeueReusableCellWithIdentifier(kPlaceCellId));
        if (!cell) {
            cell = OstraJourneyCell::create(kPlaceCellId);
            cell->delegate = self();
        }
        const auto place = journeyItemAs<OstraPlace>(item);
        // The same arithmetic as in heightForRowAtIndexPath. The two must agree, or a cell would
        // be filled with other lists than its height was measured for.
        const size_t p = static_cast<size_t>(path.row) - day->flights.size();
        cell->day = day;
        cell->expand = !isCollapsed(place);
        cell->place = place;
        cell->poiList = p < day->pois.size() ? day->pois[p] : std::vector<std::shared_ptr<OstraPOI>>{};
        cell->sleepList = p < day->sleeps.size() ? day->sleeps[p] : std::vector<std::shared_ptr<OstraSleepInfo>>{};
        // render comes last, after the day, place, lists and expand state are set, so that it does
        // not draw what the reused cell held before.
        cell->render();
        return cell;
    }
    case RowKind::Poi:
    case RowKind::Sleep: {
        const bool isPoi = kindOfRow(*day, path.row) == RowKind::Poi;
        auto cell = plainCell(table, isPoi ? kPoiCellId : kSleepCellId);
        auto content = cell->contentView();
        const bool last = isLastRowOfDay(*day, path.row);
        // Both frames end at y 41, the bottom of the white panel: 38 + 3 for the wide closing rule
        // of the day's last row, 40 + 1 for the thin inner one. Setting the frame in both cases
        // also undoes what a reused cell had.
        if (auto separator = content->viewWithTag(kJourneySeparatorTag))
            separator->setFrame(last ? ui::Rect{40, 38, 266, 3} : ui::Rect{52, 40, 242, 1});
        const auto sleep = journeyItemAs<OstraSleepInfo>(item);
        // A stay is drawn through its hotel, so icon, arrow and name work alike for both kinds. It
        // may be null, and the row then has no icon, no arrow and an empty name.
        std::shared_ptr<OstraPOI> poi = isPoi ? journeyItemAs<OstraPOI>(item) : (sleep ? sleep->hotel : nullptr);
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(content->viewWithTag(kJourneyIconTag))) {
            const auto name = poi ? poi->iconImage() : std::nullopt;
            // The image is cleared when there is no icon name, or a reused cell would keep the
            // icon of its former row.
            icon->setImage(name ? ui::imageNamed(*name) : nullptr);
        }
        // The arrow appears under the same condition that makes jumpToForDay act on a point of
        // interest: it is verified, or a waypoint was recorded for it that day. If one condition
        // changes, the other has to follow.
        if (auto arrow = content->viewWithTag(kJourneyArrowTag))
            arrow->setHidden(!(poi && (poi->verified || relatedWaypointWithPOI(poi, day))));
        if (isPoi) {
            if (auto name = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kJourneyNameTag)))
                name->setText(poi ? poi->name : "");
            return cell;
        }
        // Takes the former row's name and price out before new ones are added. Without this,
        // labels would pile up in a reused cell, and an old price would stay on a stay that has
        // none.
        for (int tag : {kJourneyStayNameTag, kJourneyPriceTag})
            while (auto old = content->viewWithTag(tag)) old->removeFromSuperview();
        const std::string name = poi ? poi->name : "";
        const auto currency = sleep ? journey::shownCurrency(*sleep) : std::nullopt;
        // With a currency to show, the name moves up from y 10 to y 3 to make room for the price
        // line below it.
        auto label = journey::nameLabel(currency ? ui::Rect{84, 3, 200, 20} : ui::Rect{84, 10, 200, 20}, name, 14);
        label->tag = kJourneyStayNameTag;
        content->addSubview(label);
        if (currency) {
            // The currency is read from the stay, so having one here means sleep is not null. A
            // missing price is passed on as empty text.
            auto price = journey::priceLine(*currency, sleep->price.value_or(""), 84, 19, 0);
            price->tag = kJourneyPriceTag;
            content->addSubview(price);
        }
        return cell;
    }
    case RowKind::None:
        break;
    }
    return ui::TableViewCell::create();
}

std::optional<double> OstraTripJourneyViewController::heightForHeaderInSection(ui::TableView&, int) { return 27.0; }

std::optional<double> OstraTripJourneyViewController::heightForFooterInSection(ui::TableView& table, int section) {
    // The last section has no footer, so the dividing line appears between days and not after the
    // final one. With 3 days, sections 0 and 1 get 25 and section 2 gets 0.
    return section + 1 == numberOfSectionsInTableView(table) ? 0.0 : 25.0;
}

std::shared_ptr<ui::View> OstraTripJourneyViewController::viewForHeaderInSection(ui::TableView&, int section) {
    static const gfx::Color cream = gfx::RGB(251, 247, 237);
    auto header = journey::filled({0, 0, 320, 34}, cream);
    // Fills the 300 points above the first header with the same cream, so that pulling the table
    // down shows no other colour there.
    if (section == 0) header->addSubview(journey::filled({0, -300, 320, 300}, cream));
    auto image = ui::ImageView::create({0, 0, 320, 34});
    image->setImage(ui::imageNamed(section == 0 ? "journey_table_header.png" : "journey_section_header.png"));
    header->addSubview(image);
    auto label = ui::Label::create({40, section == 0 ? -5.0 : -3.0, 200, 30});
    label->textColor = gfx::RGB(168, 145, 94);
    label->setBackgroundColor(gfx::Color::clear());
    std::string text;
    if (auto day = dayAt(section)) {
        std::string date;
        if (day->date) {
            // The trip's first day: a later day of another year says its year.
            auto first = dayAt(0);
            // The reference date is the first day's own date, else the trip's start date, else
            // none when there is no trip.
            const auto start = first && first->date ? first->date
                               : trip              ? std::optional<core::Date>(trip->startDate())
                                                   : std::nullopt;
            date = DateFormat::stringWithDateFormat(*day->date,
                                                    core::localized(TripDayHeader::dateFormatKey(*day->date, start)));
        }
        // A day without a date still gets its number, with an empty text in place of the date. A
        // section without a day keeps an empty title.
        text = core::format(core::localized("TripDateHeader"), day->dayIndex, date);
    }
    label->setText(text);
    label->setFont(Gotham::gothamBookWithSize(16, text));
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::View> OstraTripJourneyViewController::viewForFooterInSection(ui::TableView&, int) {
    auto footer = ui::ImageView::create({0, 0, 320, 18});
    footer->setImage(ui::imageNamed("journey_line.png"));
    footer->setContentMode(ui::ContentMode::Top);
    // The image is drawn from the top at its own size, so clipping keeps it from spilling out when
    // the footer is lower than the image.
    footer->setClipsToBounds(true);
    return footer;
}

void OstraTripJourneyViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    auto day = dayAt(path.section);
    if (!day) return;
    const auto item = journeyItemAt(*day, path.row);
    switch (kindOfRow(*day, path.row)) {
    case RowKind::Poi:
    case RowKind::Place:
        // Both types are tried because journeyItemAs matches the stored alternative exactly, and a
        // row of kind Poi gives nullptr as OstraPlace.
        jumpToForDay(journeyItemAs<OstraPlace>(item) ? journeyItemAs<OstraPlace>(item)
                                                      : std::static_pointer_cast<OstraPlace>(
                                                            journeyItemAs<OstraPOI>(item)),
                     day);
        break;
    case RowKind::Sleep:
        // A stay opens its hotel. One without a hotel does nothing, since jumpToForDay returns at
        // once on null.
        if (auto sleep = journeyItemAs<OstraSleepInfo>(item)) jumpToForDay(sleep->hotel, day);
        break;
    case RowKind::Flight:
    case RowKind::None:
        break;  // a flight row's button is inside the cell
    }
}

// ---- Day cells ----

void OstraTripJourneyViewController::journeyCellExpandToggled(OstraJourneyCell& cell) {
    RL_ASSERT_MAIN_THREAD();
    // A copy of the pointer, because the reload below may hand this cell to another row and change
    // cell.place while the place is still needed.
    const auto place = cell.place;
    auto found = std::find_if(collapsPlace_.begin(), collapsPlace_.end(),
                              [&](const auto& kept) { return journeySamePlace(kept, place); });
    // The list holds collapsed places only: finding the place means it was collapsed and is now
    // expanded, not finding it means the reverse. It must change before the reload, which asks
    // isCollapsed for the new heights and cells.
    if (found != collapsPlace_.end())
        collapsPlace_.erase(found);
    else
        collapsPlace_.push_back(place);
    if (!table || !trip) return;
    // One place object in several days keeps one state: every row of it goes.
    std::vector<ui::IndexPath> rows;
    for (size_t section = 0; section < trip->itineraries.size(); ++section) {
        const auto& day = trip->itineraries[section];
        // Turns a place index back into a row, the reverse of the subtraction used for heights and
        // cells: with 2 flights, place 1 is row 3.
        for (size_t i = 0; i < day->places.size(); ++i)
            if (journeySamePlace(day->places[i], place))
                rows.push_back({static_cast<int>(section), static_cast<int>(day->flights.size() + i)});
    }
    table->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::Fade);
}

void OstraTripJourneyViewController::jumpToForDay(const std::shared_ptr<OstraPlace>& item,
                                                 const std::shared_ptr<OstraJourneyDay>& day) {
    RL_ASSERT_MAIN_THREAD();
    if (!item) return;
    auto poi = std::dynamic_pointer_cast<OstraPOI>(item);
    // A place that is not a point of interest has no waypoint to look for, so its page opens
    // directly.
    if (!poi) {
        switchToController(journeyPlaceScreen(item), true);
        return;
    }
    // Set before any branch below, since both the sheet's answer and jumpToRelatedWaypointOfDay
    // read the choice from here. The references are weak, so a choice whose itinerary has since
    // been replaced can simply be gone.
    selectedPoi_ = poi;
    selectedDay_ = day;
    const bool related = relatedWaypointWithPOI(poi, day) != nullptr;
    if (poi->verified && related) {
        // Asks only when both targets exist. The order of the two titles is fixed by
        // actionSheetClickedButtonAtIndex, which reads 0 as the venue page and 1 as the footprint.
        auto sheet = ui::ActionSheet::create(std::nullopt, self(), core::localized("CANCEL"), std::nullopt,
                                             {core::localized("GO_VENUE_PAGE"), core::localized("GO_FOOTPRINT")});
        sheet->tag = kVenueSheetTag;
        if (!sheet->showInView(view())) core::log(core::LogLevel::kWarning, className(), "the venue sheet has no window");
    } else if (poi->verified) {
        switchToController(journeyPlaceScreen(poi), true);
    } else if (related) {
        // Not verified but recorded that day: the waypoint is the one target, so no question is
        // asked. With neither, the tap does nothing.
        jumpToRelatedWaypointOfDay(day);
    }
}

std::shared_ptr<OstraWaypoint> OstraTripJourneyViewController::relatedWaypointWithPOI(
    const std::shared_ptr<OstraPOI>& poi, const std::shared_ptr<OstraJourneyDay>& day) {
    if (!poi || !day) return nullptr;
    auto page = std::dynamic_pointer_cast<OstraTripViewController>(parentController());
    if (!page || !page->smartDaysObj()) return nullptr;
    for (const auto& grouped : page->smartDaysObj()->daysContainsWaypointsOnly(true)) {
        // The trip page groups its own day objects, so days are matched by number and places by id
        // rather than by pointer.
        if (!grouped || grouped->dayIndex != day->dayIndex) continue;
        for (const auto& waypoint : grouped->pointsWithWaypointsOnly(true)) {
            auto place = waypoint ? waypoint->poi() : nullptr;
            if (place && place->id == poi->id) return waypoint;
        }
    }
    return nullptr;
}

void OstraTripJourneyViewController::jumpToRelatedWaypointOfDay(const std::shared_ptr<OstraJourneyDay>& day) {
    // Looks the waypoint up again from the remembered point of interest, so selectedPoi_ must be
    // set first. If it has gone, the lookup gives nullptr and the screen stays.
    auto waypoint = relatedWaypointWithPOI(selectedPoi_.lock(), day);
    auto page = std::dynamic_pointer_cast<OstraTripViewController>(parentController());
    if (!page || !waypoint) return;
    // The scroll target is handed over before the pop, so the trip page already has it when it
    // comes back into view.
    page->setWaypointScrollTo(waypoint);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OstraTripJourneyViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    // Cancel is dealt with first because the stopover sheet adds it after the legs, where its
    // index would otherwise be read as one more choice.
    if (index == sheet.cancelButtonIndex) return;
    const int other = index - sheet.firstOtherButtonIndex();
    if (sheet.tag == kVenueSheetTag) {
        if (other == 0) {
            if (auto poi = selectedPoi_.lock()) switchToController(journeyPlaceScreen(poi), true);
        } else if (other == 1) {
            jumpToRelatedWaypointOfDay(selectedDay_.lock());
        }
        return;
    }
    if (sheet.tag != kStopoverSheetTag) return;
    auto fly = editingFly_.lock();
    if (!fly) return;
    const auto legs = fly->generatedPath();
    // The legs are generated anew here and the button number is used as their index, so
    // generatedPath must give the same order as when the titles were made. The check covers a list
    // that has become shorter.
    if (other < 0 || static_cast<size_t>(other) >= legs.size()) return;
    // The chosen leg's airports go into a copy; the flight on screen takes them over in
    // apiCallSucceed, once the update has gone through.
    auto copy = std::dynamic_pointer_cast<OstraFlyInfo>(fly->copy());
    if (!copy || !copy->flightInfo) return;
    copy->flightInfo->departureAirport = legs[static_cast<size_t>(other)]->departureAirport;
    copy->flightInfo->arrivalAirport = legs[static_cast<size_t>(other)]->arrivalAirport;
    startUpdate(copy);
}

// ---- Flights ----

void OstraTripJourneyViewController::addFlightInfo(const std::shared_ptr<OstraFlyInfo>& fly) {
    RL_ASSERT_MAIN_THREAD();
    editingFly_ = fly;
    auto dialog = RLFlightInputDialog::create();
    if (!dialog) return;
    // The dialog keeps this action, so it captures the screen weakly: an open dialog does not keep
    // the screen alive, and confirming after the screen or the flight has gone does nothing.
    std::weak_ptr<OstraTripJourneyViewController> weak = self();
    dialog->confirmAction = [weak](RLFlightInputDialog& input) {
        auto screen = weak.lock();
        auto editing = screen ? screen->editingFly_.lock() : nullptr;
        if (!editing) return;
        auto copy = std::dynamic_pointer_cast<OstraFlyInfo>(editing->copy());
        if (!copy || !copy->flightInfo) return;
        // A city name is written only where the flight already has that airport; a missing one is
        // not created, so its text is dropped.
        if (copy->flightInfo->departureAirport)
            copy->flightInfo->departureAirport->cityName = input.departureField->text();
        if (copy->flightInfo->arrivalAirport) copy->flightInfo->arrivalAirport->cityName = input.arrivalField->text();
        screen->startUpdate(copy);
    };
    dialog->showInView(view());
}

void OstraTripJourneyViewController::chooseFlightStopover(const std::shared_ptr<OstraFlyInfo>& fly) {
    RL_ASSERT_MAIN_THREAD();
    editingFly_ = fly;
    if (!fly) return;
    std::vector<std::string> titles;
    // A null leg still adds an empty title, which keeps button numbers in step with leg indexes.
    for (const auto& leg : fly->generatedPath()) titles.push_back(leg ? leg->description() : "");
    auto sheet = ui::ActionSheet::create(std::nullopt, self(), std::nullopt, std::nullopt, titles);
    // Cancel is added after the legs and its index recorded by hand, since none was given when the
    // sheet was made.
    sheet->cancelButtonIndex = sheet->addButtonWithTitle(core::localized("CANCEL"));
    sheet->tag = kStopoverSheetTag;
    if (!sheet->showInView(view())) core::log(core::LogLevel::kWarning, className(), "the stopover sheet has no window");
}

void OstraTripJourneyViewController::startUpdate(const std::shared_ptr<OstraFlyInfo>& copy) {
    // Detaches an earlier call that may still be running, so that its answer cannot be taken for
    // that of the new one.
    if (updateFlyAPICall_) updateFlyAPICall_->delegate.reset();
    updateFlyAPICall_ = OstraAPICall::create<RLUpdateFlyInfoAPICall>();
    updateFlyAPICall_->delegate = std::static_pointer_cast<OstraAPICallDelegate>(self());
    // The delegate and the flight have to be in place before call() runs. The progress display
    // stays until apiCallSucceed or apiCallFailed hides it.
    updateFlyAPICall_->fly = copy;
    showWVProgressHUD();
    updateFlyAPICall_->call();
}

void OstraTripJourneyViewController::apiCallSucceed(std::shared_ptr<OstraAPICall> call) {
    auto update = std::dynamic_pointer_cast<RLUpdateFlyInfoAPICall>(call);
    auto editing = editingFly_.lock();
    // The write-back is skipped when the edited flight has gone in the meantime, for example
    // because the itinerary was replaced. The schedule is read again all the same.
    if (update && update->fly && update->fly->flightInfo && editing && editing->flightInfo) {
        editing->flightInfo->departureAirport = update->fly->flightInfo->departureAirport;
        editing->flightInfo->arrivalAirport = update->fly->flightInfo->arrivalAirport;
    }
    hideWVProgressHUD();
    // Reading the schedule again replaces the days, and through succeedCallback it also expands
    // every place.
    loadModel();
}

// After a failure the schedule is not read again and no airports are written back; the error code
// is not used.
void OstraTripJourneyViewController::apiCallFailed(std::shared_ptr<OstraAPICall>, int) { hideWVProgressHUD(); }
