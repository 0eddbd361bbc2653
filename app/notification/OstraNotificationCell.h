#pragma once
// The rows of both notification lists (the inbox and a user's
// notifications): one row class per kind of notification, picked by type
// with its reuse identifier by OstraNotificationCellFactory, and the row
// height of any notification without building a row
// (OstraNotificationCellBase::heightForNotification).
//
//   type                      row                    reuse id       height
//   1, 2, 4, 5, 11 (no trip)  Waypoint               "waypoint"     t+37+137 / t+37+83 / 194 / 140
//   3, 10                     Trip                   "trip"         59
//   7, 13, 14, 15, 22-24      NewFan                 "newfan"       59 (13: 145)
//   8, 9                      RLTripNotificationCell its class name trip-update rule
//   11 (trip), 18             TripComment            "tripcomment"  t+37+... / 145
//   16                        PrivateMessage         "messagenoti"  145
//   17, 19                    NewPassport            "newpassport"  100 + text
//   20                        TextWithPhoto          "textwithphoto" t+37 (+135 with a picture), at least 59
//   25                        TripComment            "storycomment" 145
//   any other                 Unknow                 "unknowType"   95 Chinese, 121 other
// t is the height of the quoted comment (or message) in the default font of
// 12 points, 212 wide. No row is shorter than the shortest kind (59), which
// holds the avatar whole.
//
// A row shows the notification it was last given, whole: texts, pictures,
// hidden parts and the relation button are set from it for new and reused
// rows alike. The row's screen (viewController) is not owned. Avatar taps
// open the sender's profile by name; the new-follower rows' button follows
// or befriends the sender and then calls the notification's onMarkRead.
//
// Main loop only.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class TextView;
class ViewController;
}  // namespace ui
class OstraLabel;
class OstraNotificationInfo;

class OstraNotificationCellBase : public ui::TableViewCell {
public:
    static constexpr double kNameX = 74;
    static constexpr double kDateRight = 282;
    static constexpr double kBubbleWidth = 212;
    static constexpr double kBubbleHeight = 82;
    // The shortest rows' height: the avatar (9.5 to 53.5) and a margin under it.
    static constexpr double kShortRowHeight = 59;

    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return "OstraNotificationCellBase"; }
    // Builds the row's views; the factory calls it once, right after making it.
    virtual void build();

    const std::shared_ptr<OstraNotificationInfo>& notification() const { return notification_; }
    // Keeps `notification` and fills the row, only when it differs from the one held.
    void setNotification(const std::shared_ptr<OstraNotificationInfo>& notification);
    std::weak_ptr<ui::ViewController> viewController;

    // The row height of any notification (see the table above).
    static double heightForNotification(const OstraNotificationInfo& notification);
    // t: the quoted text's height in the default font of 12 points, 212 wide.
    static double quotedTextHeight(const std::string& text);
    // The action text a row of this type shows ("" for none).
    static std::string actionText(const OstraNotificationInfo& notification);

    // The sender's profile, pushed on the screen's navigation controller.
    void clickAvatar();

    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Button> avatarBtn;
    std::shared_ptr<ui::Label> username;
    std::shared_ptr<ui::Label> action;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::ImageView> accessory;

protected:
    // Fills the row from notification(); overrides run the base's first.
    virtual void notificationLoaded();
    // The weak self the row's buttons call back through.
    template <class T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    std::shared_ptr<OstraNotificationInfo> notification_;
};

// Types 1, 2, 4, 5 and 11 without a trip: the quoted comment, then the
// waypoint's photo or its text in a bubble.
class OstraNotificationCellWaypoint : public OstraNotificationCellBase {
public:
    using OstraNotificationCellBase::OstraNotificationCellBase;
    std::string className() const override { return "OstraNotificationCellWaypoint"; }
    void build() override;
    static double heightForNotification(const OstraNotificationInfo& notification);

    std::shared_ptr<OstraLabel> comment;
    std::shared_ptr<ui::Label> textlabel;
    std::shared_ptr<ui::ImageView> textBackground;
    std::shared_ptr<ui::ImageView> photo;
    std::shared_ptr<ui::ImageView> photoBackground;

protected:
    void notificationLoaded() override;
};

// Types 3 and 10: the trip's name after the action text.
class OstraNotificationCellTrip : public OstraNotificationCellBase {
public:
    using OstraNotificationCellBase::OstraNotificationCellBase;
    std::string className() const override { return "OstraNotificationCellTrip"; }
    void build() override;
    std::shared_ptr<ui::Label> tripName;

protected:
    void notificationLoaded() override;
};

// Follows, friend requests and friends joining: the relation button on
// types 22 to 24 while the sender is not followed (1) or followed (2).
class OstraNotificationCellNewFan : public OstraNotificationCellBase {
public:
    // What the relation button offers or shows; also its accessibility label.
    static constexpr const char* kFollowLabel = "follow";
    static constexpr const char* kAddFriendLabel = "add friend";
    static constexpr const char* kFollowingLabel = "following";
    static constexpr const char* kFriendLabel = "friend";

    using OstraNotificationCellBase::OstraNotificationCellBase;
    std::string className() const override { return "OstraNotificationCellNewFan"; }
    void build() override;
    // Follow (relation 1) or add friend (relation 2); any other relation hides the button.
    void clickRelationButton();
    // After a successful action: following (2) or friend (4), inert.
    void updateBtn();

    std::shared_ptr<ui::Button> relationButton;

protected:
    void notificationLoaded() override;
    // Rows that never show the button (messages, comments).
    virtual bool offersRelation() const { return true; }
};

// Type 16: the message in a bubble.
class OstraNotificationCellPrivateMessage : public OstraNotificationCellNewFan {
public:
    using OstraNotificationCellNewFan::OstraNotificationCellNewFan;
    std::string className() const override { return "OstraNotificationCellPrivateMessage"; }
    void build() override;
    std::shared_ptr<ui::Label> textlabel;
    std::shared_ptr<ui::ImageView> textBackground;

protected:
    void notificationLoaded() override;
    bool offersRelation() const override { return false; }
    virtual std::string bubbleText() const;
};

// Types 11 with a trip, 18 and 25: the comment in a bubble.
class OstraNotificationCellTripComment : public OstraNotificationCellPrivateMessage {
public:
    using OstraNotificationCellPrivateMessage::OstraNotificationCellPrivateMessage;
    std::string className() const override { return "OstraNotificationCellTripComment"; }

protected:
    std::string bubbleText() const override;
};

// Types 17 and 19: a new passport stamp with its flag.
class OstraNotificationCellNewPassport : public OstraNotificationCellBase {
public:
    using OstraNotificationCellBase::OstraNotificationCellBase;
    std::string className() const override { return "OstraNotificationCellNewPassport"; }
    void build() override;
    static double heightForNotification(const OstraNotificationInfo& notification);
    // The passport text of a type-17 or type-19 notification ("" without one).
    static std::string passportText(const OstraNotificationInfo& notification);
    std::shared_ptr<ui::ImageView> flag;

protected:
    void notificationLoaded() override;
};

// Types this version shows no row for: a fixed note.
class OstraNotificationCellUnknow : public OstraNotificationCellBase {
public:
    using OstraNotificationCellBase::OstraNotificationCellBase;
    std::string className() const override { return "OstraNotificationCellUnknow"; }
    void build() override;
    std::shared_ptr<ui::TextView> textView;
};

// Type 20: a system message with a picture (the trip's cover, the place's,
// or its own).
class OstraNotificationCellTextWithPhoto : public OstraNotificationCellBase {
public:
    using OstraNotificationCellBase::OstraNotificationCellBase;
    std::string className() const override { return "OstraNotificationCellTextWithPhoto"; }
    void build() override;
    static double heightForNotification(const OstraNotificationInfo& notification);
    std::shared_ptr<OstraLabel> messageLabel;
    std::shared_ptr<ui::ImageView> photo;
    std::shared_ptr<ui::ImageView> photoBg;

protected:
    void notificationLoaded() override;
};

class OstraNotificationCellFactory {
public:
    // The reuse identifier of a notification's row.
    static std::string reuseIdentifierFor(const OstraNotificationInfo& notification);
    // The row for `notification`, reused from `table` by identifier or made,
    // filled and given `viewController`.
    static std::shared_ptr<ui::TableViewCell> renderCellForNotification(
        const std::shared_ptr<OstraNotificationInfo>& notification, ui::TableView& table,
        const std::shared_ptr<ui::ViewController>& viewController);
};
