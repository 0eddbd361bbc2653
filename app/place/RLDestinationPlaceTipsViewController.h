#pragma once
// The tips users wrote about one place (a country, city, sight or point of
// interest), one page at a time, filtered by one tag (2 = all): a row of
// tag buttons in the table header, one RLTipCell per tip, the paging footer
// (RLPaginator) and a floating add button. A signed-in user adds a tip
// (segue "RLNewTip") and edits their own by tapping it ("RLEditTip"); after
// a save the list reloads at the page that holds the tip, filtered by its
// one tag (2 for none or several, -1 for one own tag); after the last tip
// is removed it reloads the first page of every tip.
//
// Requests (older stack, no alert): "destination/place/<type>/<id>/tips/
// ?start=<cursor>" or ".../tips/?tip_id=<id>", each followed by
// "&tag_id=<filter>" unless the filter is 2; the identifier (a country's
// code) is one escaped path segment, and a place without a usable one asks
// for nothing. Only the latest request counts: a filter change cancels the
// running one and an answer that was superseded meanwhile is dropped. A
// failed first or tip-id page keeps the tips shown and toasts the answer's
// "prompt"; a failed next page ends the footer's loading (a drag asks
// again). Bad answers ("tips" or "tags" missing or holding non-objects)
// give what parses; a "next_start" that is missing, null or "<null>" ends
// paging.
//
// The scene "RLDestinationPlaceTipsViewController" of
// "RLDestinationStoryboard"; opened by name with "place" (or "placeType" and
// "placeId", a number or a country code) and optionally "tipId". Main loop
// only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/place/PlaceListSupport.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLTabBarController.h"
#include "app/widgets/RLPaginator.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
}  // namespace ui
class OstraPlace;
class OstraTrip;
class RLReview;
class RLTipTag;
class RLTipTagsView;

// The sender of "RLNewTip" for a tip of a trip's latest point of interest.
struct RLNewTipForTrip {
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<ui::ViewController> controller;
};

// A parent screen that hands the list a tip id to open at.
class RLPlaceTipsParams {
public:
    virtual ~RLPlaceTipsParams() = default;
    virtual std::optional<std::string> params() const = 0;
};

class RLDestinationPlaceTipsViewController : public OstraViewControllerBase,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate,
                                             public RLPaginatorDelegate,
                                             public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceTipsViewController";
    static constexpr const char* kStoryboardName = "RLDestinationStoryboard";
    static constexpr const char* kNewTipSegue = "RLNewTip";
    static constexpr const char* kEditTipSegue = "RLEditTip";
    static constexpr int kAllTips = 2;
    static constexpr int kOwnTags = -1;
    static constexpr double kHeaderTop = 15;
    static constexpr double kSectionHeaderHeight = 3;
    // A drag down by this much hides the add button.
    static constexpr int kHideAddButtonDistance = 11;
    // A drag up by this much shows it even when the list will not glide on.
    static constexpr int kShowAddButtonDistance = 100;

    std::string className() const override { return kClassName; }
    // The scene of the storyboard (the classes registered on first use).
    static std::shared_ptr<RLDestinationPlaceTipsViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    PlaceLists::PlaceKeys openKeys;
    // A tip id to open at, handed over by name ("tipId").
    std::optional<std::string> wantedTipId;

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<RLTipTagsView> tagHeader;
    std::shared_ptr<ui::View> tableHeader;
    std::shared_ptr<RLPaginator> paginator;
    std::shared_ptr<ui::Button> addbutton;

    std::optional<std::vector<std::shared_ptr<RLReview>>> tips;
    std::vector<std::shared_ptr<RLTipTag>> tags;
    int selectedTagType = kAllTips;
    uint64_t moreDataIndex = 0;
    bool shouldHideTagsHeader = true;
    ui::Point tableoffset;
    bool scrollToPosition = false;
    int lastContentOffset = 0;

    void selectType(int type);
    void selectType(int type, uint64_t wantId);
    // The path (relative to the API base) of the next page, or of the page
    // holding `tipId`; nullopt when the place has no usable identifier.
    std::optional<std::string> urlForLoadingModel(std::optional<uint64_t> tipId = std::nullopt) const;
    // "next_start": missing, null and "<null>" give 0.
    static uint64_t moreDataIndexFromJSON(const Json* value);
    bool hasMoreData() const { return moreDataIndex != 0; }
    size_t tipCount() const { return tips ? tips->size() : 0; }

    // The filter a saved tip sets: its one built-in tag's type, -1 for one
    // own tag, 2 for none or several.
    static int filterForSavedTip(const RLReview& tip);
    // What the editor calls after a save and after a removal.
    void reselect(const std::shared_ptr<RLReview>& tip);
    void remove(const std::shared_ptr<RLReview>& tip);

    void loadModelMore();
    void modelLoadFailed();
    void updateUI();
    void showTagsHeader();
    void hideTagsHeader();
    void addNewTip();
    void addNewTipForTrip(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<ui::ViewController>& previous);
    void scrollViewSrollToTop() override;
    static int destType() { return 3; }

    bool isModelLoaded() override { return tips.has_value(); }
    void loadModel() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void paginatorTriggeredLoadNext() override { loadModelMore(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    enum class PageKind { First, TipId, Next };
    // Starts the request of one page; answers of earlier requests are
    // dropped from now on. False (nothing sent) without a path.
    bool startPage(PageKind kind, std::optional<uint64_t> tipId);
    // Reads "tips", "tags" and "next_start" of a first or tip-id page.
    void readFirstPage(const Json& answer);
    void appendTips(const Json& answer);
    // Whether the last row's bottom lies above the add button's top.
    bool lastRowAboveAddButton();
    // The parent's tip id to open at, once.
    std::optional<std::string> handedTipId() const;

    uint64_t generation_ = 0;
};
