#pragma once
// One tip of a place's tips list: the author's round avatar and name, the
// tip's tags (built-in, then the user's own), its text, its time and the
// like button with the count. The avatar opens the author's profile
// ("RLUserViewController", key "userInfo") on the owning screen's stack; the
// like button likes or unlikes (the author's own tip takes no taps; a
// failure changes nothing; signed out it asks for a sign-in); a tag sets the
// list's filter through the tags view's tagButtonClicked.
//
// Height (heightWithTip): t = the text's height in the system font of 14 at
// 290 wide; t + 118 with one row of tags or none, else t + tag height + 97,
// rounded up. updateUI lays the row out to that height.
//
// The prototype row "RLTipCell" of the tips list's scene. Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class RLReview;
class RLTipTagsView;

class RLTipCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLTipCell";
    static constexpr double kTextWidth = 290;
    static constexpr double kTagsWidth = 214;
    static constexpr double kTextFontSize = 14;

    using RLTableViewCell::RLTableViewCell;
    static std::shared_ptr<RLTipCell> create(const std::string& reuseIdentifier = kClassName);
    std::string className() const override { return kClassName; }

    static double heightWithTip(const std::shared_ptr<RLReview>& tip);

    std::shared_ptr<RLReview> tip;
    std::shared_ptr<ui::ImageView> avatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<RLTipTagsView> tagsView;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Button> likeButton;

    void updateUI() override;
    void renderLikeButton();
    void clickLikeButton();
    void clickAvatar();

private:
    void build();
    std::shared_ptr<ui::View> rule_;  // the line along the row's bottom
};
