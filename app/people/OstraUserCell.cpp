/*
 * Builds a user's row once and refills it as the list scrolls. create() constructs the cell and
 * then runs build(), which makes the avatar, the two labels and the arrow; setUser() afterwards
 * only changes their contents. It relies on those views existing, so a row made through the
 * inherited constructor alone cannot take a user.
 */
#include "app/people/OstraUserCell.h"

#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraUserInfo.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<OstraUserCell> OstraUserCell::create(const std::string& reuseIdentifier, ui::TableViewCellStyle style) {
    RL_ASSERT_MAIN_THREAD();
    auto cell = std::make_shared<OstraUserCell>(style, reuseIdentifier);
    cell->build();
    return cell;
}

// The frames are fixed to fit the 60-point row: the avatar ends at 12.5 + 44 = 56.5 and the
// description at 40 + 17 = 57.
void OstraUserCell::build() {
    avatar = ui::ImageView::create();
    avatar->setFrame({15, 12.5, 44, 44});
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    Shadow::round(avatar);
    addSubview(avatar);

    userName = ui::Label::create({75, 18, 220, 23});
    userName->setFont(gfx::Font::systemFontOfSize(18));
    userName->textColor = gfx::RGB(92, 92, 92);
    userName->setBackgroundColor(gfx::Color::clear());
    addSubview(userName);

    userDescription = ui::Label::create({75, 40, 220, 17});
    userDescription->setFont(gfx::Font::systemFontOfSize(12));
    userDescription->textColor = gfx::RGB(153, 153, 153);
    // The user's own words on one line: a longer bio ends in an ellipsis.
    userDescription->lineBreakMode = ui::LineBreakMode::TruncateTail;
    userDescription->fit = ui::LabelFit::MayShortenContent;
    userDescription->setBackgroundColor(gfx::Color::clear());
    addSubview(userDescription);

    auto arrow = std::make_shared<ui::ImageView>(NoCache::imageNamedWithoutCache("accessory.png"));
    setAccessoryView(arrow);
    savedAccessoryView = arrow;
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    setEditable(false);
}

void OstraUserCell::setUser(const std::shared_ptr<OstraUserInfo>& user) {
    RL_ASSERT_MAIN_THREAD();
    // Compares the pointers, not the contents: the same object with a changed name or bio is not
    // drawn again.
    if (user == user_) return;
    user_ = user;
    auto placeholder = NoCache::imageNamedWithoutCache("avatar_placeholder.png");
    // Cancelled first because rows are reused: a late picture of the previous user must not land
    // on the new one.
    ZQNetworking::cancelImageRequestOperation(avatar);
    if (user_ && user_->avatar_m)
        ZQNetworking::setImageWithURL(avatar, user_->avatar_m->absoluteString(), placeholder);
    else
        avatar->setImage(placeholder);
    userName->setText(user_ ? user_->userName : "");
    userDescription->setText(user_ ? user_->bio : "");
}
