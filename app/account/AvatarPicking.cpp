/*
 * Shows the sheet that asks where a new avatar comes from and passes the choice to the screen's
 * photo methods.
 */
#include "app/account/AvatarPicking.h"

#include "app/photo/OstraViewControllerBasePhoto.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"

namespace account {

void showAvatarSourceSheet(const std::shared_ptr<OstraViewControllerBasePhoto>& screen) {
    if (!screen) return;
    // The handler holds the screen weakly, so an open sheet does not keep it alive; if the screen
    // has gone, the choice is dropped.
    std::weak_ptr<OstraViewControllerBasePhoto> weak = screen;
    auto sheet = RLActionSheet::showWithTitle(
        core::localized("PROFILE_UPLOAD_AVATAR"), screen->view(), core::localized("CANCEL"), std::nullopt,
        {core::localized("TAKE_PHOTO"), core::localized("CHOOSE_PHOTO_FROM_LIBRARY")},
        [weak](int index, RLActionSheet&) {
            auto self = weak.lock();
            if (!self) return;
            // The indexes follow the order of the titles passed above; other indexes do nothing.
            if (index == 0)
                self->photo_dotake();
            else if (index == 1)
                self->photo_dochoose();
        },
        nullptr);
    if (sheet) sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
}

}  // namespace account
