#pragma once
// The itinerary screens' stage: a fresh app home, the fixture server as the
// API, an active phone application and a window whose RLNavigationController
// (the app state's root) starts with a plain screen; answers of the schedule
// built from short descriptions. Classes and nibs are registered once per
// process (they outlive test resets).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/itineraryscreen/ItineraryScreens.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/Fingers.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace itinerarytest {

inline void registerOnce() {
    static bool done = [] {
        shell::registerShellClasses();
        registerTripClasses();
        itineraryscreen::registerItineraryScreens();
        return true;
    }();
    (void)done;
}

// ---- Answers ----

inline Json poiJson(uint64_t id, const std::string& name, bool verified = true, int category = 11) {
    return {{"id", id}, {"name", name}, {"type", 5}, {"category", category}, {"verified", verified}};
}
inline Json cityJson(uint64_t id, const std::string& name) { return {{"id", id}, {"name", name}, {"type", 3}}; }
inline Json stayJson(uint64_t id, const Json& hotel, const std::string& fee = "180", const Json& currency = "CHF") {
    return {{"id", id},         {"hotel", hotel},  {"fee", fee}, {"currency", currency}, {"check_in_date", "2014-06-02"},
            {"check_out_date", "2014-06-03"}};
}
inline Json hotelJson(uint64_t id, const std::string& name, bool verified = true) {
    Json hotel = poiJson(id, name, verified, 10);
    return hotel;
}
inline Json dayJson(int index, const std::string& date, Json places = Json::array(), Json flights = Json::array(),
                    Json pois = Json::array(), Json hotels = Json::array()) {
    return {{"date", date},     {"days", index},     {"places", places},
            {"flights", flights}, {"noloc_pois", pois}, {"noloc_hotels", hotels}};
}
inline Json placeEntry(const Json& place, Json pois = Json::array(), Json hotels = Json::array()) {
    return {{"place", place}, {"pois", pois}, {"hotels", hotels}};
}
// A flight: with a route from airports of `from` and `to` (IATA codes), or
// the user's cities, or nothing the service knows.
inline Json flightJson(uint64_t id, const std::string& number, const Json& statuses = nullptr) {
    Json f = {{"id", id}, {"flight", number}, {"departure_date", "2014-06-01"}};
    if (!statuses.is_null()) f["flight_statuses"] = statuses;
    return f;
}
inline Json airportJson(uint64_t id, const std::string& iata, const std::string& city) {
    return {{"id", id}, {"iata", iata}, {"city_name", city}, {"name", city + " Airport"}};
}

// ---- Stage ----

class ItineraryStage : public ::testing::Test {
protected:
    void SetUp() override {
        registerOnce();
        ui::Screen::mainScreen().usePhone();
        setOstraAPIBase(api.baseUrl());
        app->launch();
        root = std::make_shared<ui::ViewController>();
        nav = RLNavigationController::create(root);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(nav->pushViewController(screen, false));
        settle();
    }
    // Lets pushes, pops and fades end (they take their time on the loop's clock).
    void settle() {
        rltest::drain();
        rltest::advance(0.6);
        window->layoutIfNeeded();
        rltest::drain();
    }
    // A lone view on the root screen, clear of the navigation bar, as a list
    // or an editor shows it, so a finger can reach it.
    void showOnRoot(const std::shared_ptr<ui::View>& v) {
        const auto f = v->frame();
        v->setFrame({0, 100, f.width(), f.height()});
        root->view()->addSubview(v);
        window->layoutIfNeeded();
    }
    // Texts and the Chinese-UI flag in `language` ("en" or "zh-Hans").
    static void useLanguage(const std::string& language) {
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = language == "zh-Hans";
    }
    void signIn(uint64_t id) {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = id;
        user->userName = "mika";
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    // RL_ITINERARY_PNG_DIR keeps the pictures for a look; else the temporary home.
    std::string pngPath(const std::string& name) const {
        const char* dir = std::getenv("RL_ITINERARY_PNG_DIR");
        return dir ? std::string(dir) + "/" + name : (home.root() / name).string();
    }

    // A keyword field in the navigation bar as a finger meets it: it lies
    // wholly inside the bar and its title view, a tap near either end
    // reaches it, and the typed word goes with the Return key.
    static void typeInBarField(const std::shared_ptr<ui::TextField>& field, const std::string& word) {
        ASSERT_TRUE(field);
        ASSERT_GE(field->frame().width(), 100) << "too narrow to type in";
        std::shared_ptr<ui::View> bar;
        for (auto v = field->superview(); v && !bar; v = v->superview()) {
            const auto inside = field->convertRectToView(field->bounds(), v);
            EXPECT_GE(inside.minX(), v->bounds().minX() - 0.5) << "sticks out of " << v->className();
            EXPECT_LE(inside.maxX(), v->bounds().maxX() + 0.5) << "sticks out of " << v->className();
            if (std::dynamic_pointer_cast<ui::NavigationBar>(v)) bar = v;
        }
        ASSERT_TRUE(bar) << "not in the navigation bar";
        const double h = field->bounds().height() / 2;
        for (double x : {field->bounds().width() - 6, 30.0}) {
            (void)field->resignFirstResponder();
            EXPECT_TRUE(ui::sim::tap(field, ui::Point(x, h))) << "a tap at x " << x << " misses";
            EXPECT_TRUE(field->isFirstResponder()) << "a tap at x " << x << " starts no typing";
        }
        field->setText("");
        if (!word.empty()) {
            EXPECT_TRUE(field->insertText(word));
        }
        (void)field->pressReturn();
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

// The views under `view` (itself included) that satisfy `test`, front to back.
template <class T = ui::View>
std::vector<std::shared_ptr<T>> findAll(const std::shared_ptr<ui::View>& view,
                                        const std::function<bool(const T&)>& test = nullptr) {
    std::vector<std::shared_ptr<T>> found;
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
        if (!v) return;
        if (auto t = std::dynamic_pointer_cast<T>(v); t && (!test || test(*t))) found.push_back(t);
        for (const auto& child : v->subviews()) walk(child);
    };
    walk(view);
    return found;
}

}  // namespace itinerarytest
