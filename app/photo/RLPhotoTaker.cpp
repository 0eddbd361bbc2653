/*
 * Drives one system image picker for both sources and turns its answer into a single block call.
 * create() makes the picker and names the taker as its delegate; takePhoto and choosePhoto switch
 * the source type and present that same picker. Its answer goes through PhotoPick::resolve, and
 * the result reaches the block together with a dismissal whose place depends on the source. The
 * visible screen is looked up afresh for each presentation and dismissal, since it may have
 * changed in between.
 */
#include "app/photo/RLPhotoTaker.h"

#include "app/model/OstraModel.h"
#include "app/photo/PhotoPick.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/Asset.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {

std::shared_ptr<ui::ViewController> visibleScreen() { return OstraModel::sharedInstance()->visibleViewController(); }

}  // namespace

// The delegate is set here and not in a constructor because setDelegate is handed the shared
// pointer, which exists once make_shared has returned.
std::shared_ptr<RLPhotoTaker> RLPhotoTaker::create() {
    auto taker = std::make_shared<RLPhotoTaker>();
    taker->pickerController_ = ui::ImagePickerController::create();
    taker->pickerController_->setDelegate(taker);
    return taker;
}

void RLPhotoTaker::takePhoto() {
    RL_ASSERT_MAIN_THREAD();
    auto screen = visibleScreen();
    // Tested before the source type is set, so without a camera the picker keeps its earlier
    // source and is not presented.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera)) {
        const std::string title = core::localized("ALERT_DEFAULT_TITLE"), message = core::localized("ERROR_NO_CAMERA");
        // The cast also gives null when no screen is visible, so the plain alert view covers that
        // case too.
        if (auto older = std::dynamic_pointer_cast<OstraViewControllerBase>(screen))
            older->showAlert(title, message);
        else
            ui::AlertView::create(title, message, nullptr, core::localized("GOT_IT"))->show();
        return;
    }
    pickerController_->setSourceType(ui::ImagePickerControllerSourceType::Camera);
    if (screen) screen->presentViewController(pickerController_, true);
}

void RLPhotoTaker::choosePhoto() {
    RL_ASSERT_MAIN_THREAD();
    pickerController_->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    if (auto screen = visibleScreen()) screen->presentViewController(pickerController_, true);
}

void RLPhotoTaker::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                 const ui::ImagePickerMediaInfo& info) {
    RL_ASSERT_MAIN_THREAD();
    // Read now and captured by value: the one picker serves both sources, so its source type could
    // have changed by the time the result arrives.
    const bool camera = picker.sourceType() == ui::ImagePickerControllerSourceType::Camera;
    auto self = shared_from_this();  // the picker answers later for a library photo
    PhotoPick::resolve(
        picker, info,
        [](const std::shared_ptr<media::Asset>& asset) -> std::pair<std::optional<core::Date>, bool> {
            if (auto exifDate = OstraModel::dateFromAsset(asset)) return {exifDate, true};
            return {asset->date(), false};
        },
        [self, camera](PhotoPick::Picked p) {
            auto dismiss = [] {
                if (auto screen = visibleScreen()) screen->dismissViewControllerAnimated(false);
            };
            // The camera answers first and then goes; the library goes first.
            if (!camera) dismiss();
            // A library picker has been told to go before the block runs, while a camera picker is
            // dismissed afterwards, by whichever screen the block has left visible.
            if (self->photoTakenBlock_) self->photoTakenBlock_(p.image, p.date, p.location, p.fromExif, p.metadata);
            if (camera) dismiss();
        });
}

void RLPhotoTaker::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    if (auto screen = visibleScreen()) screen->dismissViewControllerAnimated(false);
}

void RLPhotoTaker::navigationControllerWillShowViewController(ui::NavigationController&,
                                                              const std::shared_ptr<ui::ViewController>&, bool) {
    // The null test covers a taker made without create(), whose picker is unset.
    if (pickerController_ && pickerController_->sourceType() == ui::ImagePickerControllerSourceType::PhotoLibrary)
        ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::BlackTranslucent, false);
}
