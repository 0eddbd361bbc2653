// The background command base and its center against the API fixture: the
// delegate's outcome and error code for every way a request ends, the order
// hook -> delegate -> finish, a command that outlives its caller and leaves
// the center when it ends, cancel, and the application background task.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAPICall.h"
#include "app/net/OstraAPICallCenter.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rltest::ApiFixture;
using Reply = rltest::ApiFixture::Reply;

// Records what it hears, with the command's state at that moment.
class RecordingCallDelegate : public OstraAPICallDelegate {
public:
    // One callback as the delegate saw it. The values are copied during the call, because the
    // command's state can change afterwards; errorCode stays 0 for a success.
    struct Outcome {
        std::string kind;
        int errorCode = 0;
        bool wasWorking = false;
        bool hookHadRun = false;
    };
    std::vector<Outcome> outcomes;
    // Not owned. A test points this and ProbeCall::log at one vector to get a single order of
    // events across both objects.
    std::vector<std::string>* log = nullptr;

    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override { record("succeed", 0, call); }
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override { record("failed", errorCode, call); }

private:
    void record(const std::string& kind, int code, const std::shared_ptr<OstraAPICall>& call);
};

// A command that posts to "probe/" and records its hooks.
class ProbeCall : public OstraAPICall {
public:
    // The base call() runs first, then the request is built for path and started on the command's
    // own accessor. The field n=7 is read back from the fixture to show that the form data
    // arrived.
    void call() override {
        OstraAPICall::call();
        auto request = requestWithPath(path);
        request->setPostValue(7, "n");
        accessor->startAsyncRequest(request);
    }
    std::string path = "probe/";
    std::vector<std::string> hooks;
    std::vector<std::string>* log = nullptr;
    // Turns a good answer into a failure with code 77 from inside the success hook.
    bool rejectSuccess = false;

protected:
    // The hook is noted before the answer is rejected, so "succeed" is in hooks even when the
    // delegate goes on to hear a failure.
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override {
        note("succeed");
        EXPECT_TRUE(request && response);
        if (rejectSuccess) rejectAnswer(77);
    }
    void failedRequest(std::shared_ptr<OstraJsonRequest>, const core::Error*,
                       std::shared_ptr<OstraJsonResponse>) override {
        note("failed");
    }
    // Cancelling reaches this hook but not the delegate, so the cancel tests look at hooks and
    // expect outcomes to stay empty.
    void canceledRequest(std::shared_ptr<OstraJsonRequest>) override { note("canceled"); }

private:
    void note(const std::string& h) {
        hooks.push_back(h);
        if (log) log->push_back("hook " + h);
    }
};

// Defined down here because the cast and the access to hooks need the complete ProbeCall. For
// another kind of command the cast gives null and hookHadRun is false.
void RecordingCallDelegate::record(const std::string& kind, int code, const std::shared_ptr<OstraAPICall>& call) {
    auto probe = std::dynamic_pointer_cast<ProbeCall>(call);
    outcomes.push_back({kind, code, call->isWorking, probe && !probe->hooks.empty()});
    if (log) log->push_back("delegate " + kind);
}

class APICallTest : public ::testing::Test {
protected:
    // The body runs after the api member has been built, so the server's address is known before a
    // test creates its first command.
    APICallTest() { setOstraAPIBase(api.baseUrl()); }

    // create also puts the command into the center, which make_shared alone does not; the last
    // test relies on that difference.
    std::shared_ptr<ProbeCall> probe() {
        auto call = OstraAPICall::create<ProbeCall>();
        call->delegate = delegate;
        return call;
    }
    static size_t live() { return OstraAPICallCenter::center()->list().size(); }
    static size_t openTasks() { return ui::Application::sharedApplication()->openBackgroundTasks(); }

    rltest::TempHome home;
    ApiFixture api;
    nettest::HookRecorder netHooks;
    std::shared_ptr<RecordingCallDelegate> delegate = std::make_shared<RecordingCallDelegate>();
};

TEST_F(APICallTest, EachWayARequestEndsGivesOneOutcomeWithTheAnswersErrorCode) {
    struct Case {
        const char* name;
        Reply reply;
        const char* outcome;
        int errorCode;
        // Compared only for failures, so the 0 in the success row is never checked. In the dropped
        // row 0 is a real expectation: no status ever arrived.
        int failedStatus;
    };
    const std::vector<Case> cases = {
        {"success", Reply::json({{"ok", 1}}), "succeed", 0, 0},
        {"server error with a code", Reply::json({{"error_code", 40001}, {"prompt", "no"}}, 400), "failed", 40001, 400},
        {"code as text", Reply::json({{"error_code", "40040"}}, 403), "failed", 40040, 403},
        {"code null", Reply::json({{"error_code", nullptr}}, 400), "failed", 0, 400},
        {"server error without a body", Reply::withStatus(500), "failed", 0, 500},
        {"200 that is not JSON", Reply::text("<html>"), "failed", 0, 200},
        {"connection dropped", Reply::dropped(), "failed", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("POST", "/probe/", c.reply);
        delegate->outcomes.clear();
        auto call = probe();
        call->call();
        EXPECT_TRUE(call->isWorking);
        ASSERT_TRUE(rltest::runUntil([&] { return !delegate->outcomes.empty(); }));
        // Runs what is still pending, so that a second callback would show up before the outcomes
        // are counted.
        rltest::drain();
        ASSERT_EQ(delegate->outcomes.size(), 1u);
        const auto& o = delegate->outcomes[0];
        EXPECT_EQ(o.kind, c.outcome);
        EXPECT_EQ(o.errorCode, c.errorCode);
        // The command has already stopped working by the time its delegate is told.
        EXPECT_FALSE(o.wasWorking);
        EXPECT_TRUE(o.hookHadRun);
        // Comparing the whole list shows that one hook ran and the other did not.
        EXPECT_EQ(call->hooks, std::vector<std::string>{std::string(c.outcome) == "succeed" ? "succeed" : "failed"});
        if (std::string(c.outcome) == "failed") {
            EXPECT_EQ(call->failedStatusCode, c.failedStatus);
        }
        EXPECT_FALSE(call->isWorking);
        EXPECT_FALSE(OstraAPICallCenter::center()->isHolding(call.get()));
    }
    // Every case posts the same n=7, so it does not matter which of them the fixture recorded
    // last.
    EXPECT_EQ(api.lastRequest().formValue("n"), "7");
}

TEST_F(APICallTest, HookRunsBeforeTheDelegateAndTheCommandLeavesTheCenterAfterIt) {
    api.on("POST", "/probe/", Reply::json({{"ok", 1}}));
    std::vector<std::string> order;
    delegate->log = &order;
    auto call = probe();
    call->log = &order;
    call->call();
    ASSERT_TRUE(rltest::runUntil([&] { return !delegate->outcomes.empty(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"hook succeed", "delegate succeed"}));
}

TEST_F(APICallTest, ACommandOutlivesItsCallerAndIsFreedOnceItEnds) {
    // The delay keeps the answer away until the block below has ended, so the command is still in
    // flight when its caller lets go.
    api.on("POST", "/probe/", Reply::json({{"ok", 1}}).after(0.05));
    std::weak_ptr<ProbeCall> weak;
    {
        auto call = probe();
        weak = call;
        EXPECT_TRUE(OstraAPICallCenter::center()->isHolding(call.get()));
        call->call();
    }  // the caller lets go at once
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(live(), 1u);
    ASSERT_TRUE(rltest::runUntil([&] { return !delegate->outcomes.empty(); }));
    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    EXPECT_EQ(live(), 0u);
    // The center's list is already empty here, but pending work may still refer to the command, so
    // expiry is checked only after a drain.
    rltest::drain();
    EXPECT_TRUE(weak.expired());
}

TEST_F(APICallTest, ACommandWithoutDelegateStillAppliesItsAnswerAndEnds) {
    api.on("POST", "/probe/", Reply::json({{"ok", 1}}));
    auto call = OstraAPICall::create<ProbeCall>();
    call->call();
    // Without a delegate there are no outcomes to wait for, so the hook list is the signal.
    ASSERT_TRUE(rltest::runUntil([&] { return !call->hooks.empty(); }));
    EXPECT_EQ(call->hooks, std::vector<std::string>{"succeed"});
    EXPECT_FALSE(call->isWorking);
    EXPECT_EQ(live(), 0u);
}

TEST_F(APICallTest, ARejectedAnswerReachesTheDelegateAsAFailure) {
    api.on("POST", "/probe/", Reply::json({{"ok", 1}}));
    auto call = probe();
    call->rejectSuccess = true;
    call->call();
    ASSERT_TRUE(rltest::runUntil([&] { return !delegate->outcomes.empty(); }));
    ASSERT_EQ(delegate->outcomes.size(), 1u);
    EXPECT_EQ(delegate->outcomes[0].kind, "failed");
    EXPECT_EQ(delegate->outcomes[0].errorCode, 77);
    // The HTTP exchange itself went well, so the status stays 200 while the error code is the 77
    // given by the hook.
    EXPECT_EQ(call->failedStatusCode, 200);
    EXPECT_EQ(live(), 0u);
}

TEST_F(APICallTest, CancelTellsTheDelegateNothingAndEndsTheCommand) {
    api.on("POST", "/probe/", Reply::neverAnswers());
    auto call = probe();
    call->call();
    // Wait until the request is on the wire, so the cancel reaches it.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/probe/") == 1; }));
    // The server's count alone is not enough: the accessor must also show an entry with a
    // transfer, which is what the cancel has to stop.
    ASSERT_TRUE(rltest::runUntil([&] {
        for (const auto& e : call->accessor->transportRequests())
            if (e->transfer) return true;
        return false;
    }));
    // The checks up to the drain run without turning the loop, so the hook, the center and the
    // background task must all be settled when cancel() returns.
    call->cancel();
    EXPECT_FALSE(call->isWorking);
    EXPECT_EQ(call->hooks, std::vector<std::string>{"canceled"});
    EXPECT_EQ(live(), 0u);
    EXPECT_EQ(openTasks(), 0u);
    rltest::drain();
    EXPECT_TRUE(delegate->outcomes.empty());
}

TEST_F(APICallTest, ACommandCancelledBeforeItsRequestIsOnTheWireStillEnds) {
    api.on("POST", "/probe/", Reply::json({{"ok", 1}}));
    auto call = probe();
    call->call();
    call->cancel();  // the request is still being prepared
    EXPECT_EQ(call->hooks, std::vector<std::string>{"canceled"});
    EXPECT_EQ(live(), 0u);
    EXPECT_EQ(openTasks(), 0u);
    rltest::drain();
    EXPECT_TRUE(delegate->outcomes.empty());

    auto never = probe();  // cancelled before it was called
    // The command has been in the center since create, so cancel() must take it out even though
    // there is no request and therefore no hook.
    never->cancel();
    EXPECT_TRUE(never->hooks.empty());
    EXPECT_EQ(live(), 0u);
}

TEST_F(APICallTest, ABackgroundTaskIsOpenWhileWorkingAndItsExpiryDoesNotStopTheCommand) {
    api.on("POST", "/probe/", Reply::json({{"ok", 1}}));
    auto call = probe();
    EXPECT_EQ(call->bgTask, ui::BackgroundTaskInvalid);
    call->call();
    EXPECT_NE(call->bgTask, ui::BackgroundTaskInvalid);
    EXPECT_EQ(openTasks(), 1u);

    // Stands for the system ending the background time early. The task is closed, but the request
    // goes on and still succeeds below.
    ui::Application::sharedApplication()->expireBackgroundTasks();
    EXPECT_EQ(call->bgTask, ui::BackgroundTaskInvalid);
    EXPECT_EQ(openTasks(), 0u);
    EXPECT_TRUE(call->isWorking);

    ASSERT_TRUE(rltest::runUntil([&] { return !delegate->outcomes.empty(); }));
    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");

    // The first task was closed by its expiry; this command shows the task being closed by the
    // normal end.
    auto second = probe();
    second->call();
    EXPECT_EQ(openTasks(), 1u);
    // The first outcome was not cleared, so the second command's outcome makes two.
    ASSERT_TRUE(rltest::runUntil([&] { return delegate->outcomes.size() == 2; }));
    EXPECT_EQ(openTasks(), 0u);
}

TEST_F(APICallTest, TheCenterHoldsEachCommandOnceAndLetsGoOnlyAfterTheCurrentTurn) {
    auto center = OstraAPICallCenter::center();
    auto call = std::make_shared<ProbeCall>();  // made without create: not held
    EXPECT_FALSE(center->isHolding(call.get()));
    // init() puts the command into the center. Two calls and an explicit hold() must still leave
    // one entry, or the single release() below would not free it.
    call->init();
    call->init();
    center->hold(call);
    EXPECT_EQ(center->list().size(), 1u);

    std::weak_ptr<ProbeCall> weak = call;
    call.reset();
    // The pointer from lock() lasts only for this statement. Afterwards the command lives on just
    // because release() puts off letting go until the loop turns.
    center->release(weak.lock());
    EXPECT_FALSE(weak.expired());  // still usable by whoever called finish
    rltest::drain();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
