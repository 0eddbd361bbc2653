#pragma once
// The avatar screens' photo source sheet: titled PROFILE_UPLOAD_AVATAR, with
// TAKE_PHOTO, CHOOSE_PHOTO_FROM_LIBRARY and CANCEL, shown in the screen's
// view. Taking a photo without a camera shows ALERT_DEFAULT_TITLE /
// ERROR_NO_CAMERA (the photo base's own alert); cancel does nothing. The
// picked photo arrives in the screen's photo_taken. Main loop only.
#include <memory>

class OstraViewControllerBasePhoto;

namespace account {

void showAvatarSourceSheet(const std::shared_ptr<OstraViewControllerBasePhoto>& screen);

}  // namespace account
