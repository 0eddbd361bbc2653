/*
 * Builds the picker around its album list and decides where a choice goes. The grid's assets climb
 * through the album list to selectedAssets, which either reports them or sends them through
 * bindPOI first; both ways end in finishImagePicker.
 */
#include "app/photo/PIKImagePickerController.h"

#include "app/photo/PIKAlbumPickerController.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ClassRegistry.h"

std::shared_ptr<PIKImagePickerController> PIKImagePickerController::createWithLibrary(
    std::shared_ptr<media::PhotoLibrary> library) {
    auto albums = PIKAlbumPickerController::create();
    albums->library = library ? std::move(library) : media::PhotoLibrary::create();
    auto picker = std::make_shared<PIKImagePickerController>();
    picker->setViewControllers({albums});
    // The picker owns the album list through its stack, so the link back is weak and can be set
    // only once the picker exists.
    albums->parent = picker;
    return picker;
}

// The base class stores a plain navigation delegate. The result is null when that object is gone
// or is of another type, so each caller checks it.
std::shared_ptr<PIKImagePickerControllerDelegate> PIKImagePickerController::pickerDelegate() const {
    return std::dynamic_pointer_cast<PIKImagePickerControllerDelegate>(delegate.lock());
}

void PIKImagePickerController::cancelImagePicker() {
    if (auto d = pickerDelegate()) d->pikImagePickerControllerDidCancel(*this);
}

void PIKImagePickerController::takePhoto() {
    if (auto d = pickerDelegate()) d->takePhoto();
}

void PIKImagePickerController::selectedAssets(const PIKAssetList& assets) {
    if (assets.size() > 1)
        bindPOI(assets);
    else
        finishImagePicker(assets);
}

void PIKImagePickerController::bindPOI(const PIKAssetList& assets) {
    auto& registry = ui::ClassRegistry::shared();
    // Without the binder the photos go back unbound rather than nowhere.
    if (!registry.isRegistered(kBinderClassName)) return finishImagePicker(assets);
    // Both keys are set before the push, so the binder has its picker and photos by the time it is
    // shown.
    auto binder = registry.make<ui::ViewController>(kBinderClassName);
    if (!binder) return finishImagePicker(assets);
    (void)registry.setValueForKey(binder, "imagePicker", ui::Value(sharedAs<PIKImagePickerController>()));
    (void)registry.setValueForKey(binder, "assets", ui::Value(PIKAssetList(assets)));
    pushViewController(binder, true);
}

void PIKImagePickerController::finishImagePicker(const PIKAssetList& assets) {
    if (auto d = pickerDelegate()) d->pikImagePickerController(*this, assets);
}
