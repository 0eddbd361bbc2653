#pragma once
// The one process-wide upload of the signed-in user's cover picture: the
// picture, scaled so that its longer side is 640 points, goes as the
// multipart image "cover" to "accounts/upload_usercover/" while the status
// bar says UPLOADING_USER_COVER. Success gives the signed-in user the
// answer's "url" as cover (an answer without a usable "url" keeps the cover
// the user had), toasts INFO_UPLOAD_USER_COVER and posts
// V_NOTIFICATION_COVER_CHANGED (object nil) for the user pages. A failure
// toasts ERROR_UPLOAD_USER_COVER_FAIL; the server's prompt is not shown.
// Success, failure and cancel (also of an upload still being prepared) hide
// the status-bar text and the key window's progress overlays.
//
// A second picture while one uploads is ignored. Main loop only. The
// process's one instance is OstraLogic's uploadCoverOp().
#include "app/net/OstraOperationBase.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

inline constexpr const char* V_NOTIFICATION_COVER_CHANGED = "V_NOTIFICATION_COVER_CHANGED";

class OstraNewcoverOperation : public OstraOperationBase {
public:
    static constexpr double kCoverLongSide = 640;

    // The size a picture of `size` is sent at; an empty size stays empty.
    static gfx::Size slicedSize(gfx::Size size);
    // The picture as it is sent.
    static gfx::Image slicedImage(const gfx::Image& image);

    void uploadNewCover(const gfx::Image& image);
    // Uploads start only through uploadNewCover.
    void doWork() override {}

protected:
    void succeedCallback(const std::shared_ptr<OstraRequest>& request,
                         const std::shared_ptr<OstraResponse>& response) override;
    void failCallback(const std::shared_ptr<OstraRequest>& request, const core::Error* error,
                      const std::shared_ptr<OstraResponse>& response) override;
    void cancelCallback(const std::shared_ptr<OstraRequest>& request) override;

private:
    static void hideProgress();
};
