#pragma once
// The page of one point of interest: a stretching cover (photo count and
// English name) under a table of the point's header row, basic
// information, reviews and nearby points, a floating toolbar (back, a title
// that fades in, want-to-go), a floating write-review button, and the ways
// into the review list, the editor, the place map, the description page,
// the photo wall and the nearby list. The content is the detail answer
// (RLDestinationList::destinationPOI), which may come twice (stored, then
// fresh): each answer replaces the point and the sections. A failure shows
// its message and keeps the page as it was.
//
// Rows: the kind comes from the section type and the row (last content row
// without its separator line, the "more" footer last). A nearby row is a
// single row for one point and a double row for a pair, whatever the
// point's nearby count says.
//
// Telephone: the numbers of the text (separated by "," or "，") are offered
// in a sheet when there are several; the one chosen is dialled with only
// its digits, "*", "#" and "," in the "tel:" address.
//
// Writing a review: the header row's button (whether or not the point has
// reviews) and the floating one open the editor; back from it, the page
// loads the point again so a saved review shows.
//
// Opened by name with "poi" or "data" (an OstraPOI, or a sight of type 4,
// asked for under its own type; anything else is not requested), or "poiId"
// for the runner. The screens of other folders open by class name (a
// titled placeholder for one not registered). Analytics codes 1 to 8 of
// trackEvent. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/destination/RLDestinationList.h"
#include "app/shell/RLTableViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraPlace;
class OstraPOI;

class RLDestinationPOIViewController : public RLTableViewController {
public:
    static constexpr const char* kClassName = "RLDestinationPOIViewController";
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    std::string className() const override { return kClassName; }
    static void registerClass();
    static std::shared_ptr<RLDestinationPOIViewController> create();
    // The screen of a page type of a point of interest: 1 and 1003 this
    // page, 2 the tab list of points, 1001 the photo wall, 1002 the review
    // list; nullopt for any other.
    static std::optional<std::string> classForType(int pageType);

    static constexpr double kCoverHeight = 183;
    static constexpr double kTitleFadeStart = 119;
    static constexpr double kTitleFadeLength = 64;
    static constexpr double kPhotoWallPull = -80;
    static constexpr double kNearbyRowHeight = 153;
    static constexpr double kFooterHeightLast = 60;
    static constexpr double kFooterHeight = 85;
    static constexpr double kSectionHeaderHeight = 33;
    static constexpr double kContentHeightTrim = 70;

    enum class RowKind { None, Info, BasicInfoLine, BasicInfo, ReviewLine, Review, NearbySingle, NearbyDouble, Footer };
    static const char* classNameOf(RowKind kind);

    // ---- State ----
    std::shared_ptr<OstraPOI> poi;
    std::weak_ptr<OstraPOI> data;
    void setPoi(const std::shared_ptr<OstraPOI>& value) { poi = value; }
    // A point, or a sight (a place of type 4) shown as one; other places are kept out.
    void setData(const std::shared_ptr<OstraPlace>& value);
    std::vector<RLDestinationSection> poiDetailArray;
    std::shared_ptr<OstraPOI> childrenPOI;
    bool hasActivity = false;
    bool isLoaded = false;
    // Set while the review editor it opened is up: back on screen, the page asks again so
    // a saved review shows.
    bool reloadOnReturn = false;

    // ---- Views ----
    std::weak_ptr<ui::Button> btnBookmark;
    std::weak_ptr<ui::Label> lblTitle;
    std::weak_ptr<ui::Label> lblWayPointCount;
    std::weak_ptr<ui::Label> lblPOINameEN;
    std::weak_ptr<ui::Button> btnWriteReview;
    std::weak_ptr<ui::ImageView> imgPOICover;
    std::weak_ptr<ui::View> bgToolbar;
    std::weak_ptr<ui::View> coverView;
    // The cover's top and height (y below 0 stretches it).
    double coverViewY() const { return coverY_; }
    double coverViewHeight() const { return coverHeight_; }

    // ---- Content ----
    const RLDestinationSection* sectionAt(int section) const;
    ui::Value itemAt(const ui::IndexPath& indexPath) const;
    RowKind itemClassForType(int type, const ui::IndexPath& indexPath) const;
    RowKind kindAt(const ui::IndexPath& indexPath) const;

    // ---- Actions ----
    void back() { onBack(); }
    void onBookmark();
    void tapCoverRecognizerHandler();
    void onWriteReview(int senderTag);
    void makePhoneCall(const std::string& text);
    void callNumber(const std::string& number);
    // The numbers of a telephone text: every "，" counts as ",", empty parts dropped.
    static std::vector<std::string> phoneNumbers(const std::string& text);
    // What goes after "tel://": the digits, "*", "#" and "," of `number`.
    static std::string dialString(const std::string& number);
    void trackEvent(int event, const ui::Value& data) override;
    // Shows or hides the write-review button for what is visible now.
    void updateWriteReviewButton();

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void configUI() override;
    void loadData() override;
    void updateUI() override;
    void updateCoverUI();

    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& view) override;
    void scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) override;

private:
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void layoutCover(double y);
    void updateToolbar(double y);
    double coverY_ = 0;
    double coverHeight_ = kCoverHeight;
};
