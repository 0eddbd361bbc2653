#pragma once
// What the shell asks of the conversation screen with one user (the user
// inbox, "OstraUserFeedViewController") when a private-message notification
// arrives for the conversation on view: its user, fetch the new messages,
// take the sender as its user and switch to its private-message tab.
#include <memory>

class OstraUserInfo;

class OstraUserFeedScreen {
public:
    virtual ~OstraUserFeedScreen() = default;
    virtual std::shared_ptr<OstraUserInfo> feedUser() const = 0;
    virtual void fetchNewMessage() = 0;
    virtual void setFeedUser(const std::shared_ptr<OstraUserInfo>& user) = 0;
    virtual void switchToPrivateMessage() = 0;
};
