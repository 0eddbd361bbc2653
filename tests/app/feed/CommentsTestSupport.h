#pragma once
// Shared by the comment screens' tests: a fresh app home and fixture server,
// a phone window whose navigation stack has a plain first screen, answers of
// a waypoint's replies built from short descriptions (paged by "start" and
// "count" as the service pages them), waypoints and users, and a sign-in
// screen that keeps the block it is given.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/feed/FeedClasses.h"
#include "app/feed/OstraCommentsViewController.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/photo/PhotoClasses.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Queues.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/Fingers.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace commentstest {

using Reply = rltest::ApiFixture::Reply;

constexpr uint64_t kTripId = 42;
// Above 32 bits: ids travel whole.
constexpr uint64_t kWaypointId = (uint64_t{1} << 32) + 5;
constexpr uint64_t kAuthorId = 7;  // the waypoint's author
constexpr uint64_t kViewerId = 3;  // a user who comments
constexpr uint64_t kOtherId = 4;  // another one

inline std::string nameOf(uint64_t id) {
    switch (id) {
    case kAuthorId:
        return "Mia";
    case kViewerId:
        return "Leo";
    case kOtherId:
        return "Ana";
    default:
        return "user" + std::to_string(id);
    }
}

inline Json userJson(uint64_t id) {
    return {{"id", id}, {"name", nameOf(id)}, {"avatar_m", std::string(rltest::kNoServer) + "/a.png"}};
}

// A comment of the answer: "id" = 1000 + n, by the given user.
inline Json commentJson(int n, uint64_t user, const std::string& text) {
    return {{"id", 1000 + n}, {"comment", text}, {"date_added", 1401696000 + n * 60}, {"user", userJson(user)}};
}

// `total` comments, alternately by the viewer and the other user.
inline std::vector<Json> thread(int total) {
    std::vector<Json> all;
    for (int n = 0; n < total; ++n)
        all.push_back(commentJson(n, n % 2 ? kOtherId : kViewerId, "Comment number " + std::to_string(n)));
    return all;
}

// The answer of a page: comments [start, start + count) of `all`.
inline Json repliesJson(const std::vector<Json>& all, size_t start, size_t count, int likes = 0,
                        std::vector<uint64_t> likers = {}) {
    Json comments = Json::array();
    for (size_t i = start; i < all.size() && i < start + count; ++i) comments.push_back(all[i]);
    Json users = Json::array();
    for (uint64_t id : likers) users.push_back(userJson(id));
    return {{"comment_count", all.size()},
            {"recommended", false},
            {"recommender_count", likes},
            {"comments", comments},
            {"recommenders", users}};
}

// A published waypoint of the author: a photo of 290 x 218 or a text.
inline std::shared_ptr<OstraWaypoint> waypoint(bool photo = true, const std::string& note = "Morning at the lake.") {
    Json w = {{"id", kWaypointId},        {"trip_id", kTripId}, {"trip_name", "Three days in Kyoto"}, {"text", note},
              {"date_added", 1401696000}, {"timezone", "UTC"},  {"user", userJson(kAuthorId)}};
    if (photo) {
        w["photo"] = std::string(rltest::kNoServer) + "/p.jpg";
        w["photo_info"] = {{"w", 580}, {"h", 436}};
    }
    auto point = OstraWaypoint::waypointFromDict(w);
    point->travelId = kTripId;
    return point;
}

// The first view under `root` (itself included) with that accessibility label.
inline std::shared_ptr<ui::View> viewLabelled(const std::shared_ptr<ui::View>& root, const std::string& label) {
    std::shared_ptr<ui::View> found;
    root->visit([&](const std::shared_ptr<ui::View>& view) {
        if (view->accessibilityLabel != label) return true;
        found = view;
        return false;
    });
    return found;
}

// The sign-in screen: keeps the block to run after a sign-in.
class LoginDouble : public RLViewController, public ui::UndefinedKeyReceiver {
public:
    std::function<void()> loginBlock;
    std::string className() const override { return "CommentsLoginDouble"; }
    bool setValueForUndefinedKey(const std::string& key, const ui::Value& value) override {
        if (key != "loginBlock") return false;
        if (auto block = value.get<std::function<void()>>()) loginBlock = *block;
        return true;
    }
    bool shouldShowLoadingIndicator() override { return false; }
};

class CommentsTest : public ::testing::Test {
protected:
    // What the replies path pages through. The server's threads read it
    // until the server stops, so it is made before the server and outlives it.
    std::mutex servedMutex;
    std::vector<Json> served;
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::ViewController> first;

    CommentsTest() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        shell::registerShellClasses();
        registerPhotoClasses();
        registerFeedClasses();
        // Forgets the keys other tests of this program gave that name.
        fakescreens::registerStandIn<LoginDouble>("OstraUserLoginController");
        ui::Screen::mainScreen().usePhone(true);
        (void)ui::Application::sharedApplication()->launch(Json::object());
        window = ui::Window::create();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        first = std::make_shared<RLViewController>();
        nav = RLNavigationController::create(first);
        window->setRootViewController(nav);
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    ~CommentsTest() override { settle(); }

    void settle() {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        // Laid out as the next frame on a screen would.
        if (window) window->layoutIfNeeded();
    }

    static std::string repliesPath() {
        return "/trips/" + std::to_string(kTripId) + "/waypoints/" + std::to_string(kWaypointId) + "/replies/";
    }
    // The replies path pages `all` by "start" and "count" (at most 50), as
    // the service does.
    void serve(std::vector<Json> all, int likes = 0, std::vector<uint64_t> likers = {}) {
        {
            std::lock_guard lock(servedMutex);
            served = std::move(all);
        }
        api.on("GET", repliesPath(), [this, likes, likers](const rltest::RecordedRequest& r) {
            const size_t start = std::stoul(r.queryValue("start").value_or("0"));
            const size_t count = std::min<size_t>(std::stoul(r.queryValue("count").value_or("50")), 50);
            std::lock_guard lock(servedMutex);
            return Reply::json(repliesJson(served, start, count, likes, likers));
        });
    }
    // "comments/add/" answers with a new comment of the viewer, which the
    // replies path serves from then on.
    void acceptPosts() {
        api.on("POST", "/comments/add/", [this](const rltest::RecordedRequest& r) {
            std::lock_guard lock(servedMutex);
            const int n = static_cast<int>(served.size());
            served.push_back(commentJson(n, kViewerId, r.formValue("comment").value_or("")));
            return Reply::json({{"id", 1000 + n}});
        });
    }
    // Until every request of the screen was answered and handed over.
    static ::testing::AssertionResult answered(const std::shared_ptr<OstraViewControllerBase>& screen) {
        return rltest::runUntil([&] { return !screen->accessor() || screen->accessor()->transportRequests().empty(); });
    }

    // A screen for the waypoint, pushed and loaded.
    std::shared_ptr<OstraCommentsViewController> open(
        std::shared_ptr<OstraWaypoint> point = waypoint(),
        const std::function<void(OstraCommentsViewController&)>& set = {}) {
        auto screen = OstraCommentsViewController::initWithDefaultView();
        screen->setWaypoint(std::move(point));
        if (set) set(*screen);
        nav->pushViewController(screen, false);
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }

    // As if both one-time delete hints had been shown.
    static void skipDeleteHints(bool skip = true) {
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setBool(skip, OstraCommentsViewController::kWaypointAuthorHintKey);
        defaults->setBool(skip, OstraCommentsViewController::kCommentAuthorHintKey);
    }

    static std::shared_ptr<OstraUserInfo> signIn(uint64_t id, bool privileged = false) {
        auto user = OstraUserInfo::userInfoFromDict(userJson(id));
        user->privilegeDeleteComments = privileged;
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
        return user;
    }

    // The requests of a path with a query value, in order.
    std::vector<rltest::RecordedRequest> requestsWith(const std::string& path, const std::string& key) const {
        std::vector<rltest::RecordedRequest> out;
        for (const auto& r : api.requestsTo(path))
            if (r.queryValue(key)) out.push_back(r);
        return out;
    }
};

}  // namespace commentstest
