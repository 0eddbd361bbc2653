/*
 * Keeps a control's state bits, its table of actions, and the tracking of one touch, and provides
 * text helpers that count in UTF-16 units. touchesBegan starts tracking; the later touch handlers
 * do nothing without it, and they turn the touch into highlight changes and control events. Events
 * go through sendActionsForControlEvents, which runs the matching entries of entries_, both those
 * bound to a target and those known by a token. The text helpers decode to code points, work
 * there, and give positions back in UTF-16 units.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/graphics/TextMeasurer.h"

namespace ui {

// ---- State ----

void Control::setStateBit(bool& bit, bool value) {
    // Setting the same value again neither notifies nor redraws.
    if (bit == value) return;
    bit = value;
    stateDidChange();
    setNeedsDisplay();
}

// A disabled or hidden control answers from its own bounds and does not consult View::pointInside.
bool Control::pointInside(Point point, const Event* event) const {
    if (enabled_ && !isHidden()) return View::pointInside(point, event);
    return bounds().standardized().contains(point);
}

void Control::setEnabled(bool enabled) {
    setStateBit(enabled_, enabled);
    // A control disabled while pressed must not keep its pressed look.
    if (!enabled && highlighted_) setHighlighted(false);
}
void Control::setSelected(bool selected) { setStateBit(selected_, selected); }
void Control::setHighlighted(bool highlighted) { setStateBit(highlighted_, highlighted); }

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

// ---- Target–action ----

void Control::addEntry(std::weak_ptr<void> target, const void* id, std::string key, unsigned events, Action action) {
    if (events == 0 || !action) return;
    // A live entry with the same target and key keeps its first action; the new one is dropped.
    // Dead entries are passed over, because a new object may have the address of a released one.
    for (auto& e : entries_) {
        if (e.hasTarget && e.targetId == id && e.key == key && alive(e)) {
            e.events |= events;  // the same pair again only adds events
            return;
        }
    }
    Entry e;
    e.target = std::move(target);
    e.targetId = id;
    e.hasTarget = true;
    e.key = std::move(key);
    e.events = events;
    e.action = std::move(action);
    entries_.push_back(std::move(e));
}

// A null target matches every target and an empty key every key. Only the given event bits are
// cleared, so an entry for touch down and touch up keeps the other when one is removed. Actions
// added by token are not touched.
void Control::removeEntries(const void* target, const std::string& key, unsigned events) {
    for (auto& e : entries_) {
        if (!e.hasTarget) continue;
        if (target && e.targetId != target) continue;
        if (!key.empty() && e.key != key) continue;
        e.events &= ~events;
    }
    // Drops entries left without events, and also those no longer alive, whether or not they
    // matched.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [this](const Entry& e) { return e.events == 0 || !alive(e); }),
                   entries_.end());
}

// Returns the token for removeAction, or 0 when nothing was added.
int Control::addAction(Action action, unsigned events) {
    if (events == 0 || !action) return 0;
    Entry e;
    e.events = events;
    e.action = std::move(action);
    e.token = nextToken_++;
    entries_.push_back(std::move(e));
    return entries_.back().token;
}

void Control::removeAction(int token) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [token](const Entry& e) { return !e.hasTarget && e.token == token; }),
                   entries_.end());
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
    auto self = sharedAs<Control>();
    // Copy: an action may add or remove actions, or release this control.
    auto entries = entries_;
    for (auto& e : entries) {
        // An entry runs once per send even if several of its events match. Liveness is checked
        // right before each call, as an earlier action may have released a later target; an entry
        // removed by an earlier action still runs in this round, being in the copy.
        if ((e.events & events) && alive(e)) e.action(self, event);
    }
}

std::vector<const void*> Control::allTargets() const {
    std::vector<const void*> out;
    for (auto& e : entries_) {
        // A target with several keys is listed once. The pointers are plain identities and keep
        // nothing alive.
        if (e.hasTarget && alive(e) && std::find(out.begin(), out.end(), e.targetId) == out.end()) out.push_back(e.targetId);
    }
    return out;
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (auto& e : entries_) {
        if (alive(e)) all |= e.events;
    }
    return all;
}

bool Control::hasActionsForEvents(unsigned events) const { return (allControlEvents() & events) != 0; }

// ---- Tracking ----

bool Control::beginTracking(const Touch&, const Event*) { return true; }
bool Control::continueTracking(const Touch&, const Event*) { return true; }
void Control::endTracking(const Touch&, const Event*) {}
void Control::cancelTracking(const Event*) {}

bool Control::touchIsInside(const Touch& touch) {
    // A finger may wander a little outside and still count as inside.
    Point p = touch.locationInView(sharedAs<View>());
    // The negative inset grows the bounds: a control of 100 by 40 accepts x from -70 to 170 and y
    // from -70 to 110.
    return bounds().standardized().insetBy(-70, -70).contains(p);
}

void Control::touchesBegan(const std::vector<Touch>& touches, const Event* event) {
    if (!enabled_ || touches.empty()) return;
    auto self = sharedAs<Control>();
    const Touch& t = touches.front();
    touchInside_ = true;
    // A refusal leaves tracking_ false, so the moves and the end of this touch send nothing.
    if (!beginTracking(t, event)) return;
    tracking_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // A repeated tap sends both events in one call, so an action registered for both runs once.
    if (t.tapCount > 1) events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events, event);
}

void Control::touchesMoved(const std::vector<Touch>& touches, const Event* event) {
    if (!tracking_ || touches.empty()) return;
    auto self = sharedAs<Control>();
    const Touch& t = touches.front();
    bool inside = touchIsInside(t);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter or exit is added to the drag event only when the finger crosses the widened edge since
    // the last touch seen.
    if (inside != touchInside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    // Ends tracking early: neither this drag nor the later lift sends an event.
    if (!continueTracking(t, event)) {
        tracking_ = false;
        setHighlighted(false);
        return;
    }
    sendActionsForControlEvents(events, event);
}

void Control::touchesEnded(const std::vector<Touch>& touches, const Event* event) {
    if (!tracking_ || touches.empty()) return;
    auto self = sharedAs<Control>();
    const Touch& t = touches.front();
    bool inside = touchIsInside(t);
    touchInside_ = inside;
    // Tracking and highlight are both off before the actions run, so an action sees the control at
    // rest.
    tracking_ = false;
    endTracking(t, event);
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, event);
    touchInside_ = false;
}

void Control::touchesCancelled(const std::vector<Touch>&, const Event* event) {
    if (!tracking_) return;
    auto self = sharedAs<Control>();
    tracking_ = false;
    touchInside_ = false;
    cancelTracking(event);
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel, event);
}

// Goes through the real touch handlers at the centre of the bounds, so a disabled control or one
// that refuses tracking sends nothing.
void Control::simulateTap() {
    auto self = sharedAs<Control>();
    Rect b = bounds();
    Touch t;
    // Touches carry window positions, which touchIsInside converts back to the control's own.
    t.windowLocation = convertPointToView({b.midX(), b.midY()}, nullptr);
    t.previousWindowLocation = t.windowLocation;
    t.view = self;
    Event e;
    t.phase = TouchPhase::Began;
    e.touches = {t};
    touchesBegan(e.touches, &e);
    t.phase = TouchPhase::Ended;
    // The event holds a copy of the touch, so it must be filled again after the phase changes.
    e.touches = {t};
    touchesEnded(e.touches, &e);
}

// ---- UTF-16 positions ----

namespace {

// Code points above U+FFFF take a surrogate pair in UTF-16.
size_t units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// Combining marks, variation selectors, the zero width joiner, skin tone modifiers and tag
// characters: code points that attach to the one before.
bool joinsPrevious(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

size_t utf16Length(const std::string& text) {
    size_t n = 0;
    for (char32_t c : gfx::text::decodeUtf8(text)) n += units(c);
    return n;
}

std::string replacingCharacters(const std::string& text, TextRange range, const std::string& replacement) {
    auto cps = gfx::text::decodeUtf8(text);
    // UTF-16 offsets to code point indices; a position inside a pair rounds down.
    auto indexAt = [&](size_t unitsWanted) {
        // For "a", an emoji and "b", offset 2 lies inside the emoji's pair: after "a" the count is
        // 1, adding 2 would pass the offset, so the index stays 1.
        size_t u = 0, i = 0;
        while (i < cps.size() && u + units(cps[i]) <= unitsWanted) u += units(cps[i++]);
        return i;
    };
    size_t total = 0;
    for (char32_t c : cps) total += units(c);
    // A location past the end becomes an append. The length is cut to what remains before it is
    // added, so a huge length cannot overflow: with 5 units, location 3 and length 10 end at 5.
    size_t loc = std::min(range.location, total);
    size_t end = std::min(loc + std::min(range.length, total - loc), total);
    size_t a = indexAt(loc), b = indexAt(end);
    std::u32string out(cps.begin(), cps.begin() + static_cast<long>(a));
    auto rep = gfx::text::decodeUtf8(replacement);
    out += rep;
    out.append(cps.begin() + static_cast<long>(b), cps.end());
    return gfx::text::encodeUtf8(out);
}

// The range is in UTF-16 units and covers all code points of the last character. Two emoji joined
// by U+200D count 2 + 1 + 2 units, so the walk goes back over all three code points and returns
// {0, 5}.
TextRange lastCharacterRange(const std::string& text) {
    auto cps = gfx::text::decodeUtf8(text);
    if (cps.empty()) return {0, 0};
    size_t total = 0;
    for (char32_t c : cps) total += units(c);
    size_t i = cps.size() - 1, len = units(cps[i]);
    // Marks, selectors and joined emoji belong to the character before them.
    while (i > 0 && (joinsPrevious(cps[i]) || cps[i - 1] == 0x200D)) {
        --i;
        len += units(cps[i]);
    }
    return {total - len, len};
}

std::vector<size_t> caretStops(const std::string& text) {
    auto cps = gfx::text::decodeUtf8(text);
    // Position 0 is a stop even for empty text.
    std::vector<size_t> stops{0};
    size_t at = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        at += units(cps[i]);
        // Never between a character and the marks or joined parts after it.
        bool joined = i + 1 < cps.size() && (joinsPrevious(cps[i + 1]) || cps[i] == 0x200D);
        // The end of the text is a stop too, having nothing after it to join. "e", a combining
        // accent and "x" give 0, 2 and 3.
        if (!joined) stops.push_back(at);
    }
    return stops;
}

}  // namespace ui
