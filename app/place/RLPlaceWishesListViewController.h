#pragma once
// The users who have been to a place and those who want to go there, on two
// tabs, page by page ("tinysites/v2/sites/<type>/<id>/have_been_to/list/"
// and ".../wish_to_go/list/", "?start=" the number of users the tab holds),
// with the signed-in user's own been-here or want-to-go button for the
// place in the navigation bar (the home button stays while nobody is signed
// in). A tap on a user opens the profile ("RLUserViewController", key
// "userInfo"; a placeholder while it is not registered).
//
// Request tags: 0 / 1 the been-here / want-to-go tab's first page, 2 / 3
// its later pages, 7 / 6 the reload of the been-here / want-to-go tab after
// the user's own change. Every load cancels the screen's running requests
// first, so one page request runs at a time. The place's identifier (a
// country's code) goes into the path as one escaped segment; a place
// without a usable one loads nothing and shows its empty tab.
//
// Each tab keeps its users, its more flag and its scroll position (never
// above -4) while the screen lives. Bad answers (not objects, "items"
// missing or holding non-users) give the users that parse; a failed page
// keeps the users held; a failed own mark changes nothing.
//
// Opened by name with "place" (or "placeType" and "placeId", a number or a
// country code) and "tab" (0 been-here, 1 want-to-go); showPlace pushes it.
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/place/PlaceListSupport.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/OstraSwipeCell.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class OstraPlace;
class OstraUserInfo;

class RLPlaceWishesListViewController : public OstraViewControllerBase,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public OstraSwipeCellDelegate {
public:
    static constexpr const char* kClassName = "RLPlaceWishesListViewController";
    static constexpr const char* kNibName = "RLPlaceWishesListView";
    static constexpr const char* kUserRowIdentifier = "wisheslistcell";
    static constexpr int kBeenToTab = 0;
    static constexpr int kWantToGoTab = 1;
    static constexpr int kBeenFirstTag = 0, kWishFirstTag = 1, kBeenMoreTag = 2, kWishMoreTag = 3;
    static constexpr int kWishReloadTag = 6, kBeenReloadTag = 7;
    static constexpr double kTabStripHeight = 44;
    static constexpr double kEmptyRowHeight = 40;
    static constexpr double kTopOffsetLimit = -4;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPlaceWishesListViewController> initWithDefaultView();
    // The nib and the class by name (once per process).
    static void registerClass();
    // Keeps the place and pushes the screen, animated.
    void showPlace(const std::shared_ptr<OstraPlace>& place);
    void switchToBeenTo();
    void switchToWantToGo();

    std::shared_ptr<OstraPlace> place;
    // "placeType" and "placeId" of a screen opened by name.
    PlaceLists::PlaceKeys openKeys;
    int tabIndex = kBeenToTab;
    std::optional<std::vector<std::shared_ptr<OstraUserInfo>>> beenToList, wantToGoList;
    bool moreBeenTo = false, moreWantToGo = false;
    ui::Point beenToTableOffset, wantToGoTableOffset;
    bool afterLoadingModel = false;
    bool shouldResetTableOffset = false;
    std::shared_ptr<OstraMoreCell> moreCell;

    // Outlets of the nib.
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::View> tab;
    std::shared_ptr<ui::Button> beenToBtn, wantToGoBtn;
    std::shared_ptr<ui::Label> beenToTextLabel, beenToNumLabel, wantToGoTextLabel, wantToGoNumLabel;
    // The user's own buttons for the navigation bar.
    std::shared_ptr<ui::Button> beenBtn, wishBtn;

    // The current tab's list (nullptr while it holds none) and more flag.
    const std::optional<std::vector<std::shared_ptr<OstraUserInfo>>>& currentList() const;
    bool currentMore() const { return tabIndex == kWantToGoTab ? moreWantToGo : moreBeenTo; }
    size_t currentCount() const;
    // The path of a tab's page from `start`; nullopt without a usable identifier.
    std::optional<std::string> pagePath(int tab, size_t start) const;

    void updateNavigationRightButton();
    void doClickWishButton();
    void doClickBeenButton();
    void loadModelByBeenOrCancel();
    void loadModelByWishOrUnwish();

    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    void tableViewCellAction(OstraSwipeCell&) override {}
    std::optional<bool> tableViewCellShouldEdit(OstraSwipeCell&) override { return false; }
    void tableViewCellEnterEdit(OstraSwipeCell&) override {}

private:
    // Starts a GET of the tab's page from `start` with `tag`, after cancelling
    // every request of the screen; false (nothing sent) without a path.
    bool requestPage(int tab, size_t start, int tag);
    void switchTab(int tab);
    void renderTabButtons();
    void setNumbers();
};
