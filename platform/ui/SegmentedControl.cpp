/*
 * Lays out, hit-tests and draws a row of segments, and keeps the selected index in step as
 * segments come and go. Geometry is computed afresh from the bounds and the segment widths on each
 * call, so drawing and touch handling share rectForSegment and cannot disagree. A finished touch
 * is turned into an index by segmentAtPoint, stored in selected_ and then announced as
 * ValueChanged. Setters that take an index check it with valid() before touching the vector.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Label.h"

namespace ui {

// The segments go in before the size is asked for, because sizeThatFits sums over them. Its
// argument is ignored, so {0, 0} sets no limit.
SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
    for (auto& t : titles) segments_.push_back({t, nullptr, true, 0});
    Size s = sizeThatFits({0, 0});
    setFrame({0, 0, s.width, s.height});
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    // Clamping to the count, not the count minus one, lets an index at or past the end append; a
    // negative one inserts at the front.
    int i = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + i, Segment{title, nullptr, true, 0});
    // Keeps the same segment selected: with selected_ at 2, an insert at 1 or 2 moves it to 3.
    // kNoSegment is -1 and i is at least 0, so an empty selection stays empty.
    if (selected_ >= i) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithImage(ImagePtr image, int index, bool) {
    int i = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + i, Segment{std::nullopt, std::move(image), true, 0});
    if (selected_ >= i) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (!valid(index)) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection instead of passing it to a neighbour.
    // Removing one before it shifts it down: selected 3, removed 1, gives 2.
    if (selected_ == index) selected_ = kNoSegment;
    else if (selected_ > index) --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const std::string& title, int s) {
    if (!valid(s)) return;
    segments_[static_cast<size_t>(s)].title = title;
    segments_[static_cast<size_t>(s)].image = nullptr;
    setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegmentAtIndex(int s) const {
    return valid(s) ? segments_[static_cast<size_t>(s)].title : std::nullopt;
}

void SegmentedControl::setImage(ImagePtr image, int s) {
    if (!valid(s)) return;
    segments_[static_cast<size_t>(s)].image = std::move(image);
    // Title and image exclude each other. Measuring and drawing look at the title first, so one
    // left behind would hide the new image.
    segments_[static_cast<size_t>(s)].title.reset();
    setNeedsDisplay();
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(int s) const { return valid(s) ? segments_[static_cast<size_t>(s)].image : nullptr; }

void SegmentedControl::setEnabled(bool enabled, int s) {
    if (valid(s)) segments_[static_cast<size_t>(s)].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int s) const { return valid(s) && segments_[static_cast<size_t>(s)].enabled; }

void SegmentedControl::setWidth(double width, int s) {
    // Zero puts the segment back among those that share the leftover width. Negative, NaN and
    // infinite widths are dropped, as they would spoil the sums in rectForSegment.
    if (valid(s) && std::isfinite(width) && width >= 0) segments_[static_cast<size_t>(s)].width = width;
}

double SegmentedControl::widthForSegmentAtIndex(int s) const { return valid(s) ? segments_[static_cast<size_t>(s)].width : 0; }

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An invalid index clears the selection; it does not leave the old one in place.
    selected_ = valid(index) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(const TitleAttributes& a, unsigned state) { attributes_[state] = a; }

// Falls back to the normal state's entry as a whole, not field by field: a selected entry with
// just a font gives no colour, even when the normal entry has one.
SegmentedControl::TitleAttributes SegmentedControl::titleTextAttributesForState(unsigned state) const {
    auto it = attributes_.find(state);
    if (it != attributes_.end()) return it->second;
    it = attributes_.find(ControlStateNormal);
    return it != attributes_.end() ? it->second : TitleAttributes{};
}

Rect SegmentedControl::rectForSegment(int s) const {
    if (!valid(s)) return {};
    Rect b = bounds();
    double fixed = 0;
    int flexible = 0;
    for (auto& seg : segments_) {
        if (seg.width > 0) fixed += seg.width;
        else ++flexible;
    }
    // Bounds 320 wide with one segment fixed at 80 and two flexible give (320 - 80) / 2 = 120
    // each. If the fixed widths exceed the bounds, the flexible segments shrink to 0 and not
    // below.
    double share = flexible ? std::max(0.0, b.size.width - fixed) / flexible : 0;
    double x = b.origin.x;
    for (int i = 0; i < s; ++i) {
        auto& seg = segments_[static_cast<size_t>(i)];
        x += seg.width > 0 ? seg.width : share;
    }
    auto& seg = segments_[static_cast<size_t>(s)];
    return {x, b.origin.y, seg.width > 0 ? seg.width : share, b.size.height};
}

int SegmentedControl::segmentAtPoint(Point p) const {
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = rectForSegment(i);
        // The right and bottom edges are excluded, so a point on the border between two segments
        // belongs to the right one alone, and a segment of zero width is never hit.
        if (p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY()) return i;
    }
    return kNoSegment;
}

Size SegmentedControl::sizeThatFits(Size) const {
    double w = 0;
    auto font = gfx::fontOrSystem(titleTextAttributesForState(ControlStateNormal).font, 13);
    for (auto& seg : segments_) {
        double sw = seg.width;
        if (sw <= 0) {
            // Text is rounded up to whole points before the padding: a line of 60.2 gives 61 + 20
            // = 81. A segment with neither title nor image gets 40.
            sw = seg.title ? std::ceil(gfx::TextMeasurer::current().lineWidth(*seg.title, *font)) + 20
                           : (seg.image ? seg.image->width() + 20 : 40);
        }
        w += sw;
    }
    return {w, 29};
}

void SegmentedControl::endTracking(const Touch& touch, const Event* event) {
    int s = segmentAtPoint(touch.locationInView(sharedAs<View>()));
    if (!valid(s) || !segments_[static_cast<size_t>(s)].enabled) return;
    if (momentary) {
        selected_ = kNoSegment;
        sendActionsForControlEvents(ControlEventValueChanged, event);
        return;
    }
    // Touching the segment that is already selected sends nothing.
    if (s == selected_) return;
    // Stored before the event goes out, so that handlers read the new index.
    selected_ = s;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void SegmentedControl::drawRect(gfx::Canvas& canvas, const Rect&) {
    // The half-point inset keeps the 1-point outline, which straddles its path, inside the bounds.
    Rect b = bounds().insetBy(0.5, 0.5);
    Color tint = effectiveTintColor().value_or(gfx::RGB(0, 122, 255));
    canvas.setLineWidth(1);
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = rectForSegment(i);
        auto& seg = segments_[static_cast<size_t>(i)];
        bool sel = i == selected_;
        if (sel) canvas.fillRect(r, tint);
        auto attrs = titleTextAttributesForState(sel ? ControlStateSelected : ControlStateNormal);
        Color fg = attrs.color.value_or(sel ? Color::white() : tint);
        if (!seg.enabled || !isEnabled()) fg = fg.withAlpha(fg.a() * 0.4);
        if (seg.title) {
            gfx::TextStyle style;
            style.font = gfx::fontOrSystem(attrs.font, 13);
            style.color = fg;
            style.alignment = TextAlignment::Center;
            style.numberOfLines = 1;
            style.lineBreakMode = LineBreakMode::TruncateTail;
            double lh = style.font->lineHeight();
            // The box leaves 4 points at each side and is centred on the line height; longer
            // titles are cut with an ellipsis.
            canvas.drawText(*seg.title, {r.origin.x + 4, r.midY() - lh / 2, r.size.width - 8, lh + 1}, style);
        } else if (seg.image) {
            canvas.drawImage(*seg.image, r, ContentMode::Center);
        }
        // Each segment but the first draws the divider at its left edge, so three segments get
        // two.
        if (i > 0) canvas.drawLine({r.minX(), b.minY()}, {r.minX(), b.maxY()}, tint);
    }
    // The outline comes last so that the selected segment's fill does not cover it.
    canvas.strokeRoundedRect(b, 4, tint);
}

}  // namespace ui
