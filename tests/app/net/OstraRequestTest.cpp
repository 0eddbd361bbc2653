// The request and response objects of the older stack on their own: the
// defaults, how the method is chosen, cancel, the parse rules of answers and
// the stored Authorization. Delivery through the accessor and the fixture
// server is in OstraHTTPAccessorTest.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraRequest.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TempHome.h"

namespace {

// Builds requests and responses by hand and inspects them without sending anything; this helper
// copies text byte for byte, so broken UTF-8 reaches the parser unchanged. A JSON response has no
// tree until loadJSON runs, so whatever steers the parse must be set before that call. The two
// sides meet in the Authorization string kept in the user defaults: a parsed sign-in answer writes
// it, and requests created afterwards carry it as a header. Tests that parse JSON or read the
// defaults open a TempHome first.
core::Data bytes(const std::string& text) { return core::Data(text.begin(), text.end()); }

struct CancelCounter : OstraRequestDelegate {
    int cancels = 0;
    void requestDidSucceed(std::shared_ptr<OstraRequest>, std::shared_ptr<OstraResponse>) override {}
    void requestDidCancel(std::shared_ptr<OstraRequest>) override { ++cancels; }
};

TEST(OstraRequest, NewRequestIsATaglessCachedGetWithTheNetworkMessage) {
    auto r = OstraJsonRequest::requestWithURL(core::Url::fromString("http://api.example/trips/"));
    EXPECT_EQ(r->tag, -1);
    EXPECT_FALSE(r->isPost);
    EXPECT_EQ(r->method(), "GET");
    EXPECT_FALSE(r->disableCache);
    // The expected value is the table key itself, not the text of either language.
    EXPECT_EQ(r->networkErrorMessage, "ERROR_NETWORK_FAIL");
    EXPECT_EQ(r->timeOutSeconds, 0);
    EXPECT_FALSE(r->titleForErrorMsg);
    EXPECT_FALSE(r->canceled());
    EXPECT_TRUE(r->postDictionary.empty());
}

TEST(OstraRequest, FormFieldsAndImagesMakeAPostAnEmptyDictionaryDoesNot) {
    auto empty = OstraRequest::requestWithURL(core::Url::fromString("http://h/a/"));
    empty->setPostDictionary(Json::object());
    EXPECT_FALSE(empty->isPost);
    empty->setPostDictionary(Json::array({1}));  // not a dictionary: ignored
    EXPECT_FALSE(empty->isPost);

    auto field = OstraRequest::requestWithURL(core::Url::fromString("http://h/a/"));
    // The value comes first and the field name second, so this stores "x" under "name".
    field->setPostValue("x", "name");
    EXPECT_TRUE(field->isPost);
    EXPECT_EQ(field->postDictionary["name"], "x");

    auto dict = OstraRequest::requestWithURL(core::Url::fromString("http://h/a/"));
    dict->setPostDictionary({{"id", 5}});
    EXPECT_TRUE(dict->isPost);
    EXPECT_EQ(dict->method(), "POST");

    auto image = OstraRequest::requestWithURL(core::Url::fromString("http://h/a/"));
    // An image alone is enough to turn the request into a POST, with no form field set.
    image->attachImage(gfx::Image(2, 2), "photo");
    EXPECT_TRUE(image->isPost);

    // A non-empty httpMethod wins over isPost, and an empty one hands the choice back to it. This
    // request holds {"id": 5}, so it goes from POST to DELETE and back to POST.
    dict->httpMethod = "DELETE";
    EXPECT_EQ(dict->method(), "DELETE");
    dict->httpMethod = "";
    EXPECT_EQ(dict->method(), "POST");
}

TEST(OstraRequest, DescriptionNamesClassMethodUrlAndFormFields) {
    auto r = OstraJsonRequest::requestWithURL(core::Url::fromString("http://h/trips/end/"));
    // The object's address differs from run to run, so only the text up to 0x is matched.
    EXPECT_NE(r->description().find("<OstraJsonRequest 0x"), std::string::npos) << r->description();
    EXPECT_NE(r->description().find("> method: GET url: http://h/trips/end/"), std::string::npos);
    EXPECT_EQ(r->description().find(" data: "), std::string::npos);
    // The number keeps its JSON type: the description shows 7 without quotes.
    r->setPostValue(7, "id");
    EXPECT_NE(r->description().find("method: POST url: http://h/trips/end/ data: {\"id\":7}"), std::string::npos)
        << r->description();
    // Text that does not parse as a URL still yields a request, whose description prints (null) in
    // place of the address.
    auto nowhere = OstraRequest::requestWithURL(core::Url::fromString("not a url"));
    EXPECT_NE(nowhere->description().find("url: (null)"), std::string::npos) << nowhere->description();
}

TEST(OstraRequest, CancelTwiceTellsTheDelegateOnce) {
    auto delegate = std::make_shared<CancelCounter>();
    auto r = OstraRequest::requestWithURL(core::Url::fromString("http://h/"));
    r->delegate = delegate;
    r->cancel();
    // The repeated call must leave the count at 1, so a caller may cancel without first asking
    // canceled().
    r->cancel();
    EXPECT_TRUE(r->canceled());
    EXPECT_EQ(delegate->cancels, 1);
}

TEST(OstraRequest, OnlyConnectAndTimeOutErrorsAreNetworkProblems) {
    auto r = OstraRequest::requestWithURL(core::Url::fromString("http://h/"));
    EXPECT_FALSE(r->isNetworkProblem());
    for (int code : {1, 2}) {
        r->error = core::Error("http", code, "");
        EXPECT_TRUE(r->isNetworkProblem()) << code;
    }
    // 0 and 3 lie just outside the accepted pair 1 and 2, and 401 shows that an HTTP status used
    // as an error code is not taken for a network failure.
    for (int code : {0, 3, 401, -1}) {
        r->error = core::Error("http", code, "");
        EXPECT_FALSE(r->isNetworkProblem()) << code;
    }
}

TEST(OstraResponse, DescribesStatusAndBody) {
    EXPECT_EQ(OstraResponse(200, bytes("hi")).description(), "status:200 data:hi");
    EXPECT_EQ(OstraResponse(0, std::nullopt).description(), "status:0 data:(null)");
    // 0xff and 0xfe never occur in UTF-8, so there is no string at all rather than a damaged one.
    EXPECT_EQ(OstraResponse(500, core::Data{0xff, 0xfe}).responseString(), std::nullopt);
    // The base class gives no dictionary even for a valid JSON body; parsing belongs to
    // OstraJsonResponse.
    EXPECT_EQ(OstraResponse(200, bytes("{}")).responseDictionary(), nullptr);
}

TEST(OstraJsonResponse, ParsesOnlyDictionariesAndArrays) {
    rltest::TempHome home;
    struct Case {
        // nullopt stands for no body and "" for an empty one; neither gives a tree. 42, "text" and
        // null are valid JSON but are refused because the top level must be a container.
        std::optional<std::string> body;
        bool parsed;
    } cases[] = {
        {R"({"a": [1, {"b": null}]})", true},
        {"[1,2]", true},
        {"{}", true},
        {std::nullopt, false},
        {"", false},
        {"OK", false},
        {"42", false},
        {"\"text\"", false},
        {"null", false},
        {R"({"a": 1)", false},       // truncated
        {"{\"a\": \"\xff\"}", false},  // not UTF-8
        {"{\"a\":1} trailing", false},
    };
    for (const auto& c : cases) {
        auto response = OstraJsonResponse::responseWithStatusCode(200, c.body ? std::optional(bytes(*c.body)) : std::nullopt);
        EXPECT_EQ(response->responseJSON(), nullptr);  // nothing before loadJSON
        response->loadJSON();
        EXPECT_EQ(response->responseJSON() != nullptr, c.parsed) << (c.body ? *c.body : "(no body)");
        // Both accessors give the same result, also for [1,2], so a non-null responseDictionary
        // does not prove that the tree is an object.
        EXPECT_EQ(response->responseDictionary(), response->responseJSON());
    }
    auto r = OstraJsonResponse::responseWithStatusCode(400, bytes(R"({"prompt":"x"})"));
    r->loadJSON();
    EXPECT_EQ(r->description(), R"(status:400 json:{"prompt":"x"})");
    // The parsed tree belongs to the receiver, who may change it.
    (*r->responseJSON())["prompt"] = "changed";
    EXPECT_EQ((*r->responseJSON())["prompt"], "changed");
}

TEST(OstraJsonResponse, AccessTokenIsStoredAndCarriedByLaterRequests) {
    rltest::TempHome home;
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto url = ostraAPIURL("accounts/login/");
    // count tells a missing header from one with an empty value.
    EXPECT_EQ(OstraJsonRequest::requestWithURL(url)->headers.count("Authorization"), 0u);

    auto signIn = OstraJsonResponse::responseWithStatusCode(
        200, bytes(R"({"user": {"id": 1}, "access_token": {"token_type": "Bearer", "access_token": "abc123"}})"));
    // Must be set before loadJSON, which stores the token during the parse. Without it the answer
    // still parses but the defaults stay as they were, as the outside case below shows.
    signIn->fromAPIHost = true;
    signIn->loadJSON();
    ASSERT_NE(signIn->responseJSON(), nullptr);
    // The stored value is token_type, a space and access_token, here "Bearer" and "abc123".
    EXPECT_EQ(defaults->stringForKey("authorizationString"), "Bearer abc123");
    EXPECT_EQ(OstraJsonRequest::requestWithURL(url)->headers["Authorization"], "Bearer abc123");

    // Answers whose token is null or half leave the stored value alone.
    for (const char* body : {R"({"access_token": null})", R"({"access_token": "<null>"})",
                             R"({"access_token": {"access_token": "only"}})",
                             R"({"access_token": {"token_type": "Bearer", "access_token": null}})"}) {
        // null and the text "<null>" both count as no token, and the last two bodies lack one
        // usable half of the pair. All four still parse, so the caller gets its answer and the
        // earlier sign-in survives.
        auto other = OstraJsonResponse::responseWithStatusCode(200, bytes(body));
        other->fromAPIHost = true;
        other->loadJSON();
        EXPECT_NE(other->responseJSON(), nullptr) << body;
        EXPECT_EQ(defaults->stringForKey("authorizationString"), "Bearer abc123") << body;
    }
    // A token that is not a dictionary makes the answer unusable.
    auto broken = OstraJsonResponse::responseWithStatusCode(200, bytes(R"({"access_token": "abc"})"));
    broken->fromAPIHost = true;
    broken->loadJSON();
    EXPECT_EQ(broken->responseJSON(), nullptr);
    EXPECT_EQ(defaults->stringForKey("authorizationString"), "Bearer abc123");

    // Passing null changes nothing, so it cannot be used to sign out; cleanAuthorization further
    // down is the call that removes the value.
    OstraJsonRequest::setAuthorization(nullptr);
    EXPECT_EQ(defaults->stringForKey("authorizationString"), "Bearer abc123");

    // Another host's answer is only an answer: its token is not ours to keep.
    auto outside = OstraJsonResponse::responseWithStatusCode(
        200, bytes(R"({"access_token": {"token_type": "Bearer", "access_token": "outside"}})"));
    outside->loadJSON();
    ASSERT_NE(outside->responseJSON(), nullptr);
    EXPECT_EQ(defaults->stringForKey("authorizationString"), "Bearer abc123");
    auto notADictionary = OstraJsonResponse::responseWithStatusCode(200, bytes(R"({"access_token": "abc"})"));
    // The same body as in the broken case, but without fromAPIHost the shape of the token does not
    // matter and the tree is kept.
    notADictionary->loadJSON();
    EXPECT_NE(notADictionary->responseJSON(), nullptr);

    // Removes the entry instead of blanking it: the defaults then hold no string, and a new
    // request has no Authorization header at all.
    OstraJsonRequest::cleanAuthorization();
    EXPECT_EQ(defaults->stringForKey("authorizationString"), std::nullopt);
    EXPECT_EQ(OstraJsonRequest::requestWithURL(url)->headers.count("Authorization"), 0u);
}

}  // namespace

namespace {

// A lookup that gives back the key itself counts as a missing text. Each call names its language,
// which makes six lookups, three keys in two tables. A new text for the stack needs an entry in
// both tables and its key in this list, or the test will not notice a gap.
TEST(OstraStackTexts, EveryTextTheStackShowsIsInBothTables) {
    rltest::TempHome home;
    for (const char* lang : {"en", "zh-Hans"})
        for (const char* key : {"ERROR_NETWORK_FAIL", "GOT_IT", "LOGIN_AGAIN"})
            EXPECT_NE(core::Bundle::localizedString(key, "", lang), key) << lang << " " << key;
}

}  // namespace
