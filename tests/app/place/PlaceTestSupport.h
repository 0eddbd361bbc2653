#pragma once
// Shared by the place screens' tests: a fresh app home and fixture server, a
// phone window whose navigation stack starts with a plain screen, stand-ins
// for the screens the place screens open by name, a signed-in user, and the
// answers the screens read.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/photo/XJImageCache.h"
#include "app/place/PlaceClasses.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace placetest {

using Reply = rltest::ApiFixture::Reply;
using fakescreens::FakeScreen;
using KeptScreen = fakescreens::FakeScreenBase;

inline std::string unreachable(const std::string& name) { return std::string(rltest::kNoServer) + "/" + name; }

inline Json userJson(uint64_t id, const std::string& name = "") {
    return {{"id", id},
            {"name", name.empty() ? "user" + std::to_string(id) : name},
            {"bio", "Bio of " + std::to_string(id)},
            {"avatar_m", unreachable("a" + std::to_string(id) + ".png")}};
}
inline Json users(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(userJson(from + static_cast<uint64_t>(i)));
    return list;
}
// A city of Switzerland, as answers carry places.
inline Json cityJson(uint64_t id, const std::string& name) { return {{"type", 3}, {"id", id}, {"name", name}}; }
inline Json countryJson(const std::string& code, const std::string& name) {
    return {{"type", 1}, {"id", code}, {"name", name}};
}
inline Json poiJson(uint64_t id, const std::string& name, int category = 5) {
    return {{"type", 5}, {"id", id}, {"name", name}, {"category", category}};
}

class PlaceScreenTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        registerPlaceClasses();
        fakescreens::registerStandIn<FakeScreen<70>>("RLUserViewController");
        fakescreens::registerStandIn<FakeScreen<71>>("RLDestinationPOIViewController");
        fakescreens::registerStandIn<FakeScreen<72>>("RLDestinationPlaceViewController");
        fakescreens::registerStandIn<FakeScreen<73>>("OstraUserLoginController");
        fakescreens::registerStandIn<FakeScreen<74>>("OstraOAuthController");
    }
    void TearDown() override {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ShellTest::push(screen);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::ViewController> settledTop() {
        rltest::advance(1);
        rltest::drain();
        return nav->topViewController();
    }
    // Waits until the fixture has seen `count` requests of `path`. The answers
    // may still be on their way back: a caller waits for their effect (or for
    // the owner's accessor to list no request) before it asserts on them.
    void waitForRequests(const std::string& path, size_t count) {
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(path) >= count; }, 10, path.c_str()));
        rltest::drain();
        settle();
    }
    // Counts the answers the fixture has written for paths starting with `prefix`.
    std::shared_ptr<std::atomic<int>> countAnswers(const std::string& prefix) {
        auto answered = std::make_shared<std::atomic<int>>(0);
        api.onAnswered([answered, prefix](const std::string&, const std::string& path) {
            if (path.starts_with(prefix)) ++*answered;
        });
        return answered;
    }
    // Until `count` answers were written and `owner` (the accessor that sent
    // them) lists no request: a request stays listed until its answer was
    // handed over, so the answers have been handled then.
    void letAnswersArrive(const std::shared_ptr<std::atomic<int>>& answered, int count,
                          const std::shared_ptr<OstraHTTPAccessor>& owner) {
        ASSERT_TRUE(owner) << "the accessor that sent the requests";
        ASSERT_TRUE(rltest::runUntil([&] { return *answered >= count && owner->transportRequests().empty(); }, 10,
                                     "the answers"));
        settle();
    }
    void settle() {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
        window->layoutIfNeeded();
    }
    std::shared_ptr<OstraUserInfo> signIn(uint64_t id) {
        auto me = OstraUserInfo::userInfoFromDict(userJson(id, "Me"));
        OstraModel::sharedInstance()->setCurrentUserInfo(me);
        return me;
    }
    static std::shared_ptr<OstraPlace> place(const Json& json) { return OstraPlace::placeFromDict(json); }
    // The finger drags the list `beyond` points past its end and lets go.
    static void dragPastEnd(ui::ScrollView& list, double beyond) {
        list.setContentOffset(list.maximumContentOffset());
        list.drag({0, -beyond});
        list.finishDecelerating();
    }
    static std::shared_ptr<ui::TableViewCell> cellAt(ui::TableView& table, int row) {
        const auto path = ui::IndexPath::forRow(row, 0);
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, false);
        table.layoutIfNeeded();
        return table.cellForRowAtIndexPath(path);
    }
};

}  // namespace placetest
