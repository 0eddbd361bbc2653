/*
 * Draws one chat message as a table row and works out its height without a row. create builds the
 * subviews once; setMessage places avatar, bubble and text on the side isOwn picks, and showDate
 * moves that block down to make room for the date line. setMessage hides the date and keeps the
 * block's vertical offset, so showDate has to follow it whenever a row is reused. heightForMessage
 * repeats the same text measurement, so the fixed margins in both must change together.
 */
#include "app/notification/OstraMessageCell.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/notification/NotificationTargets.h"
#include "app/notification/OstraMessage.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kMessageCellAvatarSide = 37;
// Equals the text width of 175 plus the 36 of side padding that setMessage adds.
constexpr double kMessageCellBubbleMaxWidth = 211;
constexpr double kMessageCellCornerRadius = 4;

// The font is picked from the text just as setMessage picks the label's, otherwise the measured
// wrapping would differ from the drawn one. Rounding up keeps a fraction from cutting the last
// word or line: 120.3 by 33.5 becomes 121 by 34.
gfx::Size messageCellTextSize(const std::string& text) {
    const auto size = gfx::TextMeasurer::current().sizeOfText(
        text, *Gotham::gothamBookWithSize(14, text), {OstraMessageCell::kTextWidth, 100000}, gfx::LineBreakMode::WordWrap);
    return {std::ceil(size.width), std::ceil(size.height)};
}

ui::ImagePtr messageCellBubble(const char* name, int left, int top) {
    auto image = ui::imageNamed(name);
    if (!image) return nullptr;
    return std::make_shared<const gfx::Image>(image->stretchableWithCaps(left, top));
}

}  // namespace

// build runs after make_shared because it calls shared_from_this, which throws while no shared_ptr
// owns the cell.
std::shared_ptr<OstraMessageCell> OstraMessageCell::create() {
    auto cell = std::make_shared<OstraMessageCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->build();
    return cell;
}

void OstraMessageCell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setClipsToBounds(true);
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    dateLabel = ui::Label::create({0, 4, 320, 14});
    dateLabel->textAlignment = ui::TextAlignment::Center;
    dateLabel->textColor = gfx::RGB(153, 153, 153);
    dateLabel->setFont(Gotham::gothamBookWithSize(11, false));
    dateLabel->setBackgroundColor(gfx::Color::clear());
    dateLabel->setHidden(true);
    content->addSubview(dateLabel);
    mainView = ui::View::create({0, 0, 320, 44});
    content->addSubview(mainView);
    avatar = ui::ImageView::create({15, 5, kMessageCellAvatarSide, kMessageCellAvatarSide});
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatar->setCornerRadius(kMessageCellCornerRadius);
    avatar->setClipsToBounds(true);
    mainView->addSubview(avatar);
    avatarButton = ui::Button::create(avatar->frame());
    avatarButton->accessibilityLabel = "avatar";
    // The button belongs to the cell, so a strong capture would make a cycle and keep the row
    // alive.
    std::weak_ptr<OstraMessageCell> weak = std::static_pointer_cast<OstraMessageCell>(shared_from_this());
    avatarButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->clickAvatar();
        },
        ui::ControlEventTouchUpInside);
    mainView->addSubview(avatarButton);
    bubble = ui::ImageView::create();
    mainView->addSubview(bubble);
    contentLabel = ui::Label::create();
    contentLabel->numberOfLines = 0;
    contentLabel->lineBreakMode = gfx::LineBreakMode::WordWrap;
    contentLabel->setBackgroundColor(gfx::Color::clear());
    mainView->addSubview(contentLabel);
}

// Without a model or a signed-in user the answer is false, and the message is drawn on the left.
bool OstraMessageCell::isOwn(const OstraMessage& message) {
    auto model = OstraModel::existingInstance();
    auto me = model ? model->currentUserInfo() : nullptr;
    return me && message.senderId == me->userId;
}

void OstraMessageCell::setMessage(const std::shared_ptr<OstraMessage>& message,
                                  const std::optional<std::string>& avatarUrl) {
    RL_ASSERT_MAIN_THREAD();
    message_ = message;
    // A null message leaves the earlier text and pictures in place, but clickAvatar then does
    // nothing.
    if (!message) return;
    const std::string& text = message->content;
    contentLabel->setFont(Gotham::gothamBookWithSize(14, text));
    contentLabel->setText(text);
    const auto size = messageCellTextSize(text);
    const double textTop = Ostra::containsChinese(text) ? 15 : 17;
    const double bubbleWidth = std::min(size.width + 36, kMessageCellBubbleMaxWidth);
    if (isOwn(*message)) {
        avatar->setFrame({269, 5, kMessageCellAvatarSide, kMessageCellAvatarSide});
        auto model = OstraModel::existingInstance();
        auto me = model ? model->currentUserInfo() : nullptr;
        std::optional<std::string> mine;
        if (me && me->avatar_m) mine = me->avatar_m->absoluteString();
        ImageCache::setImageWithUrlFromImageCache(avatar, mine, ui::imageNamed("avatar_placeholder.png"));
        // A reused row may still show another picture, so without an address the placeholder is
        // set directly.
        if (!mine) avatar->setImage(ui::imageNamed("avatar_placeholder.png"));
        // Stretched between its rounded corners, as the other's: stretched at
        // its edge, the body would lose the corners' height.
        bubble->setImage(messageCellBubble("message_bubble_me.png", 20, 20));
        contentLabel->textColor = gfx::Color::white();
        // Right-aligned: for text 100 wide x is 144, the bubble runs from 128 to 264, and 5 points
        // remain before the avatar at 269.
        const double x = 264 - size.width - 20;
        contentLabel->setFrame({x, textTop, size.width, size.height});
        bubble->setFrame({x - 16, 5, bubbleWidth, size.height + 20});
    } else {
        avatar->setFrame({15, 5, kMessageCellAvatarSide, kMessageCellAvatarSide});
        ImageCache::setImageWithUrlFromImageCache(avatar, avatarUrl, ui::imageNamed("avatar_placeholder.png"));
        if (!avatarUrl) avatar->setImage(ui::imageNamed("avatar_placeholder.png"));
        bubble->setImage(messageCellBubble("message_bubble_other.png", 20, 20));
        contentLabel->textColor = gfx::RGB(92, 92, 92);
        contentLabel->setFrame({75, textTop, size.width, size.height});
        // Text 100 wide spans 75 to 175 in a bubble from 57 to 193, which leaves 18 points on both
        // sides.
        bubble->setFrame({57, 5, bubbleWidth, size.height + 20});
    }
    // The bubble pictures are opaque within their own rounded corners: nothing is drawn behind them.
    bubble->setBackgroundColor(gfx::Color::clear());
    bubble->setCornerRadius(kMessageCellCornerRadius);
    avatarButton->setFrame(avatar->frame());
    auto main = mainView->frame();
    main.size.height = bubble->frame().maxY();
    mainView->setFrame(main);
    auto model = OstraModel::existingInstance();
    dateLabel->setText(model ? model->stringFromDate(message->date).value_or("") : std::string());
    dateLabel->setHidden(true);
}

// Shifts the block by 22, which clears the date label ending at 18; false brings a reused row back
// to the top.
void OstraMessageCell::showDate(bool show) {
    dateLabel->setHidden(!show);
    auto main = mainView->frame();
    main.origin.y = show ? kDateHeight : 0;
    mainView->setFrame(main);
}

// Text 34 high gives 78, or 100 with the date: the bubble ends at 59 and 19 points remain as
// spacing. An empty message gets 44, enough for the avatar ending at 42.
double OstraMessageCell::heightForMessage(const OstraMessage& message, bool showDate) {
    const double body = message.content.empty() ? 44 : messageCellTextSize(message.content).height + 44;
    return body + (showDate ? kDateHeight : 0);
}

void OstraMessageCell::clickAvatar() {
    if (!message_) return;
    // Serves for the other side's messages; an own message replaces it with the model's current
    // user, which may be null.
    std::shared_ptr<OstraUserInfo> user = userInfo;
    if (isOwn(*message_)) {
        auto model = OstraModel::existingInstance();
        user = model ? model->currentUserInfo() : nullptr;
    }
    NotificationTargets::showProfile(user, viewController.lock(), "OstraMessageCell");
}
