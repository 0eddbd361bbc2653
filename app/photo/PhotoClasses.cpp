/*
 * Gives each photo view and screen a name in the shared class registry, together with its base
 * class and, where plain construction is not enough, a factory. A picker made by name also gets a
 * stand-by delegate, owned here, so that picking or cancelling still closes it. Registration runs
 * once: the picker's own name is entered last and is the one tested at the start.
 */
#include "app/photo/PhotoClasses.h"

#include "app/category/AttachedValues.h"

#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/GVTripPhotoBrowserSource.h"
#include "app/photo/OstraGridPhotoCell.h"
#include "app/photo/OstraPhotoView.h"
#include "app/photo/OstraSelectPhotoViewController.h"
#include "app/photo/OstraThumbailImageView.h"
#include "app/photo/OstraToolbarCounters.h"
#include "app/photo/OstraViewControllerBasePhoto.h"
#include "app/photo/PIKAlbumPickerController.h"
#include "app/photo/PIKAssetTablePicker.h"
#include "app/photo/PIKImagePickerController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/ClassRegistry.h"

namespace {

// The picker made by name has no opener to hand the photos to: this one
// logs what was picked and closes it, as an opener would.
class ByNamePickerDelegate : public PIKImagePickerControllerDelegate {
public:
    void pikImagePickerController(PIKImagePickerController& picker, const PIKAssetList& info) override {
        core::logInfo("PIKImagePickerController", core::format("%d photos picked", static_cast<int>(info.size())));
        // The picker never closes itself, so the delegate has to do it once the photos are
        // counted.
        close(picker);
    }
    void pikImagePickerControllerDidCancel(PIKImagePickerController& picker) override { close(picker); }
    void takePhoto() override { core::logInfo("PIKImagePickerController", "no camera for a picker opened by name"); }

private:
    static void close(PIKImagePickerController& picker) {
        // Closing goes through the screen that presented the picker. If it was not presented there
        // is nothing to dismiss and the call does nothing.
        if (auto presenting = picker.presentingViewController()) presenting->dismissViewControllerAnimated(true);
    }
};

// Owns the delegates of pickers made by name, each filed under its picker, because a picker holds
// its delegate only weakly. The store is built on first use.
AttachedValues<std::shared_ptr<ByNamePickerDelegate>>& byNameDelegates() {
    static AttachedValues<std::shared_ptr<ByNamePickerDelegate>> delegates;
    return delegates;
}

}  // namespace

void registerPhotoClasses() {
    auto& registry = ui::ClassRegistry::shared();
    // The picker is registered at the very end, so finding its name means that everything below
    // has already been entered. A class added after it would weaken that test.
    if (registry.isRegistered("PIKImagePickerController")) return;
    // This view's create takes an argument, so the factory passes an empty one.
    registry.registerClass<InternalImageView, ui::ImageView>("InternalImageView",
                                                             [] { return InternalImageView::create({}); });
    registry.registerClass<OstraPhotoView, ui::View>("OstraPhotoView", [] { return OstraPhotoView::create(); });
    // The five views from here on name OstraPhotoView as their base or follow the same pattern,
    // each with its own factory, so a name yields the subclass and not the plain view.
    registry.registerClass<OstraAvatarPhotoView, OstraPhotoView>("OstraAvatarPhotoView",
                                                                 [] { return OstraAvatarPhotoView::create(); });
    registry.registerClass<OstraThumbailPhotoView, OstraPhotoView>("OstraThumbailPhotoView",
                                                                   [] { return OstraThumbailPhotoView::create(); });
    registry.registerClass<OstraCoverPhotoView, OstraPhotoView>("OstraCoverPhotoView",
                                                                [] { return OstraCoverPhotoView::create(); });
    registry.registerClass<OstraFeedPhotoView, OstraPhotoView>("OstraFeedPhotoView",
                                                               [] { return OstraFeedPhotoView::create(); });
    registry.registerClass<OstraUserinfoCoverView, OstraPhotoView>("OstraUserinfoCoverView",
                                                                   [] { return OstraUserinfoCoverView::create(); });
    registry.registerClass<OstraThumbailImageView, ui::ImageView>("OstraThumbailImageView",
                                                                  [] { return OstraThumbailImageView::create(); });

    // The cell's create needs a reuse identifier. It gets the one belonging to the photo selection
    // screen, so a cell made by name carries the same identifier as that screen's constant.
    registry.registerClass<OstraGridPhotoCell, ui::TableViewCell>("OstraGridPhotoCell", [] {
        return OstraGridPhotoCell::create(OstraSelectPhotoViewController::kCellIdentifier);
    });

    // The photo-taking base makes nothing by name (a screen is always a subclass).
    registry.registerBaseClass<OstraViewControllerBasePhoto, OstraViewControllerBase>("OstraViewControllerBasePhoto");
    OstraSelectPhotoViewController::registerNib();
    // The property names are tied to member pointers, so code that knows the screen only by name
    // can still set its limit and its columns.
    shell::registerOlderScreen<OstraSelectPhotoViewController>("OstraSelectPhotoViewController")
        .property("maxPhotos", &OstraSelectPhotoViewController::maxPhotos)
        .property("numberOfColumns", &OstraSelectPhotoViewController::numberOfColumns);

    // The photo browser: by name it opens over a trip of the signed-in user
    // (else user 1), fetched when it first shows.
    registry
        .registerClass<GVPhotoBrowser, OstraViewControllerBase>(
            "GVPhotoBrowser", [] { return GVTripPhotoBrowserSource::browserForTrip(nullptr); })
        .property("localPreviewMode", &GVPhotoBrowser::localPreviewMode)
        .property("multiTripMode", &GVPhotoBrowser::multiTripMode);
    // No root screen is known when the controller is made by name, so it is given none.
    registry.registerClass<GVNavigationController, ui::NavigationController>(
        "GVNavigationController", [] { return GVNavigationController::initWithRootViewController(nullptr); });
    registry.registerClass<GVNavigationBar, ui::NavigationBar>("GVNavigationBar");
    registry.registerClass<GVToolbar, ui::Toolbar>("GVToolbar");
    registry.registerClass<GVTitleView, ui::View>("GVTitleView", [] {
        // With no caller to supply a size, the title view starts out 320 points wide and 44 high.
        return GVTitleView::initWithFrame({0, 0, 320, 44});
    });
    registry.registerClass<GVIconLabel, ui::View>("GVIconLabel", [] { return GVIconLabel::create(); });
    registry.registerClass<OstraLikeView, ui::View>("OstraLikeView", [] { return OstraLikeView::create(); });
    registry.registerClass<OstraCommentView, ui::View>("OstraCommentView", [] { return OstraCommentView::create(); });
    registry.registerClass<OstraShareView, ui::View>("OstraShareView", [] { return OstraShareView::create(); });

    registry.registerClass<PIKAlbumPickerController, ui::TableViewController>("PIKAlbumPickerController");
    // A grid made by name has no album and no parent until someone sets them. Loaded as it is, it
    // shows an empty list, and Done reaches nobody.
    registry.registerClass<PIKAssetTablePicker, ui::TableViewController>("PIKAssetTablePicker");
    // Last: its name marks the whole set as registered.
    // By name: the device's library, closed again by a pick or a cancel.
    registry.registerClass<PIKImagePickerController, ui::NavigationController>("PIKImagePickerController", [] {
        // Passing no library makes createWithLibrary create one.
        auto picker = PIKImagePickerController::createWithLibrary(nullptr);
        auto delegate = std::make_shared<ByNamePickerDelegate>();
        picker->setDelegate(delegate);
        // Without this line the delegate would die when the factory returns, since setDelegate
        // keeps only a weak pointer. pickerDelegate would then give null, and a pick or a cancel
        // would leave the picker open.
        byNameDelegates().set(picker, delegate);
        return picker;
    });
}
