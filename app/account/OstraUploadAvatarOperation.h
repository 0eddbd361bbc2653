#pragma once
// The one process-wide avatar upload: scales the picture (phone: exactly
// 120 x 120; tablet: aspect fill into 120 x 120, nothing cropped, so a
// 3000 x 2000 photo becomes 180 x 120), posts it as the multipart image
// "avatar" to "accounts/upload_avatar/", shows UPLOADING_AVATAR as the
// status-bar text while it runs, and on success gives the signed-in user the
// answer's "avatar_m", "avatar_s" and "avatar_l", toasts INFO_UPLOAD_AVATAR
// and posts V_NOTIFICATION_AVATAR_CHANGED (object nil) on the system
// centre. A failure toasts ERROR_UPLOAD_AVATAR_FAIL (the request may also
// show the server's prompt in its alert) and posts
// V_NOTIFICATION_AVATAR_UPLOAD_FAILED, so the screens that showed the picked
// picture can show the avatar again that the server keeps. Success, failure
// and cancel all hide the status-bar text and the key window's progress
// overlays.
//
// One upload at a time: a picture picked while one runs is kept and sent
// on the loop turn after the running one has ended (the latest pick wins; an
// earlier waiting one is dropped). cancelWork cancels the running upload,
// also one still being prepared, and drops the waiting one.
//
// Main loop only. The process's one instance is OstraLogic's uploadAvatarOp().
#include <memory>
#include <optional>

#include "app/net/OstraOperationBase.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

inline constexpr const char* V_NOTIFICATION_AVATAR_CHANGED = "V_NOTIFICATION_AVATAR_CHANGED";
inline constexpr const char* V_NOTIFICATION_AVATAR_UPLOAD_FAILED = "V_NOTIFICATION_AVATAR_UPLOAD_FAILED";

class OstraUploadAvatarOperation : public OstraOperationBase {
public:
    static constexpr double kAvatarSide = 120;

    // The size a picture of `size` is sent at.
    static gfx::Size scaledSize(gfx::Size size, bool pad);
    // The picture as it is sent (upright); an empty image for an empty one.
    static gfx::Image scaledAvatar(const gfx::Image& image, bool pad);

    // Starts the upload, or keeps the picture for after the running one.
    void uploadAvatar(const gfx::Image& image);
    bool hasWaitingPicture() const { return waiting_.has_value(); }
    // Uploads start only through uploadAvatar.
    void doWork() override {}
    void cancelWork() override;

protected:
    void succeedCallback(const std::shared_ptr<OstraRequest>& request,
                         const std::shared_ptr<OstraResponse>& response) override;
    void failCallback(const std::shared_ptr<OstraRequest>& request, const core::Error* error,
                      const std::shared_ptr<OstraResponse>& response) override;
    void cancelCallback(const std::shared_ptr<OstraRequest>& request) override;

private:
    void start(const gfx::Image& image);
    // The end of every upload: the status text and overlays go, and the
    // waiting picture follows on the next turn.
    void finishRunning();
    void startWaiting();

    std::optional<gfx::Image> waiting_;
};
