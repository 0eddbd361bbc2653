// The comments screens over a thread of 2,000 comments (a waypoint's, and a
// trip's), on a phone window. Each row times its baseline in the same
// iterations, alternating with the work, and reports `ratio` = work /
// baseline (medians of 5 repetitions):
//   answer - the replies answer's text to the screen's rows with their
//            heights (parsed, read into comments, the header rebuilt, the
//            table loaded and laid out), against the bare JSON parse of
//            that text;
//   rows   - laying out every row of the screen's table (each comment's
//            height measured, the visible rows made) against a bare table
//            of as many rows of one fixed height;
//   trip answer and trip rows - the same for the trip comments screen (its
//            answer: the comments and the trip's owner).
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/feed/FeedClasses.h"
#include "app/feed/OstraCommentsViewController.h"
#include "app/feed/OstraTripCommentsViewController.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "bench/FixedRows.h"
#include "bench/RatioRows.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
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

constexpr int kComments = 2000;

// 2,000 comments of a dozen users, texts of one to four lines, every fifth
// a reply.
Json threadJson() {
    const char* lines[] = {"What a view!", "How long did the walk take? We are going in May and wonder.",
                           "The light in this one is perfect, the fog rolling in behind the towers and the water "
                           "still. I was there last spring and it looked nothing like this.",
                           "Safe travels!"};
    Json comments = Json::array();
    for (int i = 0; i < kComments; ++i) {
        const int user = 1 + i % 12;
        std::string comment = lines[i % 4];
        if (i % 5 == 4) comment = core::format("Reply user%d: %@", 1 + (i - 1) % 12, comment);
        comments.push_back({{"id", 10000 + i},
                            {"comment", comment},
                            {"date_added", 1401696000 + i * 60},
                            {"user", {{"id", user}, {"name", core::format("user%d", user)}}}});
    }
    return comments;
}

// The answer of the replies path.
const std::string& repliesText() {
    static const std::string text = [] {
        Json likers = Json::array();
        for (int u = 1; u <= 6; ++u) likers.push_back({{"id", u}, {"name", core::format("user%d", u)}});
        return Json{{"comment_count", kComments},
                    {"recommended", false},
                    {"recommender_count", 14},
                    {"comments", threadJson()},
                    {"recommenders", likers}}
            .dump();
    }();
    return text;
}

// The answer of a trip's comments path.
const std::string& tripCommentsText() {
    static const std::string text =
        Json{{"comments", threadJson()}, {"owner", {{"id", 1}, {"name", "user1"}}}}.dump();
    return text;
}

std::shared_ptr<OstraJsonResponse> responseOf(const std::string& text) {
    auto response = OstraJsonResponse::responseWithStatusCode(200, core::Data(text.begin(), text.end()));
    response->loadJSON();
    return response;
}

std::shared_ptr<OstraJsonRequest> requestTagged(const std::string& path, int tag) {
    auto request = OstraJsonRequest::requestWithURL(core::Url::fromString("http://127.0.0.1:1" + path));
    request->tag = tag;
    return request;
}

// A shown comments screen of type Screen on a phone window (nothing is
// fetched: the answers are handed to it).
template <class Screen>
struct Stage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<OstraJsonRequest> request;

    explicit Stage(const std::function<void(Screen&)>& give, std::shared_ptr<OstraJsonRequest> answered)
        : request(std::move(answered)) {
        core::RunLoop::main().useVirtualClock(1400000000);
        shell::registerShellClasses();
        registerFeedClasses();
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        nav = RLNavigationController::create(ui::ViewController::create());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        screen = Screen::initWithDefaultView();
        give(*screen);
        (void)screen->view();
        window->addSubview(screen->view());
        rltest::drain();
    }
    // The answer, as the request cycle hands it over, then the render.
    void answer(const std::string& text) {
        screen->succeedCallback(request, responseOf(text));
        screen->modelDidLoad();
        window->layoutIfNeeded();
    }
    // Times the answer to rows against the bare parse of its text.
    void answerAgainstParse(benchmark::State& state, const std::string& text) {
        Sides sides;
        for (auto _ : state) {
            auto start = Clock::now();
            auto parsed = core::parseJson(text);
            benchmark::DoNotOptimize(parsed->size());
            sides.baseline += secondsSince(start);
            parsed = Json();

            start = Clock::now();
            answer(text);
            benchmark::DoNotOptimize(screen->table->contentSize().height);
            const double work = secondsSince(start);
            sides.work += work;
            state.SetIterationTime(work);
        }
        sides.report(state);
    }
};

struct WaypointStage : Stage<OstraCommentsViewController> {
    WaypointStage()
        : Stage(
              [](OstraCommentsViewController& screen) {
                  screen.setWaypoint(OstraWaypoint::waypointFromDict({{"id", 8},
                                                                      {"trip_id", 9},
                                                                      {"text", "A long thread under this one."},
                                                                      {"date_added", 1401696000}}));
              },
              requestTagged("/trips/9/waypoints/8/replies/", OstraCommentsViewController::kTagFirstPage)) {}
};

struct TripStage : Stage<OstraTripCommentsViewController> {
    TripStage()
        : Stage(
              [](OstraTripCommentsViewController& screen) {
                  auto trip = std::make_shared<OstraTrip>();
                  trip->travelId = 9;
                  screen.setTrip(trip);
              },
              requestTagged("/trips/9/comments/", OstraTripCommentsViewController::kTagLoad)) {}
};

void BM_CommentsAnswerToRows(benchmark::State& state) {
    WaypointStage stage;
    stage.answerAgainstParse(state, repliesText());
    state.counters["rows"] = stage.screen->table->numberOfRowsInSection(OstraCommentsViewController::kSectionComments);
}
BENCHMARK(BM_CommentsAnswerToRows)->Apply(ratioRow);

void BM_CommentsLayOutAllRows(benchmark::State& state) {
    WaypointStage stage;
    stage.answer(repliesText());
    rlbench::layOutAgainstFixedRows(state, *stage.screen->table, *stage.window, 60);
}
BENCHMARK(BM_CommentsLayOutAllRows)->Apply(ratioRow);

void BM_TripCommentsAnswerToRows(benchmark::State& state) {
    TripStage stage;
    stage.answerAgainstParse(state, tripCommentsText());
    state.counters["rows"] = stage.screen->table->numberOfRowsInSection(0);
}
BENCHMARK(BM_TripCommentsAnswerToRows)->Apply(ratioRow);

void BM_TripCommentsLayOutAllRows(benchmark::State& state) {
    TripStage stage;
    stage.answer(tripCommentsText());
    rlbench::layOutAgainstFixedRows(state, *stage.screen->table, *stage.window, 60);
}
BENCHMARK(BM_TripCommentsLayOutAllRows)->Apply(ratioRow);

}  // namespace
