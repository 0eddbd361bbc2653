// The cloud photo upload client against the real fixture server on loopback.
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/outside/PhotoUploader.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using outside::PhotoUploader;
using rltest::ApiFixture;

namespace {

// Records what the uploader reports. Successes and failures share one counter, so a test can wait
// for either and also notice a second report. The answer and error are not cleared between
// uploads, so the counter tells whether a new report has come.
struct Listener : outside::PhotoUploaderDelegate {
    std::vector<double> progress;
    std::optional<Json> answer;
    std::optional<core::Error> error;
    std::string key;
    int outcomes = 0;
    void uploadSucceeded(PhotoUploader&, const std::string& k, const Json& a) override {
        key = k;
        answer = a;
        ++outcomes;
    }
    void uploadFailed(PhotoUploader&, const std::string& k, const core::Error& e) override {
        key = k;
        error = e;
        ++outcomes;
    }
    void uploadProgressUpdated(PhotoUploader&, const std::string&, double f) override { progress.push_back(f); }
};

core::Data photo() {
    gfx::Image img(640, 480);
    // Takes bits 24 to 31 of the product, so neighbouring bytes jump about: 0, 158 and 60 for the
    // first three. Such data compresses badly, and being computed it is the same in every run.
    for (size_t i = 0; i < img.rgba().size(); ++i) img.rgba()[i] = std::uint8_t(i * 2654435761u >> 24);  // noisy: a big file
    return *img.jpegData(0.85);
}

const std::string kKey = "photo_d_2014_05_01_10_20_30_123_1024_77_123456_654321.jpg";

}  // namespace

TEST(PhotoUploader, SendsTokenKeyAndPhotoAndReportsTheStoredKey) {
    rltest::TempHome home;
    ApiFixture server;
    server.on("POST", "/", ApiFixture::Reply::json({{"hash", "Fh8xVqod2MQ1mocfI4S4KpRL6D98"}, {"key", kKey}}));
    PhotoUploader::setUploadHost(server.baseUrl() + "/");
    auto listener = std::make_shared<Listener>();
    auto uploader = PhotoUploader::create(listener);
    const core::Data data = photo();
    uploader->upload(data, kKey, "TOKEN:abc=", Json{{"x:trip", "77"}});
    EXPECT_TRUE(uploader->isUploading());
    uploader.reset();  // the client keeps itself alive while it works

    ASSERT_TRUE(rltest::runUntil([&] { return listener->outcomes > 0; }));
    EXPECT_EQ(listener->outcomes, 1);
    // The description is evaluated only if the check fails. By then an outcome has been counted,
    // so without an answer the error must be set.
    ASSERT_TRUE(listener->answer) << listener->error->description();
    EXPECT_EQ((*listener->answer)["key"], kKey);
    EXPECT_EQ((*listener->answer)["hash"], "Fh8xVqod2MQ1mocfI4S4KpRL6D98");

    auto sent = server.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/");
    EXPECT_EQ(sent.formValue("token"), "TOKEN:abc=");
    EXPECT_EQ(sent.formValue("key"), kKey);
    // Extra parameters travel as form fields of their own, beside the token and the key.
    EXPECT_EQ(sent.formValue("x:trip"), "77");
    const auto* part = sent.part("file");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->contentType, "image/jpeg");
    // The string is built from the whole range because JPEG data contains zero bytes, which would
    // end a plain C string early.
    EXPECT_EQ(part->bytes, std::string(data.begin(), data.end()));

    ASSERT_FALSE(listener->progress.empty());
    // Progress may repeat a value but must not go back. The loop starts at 1 because each value is
    // compared with the one before it.
    for (size_t i = 1; i < listener->progress.size(); ++i) EXPECT_GE(listener->progress[i], listener->progress[i - 1]);
    EXPECT_GE(listener->progress.front(), 0.0);
    EXPECT_DOUBLE_EQ(listener->progress.back(), 1.0);
}

TEST(PhotoUploader, FailuresAreReportedOnce) {
    // One server answer and the error it must lead to. A code of -1 and an empty message mean that
    // this value is not compared, which leaves the dropped connection free to report any code
    // within its domain.
    struct Case {
        const char* what;
        ApiFixture::Reply reply;
        std::string domain;
        int code;
        std::string message;
    } cases[] = {
        {"refused token", ApiFixture::Reply::json({{"error", "expired token"}}, 401), outside::kPhotoUploadErrorDomain, 401, "expired token"},
        {"server error", ApiFixture::Reply::withStatus(500, "oops"), outside::kPhotoUploadErrorDomain, 500, ""},
        {"not JSON", ApiFixture::Reply::text("<html>"), outside::kPhotoUploadErrorDomain, outside::kPhotoUploadBadAnswer, ""},
        {"JSON array", ApiFixture::Reply::json(Json::array()), outside::kPhotoUploadErrorDomain, outside::kPhotoUploadBadAnswer, ""},
        // Without the stored key the photo may be nowhere: never the key that was asked for.
        {"no key", ApiFixture::Reply::json({{"hash", "x"}}), outside::kPhotoUploadErrorDomain, outside::kPhotoUploadBadAnswer, ""},
        {"null key", ApiFixture::Reply::json({{"hash", "x"}, {"key", nullptr}}), outside::kPhotoUploadErrorDomain, outside::kPhotoUploadBadAnswer, ""},
        {"empty key", ApiFixture::Reply::json({{"key", ""}}), outside::kPhotoUploadErrorDomain, outside::kPhotoUploadBadAnswer, ""},
        {"key not a text", ApiFixture::Reply::json({{"key", 42}}), outside::kPhotoUploadErrorDomain, outside::kPhotoUploadBadAnswer, ""},
        {"dropped connection", ApiFixture::Reply::dropped(), "http", -1, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has its own home, server and listener, so a late report from one row cannot be
        // counted in the next.
        rltest::TempHome home;
        ApiFixture server;
        server.on("POST", "/", c.reply);
        // The address is given without the closing slash that the first test adds; both forms have
        // to reach the path "/".
        PhotoUploader::setUploadHost(server.baseUrl());
        auto listener = std::make_shared<Listener>();
        auto uploader = PhotoUploader::create(listener);
        uploader->upload(photo(), kKey, "t");
        ASSERT_TRUE(rltest::runUntil([&] { return listener->outcomes > 0; }));
        // The wait ends with the first report. Running the rest of the queue gives a second one
        // the chance to appear before the count is checked.
        rltest::drain();
        EXPECT_EQ(listener->outcomes, 1);
        ASSERT_TRUE(listener->error);
        // The failure carries the key the caller asked for, so the app knows which photo it
        // belongs to.
        EXPECT_EQ(listener->key, kKey);
        EXPECT_EQ(listener->error->domain, c.domain);
        if (c.code >= 0) {
            EXPECT_EQ(listener->error->code, c.code);
        }
        if (!c.message.empty()) {
            EXPECT_EQ(listener->error->message, c.message);
        }
    }
}

TEST(PhotoUploader, NoServerMeansAConnectionFailure) {
    rltest::TempHome home;
    std::string deadHost;
    {
        // A real server is started just to get a valid loopback address and then stopped, so
        // nothing is listening there when the upload begins. The address is copied because it must
        // outlast the server.
        ApiFixture server;
        deadHost = server.baseUrl();
        server.stop();
    }
    PhotoUploader::setUploadHost(deadHost);
    auto listener = std::make_shared<Listener>();
    auto uploader = PhotoUploader::create(listener);
    uploader->upload(photo(), kKey, "t");
    ASSERT_TRUE(rltest::runUntil([&] { return listener->outcomes > 0; }, 20));
    ASSERT_TRUE(listener->error);
    EXPECT_EQ(listener->error->code, 1);  // the app's "no network" code
}

TEST(PhotoUploader, NothingToSendOrNowhereToSendIt) {
    rltest::TempHome home;
    auto listener = std::make_shared<Listener>();
    auto uploader = PhotoUploader::create(listener);
    uploader->upload(photo(), kKey, "t");  // no host configured
    EXPECT_EQ(listener->outcomes, 0);      // never from inside upload()
    ASSERT_TRUE(rltest::runUntil([&] { return listener->outcomes > 0; }));
    EXPECT_EQ(listener->error->code, outside::kPhotoUploadNoHost);

    ApiFixture server;
    // The uploader was created before there was any host and has already failed once. It picks up
    // the new host here, so the host is looked up for each upload and a failure does not use the
    // client up.
    PhotoUploader::setUploadHost(server.baseUrl());
    uploader->upload(core::Data{}, kKey, "t");
    // The counter goes on from the first failure, so the wait is for the second report.
    ASSERT_TRUE(rltest::runUntil([&] { return listener->outcomes > 1; }));
    EXPECT_EQ(listener->error->code, outside::kPhotoUploadNothingToSend);
    // With no photo data the upload fails before any request is sent.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(PhotoUploader, CancelledUploadReportsNothing) {
    rltest::TempHome home;
    ApiFixture server;
    // The answer is held back for half a second, which leaves time to cancel while the request is
    // under way.
    server.on("POST", "/", ApiFixture::Reply::json({{"key", kKey}}).after(0.5));
    PhotoUploader::setUploadHost(server.baseUrl());
    auto listener = std::make_shared<Listener>();
    auto uploader = PhotoUploader::create(listener);
    uploader->upload(photo(), kKey, "t");
    // Waits until the request has reached the server, so the cancel hits a running upload and not
    // one that has yet to start.
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount() == 1; }));
    uploader->cancel();
    EXPECT_FALSE(uploader->isUploading());
    // A second upload on the same client is the only one that reports.
    server.on("POST", "/", ApiFixture::Reply::json({{"key", "second.jpg"}}));
    uploader->upload(photo(), "second.jpg", "t");
    ASSERT_TRUE(rltest::runUntil([&] { return listener->outcomes > 0; }));
    rltest::drain();
    EXPECT_EQ(listener->outcomes, 1);
    // The key shows that the single report belongs to the second upload and not to the cancelled
    // one.
    EXPECT_EQ(listener->key, "second.jpg");
}
