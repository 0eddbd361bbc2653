#pragma once
// The places a user wants to go to, page by page ("users/<id>/wish_to_go/
// ?start=" the number of places held): each an OstraWishCell with its
// parents (city, then country) joined by "·", 103.5 points high, and the
// 40-point load-more row while the server says there is more. A tap opens
// the place's page or, for a sight or point of interest, the
// point-of-interest page (DestinationOpening).
//
// Pages carry no request tag. The load-more row (tapped, or the list dragged
// past its end) asks for the next page once: while it loads it ignores
// further taps. A failed page stops the row and keeps the places; the
// screen base shows its network toast. Answers that are not objects, a
// missing "items" and entries that are no places give what could be read.
//
// Opened by name with "user" (or "userId", a user with only that id);
// showWithUser pushes it. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/ui/TableView.h"

class OstraPlace;
class OstraUserInfo;

class OstraWishListViewController : public OstraViewControllerBase,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public OstraMoreCellDelegate {
public:
    static constexpr const char* kClassName = "OstraWishListViewController";
    static constexpr const char* kNibName = "OstraWishListView";
    static constexpr const char* kRowIdentifier = "dsafjk;";
    static constexpr double kPlaceRowHeight = 103.5;
    using Entry = std::pair<std::shared_ptr<OstraPlace>, std::string>;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<OstraWishListViewController> initWithDefaultView();
    static std::shared_ptr<OstraWishListViewController> create() { return initWithDefaultView(); }
    // The nib and the class by name (once per process).
    static void registerClass();
    // Keeps the user and pushes the screen, animated.
    void showWithUser(const std::shared_ptr<OstraUserInfo>& user);

    // The parent text of one entry of "items": the names of its "city" and
    // "country" places (when present and places), joined by "·".
    static std::string parentNames(const Json& entry);

    std::shared_ptr<OstraUserInfo> user;
    // None until the first page arrived.
    std::optional<std::vector<Entry>> places;
    bool more = false;
    std::shared_ptr<OstraMoreCell> moreCell;
    std::shared_ptr<ui::TableView> table;

    size_t placeCount() const { return places ? places->size() : 0; }
    // The next page (loadModel).
    void loadMore();
    void moreCellDidTriggerLoadMore() override { loadMore(); }

    bool isModelLoaded() override { return places.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;

    void viewDidLoad() override;

    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
};
