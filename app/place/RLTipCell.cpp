/*
 * Shows one tip in a table row: author, tags, text, time and a like button with its count. build
 * creates the views once, and updateUI refills them for the current `tip` and lays them out from
 * top to bottom, each position following from the one above. heightWithTip works out the row's
 * height without a cell, so its constants must agree with the layout in updateUI. Taps on the like
 * button and the avatar act on whatever `tip` the cell holds at that moment.
 */
#include "app/place/RLTipCell.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLReview.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/place/RLTipTagsView.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kTipAvatarFrame = 44;
constexpr double kTipTagsX = 70, kTipTagsY = 38;
constexpr double kTipMargin = 15;
constexpr double kTipLikeHeight = 27;
constexpr double kTipBottomPadding = 12;

gfx::FontPtr tipTextFont() { return gfx::Font::systemFontOfSize(RLTipCell::kTextFontSize); }
gfx::FontPtr tipLikeFont() { return gfx::Font::systemFontOfSize(12); }

// Measures with the font and width of contentLabel, which keeps heightWithTip and updateUI in
// agreement. A missing tip or an empty text takes no height.
double tipTextHeight(const std::shared_ptr<RLReview>& tip) {
    if (!tip || !tip->text || tip->text->empty()) return 0;
    return gfx::TextMeasurer::current()
        .sizeOfText(*tip->text, *tipTextFont(), {RLTipCell::kTextWidth, 0}, gfx::LineBreakMode::WordWrap)
        .height;
}

// Works on a copy, so the tip's own lists stay as they are. Both the height and the drawing use
// this list; if they differed, the row would not fit its tags.
std::vector<std::shared_ptr<RLTipTag>> allTipTags(const RLReview& tip) {
    std::vector<std::shared_ptr<RLTipTag>> tags = tip.tags;
    tags.insert(tags.end(), tip.othertags.begin(), tip.othertags.end());
    return tags;
}

ui::ImagePtr stretchedLikeBackground(const char* name) {
    auto image = ui::imageNamed(name);
    if (!image) return nullptr;
    // The button's width varies with the count, so 13 at the left and right ends are kept
    // unstretched and only the middle grows.
    return std::make_shared<gfx::Image>(image->resizableWithCapInsets(gfx::CapInsets{0, 13, 0, 13}));
}

}  // namespace

std::shared_ptr<RLTipCell> RLTipCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLTipCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    // build takes a weak reference to the cell, which needs an owning shared_ptr first, so it
    // cannot run from the constructor.
    cell->build();
    return cell;
}

void RLTipCell::build() {
    setClipsToBounds(true);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::white());
    auto view = contentView();
    auto ring = ui::View::create({kTipMargin, kTipMargin, kTipAvatarFrame, kTipAvatarFrame});
    ring->setBackgroundColor(gfx::RGB(235, 235, 235));
    view->addSubview(ring);
    // An inset of 2 on each side makes the avatar 40 wide inside the ring of 44, which leaves a
    // grey border 2 wide.
    avatarView = ui::ImageView::create({2, 2, kTipAvatarFrame - 4, kTipAvatarFrame - 4});
    avatarView->userInteractionEnabled = true;
    avatarView->accessibilityLabel = "avatar";
    ring->addSubview(avatarView);
    Shadow::round(ring);
    Shadow::round(avatarView);
    nameLabel = ui::Label::create({kTipTagsX, 15, 220, 18});
    nameLabel->setFont(gfx::Font::boldSystemFontOfSize(14));
    nameLabel->textColor = gfx::RGB(74, 189, 204);
    view->addSubview(nameLabel);
    tagsView = std::make_shared<RLTipTagsView>(ui::Rect(kTipTagsX, kTipTagsY, kTagsWidth, 0));
    tagsView->buttonClass = [] { return std::make_shared<RLTipTagFlagButton>(); };
    view->addSubview(tagsView);
    // The zero heights and y positions here and below are placeholders; updateUI sets them once a
    // tip is known.
    contentLabel = ui::Label::create({kTipMargin, 69, kTextWidth, 0});
    contentLabel->setFont(tipTextFont());
    contentLabel->numberOfLines = 0;
    contentLabel->textColor = gfx::RGB(61, 61, 61);
    view->addSubview(contentLabel);
    timeLabel = ui::Label::create({kTipMargin, 0, 170, kTipLikeHeight});
    timeLabel->textColor = gfx::RGB(153, 153, 153);
    timeLabel->setFont(Gotham::gothamBookWithSize(12, false));
    view->addSubview(timeLabel);
    likeButton = ui::Button::create({263, 0, 42, kTipLikeHeight});
    likeButton->titleLabel()->setFont(tipLikeFont());
    likeButton->setTitleColor(gfx::RGB(153, 153, 153), ui::ControlStateNormal);
    likeButton->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
    likeButton->accessibilityLabel = "like";
    view->addSubview(likeButton);
    rule_ = ui::View::create({0, 0, 320, 1});
    rule_->setBackgroundColor(gfx::RGB(235, 230, 220));
    view->addSubview(rule_);

    std::weak_ptr<RLTipCell> weak = sharedAs<RLTipCell>();
    likeButton->addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto self = weak.lock()) self->clickLikeButton();
        },
        ui::ControlEventTouchUpInside);
    // Added last so that it lies over the ring and the avatar and receives their taps.
    auto avatarTap = ui::Button::create({kTipMargin, kTipMargin, kTipAvatarFrame, kTipAvatarFrame});
    avatarTap->accessibilityLabel = "author";
    avatarTap->addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto self = weak.lock()) self->clickAvatar();
        },
        ui::ControlEventTouchUpInside);
    view->addSubview(avatarTap);
}

double RLTipCell::heightWithTip(const std::shared_ptr<RLReview>& tip) {
    const double t = tipTextHeight(tip);
    const double h = tip ? RLTipTagsView::sizeWitTags(allTipTags(*tip), kTagsWidth).height : RLTipTagButton2::kHeight;
    // Both sums follow updateUI. Beside a single row of tags the avatar decides: its bottom 59,
    // gap 10, text, gap 10, button 27 and padding 12 give t + 118. Taller tags decide themselves:
    // 38 + h + 10 + t + 10 + 27 + 12 gives t + h + 97. A text of 40 under tags of 50 makes 187.
    return std::ceil(h == RLTipTagButton2::kHeight ? t + 118 : t + h + 97);
}

void RLTipCell::updateUI() {
    RLTableViewCell::updateUI();
    if (!tip) return;
    const auto& author = tip->user;
    std::optional<std::string> avatar;
    if (author && author->avatar_l) avatar = author->avatar_l->absoluteString();
    ImageCache::setImageWithUrlFromImageCache(avatarView, avatar, nullptr);
    nameLabel->setText(author ? author->userName : "");

    // showTags replaces the last tip's tags.
    const ui::Size tagsSize = tagsView->showTags(allTipTags(*tip));

    contentLabel->setText(tip->text.value_or(""));
    const double avatarBottom = avatarView->superview() ? avatarView->superview()->frame().maxY() : 0;
    // The text starts 10 below whichever reaches lower, avatar or tags. The avatar ends at 59, so
    // with tags of 50 from 38 the text starts at 98, and with tags up to 21 high at 69.
    const double top = std::max(avatarBottom, tagsView->frame().y() + tagsSize.height) + 10;
    contentLabel->setFrame({kTipMargin, top, kTextWidth, std::ceil(tipTextHeight(tip))});

    timeLabel->setText(tip->date ? DateFormat::stringWithDateFormat(*tip->date, "yyyy-MM-dd HH:mm:ss") : "");
    // Must come after contentLabel has its frame, since the button is placed below it, and before
    // the time and the rule, which take their positions from the button.
    renderLikeButton();
    timeLabel->setFrame({kTipMargin, likeButton->frame().y(), 170, kTipLikeHeight});
    // Lies on the last point of the height heightWithTip gives before rounding, so it divides this
    // row from the next.
    rule_->setFrame({0, likeButton->frame().maxY() + kTipBottomPadding - 1, 320, 1});
}

// Also runs alone after a like, without a full updateUI. Authors see the count on their own tips
// but cannot tap it.
void RLTipCell::renderLikeButton() {
    if (!tip) return;
    const bool own = tip->user && tip->user->isSelf();
    likeButton->userInteractionEnabled = !own;
    likeButton->setSelected(tip->isLiked());
    const std::string title = core::format("%d", tip->likedCount);
    likeButton->setTitle(title, ui::ControlStateNormal);
    likeButton->setBackgroundImage(stretchedLikeBackground("tip_like_bg"), ui::ControlStateNormal);
    likeButton->setBackgroundImage(stretchedLikeBackground("tip_like_selected_bg"), ui::ControlStateSelected);
    // A liked tip gets no highlighted image. It is cleared explicitly because a reused cell may
    // still hold the one from an earlier tip.
    likeButton->setBackgroundImage(tip->isLiked() ? nullptr : stretchedLikeBackground("tip_like_bg_hl"),
                                   ui::ControlStateHighlighted);
    const double width = std::ceil(gfx::TextMeasurer::current().lineWidth(title, *tipLikeFont())) + 42;
    // The right edge stays at 305 and the button grows to the left. A count 6.7 wide rounds up to
    // 7, so the width is 49 and x is 256.
    likeButton->setFrame({305 - width, contentLabel->frame().maxY() + 10, width, kTipLikeHeight});
}

void RLTipCell::clickLikeButton() {
    RL_ASSERT_MAIN_THREAD();
    if (!tip) return;
    auto model = OstraModel::sharedInstance();
    if (!model->currentUserInfo()) {
        model->showLoginPrompt();
        return;
    }
    std::weak_ptr<RLTipCell> weak = sharedAs<RLTipCell>();
    // Remembers which tip was tapped. The cell may show another one by the time the answer comes,
    // and then the button is left alone. The count is redrawn only on success.
    auto liked = tip;
    tip->like(!tip->isLiked(),
              [weak, liked] {
                  auto self = weak.lock();
                  if (self && self->tip == liked) self->renderLikeButton();
              },
              [] {});
}

void RLTipCell::clickAvatar() {
    RL_ASSERT_MAIN_THREAD();
    auto owner = viewController();
    // Opening the profile needs a tip with an author and a cell that sits in a screen with a
    // navigation controller; otherwise the tap does nothing.
    if (!tip || !tip->user || !owner) return;
    auto nav = owner->navigationController();
    if (!nav) return;
    auto profile = shell::screenOrPlaceholder("RLUserViewController", {{"userInfo", ui::Value(tip->user)}},
                                              tip->user->userName);
    if (profile) nav->pushViewController(profile, true);
}
