/*
 * Holds one process-wide first responder in a static state object and moves it from one object to
 * another. becomeFirstResponder asks the current holder to resign, records the new one and then
 * tells the observers. The owner is tracked twice, by a weak pointer for use and a raw pointer for
 * comparison, and the two are set and cleared together. The touch handlers pass touches along
 * nextResponder until one overrides them or the chain ends.
 */
#include "platform/ui/Responder.h"

#include <algorithm>
#include <utility>

#include "platform/core/Reset.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

struct FirstResponderState {
    std::weak_ptr<Responder> current;
    const Responder* raw = nullptr;  // identity only, to tell a dying responder
    std::vector<std::pair<int, Responder::FirstResponderObserver>> observers;
    int nextToken = 1;
    bool switching = false;  // one change from the old to the new responder, not two
};

// The reset hook is registered once, on first use. It leaves nextToken alone, so a token from
// before a reset never matches an observer added after it.
FirstResponderState& responderState() {
    static FirstResponderState s;
    static bool registered = [] {
        core::registerResetHook([] {
            responderState().current.reset();
            responderState().raw = nullptr;
            responderState().observers.clear();
        });
        return true;
    }();
    (void)registered;
    return s;
}

void notify(const std::shared_ptr<Responder>& previous, const std::shared_ptr<Responder>& current) {
    // Copy: an observer may add or remove observers.
    auto observers = responderState().observers;
    for (auto& [token, fn] : observers) {
        if (fn) fn(previous, current);
    }
}

}  // namespace

Point Touch::locationInView(const std::shared_ptr<View>& v) const {
    if (!v) return windowLocation;
    return v->convertPointFromView(windowLocation, window.lock());
}

Point Touch::previousLocationInView(const std::shared_ptr<View>& v) const {
    if (!v) return previousWindowLocation;
    return v->convertPointFromView(previousWindowLocation, window.lock());
}

// The weak pointer has already expired here, so the holder can only be recognised by its raw
// address.
Responder::~Responder() { forgetFirstResponder(this); }

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = weak_from_this().lock();
    if (!self) return false;  // not owned by a shared_ptr: cannot be tracked
    auto previous = currentFirstResponder();
    if (previous) {
        // While this is set, resignFirstResponder stays silent. Going from A to B, observers hear
        // (A, B) once instead of (A, null) followed by another call.
        responderState().switching = true;
        bool resigned = previous->resignFirstResponder();
        responderState().switching = false;
        if (!resigned) return false;
    }
    // Recorded before notify, so an observer that asks for currentFirstResponder gets the new one.
    responderState().current = self;
    responderState().raw = this;
    notify(previous, self);
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // A forced end of editing overrides a responder that refuses to resign.
    if (!canResignFirstResponder() && !View::isForcingEndEditing()) return false;
    auto self = weak_from_this().lock();
    responderState().current.reset();
    responderState().raw = nullptr;
    if (!responderState().switching) notify(self, nullptr);
    return true;
}

// The expiry check makes this false during destruction, when the raw address still matches.
bool Responder::isFirstResponder() const { return responderState().raw == this && !responderState().current.expired(); }

std::shared_ptr<Responder> Responder::currentFirstResponder() { return responderState().current.lock(); }

int Responder::addFirstResponderObserver(FirstResponderObserver observer) {
    int token = responderState().nextToken++;
    responderState().observers.emplace_back(token, std::move(observer));
    return token;
}

void Responder::removeFirstResponderObserver(int token) {
    auto& obs = responderState().observers;
    obs.erase(std::remove_if(obs.begin(), obs.end(), [token](auto& o) { return o.first == token; }), obs.end());
}

// Observers are not told. A responder that is not first leaves the state untouched.
void Responder::forgetFirstResponder(const Responder* r) {
    if (responderState().raw == r) {
        responderState().current.reset();
        responderState().raw = nullptr;
    }
}

void Responder::touchesBegan(const std::vector<Touch>& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const std::vector<Touch>& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const std::vector<Touch>& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const std::vector<Touch>& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

}  // namespace ui
