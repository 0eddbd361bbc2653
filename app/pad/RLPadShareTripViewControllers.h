#pragma once
// The tablet's trip and waypoint shares, built on the page's share screens
// (RLPadShareViewControllers.h).
//
// A trip, in the side panel of the trip page: RLPadTripShareSelectViewController
// hands the trip to WeChat or QZone (no analytics) or pushes
// RLPadTripShareComposeViewController, whose text is a random default text
// of the trip and which posts "accounts/share_to_sns/trip/" with the chosen
// photos' ids. Its photo button pushes RLPadTripShareComposePhotoViewController:
// the trip's photo waypoints three to a row (RLPadTripShareComposePhotoCell,
// 99 points high), at most 10 chosen. The chosen list is one object shared
// by the composer and the chooser: choices change it at once, Done pops the
// chooser and refreshes the composer's photo area (the last chosen photo).
//
// A waypoint, in a popover over the trip page (segue
// "RLPadPopoverSegueWaypointShare"): RLPadWaypointShareSelectViewController
// and RLPadWaypointShareComposeViewController post
// "accounts/share_to_sns/waypoint/" with "waypoint_id" only. A photo
// waypoint's input grows to 5 lines under its photo, a text waypoint's to
// 10 with no photo. Closing dismisses the popover and asks its delegate
// (the trip page) to hide its cover view.
//
// Main loop only. Made from their scenes (pad::makeScreen).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pad/RLPadShareViewControllers.h"
#include "app/shell/RLTableViewCell.h"
#include "app/shell/RLTableViewController.h"

class OstraTrip;
class OstraWaypoint;
namespace ui {
class ImageView;
class PopoverController;
}  // namespace ui

using RLPadShareWaypoints = std::vector<std::shared_ptr<OstraWaypoint>>;
// The chosen photos: one list object shared by the composer and the chooser.
using RLPadSharedWaypointList = std::shared_ptr<RLPadShareWaypoints>;

namespace padshare {
inline constexpr int kMaxChosenPhotos = 10;
inline constexpr const char* kTooManyPhotosFormat = "PICK_AT_MOST_N_PHOTOS_PLURAL";  // a key
// The trip `tripId` with its waypoints, asked from the server (the runner's
// and the trip page's "tripId" key); `done` gets nullptr on failure.
void loadTrip(uint64_t tripId, std::function<void(std::shared_ptr<OstraTrip>)> done);
}  // namespace padshare

class RLPadTripShareSelectViewController : public RLPadShareSelectViewController {
public:
    static constexpr const char* kClassName = "RLPadTripShareSelectViewController";
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraTrip> trip;
    void setTrip(const std::shared_ptr<OstraTrip>& value);
    // Asks the server for the trip, then shows it.
    void setTripId(uint64_t tripId);
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

protected:
    RLShareObject shareObject() const override;
    bool recordsShareEvent() const override { return false; }
    std::string titleSubject() const override;
};

class RLPadTripShareComposeViewController : public RLPadShareComposeViewController {
public:
    static constexpr const char* kClassName = "RLPadTripShareComposeViewController";
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraTrip> trip;
    RLPadSharedWaypointList selectedWaypoints = std::make_shared<RLPadShareWaypoints>();

    std::weak_ptr<ui::Button> addPhotoButton;
    std::weak_ptr<ui::Button> changePhotoButton;
    // Inside the change button: the last chosen photo.
    std::weak_ptr<ui::ImageView> changePhotoImageView;
    std::weak_ptr<ui::View> selectionInfoView;
    std::weak_ptr<ui::Label> selectionCountLabel;

    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }
    void setSelectedWaypoints(const RLPadSharedWaypointList& list);
    void loadView() override;
    void viewDidLoad() override;
    void updateUI() override;
    void updateUIPhoto();
    void onPhoto() { performSegueWithIdentifier(padshare::kSegueComposePhoto, ui::Value()); }
    void onSend() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

protected:
    void didShare(const std::vector<RLShareNetwork>&) override {}
    // The photo area under the button row (the waypoint composer has none).
    virtual bool hasPhotoArea() const { return true; }
};

class RLPadTripShareComposePhotoCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadTripShareComposePhotoCell";
    static constexpr int kPhotosPerRow = 3;
    static constexpr double kRowHeight = 99;
    static constexpr int kButtonTagBase = 100;
    static constexpr int kImageTagBase = 200;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static double heightWithData(const ui::Value&) { return kRowHeight; }
    // The nib "RLPadTripShareComposePhotoCell".
    static void registerNib();

    // Row data: up to three waypoints and whether each is chosen.
    struct Row {
        RLPadShareWaypoints waypoints;
        std::vector<bool> selected;
    };

    std::vector<std::weak_ptr<ui::ImageView>> imageViews;
    std::vector<std::weak_ptr<ui::Button>> imageButtons;
    std::function<void(const std::shared_ptr<OstraWaypoint>&, const std::shared_ptr<ui::Button>&)> onSelectWaypoint;

    void awakeFromNib() override;
    void updateUI() override;
    void onImageButton(const std::shared_ptr<ui::Button>& button);
    const Row* row() const { return data.object<Row>().get(); }
};

class RLPadTripShareComposePhotoViewController : public RLTableViewController {
public:
    static constexpr const char* kClassName = "RLPadTripShareComposePhotoViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::shared_ptr<OstraTrip> trip;
    RLPadSharedWaypointList selectedWaypoints = std::make_shared<RLPadShareWaypoints>();
    std::function<void(const RLPadSharedWaypointList&)> selectedBlock;
    RLPadShareWaypoints photoWaypoints;

    std::weak_ptr<ui::Label> titleLabel;
    std::weak_ptr<ui::Label> selectionCountLabel;
    std::weak_ptr<ui::ImageView> selectedImageView;

    ~RLPadTripShareComposePhotoViewController() override;
    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }
    void setSelectedWaypoints(const RLPadSharedWaypointList& list);
    void setSelectedBlock(std::function<void(const RLPadSharedWaypointList&)> block) { selectedBlock = std::move(block); }
    void loadView() override;
    void viewDidLoad() override;
    void loadData() override {}
    bool shouldShowLoadingIndicator() override { return false; }
    void updateUI() override;
    void updateUISelectionInfo();
    // A photo flipped in a row: refused past 10, else added or removed.
    void didSelectWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<ui::Button>& button);
    void onDone();
    void onDismiss();

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};

class RLPadWaypointShareSelectViewController : public RLPadTripShareSelectViewController {
public:
    static constexpr const char* kClassName = "RLPadWaypointShareSelectViewController";
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraWaypoint> waypoint;
    std::weak_ptr<ui::PopoverController> parentPopoverController;
    void setWaypoint(const std::shared_ptr<OstraWaypoint>& value) { waypoint = value; }
    void setParentPopoverController(const std::shared_ptr<ui::PopoverController>& popover) {
        parentPopoverController = popover;
    }
    void onDismiss() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

protected:
    RLShareObject shareObject() const override;
    std::string titleSubject() const override;
};

class RLPadWaypointShareComposeViewController : public RLPadTripShareComposeViewController {
public:
    static constexpr const char* kClassName = "RLPadWaypointShareComposeViewController";
    std::string className() const override { return kClassName; }
    static constexpr double kButtonRowOffset = 52;
    static constexpr int kMinLines = 2;
    static constexpr int kMaxLinesWithPhoto = 5;
    static constexpr int kMaxLinesWithoutPhoto = 10;

    std::shared_ptr<OstraWaypoint> waypoint;
    std::weak_ptr<ui::PopoverController> parentPopoverController;
    std::weak_ptr<ui::ImageView> imageView;

    void setWaypoint(const std::shared_ptr<OstraWaypoint>& value) { waypoint = value; }
    void setParentPopoverController(const std::shared_ptr<ui::PopoverController>& popover) {
        parentPopoverController = popover;
    }
    void loadView() override;
    void configInputView() override;
    void updateUI() override;
    void onSend() override;
    void onDismiss() override;
    // Photo, text and buttons are taller than the popover: the buttons come
    // into view, the photo's top scrolls away.
    void viewDidAppear(bool animated) override;
    // The popover makes room for the keyboard itself.
    void keyboardWillShow(const core::Notification&) override {}
    void keyboardDidShow(const core::Notification& notification) override;
    void keyboardWillHide(const core::Notification& notification) override;

protected:
    bool hasPhotoArea() const override { return false; }

private:
    bool textMoved_ = false;
};

namespace padshare {
// Dismisses `popover` (animated) and asks its delegate to hide its cover view.
void closeSharePopover(const std::shared_ptr<ui::PopoverController>& popover);
}  // namespace padshare
