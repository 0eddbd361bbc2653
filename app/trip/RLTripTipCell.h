#pragma once
// A tip row built in code with the waypoint rows' card look: the tip's text,
// its time, a rule along the card's bottom and the time-line strip below.
// Height: text height (book face 14, 270 wide) + 74. (The trip page itself
// shows tips with RLWaypointReviewCell.) Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class ImageView;
}
class OstraLabel;
class OstraTimeLabel;
class RLReview;

class RLTripTipCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLTripTipCell";
    RLTripTipCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    // Built (initWithStyle).
    static std::shared_ptr<RLTripTipCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return kClassName; }

    static double heightWithTip(const std::shared_ptr<RLReview>& tip);
    // Text, time, card, rule and strip from `tip`.
    void updateUI() override;
    void hasTimeLine(bool show);

    std::shared_ptr<RLReview> tip;
    std::shared_ptr<OstraLabel> content;
    std::shared_ptr<ui::View> bg;
    std::shared_ptr<OstraTimeLabel> timeLabel;
    std::shared_ptr<ui::ImageView> shadow;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::ImageView> top;

private:
    void initWithStyle();
};
