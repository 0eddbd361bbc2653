#pragma once
// Holds a fixture's answers until the test opens the gate: what a screen
// shows before its answer, or does with an answer that comes after a step of
// the test, is then looked at however slowly the machine runs (a delay of
// real time would be a race). The route's handler waits on the gate; the
// gate opens when it goes, so a test that stops early leaves no server
// thread waiting.
//
//   rltest::ReplyGate gate;
//   api.on("GET", "/path/", gate.holding(Reply::json(page)));
//   ... // the screen before its answer
//   gate.open();
#include <condition_variable>
#include <memory>
#include <mutex>

#include "tests/support/ApiFixture.h"

namespace rltest {

class ReplyGate {
public:
    ReplyGate() = default;
    ~ReplyGate() { open(); }
    ReplyGate(const ReplyGate&) = delete;
    ReplyGate& operator=(const ReplyGate&) = delete;

    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->opened.notify_all();
    }
    // A handler that answers `reply` once the gate is open.
    ApiFixture::Handler holding(ApiFixture::Reply reply) const {
        return [state = state_, reply = std::move(reply)](const RecordedRequest&) {
            std::unique_lock lock(state->mutex);
            state->opened.wait(lock, [&] { return state->open; });
            return reply;
        };
    }

    // A handler that runs `handler` once the gate is open.
    ApiFixture::Handler holding(ApiFixture::Handler handler) const {
        return [state = state_, handler = std::move(handler)](const RecordedRequest& request) {
            {
                std::unique_lock lock(state->mutex);
                state->opened.wait(lock, [&] { return state->open; });
            }
            return handler(request);
        };
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace rltest
