#pragma once
// Shared by the trip page tests: a fresh app home and fixture server, a
// phone window whose navigation stack has a plain first screen, trip
// answers built from short descriptions, and stand-ins for the screens the
// page opens by class name (each keeps the keys it was given).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/PhotoClasses.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraTripViewController.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace trippage {

using Reply = rltest::ApiFixture::Reply;

// A screen of later work: takes any key and keeps it.
class KeptScreen : public RLViewController, public ui::UndefinedKeyReceiver {
public:
    std::map<std::string, ui::Value> values;
    bool setValueForUndefinedKey(const std::string& key, const ui::Value& value) override {
        values[key] = value;
        return true;
    }
    bool has(const std::string& key) const { return values.count(key) > 0; }
    template <class T>
    std::shared_ptr<T> object(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : it->second.object<T>();
    }
    bool shouldShowLoadingIndicator() override { return false; }
};
// One C++ type per class name (the registry names objects by their type).
template <int N>
class Kept : public KeptScreen {
public:
    std::string className() const override { return "TripPageKept" + std::to_string(N); }
};

inline const std::vector<std::string>& keptClassNames() {
    static const std::vector<std::string> names{
        "OstraUserLoginController",
        "RLUserViewController",
        "OstraTripCommentsViewController",
        "OstraRemoteTripEditingViewController",
        "OstraFullScreenMap",
        "OstraRemoteTripManagementViewController",
        "OstraTripJourneyViewController",
        "OstraCommentsViewController",
        "RLWebViewController",
        "RLShareCustomUIActionSheetViewController",
    };
    return names;
}

inline void registerKeptScreens() {
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<Kept<0>, RLViewController>("OstraUserLoginController");
    r.registerClass<Kept<1>, RLViewController>("RLUserViewController");
    r.registerClass<Kept<2>, RLViewController>("OstraTripCommentsViewController");
    r.registerClass<Kept<3>, RLViewController>("OstraRemoteTripEditingViewController");
    r.registerClass<Kept<4>, RLViewController>("OstraFullScreenMap");
    r.registerClass<Kept<5>, RLViewController>("OstraRemoteTripManagementViewController");
    r.registerClass<Kept<6>, RLViewController>("OstraTripJourneyViewController");
    r.registerClass<Kept<7>, RLViewController>("OstraCommentsViewController");
    r.registerClass<Kept<8>, RLViewController>("RLWebViewController");
    r.registerClass<Kept<9>, RLViewController>("RLShareCustomUIActionSheetViewController");
}

// ---- Answers ----

constexpr uint64_t kTripId = 42;
constexpr uint64_t kOwnerId = 7;
// 2014-06-02 08:00 UTC and whole days after it.
inline double day(int n, double hours = 0) { return 1401696000 + n * 86400.0 + hours * 3600; }

// An image address of the answers: nothing answers there, so every picture
// fails at once (no name lookup) and the page keeps its placeholders.
inline std::string unreachableImage(const std::string& name) { return std::string(rltest::kNoServer) + "/" + name; }

inline Json owner(uint64_t id = kOwnerId) {
    return {{"id", id}, {"name", "Mia"}, {"avatar_m", unreachableImage("a.png")}};
}

// A waypoint of the answer: a text, a photo of w x h (when w > 0), a place.
struct Point {
    uint64_t id;
    double time;
    std::string text;
    int w = 0, h = 0;
    bool located = true;
    uint64_t poi = 0;
    int comments = 0;
};

inline Json waypointJson(const Point& p) {
    Json w = {{"id", p.id},        {"text", p.text},         {"date_added", p.time},
              {"timezone", "UTC"}, {"comments", p.comments}, {"recommendations", 2}};
    if (p.w > 0) {
        w["photo"] = unreachableImage("p" + std::to_string(p.id) + ".jpg");
        w["photo_s"] = w["photo"];
        w["photo_info"] = {{"w", p.w}, {"h", p.h}};
    }
    if (p.located)
        w["location"] = {{"latitude", 35.0 + p.id * 0.001}, {"longitude", 135.7}, {"lat", 35.0}, {"lng", 135.7}};
    w["city"] = "Kyoto";
    w["country"] = "JP";
    if (p.poi) w["poi"] = {{"id", p.poi}, {"name", "Place " + std::to_string(p.poi)}, {"type", 11}};
    return w;
}

// A trip answer: days of points (day n is "n"), tips at places, counts.
inline Json tripJson(const std::vector<std::vector<Point>>& days, Json extra = Json::object()) {
    Json dayList = Json::array();
    for (size_t i = 0; i < days.size(); ++i) {
        Json points = Json::array();
        for (const auto& p : days[i]) points.push_back(waypointJson(p));
        dayList.push_back({{"day", i + 1}, {"date", "2014-06-0" + std::to_string(2 + i)}, {"waypoints", points}});
    }
    Json trip = {{"id", kTripId},   {"name", "Three days in Kyoto"}, {"date_added", day(0)},       {"user", owner()},
                 {"days", dayList}, {"tips", Json::array()},         {"recommendations", 3},       {"comment_count", 0},
                 {"mileage", 120},  {"date_complete", day(3)},       {"cities", {"Kyoto", "Nara"}}};
    for (auto& [key, value] : extra.items()) trip[key] = value;
    return trip;
}

inline Json tipJson(uint64_t id, uint64_t poi, const std::string& text, double rating = 4) {
    return {{"id", id},
            {"content", text},
            {"rating", rating},
            {"poi", {{"id", poi}, {"name", "Place"}, {"type", 11}}},
            {"datetime", "2014-06-03 10:00:00"}};
}

// Track rows: a plain track point, then `count` more along a line.
inline Json trackJson(int count, bool firstIsPhoto = false) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        std::string photo = firstIsPhoto && i == 0 ? unreachableImage("t.jpg") : "";
        rows.push_back(
            Json::array({1000 + i, 135.7 + i * 0.001, 35.0 + i * 0.001, 135.7, 35.0, "", photo, day(0) + i * 60, 0}));
    }
    return {{"trackpoints", rows}};
}

// ---- The fixture ----

class TripPageTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::ViewController> first;

    TripPageTest() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        shell::registerShellClasses();
        registerPhotoClasses();
        registerTripClasses();
        registerKeptScreens();
        ui::Screen::mainScreen().usePhone(true);
        (void)ui::Application::sharedApplication()->launch(Json::object());
        window = ui::Window::create();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        // A screen on a base: it ends the push guard when it shows again.
        first = std::make_shared<Kept<10>>();
        nav = RLNavigationController::create(first);
        window->setRootViewController(nav);
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    ~TripPageTest() override { settle(); }

    void settle() {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        // Laid out as the next frame on a screen would.
        if (window) window->layoutIfNeeded();
    }

    std::string tripPath(uint64_t id = kTripId) const { return "/trips/" + std::to_string(id) + "/waypoints/"; }
    std::string trackPath(uint64_t id = kTripId) const { return "/trips/" + std::to_string(id) + "/trackpoints/"; }
    void serve(const Json& trip, const Json& track = trackJson(3)) {
        api.on("GET", tripPath(), Reply::json(trip));
        api.on("GET", trackPath(), Reply::json(track));
    }

    // A page for the trip, pushed, with the trip (and, when `withTrack`,
    // its track) loaded.
    std::shared_ptr<OstraTripViewController> open(bool withTrack = true) {
        auto page = OstraTripViewController::initWithDefaultView();
        page->setTripId(kTripId);
        return show(page, withTrack);
    }
    std::shared_ptr<OstraTripViewController> show(const std::shared_ptr<OstraTripViewController>& page,
                                                  bool withTrack = true) {
        nav->pushViewController(page, false);
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_TRUE(rltest::runUntil([&] { return page->trip() != nullptr || api.requestCount(tripPath()) > 0; }));
        EXPECT_TRUE(rltest::runUntil([&] { return page->isModelLoaded(); }));
        if (withTrack) {
            EXPECT_TRUE(rltest::runUntil([&] { return page->trackpointsLoaded(); }));
        }
        rltest::drain();
        window->layoutIfNeeded();
        return page;
    }
    // Pops the top screen and lets its (always animated) transition end.
    void popTop() {
        auto top = nav->topViewController();
        ASSERT_TRUE(nav->popViewControllerAnimated(false));
        rltest::advance(1);
        rltest::drain();
        EXPECT_FALSE(top->parentViewController());
    }
    void signIn(uint64_t id) {
        auto user = OstraUserInfo::userInfoFromDict(owner(id));
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
};

}  // namespace trippage
