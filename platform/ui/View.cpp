/*
 * Keeps a tree of views with their geometry, layout, hit testing, focus, gestures and animation
 * calls. A parent owns its subviews through shared pointers and a child points back weakly, so
 * insertSubview() and detachFromSuperview() change both sides together. Position is stored as
 * bounds, center and transform; frame() is worked out from these, and coordinate conversion and
 * hitTest() build on toSuperview(). A size change can resize the subviews at once but only marks
 * layout as needed, and layoutIfNeeded() acts on those marks later.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Appearance.h"

namespace ui {

namespace {

double finite(double v) { return std::isfinite(v) ? v : 0.0; }

Rect finiteRect(const Rect& r) {
    return {finite(r.origin.x), finite(r.origin.y), finite(r.size.width), finite(r.size.height)};
}

struct ViewAnimationState {
    View::AnimationDriver driver;
    bool enabled = true;
};

ViewAnimationState& viewAnimationState() {
    static ViewAnimationState s;
    static bool registered = [] {
        // The driver is code installed once; only the switch is state.
        core::registerResetHook([] { viewAnimationState().enabled = true; });
        return true;
    }();
    (void)registered;
    return s;
}

// Holds the force argument while endEditing() runs; a responder asked to resign can read it
// through isForcingEndEditing().
bool forcingEndEditing = false;

void builtInAnimate(double duration, double delay, unsigned, const std::function<void()>& changes,
                    std::function<void(bool)> completion) {
    if (changes) changes();
    if (!completion) return;
    // The changes above took effect at once, whatever the delay. A delay of 0.1 and a duration of
    // 0.3 report completion after 0.4 seconds; with animations disabled the total is 0, but
    // completion still goes through the run loop rather than being called from here.
    double total = std::max(0.0, finite(delay)) + std::max(0.0, finite(duration));
    if (!viewAnimationState().enabled) total = 0;
    auto done = [completion = std::move(completion)] { completion(true); };
    if (total > 0)
        core::RunLoop::main().postAfter(total, std::move(done));
    else
        core::RunLoop::main().post(std::move(done));
}

// From a view's bounds coordinates to its superview's bounds coordinates.
AffineTransform toSuperview(const View& v) {
    // Moves the middle of the bounds to the origin, applies the transform there so it turns about
    // the center, then moves to center(). With bounds at (0, 50) sized 100 by 100 and center (60,
    // 60), the point (10, 60) goes to (-40, -40) and, without a transform, ends at (20, 20).
    Rect b = v.bounds();
    Point c = v.center();
    return AffineTransform::translation(-(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2))
        .concat(v.transform())
        .concat(AffineTransform::translation(c.x, c.y));
}

}  // namespace

GestureRecognizerBase::~GestureRecognizerBase() = default;

View::View() { layer_->owner_ = this; }

View::View(const Rect& frame) : View() { setFrame(frame); }

View::~View() {
    // The layer holds a plain pointer to its view, which must not be left behind if the layer
    // lives longer.
    layer_->owner_ = nullptr;
    for (auto& g : gestures_) g->view_.reset();
    // Subviews outlive us only if someone else holds them; they lose their superview.
    for (auto& s : subviews_) s->superview_.reset();
}

// ---- Geometry ----

Rect View::frame() const {
    Size s = bounds_.size;
    if (transform_.isIdentity()) return {center_.x - s.width / 2, center_.y - s.height / 2, s.width, s.height};
    // A transformed view reports the upright box around its shape: 100 by 40 centered at (50, 20)
    // and turned by a quarter gives (30, -30, 40, 100).
    Rect r = transform_.apply(Rect(-s.width / 2, -s.height / 2, s.width, s.height));
    return r.offsetBy(center_.x, center_.y);
}

// Stores the size in bounds_ and the position as a center, leaving the bounds origin alone. A pure
// move changes no size and so asks for no layout.
void View::setFrame(const Rect& f) {
    Rect r = finiteRect(f);
    Size old = bounds_.size;
    center_ = {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    bounds_.size = r.size;
    if (!(old == r.size)) boundsSizeChanged(old);
}

// The center stays, so a new size grows or shrinks the view about its middle; a new origin alone
// shifts where subviews appear, without layout.
void View::setBounds(const Rect& b) {
    Rect r = finiteRect(b);
    Size old = bounds_.size;
    bounds_ = r;
    if (!(old == r.size)) boundsSizeChanged(old);
}

void View::setCenter(Point c) { center_ = {finite(c.x), finite(c.y)}; }

void View::setTransform(const AffineTransform& t) {
    bool ok = std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
              std::isfinite(t.tx) && std::isfinite(t.ty);
    transform_ = ok ? t : AffineTransform{};
}

void View::boundsSizeChanged(Size oldSize) {
    // Subviews are resized by their masks first; layoutSubviews(), run later, has the last word on
    // their frames.
    if (autoresizesSubviews) resizeSubviews(oldSize);
    setNeedsLayout();
}

void View::resizeSubviews(Size oldSize) {
    auto subs = subviews_;
    for (auto& s : subs) s->autoresize(oldSize, bounds_.size);
}

// The change of the superview's size is shared among the flexible parts
// of each axis in proportion to their current lengths (evenly when they are
// all zero).
void View::autoresize(Size oldSuper, Size newSuper) {
    unsigned m = autoresizingMask;
    if (m == ViewAutoresizingNone) return;
    Rect f = frame();
    auto axis = [](double& lead, double& len, double superOld, double superNew, bool flexLead, bool flexLen,
                   bool flexTrail) {
        double delta = superNew - superOld;
        if (delta == 0 || !(flexLead || flexLen || flexTrail)) return;
        // Example: the superview grows from 100 to 180, the view has lead 20, len 60 and trail 20,
        // and length and trailing margin are flexible. The weights are 60 and 20, so of the 80
        // gained the length takes 60 and the margin 20.
        double trail = superOld - lead - len;
        double parts[3] = {flexLead ? lead : 0, flexLen ? len : 0, flexTrail ? trail : 0};
        bool flex[3] = {flexLead, flexLen, flexTrail};
        double sum = 0;
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            if (flex[i]) sum += std::max(0.0, parts[i]), ++count;
        }
        double share[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (!flex[i]) continue;
            // count is at least 1 here, because the case with nothing flexible has returned
            // already.
            share[i] = sum > 0 ? delta * std::max(0.0, parts[i]) / sum : delta / count;
        }
        lead += share[0];
        len += share[1];
    };
    double x = f.origin.x, w = f.size.width, y = f.origin.y, h = f.size.height;
    axis(x, w, oldSuper.width, newSuper.width, m & ViewAutoresizingFlexibleLeftMargin, m & ViewAutoresizingFlexibleWidth,
         m & ViewAutoresizingFlexibleRightMargin);
    axis(y, h, oldSuper.height, newSuper.height, m & ViewAutoresizingFlexibleTopMargin,
         m & ViewAutoresizingFlexibleHeight, m & ViewAutoresizingFlexibleBottomMargin);
    setFrame({x, y, w, h});
}

// ---- Appearance ----

void View::setAlpha(double a) { layer_->opacity = std::clamp(finite(a), 0.0, 1.0); }

void View::setHidden(bool hidden) {
    if (layer_->hidden == hidden) return;
    layer_->hidden = hidden;
    if (hidden) {
        // A hidden view cannot keep typing focus.
        if (auto fr = findFirstResponder()) fr->resignFirstResponder();
    }
}

std::optional<Color> View::effectiveTintColor() const {
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v->tintColor) return v->tintColor;
    }
    return std::nullopt;
}

std::shared_ptr<View> View::viewWithTag(int t) {
    if (tag == t) return sharedAs<View>();
    for (auto& s : subviews_) {
        if (auto found = s->viewWithTag(t)) return found;
    }
    return nullptr;
}

// ---- Hierarchy ----

bool View::isDescendantOfView(const std::shared_ptr<View>& view) const {
    if (!view) return false;
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v == view.get()) return true;
    }
    return false;
}

std::shared_ptr<View> View::window() const {
    const View* root = this;
    while (auto s = root->superview_.lock()) root = s.get();
    if (!root->isWindow()) return nullptr;
    return std::static_pointer_cast<View>(std::const_pointer_cast<Responder>(root->weak_from_this().lock()));
}

// Runs twice per move: with after false while the view is still in its old place, and with after
// true once it is in the new one. Class appearance is applied before didMoveToWindow(), so it does
// not overwrite what that method sets.
void View::notifyWindowChange(const std::shared_ptr<View>& newWindow, bool after) {
    if (after) {
        if (newWindow) applyClassAppearance(*this);
        didMoveToWindow();
    } else {
        willMoveToWindow(newWindow);
    }
    // Copied because the callbacks may add or remove subviews.
    auto subs = subviews_;
    for (auto& s : subs) s->notifyWindowChange(newWindow, after);
}

void View::detachFromSuperview(bool notify) {
    auto super = superview_.lock();
    if (!super) return;
    auto self = sharedAs<View>();
    // The superview is told while the view is still in its list. self keeps the view alive when
    // the list gives up its reference.
    if (notify) super->willRemoveSubview(self);
    auto& list = super->subviews_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    superview_.reset();
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this || isDescendantOfView(view)) return;
    auto self = sharedAs<View>();
    auto keep = view;  // alive while it moves
    if (view->superview_.lock() == self) {
        auto& list = subviews_;
        auto it = std::find(list.begin(), list.end(), view);
        size_t from = static_cast<size_t>(it - list.begin());
        list.erase(it);
        // index counts places before the view was taken out. In [A, B, C], moving A to index 2
        // becomes index 1 after the erase and gives [B, A, C]. No move callbacks run for a
        // reorder.
        if (index > from) --index;
        list.insert(list.begin() + static_cast<long>(std::min(index, list.size())), view);
        return;
    }
    // Both windows are read before anything moves, since window() walks the superview links that
    // change below.
    auto oldWindow = view->window();
    auto newWindow = window();
    bool windowChanges = oldWindow != newWindow;
    view->willMoveToSuperview(self);
    if (windowChanges) view->notifyWindowChange(newWindow, false);
    if (oldWindow && oldWindow != newWindow) {
        if (auto fr = view->findFirstResponder()) fr->resignFirstResponder();
    }
    view->detachFromSuperview(true);
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    view->superview_ = self;
    view->setNeedsLayout();
    didAddSubview(view);
    view->didMoveToSuperview();
    if (windowChanges) view->notifyWindowChange(newWindow, true);
}

// The index lies past the end and is clamped, so a view that is already a subview moves to the
// front.
void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size() + 1); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubview(view, static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // With an unknown sibling the view goes on top here too, not to the bottom.
    if (it == subviews_.end()) return addSubview(view);
    insertSubview(view, static_cast<size_t>(it - subviews_.begin()));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

void View::exchangeSubviewAtIndex(size_t a, size_t b) {
    if (a >= subviews_.size() || b >= subviews_.size()) return;
    std::swap(subviews_[a], subviews_[b]);
}

void View::removeFromSuperview() {
    auto super = superview();
    if (!super) return;
    auto self = sharedAs<View>();
    auto oldWindow = window();
    if (auto fr = findFirstResponder()) fr->resignFirstResponder();
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(nullptr, false);
    detachFromSuperview(true);
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(nullptr, true);
}

// ---- Layout ----

void View::setNeedsLayout() { needsLayout_ = true; }

void View::layoutIfNeeded() {
    auto self = sharedAs<View>();  // layout code may detach us
    if (needsLayout_) {
        // Cleared before the layout code runs, so a setNeedsLayout() made during it is kept for
        // the next pass.
        needsLayout_ = false;
        layoutSubviews();
        if (onDidLayoutSubviews) onDidLayoutSubviews();
    }
    // Subviews are visited even if this view needed no layout, and the list is taken after
    // layoutSubviews() so it includes those added there.
    auto subs = subviews_;
    for (auto& s : subs) s->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.origin.x, f.origin.y, finite(s.width), finite(s.height)});
}

// ---- Hit testing and conversion ----

std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
    if (isHidden() || !userInteractionEnabled || alpha() < 0.01) return nullptr;
    // A point outside this view never reaches its subviews, even where one sticks out.
    if (!pointInside(point, event)) return nullptr;
    auto subs = subviews_;
    // In the order drawn: the view on top takes the finger, whether it is on
    // top by its place among the subviews or by its zPosition.
    auto z = [](const std::shared_ptr<View>& v) { return v->layer()->zPosition; };
    // Sorting is stable, so equal zPositions keep subview order. With A at 0, B at 1 and C at 0
    // the list becomes A, C, B, and the walk from the back asks B, C, then A.
    if (std::any_of(subs.begin(), subs.end(), [&](auto& v) { return z(v) != 0; }))
        std::stable_sort(subs.begin(), subs.end(), [&](auto& a, auto& b) { return z(a) < z(b); });
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        Point p = toSuperview(**it).inverted().apply(point);
        if (auto hit = (*it)->hitTest(p, event)) return hit;
    }
    return sharedAs<View>();
}

bool View::pointInside(Point point, const Event*) const {
    Rect r = bounds_.standardized().inset(hitTestEdgeInsets);
    return r.contains(point);
}

AffineTransform View::transformToSuperview() const { return toSuperview(*this); }

AffineTransform View::transformToRoot() const {
    // Stops below the root: the root's own placement is left out, so results are in its bounds
    // coordinates and a root yields identity.
    AffineTransform m;
    const View* v = this;
    while (auto s = v->superview_.lock()) {
        m = m.concat(toSuperview(*v));
        v = s.get();
    }
    return m;
}

Point View::convertPointToView(Point point, const std::shared_ptr<const View>& view) const {
    // Goes by way of the root, so both views must share one for the result to mean anything; a
    // null view asks for root coordinates.
    Point root = transformToRoot().apply(point);
    if (!view) return root;
    return view->transformToRoot().inverted().apply(root);
}

Point View::convertPointFromView(Point point, const std::shared_ptr<const View>& view) const {
    Point root = view ? view->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(root);
}

Rect View::convertRectToView(const Rect& rect, const std::shared_ptr<const View>& view) const {
    // The transforms are joined before the rectangle is mapped once. Mapping to the root and back
    // in two steps would box it twice: inside a superview turned by 45 degrees, a side of 100
    // would grow to about 141 and then 200.
    AffineTransform m = transformToRoot();
    if (view) m = m.concat(view->transformToRoot().inverted());
    return m.apply(rect);
}

Rect View::convertRectFromView(const Rect& rect, const std::shared_ptr<const View>& view) const {
    AffineTransform m = view ? view->transformToRoot() : AffineTransform{};
    m = m.concat(transformToRoot().inverted());
    return m.apply(rect);
}

// ---- Responder ----

std::shared_ptr<Responder> View::nextResponder() const {
    if (auto vc = viewController_.lock()) return vc;
    return superview();
}

bool View::isForcingEndEditing() { return forcingEndEditing; }

std::shared_ptr<View> View::findFirstResponder() const {
    auto fr = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
    if (!fr) return nullptr;
    for (const View* v = fr.get(); v; v = v->superview_.lock().get()) {
        if (v == this) return fr;
    }
    return nullptr;
}

bool View::endEditing(bool force) {
    auto fr = findFirstResponder();
    if (!fr) return true;
    bool saved = forcingEndEditing;
    forcingEndEditing = force;
    bool ok = fr->resignFirstResponder();
    forcingEndEditing = saved;
    return ok;
}

// ---- Gestures ----

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizerBase>& g) {
    if (!g) return;
    if (std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
    // A recognizer belongs to one view at a time; the old view lets go first, so the recognizer
    // hears didMoveToView(nullptr) before it is given the new view.
    if (auto old = g->view()) old->removeGestureRecognizer(g);
    gestures_.push_back(g);
    auto self = sharedAs<View>();
    g->view_ = self;
    g->didMoveToView(self);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizerBase>& g) {
    auto it = std::find(gestures_.begin(), gestures_.end(), g);
    if (it == gestures_.end()) return;
    gestures_.erase(it);
    g->view_.reset();
    g->didMoveToView(nullptr);
}

// ---- Animation ----

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
    auto& s = viewAnimationState();
    // A driver receives the call without the enabled switch being looked at here; builtInAnimate()
    // reads it itself.
    if (s.driver)
        s.driver(duration, delay, options, changes, std::move(completion));
    else
        builtInAnimate(duration, delay, options, changes, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptionNone, changes, std::move(completion));
}

void View::setAnimationDriver(AnimationDriver driver) { viewAnimationState().driver = std::move(driver); }
bool View::hasAnimationDriver() { return static_cast<bool>(viewAnimationState().driver); }
void View::setAnimationsEnabled(bool enabled) { viewAnimationState().enabled = enabled; }
bool View::areAnimationsEnabled() { return viewAnimationState().enabled; }

// ---- Debugging ----

bool View::visit(const std::function<bool(const std::shared_ptr<View>&)>& visitor) {
    // false from the visitor ends the whole walk, not just this branch.
    if (!visitor(sharedAs<View>())) return false;
    auto subs = subviews_;
    for (auto& s : subs) {
        if (!s->visit(visitor)) return false;
    }
    return true;
}

std::string View::treeDescription(int indent) const {
    std::ostringstream out;
    Rect f = frame();
    out << std::string(static_cast<size_t>(indent) * 2, ' ') << className() << " (" << f.origin.x << ", "
        << f.origin.y << ", " << f.size.width << ", " << f.size.height << ")";
    if (tag) out << " tag=" << tag;
    if (isHidden()) out << " hidden";
    out << "\n";
    for (auto& s : subviews_) out << s->treeDescription(indent + 1);
    return out.str();
}

}  // namespace ui
