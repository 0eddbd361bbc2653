#pragma once
// The phone screen that creates one waypoint (a photo or a text with a time,
// a time zone, a place, a point of interest, a privacy level and share
// flags) or edits one of a trip. It works on a private copy of the values;
// before Done only a few marks reach the waypoint: a time zone picked by
// hand, the once-only no-date hint mark (includesEXIFDate), the new-photo
// mark (imageUpdate) and the clearing of a linked stay when a point of
// interest is removed. Done checks the text, saves a new camera photo to
// the album (once, whatever happens after), makes sure the current trip is
// named, writes the values into the waypoint and hands a new one to the
// current trip or re-sorts and stores an edited one, and asks the uploader
// to check. Remove deletes the waypoint, on the server when it was uploaded.
//
// Opening: initWithDefaultView; optionally fastMode, useUserLocation,
// needSavePhotoToAlbum; then editWaypoint (or setWaypointWithAsset); then
// push. By name: "OstraWaypointEditingViewController" with the key
// "editWaypointWithTrip" (an OstraWaypointEditing value); without that key
// the screen opens a new text waypoint of the current trip.
//
// Photos: a new photo marks the waypoint "photo needs upload" (imageUpdate)
// when it is picked and again on Done; only a successful upload clears the
// mark. An existing photo waypoint whose picture cannot be read on the device
// says "PHOTO_MISSING" where its photo would be and stays a photo waypoint on
// Done (its stored files are left alone); only removing the photo makes it a
// text.
//
// Time: the stored date is kept on Done unless the user picked another one
// (the date sheet, a new photo), so an unchanged waypoint keeps its seconds.
// The linked stay id is kept in 64 bits (local ids pass 2^31).
//
// The screens it opens but does not own (naming sheet, date sheet, location
// picker, place search, stay editor, text editor, web sign-in) are made by
// name: see OstraWaypointEditingPickers.h. Its requests (tag 1 delete, tag 2
// share links) run through the screen base.
//
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/geo/Location.h"
#include "platform/graphics/Image.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

class DismissKeyboardView;
class OstraLocationMap;
class OstraPOI;
class OstraThumbailImageView;
class OstraTrip;
class OstraWaypoint;
namespace media {
class Asset;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class OstraWaypointEditingViewController : public OstraViewControllerBase,
                                           public ui::ImagePickerControllerDelegate,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public ui::TextViewDelegate,
                                           public RLTripEditCreateViewControllerDelegate,
                                           public OstraLocationPickerDelegate,
                                           public OstraDatePickerViewDelegate,
                                           public OstraSearchPOIDelegate,
                                           public outside::PhotoEditorDelegate {
public:
    static constexpr const char* kNibName = "OstraWaypointEditingView";
    static constexpr int kTextLimit = 500;
    // The counter shows from this many units left.
    static constexpr int kTextLimitShownFrom = 50;
    // Screens up to this tall scroll the table and keep remove in it.
    static constexpr double kSmallScreenHeight = 500;
    static constexpr int kTextViewTag = 777;
    // The text view's side padding; in fast mode (the view spans the card
    // from x 15) it puts the text at x 22, over the date row's.
    static constexpr double kTextPadding = 5, kFastTextPadding = 7;
    // The moved test of an edited waypoint, in degrees.
    static constexpr double kMovedDegrees = 0.001;
    static constexpr int kProgressTag = 1;
    enum RequestTag { kDeleteRequest = 1, kShareLinksRequest = 2 };
    enum AlertTag { kRemoveAlert = 1, kKeepLocationAlert = 4 };
    // Row heights of sections 0..4.
    static constexpr double kRowHeights[5] = {138, 59, 101, 48, 61};

    static std::shared_ptr<OstraWaypointEditingViewController> initWithDefaultView();
    // Builds the nib (the view tree and its outlets).
    static void registerNib();
    std::string className() const override { return "OstraWaypointEditingViewController"; }

    // ---- Opening ----
    virtual void editWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<OstraTrip>& trip);
    // Builds the waypoint from a library asset on a global queue (the
    // progress indicator with tag 1 meanwhile), then loads it on the main
    // loop, renders and calls `completion`.
    virtual void setWaypointWithAsset(const std::shared_ptr<media::Asset>& asset,
                                      std::optional<gfx::Image> refinedImage, const std::shared_ptr<OstraTrip>& trip,
                                      std::function<void()> completion);
    void setFastMode(bool value) { fastMode = value; }
    // Back to the values of initWithDefaultView (before editWaypoint).
    void resetEditingState();
    std::shared_ptr<ui::ViewController> properController() { return sharedAs<ui::ViewController>(); }

    // ---- Done, saving, removal ----
    virtual void doDone();
    void doDoneAfterLocated();
    void _doneWork();
    void savePhotoIfNeeded();
    void doRemove();
    void removeWaypoint();
    void waypointRemoved();
    void promptDelayedShare();
    void fetchDataSNS();
    void mgrPopupOK() override;
    void mgrPopupCancel() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void vBack() override;

    // ---- Text ----
    void textChanged(const std::string& text) { _waypointText = text; }
    std::string currentText();
    // The text view's text without the placeholder, runs of 3 or more line
    // feeds made two.
    std::string waypointText();
    void setWaypointText(const std::optional<std::string>& text);

    // ---- Privacy and share links ----
    void onPrivacy();
    void doSinaSwitch();
    void doTencentSwitch();

    // ---- Drawing ----
    void render();
    void renderPrivacy();
    void renderSNS();
    void renderPOI();
    void renderMap();
    void updateMapPinImage();
    // The date row: waypointDate as "yyyy-MM-dd HH:mm" in the editor's zone.
    std::string dateRowText() const;
    core::TimeZone shownTimeZone() const;
    // Sections of the table (4, or 5 with the remove row).
    int sectionCount() const;

    // ---- Pickers and sheets ----
    void doPhoto();
    void doText();
    void doDate();
    void doTimeZone();
    void doMap();
    // The place search of the category button tapped (sight 11, hotel 10,
    // restaurant 5, shop 6; any other sender searches every kind).
    void onPOI(const std::shared_ptr<ui::Button>& sender);
    [[nodiscard]] int categoryOfButton(const std::shared_ptr<ui::Button>& sender) const;
    void doClickPOI();
    void doRemovePOI();
    void answerKeepLocation(bool keep);
    void photo_doTakeSinglePhoto();
    void photo_doChooseSinglePhoto();
    void photo_doRefineSinglePhoto();
    void photo_doDeleteSinglePhoto();
    void singlePhotoTakenOrChosenAndRefined(const gfx::Image& image);
    // The camera's and the library's state changes (before the photo editor).
    void cameraPhotoPicked(const Json& metadata);
    void libraryPhotoPicked(const std::shared_ptr<media::Asset>& asset);
    // The photo editor's result becomes the editor's photo (state only).
    void applyRefinedPhoto(const gfx::Image& image);

    void datePickerViewPickDate(OstraDatePickerViewBase& view, core::Date date) override;
    void datePickerViewPickTimezone(OstraDatePickerViewBase& view, const core::TimeZone& zone) override;
    void locationPickerGetCoordinate(geo::Coordinate coordinate) override;
    void locationPickerRemoveCoordiateWithPOI() override;
    void didSelectPOI(const std::shared_ptr<OstraPOI>& poi) override;
    void didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) override;
    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                       const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void photoEditorFinishedWithImage(outside::PhotoEditor& editor, const gfx::Image& image) override;
    void photoEditorCanceled(outside::PhotoEditor& editor) override;

    // ---- Table, text view ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    void textViewDidChange(ui::TextView& view) override;

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void unload_and_dealoc() override;

    // ---- Editing state ----
    std::shared_ptr<OstraWaypoint> _waypoint;
    std::shared_ptr<OstraTrip> _trip;
    std::optional<gfx::Image> _waypointPhoto;
    std::optional<std::string> _waypointText;
    std::optional<core::TimeZone> _waypointTimeZone;
    core::Date waypointDate;
    // The user picked waypointDate (date sheet or a new photo); only then
    // does Done change the stored date.
    bool waypointDateChanged = false;
    geo::Coordinate _waypointCoordinate;
    std::optional<Json> photoMetadata;
    int64_t _waypointLinkSleepId = 0;
    bool _waypointSina = false;
    bool _waypointTencent = false;
    int _waypointPrivacy = 0;
    bool _waypointPrivacyChanged = false;
    std::shared_ptr<OstraPOI> _waypointPoi;
    bool needSavePhotoToAlbum = false;
    bool useUserLocation = false;
    bool fastMode = false;
    bool hasPhoto = false;
    // An existing photo waypoint whose picture cannot be read here.
    bool photoMissing = false;
    // The user picked a new photo (Done marks it for upload again).
    bool photoReplaced = false;
    bool photoHasCoordinate = false;
    bool waypointSaved = false;
    bool locationNeedCorrect = false;
    std::optional<geo::Location> locationGot;
    std::shared_ptr<ui::ImagePickerController> imagePickerController;
    // The source of the last picked photo (for the analytics label).
    bool lastPickFromCamera = false;

    // ---- Outlets ----
    std::shared_ptr<DismissKeyboardView> dismissKeyboardView;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::View> firstRow;
    std::shared_ptr<OstraThumbailImageView> photo;
    // Over the photo: "PHOTO_MISSING" while photoMissing.
    std::shared_ptr<ui::Label> photoMissingLabel;
    std::shared_ptr<ui::Button> photoButton;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::ImageView> editIcon;
    std::shared_ptr<ui::Label> textLimitLabel;
    std::shared_ptr<ui::Button> textButton;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Button> dateButton;
    std::shared_ptr<ui::Label> timezoneLabel;
    std::shared_ptr<ui::Button> timeZoneButton;
    std::shared_ptr<ui::View> noDateInfoCover;
    std::shared_ptr<ui::View> locationView;
    std::shared_ptr<OstraLocationMap> map;
    std::shared_ptr<ui::Button> mapButton;
    std::shared_ptr<ui::View> poiCatagoryView;
    std::shared_ptr<ui::Button> attractionBtn, hotelBtn, resturantBtn, shoppingBtn;
    std::shared_ptr<ui::View> poiView;
    std::shared_ptr<ui::ImageView> poiIcon;
    std::shared_ptr<ui::Label> poiName;
    std::shared_ptr<ui::Button> poiRemoveButton;
    std::shared_ptr<ui::View> privacyView;
    std::shared_ptr<ui::Button> privacyButton;
    std::shared_ptr<ui::Button> removeButtonInIphon5;
    std::shared_ptr<ui::Button> sinaButton, tencentButton;
    std::shared_ptr<ui::View> removeView;
    std::shared_ptr<ui::Button> removeButton;
    std::shared_ptr<OstraDatePickerViewBase> datePicker;

private:
    friend struct OstraWaypointEditingNib;
    bool isExistingWaypoint() const;
    bool isTripOfCurrentTrip() const;
    void buildNoDateHint();
    void showDateSheet(bool onTimeZoneList);
    void closeDateSheet();
    void trackEditorEvent(int type);
    void openSignIn(const std::string& network);
    bool firstAppearanceDone_ = false;
};
