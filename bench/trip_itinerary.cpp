// The itinerary screen over a 60-day schedule (10 places a day, 5 points of
// interest each, a flight and a stay every day). Each row times its baseline
// in the same iterations and reports `ratio` = work / baseline:
//   schedule - the schedule answer's text to the trip's days
//              (setItineraryWithJSON), against the bare JSON parse of that text;
//   rows     - laying out every row of the screen's table (heights asked, the
//              visible rows made) against a bare table of as many rows of one
//              fixed height.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/itineraryscreen/ItineraryScreens.h"
#include "app/itineraryscreen/OstraTripJourneyViewController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/TripClasses.h"
#include "bench/FixedRows.h"
#include "bench/ItineraryWindow.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

const std::string& scheduleText() {
    static const std::string text = [] {
        Json days = Json::array();
        uint64_t id = 1000;
        for (int d = 0; d < 60; ++d) {
            Json places = Json::array();
            for (int p = 0; p < 10; ++p) {
                Json pois = Json::array();
                for (int i = 0; i < 5; ++i)
                    pois.push_back({{"id", ++id}, {"name", "Sight " + std::to_string(id)}, {"type", 5},
                                    {"category", 11}, {"verified", i % 2 == 0}});
                places.push_back({{"place", {{"id", 100 + p}, {"name", "City " + std::to_string(p)}, {"type", 3}}},
                                  {"pois", pois},
                                  {"hotels", Json::array()}});
            }
            Json stay = {{"id", ++id},
                         {"fee", "180"},
                         {"currency", "CHF"},
                         {"check_in_date", "2014-06-02"},
                         {"check_out_date", "2014-06-03"},
                         {"hotel", {{"id", ++id}, {"name", "Hotel"}, {"type", 5}, {"category", 10}}}};
            Json flight = {{"id", ++id}, {"flight", "LX189"}, {"departure_date", "2014-06-01"}};
            days.push_back({{"date", "2014-06-01"},
                            {"days", d + 1},
                            {"places", places},
                            {"flights", Json::array({flight})},
                            {"noloc_pois", Json::array()},
                            {"noloc_hotels", Json::array({stay})}});
        }
        return days.dump();
    }();
    return text;
}

std::shared_ptr<OstraJsonResponse> responseOf(const std::string& text) {
    auto response = OstraJsonResponse::responseWithStatusCode(200, core::Data(text.begin(), text.end()));
    response->loadJSON();
    return response;
}

// A shown itinerary screen on a phone window; answers are handed to it.
struct Stage : rlbench::ItineraryWindow {
    std::shared_ptr<OstraTripJourneyViewController> screen;

    Stage() {
        screen = OstraTripJourneyViewController::initWithDefaultView();
        screen->trip = std::make_shared<OstraTrip>();
        screen->trip->travelId = 900;
        (void)screen->view();
        rltest::drain();
    }
    void answer() {
        auto request = OstraJsonRequest::requestWithURL(core::Url::fromString("http://127.0.0.1:1/trips/900/schedule/"));
        request->tag = OstraTripJourneyViewController::kScheduleTag;
        screen->succeedCallback(request, responseOf(scheduleText()));
        screen->modelDidLoad();
    }
};

void BM_ItineraryScheduleToDays(benchmark::State& state) {
    rltest::TempHome home;
    OstraTrip trip;
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        auto parsed = core::parseJson(scheduleText());
        benchmark::DoNotOptimize(parsed->size());
        sides.baseline += secondsSince(start);
        parsed = Json();

        start = Clock::now();
        auto again = core::parseJson(scheduleText());
        trip.setItineraryWithJSON(*again);
        benchmark::DoNotOptimize(trip.itineraries.size());
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["days"] = static_cast<double>(trip.itineraries.size());
}
BENCHMARK(BM_ItineraryScheduleToDays)->Apply(ratioRow);

void BM_ItineraryLayOutAllRows(benchmark::State& state) {
    Stage stage;
    stage.answer();
    // A new answer (not timed) brings new objects: every row is made again.
    rlbench::layOutAgainstFixedRows(state, *stage.screen->table, *stage.window, 283, [&] { stage.answer(); });
}
BENCHMARK(BM_ItineraryLayOutAllRows)->Apply(ratioRow);

}  // namespace
