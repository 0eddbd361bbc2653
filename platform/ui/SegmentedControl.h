#pragma once
// Segments with a title or an image, one selected at a time (or none:
// kNoSegment). Touching a segment selects it and sends ValueChanged (a
// momentary control deselects again); setting the selection in code sends
// nothing. Indexes out of range are ignored.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ui {

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    using Control::Control;
    explicit SegmentedControl(const std::vector<std::string>& titles);
    static std::shared_ptr<SegmentedControl> withTitles(const std::vector<std::string>& titles) {
        return std::make_shared<SegmentedControl>(titles);
    }
    std::string className() const override { return "SegmentedControl"; }

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void insertSegmentWithImage(ImagePtr image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, int segment);
    std::optional<std::string> titleForSegmentAtIndex(int segment) const;
    void setImage(ImagePtr image, int segment);
    ImagePtr imageForSegmentAtIndex(int segment) const;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;
    void setWidth(double width, int segment);  // 0: shared evenly
    double widthForSegmentAtIndex(int segment) const;
    using Control::setEnabled;

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool momentary = false;

    // Title looks per state (normal, selected, highlighted).
    struct TitleAttributes {
        FontPtr font;
        std::optional<Color> color;
    };
    void setTitleTextAttributes(const TitleAttributes& attributes, unsigned state);
    TitleAttributes titleTextAttributesForState(unsigned state) const;

    // The segment under a point of the bounds, or kNoSegment.
    int segmentAtPoint(Point p) const;
    Rect rectForSegment(int segment) const;

    Size sizeThatFits(Size size) const override;
    void endTracking(const Touch& touch, const Event* event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    struct Segment {
        std::optional<std::string> title;
        ImagePtr image;
        bool enabled = true;
        double width = 0;
    };
    bool valid(int i) const { return i >= 0 && i < numberOfSegments(); }
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    std::map<unsigned, TitleAttributes> attributes_;
};

}  // namespace ui
