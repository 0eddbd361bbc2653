#pragma once
// The trip editor's two small trip screens. Neither holds trip logic: a
// tap calls the block the editor set, and the editor applies the change.
//
// Settings popover (segue "RLPadPopoverSegueToSetting", or that name with
// "Finished" for an ended trip, which has no finish button): the three
// privacy buttons (the trip's own selected), finish and remove. A tap calls
// actionBlock with a one-field update (privacy 0/1/2, finish, remove) even
// when that privacy is already the trip's, then dismisses the popover and
// lifts the editor's dimming cover. A tap outside closes it without a call.
//
// Cover picker (modal segue "RLPadModalSegueToCoverPicker", inside a
// navigation controller): a grid of the trip's photo waypoints in trip
// order. With a cover URL each one's `cover` flag becomes whether its
// image_m is that URL; without one the flags are left as they are.
// Choosing a photo flags it alone, calls actionBlock with it and closes the
// picker; onBack closes it without a call.
//
// Opened without a trip (the runner's --open) both show the current trip.
//
// Main loop only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pad/RLPadTripEditTypes.h"
#include "app/shell/RLCollectionViewCell.h"
#include "app/shell/RLViewController.h"
#include "platform/ui/CollectionView.h"

class OstraTrip;
class OstraWaypoint;
namespace ui {
class Button;
class ImageView;
class PopoverController;
}  // namespace ui

class RLPadTripEditSettingPopoverViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLPadTripEditSettingPopoverViewController";
    static constexpr const char* kSegueToSetting = "RLPadPopoverSegueToSetting";
    // The storyboard variant for ended trips.
    static constexpr const char* kSegueToSettingFinished = "RLPadPopoverSegueToSettingFinished";
    static constexpr double kWidth = 320;
    static std::string storyboardName();
    std::string className() const override { return kClassName; }
    // Known before the view loads: the popover is sized as it is presented.
    RLPadTripEditSettingPopoverViewController() { preferredContentSize = contentSize(true); }
    // The box that holds the buttons shown, without room left under the last.
    static ui::Size contentSize(bool withFinish);

    std::shared_ptr<OstraTrip> trip;
    std::function<void(const RLPadTripUpdate&)> actionBlock;
    std::weak_ptr<ui::PopoverController> parentPopoverController;
    std::shared_ptr<ui::Button> privacyPublicBtn, privacyFriendOnlyBtn, privacyPrivateBtn, finishTripBtn,
        removeTripBtn;

    void setTrip(const std::shared_ptr<OstraTrip>& value) {
        trip = value;
        preferredContentSize = contentSize(!trip || !trip->endDate);
    }
    void setParentPopoverController(const std::shared_ptr<ui::PopoverController>& popover) {
        parentPopoverController = popover;
    }
    void loadView() override;
    void viewDidLoad() override;
    // Nothing to load (no indicator).
    void loadData() override {}
    // The button of the trip's privacy selected; no finish button once ended.
    void updateUI() override;

    void onPrivacyPublic() { act(RLPadTripUpdate::withPrivacy(0)); }
    void onPrivacyFriendOnly() { act(RLPadTripUpdate::withPrivacy(1)); }
    void onPrivacyPrivate() { act(RLPadTripUpdate::withPrivacy(2)); }
    void onFinishTrip() { act(RLPadTripUpdate::finishing()); }
    void onRemoveTrip() { act(RLPadTripUpdate::removing()); }

private:
    void act(const RLPadTripUpdate& update);
};

class RLPadTripEditCoverPickerViewCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLPadTripEditCoverPickerViewCell";
    static constexpr double kSide = 150;
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static ui::Size size() { return {kSide, kSide}; }
    static void registerNib();

    std::shared_ptr<ui::ImageView> imageView, selectedCoverView;
    std::shared_ptr<OstraWaypoint> waypoint() const;
    // The device's small picture when there is one, else the web one
    // ("photo_placeholder" meanwhile); the mark when `cover` is set.
    void updateUI() override;
};

class RLPadTripEditCoverPickerViewController : public RLViewController,
                                               public ui::CollectionViewDataSource,
                                               public ui::CollectionViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadTripEditCoverPickerViewController";
    static constexpr const char* kSegueToCoverPicker = "RLPadModalSegueToCoverPicker";
    static constexpr double kHeaderHeight = 60;
    static std::string storyboardName();
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraTrip> trip;
    std::function<void(const std::shared_ptr<OstraWaypoint>&)> actionBlock;
    std::vector<std::shared_ptr<OstraWaypoint>> waypointsWithPhoto;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::View> headerView;

    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }
    void loadView() override;
    void viewDidLoad() override;
    // Keeps its navigation controller's bar (the base would hide it).
    void viewWillAppear(bool animated) override { (void)animated; }
    // The photo waypoints and their cover flags, then updateUI.
    void loadData() override;
    void updateUI() override;
    // Closes the picker without a choice.
    void onBack() override;
    void onSelectCover(const std::shared_ptr<OstraWaypoint>& waypoint);

    int numberOfItemsInSection(ui::CollectionView&, int) override {
        return static_cast<int>(waypointsWithPhoto.size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
};
