#pragma once
// The photos bound to one place of the photo-to-place binder: the user
// unbinds single photos (back to the binder's unbound photos, at the front)
// or removes the place (all its photos go back without a place). The list
// shown is the binder's own list of the place's photos, shared, and every
// change goes through the binder (the screen below: removeFromBindeResult,
// addAssetBackWithAsset, delPOI). Unbinding the last photo returns to the
// binder; the place stays in its row.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/itineraryscreen/ImagePOICells.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class OstraPOI;
class RLImagePOIBinderViewController;
namespace ui {
class Button;
class Label;
}  // namespace ui

class RLImagePOISelectedViewController : public OstraViewControllerBase,
                                         public ui::AlertViewDelegate,
                                         public ui::CollectionViewDataSource,
                                         public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "RLImagePOISelectedViewController";
    static std::shared_ptr<RLImagePOISelectedViewController> create();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraPOI> targetPOI;
    // The binder's list under the place (shared, never copied).
    std::shared_ptr<ImagePOIAssetList> assets = std::make_shared<ImagePOIAssetList>();

    std::shared_ptr<ui::CollectionView> colView;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::Button> delButton;

    void updateUI();
    // A cell's delete button: unbinds that photo.
    void onPhotoDidRemoved(const std::shared_ptr<media::Asset>& photo);
    // The remove button: asks first.
    void onDelPOI();
    void removePOI();

    void viewDidLoad() override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override;

private:
    std::shared_ptr<RLImagePOIBinderViewController> binder() const;
};
