#pragma once
// A code-built row for one tip of the user's own trip while it is edited:
// the text (an ellipsis picture over its bottom right when it does not
// fit), the time, the upload mark (turning "syncing.png" while uploading,
// "synced.png" once uploaded, none while a change waits) and a badge with
// the tip's tag names (hidden while the tip names none). 91 points high,
// 106 with a bottom bar. Main loop only. Make rows with create().
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class OstraLabel;
class OstraTimeLabel;
class RLReview;

class RLTipEditCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLTipEditCell";
    static constexpr double kContentX = 25, kContentY = 10, kContentWidth = 250, kContentHeight = 55;
    static constexpr double kCoverWidth = 40, kCoverHeight = 14;

    using RLTableViewCell::RLTableViewCell;
    static std::shared_ptr<RLTipEditCell> create(const std::string& reuseIdentifier = kClassName);
    std::string className() const override { return kClassName; }

    static double heightWithData(const ui::Value&) { return 91; }
    static double heightWithBottombar(bool bottomBar) { return bottomBar ? 106 : 91; }

    void updateUI() override;

    std::shared_ptr<RLReview> tip;
    std::shared_ptr<OstraLabel> content;
    std::shared_ptr<ui::ImageView> contentCover;
    std::shared_ptr<OstraTimeLabel> timeLabel;
    std::shared_ptr<ui::ImageView> syncIdentifier;
    std::shared_ptr<ui::Button> tagButton;

private:
    void build();
};
