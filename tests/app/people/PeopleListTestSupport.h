#pragma once
// Shared by the people lists' tests: a fresh app home and fixture server, a
// phone window whose navigation stack starts with a plain screen, stand-ins
// for the screens the lists open by name (each keeps the keys it was
// given), and the answers the lists read.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/people/PeopleListClasses.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TableView.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace peopletest {

using Reply = rltest::ApiFixture::Reply;
using fakescreens::FakeScreen;
using KeptScreen = fakescreens::FakeScreenBase;

// Nothing answers there: pictures fail at once and views keep their placeholders.
inline std::string unreachable(const std::string& name) { return std::string(rltest::kNoServer) + "/" + name; }

inline Json userJson(uint64_t id, const std::string& name = "") {
    return {{"id", id},
            {"name", name.empty() ? "user" + std::to_string(id) : name},
            {"bio", "Bio of " + std::to_string(id)},
            {"avatar_m", unreachable("a" + std::to_string(id) + ".png")}};
}
// Users from..from+count-1.
inline Json users(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(userJson(from + static_cast<uint64_t>(i)));
    return list;
}
inline Json tripJson(uint64_t id) {
    return {{"id", id},
            {"name", "Trip " + std::to_string(id)},
            {"time", 1401696000},
            {"first_timezone", "UTC"},
            {"user", userJson(7, "Mia")}};
}
inline Json trips(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(tripJson(from + static_cast<uint64_t>(i)));
    return list;
}

class PeopleListTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        registerPeopleListClasses();
        fakescreens::registerStandIn<FakeScreen<60>>("RLUserViewController");
        fakescreens::registerStandIn<FakeScreen<61>>("OstraTripViewController");
        fakescreens::registerStandIn<FakeScreen<62>>("RLDestinationPOIViewController");
        fakescreens::registerStandIn<FakeScreen<63>>("RLReviewEditViewController");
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
    // The screen on top once its push has ended.
    std::shared_ptr<ui::ViewController> settledTop() {
        rltest::advance(1);
        rltest::drain();
        return nav->topViewController();
    }
    // Another screen pushed over the list and popped again: the list
    // disappears and appears once more.
    void coverAndReturn() {
        auto cover = std::make_shared<FakeScreen<64>>();
        push(cover);
        rltest::advance(1);
        rltest::drain();
        pop();
        rltest::drain();
        window->layoutIfNeeded();
    }
    void signIn(uint64_t id) {
        OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(userJson(id, "Me")));
    }
    static std::shared_ptr<OstraUserInfo> user(uint64_t id) { return OstraUserInfo::userInfoFromDict(userJson(id)); }

    // The finger drags the list `beyond` points past its end and lets go.
    static void dragPastEnd(ui::ScrollView& list, double beyond) {
        list.setContentOffset(list.maximumContentOffset());
        list.drag({0, -beyond});
        list.finishDecelerating();
    }
    // The cell of a row, scrolled into sight.
    static std::shared_ptr<ui::TableViewCell> cellAt(ui::TableView& table, int row) {
        const auto path = ui::IndexPath::forRow(row, 0);
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, false);
        table.layoutIfNeeded();
        return table.cellForRowAtIndexPath(path);
    }
    static std::vector<std::string> starts(const std::vector<rltest::RecordedRequest>& requests) {
        std::vector<std::string> list;
        for (const auto& r : requests) list.push_back(r.queryValue("start").value_or("-"));
        return list;
    }
};

}  // namespace peopletest
