/*
 * Builds an action sheet out of plain views in the window, and takes it down again. The show
 * methods all end in present, which lays out the panel, calls the delegate around adding the views
 * and records the sheet in a state shared by all sheets. Taps, taps outside, automatic answers and
 * the loss of the view it was shown in all end in dismiss, which reports to the delegate and
 * undoes what present added. A sheet must be owned by a shared_ptr, since both take one to
 * themselves.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kRow = 44;
// The arrow's height and also half the width of its base, so the arrow is 26 wide and 13 high.
constexpr double kArrowLength = 13;

// shown grows with each presentation and keeps its sheets alive until the reset, while visible
// loses a sheet when it is dismissed. A sheet shown twice is in shown twice.
struct SheetState {
    std::vector<std::shared_ptr<ActionSheet>> shown;
    std::vector<std::shared_ptr<ActionSheet>> visible;
    std::function<std::optional<int>(ActionSheet&)> autoAnswer;
    // The anchor of each visible sheet shown in a view (not in a window itself).
    std::vector<std::pair<std::weak_ptr<ActionSheet>, std::shared_ptr<View>>> anchors;
};

// The state is allocated once and never freed, so the pointer held by the reset hook stays valid.
// A reset assigns a fresh state in place, and references to the state itself stay good.
SheetState& sheetState() {
    static SheetState* s = [] {
        auto* p = new SheetState();
        core::registerResetHook([p] { *p = SheetState(); });
        return p;
    }();
    return *s;
}

// The dimmed area around a sheet: a tap on it is a tap outside.
class SheetOverlay : public View {
public:
    std::string className() const override { return "ActionSheetOverlay"; }
    std::weak_ptr<ActionSheet> sheet;
    // Posted rather than called directly, because dismissing removes this overlay from the window
    // while its own touch is still being handled.
    void touchesEnded(const std::vector<Touch>&, const Event*) override {
        std::weak_ptr<ActionSheet> weak = sheet;
        core::RunLoop::main().post([weak] {
            if (auto s = weak.lock()) s->tapOutside();
        });
    }
};

// Sits, hidden, in the view a sheet was shown in: when that view leaves its
// window (its screen was closed or covered), the sheet goes as if cancelled,
// on the next turn of the loop (the views are being moved now).
class SheetAnchor : public View {
public:
    SheetAnchor() {
        setHidden(true);
        userInteractionEnabled = false;
    }
    std::string className() const override { return "ActionSheetAnchor"; }
    std::weak_ptr<ActionSheet> sheet;
    // A null window means the view is leaving. Visibility is tested again on the later turn, since
    // the sheet may have been dismissed meanwhile. When dismiss itself removes the anchor,
    // visible_ is already false and nothing is posted.
    void willMoveToWindow(const std::shared_ptr<View>& newWindow) override {
        if (newWindow) return;
        auto s = sheet.lock();
        if (!s || !s->isVisible()) return;
        std::weak_ptr<ActionSheet> weak = s;
        core::RunLoop::main().post([weak] {
            if (auto s = weak.lock(); s && s->isVisible()) s->dismissWithClickedButtonIndex(s->cancelButtonIndex, false);
        });
    }
};

// The tablet box and its arrow are shadowed as a popover's are.
constexpr double kBoxShadowOpacity = 0.3;

// The tablet box's arrow: a triangle whose base lies on the box's edge and
// whose tip touches what the sheet was shown from.
class SheetArrow : public View {
public:
    SheetArrow() { userInteractionEnabled = false; }
    std::string className() const override { return "ActionSheetArrow"; }
    bool pointsUp = true;
    Color color = Color::white();
    void drawRect(gfx::Canvas& c, const Rect& b) override { c.fillPath(shape(b), color); }
    // Shadowed like the box, so it shows on a light screen too.
    void update() {
        layer()->shadowOpacity = kBoxShadowOpacity;
        layer()->shadowRadius = 6;
        layer()->shadowOffset = {0, 1};
        layer()->shadowPath = shape(bounds());
        setNeedsDisplay();
    }

private:
    // In a 26 by 13 frame pointing up, the corners are (0,13), (13,0) and (26,13); pointing down,
    // the tip is at (13,13).
    gfx::Path shape(const Rect& b) const {
        gfx::Path p;
        if (pointsUp)
            p.moveTo({b.minX(), b.maxY()}), p.lineTo({b.midX(), b.minY()}), p.lineTo({b.maxX(), b.maxY()});
        else
            p.moveTo({b.minX(), b.minY()}), p.lineTo({b.midX(), b.maxY()}), p.lineTo({b.maxX(), b.minY()});
        p.close();
        return p;
    }
};

}  // namespace

// The order of adding fixes the indexes: with a destructive button, two others and a cancel button
// they are 0, 1 and 2, and 3. An absent destructive or cancel button leaves its index at -1.
std::shared_ptr<ActionSheet> ActionSheet::create(std::optional<std::string> title,
                                                 const std::shared_ptr<ActionSheetDelegate>& delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
    auto s = std::make_shared<ActionSheet>();
    s->title = std::move(title);
    s->delegate = delegate;
    if (destructiveButtonTitle) s->destructiveButtonIndex = s->addButtonWithTitle(*destructiveButtonTitle);
    for (auto& o : otherButtonTitles) s->addButtonWithTitle(o);
    if (cancelButtonTitle) s->cancelButtonIndex = s->addButtonWithTitle(*cancelButtonTitle);
    return s;
}

int ActionSheet::addButtonWithTitle(const std::string& t) {
    titles_.push_back(t);
    return static_cast<int>(titles_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return titles_[static_cast<size_t>(index)];
}

// Gives -1 when there is no button besides cancel and destructive.
int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex && i != destructiveButtonIndex) return i;
    return -1;
}

bool ActionSheet::showInView(const std::shared_ptr<View>& view) { return present(view, std::nullopt); }

// Off the tablet the rectangle is dropped and the sheet comes from the bottom of the view's
// window.
bool ActionSheet::showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated) {
    (void)animated;
    if (!Screen::mainScreen().isPad()) return present(view, std::nullopt);
    return present(view, rect);
}

bool ActionSheet::showFromTabBar(const std::shared_ptr<TabBar>& tabBar) { return present(tabBar, std::nullopt); }

// Searches the navigation bars of each window for the view that draws the item, and shows the
// sheet from that view's bounds.
bool ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated) {
    for (auto& w : Application::sharedApplication()->windows()) {
        std::shared_ptr<View> found;
        w->visit([&](const std::shared_ptr<View>& v) {
            if (auto bar = std::dynamic_pointer_cast<NavigationBar>(v))
                if (auto iv = bar->viewForItem(item)) found = iv;
            return !found;
        });
        if (found) return showFromRect(found->bounds(), found, animated);
    }
    core::logWarning("ui", "ActionSheet: the bar item is not on a shown bar");
    return false;
}

// A sheet already up is left as it is and counts as success, even if another view or rectangle is
// given.
bool ActionSheet::present(const std::shared_ptr<View>& view, std::optional<Rect> anchor) {
    RL_ASSERT_MAIN_THREAD();
    if (visible_) return true;
    auto window = view ? view->window() : nullptr;
    if (!window) {
        core::logWarning("ui", "ActionSheet: refused to show in a view that is in no window");
        return false;
    }
    auto self = shared_from_this();
    fromRect_ = anchor.has_value();
    Rect wb = window->bounds();
    buttonViews_.clear();
    auto overlay = std::make_shared<SheetOverlay>();
    overlay->sheet = self;
    overlay->setFrame(wb);
    if (!fromRect_) overlay->setBackgroundColor(Color::black().withAlpha(0.4));
    overlay_ = overlay;

    // The sheet at the bottom keeps 8 free on each side: a window 320 wide gives a width of 304.
    double width = fromRect_ ? 272 : wb.width() - 16;
    auto titleFont = gfx::Font::systemFontOfSize(13);
    double th = 0;
    if (title && !title->empty())
        th = std::ceil(gfx::TextMeasurer::current()
                           .sizeOfText(*title, *titleFont, {width - 32, 0}, gfx::LineBreakMode::WordWrap)
                           .height) +
             28;
    std::weak_ptr<ActionSheet> weak = self;
    panel_ = View::create();
    double y = 0;
    if (th > 0) {
        // The title sits on a panel of its own, as the buttons do: over the dimmed
        // window alone its grey would all but vanish.
        auto backing = View::create(Rect(0, 0, width, th));
        backing->setBackgroundColor(Color::colorWithWhite(0.97));
        auto l = ChromeLabel::create(*title, titleFont, Color::gray());
        l->numberOfLines = 0;
        l->setFrame(Rect(16, 0, width - 32, th));
        backing->addSubview(l);
        panel_->addSubview(backing);
        y = th + 0.5;
    }
    // buttonViews_ must stay parallel to titles_, so the undrawn cancel button of a box still gets
    // a null entry. For a sheet without a title whose third and last button is cancel, the tops
    // are 0, 44.5 and 97, the last after the extra gap of 8, and the height is 141.5.
    for (int i = 0; i < numberOfButtons(); ++i) {
        bool cancel = i == cancelButtonIndex;
        if (cancel && fromRect_) {
            buttonViews_.push_back(nullptr);
            continue;
        }
        Color color = i == destructiveButtonIndex ? Color::red() : Color::systemBlue();
        auto font = cancel ? gfx::Font::boldSystemFontOfSize(20) : gfx::Font::systemFontOfSize(20);
        // The sheet owns its buttons through panel_ and buttonViews_, so a strong pointer in the
        // handler would keep both alive for good.
        auto b = ChromeButton::create(titles_[static_cast<size_t>(i)], font, color, [weak, i] {
            if (auto s = weak.lock()) s->tapButtonAtIndex(i);
        });
        if (cancel && !fromRect_) y += 8;
        b->setFrame(Rect(0, y, width, kRow));
        b->setBackgroundColor(Color::colorWithWhite(0.97));
        panel_->addSubview(b);
        buttonViews_.push_back(b);
        y += kRow + 0.5;
    }
    double height = y;
    std::shared_ptr<SheetArrow> arrow;
    if (fromRect_) {
        Rect a = view->convertRectToView(*anchor, nullptr);
        // The box stays over the view it was shown in (a pane beside the
        // tab bar) when that view has room for it, else within the window.
        Rect room = wb;
        const Rect shownIn = view->convertRectToView(view->bounds(), nullptr).intersection(wb);
        if (shownIn.width() >= width + 16) room = shownIn;
        // Centres the box on the anchor but keeps it 8 inside the room. In a room from 0 to 768,
        // an anchor centred at 760 asks for 624 and gets 488. The left limit wins if both cannot
        // hold.
        double x = std::max(room.minX() + 8, std::min(a.midX() - width / 2, room.maxX() - 8 - width));
        // Below the anchor is preferred. With a window 1024 high, an anchor from 870 to 900 and a
        // box 200 high, the bottom would be at 1113, so the box goes above, at 657. It never
        // starts less than 20 from the window's top.
        const bool below = a.maxY() + kArrowLength + height <= wb.maxY();
        double top = below ? a.maxY() + kArrowLength : std::max(wb.minY() + 20, a.minY() - kArrowLength - height);
        panel_->setFrame(Rect(x, top, width, height));
        panel_->setBackgroundColor(Color::white());
        panel_->setCornerRadius(8);
        // No dimming under a box shown from a rectangle: its shadow sets it
        // off from the names and pictures of the screen around it.
        panel_->layer()->shadowOpacity = kBoxShadowOpacity;
        panel_->layer()->shadowRadius = 12;
        panel_->layer()->shadowOffset = {0, 3};
        // The arrow's tip follows the anchor, its base clear of the corners.
        arrow = std::make_shared<SheetArrow>();
        arrow->pointsUp = below;
        // The margin is the corner radius of 8 plus half the arrow's base. For a box from 488 to
        // 760 and an anchor centred at 760, the tip stops at 739 and the base ends at 752, where
        // the corner begins.
        const double tip = std::clamp(a.midX(), x + 8 + kArrowLength, x + width - 8 - kArrowLength);
        arrow->setFrame(below ? Rect(tip - kArrowLength, top - kArrowLength, 2 * kArrowLength, kArrowLength)
                              : Rect(tip - kArrowLength, top + height, 2 * kArrowLength, kArrowLength));
    } else {
        panel_->setFrame(Rect(8, wb.maxY() - 8 - height, width, height));
        panel_->setCornerRadius(4);
    }
    panel_->setClipsToBounds(true);

    auto d = delegate.lock();
    // Called before the arrow is coloured, so that the arrow picks up a restyled button. visible_
    // is still false, so a tap or dismissal made from this call does nothing. The delegate is held
    // until present returns.
    if (d) d->willPresentActionSheet(*this);
    if (arrow) {
        // Coloured as the part of the box it leaves from.
        const auto& parts = panel_->subviews();
        // An arrow pointing up leaves from the top edge, whose colour is that of the first part
        // (the title's backing, if there is one); one pointing down leaves from the last part.
        std::shared_ptr<View> edge = parts.empty() ? nullptr : (arrow->pointsUp ? parts.front() : parts.back());
        arrow->color = edge && edge->backgroundColor() ? *edge->backgroundColor()
                                                       : panel_->backgroundColor().value_or(Color::white());
        arrow->update();
    }
    arrow_ = arrow;
    // Shown in answer to a finger, the sheet is in front of whatever the
    // window holds, also of a view lifted by its zPosition.
    double front = 0;
    // With a view lifted to 5, the overlay, arrow and panel all get 6. Sharing one value, they
    // keep the order in which they are added below, panel last.
    for (const auto& sub : window->subviews()) front = std::max(front, sub->layer()->zPosition);
    if (front > 0) {
        overlay_->layer()->zPosition = front + 1;
        panel_->layer()->zPosition = front + 1;
        if (arrow_) arrow_->layer()->zPosition = front + 1;
    }
    window->addSubview(overlay_);
    if (arrow_) window->addSubview(arrow_);
    window->addSubview(panel_);
    // A view inside the window can leave it while the window stays, which the hidden anchor
    // notices. The window itself gets none.
    if (view != window) {
        auto sheetAnchor = std::make_shared<SheetAnchor>();
        sheetAnchor->sheet = self;
        view->addSubview(sheetAnchor);
        sheetState().anchors.emplace_back(self, sheetAnchor);
    }
    // Set before did-present, so the delegate may already dismiss the sheet from that call.
    visible_ = true;
    shownIn_ = view;
    sheetState().shown.push_back(self);
    sheetState().visible.push_back(self);
    if (d) d->didPresentActionSheet(*this);
    // Posted so that the caller gets its result before the sheet is answered. An answer of nullopt
    // leaves the sheet up, and a tap arriving after a dismissal is ignored by tapButtonAtIndex.
    if (auto& answer = sheetState().autoAnswer) {
        if (auto index = answer(*this)) {
            int i = *index;
            core::RunLoop::main().post([weak, i] {
                if (auto s = weak.lock()) s->tapButtonAtIndex(i);
            });
        }
    }
    return true;
}

bool ActionSheet::tapButtonAtIndex(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
    dismiss(index, true);
    return true;
}

// Where several buttons have the same title, the first one is tapped.
bool ActionSheet::tapButtonWithTitle(const std::string& t) {
    auto it = std::find(titles_.begin(), titles_.end(), t);
    if (it == titles_.end()) return false;
    return tapButtonAtIndex(static_cast<int>(it - titles_.begin()));
}

// Without a cancel button the sheet at the bottom stays up, while a box is still dismissed,
// reporting index -1 as a click.
bool ActionSheet::tapOutside() {
    if (!visible_) return false;
    if (!fromRect_ && cancelButtonIndex < 0) return false;
    dismiss(cancelButtonIndex, true);
    return true;
}

// Reports will-dismiss and did-dismiss but no click, and does nothing on a sheet that is not up.
void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    (void)animated;
    if (visible_) dismiss(index, false);
}

// The order seen by the app is click, will-dismiss, removal of the views, did-dismiss. self keeps
// the sheet alive when the lists drop it, and one locked delegate gets all the calls.
void ActionSheet::dismiss(int index, bool clicked) {
    auto self = shared_from_this();
    auto d = delegate.lock();
    if (clicked) {
        if (d) d->actionSheetClickedButtonAtIndex(*this, index);
        if (onClick) onClick(*this, index);
        // A click's answer may have dismissed the sheet already.
        if (!visible_) return;
    }
    if (d) d->actionSheetWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    if (overlay_) overlay_->removeFromSuperview();
    if (panel_) panel_->removeFromSuperview();
    if (arrow_) arrow_->removeFromSuperview();
    auto& anchors = sheetState().anchors;
    // Removes this sheet's anchor and also those whose sheet no longer exists; anchors of other
    // living sheets stay.
    for (auto it = anchors.begin(); it != anchors.end();) {
        auto sheet = it->first.lock();
        if (sheet && sheet.get() != this) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        it = anchors.erase(it);
    }
    auto& v = sheetState().visible;
    v.erase(std::remove(v.begin(), v.end(), self), v.end());
    // By now the sheet is out of the window and the visible list, so the app may show it again
    // from here. panel_ and buttonViews_ keep the old views until then.
    if (d) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

// Returns a copy, so a caller can dismiss sheets while going through it.
std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return sheetState().visible; }

const std::vector<std::shared_ptr<ActionSheet>>& ActionSheet::shownSheets() { return sheetState().shown; }

// Asked once per presentation, at its end, so sheets already up are not affected. An empty
// function turns automatic answers off.
void ActionSheet::setAutoAnswer(std::function<std::optional<int>(ActionSheet&)> answer) {
    sheetState().autoAnswer = std::move(answer);
}

}  // namespace ui
