// A program that ends while a queue works ends cleanly: a child process (this
// test program, running the disabled entry below) leaves a serial queue that
// is never destroyed, as a shared instance's is, busy with digests when it
// returns from its test as a program returns from main. The queue must stop
// before the libraries its task uses are torn down: the running task ends,
// the queued one is dropped (even when it holds the last reference to the
// queue's owner), and the child ends with status 0. The queues and the
// shared pool also stop before a static object made after they started is
// destroyed, since their work may use it.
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
std::atomic<bool> gPoolRanInline{false};
core::SerialQueue* gQueueAtExit = nullptr;

// A thread-local object of the main thread made now is the first to go when
// the program ends: the exit has begun, and nothing has stopped yet.
void markTheExitsBeginning() {
    struct Marker {
        ~Marker() { gQueueExitBegun = true; }
    };
    thread_local Marker marker;
    (void)marker;
}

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
        markTheExitsBeginning();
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
        markTheExitsBeginning();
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
    } else if (what == "static") {
        // Made after the pool and a queue started, so destroyed before exit
        // handlers of their first use would run: by then both must have
        // stopped (work given to them runs on the caller's thread).
        core::dispatchGlobal([] {});
        core::waitGlobalIdle();
        gQueueAtExit = new core::SerialQueue("test.exit.static");
        gQueueAtExit->sync([] {});
        struct MadeLater {
            ~MadeLater() {
                const auto here = std::this_thread::get_id();
                core::dispatchGlobal([here] { gPoolRanInline = std::this_thread::get_id() == here; });
                rltest::childSay(kQueueExitSay, gPoolRanInline ? "the pool had stopped" : "the pool still ran");
                bool queueRanInline = false;
                gQueueAtExit->sync([&] { queueRanInline = std::this_thread::get_id() == here; });
                rltest::childSay(kQueueExitSay, queueRanInline ? "the queue had stopped" : "the queue still ran");
            }
        };
        static MadeLater later;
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
        {"static", {"done", "the pool had stopped", "the queue had stopped"}},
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
