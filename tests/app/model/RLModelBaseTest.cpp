// The model base's accessor: made once on first use, replaceable, and
// cleared when the model goes away so no answer reaches a released model.
#include <gtest/gtest.h>

#include "app/model/RLModelBase.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// The comparisons here are between shared_ptr values, so they check identity: a second call to
// accessor() must hand back the very object made by the first, and after setAccessor() the object
// that was passed in, not an equal one.
TEST(RLModelBaseTest, AccessorIsMadeOnceAndCanBeReplaced) {
    rltest::TempHome home;
    auto model = std::make_shared<RLModelBase>();
    auto first = model->accessor();
    ASSERT_TRUE(first);
    EXPECT_EQ(model->accessor(), first);
    auto other = std::make_shared<OstraHTTPAccessor>();
    model->setAccessor(other);
    EXPECT_EQ(model->accessor(), other);
}

TEST(RLModelBaseTest, ReleasingTheModelClearsItsRequests) {
    rltest::TempHome home;
    rltest::ApiFixture api;
    setOstraAPIBase(api.baseUrl());
    // The two delays set the order of the answers. The slow answer is due 0.3 s after its request
    // and the later one 0.6 s after a request sent afterwards, so once the later one has arrived,
    // the slow one has had its chance to be heard.
    api.on("GET", "/slow/", Reply::json(Json::object()).after(0.3));
    api.on("GET", "/later/", Reply::json(Json::object()).after(0.6));

    auto model = std::make_shared<RLModelBase>();
    auto accessor = model->accessor();  // outlives the model here, so only the clearing can stop the answer
    bool heard = false;
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("slow/"));
    request->setSucceedBlock([&](auto) { heard = true; });
    request->setFailedBlock([&](auto, auto) { heard = true; });
    accessor->startAsyncRequest(request);
    // The model goes only after the server has the request; released sooner, the test could pass
    // just because nothing was sent.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }));
    model.reset();

    bool later = false;
    // The probe has an accessor of its own, so clearing the model's requests cannot stop it.
    auto probe = std::make_shared<OstraHTTPAccessor>();
    auto next = OstraJsonRequest::requestWithURL(ostraAPIURL("later/"));
    next->setSucceedBlock([&](auto) { later = true; });
    probe->startAsyncRequest(next);
    ASSERT_TRUE(rltest::runUntil([&] { return later; }));
    EXPECT_FALSE(heard);
    EXPECT_TRUE(accessor->transportRequests().empty());
}

TEST(OstraAPIBaseTest, EndpointUrlsJoinBaseAndPath) {
    rltest::TempHome home;
    setOstraAPIBase("http://127.0.0.1:8080/");
    // The closing slash of the base is dropped, which leaves exactly one slash at the join with
    // the path.
    EXPECT_EQ(ostraAPIBase(), "http://127.0.0.1:8080");
    auto url = ostraAPIURL("users/42/places/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "http://127.0.0.1:8080/users/42/places/");
    // A path that does not form a valid URL gives an empty result instead of a request to a wrong
    // address.
    EXPECT_FALSE(ostraAPIURL("a path with spaces/"));
}

}  // namespace
