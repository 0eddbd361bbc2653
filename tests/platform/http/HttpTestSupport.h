#pragma once
// Shared by the transport's tests: a fresh app home and fixture server per
// test, and fetch(), which runs one transfer to its end on the main loop and
// checks the delivery rules every transfer must keep (exactly one
// completion, on the main thread, nothing left behind in the transport).
#include <gtest/gtest.h>

#include <thread>

#include "platform/http/Transport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace rltest {

class HttpTest : public ::testing::Test {
protected:
    TempHome home;
    ApiFixture api;

    http::Request get(std::string_view path) {
        http::Request r;
        r.url = api.url(path);
        return r;
    }

    // Starts `request`, waits for its completion (up to `seconds`: answers of
    // tens of megabytes take long on a loaded machine) and returns the response.
    http::Response fetch(http::Request request, http::TransferCallbacks callbacks = {}, double seconds = 20) {
        int completions = 0;
        bool onMainThread = false;
        http::Response result;
        auto user = std::move(callbacks.completion);
        callbacks.completion = [&](http::Response r) {
            ++completions;
            onMainThread = core::RunLoop::main().isMainThread();
            result = std::move(r);
            if (user) user(result);
        };
        auto transfer = http::Transport::shared().start(std::move(request), std::move(callbacks));
        bool done = runUntil([&] { return completions > 0; }, seconds, "completion");
        EXPECT_TRUE(done);
        if (!done) transfer->cancel();  // its callbacks point into this frame
        EXPECT_TRUE(onMainThread);
        EXPECT_TRUE(runUntil([] { return http::Transport::shared().activeTransfers() == 0; }, 5, "transport idle"));
        drain();
        EXPECT_EQ(completions, 1) << "a transfer must complete exactly once";
        return result;
    }
};

inline std::string text(const core::Data& d) { return std::string(d.begin(), d.end()); }
inline core::Data bytes(std::string_view s) { return core::Data(s.begin(), s.end()); }

}  // namespace rltest
