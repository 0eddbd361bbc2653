#pragma once
// The destination tab, the phone's second tab: the destination home
// (RLDestinationList::destinations) as a grid of places in titled sections
// under a title bar with the search field and the nearby / cancel button.
//
// Taps: a place opens the point-of-interest page ("RLSeguePOI", key "poi")
// when it is a sight or point of interest, else the place page
// ("RLSeguePlace", key "place"); a header whose element has "more" opens the
// places list ("RLPushSegueHomeToPlaces": `placesTitle`, `placesIdentifier`),
// one without does nothing; the button opens the near-me screen
// ("RLDestinationSegueNearby"), or in its cancel state closes the search.
// Destinations of other folders open by class name; while one is not
// registered its titled placeholder opens instead.
//
// Search: editing the field slides the rank overlay
// (RLDestinationRankViewController, given the last "search_data") down below
// the title bar and turns the button into "Cancel"; return with text opens
// the destination search (the overlay stays), return without text or Cancel
// closes both and puts the button's nearby image back. The button is named
// for what it does (the near-me screen's title "DEST_MYNEARBY", or "CANCEL"
// while it cancels), in the app's language. Each time the
// tab shows again (back from the results, from a place the overlay opened,
// from another tab) the field is empty unless it is being typed in.
//
// Each answer (stored, then fresh) replaces the grid and the ranks; a failure
// keeps them and shows the message as a toast, or, with nothing to show yet,
// puts a note over the grid with a retry (RLLoadFailureView); showing the
// tab again, or touching it again, asks again after a failure.
//
// Analytics: "目的地页面点击量" with the section title and {"_placeName"} on a
// place tap; "更多按钮点击-目的地页" with the section title on a "more" header.
//
// A scene of "RLDestinationStoryboard" made by create(); main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/destination/RLDestinationList.h"
#include "app/destination/RLDestinationPlaceCell.h"
#include "app/shell/RLCollectionViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class LayoutConstraint;
}  // namespace ui

// The root view: while the overlay shows it claims every point.
class RLLoadFailureView;

class RLDestinationView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "RLDestinationView"; }
    bool rankViewVisible = false;
    bool pointInside(ui::Point point, const ui::Event* event) const override;
};

class RLDestinationViewController : public RLCollectionViewController,
                                    public RLDestinationPlaceHeaderOwner,
                                    public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLDestinationViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static void registerScene();

    enum class Event { PlaceTapped = 1, HeaderTapped = 2 };
    // The button's widths in an English interface.
    static constexpr double kCancelWidth = 82;
    static constexpr double kNearbyWidth = 40;
    static constexpr double kTitleBarHeight = 64;
    // The button's name while it opens the near-me screen; while it cancels, "CANCEL".
    static constexpr const char* kNearbyLabelKey = "DEST_MYNEARBY";

    // ---- State ----
    std::vector<RLDestinationElement> destinations;
    Json ranks = Json::array();
    std::shared_ptr<ui::ViewController> rankVC;
    std::weak_ptr<ui::TextField> searchField;
    std::weak_ptr<ui::Button> searchButton;
    std::shared_ptr<ui::View> rankContainerView();
    std::shared_ptr<RLDestinationView> destinationView() const;

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void configUI() override;
    void loadData() override;
    void updateUI() override;
    void viewWillAppear(bool animated) override;
    void viewDidShown() override;
    // Over the grid while nothing could be loaded.
    std::shared_ptr<RLLoadFailureView> loadFailureView;
    bool loadFailed() const { return loadFailed_; }
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    void trackEvent(int event, const ui::Value& data) override;

    // ---- Actions ----
    void onNearby();
    void onSectionHeader(const ui::IndexPath& indexPath) override;
    void configUISearch();
    void showSearchRankView();
    void hideSearchRankViewAnimated(bool animated);
    void showCityRankViewAnimated(bool animated);
    void hideCityRankViewAnimated(bool animated);
    void showCancelButton();
    void hideCancelButtonAnimated(bool animated);
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // ---- Grid ----
    const RLDestinationElement* elementAt(int section) const;
    int numberOfSectionsInCollectionView(ui::CollectionView& view) override;
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                   const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                         int section) override;

private:
    // Runs `identifier` when its destination class is registered, else
    // pushes that class's titled placeholder.
    void openSegue(const std::string& identifier, const ui::Value& sender, const std::string& screen,
                   const std::string& title);
    std::shared_ptr<ui::View> rankContainer_;
    std::weak_ptr<ui::View> titleBar_;

private:
    // The network tried again (the user asked) and the grid loaded again.
    void retryAfterFailure();
    bool loadFailed_ = false;
};
