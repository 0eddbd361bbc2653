/*
 * Shows a controller's view in a box over a window, together with an arrow and a window-sized
 * overlay that catches taps outside the box. Presenting builds the three views once and adds them
 * to the window; layout() then picks the side and frame, and placeArrow() fits the arrow to the
 * result. Resizing and keyboard changes run the same pair again, held to the side already chosen.
 * shownList() keeps a strong reference from presenting until finishDismiss(), where dismissing
 * from code and by an outside tap both end. visible_ turns false before that, so a dismissal under
 * way is not started twice.
 */
#include "platform/ui/PopoverController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"

namespace ui {

namespace {

// The list is allocated once and not deleted, so no static destructor tears popovers down at exit.
// The reset hook empties it instead, which drops the references that keep shown popovers alive.
std::vector<std::shared_ptr<PopoverController>>& shownList() {
    static auto* list = [] {
        auto* p = new std::vector<std::shared_ptr<PopoverController>>();
        core::registerResetHook([p] { p->clear(); });
        return p;
    }();
    return *list;
}

// Covers the window under the box: a tap on it is a tap outside. Touches on
// pass-through views go through to them.
class PopoverOverlay : public View {
public:
    std::string className() const override { return "PopoverOverlay"; }
    // Weak, because the controller owns this view through overlay_ and a strong reference back
    // would make a cycle.
    std::weak_ptr<PopoverController> owner;
    // Returning nullptr lets the touch go to whatever lies below. That happens once the owner is
    // gone, or when the point falls in a pass-through view; null entries and views in no window
    // are skipped.
    std::shared_ptr<View> hitTest(Point point, const Event* event) override {
        auto p = owner.lock();
        if (!p) return nullptr;
        auto self = std::static_pointer_cast<View>(shared_from_this());
        for (auto& v : p->passthroughViews) {
            if (!v || !v->window()) continue;
            Point local = v->convertPointFromView(point, self);
            if (v->pointInside(local, event)) return nullptr;
        }
        return View::hitTest(point, event);
    }
    void touchesEnded(const std::vector<Touch>&, const Event*) override {
        if (auto p = owner.lock()) {
            // After this event: dismissing removes this view.
            std::weak_ptr<PopoverController> weak = p;
            // The weak reference drops the tap if the popover is freed before the posted block
            // runs. tapOutside() checks visible_ again, so two queued taps dismiss it once.
            core::RunLoop::main().post([weak] {
                if (auto pp = weak.lock()) pp->tapOutside();
            });
        }
    }
};

// The arrow between the box and what it points at: a triangle whose base
// lies on the box's side and whose tip touches the anchor.
class PopoverArrow : public View {
public:
    PopoverArrow() { userInteractionEnabled = false; }
    std::string className() const override { return "PopoverArrow"; }
    PopoverArrowDirection direction = PopoverArrowDirectionUp;
    Color color = Color::white();
    void drawRect(gfx::Canvas& c, const Rect& b) override { c.fillPath(shape(b), color); }
    // Shadowed like the box, so it shows on a light screen too.
    void update() {
        layer()->shadowOpacity = 0.3;
        layer()->shadowRadius = 6;
        layer()->shadowOffset = {0, 1};
        // The shadow path is built from the current bounds and direction, so placeArrow() sets the
        // frame and direction first and calls update() last.
        layer()->shadowPath = shape(bounds());
        setNeedsDisplay();
    }

private:
    // The triangle fills the bounds, its base along the edge next to the box. For Up in bounds of
    // 26 x 13 the points are (0, 13), (13, 0) and (26, 13).
    gfx::Path shape(const Rect& b) const {
        gfx::Path p;
        switch (direction) {
        case PopoverArrowDirectionUp:  // the tip at the top
            p.moveTo({b.minX(), b.maxY()}), p.lineTo({b.midX(), b.minY()}), p.lineTo({b.maxX(), b.maxY()});
            break;
        case PopoverArrowDirectionDown:
            p.moveTo({b.minX(), b.minY()}), p.lineTo({b.midX(), b.maxY()}), p.lineTo({b.maxX(), b.minY()});
            break;
        case PopoverArrowDirectionLeft:
            p.moveTo({b.maxX(), b.minY()}), p.lineTo({b.minX(), b.midY()}), p.lineTo({b.maxX(), b.maxY()});
            break;
        default:
            p.moveTo({b.minX(), b.minY()}), p.lineTo({b.maxX(), b.midY()}), p.lineTo({b.minX(), b.maxY()});
            break;
        }
        p.close();
        return p;
    }
};

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

// The window holds references of its own to these views, so they would stay on screen if they were
// not taken out here. This matters when the list is cleared while the popover is still shown.
PopoverController::~PopoverController() {
    if (overlay_) overlay_->removeFromSuperview();
    if (box_) box_->removeFromSuperview();
    if (arrowView_) arrowView_->removeFromSuperview();
}

// A copy, so a caller can dismiss popovers while walking it. An animated dismissal stays listed
// until finishDismiss() runs.
std::vector<std::shared_ptr<PopoverController>> PopoverController::visiblePopovers() { return shownList(); }

// A size given to setPopoverContentSize() wins over both the content's preferred size and the
// default. layout() asks again on each pass, so a changed preferred size is picked up by the next
// one.
Size PopoverController::popoverContentSize() const {
    if (size_) return *size_;
    if (content_ && !content_->preferredContentSize.empty()) return content_->preferredContentSize;
    return {320, 480};
}

void PopoverController::setPopoverContentSize(Size size, bool animated) {
    (void)animated;
    size_ = size;
    if (visible_ && box_) {
        // Placed again on the side it points from: a box that grew where it
        // stood could run off the window.
        auto window = box_->superview();
        // arrow_ is a single bit here, so used as the mask it leaves layout() one option and the
        // box keeps its side. Unknown has all bits set and would allow every side, so it goes the
        // other way.
        if (window && arrow_ != PopoverArrowDirectionUnknown) {
            layout(anchor_, window->bounds(), arrow_);
        } else {
            box_->setFrame(Rect(box_->frame().origin, size));
            placeArrow(anchor_);
        }
        // Sized from the box and not from `size`, since layout() may have cut the box down to fit
        // the window or the keyboard.
        if (content_) content_->view()->setFrame(Rect(0, 0, box_->frame().width(), box_->frame().height()));
    }
}

void PopoverController::setContentViewController(const std::shared_ptr<ViewController>& content, bool animated) {
    (void)animated;
    if (content == content_) return;
    auto old = content_;
    content_ = content;
    // While hidden only the pointer changes; presentPopoverFromRect() attaches the content when
    // the popover is next shown.
    if (!visible_) return;
    // The view is removed between the begin and end calls, so the old controller sees a complete
    // disappearance. Its popover_ link goes last, as it no longer belongs to this popover.
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        old->endAppearanceTransition();
        old->popover_.reset();
    }
    // Null content leaves the box on screen but empty.
    if (content_) {
        content_->popover_ = weak_from_this();
        auto v = content_->view();
        v->setFrame(box_->bounds());
        box_->addSubview(v);
        content_->beginAppearanceTransition(true, false);
        content_->endAppearanceTransition();
    }
}

Rect PopoverController::presentedFrame() const { return visible_ && box_ ? box_->frame() : Rect(); }

namespace {
// Tells which dimension has to fit beside the anchor: the height for Up and Down, the width for
// the other two.
bool vertical(PopoverArrowDirection dir) { return dir == PopoverArrowDirectionUp || dir == PopoverArrowDirectionDown; }
}  // namespace

// Builds one candidate frame per allowed side, picks one, shortens it if asked, lifts it above the
// keyboard and clamps it to the window. Take a 768 x 1024 window, margins of 10, a 320 x 480 box
// and an anchor at (100, 200) sized 50 x 40. Arrow up has 1014 - 253 = 761 of room, which is
// enough; centring gives x = -35, clamped to 10, so the box lands at (10, 253).
void PopoverController::layout(const Rect& a, const Rect& w, unsigned arrows) {
    anchor_ = a;
    Size s = popoverContentSize();
    EdgeInsets m = popoverLayoutMargins;
    double minX = w.minX() + m.left, maxX = w.maxX() - m.right;
    double minY = w.minY() + m.top + 20, maxY = w.maxY() - m.bottom;
    // Margins that leave the box too little room: the near one (its anchor's
    // side) gives way, so the box keeps the far one rather than run to the
    // window's edge.
    auto clampX = [&](double x) {
        const double hi = maxX - s.width;
        // With a window 320 wide, margins of 40 left and 10 right and a box of 290, hi is 20 and
        // minX is 40. lo becomes 20, so the left margin shrinks to 20 and the right one stays 10.
        const double lo = minX <= hi ? minX : std::max(w.minX(), hi);
        return std::max(lo, std::min(x, hi));
    };
    // minX's counterpart is applied last here, so a box taller than the space starts at minY and
    // overruns at the bottom.
    auto clampY = [&](double y) { return std::max(minY, std::min(y, maxY - s.height)); };
    // room is the space on that side along the arrow's axis and can be negative. frame has the
    // full size and may still run past the window.
    struct Option {
        PopoverArrowDirection dir;
        double room;
        Rect frame;
    };
    // Filled in the order up, down, left, right, which decides the winner when several sides have
    // room.
    std::vector<Option> options;
    // Arrow up: the box hangs below the anchor, and so on.
    if (arrows & PopoverArrowDirectionUp)
        options.push_back({PopoverArrowDirectionUp, maxY - (a.maxY() + kArrowLength),
                           Rect(clampX(a.midX() - s.width / 2), a.maxY() + kArrowLength, s.width, s.height)});
    if (arrows & PopoverArrowDirectionDown)
        options.push_back({PopoverArrowDirectionDown, (a.minY() - kArrowLength) - minY,
                           Rect(clampX(a.midX() - s.width / 2), a.minY() - kArrowLength - s.height, s.width, s.height)});
    if (arrows & PopoverArrowDirectionLeft)
        options.push_back({PopoverArrowDirectionLeft, maxX - (a.maxX() + kArrowLength),
                           Rect(a.maxX() + kArrowLength, clampY(a.midY() - s.height / 2), s.width, s.height)});
    if (arrows & PopoverArrowDirectionRight)
        options.push_back({PopoverArrowDirectionRight, (a.minX() - kArrowLength) - minX,
                           Rect(a.minX() - kArrowLength - s.width, clampY(a.midY() - s.height / 2), s.width, s.height)});
    // With no direction allowed the box goes directly under the anchor, without the arrow's gap. A
    // room of 0 also keeps the shortening step below from applying.
    if (options.empty()) options.push_back({PopoverArrowDirectionUp, 0, Rect(clampX(a.midX() - s.width / 2), clampY(a.maxY()), s.width, s.height)});
    // The first direction with room for the whole box wins, else the roomiest.
    const Option* best = nullptr;
    for (auto& o : options) {
        double need = vertical(o.dir) ? s.height : s.width;
        if (o.room >= need) {
            best = &o;
            break;
        }
    }
    // options has at least one entry by now, so the result can be dereferenced; on a tie the
    // earlier side stays. best points into the vector, which must not grow from here on.
    if (!best) best = &*std::max_element(options.begin(), options.end(), [](auto& x, auto& y) { return x.room < y.room; });
    arrow_ = best->dir;
    Rect f = best->frame;
    // Taller than the room on its best side, a box of content that scrolls
    // keeps that side and its arrow and gives up height: moved into the
    // window whole, it would cover what it points at and lose the arrow.
    if (shortensToFit && best->room < (vertical(best->dir) ? s.height : s.width) && best->room > 0) {
        if (best->dir == PopoverArrowDirectionUp) {
            f.size.height = best->room;
        } else if (best->dir == PopoverArrowDirectionDown) {
            // The origin moves along with the height so that the bottom edge stays one arrow
            // length above the anchor. With the anchor's top at 400 and minY at 30, room is 357:
            // the box runs from 30 to 387.
            f.origin.y = a.minY() - kArrowLength - best->room;
            f.size.height = best->room;
        }
    }
    // A box beside its anchor can use the full height between the margins without covering it. The
    // last test skips this when the margins leave no height at all.
    if (shortensToFit && !vertical(best->dir) && f.height() > maxY - minY && maxY > minY)
        f = Rect(f.x(), minY, f.width(), maxY - minY);
    // A box the raised keyboard would cover moves up above it, and loses
    // height when even the window's top leaves no room: its input and
    // buttons stay where a finger reaches them.
    bool detached = false;
    if (Keyboard::shared().isVisible()) {
        const double keyboardTop = Keyboard::shared().frame().minY();
        const double bottom = std::min(maxY, keyboardTop - m.bottom);
        // The first test ignores a keyboard that starts below the window. With the keyboard's top
        // at 760, a margin of 10 and minY at 30, bottom is 750: a box from 500 to 980 moves to
        // 270..750, and one 800 tall is cut to 30..750.
        if (keyboardTop < w.maxY() && f.maxY() > bottom) {
            const double top = std::max(minY, bottom - f.height());
            f = Rect(f.x(), top, f.width(), std::max(0.0, bottom - top));
            detached = true;
        }
    }
    // Never outside the window, even when nothing fits.
    f = Rect(std::max(w.minX(), std::min(f.x(), w.maxX() - f.width())), std::max(w.minY(), std::min(f.y(), w.maxY() - f.height())),
             std::min(f.width(), w.width()), std::min(f.height(), w.height()));
    box_->setFrame(f);
    // Reads the box's frame back, so it has to follow setFrame(). arrow_ keeps its side even if
    // the arrow is then hidden, which lets the keyboard observer return the box to that side
    // later.
    placeArrow(a);
    // Moved off its anchor, the box has nothing to point at.
    if (detached && arrowView_) arrowView_->setFrame({});
}

void PopoverController::placeArrow(const Rect& anchor) {
    auto arrow = std::static_pointer_cast<PopoverArrow>(arrowView_);
    if (!arrow) return;
    Rect f = box_->frame();
    double len = kArrowLength, half = kArrowLength;
    // The tip follows the anchor, the base stays clear of the box's corners.
    double corner = std::max(8.0, box_->cornerRadius());
    auto along = [&](double mid, double lo, double hi) {
        // For a box from 10 to 330 with corner 8 and half 13 the arrow's middle stays within
        // 31..309: an anchor middle of 125 is kept, one of 15 becomes 31. The inner max keeps the
        // upper limit from falling below the lower one in a very small box, where std::clamp would
        // be undefined.
        return std::clamp(mid, lo + corner + half, std::max(lo + corner + half, hi - corner - half));
    };
    arrow->direction = arrow_;
    arrow->color = box_->backgroundColor().value_or(Color::white());
    switch (arrow_) {
    case PopoverArrowDirectionUp:
        arrow->setFrame({along(anchor.midX(), f.minX(), f.maxX()) - half, f.minY() - len, 2 * half, len});
        break;
    case PopoverArrowDirectionDown:
        arrow->setFrame({along(anchor.midX(), f.minX(), f.maxX()) - half, f.maxY(), 2 * half, len});
        break;
    case PopoverArrowDirectionLeft:
        arrow->setFrame({f.minX() - len, along(anchor.midY(), f.minY(), f.maxY()) - half, len, 2 * half});
        break;
    case PopoverArrowDirectionRight:
        arrow->setFrame({f.maxX(), along(anchor.midY(), f.minY(), f.maxY()) - half, len, 2 * half});
        break;
    // No single side is known, so the arrow gets no size and does not show.
    default:
        arrow->setFrame({});
        break;
    }
    arrow->update();
}

// Serves both a first show and a move of a shown popover. Each call converts the rect and places
// the views, but the content is attached and its appearance calls run only when the popover was
// hidden.
bool PopoverController::presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& view,
                                               unsigned arrowDirections, bool animated) {
    auto window = view ? view->window() : nullptr;
    // Both refusals come before any state changes, so a popover already shown stays as it was.
    if (!window || !rect.isFinite()) {
        core::logWarning("ui", "PopoverController: refused to present from a view in no window");
        return false;
    }
    if (!content_) {
        core::logWarning("ui", "PopoverController: no content to present");
        return false;
    }
    Rect anchor = view->convertRectToView(rect, nullptr);
    // Requires that a shared_ptr owns the controller, as create() arranges; otherwise this throws.
    auto self = shared_from_this();
    // Runs at the first present only, so backgroundViewFactory and backgroundColor are read just
    // that once.
    if (!overlay_) {
        auto overlay = std::make_shared<PopoverOverlay>();
        overlay->owner = self;
        overlay_ = overlay;
        box_ = backgroundViewFactory ? backgroundViewFactory() : nullptr;
        if (!box_) {
            box_ = View::create();
            box_->setCornerRadius(8);
            box_->setClipsToBounds(true);
            box_->layer()->shadowOpacity = 0.3;
            box_->layer()->shadowRadius = 12;
            box_->layer()->shadowOffset = {0, 3};
        }
        // Applies to a view from the factory as well; placeArrow() then copies the colour to the
        // arrow.
        box_->setBackgroundColor(backgroundColor ? *backgroundColor : Color::white());
        arrowView_ = std::make_shared<PopoverArrow>();
        // The keyboard coming or going places the shown box again; the
        // overlay lives as long as this popover's views.
        std::weak_ptr<PopoverController> weak = self;
        core::NotificationCenter::defaultCenter()->addObserver(
            overlay_,
            [weak](const core::Notification&) {
                auto p = weak.lock();
                // The overlay and its observer outlive a dismissal, so a hidden popover has to
                // ignore the call.
                if (!p || !p->visible_ || !p->box_ || p->arrow_ == PopoverArrowDirectionUnknown) return;
                auto window = p->box_->superview();
                if (!window) return;
                p->layout(p->anchor_, window->bounds(), p->arrow_);
                if (p->content_ && p->content_->isViewLoaded())
                    p->content_->view()->setFrame(Rect(0, 0, p->box_->frame().width(), p->box_->frame().height()));
            },
            core::UIKeyboardWillChangeFrameNotification);
    }
    overlay_->setFrame(window->bounds());
    // The order sets the stacking: the overlay lowest, then the arrow, then the box, so touches on
    // the box are not taken as outside taps.
    window->addSubview(overlay_);
    window->addSubview(arrowView_);
    window->addSubview(box_);
    layout(anchor, window->bounds(), arrowDirections);
    bool wasVisible = visible_;
    visible_ = true;
    presentingView_ = view;
    // A popover being moved is already listed and must not be added twice, and it keeps its place
    // in the order.
    if (std::find(shownList().begin(), shownList().end(), self) == shownList().end()) shownList().push_back(self);
    if (!wasVisible) {
        content_->popover_ = self;
        auto v = content_->view();
        v->setFrame(box_->bounds());
        v->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
        box_->addSubview(v);
        content_->beginAppearanceTransition(true, animated);
        std::weak_ptr<ViewController> weak = content_;
        auto end = [weak] {
            if (auto c = weak.lock()) c->endAppearanceTransition();
        };
        // An animated show ends the appearance transition only after the duration has passed; the
        // weak reference covers a controller freed by then.
        if (animated && View::areAnimationsEnabled()) core::RunLoop::main().postAfter(kPresentationDuration, end);
        else end();
    }
    return true;
}

// Looks through the windows in the application's order for a navigation bar that has a view for
// the item, then points at that view's whole bounds.
bool PopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item,
                                                        unsigned arrowDirections, bool animated) {
    if (!item) return false;
    for (auto& w : Application::sharedApplication()->windows()) {
        std::shared_ptr<View> found;
        w->visit([&](const std::shared_ptr<View>& v) {
            if (auto bar = std::dynamic_pointer_cast<NavigationBar>(v)) {
                if (auto iv = bar->viewForItem(item)) found = iv;
            }
            return !found;
        });
        if (found) return presentPopoverFromRect(found->bounds(), found, arrowDirections, animated);
    }
    core::logWarning("ui", "PopoverController: the bar item is not on a shown bar");
    return false;
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    if (!visible_) return;
    if (content_) content_->beginAppearanceTransition(false, animated);
    // Cleared at once, although the views stay until finishDismiss(): a second dismissal or an
    // outside tap during the wait does nothing.
    visible_ = false;
    std::weak_ptr<PopoverController> weak = shared_from_this();
    auto end = [weak] {
        if (auto p = weak.lock()) p->finishDismiss(false);
    };
    if (animated && View::areAnimationsEnabled()) core::RunLoop::main().postAfter(kPresentationDuration, end);
    else end();
}

// Callers must have begun the content's disappearance and cleared visible_ first, since this only
// ends the transition.
void PopoverController::finishDismiss(bool tellDelegate) {
    auto self = shared_from_this();  // the list may hold the last reference
    if (overlay_) overlay_->removeFromSuperview();
    if (box_) box_->removeFromSuperview();
    if (arrowView_) arrowView_->removeFromSuperview();
    if (content_) {
        if (content_->isViewLoaded()) content_->view()->removeFromSuperview();
        content_->endAppearanceTransition();
        content_->popover_.reset();
    }
    auto& list = shownList();
    // Done before the delegate hears of it, so the delegate no longer finds this popover in
    // visiblePopovers().
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (tellDelegate) {
        if (auto d = delegate.lock()) d->popoverControllerDidDismissPopover(*this);
    }
}

// Returns true only when the tap dismissed the popover. Modal content refuses before the delegate
// is even asked, and the views are removed right away without the wait of an animated dismissal.
bool PopoverController::tapOutside() {
    if (!visible_) return false;
    if (content_ && content_->modalInPopover) return false;
    if (auto d = delegate.lock()) {
        if (!d->popoverControllerShouldDismissPopover(*this)) return false;
    }
    if (content_) content_->beginAppearanceTransition(false, true);
    visible_ = false;
    finishDismiss(true);
    return true;
}

}  // namespace ui
