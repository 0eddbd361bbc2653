// A program that ends while a queue works ends cleanly: a child process (this
// test program, running the disabled entry below) leaves a serial queue that
// is never destroyed, as a shared instance's is, busy with digests when it
// returns from its test as a program returns from main. The queue must stop
// before the libraries its task uses are torn down: the running task ends,
// the queued one is dropped (even when it holds the last reference to the
// queue's owner), and the child ends with status 0.
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Digest.h"
#include "platform/core/Queues.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr const char* kQueueExitCase = "RL_QUEUE_EXIT_CHILD_CASE";
constexpr const char* kQueueExitSay = "queue-exit-child: ";
std::atomic<bool> gQueueExitBegun{false};
std::atomic<bool> gQueueTaskStarted{false};
core::SerialQueue* gQueueAtExit = nullptr;

// Hashes long enough to still be at it when an unstopped exit reaches the
// digest library's own exit handler.
std::string queueExitDigests() {
    std::string digest = "start";
    for (int i = 0; i < 50000; ++i) digest = core::md5Hex(digest);
    return digest;
}

TEST(DISABLED_QueueExitChildEntry, ReturnsWhileAQueueWorks) {
    const char* which = std::getenv(kQueueExitCase);
    if (!which) GTEST_SKIP() << "run by QueueExit only";
    const std::string what = which;
    if (what == "running") {
        gQueueAtExit = new core::SerialQueue("test.exit.running");
        // Registered after the queue was made, so it runs before the queues stop.
        std::atexit([] { gQueueExitBegun = true; });
        gQueueAtExit->async([] {
            gQueueTaskStarted = true;
            while (!gQueueExitBegun) std::this_thread::yield();
            rltest::childSay(kQueueExitSay, "hashed " + queueExitDigests());
        });
        gQueueAtExit->async([] { rltest::childSay(kQueueExitSay, "the queued task ran"); });
        while (!gQueueTaskStarted) std::this_thread::yield();
    } else if (what == "owned") {
        // The queue's owner is held by a queued task only, as a cache is by
        // its lookups: dropping that task at exit ends the owner and its queue.
        struct Owner {
            core::SerialQueue queue{"test.exit.owned"};
            ~Owner() { rltest::childSay(kQueueExitSay, "the owner went"); }
        };
        auto owner = std::make_shared<Owner>();
        std::atexit([] { gQueueExitBegun = true; });
        owner->queue.async([] {
            gQueueTaskStarted = true;
            while (!gQueueExitBegun) std::this_thread::yield();
        });
        owner->queue.async([owner] {});
        while (!gQueueTaskStarted) std::this_thread::yield();
    } else if (what == "later") {
        // Registered before any queue was made, so it runs after the queues stopped.
        std::atexit([] {
            gQueueAtExit->async([] { rltest::childSay(kQueueExitSay, "a task given after the stop ran"); });
            gQueueAtExit->sync([] { rltest::childSay(kQueueExitSay, "waited for"); });
        });
        gQueueAtExit = new core::SerialQueue("test.exit.later");
        gQueueAtExit->sync([] {});
    }
    rltest::childSay(kQueueExitSay, "done");
}

TEST(QueueExit, AProgramEndsCleanlyWithItsQueuesAtWork) {
    const std::string digest = queueExitDigests();
    const struct {
        const char* name;
        std::vector<std::string> said;
    } cases[] = {
        {"running", {"done", "hashed " + digest}},
        {"owned", {"done", "the owner went"}},
        {"later", {"done", "waited for"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rltest::ChildProcess child("DISABLED_QueueExitChildEntry.*", kQueueExitSay, {{kQueueExitCase, c.name}});
        ASSERT_TRUE(child.started());
        std::vector<std::string> said;
        while (auto line = child.next()) said.push_back(*line);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(child.wait(), 0) << "the program did not end cleanly";
    }
}

}  // namespace
