/*
 * Applies view changes at once and simulates only the time they would take, using delayed tasks on
 * the main run loop. View animations, whether given as blocks or between begin and commit calls,
 * end up in track(), which keeps the completion until its task fires or cancelAll() ends it early.
 * Layer animations are kept per layer, next to the keys the layer itself holds, and their current
 * value is computed on request from the time elapsed. Transactions form a separate stack that
 * affects the timing of their own completion blocks. All of this sits in one shared state that a
 * reset replaces.
 */
#include "platform/ui/Animation.h"

#include <algorithm>

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"

namespace ui {

namespace {

struct Running {
    Animation::Completion completion;
    // Zero means no end is scheduled, as for an endless animation.
    core::RunLoop::TaskId task = 0;
};

struct Committing {
    std::string name;
    double duration = 0.2;
    double delay = 0;
    double repeat = 0;
    std::function<void(const std::string&, bool)> didStop;
};

struct Tx {
    double duration = 0.25;
    bool disableActions = false;
    std::function<void()> completion;
};

struct LayerAnimation {
    std::string key;
    std::shared_ptr<BasicAnimation> animation;
    double start = 0;
    core::RunLoop::TaskId task = 0;
    bool finished = false;
};

struct LayerEntry {
    // Tells whether the layer that the map's raw pointer key stood for is still the same one.
    std::weak_ptr<Layer> layer;
    std::vector<LayerAnimation> animations;
};

struct AnimationState {
    uint64_t nextId = 1;
    std::map<uint64_t, Running> running;
    // A stack: setters change the innermost open block and do nothing when none is open. The
    // transactions below work the same way.
    std::vector<Committing> committing;
    std::vector<Tx> transactions;
    std::map<const Layer*, LayerEntry> layers;
};

AnimationState& animationState() {
    static AnimationState* s = [] {
        auto* p = new AnimationState();
        // Drops the records without running completions or stop callbacks.
        core::registerResetHook([p] { *p = AnimationState(); });
        return p;
    }();
    return *s;
}

double now() { return core::RunLoop::main().now(); }

// Ends an animation once: an id no longer on record is ignored, so completion runs at most one
// time for it.
void finishRunning(uint64_t id, bool finished) {
    auto& s = animationState();
    auto it = s.running.find(id);
    if (it == s.running.end()) return;
    auto completion = std::move(it->second.completion);
    if (it->second.task) core::RunLoop::main().cancel(it->second.task);
    // Erased before the completion runs, because the completion may start or cancel animations and
    // so change this map.
    s.running.erase(it);
    if (completion) completion(finished);
}

// Registers a running animation that ends after `seconds` (never when endless).
void track(double seconds, bool endless, Animation::Completion completion) {
    auto& s = animationState();
    uint64_t id = s.nextId++;
    Running r;
    r.completion = std::move(completion);
    if (!endless) {
        // With animations off, or a zero, negative or NaN time, the completion still goes through
        // the run loop instead of running inside the caller.
        if (!View::areAnimationsEnabled() || !(seconds > 0)) seconds = 0;
        r.task = core::RunLoop::main().postAfter(seconds, [id] { finishRunning(id, true); });
    }
    s.running[id] = std::move(r);
}

LayerEntry* entryFor(const std::shared_ptr<Layer>& layer) {
    if (!layer) return nullptr;
    auto& layers = animationState().layers;
    auto it = layers.find(layer.get());
    if (it == layers.end()) return nullptr;
    if (it->second.layer.lock() != layer) {  // a new layer at a dead one's address
        layers.erase(it);
        return nullptr;
    }
    // Points into the map, so it is good only until this layer's entry is erased or the state is
    // reset.
    return &it->second;
}

void stopped(const std::shared_ptr<BasicAnimation>& a, bool finished) {
    if (auto d = a->delegate.lock()) d->animationDidStop(*a, finished);
    if (a->onStop) a->onStop(finished);
}

// Runs when a layer animation's time is up. It reports finished as true only if the layer still
// lists the key; if the key was taken off the layer directly, the stop is reported as unfinished.
void endLayerAnimation(const std::weak_ptr<Layer>& weakLayer, const std::string& key,
                       const std::shared_ptr<BasicAnimation>& anim) {
    auto layer = weakLayer.lock();
    auto* entry = entryFor(layer);
    if (!entry) return;
    // Both key and object must match, so an end task cannot finish a different animation that now
    // has the same key.
    auto it = std::find_if(entry->animations.begin(), entry->animations.end(),
                           [&](const LayerAnimation& la) { return la.key == key && la.animation == anim; });
    if (it == entry->animations.end()) return;
    auto keys = layer->animationKeys();
    bool stillOnLayer = std::find(keys.begin(), keys.end(), key) != keys.end();
    if (anim->removedOnCompletion || !stillOnLayer) {
        entry->animations.erase(it);
        if (stillOnLayer) layer->removeAnimationForKey(key);
    } else {
        // A finished animation that is not removed keeps its record, so its end value can still be
        // read. The flag prevents a second stop report when it is removed later.
        it->task = 0;
        it->finished = true;
    }
    // Last, because the callbacks may add or remove animations and leave the entry and iterator
    // above invalid.
    stopped(anim, stillOnLayer);
}

}  // namespace

// ---- BasicAnimation ----

double BasicAnimation::totalDuration() const {
    if (isEndless()) return HUGE_VAL;
    double cycles = repeatCount > 0 ? repeatCount : 1;
    // A repeat count of zero or less counts as one cycle. A duration of 0.5 with autoreverse and 3
    // repeats gives 0.5 * 2 * 3 = 3 seconds.
    return std::max(0.0, duration) * (autoreverses ? 2 : 1) * cycles;
}

double BasicAnimation::valueAt(double elapsed, double modelValue) const {
    double from = fromValue ? *fromValue : modelValue;
    // An explicit end value wins over a relative one; with neither, the animation runs to the
    // model value.
    double to = toValue ? *toValue : (byValue ? from + *byValue : modelValue);
    if (!(duration > 0)) return to;
    if (elapsed <= 0) return from;
    // Once over, a removed animation shows the model value; a kept one holds its last position,
    // which is the start if it autoreverses.
    if (!isEndless() && elapsed >= totalDuration()) return removedOnCompletion ? modelValue : (autoreverses ? from : to);
    double cycle = duration * (autoreverses ? 2 : 1);
    double n = std::floor(elapsed / cycle);
    double frac = (elapsed - n * cycle) / duration;
    // The second half of a cycle runs backwards. From 0 to 10 over 2 seconds with autoreverse, 3
    // seconds in gives a fraction of 1.5, folded to 0.5, so the value is 5.
    if (autoreverses && frac > 1) frac = 2 - frac;
    double v = from + (to - from) * frac;
    if (cumulative) v += n * (to - from);
    return v;
}

// ---- Transaction ----

void Transaction::begin() { animationState().transactions.push_back(Tx()); }

// Closes the innermost transaction. Its completion block waits for that transaction's own
// duration, or zero when actions or animations are off, and runs from the loop, not inside commit.
void Transaction::commit() {
    auto& txs = animationState().transactions;
    if (txs.empty()) return;
    Tx tx = std::move(txs.back());
    txs.pop_back();
    if (!tx.completion) return;
    double wait = tx.disableActions || !View::areAnimationsEnabled() ? 0 : tx.duration;
    core::RunLoop::main().postAfter(wait, std::move(tx.completion));
}

void Transaction::setAnimationDuration(double seconds) {
    if (!animationState().transactions.empty()) animationState().transactions.back().duration = seconds;
}

double Transaction::animationDuration() {
    // The fallback equals the default of a newly opened transaction.
    return animationState().transactions.empty() ? 0.25 : animationState().transactions.back().duration;
}

void Transaction::setDisableActions(bool disable) {
    if (!animationState().transactions.empty()) animationState().transactions.back().disableActions = disable;
}

bool Transaction::disableActions() {
    return !animationState().transactions.empty() && animationState().transactions.back().disableActions;
}

void Transaction::setCompletionBlock(std::function<void()> completion) {
    if (!animationState().transactions.empty()) animationState().transactions.back().completion = std::move(completion);
}

// ---- View animations ----

void Animation::install() {
    // Whoever took the driver away (a test restoring the built-in one) is
    // followed by this again at the next window or application.
    if (View::hasAnimationDriver()) return;
    // Routes animations that the view class starts through the same bookkeeping as direct calls.
    View::setAnimationDriver([](double duration, double delay, unsigned options, const std::function<void()>& changes,
                                std::function<void(bool)> completion) {
        Animation::animate(duration, delay, options, changes, std::move(completion));
    });
}

void Animation::animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                        Completion completion) {
    // The changes take effect before the delay and the duration, which only set when the
    // completion runs. A delay of 0.1 and a duration of 0.3 with autoreverse complete after 0.7
    // seconds.
    if (changes) changes();
    double d = std::max(0.0, duration) * ((options & AnimationOptionAutoreverse) ? 2 : 1);
    // Repeat counts as endless only while animations are enabled; otherwise the completion comes
    // on a zero wait.
    track(std::max(0.0, delay) + d, (options & AnimationOptionRepeat) && View::areAnimationsEnabled(),
          std::move(completion));
}

void Animation::animate(double duration, const std::function<void()>& changes, Completion completion) {
    animate(duration, 0, AnimationOptionNone, changes, std::move(completion));
}

void Animation::animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                                  const std::function<void()>& changes, Completion completion) {
    (void)damping, (void)velocity;
    // Damping and velocity have no effect; the completion follows the given duration.
    animate(duration, delay, options, changes, std::move(completion));
}

void Animation::animateKeyframes(double duration, double delay, unsigned options,
                                 const std::function<void()>& animations, Completion completion) {
    animate(duration, delay, options, animations, std::move(completion));
}

void Animation::addKeyframe(double relativeStart, double relativeDuration, const std::function<void()>& changes) {
    (void)relativeStart, (void)relativeDuration;
    // Applied immediately whatever its place in the timeline, so among keyframes setting the same
    // property the last one added wins.
    if (changes) changes();
}

void Animation::transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned options,
                                   const std::function<void()>& changes, Completion completion) {
    (void)view;
    // Repeat is masked out so that the transition has an end and its completion gets scheduled.
    animate(duration, 0, options & ~static_cast<unsigned>(AnimationOptionRepeat), changes, std::move(completion));
}

// Swaps two views in one of two ways: by flipping their hidden states, or by replacing one with
// the other in the parent. If a view is missing, both are the same, or there is no parent to swap
// in, nothing changes but the completion still runs.
void Animation::transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                                   double duration, unsigned options, Completion completion) {
    auto changes = [from, to, options] {
        if (!from || !to || from == to) return;
        if (options & AnimationOptionShowHideTransitionViews) {
            from->setHidden(true);
            to->setHidden(false);
            return;
        }
        auto parent = from->superview();
        if (!parent) return;
        // Inserted while the old view is still there to mark the position among its siblings.
        parent->insertSubviewAbove(to, from);
        from->removeFromSuperview();
    };
    animate(duration, 0, options & ~static_cast<unsigned>(AnimationOptionRepeat), changes, std::move(completion));
}

void Animation::performWithoutAnimation(const std::function<void()>& changes) {
    bool was = View::areAnimationsEnabled();
    View::setAnimationsEnabled(false);
    if (changes) changes();
    // Puts back the earlier setting instead of true, so nested calls keep animations off until the
    // outermost one ends.
    View::setAnimationsEnabled(was);
}

void Animation::beginAnimations(const std::string& name) {
    Committing c;
    c.name = name;
    animationState().committing.push_back(std::move(c));
}

void Animation::setAnimationDuration(double seconds) {
    if (!animationState().committing.empty()) animationState().committing.back().duration = seconds;
}

void Animation::setAnimationDelay(double seconds) {
    if (!animationState().committing.empty()) animationState().committing.back().delay = seconds;
}

void Animation::setAnimationCurve(int curve) { (void)curve; }

void Animation::setAnimationRepeatCount(double count) {
    if (!animationState().committing.empty()) animationState().committing.back().repeat = count;
}

void Animation::setAnimationDidStopHandler(std::function<void(const std::string& name, bool finished)> handler) {
    if (!animationState().committing.empty()) animationState().committing.back().didStop = std::move(handler);
}

// Closes the innermost block and schedules its stop handler. With a delay of 0.1, a duration of
// 0.2 and 3 repeats, it runs after 0.7 seconds.
void Animation::commitAnimations() {
    auto& list = animationState().committing;
    if (list.empty()) return;
    Committing c = std::move(list.back());
    list.pop_back();
    double cycles = c.repeat > 0 ? c.repeat : 1;
    bool endless = std::isinf(cycles);
    std::string name = c.name;
    auto didStop = std::move(c.didStop);
    // If the repeat count is infinite but animations are off, this is not endless, and track()
    // cuts the infinite time to zero.
    track(c.delay + c.duration * cycles, endless && View::areAnimationsEnabled(), [name, didStop](bool finished) {
        if (didStop) didStop(name, finished);
    });
}

size_t Animation::runningCount() { return animationState().running.size(); }

void Animation::cancelAll() {
    // Ids are collected first because finishing erases from the map and completions may add to it.
    // Animations started by those completions are not cancelled.
    std::vector<uint64_t> ids;
    for (auto& [id, r] : animationState().running) ids.push_back(id);
    for (auto id : ids) finishRunning(id, false);
}

// ---- Layer animations ----

void Animation::addAnimation(const std::shared_ptr<Layer>& layer, const std::shared_ptr<BasicAnimation>& animation,
                             const std::string& key) {
    if (!layer || !animation) return;
    // Animations added without a key share one name, so on the same layer a new one replaces the
    // last.
    std::string k = key.empty() ? "animation" : key;
    // Stops the earlier animation under this key first, reported as unfinished. It also clears a
    // stale entry left by a dead layer at the same address.
    removeAnimationForKey(layer, k);
    auto& entry = animationState().layers[layer.get()];
    entry.layer = layer;
    LayerAnimation la;
    la.key = k;
    la.animation = animation;
    la.start = now() + std::max(0.0, animation->beginTime);
    if (!animation->isEndless()) {
        std::weak_ptr<Layer> weak = layer;
        double wait = std::max(0.0, animation->beginTime) + animation->totalDuration();
        // Even with no wait the end comes from a later task, so animationDidStart is sent before
        // the stop.
        if (!View::areAnimationsEnabled()) wait = 0;
        // Holds the layer weakly so that a pending end does not keep it alive; the animation
        // itself is held until then.
        la.task = core::RunLoop::main().postAfter(wait, [weak, k, animation] { endLayerAnimation(weak, k, animation); });
    }
    entry.animations.push_back(la);
    // The layer gets just the key; the record above holds the animation and its timing.
    layer->addAnimation(k);
    if (auto d = animation->delegate.lock()) d->animationDidStart(*animation);
}

std::shared_ptr<BasicAnimation> Animation::animationForKey(const std::shared_ptr<Layer>& layer, const std::string& key) {
    auto* entry = entryFor(layer);
    if (!entry) return nullptr;
    auto keys = layer->animationKeys();
    // The layer's own list decides: a key removed directly on the layer leaves a record here that
    // no longer counts.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return nullptr;
    for (auto& la : entry->animations)
        if (la.key == key) return la.animation;
    return nullptr;
}

void Animation::removeAnimationForKey(const std::shared_ptr<Layer>& layer, const std::string& key) {
    if (!layer) return;
    auto* entry = entryFor(layer);
    layer->removeAnimationForKey(key);
    if (!entry) return;
    auto it = std::find_if(entry->animations.begin(), entry->animations.end(),
                           [&](const LayerAnimation& la) { return la.key == key; });
    if (it == entry->animations.end()) return;
    // Copied out before the erase, since the stop callbacks run last and may change the list.
    LayerAnimation la = *it;
    entry->animations.erase(it);
    if (la.task) core::RunLoop::main().cancel(la.task);
    if (!la.finished) stopped(la.animation, false);
}

void Animation::removeAllAnimations(const std::shared_ptr<Layer>& layer) {
    if (!layer) return;
    // Walks a copy of the layer's keys. A second pass removes records whose keys the layer no
    // longer lists, so their tasks are cancelled and their stops reported.
    for (auto& k : animationKeys(layer)) removeAnimationForKey(layer, k);
    if (auto* entry = entryFor(layer)) {
        auto rest = entry->animations;
        for (auto& la : rest) removeAnimationForKey(layer, la.key);
    }
    layer->removeAllAnimations();
}

std::vector<std::string> Animation::animationKeys(const std::shared_ptr<Layer>& layer) {
    return layer ? layer->animationKeys() : std::vector<std::string>{};
}

std::optional<double> Animation::presentationValue(const std::shared_ptr<Layer>& layer, const std::string& keyPath) {
    auto* entry = entryFor(layer);
    if (!entry) return std::nullopt;
    auto keys = layer->animationKeys();
    for (auto& la : entry->animations) {
        if (la.animation->keyPath != keyPath) continue;
        if (std::find(keys.begin(), keys.end(), la.key) == keys.end()) continue;
        // The first match in the order added gives the value. Before beginTime has passed, the
        // elapsed time is negative and valueAt returns the starting value.
        return la.animation->valueAt(now() - la.start);
    }
    return std::nullopt;
}

std::shared_ptr<BasicAnimation> addEndlessRotation(const std::shared_ptr<View>& view, double secondsPerTurn,
                                                   const std::string& key) {
    if (!view) return nullptr;
    auto a = BasicAnimation::animationWithKeyPath("transform.rotation.z");
    a->fromValue = 0;
    a->toValue = 2 * M_PI;
    // A zero or negative turn time falls back to one second, as valueAt would otherwise jump
    // straight to the end value.
    a->duration = secondsPerTurn > 0 ? secondsPerTurn : 1;
    a->repeatCount = HUGE_VAL;
    // Each turn adds to the last, so the angle keeps growing instead of dropping back to 0: after
    // 2.5 turns it is 5 pi.
    a->cumulative = true;
    Animation::addAnimation(view->layer(), a, key);
    return a;
}

}  // namespace ui
