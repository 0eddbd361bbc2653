#pragma once
// The process-wide holder of the two profile-picture uploads, so that an
// upload started on one screen goes on when that screen closes and no second
// screen starts a parallel one of the same kind. Screens reach the uploads
// through sharedInstance() and never own them. Also the one reader of the
// API's "yyyy-MM-dd HH:mm:ss" date texts.
//
// sharedInstance() is thread-safe (made once, under a lock); the uploads
// are main loop only. Forgotten when the process state is reset.
#include <memory>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/Json.h"

class OstraUploadAvatarOperation;
class OstraNewcoverOperation;

class OstraLogic {
public:
    static std::shared_ptr<OstraLogic> sharedInstance();
    OstraLogic();

    const std::shared_ptr<OstraUploadAvatarOperation>& uploadAvatarOp() const { return uploadAvatarOp_; }
    const std::shared_ptr<OstraNewcoverOperation>& uploadCoverOp() const { return uploadCoverOp_; }

    // The date of a text "yyyy-MM-dd HH:mm:ss" in the default time zone;
    // nullopt for a missing value, JSON null, an empty text, a value that is
    // not a text, or a text of another form.
    static std::optional<core::Date> dateFromString(const Json* text);

private:
    std::shared_ptr<OstraUploadAvatarOperation> uploadAvatarOp_;
    std::shared_ptr<OstraNewcoverOperation> uploadCoverOp_;
};
