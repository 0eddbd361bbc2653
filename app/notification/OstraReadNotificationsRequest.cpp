/*
 * Posts the ids as one JSON text and keeps them in ids_, because the answer comes later and the
 * completion handlers pass that same list to onSucceeded or onFailed.
 */
#include "app/notification/OstraReadNotificationsRequest.h"

#include "app/model/OstraModel.h"
#include "platform/core/ThreadCheck.h"

std::string OstraReadNotificationsRequest::idsText(const std::vector<uint64_t>& ids) {
    std::string text = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) text += ",";
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

void OstraReadNotificationsRequest::readNotifications(std::vector<uint64_t> ids) {
    RL_ASSERT_MAIN_THREAD();
    if (ids.empty()) return;
    ids_ = std::move(ids);
    auto request = requestWithPath("accounts/read_notification/");
    request->setPostValue(idsText(ids_), "ids");
    request->networkErrorMessage = std::nullopt;
    startRequest();
}

void OstraReadNotificationsRequest::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                       std::shared_ptr<OstraJsonResponse>) {
    if (auto model = OstraModel::existingInstance()) {
        const unsigned count = model->notification_count();
        // The count is unsigned, so subtracting more than it holds would wrap to a huge number: 7
        // unread minus 5 ids gives 2, but 3 unread with 5 ids gives 0.
        model->setNotification_count(count > ids_.size() ? count - static_cast<unsigned>(ids_.size()) : 0);
    }
    if (onSucceeded) onSucceeded(ids_);
}

void OstraReadNotificationsRequest::failWithRequest(std::shared_ptr<OstraJsonRequest>) {
    if (onFailed) onFailed(ids_);
}

// A cancelled request reports through onFailed, so a caller handles it like a failure.
void OstraReadNotificationsRequest::cancelWithRequest(std::shared_ptr<OstraJsonRequest>) {
    if (onFailed) onFailed(ids_);
}
