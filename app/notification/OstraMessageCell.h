#pragma once
// One message of a conversation: the avatar on the sender's side (the
// signed-in user's on the right, the other user's on the left), the text in
// a bubble of that side, and a date line above it for the first message and
// after a pause of more than 300 seconds. heightForMessage gives the row's
// height without a row. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ViewController;
}  // namespace ui
class OstraMessage;
class OstraUserInfo;

class OstraMessageCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "message";
    static constexpr double kTextWidth = 175;
    static constexpr double kDateHeight = 22;
    // Seconds of silence after which a message shows its date again.
    static constexpr double kDateGap = 300;

    using ui::TableViewCell::TableViewCell;
    static std::shared_ptr<OstraMessageCell> create();
    std::string className() const override { return "OstraMessageCell"; }

    void setMessage(const std::shared_ptr<OstraMessage>& message, const std::optional<std::string>& avatarUrl);
    void showDate(bool show);
    static double heightForMessage(const OstraMessage& message, bool showDate);
    // Whether the message from the signed-in user.
    static bool isOwn(const OstraMessage& message);
    const std::shared_ptr<OstraMessage>& message() const { return message_; }

    std::shared_ptr<OstraUserInfo> userInfo;
    std::weak_ptr<ui::ViewController> viewController;
    // The profile of the message's sender.
    void clickAvatar();

    std::shared_ptr<ui::View> mainView;
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Button> avatarButton;
    std::shared_ptr<ui::ImageView> bubble;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> dateLabel;

private:
    void build();
    std::shared_ptr<OstraMessage> message_;
};
