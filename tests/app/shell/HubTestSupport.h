#pragma once
// The services hub's stage: the shell's phone window and fixture API, the
// hub's slots wired, and helpers for a signed-in user, trips and the
// requests the hub sent.
#include <memory>
#include <string>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Toast.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace hubtest {

using Reply = rltest::ApiFixture::Reply;

class HubTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        shelltest::ShellTest::SetUp();
        core::Device::setAdvertisingIdentifier("5D2C1B0A-0000-4000-8000-00000000ABCD");
        core::Device::setNetworkInterfaces(std::vector<core::InterfaceAddress>{});
        wireServices();
        hub = OstraServices::sharedInstance();
        rltest::drain();
    }

    std::shared_ptr<OstraUserInfo> signIn(const Json& sns = Json::object(), uint64_t id = 7) {
        auto user = OstraUserInfo::userInfoFromDict(Json{{"id", id}, {"username", "kim"}});
        user->snsSetting = sns;
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
        return user;
    }
    static std::shared_ptr<OstraTrip> trip(uint64_t id, bool onServer, Json extra = Json::object()) {
        Json dict = std::move(extra);
        dict["id"] = id;
        if (!dict.contains("name")) dict["name"] = "Coast";
        auto t = OstraTrip::travelInfoFromDict(dict);
        t->setIsCreatedInServer(onServer);
        return t;
    }
    // Waits until `count` requests reached `path`; their answers may still be on their way back.
    ::testing::AssertionResult waitForRequests(const std::string& path, size_t count = 1) {
        return rltest::runUntil([&] { return api.requestCount(path) >= count; }, 10.0, path);
    }
    // Waits until the hub's accessor lists no request: a request stays listed
    // until its answer was handed over. Pair it with waitForRequests, as a
    // request still being prepared is not listed yet.
    ::testing::AssertionResult answersHandled() {
        return rltest::runUntil([&] { return hub->accessor()->transportRequests().empty(); }, 10.0, "the hub's answers");
    }
    std::shared_ptr<ui::AlertView> lastAlert() const {
        const auto& alerts = ui::AlertView::shownAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    bool toastShown(const std::string& text) const {
        for (const auto& toast : ui::Toast::history())
            if (toast->text() == text) return true;
        return false;
    }

    std::shared_ptr<OstraServices> hub;
};

}  // namespace hubtest
