#pragma once
// Lays a list of tip tags out as rows of small buttons (10 points apart,
// rows 25 points apart), used as the tag filter header of a place's tips and
// inside every tip row. showTags replaces every subview each time.
#include <functional>
#include <memory>
#include <vector>

#include "app/model/RLTipTag.h"
#include "app/place/RLTipTagButton2.h"
#include "platform/ui/View.h"

class RLTipTagsView : public ui::View {
public:
    using ButtonFactory = std::function<std::shared_ptr<RLTipTagButton2>()>;

    RLTipTagsView() = default;
    explicit RLTipTagsView(const ui::Rect& frame) : ui::View(frame) {}
    std::string className() const override { return "RLTipTagsView"; }

    // Lays the tags out in order, starting a new row when a button would pass
    // the view's width (a first tag wider than the view goes to the second
    // row), selects the button whose tag has selectedType, and sets the
    // frame's height to the rows used. No tags: height 0, the intrinsic size
    // left as it was. Returns the new frame size.
    ui::Size showTags(const std::vector<std::shared_ptr<RLTipTag>>& tags);
    // The size showTags will need at `width`, without making views: 19 high
    // for one row (or none), 25 x rows - 6 for more.
    static ui::Size sizeWitTags(const std::vector<std::shared_ptr<RLTipTag>>& tags, double width);

    // Action of every tag button: hands its tag to tagButtonClicked, if set.
    void tagClicked(const std::shared_ptr<RLTipTagButton2>& button);

    ui::Size intrinsicContentSize() const override { return intrinsicContentSize_; }
    void setIntrinsicContentSize(ui::Size size) { intrinsicContentSize_ = size; }

    std::function<void(std::shared_ptr<RLTipTag>)> tagButtonClicked;
    int selectedType = 0;
    // Makes the buttons; RLTipTagButton2 when not set.
    ButtonFactory buttonClass;

private:
    ui::Size intrinsicContentSize_{-1, -1};
};
