#pragma once
// The tablet's place picker: a form sheet (434 x 593) holding a navigation
// stack whose first screen is the place search.
//
// RLPadAddPOINavigationController: the sheet. didSelectPlace dismisses it
// and, once the dismissal has ended, hands the place to finishBlock (unset:
// nobody hears). Closing without a place calls nothing.
//
// RLPadSearchPOIViewController: title, search field, six category tabs and a
// paged area of 354 x 425 pages (to the sheet's foot), one RLPadPOIListViewController per tab
// (types 11, 10, 5, 6, 21, 15). A list's page is added the first time its
// tab shows, and its first search starts then: at once with a centre, else
// after the device's first fix (or its failure). Switching tabs with a
// keyword searches the new tab with it; without one a list keeps what it
// showed. Return in the field searches the tab shown.
//
// RLPadPOIListViewController: rows of RLPadPOICell (50 high), then one last
// row: the load-more row while the server has more, else the new-place row
// (RLNewPOICellTableViewCell), whose button pushes RLPadAddNewPOIViewController
// with the keyword and the list's type. Answers that are not objects, or
// fail, keep the rows shown and toast; places without id or name are
// skipped.
//
// Opening it (the trip editor, the photo binder): makePicker, or the modal
// segue kSegueToPOIPicker with "finishBlock" set on the container and
// "trip"/"coordinate" on its first screen in prepareForSegue.
//
// Main thread only.
#include "app/pad/RLPadTripEditLinks.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/itineraryscreen/PoiSearchCells.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLNavigationController.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class OstraPOI;
class OstraTrip;
class RLPadPOIListViewController;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace pad {
// The modal segue the editor and the binder present the picker with.
inline constexpr const char* kSegueToPOIPicker = "RLPadModalSegueToPOIPicker";
inline constexpr const char* kPOIPickerScene = "RLPadAddPOINavigationController";
inline constexpr const char* kNewPOIScene = "RLPadAddNewPOIViewController";
// The segue's definition (to the picker scene of the trip-edit storyboard).
ui::SegueDefinition poiPickerSegue();
// A clear label of the picker's screens in the app font of `size`.
std::shared_ptr<ui::Label> poiLabel(const ui::Rect& frame, double size, bool bold, gfx::Color colour);
}  // namespace pad

class RLPadAddPOINavigationController : public RLNavigationController {
public:
    static constexpr const char* kClassName = "RLPadAddPOINavigationController";
    static constexpr ui::Size kSheetSize{434, 593};
    static constexpr double kCornerRadius = 8;
    // The shadow that sets the sheet off from the screen under it.
    static constexpr double kShadowOpacity = 0.35;
    static constexpr double kShadowRadius = 10;
    // One type with what the trip editor hands over, so the segue's value is taken.
    using FinishBlock = padedit::ChosenPlaceBlock;

    // A form sheet around `root`.
    static std::shared_ptr<RLPadAddPOINavigationController> create(const std::shared_ptr<ui::ViewController>& root);
    // The picker scene with its search screen, ready to present: `trip`
    // offers its places first, a valid `centre` searches around it at once.
    static std::shared_ptr<RLPadAddPOINavigationController> makePicker(std::shared_ptr<OstraTrip> trip,
                                                                       geo::Coordinate centre, FinishBlock finish);
    std::string className() const override { return kClassName; }

    FinishBlock finishBlock;
    void didSelectPlace(const std::shared_ptr<OstraPOI>& place);
    bool disablesAutomaticKeyboardDismissal() const override { return false; }
    // The sheet's frame and corners (the lists set them as they appear).
    void shapeSheet();
};

class RLPadSearchPOIViewController : public OstraViewControllerBase,
                                     public ui::TextFieldDelegate,
                                     public ui::ScrollViewDelegate,
                                     public RLModalPresentable {
public:
    static constexpr const char* kClassName = "RLPadSearchPOIViewController";
    static constexpr const char* kNibName = "RLPadSearchPOIView";
    static constexpr double kPageWidth = 354;
    // The pages start below the tabs and reach 16 points above the sheet's
    // bottom: no room under the list is left empty while its rows go on.
    static constexpr double kPagesTop = 152;
    static constexpr double kPagesBottomMargin = 16;
    static constexpr double kPageHeight = RLPadAddPOINavigationController::kSheetSize.height - kPagesTop - kPagesBottomMargin;
    static constexpr int kTabCount = 6;
    struct Tab {
        int type;
        const char* titleKey;
        const char* placeholderKey;
    };
    static const std::array<Tab, kTabCount>& tabs();
    // The tab of a place type (nullopt: none).
    static std::optional<int> indexOfType(int type);

    static std::shared_ptr<RLPadSearchPOIViewController> initWithDefaultView();
    static void registerClasses();
    std::string className() const override { return kClassName; }

    // ---- Set by the opener before the view loads ----
    std::shared_ptr<OstraTrip> trip;
    geo::Coordinate coordinate = geo::kCoordinateInvalid;

    // ---- State ----
    int selectedIndex = 0;
    int toSelectedIndex = 0;
    const std::vector<std::shared_ptr<RLPadPOIListViewController>>& lists() const { return lists_; }

    // ---- Outlets ----
    std::shared_ptr<ui::Label> titleView;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextField> txtSearchBar;
    std::shared_ptr<ui::ImageView> arrow;
    std::shared_ptr<ui::View> tabView;
    std::shared_ptr<ui::Button> btnViewPoint, btnHotel, btnFood, btnShop, btnAcitivy, btnTraffic;
    // The selected tab's background (its x follows the selected button).
    std::shared_ptr<ui::View> tabBackground;
    std::shared_ptr<ui::Button> closeButton;

    // ---- Operations ----
    void loadChildViewControllers();
    void setSelectedIndex(int index, bool animated);
    void addChildviewWithIndex(int index);
    void scrollToChild(int index, bool animated);
    // `value` is a place type when `tapped`, else a tab index.
    void updateUI(int value, bool tapped);
    void startSearch(const std::string& text);
    void tabButtonClick(const std::shared_ptr<ui::Button>& sender);
    void closeBtnClick();

    // ---- Hooks ----
    void viewDidLoad() override;
    bool disablesAutomaticKeyboardDismissal() const override { return false; }
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    // Presents this screen in a picker sheet of its own (the runner's --open).
    void presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter) override;

    // Every tab title in one size, the largest at which all six fit.
    void fitTabTitles();

private:
    void pageEnded();
    std::vector<std::shared_ptr<RLPadPOIListViewController>> lists_;
};

class RLPadPOIListViewController : public OstraSearchPOIViewController, public NewPOICellSelectDelegate {
public:
    static constexpr const char* kClassName = "RLPadPOIListViewController";
    static constexpr double kRowHeight = 50;
    static constexpr const char* kCellIdentifier = "RLPadPOICell";
    static constexpr const char* kNewCellIdentifier = "RLNewPOICell";

    static std::shared_ptr<RLPadPOIListViewController> initWithDefaultView();
    std::string className() const override { return kClassName; }
    // Whether the next list shown brings up the progress overlay (set when
    // a list is made, cleared by the first one shown).
    static bool showsProgressOnNextAppearance();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    int numberOfSectionsInTableView(ui::TableView& table) override;
    // The new-place row's button.
    void selectBtn() override;
    // The rows shown: those of the last answer that could be read (a bad
    // answer or a failure keeps them while the search starts afresh).
    const std::vector<std::shared_ptr<OstraPOI>>& shownPlaces() const { return shown_; }
    bool showsMore() const { return shownMore_; }

protected:
    bool acceptsPoi(const OstraPOI& poi) const override;

private:
    int rowCount() const { return static_cast<int>(shown_.size()); }
    std::vector<std::shared_ptr<OstraPOI>> shown_;
    std::string shownKey_;
    bool hasShown_ = false;
    bool shownMore_ = false;
};

class RLPadPOICell : public ui::TableViewCell {
public:
    explicit RLPadPOICell(std::string reuseIdentifier);
    static std::shared_ptr<RLPadPOICell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "RLPadPOICell"; }
    // The address, unless missing, empty or "<null>"; else the names of
    // the larger places holding it.
    static std::string descriptionOf(const std::shared_ptr<OstraPOI>& poi);

    void setPoi(const std::shared_ptr<OstraPOI>& poi);
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<OstraPOI> poi;

private:
    void build();
};
