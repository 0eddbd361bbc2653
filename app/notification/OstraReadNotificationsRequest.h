#pragma once
// Marks notifications read in one request (POST "accounts/read_notification/"
// with "ids", the JSON text of the ids). A fire-and-forget business request:
// it outlives the screen that starts it (the inbox sends it as it goes), and
// on success lowers the app-wide unread count by the number of ids, never
// below 0, then runs `onSucceeded`. A failure changes nothing.
// Main loop only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/net/OstraBusinessRequest.h"

class OstraReadNotificationsRequest : public OstraBusinessRequest {
public:
    // "[1,2,3]": the ids in order, unsigned, comma-separated.
    static std::string idsText(const std::vector<uint64_t>& ids);
    // Starts the request; nothing for an empty list.
    void readNotifications(std::vector<uint64_t> ids);
    const std::vector<uint64_t>& ids() const { return ids_; }
    std::function<void(const std::vector<uint64_t>& ids)> onSucceeded;
    std::function<void(const std::vector<uint64_t>& ids)> onFailed;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failWithRequest(std::shared_ptr<OstraJsonRequest> request) override;
    void cancelWithRequest(std::shared_ptr<OstraJsonRequest> request) override;

private:
    std::vector<uint64_t> ids_;
};
