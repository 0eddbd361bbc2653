/*
 * Downloads a file from a scripted test server straight to disk and checks the finished file, the
 * partial file and the progress reports. Bytes collect in a file beside the destination and end up
 * at the destination only when the load is complete. A second small file keeps the validator of
 * the answer the part came from, and a later request sends it as If-Range with the Range header,
 * so parts of two versions are never joined. The tests set up these files by hand or by a cut
 * transfer, then check what the next request asks for and what remains.
 */
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace {

using namespace rltest;
using http::Request;
using http::Response;
using Reply = ApiFixture::Reply;

// Fixture with one 307200-byte file and its two places on disk. The partial path is the
// destination plus ".download" and has to match what the transport uses, since tests put files
// there for it to find.
class Download : public HttpTest {
protected:
    std::string file = makeFile(300 * 1024);
    std::filesystem::path dest = home.documents() / "offline/trip-7.zip";
    std::filesystem::path partial = home.documents() / "offline/trip-7.zip.download";

    static std::string makeFile(size_t size) {
        std::string s(size, '\0');
        // Byte i is i * 131 / 8 cut to eight bits, so the content starts 0, 16, 32, 49.
        // Neighbouring bytes differ, which makes lost or doubled bytes show up in a comparison.
        for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131) >> 3);
        return s;
    }

    Request download(bool resume = true) {
        Request r = get("/trip.zip");
        r.downloadDestinationPath = dest;
        r.allowResumeForFileDownloads = resume;
        return r;
    }

    // A part kept from an earlier answer that named its version `validator`.
    void putPartial(const std::string& bytes, const std::string& validator = kVersion) {
        // Writes both the part and its validator, because a part without one is not resumed. A
        // failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(core::writeAtomically(partial, bytes).ok());
        ASSERT_TRUE(core::writeAtomically(http::resumeValidatorPath(partial), validator).ok());
    }
    // The file as a server answers it that names its version.
    Reply versioned(const std::string& bytes) { return Reply::text(bytes, "application/zip").header("ETag", kVersion); }
    // The quotes belong to the ETag value and are sent as part of the header.
    static constexpr const char* kVersion = "\"v1\"";
    // A missing file gives a marker text, so a comparison fails with a readable message instead of
    // ending on an empty value.
    std::string read(const std::filesystem::path& p) { return core::readText(p).value_or("<missing>"); }
};

TEST_F(Download, WritesTheFileWholeAndReportsTheTotal) {
    api.on("GET", "/trip.zip", Reply::text(file, "application/zip"));
    std::vector<http::Progress> progress;
    http::TransferCallbacks cb;
    cb.downloadProgress = [&](const http::Progress& p) { progress.push_back(p); };
    Response answer = fetch(download(), cb);
    ASSERT_FALSE(answer.failed()) << answer.error->message;
    EXPECT_EQ(answer.statusCode, 200);
    // The bytes went to the file, so the response carries none of them.
    EXPECT_TRUE(answer.body.empty());
    EXPECT_EQ(answer.expectedFileSize, file.size());
    EXPECT_EQ(read(dest), file);
    EXPECT_FALSE(core::fileExists(partial));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().bytes, file.size());
    EXPECT_EQ(progress.back().totalBytes, file.size());
}

TEST_F(Download, ContinuesFromTheBytesAlreadyThere) {
    api.on("GET", "/trip.zip", versioned(file).ranges());
    // 100 * 1024 is 102400 bytes, at offsets 0 to 102399. The first missing offset is therefore
    // 102400, which is the start the Range header must name.
    putPartial(file.substr(0, 100 * 1024));
    std::vector<http::Progress> progress;
    http::TransferCallbacks cb;
    cb.downloadProgress = [&](const http::Progress& p) { progress.push_back(p); };
    Response answer = fetch(download(), cb);
    ASSERT_FALSE(answer.failed()) << answer.error->message;
    EXPECT_EQ(api.lastRequest().header("Range"), "bytes=102400-");
    EXPECT_EQ(answer.statusCode, 206);
    EXPECT_EQ(answer.expectedFileSize, file.size()) << "the whole file's size, not the rest's";
    EXPECT_EQ(read(dest), file);
    ASSERT_FALSE(progress.empty());
    // The first report must already include the 102400 bytes from disk; otherwise a progress bar
    // would jump back to zero on every resume.
    EXPECT_GE(progress.front().bytes, 100u * 1024) << "progress counts what was already on disk";
    EXPECT_EQ(progress.back().bytes, file.size());
    EXPECT_EQ(progress.back().totalBytes, file.size());
}

TEST_F(Download, StartsOverWhenTheServerCannotContinue) {
    struct Case {
        const char* what;
        Reply reply;
        std::string onDisk;
        size_t requests;
    };
    // The parts on disk are all 'x', so any byte kept by mistake would spoil the comparison. A
    // server that ignores the range sends the whole file at once, one request. A part of 307210
    // bytes asks for a range past the end of a 307200-byte file, so a second request has to fetch
    // it whole. With resume off, one plain request is enough.
    const std::vector<Case> cases = {
        {"server ignores the range", Reply::text(file, "application/zip"), std::string(5000, 'x'), 1},
        {"range past the end (the file changed)", versioned(file).ranges(), std::string(file.size() + 10, 'x'), 2},
        {"resume not allowed", Reply::text(file, "application/zip").ranges(), std::string(5000, 'x'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        // The finished file of the previous case would otherwise make the comparison pass even if
        // this download wrote nothing.
        EXPECT_TRUE(core::removeItem(dest).ok());
        api.on("GET", "/trip.zip", c.reply);
        putPartial(c.onDisk);
        // The label also switches resume off for the third case, so changing that text changes
        // what is tested.
        Response answer = fetch(download(std::string(c.what) != "resume not allowed"));
        ASSERT_FALSE(answer.failed()) << answer.error->message;
        EXPECT_EQ(read(dest), file);
        EXPECT_EQ(api.requestCount(), c.requests);
    }
}

TEST_F(Download, ErrorAnswerLeavesThePartialFileAlone) {
    api.on("GET", "/trip.zip", Reply::json({{"prompt", "gone"}}, 404));
    putPartial("first part");
    Response answer = fetch(download());
    // An HTTP error body goes to the response and not to disk. Appending it to the part would ruin
    // a later resume.
    EXPECT_EQ(answer.statusCode, 404);
    EXPECT_EQ(answer.bodyText(), R"({"prompt":"gone"})");
    EXPECT_EQ(read(partial), "first part");
    EXPECT_FALSE(core::fileExists(dest));
}

TEST_F(Download, DroppedDownloadIsResumedByTheNextRequest) {
    // The first transfer ends after 120000 of 307200 bytes; the second server reply honours
    // ranges, so just the remaining 187200 have to be sent.
    api.onSequence("GET", "/trip.zip", {versioned(file).truncatedAfter(120000), versioned(file).ranges()});
    Response first = fetch(download());
    ASSERT_TRUE(first.failed());
    EXPECT_EQ(first.error->code, http::kConnectionLost);
    EXPECT_EQ(read(partial), file.substr(0, 120000)) << "what arrived stays for the next try";
    EXPECT_FALSE(core::fileExists(dest));

    Response second = fetch(download());
    ASSERT_FALSE(second.failed()) << second.error->message;
    EXPECT_EQ(api.lastRequest().header("Range"), "bytes=120000-");
    EXPECT_EQ(read(dest), file);
}

TEST_F(Download, TheRestIsAskedForOnlyOfTheFileThePartCameFrom) {
    // 204800 + 7 bytes, longer than the 120000 kept from the first try. A range from 120000 would
    // thus be valid in the new file too, and only the validator can keep the two versions apart.
    const std::string changed = makeFile(200 * 1024) + "changed";
    struct Case {
        const char* what;
        Pairs firstHeaders;            // of the answer that was cut
        Pairs laterHeaders;            // of the answer to the resume
        std::string laterFile;
        std::optional<std::string> ifRange;  // none: the file is asked for whole again
    };
    // If-Range needs a strong validator, so a weak ETag (W/) is passed over and the Last-Modified
    // date is sent. When the validator no longer matches, the server answers with the whole new
    // file. With no validator, even an unchanged file is fetched whole, because nothing proves
    // that it is the same.
    const Case cases[] = {
        {"same ETag: the rest", {{"ETag", "\"v1\""}}, {{"ETag", "\"v1\""}}, file, "\"v1\""},
        {"changed ETag: the new file whole", {{"ETag", "\"v1\""}}, {{"ETag", "\"v2\""}}, changed, "\"v1\""},
        {"weak ETag: the date instead",
         {{"ETag", "W/\"v1\""}, {"Last-Modified", "Tue, 01 Jun 2027 10:00:00 GMT"}},
         {{"Last-Modified", "Wed, 02 Jun 2027 10:00:00 GMT"}}, changed, "Tue, 01 Jun 2027 10:00:00 GMT"},
        {"no validator, the same file: whole again", {}, {}, file, std::nullopt},
        {"no validator, a changed file: the new one whole", {}, {}, changed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(core::removeItem(dest).ok());
        // Clears what an earlier case may have left, so that the cut transfer below starts from
        // nothing.
        EXPECT_TRUE(http::removePartialDownload(partial).ok());
        Reply cut = Reply::text(file, "application/zip").truncatedAfter(120000);
        for (const auto& [k, v] : c.firstHeaders) cut.header(k, v);
        Reply rest = Reply::text(c.laterFile, "application/zip").ranges();
        for (const auto& [k, v] : c.laterHeaders) rest.header(k, v);
        api.onSequence("GET", "/trip.zip", {cut, rest});
        ASSERT_TRUE(fetch(download()).failed());
        // The validator file must exist exactly when the cut answer named a usable version; its
        // absence is what makes the next request ask for the whole file.
        EXPECT_EQ(core::fileExists(http::resumeValidatorPath(partial)), c.ifRange.has_value());

        Response second = fetch(download());
        ASSERT_FALSE(second.failed()) << second.error->message;
        // An empty optional means that the header must be absent, not merely empty.
        EXPECT_EQ(api.lastRequest().header("Range"),
                  c.ifRange ? std::optional<std::string>("bytes=120000-") : std::nullopt);
        EXPECT_EQ(api.lastRequest().header("If-Range"), c.ifRange);
        EXPECT_EQ(read(dest), c.laterFile);
        EXPECT_FALSE(core::fileExists(partial));
        EXPECT_FALSE(core::fileExists(http::resumeValidatorPath(partial)));
    }
}

TEST_F(Download, FailedDownloadWithoutResumeLeavesNothing) {
    api.on("GET", "/trip.zip", Reply::text(file, "application/zip").truncatedAfter(1000));
    // With resume off there is no use for the part, so a failed load has to remove it, unlike the
    // dropped download above.
    Response answer = fetch(download(false));
    ASSERT_TRUE(answer.failed());
    EXPECT_FALSE(core::fileExists(partial));
    EXPECT_FALSE(core::fileExists(dest));
}

TEST_F(Download, CancelKeepsTheBytesForLater) {
    api.on("GET", "/trip.zip", Reply::neverAnswers());
    putPartial("kept");
    int calls = 0;
    http::TransferCallbacks cb;
    cb.completion = [&](Response) { ++calls; };
    // Started directly on the transport, since the test needs the handle to cancel and no
    // completion will come to end a wait.
    auto transfer = http::Transport::shared().start(download(), cb);
    // Cancels only once the server has the request, so that a running transfer is stopped and not
    // one that has yet to begin.
    ASSERT_TRUE(runUntil([&] { return api.requestCount() == 1; }));
    transfer->cancel();
    ASSERT_TRUE(runUntil([] { return http::Transport::shared().activeTransfers() == 0; }));
    // Gives a completion queued by the cancel a chance to run before the count is checked.
    drain();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(read(partial), "kept");
}

TEST_F(Download, UnwritableDestinationIsAFileError) {
    api.on("GET", "/trip.zip", Reply::text(file, "application/zip"));
    // A plain file stands where the destination's parent folder would be, so no folder can be made
    // there and the write must fail.
    ASSERT_TRUE(core::writeAtomically(home.documents() / "blocker", std::string("a file, not a folder")).ok());
    Request r = download();
    r.downloadDestinationPath = home.documents() / "blocker/trip.zip";
    Response answer = fetch(r);
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->code, http::kFileError);
}

TEST_F(Download, PastTheBodyLimitCountingThePartOnDiskNoFileIsMade) {
    api.on("GET", "/trip.zip", Reply::text(file, "application/zip").ranges());
    struct Case {
        const char* what;
        size_t onDisk;
        uint64_t limit;
        bool fails;
    } cases[] = {
        {"the whole file fits", 0, 300 * 1024, false},
        {"the whole file is one byte too many", 0, 300 * 1024 - 1, true},
        {"the rest fits, but not with the part on disk", 100 * 1024, 250 * 1024, true},
        {"the rest and the part on disk fit", 100 * 1024, 300 * 1024, false},
    };
    // The limit applies to the finished file. In the third case the remaining 204800 bytes fit
    // under 256000, but with the 102400 on disk they make 307200 and fail. The first and last
    // cases meet the limit exactly, which is still allowed, and one byte less fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(core::removeItem(dest).ok());
        EXPECT_TRUE(core::removeItem(partial).ok());
        if (c.onDisk) putPartial(file.substr(0, c.onDisk));
        // Resume is on only for cases that start with a part, so the others load the file from its
        // first byte.
        Request r = download(c.onDisk > 0);
        r.maxBodyBytes = c.limit;
        Response answer = fetch(r);
        if (c.fails) {
            ASSERT_TRUE(answer.failed());
            EXPECT_EQ(answer.error->code, http::kAnswerTooLarge);
            EXPECT_FALSE(core::fileExists(dest));
        } else {
            ASSERT_FALSE(answer.failed()) << answer.error->message;
            EXPECT_EQ(read(dest), file);
        }
    }
}

}  // namespace
