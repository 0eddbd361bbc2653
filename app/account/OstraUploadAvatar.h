#pragma once
// The avatar screen: the signed-in user's avatar, and a button that takes a
// photo or picks one from the library (the photo source sheet). A picked
// photo shows at once and goes to the one avatar upload of the process
// (OstraUploadAvatarOperation); when that upload fails, the avatar the
// server keeps shows again.
//
// Main loop only. Made by initWithDefaultView (nib "OstraUploadAvatar").
#include <memory>
#include <optional>
#include <string>

#include "app/photo/OstraViewControllerBasePhoto.h"
#include "platform/core/NotificationCenter.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

class OstraUploadAvatar : public OstraViewControllerBasePhoto {
public:
    static constexpr const char* kClassName = "OstraUploadAvatar";
    static constexpr const char* kNibName = "OstraUploadAvatar";

    static std::shared_ptr<OstraUploadAvatar> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }
    ~OstraUploadAvatar() override;

    std::shared_ptr<ui::ImageView> avatar_photo;
    std::shared_ptr<ui::Button> avatar_upload;

    void uploadPhoto();

    void viewDidLoad() override;
    void photo_taken(ui::ImagePtr photo, std::optional<core::Date> date, geo::Coordinate location, bool fromExif,
                     const std::optional<Json>& metadata) override;
    void unload_and_dealoc() override;

private:
    // The signed-in user's large avatar, or the empty picture.
    void showStoredAvatar();
    core::ObserverToken uploadFailedObserver_;
};
