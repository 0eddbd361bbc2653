/*
 * Lets the user replace the avatar and shows the new picture before the server has accepted it.
 * The button opens the source sheet, the chosen picture arrives in photo_taken, and from there it
 * goes both to the shared upload operation and into the image view. The screen does not follow the
 * upload itself: it only listens for the failure notification and then loads the stored avatar
 * again.
 */
#include "app/account/OstraUploadAvatar.h"

#include "app/account/AvatarPicking.h"
#include "app/account/OstraLogic.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

std::shared_ptr<OstraUploadAvatar> OstraUploadAvatar::initWithDefaultView() {
    return initWithNibName<OstraUploadAvatar>(kNibName);
}

OstraUploadAvatar::~OstraUploadAvatar() {
    // The token is empty if viewDidLoad never ran, and then there is nothing to remove.
    if (uploadFailedObserver_) core::NotificationCenter::defaultCenter()->removeObserver(uploadFailedObserver_);
}

void OstraUploadAvatar::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - 64;
        auto view = ui::View::create({0, 0, w, h});
        // Half the width less 70 centres the 140 wide picture: on a width of 320 it starts at x
        // 90. The flexible side margins keep it centred when the view is resized.
        auto photo = ui::ImageView::create({w / 2 - 70, 60, 140, 140});
        auto upload = ui::Button::create({40, 240, w - 80, 44});
        photo->autoresizingMask = upload->autoresizingMask =
            ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
        view->addSubview(photo);
        view->addSubview(upload);
        if (auto screen = nibOwner<OstraUploadAvatar>(owner)) {
            screen->avatar_photo = photo;
            screen->avatar_upload = upload;
            upload->addTarget(screen, &OstraUploadAvatar::uploadPhoto, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

void OstraUploadAvatar::viewDidLoad() {
    OstraViewControllerBasePhoto::viewDidLoad();
    if (avatar_photo) {
        avatar_photo->setContentMode(ui::ContentMode::ScaleAspectFill);
        avatar_photo->setBackgroundColor(gfx::Color::fromBytes(92, 92, 92).withAlpha(0.2));
        Shadow::round(avatar_photo);
        showStoredAvatar();
    }
    if (avatar_upload) {
        Localization::setTitle(*avatar_upload, "UPLOAD_AVATAR");
        avatar_upload->setTitleColor(gfx::Color::white());
        avatar_upload->titleLabel()->setFont(Gotham::defaultWithSize(18));
        avatar_upload->setBackgroundColor(gfx::Color::fromBytes(74, 189, 204));
    }
    setOstraTitle(core::localized("UPLOAD_AVATAR"));
    navigationItem()->setRightBarButtonItem(nullptr);
    // The observer must not own the screen: the destructor is what removes it, and a strong
    // pointer held by the observer would keep the destructor from running.
    std::weak_ptr<OstraUploadAvatar> weak = sharedAs<OstraUploadAvatar>();
    uploadFailedObserver_ = core::NotificationCenter::defaultCenter()->addObserverForName(
        V_NOTIFICATION_AVATAR_UPLOAD_FAILED, nullptr, [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->showStoredAvatar();
        });
}

void OstraUploadAvatar::showStoredAvatar() {
    if (!avatar_photo) return;
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // Without a user or a large avatar the view is cleared, so a rejected pick does not stay on
    // show.
    if (user && user->avatar_l)
        ZQNetworking::setImageWithURL(avatar_photo, user->avatar_l->absoluteString());
    else
        avatar_photo->setImage(nullptr);
}

void OstraUploadAvatar::uploadPhoto() { account::showAvatarSourceSheet(sharedAs<OstraUploadAvatar>()); }

void OstraUploadAvatar::photo_taken(ui::ImagePtr photo, std::optional<core::Date> date, geo::Coordinate location,
                                    bool fromExif, const std::optional<Json>& metadata) {
    // Read before the base class handles the photo, so the event's source does not depend on what
    // that call does to the picker.
    const bool camera =
        imagePickerController() && imagePickerController()->sourceType() == ui::ImagePickerControllerSourceType::Camera;
    OstraViewControllerBasePhoto::photo_taken(photo, date, location, fromExif, metadata);
    // The base class still hears of a missing photo; only the upload, the preview and the event
    // are skipped.
    if (!photo) return;
    OstraLogic::sharedInstance()->uploadAvatarOp()->uploadAvatar(*photo);
    if (avatar_photo) avatar_photo->setImage(photo);
    trackEvent("更新个人头像", camera ? "拍照" : "相册", Json{{"view_controller", screenClassName()}});
}

void OstraUploadAvatar::unload_and_dealoc() {
    OstraViewControllerBasePhoto::unload_and_dealoc();
    // Once this is null, a late failure notification changes nothing, because showStoredAvatar
    // returns at its first check.
    avatar_photo.reset();
    avatar_upload.reset();
}
