// The older request stack end to end against the API fixture server: what
// is sent, how answers, failures, cancels and 401s are delivered, the tags,
// the download-cache policies and the time-out retry.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/DownloadCache.h"
#include "platform/http/HttpError.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rltest::ApiFixture;
using Reply = rltest::ApiFixture::Reply;
using nettest::RecordingDelegate;

// Each test gets its own server, temporary home, accessor and recording delegate. A test builds a
// request with request(), hands it to the accessor and runs the main loop until the delegate has
// recorded an event; the assertions then read that record, the accessor's list, the hook recorder
// and what the server received.
class OstraAccessorTest : public ::testing::Test {
protected:
    using Event = nettest::Event;
    // The members are built before this body runs, so the server already has an address to give.
    // The language is fixed because the User-Agent check expects "en" in it.
    OstraAccessorTest() {
        core::setPreferredLanguages({"en"});
        setOstraAPIBase(api.baseUrl());
    }

    // The request holds its delegate weakly, so the caller must keep `to` alive; the fixture's own
    // delegate lives as long as the test.
    std::shared_ptr<OstraJsonRequest> request(const std::string& path,
                                              const std::shared_ptr<RecordingDelegate>& to = nullptr) {
        auto r = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url(path)));
        r->delegate = to ? to : delegate;
        return r;
    }
    // A cancel does not count as delivery. Waiting for a cancelled request would therefore run to
    // the ten second limit and fail.
    bool delivered(const std::shared_ptr<OstraRequest>& r, const std::shared_ptr<RecordingDelegate>& to = nullptr) {
        const auto& d = to ? to : delegate;
        return d->count("succeed", r) + d->count("fail", r) > 0;
    }
    ::testing::AssertionResult waitDelivered(const std::shared_ptr<OstraRequest>& r) {
        return rltest::runUntil([&] { return delivered(r); }, 10, "delivery of " + r->description());
    }
    // Compares by identity, so two requests for the same path stay distinct. It tells whether the
    // accessor still keeps the request.
    bool listed(const std::shared_ptr<OstraRequest>& r) const {
        for (const auto& e : accessor->transportRequests())
            if (e->request == r) return true;
        return false;
    }
    // A request on its own accessor whose answer comes later than `seconds`:
    // once it is delivered, anything due before has had its chance.
    void waitPast(double seconds) {
        api.on("GET", "/sentinel/", Reply::json({{"sentinel", true}}).after(seconds));
        // The separate accessor and delegate keep the sentinel out of the test's own list and
        // event record, and let this helper work after the tested accessor was cleared or
        // released.
        auto other = std::make_shared<OstraHTTPAccessor>();
        auto watcher = std::make_shared<RecordingDelegate>();
        auto r = request("sentinel/", watcher);
        other->startAsyncRequest(r);
        ASSERT_TRUE(rltest::runUntil([&] { return delivered(r, watcher); }));
    }
    // A response of another type, or one without parsed JSON, gives a shared null value, so a
    // comparison fails instead of dereferencing a null pointer.
    static const Json& json(const Event& e) {
        static const Json none;
        auto* response = dynamic_cast<OstraJsonResponse*>(e.response.get());
        return response && response->responseJSON() ? *response->responseJSON() : none;
    }

    // Members are destroyed in reverse order: the delegate and the accessor go first, while the
    // hook recorders are still installed, and the temporary home goes last.
    rltest::TempHome home;
    ApiFixture api;
    nettest::HookRecorder hooks;
    std::shared_ptr<OstraHTTPAccessor> accessor = std::make_shared<OstraHTTPAccessor>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(OstraAccessorTest, GetCarriesTheOlderStackHeadersAndDeliversOnTheMainLoop) {
    core::UserDefaults::standardUserDefaults()->setObject("Bearer tok", "authorizationString");
    api.on("GET", "/users/12/trips/", Reply::json({{"trips", Json::array({1, 2})}}));
    std::vector<std::string> order;
    // The delegate and the block write into one vector, which is what lets their order be compared
    // below.
    delegate->log = &order;
    auto r = request("users/12/trips/");
    r->appendHeader("X-Client", "older");
    std::shared_ptr<OstraJsonResponse> blockResponse;
    r->setSucceedBlock([&](std::shared_ptr<OstraJsonResponse> response) {
        order.push_back("block");
        blockResponse = response;
    });
    accessor->startAsyncRequest(r);
    ASSERT_TRUE(waitDelivered(r));
    // waitDelivered is satisfied by the delegate's event, and the block comes after that. Draining
    // lets the rest of the delivery finish before the block's results are checked.
    rltest::drain();

    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/users/12/trips/");
    // The form content type is expected even though this GET has no body.
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok");
    EXPECT_EQ(sent.header("X-Client"), "older");
    EXPECT_EQ(sent.header("User-Agent"),
              core::format("Roamlight/%@/en (%@; %@%@)", core::Bundle::shortVersion(), core::Device::machineName(),
                           core::Device::systemName(), core::Device::systemVersion()));
    // A missing header becomes an empty string here, so the check fails plainly instead of reading
    // an empty optional.
    EXPECT_NE(sent.header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);

    ASSERT_EQ(delegate->events.size(), 1u);
    const Event& e = delegate->events[0];
    EXPECT_EQ(e.kind, "succeed");
    EXPECT_TRUE(e.onMainThread);
    EXPECT_EQ(e.response->statusCode, 200);
    EXPECT_EQ(json(e), (Json{{"trips", {1, 2}}}));
    // A pointer comparison: the delegate and the block must be given the same response object.
    EXPECT_EQ(blockResponse, e.response);
    EXPECT_EQ(order, (std::vector<std::string>{"delegate succeed", "block"}));
    EXPECT_FALSE(listed(r));
}

// Sends four requests in turn. No method is set on the first three, so the POST the server sees
// follows from the fields or images attached to them.
TEST_F(OstraAccessorTest, FormFieldsMakeAUrlEncodedPostAndImagesAMultipartOfJpegs) {
    api.on("POST", "/trips/end/", Reply::json({{"ok", 1}}));
    api.on("POST", "/accounts/upload_usercover/", Reply::json({{"ok", 1}}));
    api.on("DELETE", "/comments/5/", Reply::json({{"ok", 1}}));

    auto form = request("trips/end/");
    // The fraction .25 is exact in a double, so the text must arrive in full, neither rounded to
    // whole seconds nor written with an exponent.
    form->setPostValue(1400000000.25, "time");
    // This is 2^64 - 1. It does not fit a signed 64-bit integer, and passing it through a double
    // would round it to 18446744073709551616, so the last digit shows whether the id was kept as
    // an integer.
    form->setPostValue(Json(18446744073709551615ull), "id");
    // An unescaped & would end the field early, and the Chinese characters take several bytes
    // each, so this value tests the percent encoding both ways.
    form->setPostValue("旅行 & more", "name");
    accessor->startAsyncRequest(form);
    ASSERT_TRUE(waitDelivered(form));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.formValue("time"), "1400000000.25");
    EXPECT_EQ(sent.formValue("id"), "18446744073709551615");
    EXPECT_EQ(sent.formValue("name"), "旅行 & more");

    auto upload = request("accounts/upload_usercover/");
    upload->attachImage(gfx::Image::fromColor({0.2, 0.6, 0.8, 1}, 40, 30), "cover");
    // A plain field beside an image has to travel as a part of the same multipart body.
    upload->setPostValue(3, "kind");
    accessor->startAsyncRequest(upload);
    ASSERT_TRUE(waitDelivered(upload));
    sent = api.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    // rfind with position 0 is a prefix test; the rest of a multipart header is a boundary that
    // differs between requests.
    EXPECT_EQ(sent.header("Content-Type").value_or("").rfind("multipart/form-data", 0), 0u);
    EXPECT_EQ(sent.formValue("kind"), "3");
    const rltest::RecordedPart* part = sent.part("cover");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->fileName, "cover.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    // JPEG is lossy, so the pixels cannot be compared with the source colour. The check is that
    // the bytes decode and keep the 40 by 30 size.
    auto decoded = gfx::Image::decode(core::Data(part->bytes.begin(), part->bytes.end()));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->pixelWidth(), 40);
    EXPECT_EQ(decoded->pixelHeight(), 30);

    // A photo already encoded goes out byte for byte.
    const core::Data encoded = *gfx::Image::fromColor({0.9, 0.1, 0.1, 1}, 8, 6).jpegData(0.5);
    auto ready = request("accounts/upload_usercover/");
    ready->attachJpeg(encoded, "cover");
    accessor->startAsyncRequest(ready);
    ASSERT_TRUE(waitDelivered(ready));
    sent = api.lastRequest();
    part = sent.part("cover");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->fileName, "cover.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    EXPECT_EQ(core::Data(part->bytes.begin(), part->bytes.end()), encoded);

    auto remove = request("comments/5/");
    // With no fields to imply a method, it is set by hand and must reach the server unchanged.
    remove->httpMethod = "DELETE";
    accessor->startAsyncRequest(remove);
    ASSERT_TRUE(waitDelivered(remove));
    EXPECT_EQ(api.lastRequest().method, "DELETE");
    // One success each for the form, the drawn image, the encoded image and the delete.
    EXPECT_EQ(delegate->count("succeed"), 4u);
}

// The flag changes between two requests. Both must carry the agent made for the first one.
TEST_F(OstraAccessorTest, UserAgentIsBuiltOnceFromTheLanguageFlagOfThatMoment) {
    bool chinese = true;
    bool askedOnTheAccessorQueue = false;
    // HookRecorder does not set this hook, but its destructor puts the whole hook set back to the
    // defaults, which also drops this lambda and its references to local variables.
    OstraNetHooks::shared().chinese = [&] {
        // The User-Agent is built while the request is prepared.
        askedOnTheAccessorQueue = accessor->queue().isCurrent();
        return chinese;
    };
    api.on("GET", "/a/", Reply::json(Json::object()));
    auto first = request("a/");
    accessor->startAsyncRequest(first);
    ASSERT_TRUE(waitDelivered(first));
    // Flipped once the first request is delivered, so an agent built again for the second would
    // say "en" and the comparison below would fail.
    chinese = false;
    auto second = request("a/");
    accessor->startAsyncRequest(second);
    ASSERT_TRUE(waitDelivered(second));
    auto sent = api.requestsTo("/a/");
    ASSERT_EQ(sent.size(), 2u);
    std::string agent = sent[0].header("User-Agent").value_or("");
    // Only the start is compared, because the device and system details follow the bracket.
    EXPECT_EQ(agent.rfind(core::format("Roamlight/%@/zh (", core::Bundle::shortVersion()), 0), 0u) << agent;
    EXPECT_EQ(sent[1].header("User-Agent"), agent);
    EXPECT_TRUE(askedOnTheAccessorQueue);
    EXPECT_EQ(accessor->queue().name(), "OstraHTTPAccessorQueue");
    EXPECT_EQ(ostraParseQueue()->name(), "VMODEL.operationQueue");
}

TEST_F(OstraAccessorTest, ANewRequestWithTheSameTagCancelsTheListedOne) {
    // The first answer is held for 0.3 seconds and the second comes at once, so the cancelled
    // request's answer would arrive last if anything still listened for it.
    api.onSequence("GET", "/feed/", {Reply::json({{"n", 1}}).after(0.3), Reply::json({{"n", 2}})});
    auto first = request("feed/");
    first->tag = 7;
    int firstBlocks = 0;
    first->setSucceedBlock([&](auto) { ++firstBlocks; });
    accessor->startAsyncRequest(first);
    // The first request must have taken the first answer of the sequence before it is cancelled.
    // Otherwise the second could be given {"n": 1}.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/feed/") == 1; }));

    auto second = request("feed/");
    second->tag = 7;
    accessor->startAsyncRequest(second);
    // Checked without running the main loop: the cancel, the delegate's notice and the removal
    // from the list all happen inside startAsyncRequest.
    EXPECT_TRUE(first->canceled());
    EXPECT_EQ(delegate->count("cancel", first), 1u);
    EXPECT_FALSE(listed(first));
    ASSERT_TRUE(waitDelivered(second));
    EXPECT_EQ(json(*delegate->first("succeed")), (Json{{"n", 2}}));

    // Longer than the 0.3 seconds of the first answer, so silence afterwards means it was dropped,
    // not that it is still on its way.
    waitPast(0.5);
    EXPECT_FALSE(delivered(first));
    EXPECT_EQ(firstBlocks, 0);
}

// Neither request sets a tag. If the default tag were matched like the others, starting the second
// would cancel the first.
TEST_F(OstraAccessorTest, UntaggedRequestsNeverCancelEachOther) {
    api.on("GET", "/feed/", Reply::json({{"n", 1}}).after(0.1));
    auto a = request("feed/");
    auto b = request("feed/");
    accessor->startAsyncRequest(a);
    // The second starts once the first has reached the server, whose answer is held for 0.1
    // seconds, so the two overlap.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/feed/") == 1; }));
    accessor->startAsyncRequest(b);
    ASSERT_TRUE(rltest::runUntil([&] { return delivered(a) && delivered(b); }));
    EXPECT_EQ(delegate->count("cancel"), 0u);
    EXPECT_EQ(delegate->count("succeed"), 2u);
}

TEST_F(OstraAccessorTest, ClearAllRequestsThenAnArrivingAnswerCallsNobody) {
    api.on("GET", "/slow/", Reply::json({{"n", 1}}).after(0.3));
    auto r = request("slow/");
    int blocks = 0;
    r->setSucceedBlock([&](auto) { ++blocks; });
    r->setFailedBlock([&](auto, auto) { ++blocks; });
    accessor->startAsyncRequest(r);
    // Clearing before the request was sent would leave no late answer to ignore, so the test first
    // waits for the server to see it.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/slow/") == 1; }));
    accessor->clearAllRequests();
    EXPECT_TRUE(accessor->transportRequests().empty());
    // Clearing also cuts the request's own weak links to the accessor and the delegate. The test
    // still holds the request, so an answer that reaches it finds nobody to tell.
    EXPECT_TRUE(r->owner.expired());
    EXPECT_TRUE(r->delegate.expired());

    waitPast(0.5);
    EXPECT_TRUE(delegate->events.empty());  // not even the cancel
    EXPECT_EQ(blocks, 0);
}

TEST_F(OstraAccessorTest, ReleasingTheAccessorSilencesItsRequests) {
    api.on("GET", "/slow/", Reply::json({{"n", 1}}).after(0.3));
    auto r = request("slow/");
    accessor->startAsyncRequest(r);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/slow/") == 1; }));
    // Drops the fixture's reference to the accessor while `r` stays alive in the test, so the
    // silence cannot come from the request itself being gone. Later steps must not use `accessor`.
    accessor.reset();
    waitPast(0.5);
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(OstraAccessorTest, CancelAllDropsQueuedPreparationsWithoutAWord) {
    api.on("GET", "/a/", Reply::json(Json::object()));
    std::vector<std::shared_ptr<OstraJsonRequest>> started;
    // Requests are prepared on the accessor's queue, so by the time of the cancel some may be
    // prepared and others still waiting. The split depends on timing, and the checks below hold
    // for any split.
    for (int i = 0; i < 20; ++i) {
        started.push_back(request("a/"));
        accessor->startAsyncRequest(started.back());
    }
    accessor->cancelAllRequests();
    waitPast(0.2);
    // Whatever had been prepared heard of the cancel; nothing was delivered.
    EXPECT_EQ(delegate->count("succeed") + delegate->count("fail"), 0u);
    for (const auto& r : started) {
        EXPECT_LE(delegate->count("cancel", r), 1u);
        // The two facts must agree for each request: one that was marked cancelled told its
        // delegate exactly once, and one dropped while still queued has neither the mark nor the
        // notice.
        EXPECT_EQ(delegate->count("cancel", r) == 1, r->canceled());
    }
    EXPECT_TRUE(accessor->transportRequests().empty());
}

TEST_F(OstraAccessorTest, ARequestCancelledWhileItsAnswerIsParsedDeliversNothing) {
    // Declared before the request starts, since its constructor installs the parse queue. Its
    // destructor opens the gate and waits for the queue to go idle.
    nettest::GatedParseQueue gate;
    api.on("GET", "/a/", Reply::json({{"n", 1}}));
    auto r = request("a/");
    int blocks = 0;
    r->setSucceedBlock([&](auto) { ++blocks; });
    // The gate has to occupy the serial queue before the answer comes, so that the parse lines up
    // behind it.
    gate.close();
    accessor->startAsyncRequest(r);
    // waiting() leaves out the gate task: two pending tasks less one gives 1, which means the
    // answer has arrived and its parse is queued but has not begun.
    ASSERT_TRUE(rltest::runUntil([&] { return gate.waiting() == 1; }));
    // A request stays listed until its delivery, which is why it can still be cancelled between
    // the answer and the parse.
    EXPECT_TRUE(listed(r));
    accessor->cancelRequest(r);
    gate.open();
    // With the gate open the parse can run and its result can come back to the main loop; these
    // turns give a wrong delivery the time to show itself.
    waitPast(0.05);
    rltest::drain();
    EXPECT_EQ(delegate->count("cancel", r), 1u);
    EXPECT_FALSE(delivered(r));
    EXPECT_EQ(blocks, 0);
}

TEST_F(OstraAccessorTest, ARequestNobodyListensToIsNeverParsed) {
    nettest::GatedParseQueue gate;
    api.on("GET", "/a/", Reply::json({{"n", 1}}));
    // Built directly, because request() would give it the fixture's delegate.
    auto silent = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("a/")));
    gate.close();
    accessor->startAsyncRequest(silent);
    // Both conditions are needed. The list is also empty before the request has been prepared, so
    // an empty list means finished only once the server has counted the request.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/a/") == 1 && accessor->transportRequests().empty(); }));
    EXPECT_EQ(gate.waiting(), 0u);

    // A block alone is someone listening.
    auto withBlock = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("a/")));
    bool ran = false;
    withBlock->setSucceedBlock([&](auto) { ran = true; });
    accessor->startAsyncRequest(withBlock);
    // The gate is still closed, so a count of one belongs to this second request.
    ASSERT_TRUE(rltest::runUntil([&] { return gate.waiting() == 1; }));
    gate.open();
    ASSERT_TRUE(rltest::runUntil([&] { return ran; }));
}

// Runs each failing answer through the same steps and compares the order of the callbacks. The
// delegate comes first, then the block, then an alert if the rule calls for one.
TEST_F(OstraAccessorTest, FailuresReachDelegateOwnerBlockThenTheAlertRule) {
    struct Case {
        const char* name;
        Reply reply;
        std::optional<std::string> title;
        // When this is set, `title` must be set too, since the alert check below reads both.
        std::optional<std::string> alertMessage;  // nullopt: no alert
        int status;
    };
    // An alert needs a title and a usable prompt, and error code 40011 suppresses it as a number
    // or as text. A null prompt, the text "<null>" or a body that is not an object gives no
    // message, while the number 5 becomes "5". A 200 whose body is not JSON counts as a failure as
    // well.
    std::vector<Case> cases = {
        {"prompt with a title", Reply::json({{"prompt", "Trip not found"}, {"error_code", 40401}}, 404), "Error",
         "Trip not found", 404},
        {"error code 40011", Reply::json({{"prompt", "Later"}, {"error_code", 40011}}, 400), "Error", std::nullopt, 400},
        {"error code 40011 as text", Reply::json({{"prompt", "Later"}, {"error_code", "40011"}}, 403), "Error",
         std::nullopt, 403},
        {"no title", Reply::json({{"prompt", "Bad"}, {"error_code", 1}}, 400), std::nullopt, std::nullopt, 400},
        {"200 that is not JSON", Reply::text("OK"), "Error", std::nullopt, 200},
        {"null prompt", Reply::json({{"prompt", nullptr}}, 500), "Error", std::nullopt, 500},
        {"<null> prompt", Reply::json({{"prompt", "<null>"}}, 500), "Error", std::nullopt, 500},
        {"array answer", Reply::json(Json::array({1, 2}), 500), "Error", std::nullopt, 500},
        {"empty body", Reply::withStatus(503), "Error", std::nullopt, 503},
        {"prompt as a number", Reply::json({{"prompt", 5}, {"error_code", "x"}}, 400), "Error", "5", 400},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string path = "case" + std::to_string(i) + "/";
        api.on("POST", "/" + path, c.reply);
        // The fixture is shared by all the cases, so the alerts and events of the case before must
        // be cleared or the counts and index 0 would refer to old entries.
        hooks.alerts.clear();
        std::vector<std::string> order;
        delegate->events.clear();
        delegate->log = &order;
        hooks.log = &order;

        auto r = request(path);
        // The field makes the request a POST, which is the method the case's path is registered
        // for.
        r->setPostValue(1, "id");
        r->titleForErrorMsg = c.title;
        bool firstArgNull = false, listedInBlock = true;
        std::shared_ptr<OstraJsonResponse> blockResponse;
        r->setFailedBlock([&](const core::Error* error, std::shared_ptr<OstraJsonResponse> response) {
            order.push_back("block");
            firstArgNull = error == nullptr;
            blockResponse = response;
            listedInBlock = listed(r);
        });
        r->setSucceedBlock([&](auto) { order.push_back("succeed block"); });
        accessor->startAsyncRequest(r);
        // Waits for the block and not the delegate's event, because the delegate is told first and
        // the block's captured values would not be set yet.
        ASSERT_TRUE(rltest::runUntil([&] { return blockResponse != nullptr; }));
        std::vector<std::string> expected = {"delegate fail", "block"};
        if (c.alertMessage) expected.push_back("alert");
        EXPECT_EQ(order, expected);
        // The error argument is null even though the request failed, so a handler must take the
        // details from the response.
        EXPECT_TRUE(firstArgNull);
        EXPECT_FALSE(listedInBlock);  // the owner forgot it before the block
        const Event& e = delegate->events.at(0);
        EXPECT_TRUE(e.errorSlotWasNull);
        EXPECT_EQ(e.response, blockResponse);
        EXPECT_EQ(e.response->statusCode, c.status);
        // Once an HTTP answer has arrived the failure is not a network problem, not even with
        // status 500 or 503.
        EXPECT_FALSE(r->isNetworkProblem());
        if (c.alertMessage) {
            ASSERT_EQ(hooks.alerts.size(), 1u);
            EXPECT_EQ(hooks.alerts[0].title, *c.title);
            EXPECT_EQ(hooks.alerts[0].message, *c.alertMessage);
            EXPECT_EQ(hooks.alerts[0].button, core::localized("GOT_IT"));
        } else {
            EXPECT_TRUE(hooks.alerts.empty());
        }
        // `order` belongs to this turn of the loop, so both log pointers are cleared before it is
        // destroyed.
        delegate->log = nullptr;
        hooks.log = nullptr;
    }
    EXPECT_TRUE(hooks.toasts.empty());
}

// The counterpart of the block check above: the delegate hears of the failure while the request is
// still listed, and the block only after it was removed.
TEST_F(OstraAccessorTest, DelegateIsListedWhileItHearsOfAFailure) {
    api.on("GET", "/bad/", Reply::json({{"prompt", "x"}}, 500));
    // Looks at the list at the moment of the call, then passes the call on to the recorder so that
    // it is still counted.
    struct Probe : RecordingDelegate {
        std::function<bool()> isListed;
        bool listedThen = false;
        void requestDidFail(std::shared_ptr<OstraRequest> r, const core::Error* e, std::shared_ptr<OstraResponse> s) override {
            listedThen = isListed();
            RecordingDelegate::requestDidFail(r, e, s);
        }
    };
    auto probe = std::make_shared<Probe>();
    auto r = request("bad/", probe);
    // Set before the start, because the handler calls it without testing whether it is empty.
    probe->isListed = [&] { return listed(r); };
    accessor->startAsyncRequest(r);
    ASSERT_TRUE(rltest::runUntil([&] { return probe->count("fail") == 1; }));
    EXPECT_TRUE(probe->listedThen);
    EXPECT_FALSE(listed(r));
}

TEST_F(OstraAccessorTest, ADelegateWithoutAFailureHandlerGetsNoParseAndNoAlert) {
    api.on("GET", "/bad/", Reply::json({{"prompt", "x"}}, 500));
    // respondsToRequestDidFail() now returns false, and with no block set either, nobody is
    // listening for the failure.
    delegate->implementsFail = false;
    auto r = request("bad/");
    // With this title and the prompt "x" a delegate that handles failures would lead to an alert,
    // so the empty alert list below shows that the step was skipped.
    r->titleForErrorMsg = "Title";
    accessor->startAsyncRequest(r);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/bad/") == 1 && accessor->transportRequests().empty(); }));
    waitPast(0.05);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_TRUE(hooks.alerts.empty());
}

TEST_F(OstraAccessorTest, NetworkProblemsAreCodesOneAndTwoAndShowTheRequestsText) {
    // Time-out: the server never answers; one retry, then code 2.
    api.on("GET", "/never/", Reply::neverAnswers());
    auto slow = request("never/");
    // One second per attempt and one retry makes about two seconds, well inside the ten that
    // waitDelivered allows. The default of 30 would outlast it.
    slow->timeOutSeconds = 1;
    accessor->startAsyncRequest(slow);
    ASSERT_TRUE(waitDelivered(slow));
    ASSERT_TRUE(slow->error.has_value());
    EXPECT_EQ(slow->error->code, http::kTimedOut);
    // The first attempt and a single retry.
    EXPECT_EQ(api.requestCount("/never/"), 2u);
    EXPECT_TRUE(slow->isNetworkProblem());
    // Returns whether a message was shown. The single toast counted next is the one this call put
    // up.
    EXPECT_TRUE(slow->showNetworkErrorIfNeeded());
    ASSERT_EQ(hooks.toasts.size(), 1u);
    EXPECT_EQ(hooks.toasts[0].text, core::localized("ERROR_NETWORK_FAIL"));
    EXPECT_EQ(hooks.toasts[0].milliseconds, 2000);

    // A dropped connection is a failure, but not a network problem.
    api.on("GET", "/dropped/", Reply::dropped());
    auto dropped = request("dropped/");
    dropped->disableCache = true;
    accessor->startAsyncRequest(dropped);
    ASSERT_TRUE(waitDelivered(dropped));
    ASSERT_TRUE(dropped->error.has_value());
    // The error is set, yet this kind of failure is not classed as a network problem, so no toast
    // follows.
    EXPECT_FALSE(dropped->isNetworkProblem());
    EXPECT_FALSE(dropped->showNetworkErrorIfNeeded());

    // No server at all: code 1, no answer, no body.
    std::string deadUrl = api.url("gone/");
    // Stopped after the address was taken from the running server, so the next connection goes to
    // a port where nothing listens.
    api.stop();
    auto refused = OstraJsonRequest::requestWithURL(core::Url::fromString(deadUrl));
    refused->delegate = delegate;
    refused->networkErrorMessage = std::nullopt;
    accessor->startAsyncRequest(refused);
    ASSERT_TRUE(waitDelivered(refused));
    EXPECT_EQ(refused->error->code, http::kConnectionFailure);
    EXPECT_TRUE(refused->isNetworkProblem());
    EXPECT_FALSE(refused->showNetworkErrorIfNeeded());  // no message: nothing shown
    const Event* e = &delegate->events.back();
    EXPECT_EQ(e->kind, "fail");
    // Status 0 and a missing body are how the delegate can tell that there was no HTTP answer at
    // all.
    EXPECT_EQ(e->response->statusCode, 0);
    EXPECT_FALSE(e->response->responseData.has_value());
    // Still the one toast from the time-out: neither the dropped nor the refused request added
    // another.
    EXPECT_EQ(hooks.toasts.size(), 1u);
    EXPECT_TRUE(hooks.alerts.empty());
}

TEST_F(OstraAccessorTest, PreparedRequestsFollowTheTimeOutAndCachePolicies) {
    // A server that does not answer keeps all three requests listed, so their prepared transport
    // settings can be read in place.
    api.on("GET", "/never/", Reply::neverAnswers());
    api.on("POST", "/never/", Reply::neverAnswers());
    auto cached = request("never/");
    auto uncached = request("never/");
    uncached->disableCache = true;
    auto post = request("never/");
    post->setPostValue(1, "a");
    post->timeOutSeconds = 5;
    // The entries below are read by index, which relies on the list keeping this start order.
    for (auto& r : {cached, uncached, post}) accessor->startAsyncRequest(r);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/never/") == 3; }));
    auto entries = accessor->transportRequests();
    ASSERT_EQ(entries.size(), 3u);
    const http::Request& c = entries[0]->transportRequest;
    // No time-out was set on this request, so 30 seconds is the default; the POST shows a value of
    // its own being passed through.
    EXPECT_EQ(c.timeoutSeconds, 30);
    EXPECT_NE(c.downloadCache, nullptr);
    EXPECT_EQ(c.cachePolicy, 68);
    EXPECT_EQ(c.cacheStoragePolicy, http::CacheStoragePolicy::kCachePermanently);
    const http::Request& u = entries[1]->transportRequest;
    EXPECT_EQ(u.downloadCache, nullptr);
    EXPECT_EQ(u.cachePolicy, 3);
    const http::Request& p = entries[2]->transportRequest;
    EXPECT_EQ(p.timeoutSeconds, 5);
    // A POST gets no download cache even though disableCache was left alone.
    EXPECT_EQ(p.downloadCache, nullptr);
    accessor->cancelAllRequests();
    // Read without running the main loop, so the three notices must come from within
    // cancelAllRequests.
    EXPECT_EQ(delegate->count("cancel"), 3u);
}

TEST_F(OstraAccessorTest, TheDownloadCacheAnswersFailedLoadsUnlessDisabled) {
    // A cut answer fails the load (a dropped connection would be retried on a fresh one).
    Reply broken = Reply::json({{"v", 0}}).truncatedAfter(3);
    // The four answers match the four get() calls below in order: stored, cut, fresh, cut. Adding
    // a call or moving one shifts which answer it receives.
    api.onSequence("GET", "/feed/", {Reply::json({{"v", 1}}), broken, Reply::json({{"v", 2}}), broken});
    // Returns a copy of the event, because later deliveries grow the vector and could move its
    // elements. EXPECT is used since ASSERT cannot return from a lambda that yields a value.
    auto get = [&](bool disableCache) {
        auto r = request("feed/");
        r->disableCache = disableCache;
        accessor->startAsyncRequest(r);
        EXPECT_TRUE(waitDelivered(r));
        return delegate->events.back();
    };
    Event first = get(false);  // stored
    ASSERT_EQ(first.kind, "succeed");
    EXPECT_EQ(json(first), (Json{{"v", 1}}));

    Event notRead = get(true);  // the load fails; the stored copy is not read
    EXPECT_EQ(notRead.kind, "fail");

    Event fresh = get(true);  // answered by the server, not written
    ASSERT_EQ(fresh.kind, "succeed");
    EXPECT_EQ(json(fresh), (Json{{"v", 2}}));

    // The 2 came with the cache disabled and was not written, so the stored copy is still {"v":
    // 1}. An answer of 2 here would mean that disableCache had failed to stop the write.
    Event fallback = get(false);  // the load fails: the first copy answers
    ASSERT_EQ(fallback.kind, "succeed");
    EXPECT_EQ(json(fallback), (Json{{"v", 1}}));
    // Four requests for four calls: even the one answered from the stored copy asked the server
    // first.
    EXPECT_EQ(api.requestCount("/feed/"), 4u);
}

TEST_F(OstraAccessorTest, Http401SignsOutAtOnceBeforeTheDelegateHearsEvenWithANewCookie) {
    // Holding the parse shut separates the two moments: the sign-out must happen while the answer
    // is still unparsed, before the delegate can hear of it.
    nettest::GatedParseQueue gate;
    std::vector<std::string> order;
    hooks.log = &order;
    delegate->log = &order;
    api.on("GET", "/me/", Reply::json({{"prompt", "Session expired"}}, 401).cookie("sessionid=fresh; Path=/"));
    auto r = request("me/");
    r->titleForErrorMsg = "Account";
    gate.close();
    accessor->startAsyncRequest(r);
    ASSERT_TRUE(rltest::runUntil([&] { return hooks.logouts == 1; }));
    ASSERT_EQ(hooks.toasts.size(), 1u);
    EXPECT_EQ(hooks.toasts[0].text, core::localized("LOGIN_AGAIN"));
    EXPECT_EQ(hooks.toasts[0].milliseconds, 2000);
    // The gate is still closed, so the sign-out and its toast have come without any delivery.
    EXPECT_TRUE(delegate->events.empty());
    bool sawCookie = false;
    // The new session cookie did reach the request, which shows that the sign-out happened in
    // spite of it.
    for (const auto& c : r->cookies) sawCookie |= c.name == "sessionid" && c.value == "fresh";
    EXPECT_TRUE(sawCookie);

    gate.open();
    ASSERT_TRUE(waitDelivered(r));
    EXPECT_EQ(delegate->events[0].kind, "fail");
    EXPECT_EQ(delegate->events[0].response->statusCode, 401);
    // The normal failure steps still follow the sign-out, so the user gets the toast first and the
    // titled alert after it.
    EXPECT_EQ(order, (std::vector<std::string>{"logout", "toast " + core::localized("LOGIN_AGAIN"), "delegate fail", "alert"}));

    // Every 401 signs out, whoever listens.
    auto silent = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("me/")));
    accessor->startAsyncRequest(silent);
    // With no delegate and no block, this request still moves the count from 1 to 2, so the
    // sign-out does not depend on a listener.
    ASSERT_TRUE(rltest::runUntil([&] { return hooks.logouts == 2; }));
}

TEST_F(OstraAccessorTest, TheSessionCookieTravelsThroughTheSharedStore) {
    // Path=/ matters. Without it the cookie would default to the path of the login address and
    // would not be sent to /me/.
    api.on("POST", "/accounts/login/", Reply::json({{"user", {{"id", 1}}}}).cookie("sessionid=abc123; Path=/"));
    api.on("GET", "/me/", Reply::json({{"id", 1}}));
    auto login = request("accounts/login/");
    login->setPostValue("a@b.c", "email");
    accessor->startAsyncRequest(login);
    ASSERT_TRUE(waitDelivered(login));
    bool stored = false;
    for (const auto& c : http::CookieStorage::shared()->cookies()) stored |= c.name == "sessionid" && c.value == "abc123";
    EXPECT_TRUE(stored);

    auto me = request("me/");
    accessor->startAsyncRequest(me);
    ASSERT_TRUE(waitDelivered(me));
    // The second request sets no cookie itself, so this value can only have come from the shared
    // store.
    EXPECT_EQ(api.lastRequest().cookie("sessionid"), "abc123");
}

TEST_F(OstraAccessorTest, ASignInAnswerAuthorizesTheRequestMadeInItsCallback) {
    api.on("POST", "/accounts/login/",
           Reply::json({{"access_token", {{"token_type", "Bearer"}, {"access_token", "t-1"}}}}));
    api.on("GET", "/me/", Reply::json({{"id", 1}}));
    auto login = request("accounts/login/");
    login->setPostValue("x", "password");
    std::shared_ptr<OstraJsonRequest> next;
    // The next request is made inside the callback, so the token must already be stored by the
    // time the block runs; stored any later, the request would go out without it.
    login->setSucceedBlock([&](auto) {
        next = request("me/");
        accessor->startAsyncRequest(next);
    });
    accessor->startAsyncRequest(login);
    // `next` is null until the block has run, so it is tested before delivered() is asked about
    // it.
    ASSERT_TRUE(rltest::runUntil([&] { return next && delivered(next); }));
    // The header joins the answer's token_type and access_token with a space: "Bearer" and "t-1".
    EXPECT_EQ(api.lastRequest().header("Authorization"), "Bearer t-1");
    // Kept across launches: the defaults file has it.
    auto file = core::readText(core::AppHome::preferences() / "roamlight.json");
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("Bearer t-1"), std::string::npos);

    OstraJsonRequest::cleanAuthorization();
    auto after = request("me/");
    accessor->startAsyncRequest(after);
    ASSERT_TRUE(waitDelivered(after));
    // nullopt means that the header is missing altogether, which is different from one sent empty.
    EXPECT_EQ(api.lastRequest().header("Authorization"), std::nullopt);
}

TEST_F(OstraAccessorTest, AnExceptionInADelegateShowsTheNetworkToastAndTheOwnerForgetsTheRequest) {
    api.on("GET", "/a/", Reply::json({{"n", 1}}));
    // The recorder stores its event before it throws, so waitDelivered still sees this delivery.
    delegate->throwOnSucceed = true;
    auto r = request("a/");
    bool blockRan = false;
    r->setSucceedBlock([&](auto) { blockRan = true; });
    accessor->startAsyncRequest(r);
    ASSERT_TRUE(waitDelivered(r));
    // The toast and the removal from the list come after the throw, so the rest of the delivery
    // has to finish before they are checked.
    rltest::drain();
    // The block comes after the delegate, so the exception skips it.
    EXPECT_FALSE(blockRan);
    ASSERT_EQ(hooks.toasts.size(), 1u);
    EXPECT_EQ(hooks.toasts[0].text, core::localized("ERROR_NETWORK_FAIL"));
    EXPECT_EQ(hooks.toasts[0].milliseconds, 2000);
    EXPECT_FALSE(listed(r));

    // On failure the steps after the throwing one are skipped: no alert.
    api.on("GET", "/bad/", Reply::json({{"prompt", "x"}}, 500));
    auto failing = request("bad/");
    failing->titleForErrorMsg = "Title";
    // An int is not a std::exception, so a handler that caught only that type would let this one
    // through.
    failing->setFailedBlock([](auto, auto) { throw 42; });
    accessor->startAsyncRequest(failing);
    ASSERT_TRUE(waitDelivered(failing));
    rltest::drain();
    // One toast for each of the two exceptions.
    EXPECT_EQ(hooks.toasts.size(), 2u);
    EXPECT_TRUE(hooks.alerts.empty());
    EXPECT_FALSE(listed(failing));
}

TEST_F(OstraAccessorTest, HostileRequestsFailOnceWithoutReachingTheServer) {
    // The text has no scheme or host. The request must still end in one failure through the usual
    // path, so that its caller is not left waiting.
    auto nowhere = OstraJsonRequest::requestWithURL(core::Url::fromString("not a url"));
    nowhere->delegate = delegate;
    accessor->startAsyncRequest(nowhere);
    ASSERT_TRUE(waitDelivered(nowhere));
    ASSERT_TRUE(nowhere->error.has_value());
    EXPECT_FALSE(nowhere->isNetworkProblem());

    api.on("POST", "/upload/", Reply::json({{"ok", 1}}));
    auto emptyImage = request("upload/");
    // An empty image has nothing to encode, so the request is refused while it is being prepared
    // and the server's count stays at 0.
    emptyImage->attachImage(gfx::Image(), "photo");
    accessor->startAsyncRequest(emptyImage);
    ASSERT_TRUE(waitDelivered(emptyImage));
    ASSERT_TRUE(emptyImage->error.has_value());
    EXPECT_EQ(emptyImage->error->code, http::kInvalidRequest);
    EXPECT_EQ(api.requestCount("/upload/"), 0u);

    // Leaves time for a second delivery to turn up before the exact counts are taken.
    waitPast(0.05);
    EXPECT_EQ(delegate->count("fail", nowhere), 1u);
    EXPECT_EQ(delegate->count("fail", emptyImage), 1u);
    EXPECT_TRUE(accessor->transportRequests().empty());
}

TEST_F(OstraAccessorTest, BrokenAnswersAreFailuresDeliveredOnce) {
    struct Case {
        const char* name;
        Reply reply;
    };
    // The value 42 is valid JSON but is refused as a whole answer. 1e400 is beyond the largest
    // double, about 1.8e308, and spoils the entire body, so in the last case even the readable
    // prompt is lost.
    std::vector<Case> cases = {
        {"truncated JSON", Reply::json({{"trips", Json::array({1, 2, 3, 4, 5, 6})}}).truncatedAfter(8)},
        {"malformed JSON", Reply::text("{\"a\": [1, 2", "application/json")},
        {"wrong content type", Reply::text("<html>oops</html>", "text/html")},
        {"bare value", Reply::text("42", "application/json")},
        {"raw garbage", Reply::raw("NOT HTTP AT ALL\r\n\r\n")},
        {"a number beyond a double", Reply::text(R"({"a": 1e400})", "application/json")},
        {"a failure with a number beyond a double",
         Reply::text(R"({"prompt": "x", "error_code": 1e400})", "application/json", 500)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string path = "broken" + std::to_string(i) + "/";
        api.on("GET", "/" + path, cases[i].reply);
        auto r = request(path);
        // With the cache on, a failed load may be answered from a stored copy; turning it off
        // makes the broken answer the one that is judged.
        r->disableCache = true;
        accessor->startAsyncRequest(r);
        ASSERT_TRUE(waitDelivered(r));
        EXPECT_EQ(delegate->count("fail", r), 1u);
        auto* response = dynamic_cast<OstraJsonResponse*>(delegate->events.back().response.get());
        ASSERT_NE(response, nullptr);
        // Null means that no half-parsed value is handed on: a handler must expect a response
        // without JSON.
        EXPECT_EQ(response->responseJSON(), nullptr);
    }
    waitPast(0.05);
    EXPECT_EQ(delegate->count("succeed"), 0u);
    // Exactly one failure for each case, counted again after the extra wait so that a late
    // duplicate would show.
    EXPECT_EQ(delegate->count("fail"), cases.size());
    EXPECT_TRUE(hooks.alerts.empty());
}

// A short answer is parsed on the main loop at once, a long one (or one that
// would wait behind another) on the parse queue: either way the delegate
// hears of it on a later turn, parsed, and in the order the answers came.
TEST_F(OstraAccessorTest, AnswersShortOrLongAreDeliveredLaterInTheOrderTheyCame) {
    Json items = Json::array();
    // The numbers 0 to 4999 take 18890 digits and 4999 commas, 23889 characters in all, which puts
    // the body above the 16384 checked below.
    for (int i = 0; i < 5000; ++i) items.push_back(i);
    const std::string longBody = core::toCompactJson(Json{{"n", "long"}, {"items", items}});
    const std::string shortBody = R"({"n": "short"})";
    // Guards the test itself: with a smaller list both bodies could be handled as short, and the
    // mixed orders would no longer test anything.
    ASSERT_GT(longBody.size(), 16u * 1024);
    struct Answer {
        std::string body;
        int status;
    };
    struct Case {
        const char* name;
        std::vector<Answer> answers;
    };
    // The orders that matter most put a short answer after a long one. Parsed at once, the short
    // one would overtake the long one still on the parse queue.
    const std::vector<Case> cases = {
        {"short, then long", {{shortBody, 200}, {longBody, 200}}},
        {"long, then short", {{longBody, 200}, {shortBody, 200}}},
        {"long, short failure, short", {{longBody, 200}, {shortBody, 500}, {shortBody, 200}}},
        {"short failure, short", {{shortBody, 404}, {shortBody, 200}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new delegate for each case, so that event i belongs to answer i.
        auto to = std::make_shared<RecordingDelegate>();
        std::vector<std::shared_ptr<OstraJsonRequest>> sent;
        for (const auto& answer : c.answers) {
            auto r = request("order/", to);
            // Hands the answer to the request directly, with no server or accessor between, so the
            // order of arrival is exactly the order of this loop.
            r->succeedWithStatusCode(answer.status, core::Data(answer.body.begin(), answer.body.end()));
            sent.push_back(r);
        }
        // The main loop has not run since the answers were given, so an event here would have been
        // delivered from inside succeedWithStatusCode.
        EXPECT_TRUE(to->events.empty()) << "delivered inside the call";
        ASSERT_TRUE(rltest::runUntil([&] { return to->events.size() == sent.size(); }));
        for (size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(to->events[i].request, sent[i]);
            EXPECT_EQ(to->events[i].kind, c.answers[i].status == 200 ? "succeed" : "fail");
            EXPECT_TRUE(to->events[i].onMainThread);
            // There are just two bodies, so any that is larger than the short one is the long one.
            const bool isLong = c.answers[i].body.size() > shortBody.size();
            EXPECT_EQ(json(to->events[i]).value("n", ""), isLong ? "long" : "short");
        }
    }
}

}  // namespace
