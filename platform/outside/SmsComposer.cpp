/*
 * Tracks presented message composers and brings their results to a delegate. present() registers
 * the composer and may schedule an automatic finish(), which posts the delegate call to the main
 * loop; finishing does not dismiss, so the composer stays listed until dismiss() is called.
 */
#include "platform/outside/SmsComposer.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/StandInState.h"

namespace outside {

namespace {
struct SmsComposerState {
    bool canSend = true;
    // Strong references keep a composer alive while it is on show; `last` keeps the newest one
    // even after it is dismissed.
    std::vector<std::shared_ptr<SmsComposer>> shown;
    std::shared_ptr<SmsComposer> last;
    std::optional<MessageComposeResult> autoResult;
    double autoResultAfter = 0;
};
}  // namespace

bool SmsComposer::canSendText() { return detail::withState<SmsComposerState>([](SmsComposerState& s) { return s.canSend; }); }
void SmsComposer::setCanSendText(bool can) { detail::withState<SmsComposerState>([&](SmsComposerState& s) { s.canSend = can; }); }

void SmsComposer::setAutoResult(std::optional<MessageComposeResult> result, double afterSeconds) {
    detail::withState<SmsComposerState>([&](SmsComposerState& s) {
        s.autoResult = result;
        s.autoResultAfter = afterSeconds;
    });
}

void SmsComposer::present() {
    RL_ASSERT_MAIN_THREAD();
    presented_ = true;
    // Needs an owning shared_ptr, as create() gives; on a composer without one this throws
    // std::bad_weak_ptr.
    auto self = shared_from_this();
    auto [result, after] = detail::withState<SmsComposerState>([&](SmsComposerState& s) {
        s.shown.push_back(self);
        s.last = self;
        return std::make_pair(s.autoResult, s.autoResultAfter);
    });
    if (!result) return;
    std::weak_ptr<SmsComposer> weak = self;
    core::dispatchAfter(after, [weak, result = *result] {
        // The timer may outlast the composer or its presentation, so both are checked; a composer
        // dismissed in time reports nothing.
        if (auto composer = weak.lock(); composer && composer->isPresented()) composer->finish(result);
    });
}

void SmsComposer::dismiss() {
    RL_ASSERT_MAIN_THREAD();
    presented_ = false;
    // Removes every entry for this composer, so presenting it twice needs just one dismissal.
    detail::withState<SmsComposerState>([&](SmsComposerState& s) { s.shown.erase(std::remove(s.shown.begin(), s.shown.end(), shared_from_this()), s.shown.end()); });
}

void SmsComposer::finish(MessageComposeResult result) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    // Holding self keeps the composer alive until the turn runs; the delegate is looked up only
    // then, and a dead one is skipped.
    core::dispatchMain([self, result] {
        if (auto d = self->messageComposeDelegate.lock()) d->messageComposeViewControllerDidFinish(*self, result);
    });
}

std::vector<std::shared_ptr<SmsComposer>> SmsComposer::presentedComposers() {
    return detail::withState<SmsComposerState>([](SmsComposerState& s) { return s.shown; });
}

std::shared_ptr<SmsComposer> SmsComposer::lastPresented() { return detail::withState<SmsComposerState>([](SmsComposerState& s) { return s.last; }); }

}  // namespace outside
