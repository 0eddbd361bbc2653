#pragma once
// The current-trip editor on a phone: a fresh home and fixture server, a
// signed-in user whose current trip the editor shows, presented in its own
// navigation controller over a plain root screen, and trips built from
// short descriptions.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/model/RLReview.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraLocationService.h"
#include "app/trip/RLPhoneTripEditViewController.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace tripedit {

using Reply = rltest::ApiFixture::Reply;

// A point of the trip at `seconds` after the trip's first day (00:00 UTC).
inline std::shared_ptr<OstraWaypoint> point(OstraWaypointType type, double seconds, bool located = true,
                                            const std::string& note = "") {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(type);
    w->note = note.empty() && type == OstraWaypointType::Text ? std::string("A note") : note;
    if (type == OstraWaypointType::Photo) w->setImage(gfx::Image::fromColor({0.2, 0.5, 0.7, 1}, 60, 40));
    w->date = core::Date(1700006400.0 + seconds);
    w->timezone = core::TimeZone::utc();
    w->setCoordinate(located ? geo::Coordinate{31.23 + seconds / 1e6, 121.47} : kOstraInvalidCoordinate);
    return w;
}

// A restaurant; tips on it follow the first waypoint at the same place.
inline std::shared_ptr<OstraPOI> restaurant(uint64_t id, const std::string& name = "Noodle House") {
    auto poi = std::make_shared<OstraPOI>();
    poi->id = id;
    poi->name = name;
    poi->type = 5;
    return poi;
}

inline std::shared_ptr<RLReview> tip(double seconds, const std::string& text = "Good noodles",
                                     std::shared_ptr<OstraPOI> poi = restaurant(77)) {
    auto t = std::make_shared<RLReview>();
    t->text = text;
    t->rating = 4;
    t->poi = std::move(poi);
    t->date = core::Date(1700006400.0 + seconds);
    return t;
}

constexpr double kDay = 86400;

class PhoneTripEditorTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<OstraModel> model;
    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RLPhoneTripEditViewController> editor;

    PhoneTripEditorTest() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        ui::Screen::mainScreen().usePhone(true);
        registerTripClasses();
        // Other tests of this program put stand-ins in the sheet's place.
        RLTripEditCreateViewController::registerClass();
        model = OstraModel::sharedInstance();
    }
    ~PhoneTripEditorTest() override {
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
    }

    void signIn() {
        user = std::make_shared<OstraUserInfo>();
        user->userId = 9;
        model->setCurrentUserInfo(user);
        trip = std::make_shared<OstraTrip>();
        model->setCurrentTripInfo(trip);
    }

    // Presents `screen` (default: a new editor) the way the root screen does.
    void open(std::shared_ptr<RLPhoneTripEditViewController> screen = nullptr) {
        if (!user) signIn();
        editor = screen ? screen : RLPhoneTripEditViewController::create();
        // As the root screen hands it over.
        ASSERT_TRUE(ui::setValueForKey(editor, "trip", ui::Value(trip)).ok());
        ASSERT_EQ(editor->trip(), trip);
        window = ui::Window::create();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        rltest::drain();
        auto stack = RLNavigationController::create(editor);
        root->presentViewController(stack, false);
        rltest::drain();
        window->layoutIfNeeded();
    }
    bool editorShown() const { return root && root->presentedViewController(); }
    // The naming sheet the editor shows, or nullptr.
    std::shared_ptr<RLTripEditCreateViewController> namingSheet() const {
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(editor->presentedViewController());
        return stack ? std::dynamic_pointer_cast<RLTripEditCreateViewController>(stack->topViewController()) : nullptr;
    }

    // Two days: a text, a photo at the restaurant and its tip on the
    // first, a photo on the second.
    void fillTwoDays() {
        trip->setName(std::string("Lakes"));
        auto atTable = point(OstraWaypointType::Photo, 7200);
        atTable->setPoi(restaurant(77));
        trip->points = {point(OstraWaypointType::Text, 3600), atTable, point(OstraWaypointType::Photo, kDay + 3600)};
        trip->tips = {tip(7300)};
    }

    static std::shared_ptr<ui::ActionSheet> lastSheet() {
        auto sheets = ui::ActionSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }
    static std::shared_ptr<ui::AlertView> lastAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    static std::vector<std::string> titlesOf(const ui::ActionSheet& sheet) {
        std::vector<std::string> titles;
        for (int i = 0; i < sheet.numberOfButtons(); ++i) titles.push_back(sheet.buttonTitleAtIndex(i));
        return titles;
    }
};

}  // namespace tripedit
