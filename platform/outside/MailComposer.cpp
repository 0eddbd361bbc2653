/*
 * Tracks presented mail composers and passes their results to the delegate. present() lists the
 * composer in the shared state and, if an automatic result is set, schedules finish(); a test may
 * call finish() itself. finish() only reports: the composer stays listed and presented until
 * dismiss() is called.
 */
#include "platform/outside/MailComposer.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/StandInState.h"

namespace outside {

namespace {
struct MailComposerState {
    bool canSend = true;
    std::vector<std::shared_ptr<MailComposer>> shown;
    // Not cleared by dismiss(), so the latest composer stays alive and reachable until another is
    // presented.
    std::shared_ptr<MailComposer> last;
    std::optional<MailComposeResult> autoResult;
    double autoResultAfter = 0;
};
}  // namespace

bool MailComposer::canSendMail() { return detail::withState<MailComposerState>([](MailComposerState& s) { return s.canSend; }); }
void MailComposer::setCanSendMail(bool can) { detail::withState<MailComposerState>([&](MailComposerState& s) { s.canSend = can; }); }

void MailComposer::setAutoResult(std::optional<MailComposeResult> result, double afterSeconds) {
    detail::withState<MailComposerState>([&](MailComposerState& s) {
        s.autoResult = result;
        s.autoResultAfter = afterSeconds;
    });
}

void MailComposer::present() {
    RL_ASSERT_MAIN_THREAD();
    presented_ = true;
    auto self = shared_from_this();
    // The result and delay are read as the composer is listed, so a later setAutoResult() does not
    // change this one.
    auto [result, after] = detail::withState<MailComposerState>([&](MailComposerState& s) {
        s.shown.push_back(self);
        s.last = self;
        return std::make_pair(s.autoResult, s.autoResultAfter);
    });
    if (!result) return;
    // A weak pointer keeps the pending timer from prolonging the composer's life.
    std::weak_ptr<MailComposer> weak = self;
    core::dispatchAfter(after, [weak, result = *result] {
        if (auto composer = weak.lock(); composer && composer->isPresented()) composer->finish(result);
    });
}

void MailComposer::dismiss() {
    RL_ASSERT_MAIN_THREAD();
    presented_ = false;
    // Removes each entry for this composer, so one presented twice is gone after one dismissal.
    detail::withState<MailComposerState>([&](MailComposerState& s) { s.shown.erase(std::remove(s.shown.begin(), s.shown.end(), shared_from_this()), s.shown.end()); });
}

void MailComposer::finish(MailComposeResult result, std::optional<core::Error> error) {
    RL_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    core::dispatchMain([self, result, error] {
        // The delegate is looked up when the queued call runs; if it is gone by then, the result
        // is dropped.
        if (auto d = self->mailComposeDelegate.lock()) d->mailComposeControllerDidFinish(*self, result, error);
    });
}

std::vector<std::shared_ptr<MailComposer>> MailComposer::presentedComposers() {
    return detail::withState<MailComposerState>([](MailComposerState& s) { return s.shown; });
}

std::shared_ptr<MailComposer> MailComposer::lastPresented() { return detail::withState<MailComposerState>([](MailComposerState& s) { return s.last; }); }

}  // namespace outside
