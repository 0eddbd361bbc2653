/*
 * Builds the rows of a notification list, one cell class for each family of types, and computes
 * row heights without a cell. The factory turns a type into a reuse identifier, takes a waiting
 * cell or makes one, and hands it the notification; setNotification stores it and runs
 * notificationLoaded, where a subclass calls its parent first and then adjusts what the parent has
 * set. Cells are reused, so loading has to reset what an earlier notification left behind. Action
 * text, height and identifier come from separate switches over the type, and a type missing from
 * one of them gets that switch's default.
 */
#include "app/notification/OstraNotificationCell.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/notification/NotificationTargets.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/RLTripNotificationCell.h"
#include "app/people/OstraPassportInfo.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace {

const gfx::Color kNotificationCellTeal = gfx::RGB(74, 189, 204);
const gfx::Color kNotificationCellGrey = gfx::RGB(153, 153, 153);
const gfx::Color kNotificationCellBubbleText = gfx::RGB(92, 92, 92);
constexpr const char* kNotificationCellArea = "OstraNotificationCell";

bool notificationCellChinese() {
    auto model = OstraModel::existingInstance();
    return model && model->chinese;
}

std::optional<std::string> notificationCellUrl(const core::HeapOptional<core::Url>& url) {
    if (!url) return std::nullopt;
    return url->absoluteString();
}

std::optional<std::string> notificationCellUrl(const std::optional<core::Url>& url) {
    if (!url) return std::nullopt;
    return url->absoluteString();
}

// Rounded up so that a label given this width does not fall a fraction short of its text.
double notificationCellTextWidth(const std::string& text, const gfx::FontPtr& font) {
    return std::ceil(gfx::TextMeasurer::current().lineWidth(text, *font));
}

std::shared_ptr<ui::Label> notificationCellLabel(const gfx::FontPtr& font, const gfx::Color& color) {
    auto label = ui::Label::create();
    label->setFont(font);
    label->textColor = color;
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

}  // namespace

// ---- The common row ----

void OstraNotificationCellBase::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = contentView();
    avatar = ui::ImageView::create({14, 9.5, 44, 44});
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    Shadow::round(avatar);
    avatar->setClipsToBounds(true);
    content->addSubview(avatar);
    avatarBtn = ui::Button::create(avatar->frame());
    avatarBtn->accessibilityLabel = "avatar";
    // Weak, because the button is held by the cell and a strong capture would keep both alive.
    std::weak_ptr<OstraNotificationCellBase> weak = weakSelf<OstraNotificationCellBase>();
    avatarBtn->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->clickAvatar();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(avatarBtn);
    username = notificationCellLabel(gfx::Font::boldSystemFontOfSize(13), kNotificationCellTeal);
    content->addSubview(username);
    action = notificationCellLabel(gfx::Font::systemFontOfSize(12), kNotificationCellGrey);
    content->addSubview(action);
    dateLabel = notificationCellLabel(Gotham::gothamBookWithSize(12, false), kNotificationCellGrey);
    dateLabel->setFrame({242, 16, 40, 15});
    content->addSubview(dateLabel);
    accessory = ui::ImageView::create({287, 5.5, 29, 33});
    accessory->setImage(ui::imageNamed("accessory.png"));
    accessory->setContentMode(ui::ContentMode::Center);
    accessory->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    content->addSubview(accessory);
}

// Setting the same object again draws nothing, so a change inside a notification already shown
// needs its own update, as updateBtn does for the relation. Null is stored without touching the
// views, and clickAvatar then passes on a null user.
void OstraNotificationCellBase::setNotification(const std::shared_ptr<OstraNotificationInfo>& notification) {
    RL_ASSERT_MAIN_THREAD();
    if (notification == notification_) return;
    notification_ = notification;
    if (notification_) notificationLoaded();
}

// Fills the shared part of the row and gives the label frames absolute values, which lets
// subclasses shift or widen them afterwards without the changes adding up over reuse. A missing
// sender gives an empty name and the placeholder picture.
void OstraNotificationCellBase::notificationLoaded() {
    const auto& n = *notification();
    const auto& from = n.fromUser;
    ImageCache::setImageWithUrlFromImageCache(avatar, from ? notificationCellUrl(from->avatar_m) : std::nullopt,
                                              ui::imageNamed("avatar_placeholder.png"));
    if (!from || !from->avatar_m) avatar->setImage(ui::imageNamed("avatar_placeholder.png"));
    const std::string name = from ? from->userName : std::string();
    username->setText(name);
    username->setFrame({kNameX, 14, notificationCellTextWidth(name, username->font()), 17});
    const std::string text = actionText(n);
    action->setText(text);
    action->setFrame({kNameX, 34, notificationCellTextWidth(text, action->font()), 15});
    const std::string date = n.date ? DateFormat::stringWithDateFormat(*n.date, "MM-dd HH:mm") : std::string();
    dateLabel->setText(date);
    const double dateWidth = notificationCellTextWidth(date, dateLabel->font());
    dateLabel->setFrame({kDateRight - dateWidth, 16, dateWidth, 15});
    auto nameFrame = username->frame();
    // The name gets the room left of the right-aligned date less a gap of 10, so a long name ends
    // before the date instead of running under it.
    nameFrame.size.width = dateLabel->frame().x() - kNameX - 10;
    username->setFrame(nameFrame);
    // Kept at the row's vertical middle.
    auto accessoryFrame = accessory->frame();
    // A row 145 high puts the 33-high arrow at 56; the flexible margins from build keep it centred
    // if the height changes later.
    accessoryFrame.origin.y = (bounds().height() - accessoryFrame.height()) / 2;
    accessory->setFrame(accessoryFrame);
}

// The sentence under the name, chosen by type. Types 1, 2 and 20 reach the default and get an
// empty one, because their cells put a comment or message label at the same height, 34.
std::string OstraNotificationCellBase::actionText(const OstraNotificationInfo& n) {
    switch (n.type) {
    case 3:
        return core::localized("BOOKMARK_YOUR_TRIP");
    case 4:
        return core::localized("LIKE_YOUR_PHOTO");
    case 5:
        return core::localized("LIKE_YOUR_TEXT");
    case 7:
        return core::localized("ADD_YOU_AS_FRIEND");
    case 10:
        return core::localized("END_A_TRIP");
    case 11:
        // Without a trip, type 11 becomes a waypoint row whose comment label takes this line, so
        // the sentence stays empty.
        return n.tripInfo ? core::format("%@:", core::localized("REPLY_YOUR_TRIP_COMMENT")) : std::string();
    case 13:
        return core::localized("SENT_FRIEND_REQUEST");
    case 14:
        return core::localized("ACCEPT_FRIEND_REQUEST");
    case 15:
        return core::localized("REFUSE_FRIEND_REQUEST");
    case 16:
        return core::localized("SEND_YOU_PRIVATE_MESSAGE");
    case 17:
    case 19:
        return OstraNotificationCellNewPassport::passportText(n);
    case 18:
        return core::localizedFormat("NOTIFICATION_COMMENT_QUOTE", core::localized("COMMENT_YOUR_TRIP"),
                            n.tripInfo ? n.tripInfo->name().value_or("") : std::string());
    case 22:
        return core::localized("FOLLOW_YOU");
    case 23:
        return core::localized("ADD_YOU_FRIEND");
    case 24:
        return core::localized("NOTIFICATION_SNS_FRIEND_JOIN");
    case 25:
        return n.title.value_or("");
    default:
        return "";
    }
}

// Measures with the quotation marks that the waypoint row puts around a comment, since they can
// push the text onto another line. Font and width match those of the comment label.
double OstraNotificationCellBase::quotedTextHeight(const std::string& text) {
    const auto size = OstraLabel::sizeForText(core::format("“%@”", text), Gotham::defaultWithSize(12),
                                              gfx::LineBreakMode::WordWrap, kBubbleWidth, 0);
    return size.height;
}

// Gives the height before a cell exists, so the figures have to agree with the frames set in build
// and notificationLoaded. Types with variable content are passed to the class that draws them; the
// others use fixed heights.
double OstraNotificationCellBase::heightForNotification(const OstraNotificationInfo& n) {
    switch (n.type) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 11:
        return OstraNotificationCellWaypoint::heightForNotification(n);
    case 8:
    case 9:
        return RLTripNotificationCell::heightForNotification(n);
    case 3:
    case 7:
    case 10:
    case 14:
    case 15:
    case 22:
    case 23:
    case 24:
        return kShortRowHeight;
    case 13:
    case 16:
    case 18:
    case 25:
        return 145;
    case 17:
    case 19:
        return OstraNotificationCellNewPassport::heightForNotification(n);
    case 20:
        return OstraNotificationCellTextWithPhoto::heightForNotification(n);
    default:
        // The explanation box starts at 40 and is 47 high in Chinese or 78 otherwise, ending at 87
        // or 118; these rows leave 8 or 3 points below it.
        return notificationCellChinese() ? 95 : 121;
    }
}

void OstraNotificationCellBase::clickAvatar() {
    NotificationTargets::showProfile(notification() ? notification()->fromUser : nullptr, viewController.lock(),
                                     kNotificationCellArea);
}

// ---- Waypoint row ----

void OstraNotificationCellWaypoint::build() {
    OstraNotificationCellBase::build();
    auto content = contentView();
    comment = OstraLabel::create({kNameX, 34, kBubbleWidth, 15});
    comment->setTextColor(kNotificationCellGrey);
    comment->setFont(Gotham::defaultWithSize(12));
    content->addSubview(comment);
    // Both backgrounds are made once and switched by hiding in notificationLoaded; the note and
    // the photo are their children, so they appear and vanish with them.
    textBackground = ui::ImageView::create();
    textBackground->setImage(ui::imageNamed("notification_text_background.png"));
    content->addSubview(textBackground);
    textlabel = notificationCellLabel(Gotham::defaultWithSize(14), kNotificationCellBubbleText);
    textlabel->numberOfLines = 2;
    textlabel->lineBreakMode = gfx::LineBreakMode::TruncateTail;
    // The bubble quotes the start of what was written, in two lines at most.
    textlabel->fit = ui::LabelFit::MayShortenContent;
    textBackground->addSubview(textlabel);
    photoBackground = ui::ImageView::create();
    photoBackground->setImage(ui::imageNamed("notification_photo_background.png"));
    content->addSubview(photoBackground);
    photo = ui::ImageView::create();
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    ImageCache::setupProgressBar(photo);
    photoBackground->addSubview(photo);
}

// Shows a photo or the waypoint's note below the action (types 4 and 5) or below the quoted
// comment (the others). y0 is the bottom of that upper part, and the background starts 3 points
// under it.
void OstraNotificationCellWaypoint::notificationLoaded() {
    OstraNotificationCellBase::notificationLoaded();
    const auto& n = *notification();
    const auto& waypoint = n.waypointInfo;
    double y0 = 0;
    if (n.type == 4 || n.type == 5) {
        comment->setHidden(true);
        // The action runs from 34 to 49, so the photo background of type 4 starts at 52 and ends
        // at 184.
        y0 = action->frame().maxY();
    } else {
        comment->setHidden(false);
        comment->displayAt(kNameX, 34);
        comment->displayText(core::format("“%@”", n.comment.value_or("")), kBubbleWidth, 0);
        // The height is read after displayText so that the wrapped comment counts: 30 high gives
        // y0 = 64.
        y0 = comment->frame().height() + 34;
    }
    const bool showsPhoto = n.type == 1 || n.type == 4 || (n.type == 11 && waypoint && waypoint->hasPhoto());
    photoBackground->setHidden(!showsPhoto);
    textBackground->setHidden(showsPhoto);
    if (showsPhoto) {
        photoBackground->setFrame({kNameX, y0 + 3, 164, 132});
        photo->setFrame({6.5, 13.5, 150, 110});
        ImageCache::setImageWithUrlFromImageCache(
            photo, waypoint ? notificationCellUrl(waypoint->image_m) : std::nullopt, nullptr);
        // Without an address the photo is cleared, otherwise a reused row could show the last one.
        if (!waypoint || !waypoint->image_m) photo->setImage(nullptr);
    } else {
        textBackground->setFrame({kNameX, y0 + 3, kBubbleWidth, kBubbleHeight});
        textlabel->setFrame({15, 15, kBubbleWidth - 30, kBubbleHeight - 22});
        textlabel->setText(waypoint && waypoint->note ? *waypoint->note : std::string());
    }
}

// For type 1 with a comment 30 high, the photo background starts at 67 and ends at 199, and the
// row is 30 + 37 + 137 = 204. Types 4 and 5 show no comment and start from a fixed 57.
double OstraNotificationCellWaypoint::heightForNotification(const OstraNotificationInfo& n) {
    switch (n.type) {
    case 5:
        return 57 + 83;
    case 4:
        return 57 + 137;
    case 1:
        return quotedTextHeight(n.comment.value_or("")) + 37 + 137;
    case 11:
        // The same photo test as in notificationLoaded, so the reserved room matches what is
        // drawn.
        return quotedTextHeight(n.comment.value_or("")) + 37 +
               (n.waypointInfo && n.waypointInfo->hasPhoto() ? 137 : 83);
    default:
        return quotedTextHeight(n.comment.value_or("")) + 37 + 83;
    }
}

// ---- Trip row ----

void OstraNotificationCellTrip::build() {
    OstraNotificationCellBase::build();
    tripName = notificationCellLabel(Gotham::defaultWithSize(12), kNotificationCellTeal);
    tripName->lineBreakMode = gfx::LineBreakMode::TruncateTail;
    // The rest of the action's line, up to the date's edge: a long trip name ends in an ellipsis.
    tripName->fit = ui::LabelFit::MayShortenContent;
    contentView()->addSubview(tripName);
}

// The name comes from the waypoint when it is present and not empty, else from the trip, else it
// stays empty. It continues the action's line, so it is placed after the parent has measured that
// text.
void OstraNotificationCellTrip::notificationLoaded() {
    OstraNotificationCellBase::notificationLoaded();
    const auto& n = *notification();
    std::string name;
    if (n.waypointInfo && n.waypointInfo->travelName && !n.waypointInfo->travelName->empty())
        name = *n.waypointInfo->travelName;
    else if (n.tripInfo)
        name = n.tripInfo->name().value_or("");
    tripName->setText(name);
    const auto a = action->frame();
    const double x = a.maxX() + 2;
    // Starting 2 points higher with a height of 19 keeps the centre of the 15-high action line,
    // 41.5. If the action already reaches past kDateRight, the width is 0 rather than negative.
    tripName->setFrame({x, a.y() - 2, std::max(0.0, kDateRight - x), 19});
}

// ---- New-follower row ----

void OstraNotificationCellNewFan::build() {
    OstraNotificationCellBase::build();
    relationButton = ui::Button::create({215, 30, 70, 23});
    relationButton->titleLabel()->setFont(Gotham::defaultWithSize(14));
    relationButton->setTitleColor(gfx::RGB(201, 201, 201));
    auto weak = weakSelf<OstraNotificationCellNewFan>();
    relationButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->clickRelationButton();
        },
        ui::ControlEventTouchUpInside);
    contentView()->addSubview(relationButton);
}

void OstraNotificationCellNewFan::notificationLoaded() {
    OstraNotificationCellBase::notificationLoaded();
    // The parent has just reset these frames, so the shifts count once per load: name from 14 to
    // 12, date from 16 to 14, action from 34 to 36.
    auto shift = [](const std::shared_ptr<ui::View>& view, double dy) {
        auto frame = view->frame();
        frame.origin.y += dy;
        view->setFrame(frame);
    };
    shift(username, -2);
    shift(dateLabel, -2);
    shift(action, 2);
    const auto& n = *notification();
    const int relation = n.fromUser ? n.fromUser->relation() : -1;
    // Relation 1 offers following and 2 offers adding as a friend; other values, such as the -1 of
    // a missing sender, hide the button. Touch handling and label are reset too, so a reused row
    // carries nothing over.
    const bool offers = offersRelation() && n.type >= 22 && n.type <= 24 && (relation == 1 || relation == 2);
    relationButton->setHidden(!offers);
    relationButton->userInteractionEnabled = offers;
    relationButton->accessibilityLabel = "";
    if (!offers) return;
    const bool follow = relation == 1;
    relationButton->setImage(ui::imageNamed(follow ? "notification_follow" : "notification_addfriend"));
    relationButton->setImage(ui::imageNamed(follow ? "notification_follow_hl" : "notification_addfriend_hl"),
                             ui::ControlStateHighlighted);
    relationButton->accessibilityLabel = follow ? kFollowLabel : kAddFriendLabel;
}

// Reads the relation at the time of the tap, since it may have changed after the row was drawn;
// when neither request applies, the button is hidden and nothing is sent.
void OstraNotificationCellNewFan::clickRelationButton() {
    RL_ASSERT_MAIN_THREAD();
    auto n = notification();
    auto user = n ? n->fromUser : nullptr;
    const int relation = user ? user->relation() : -1;
    if (relation != 1 && relation != 2) {
        relationButton->setHidden(true);
        return;
    }
    auto model = OstraModel::existingInstance();
    // If the visible screen is not of this base class the cast gives null, and the request runs
    // without a progress display.
    auto screen = std::dynamic_pointer_cast<OstraViewControllerBase>(model ? model->visibleViewController() : nullptr);
    if (screen) screen->showWVProgressHUD();
    std::weak_ptr<OstraViewControllerBase> weakScreen = screen;
    auto weak = weakSelf<OstraNotificationCellNewFan>();
    const bool follow = relation == 1;
    // Row and screen are held weakly and may be gone when the answer comes; notification and user
    // are held strongly, so the relation is stored and onMarkRead runs whether or not the row
    // still exists.
    auto success = [weak, weakScreen, n, user, follow] {
        if (auto s = weakScreen.lock()) s->hideWVProgressHUD();
        // The user request has set the relation already; an older answer may not have.
        if (user->relation() != (follow ? 2 : 4)) user->setRelation(follow ? 2 : 4);
        // The row may by now show another notification, whose button must stay as it is.
        if (auto self = weak.lock(); self && self->notification() == n) self->updateBtn();
        if (n->onMarkRead) n->onMarkRead();
    };
    // Clears the progress display and leaves relation and button unchanged, so the user can tap
    // again.
    auto failure = [weakScreen] {
        if (auto s = weakScreen.lock()) s->hideWVProgressHUD();
    };
    if (follow)
        user->followWithBlock(success, failure);
    else
        user->friendWithBlock(success, failure);
}

// Shows the state a request has reached: following for 2, friend for 4. A fresh load treats 2 as
// an offer to add a friend instead, which is why success comes here and not through
// notificationLoaded. The button then becomes an indicator that takes no taps.
void OstraNotificationCellNewFan::updateBtn() {
    const auto& n = notification();
    const int relation = n && n->fromUser ? n->fromUser->relation() : -1;
    if (relation != 2 && relation != 4) return;
    const bool following = relation == 2;
    relationButton->setImage(ui::imageNamed(following ? "notification_following" : "notification_friend"));
    relationButton->setImage(ui::imageNamed(following ? "notification_following_hl" : "notification_friend_hl"),
                             ui::ControlStateHighlighted);
    relationButton->accessibilityLabel = following ? kFollowingLabel : kFriendLabel;
    relationButton->setHidden(false);
    relationButton->userInteractionEnabled = false;
}

// ---- Private-message and comment rows ----

void OstraNotificationCellPrivateMessage::build() {
    OstraNotificationCellNewFan::build();
    textBackground = ui::ImageView::create();
    textBackground->setImage(ui::imageNamed("notification_text_background.png"));
    contentView()->addSubview(textBackground);
    textlabel = notificationCellLabel(Gotham::defaultWithSize(14), kNotificationCellBubbleText);
    textlabel->numberOfLines = 2;
    textlabel->lineBreakMode = gfx::LineBreakMode::TruncateTail;
    textBackground->addSubview(textlabel);
}

// The bubble starts 3 below the action, which the parent has moved to 36: 36 + 15 + 3 = 54.
// bubbleText supplies the words, so the layout stays the same while the quoted field can differ.
void OstraNotificationCellPrivateMessage::notificationLoaded() {
    OstraNotificationCellNewFan::notificationLoaded();
    textBackground->setFrame({username->frame().x(), action->frame().maxY() + 3, kBubbleWidth, kBubbleHeight});
    textlabel->setFrame({15, 15, kBubbleWidth - 30, kBubbleHeight - 22});
    textlabel->setText(bubbleText());
}

std::string OstraNotificationCellPrivateMessage::bubbleText() const { return notification()->message.value_or(""); }

// Quotes the comment instead of the message; the factory uses this class for trip comments and for
// type 25.
std::string OstraNotificationCellTripComment::bubbleText() const { return notification()->comment.value_or(""); }

// ---- Passport row ----

void OstraNotificationCellNewPassport::build() {
    OstraNotificationCellBase::build();
    flag = ui::ImageView::create({75, 57, 85, 49});
    flag->setContentMode(ui::ContentMode::ScaleAspectFill);
    flag->setClipsToBounds(true);
    contentView()->addSubview(flag);
}

// Type 19 names a friend, taken from extUser and empty when that is missing; type 17 inserts no
// name. A missing place or code counts as a country. Other types give an empty text, for which
// heightForNotification returns 100.
std::string OstraNotificationCellNewPassport::passportText(const OstraNotificationInfo& n) {
    const auto& place = n.passport ? n.passport->destination : nullptr;
    // Hong Kong and Macao are announced as areas, everything else as a country.
    const bool area = place && place->code && OstraPassportInfo::isAreaCode(*place->code);
    if (n.type == 19)
        return core::format(core::localized(area ? "FRIEND_NEW_PASSPORT_AREA" : "FRIEND_NEW_PASSPORT_COUNTRY"),
                            n.extUser ? n.extUser->userName : std::string());
    if (n.type == 17) return core::localized(area ? "CONGRATS_NEW_PASSPORT_AREA" : "CONGRATS_NEW_PASSPORT_COUNTRY");
    return "";
}

// The parent has put in the sender's name and a one-line action; here the name becomes a system
// title and the action wraps at 226.
void OstraNotificationCellNewPassport::notificationLoaded() {
    OstraNotificationCellBase::notificationLoaded();
    const auto& n = *notification();
    username->setText(core::localized("SYSTEM_NOTIFICATION"));
    // Up to 230 wide, and never into the date.
    auto nameFrame = username->frame();
    nameFrame.size.width = std::min(230.0, dateLabel->frame().x() - kNameX - 10);
    username->setFrame(nameFrame);
    action->numberOfLines = 0;
    action->lineBreakMode = gfx::LineBreakMode::WordWrap;
    const auto size = gfx::TextMeasurer::current().sizeOfText(action->text(), *gfx::Font::systemFontOfSize(12),
                                                              {226, 100000}, gfx::LineBreakMode::WordWrap);
    const double height = std::ceil(size.height);
    action->setFrame({kNameX, action->frame().y(), 226, height});
    // The previous stamp goes first, as it could otherwise stay visible when the new one is late
    // or has no address.
    flag->setImage(nullptr);
    ImageCache::setImageWithUrlFromImageCache(flag, n.passport ? notificationCellUrl(n.passport->iconUrl) : std::nullopt,
                                              nullptr);
    // Moves down by what the text exceeds one 15-high line: a height of 30 gives 57 + 15 = 72,
    // which keeps the gap of 8 below the text.
    flag->setFrame({75, 57 + std::max(0.0, height - 15), 85, 49});
    // Both lists open nothing for a stamp (its place page is not theirs to push): no arrow promises it.
    accessory->setHidden(true);
}

// A text measured 30 high gives 130, and a flag starting at 72 ends at 121.
double OstraNotificationCellNewPassport::heightForNotification(const OstraNotificationInfo& n) {
    const std::string text = passportText(n);
    if (text.empty()) return 100;
    const auto size = gfx::TextMeasurer::current().sizeOfText(text, *Gotham::defaultWithSize(12), {226, 100000},
                                                              gfx::LineBreakMode::WordWrap);
    return 100 + std::ceil(size.height);
}

// ---- Fallback row ----

void OstraNotificationCellUnknow::build() {
    OstraNotificationCellBase::build();
    // The same language test sets the box height here and the row height in heightForNotification,
    // so the two figures change together.
    textView = ui::TextView::create({kNameX, 40, 208, notificationCellChinese() ? 47.0 : 78.0});
    textView->editable = false;
    textView->userInteractionEnabled = false;
    textView->setText(core::localized("UNKNOW_NOTIFICATION_TYPE_INFO"));
    textView->setBackgroundColor(gfx::RGB(231, 221, 198));
    textView->textColor = gfx::RGB(168, 145, 94);
    textView->setFont(Gotham::defaultWithSize(12));
    contentView()->addSubview(textView);
}

// ---- Text-with-photo row ----

void OstraNotificationCellTextWithPhoto::build() {
    OstraNotificationCellBase::build();
    messageLabel = OstraLabel::create({kNameX, 34, kBubbleWidth, 15});
    messageLabel->setTextColor(kNotificationCellGrey);
    messageLabel->setFont(Gotham::defaultWithSize(12));
    contentView()->addSubview(messageLabel);
    photoBg = ui::ImageView::create();
    photoBg->setImage(ui::imageNamed("notification_photo_background.png"));
    contentView()->addSubview(photoBg);
    photo = ui::ImageView::create({6.5, 13.5, 150, 110});
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    ImageCache::setupProgressBar(photo);
    photoBg->addSubview(photo);
}

namespace {
// The first address found wins: the trip's cover, the destination's small cover, then the
// notification's own. A trip without a cover falls through to the next.
std::optional<std::string> notificationCellPicture(const OstraNotificationInfo& n) {
    if (n.tripInfo && n.tripInfo->coverUrl) return n.tripInfo->coverUrl->absoluteString();
    if (n.destination && n.destination->smallCoverUrl) return n.destination->smallCoverUrl->absoluteString();
    return notificationCellUrl(n.coverUrl);
}
}  // namespace

void OstraNotificationCellTextWithPhoto::notificationLoaded() {
    OstraNotificationCellBase::notificationLoaded();
    const auto& n = *notification();
    messageLabel->displayAt(kNameX, 34);
    messageLabel->displayText(n.message.value_or(""), kBubbleWidth, 0);
    // The picture follows the wrapped message: 30 high puts its background at 67 and the end at
    // 199.
    const double y0 = messageLabel->frame().height() + 37;
    photoBg->setFrame({kNameX, y0, 164, 132});
    photo->setFrame({6.5, 13.5, 150, 110});
    const auto picture = notificationCellPicture(n);
    photoBg->setHidden(!picture);
    photo->setHidden(!picture);
    if (picture) ImageCache::setImageWithUrlFromImageCache(photo, picture, nullptr);
}

// With a picture, a message measured 30 high gives 30 + 37 + 135 = 202, 3 points past a background
// ending at 199.
double OstraNotificationCellTextWithPhoto::heightForNotification(const OstraNotificationInfo& n) {
    const bool picture = n.tripInfo || n.destination || n.coverUrl;
    // A one-line message without a picture would cut the avatar.
    return std::max(kShortRowHeight, quotedTextHeight(n.message.value_or("")) + 37 + (picture ? 135 : 0));
}

// ---- Factory ----

namespace {

// build follows make_shared because it takes a weak pointer to the cell, which needs an owning
// shared_ptr first.
template <class T>
std::shared_ptr<OstraNotificationCellBase> notificationCellMake(const std::string& identifier) {
    auto cell = std::make_shared<T>(ui::TableViewCellStyle::Default, identifier);
    cell->build();
    return cell;
}

}  // namespace

// An identifier must stand for one cell class, because a dequeued cell is cast to the common base
// and its concrete class is not checked. Two identifiers may share a class, as tripcomment and
// storycomment do.
std::string OstraNotificationCellFactory::reuseIdentifierFor(const OstraNotificationInfo& n) {
    switch (n.type) {
    case 1:
    case 2:
    case 4:
    case 5:
        return "waypoint";
    case 11:
        return n.tripInfo ? "tripcomment" : "waypoint";
    case 3:
    case 10:
        return "trip";
    case 7:
    case 13:
    case 14:
    case 15:
    case 22:
    case 23:
    case 24:
        return "newfan";
    case 8:
    case 9:
        return RLTripNotificationCell::reuseIdentifier();
    case 16:
        return "messagenoti";
    case 17:
    case 19:
        return "newpassport";
    case 18:
        return "tripcomment";
    case 20:
        return "textwithphoto";
    case 25:
        return "storycomment";
    default:
        return "unknowType";
    }
}

// Needs a non-null notification, since it is dereferenced at once. Takes a cell from the table or
// builds one, and in both cases loads the notification afterwards.
std::shared_ptr<ui::TableViewCell> OstraNotificationCellFactory::renderCellForNotification(
    const std::shared_ptr<OstraNotificationInfo>& notification, ui::TableView& table,
    const std::shared_ptr<ui::ViewController>& viewController) {
    RL_ASSERT_MAIN_THREAD();
    const std::string identifier = reuseIdentifierFor(*notification);
    // These rows belong to a class with its own interface: the notification is assigned and
    // drawCell called in place of setNotification.
    if (notification->type == 8 || notification->type == 9) {
        auto cell = std::dynamic_pointer_cast<RLTripNotificationCell>(table.dequeueReusableCellWithIdentifier(identifier));
        if (!cell) {
            cell = RLTripNotificationCell::create();
            cell->setBackgroundColor(gfx::Color::clear());
        }
        cell->notification = notification;
        cell->drawCell();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<OstraNotificationCellBase>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        // The strings repeat those of reuseIdentifierFor; one that is not matched here ends in the
        // unknown row.
        if (identifier == "waypoint")
            cell = notificationCellMake<OstraNotificationCellWaypoint>(identifier);
        else if (identifier == "trip")
            cell = notificationCellMake<OstraNotificationCellTrip>(identifier);
        else if (identifier == "newfan")
            cell = notificationCellMake<OstraNotificationCellNewFan>(identifier);
        else if (identifier == "messagenoti")
            cell = notificationCellMake<OstraNotificationCellPrivateMessage>(identifier);
        else if (identifier == "tripcomment" || identifier == "storycomment")
            cell = notificationCellMake<OstraNotificationCellTripComment>(identifier);
        else if (identifier == "newpassport")
            cell = notificationCellMake<OstraNotificationCellNewPassport>(identifier);
        else if (identifier == "textwithphoto")
            cell = notificationCellMake<OstraNotificationCellTextWithPhoto>(identifier);
        else
            cell = notificationCellMake<OstraNotificationCellUnknow>(identifier);
        cell->setBackgroundColor(gfx::Color::clear());
    }
    cell->setNotification(notification);
    // Assigned after loading, so notificationLoaded must not rely on it: a reused cell still
    // refers to the screen of its previous use at that point.
    cell->viewController = viewController;
    return cell;
}
