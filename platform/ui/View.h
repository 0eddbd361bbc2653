#pragma once
// The view: a rectangle in its superview with styling (held by its layer),
// subviews, layout, hit testing and coordinate conversion. Views are
// reference types: make them with std::make_shared (create() does) — the
// tree hands out shared_from_this. A view keeps its subviews; the superview
// is a weak back-link.
//
// Geometry is stored as centre, bounds and transform (about the centre),
// so frame is derived: with a non-identity transform, frame() is the
// bounding box of the transformed bounds and setFrame() keeps the transform
// and sets centre and bounds size. NaN or infinite values are stored as 0;
// negative sizes are kept (as the platform does) and draw nothing.
//
// Everything here runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace ui {

using gfx::ContentMode;

// Which margins and sizes follow the superview when its size changes.
enum AutoresizingMask : unsigned {
    ViewAutoresizingNone = 0,
    ViewAutoresizingFlexibleLeftMargin = 1 << 0,
    ViewAutoresizingFlexibleWidth = 1 << 1,
    ViewAutoresizingFlexibleRightMargin = 1 << 2,
    ViewAutoresizingFlexibleTopMargin = 1 << 3,
    ViewAutoresizingFlexibleHeight = 1 << 4,
    ViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

// Animation options, as bits (only what the app passes).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1 << 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3,
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
    AnimationOptionTransitionCrossDissolve = 5 << 20,
};

// What a view knows of a gesture recogniser attached to it. The gesture
// system derives its recognisers from this; the view only keeps them in
// order and tells them when they are attached or detached.
class GestureRecognizerBase {
public:
    virtual ~GestureRecognizerBase();
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool enabled = true;
    // Called after the view changed (nullptr when detached).
    virtual void didMoveToView(const std::shared_ptr<View>& view) { (void)view; }

private:
    friend class View;
    std::weak_ptr<View> view_;
};

class LayoutConstraint;

// Targets for systemLayoutSizeFittingSize: the smallest size the content
// needs, or the largest it may take.
inline constexpr Size LayoutFittingCompressedSize{0, 0};
inline constexpr Size LayoutFittingExpandedSize{1e6, 1e6};

class View : public Responder {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;
    static std::shared_ptr<View> create(const Rect& frame = {}) { return std::make_shared<View>(frame); }

    // ---- Geometry ----
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& t);

    // ---- Appearance (stored in the layer) ----
    std::shared_ptr<Layer> layer() const { return layer_; }
    double alpha() const { return layer_->opacity; }
    void setAlpha(double alpha);  // clamped to 0..1
    bool isHidden() const { return layer_->hidden; }
    void setHidden(bool hidden);
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor; }
    void setBackgroundColor(std::optional<Color> color) { layer_->backgroundColor = color; }
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
    double cornerRadius() const { return layer_->cornerRadius; }
    void setCornerRadius(double r) { layer_->cornerRadius = r; }
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode) { contentMode_ = mode; }
    bool opaque = false;
    std::optional<Color> tintColor;
    // Tints for the whole tree: the nearest set tint up the superviews, else nullopt.
    std::optional<Color> effectiveTintColor() const;

    // ---- Identity ----
    int tag = 0;
    // Depth-first, this view first; nullptr when none has the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    // Class name for debugging and the class registry ("View", "Label", ...).
    virtual std::string className() const { return "View"; }
    std::string accessibilityIdentifier;
    std::string accessibilityLabel;

    // ---- Hierarchy ----
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adding a view removes it from its old superview first. Adding a view
    // to itself or to one of its own subviews is ignored.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);  // index clamped
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndex(size_t a, size_t b);
    void removeFromSuperview();
    bool isDescendantOfView(const std::shared_ptr<View>& view) const;
    // The root of this tree when it is a window, else nullptr.
    std::shared_ptr<View> window() const;
    // Windows answer true (the root a tree is shown in).
    virtual bool isWindow() const { return false; }

    // Hooks around hierarchy changes (all default to nothing).
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    // Called on every view of a moved subtree when its window changes.
    virtual void willMoveToWindow(const std::shared_ptr<View>& newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>& subview) { (void)subview; }
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview) { (void)subview; }

    // ---- Layout ----
    unsigned autoresizingMask = ViewAutoresizingNone;
    bool autoresizesSubviews = true;
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view (when marked) and then its subtree.
    void layoutIfNeeded();
    // Positions subviews; the default does nothing (autoresizing already ran).
    virtual void layoutSubviews() {}
    // Called after layoutSubviews (a controller's did-layout hook).
    std::function<void()> onDidLayoutSubviews;
    // The size that fits within `size`; the default answers the current size.
    virtual Size sizeThatFits(Size size) const;
    // Resizes to sizeThatFits(bounds size), keeping the origin.
    void sizeToFit();
    // The natural size; -1 in a dimension means none.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }

    // ---- Constraints (data that layouts read; see LayoutConstraint.h) ----
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    // Adding a constraint that belongs to another view moves it here.
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    bool translatesAutoresizingMaskIntoConstraints = true;
    // The size the content needs once laid out: lays the view out, then
    // takes the lowest and rightmost edges of its visible subviews plus the
    // distance a constraint of this view keeps between such an edge and its
    // own bottom or trailing edge. A width or height constraint of the view
    // itself (no second item) wins; a leaf view answers its intrinsic size.
    // A target width (or height) above 0 and below the expanded size is
    // answered as it is for that dimension.
    virtual Size systemLayoutSizeFittingSize(Size targetSize);

    // ---- Drawing ----
    // Custom drawing in bounds coordinates, after background and contents.
    virtual void drawRect(gfx::Canvas& canvas, const Rect& rect) { (void)canvas, (void)rect; }
    void setNeedsDisplay() { ++displayGeneration_; }
    uint64_t displayGeneration() const { return displayGeneration_; }

    // ---- Hit testing and conversion ----
    bool userInteractionEnabled = true;
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    // Negative insets enlarge the touch area (the app's hit-area insets).
    EdgeInsets hitTestEdgeInsets;
    // The deepest visible, interactive view containing `point` (in this
    // view's bounds coordinates): subviews front to back in the order they
    // are drawn (zPosition, then place among the subviews), then this view.
    // Hidden views, views with alpha below 0.01 and views without user
    // interaction (with their subtrees) are skipped.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    // `view` nullptr means the window (the root of this tree). Views of
    // different trees convert through their roots' coordinates.
    Point convertPointToView(Point point, const std::shared_ptr<const View>& view) const;
    Point convertPointFromView(Point point, const std::shared_ptr<const View>& view) const;
    Rect convertRectToView(const Rect& rect, const std::shared_ptr<const View>& view) const;
    Rect convertRectFromView(const Rect& rect, const std::shared_ptr<const View>& view) const;
    // Maps from this view's bounds coordinates to its root's coordinates.
    AffineTransform transformToRoot() const;
    // Maps from this view's bounds coordinates to its superview's.
    AffineTransform transformToSuperview() const;

    // ---- Responder ----
    std::shared_ptr<Responder> nextResponder() const override;
    // The controller whose root view this is (set by the controller).
    void setViewController(const std::weak_ptr<Responder>& controller) { viewController_ = controller; }
    std::shared_ptr<Responder> viewController() const { return viewController_.lock(); }
    // Makes the first responder resign when it is this view or inside it.
    // With `force`, it resigns even when it would refuse.
    bool endEditing(bool force);
    // True while a forced endEditing runs (resigning cannot be refused then).
    static bool isForcingEndEditing();
    // The first responder when it is this view or one of its subviews.
    std::shared_ptr<View> findFirstResponder() const;

    // ---- Gestures ----
    const std::vector<std::shared_ptr<GestureRecognizerBase>>& gestureRecognizers() const { return gestures_; }
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizerBase>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizerBase>& recognizer);
    // Before a touch's recognisers are gathered along its views: a view that
    // makes recognisers of its own (a scroll view's pan) attaches them here.
    virtual void prepareGestureRecognizers() {}

    // ---- Animation ----
    // Changes apply at once; the completion (finished = true) runs on the
    // main loop once its clock has advanced by delay + duration. The gesture
    // and animation layer may install its own driver.
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {});
    using AnimationDriver = std::function<void(double duration, double delay, unsigned options,
                                               const std::function<void()>& changes, std::function<void(bool)> completion)>;
    // nullptr restores the built-in driver.
    static void setAnimationDriver(AnimationDriver driver);
    static bool hasAnimationDriver();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // Visits this view and its subtree depth first; return false to stop.
    bool visit(const std::function<bool(const std::shared_ptr<View>&)>& visitor);
    // A short text of the subtree (class, frame, tag) for test failures.
    std::string treeDescription(int indent = 0) const;

protected:
    // Called when the bounds size changed (before setNeedsLayout).
    virtual void boundsSizeChanged(Size oldSize);

private:
    void resizeSubviews(Size oldSize);
    void autoresize(Size oldSuper, Size newSuper);
    void notifyWindowChange(const std::shared_ptr<View>& newWindow, bool after);
    void detachFromSuperview(bool notify);

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::shared_ptr<Layer> layer_ = std::make_shared<Layer>();
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<Responder> viewController_;
    std::vector<std::shared_ptr<GestureRecognizerBase>> gestures_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    bool needsLayout_ = true;
    uint64_t displayGeneration_ = 0;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace ui
