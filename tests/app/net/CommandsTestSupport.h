#pragma once
// A signed-in phone in a temporary app home with a current trip, the API at
// a fixture server, and a delegate that records each command's outcome.
// Shared by the tests of the background commands.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAPICall.h"
#include "app/net/OstraAPICallCenter.h"
#include "platform/core/Device.h"
#include "platform/core/Queues.h"
#include "platform/core/Settings.h"
#include "platform/http/Reachability.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace commandtest {

class OutcomeRecorder : public OstraAPICallDelegate {
public:
    struct Outcome {
        std::string kind;  // "succeed" or "failed"
        int errorCode = 0;
        std::shared_ptr<OstraAPICall> call;
    };
    std::vector<Outcome> outcomes;
    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override { outcomes.push_back({"succeed", 0, call}); }
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override {
        outcomes.push_back({"failed", errorCode, call});
    }
};

class CommandTest : public ::testing::Test {
protected:
    CommandTest() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        core::Device::setIdiom(core::Idiom::Phone);
        core::setPreferredLanguages({"en"});
        model = OstraModel::sharedInstance();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 501;
        user->userName = "traveller";
        model->setCurrentUserInfo(user);
        trip = std::make_shared<OstraTrip>();
        trip->setName(std::string("Silk Road"));
        model->setCurrentTripInfo(trip);
    }
    ~CommandTest() override {
        // Background saves end on the main loop: let them, so nothing of this
        // test is left half done when the process state is reset.
        if (model->localCache) model->localCache->waitForBackgroundSaves();
        core::waitGlobalIdle();
        rltest::drain();
    }

    // Makes a command of class T reporting to `delegate`.
    template <typename T>
    std::shared_ptr<T> command() {
        auto call = OstraAPICall::create<T>();
        call->delegate = delegate;
        return call;
    }
    ::testing::AssertionResult waitOutcomes(size_t count = 1) {
        return rltest::runUntil([&] { return delegate->outcomes.size() >= count; }, 10, "command outcome");
    }
    // A base URL where nothing listens: requests fail to connect.
    void serverGone() { api.stop(); }
    static size_t live() { return OstraAPICallCenter::center()->list().size(); }

    rltest::TempHome home;
    rltest::ApiFixture api;
    nettest::HookRecorder netHooks;
    std::shared_ptr<OstraModel> model;
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OutcomeRecorder> delegate = std::make_shared<OutcomeRecorder>();
};

}  // namespace commandtest
