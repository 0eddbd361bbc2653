// A trip's itinerary by day (trips/<id>/schedule/), worked out from what is
// stored: the flights by departure day, every night of a stay, and the
// points of interest of the waypoints, grouped under their cities. A stay
// whose hotel lies in a city visited that day goes with that city; the
// others (and points of interest without a city) stand alone. Days without
// anything are left out; a trip with none answers an empty list. Days are
// numbered from the trip's start.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "platform/core/Format.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// "yyyy-MM-dd" as a count of days, nullopt when it is not such a text.
std::optional<int> scheduleDayNumber(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return std::nullopt;
    std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!day.ok()) return std::nullopt;
    return std::chrono::sys_days{day}.time_since_epoch().count();
}

std::string scheduleDayText(int number) {
    std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::days{number}}};
    return core::format("%04d-%02d-%02d", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                        static_cast<unsigned>(day.day()));
}

struct ScheduleDay {
    Json flights = Json::array();
    std::vector<uint64_t> cities;                     // in the order first visited
    std::map<uint64_t, std::vector<uint64_t>> pois;   // city -> points of interest
    std::map<uint64_t, Json> hotels;                  // city -> stays
    std::vector<uint64_t> unlocatedPois;
    Json unlocatedHotels = Json::array();
};

// Adds `from` to `into`, keeping each city and point of interest once.
void mergeScheduleDay(ScheduleDay& into, ScheduleDay from) {
    for (auto& f : from.flights) into.flights.push_back(std::move(f));
    for (uint64_t city : from.cities)
        if (std::find(into.cities.begin(), into.cities.end(), city) == into.cities.end()) into.cities.push_back(city);
    for (auto& [city, pois] : from.pois) {
        auto& list = into.pois[city];
        for (uint64_t poi : pois)
            if (std::find(list.begin(), list.end(), poi) == list.end()) list.push_back(poi);
    }
    for (auto& [city, stays] : from.hotels)
        for (auto& stay : stays) into.hotels[city].push_back(std::move(stay));
    for (uint64_t poi : from.unlocatedPois)
        if (std::find(into.unlocatedPois.begin(), into.unlocatedPois.end(), poi) == into.unlocatedPois.end())
            into.unlocatedPois.push_back(poi);
    for (auto& stay : from.unlocatedHotels) into.unlocatedHotels.push_back(std::move(stay));
}

Json scheduleOf(Service& service, const Item& trip, const Request& req) {
    std::map<int, ScheduleDay> days;
    const auto points = visibleWaypoints(service, trip, req.userId);
    for (const auto& w : points) {
        const uint64_t poi = core::idValue(w.doc, "poi_id");
        if (poi == 0) continue;
        auto when = scheduleDayNumber(localDay(core::doubleValue(w.doc, "time"), core::stringValue(w.doc, "timezone")));
        if (!when) continue;
        ScheduleDay& day = days[*when];
        const uint64_t city = core::idValue(w.doc, "city_id");
        if (city == 0 || !service.store.item("place", city)) {
            if (std::find(day.unlocatedPois.begin(), day.unlocatedPois.end(), poi) == day.unlocatedPois.end())
                day.unlocatedPois.push_back(poi);
            continue;
        }
        if (std::find(day.cities.begin(), day.cities.end(), city) == day.cities.end()) day.cities.push_back(city);
        auto& list = day.pois[city];
        if (std::find(list.begin(), list.end(), poi) == list.end()) list.push_back(poi);
    }
    for (const auto& f : service.store.children("flight", trip.id))
        if (auto when = scheduleDayNumber(core::stringValue(f.doc, "departure_date")))
            days[*when].flights.push_back(flightDict(service, f));
    for (const auto& h : service.store.children("hotel", trip.id)) {
        auto in = scheduleDayNumber(core::stringValue(h.doc, "check_in_date"));
        auto out = scheduleDayNumber(core::stringValue(h.doc, "check_out_date"));
        if (!in) continue;
        const int last = out && *out > *in ? *out - 1 : *in;
        auto hotel = service.store.item("place", core::idValue(h.doc, "hotel_id"));
        const uint64_t city = hotel ? core::idValue(hotel->doc, "city_id") : 0;
        // A hotel counts once as a stay, not also as a point of interest,
        // wherever its moments were listed (the app's moments carry no city).
        for (int night = *in; night <= last && night - *in < 366; ++night) {
            ScheduleDay& day = days[night];
            Json stay = hotelDict(service, h, req);
            if (hotel) {
                for (auto& [listed, pois] : day.pois) std::erase(pois, hotel->id);
                std::erase(day.unlocatedPois, hotel->id);
            }
            if (city != 0 && std::find(day.cities.begin(), day.cities.end(), city) != day.cities.end())
                day.hotels[city].push_back(stay);
            else
                day.unlocatedHotels.push_back(stay);
        }
    }
    Json answer = Json::array();
    if (days.empty()) return answer;
    // Days count from the trip's start, as its page counts them, so the
    // itinerary's day N is the page's day N; what came before the start
    // (a flight out the evening before) is shown on the first day.
    // Counted from the start the trip's page answers with.
    const TripStart start = tripStart(service, trip, req.userId, &points);
    const int first = scheduleDayNumber(localDay(start.time, start.zone)).value_or(days.begin()->first);
    while (!days.empty() && days.begin()->first < first) {
        auto early = days.extract(days.begin());
        ScheduleDay& into = days[first];
        mergeScheduleDay(into, std::move(early.mapped()));
    }
    auto placeJson = [&](uint64_t id) -> Json {
        auto place = service.store.item("place", id);
        return place ? placeDict(service, *place, req.userId, req, Detail::Brief) : Json();
    };
    for (const auto& [number, day] : days) {
        Json places = Json::array();
        for (uint64_t city : day.cities) {
            Json pois = Json::array();
            if (auto found = day.pois.find(city); found != day.pois.end())
                for (uint64_t poi : found->second)
                    if (Json p = placeJson(poi); !p.is_null()) pois.push_back(p);
            auto stays = day.hotels.find(city);
            places.push_back({{"place", placeJson(city)},
                              {"pois", pois},
                              {"hotels", stays == day.hotels.end() ? Json::array() : stays->second}});
        }
        Json unlocated = Json::array();
        for (uint64_t poi : day.unlocatedPois)
            if (Json p = placeJson(poi); !p.is_null()) unlocated.push_back(p);
        answer.push_back({{"date", scheduleDayText(number)},
                          {"days", number - first + 1},
                          {"places", places},
                          {"flights", day.flights},
                          {"noloc_pois", unlocated},
                          {"noloc_hotels", day.unlocatedHotels}});
    }
    return answer;
}

}  // namespace

void addScheduleRoutes(Router& router, Service& service) {
    router.get("trips/{id}/schedule/", Access::Public, [&service](Request& req) {
        auto trip = service.store.item("trip", req.idParam(0));
        if (!trip || !canReadTrip(service, *trip, req.userId)) return Answer::error(404, kErrorNotFound, "No such trip");
        return Answer::json(scheduleOf(service, *trip, req));
    });
}

}  // namespace standin
