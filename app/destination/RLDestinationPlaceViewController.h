#pragma once
// The page of a country, province or city (a scene of
// "RLDestinationStoryboard"): a stretching cover photo under a grid of a
// header (name, visits, wishes, photos), the tool buttons and the place's
// hottest sub-places with a "more" footer, and a floating toolbar (back, a
// title that fades in while scrolling, want-to-go). The content is the
// place-details answer (RLDestinationList::destinationPlaceDetail), which
// may come twice (stored, then fresh): each answer replaces the sections and
// the place. A failure shows its message and keeps the page.
//
// The page takes its place under "place" or "data" (showWithPlace hands it
// over under "data"). Before the first answer the want-to-go button hides.
//
// Scrolling (y the grid's vertical offset): above 159 the title is the
// place's name and toolbar and title fade in over 64 points, at 223 and
// beyond the toolbar is opaque, at 0 and above the title empties and the
// toolbar is clear; pulled down the cover grows to 223 - y, and a drag
// released below -80 opens the photo wall. The header's texts fade out
// before they reach the toolbar, so none is drawn under it; a want-to-go
// mark moves the header's count. Shown again after a screen above it (the
// users list, a point of interest's review), the page redraws at once and
// reads the place afresh, so its counts are those the user just changed.
//
// Taps: the header opens the photo wall; a tool opens the route list (6),
// a place's trips (3), its points of interest (2) or, with a usable "url",
// the in-app browser (others); a hot place opens its point-of-interest page
// or its place page (countries and route maps too, as places); the "more"
// footer opens the points of interest (sights) or the cities. Screens of
// other folders open by class name (a titled placeholder for one not registered).
// Want-to-go asks a signed-out user to sign in and sends nothing.
//
// Analytics: "目的地 - 国家/城市页面点击" with the labels of
// trackPlaceLabel (1 to 10). Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/destination/RLDestinationList.h"
#include "app/destination/RLDestinationPlacePageCells.h"
#include "app/destination/RLDestinationPlaceViewLayout.h"
#include "app/shell/RLCollectionViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class ScrollView;
}  // namespace ui
class OstraPlace;

class RLDestinationPlaceViewController : public RLCollectionViewController,
                                         public RLDestinationPlaceLayoutDelegate,
                                         public RLDestinationPlaceFooterOwner {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    // The class, its keys ("place", "data"), its scene and its segues.
    // Registers again after a test put a stand-in under the name.
    static void registerClass();

    static constexpr double kCoverHeight = 223;
    static constexpr double kTitleFadeStart = 159;
    static constexpr double kTitleFadeLength = 64;
    static constexpr double kPhotoWallPull = -80;

    // ---- Making ----
    static std::shared_ptr<RLDestinationPlaceViewController> create();
    // The screen class name of a page type for a place: 1 this page, 2 the
    // point-of-interest tab list, 3 a place's trips, 4, 5, 7, 8 the in-app
    // browser, 6 the route list, 1001 the photo wall; nullopt for others.
    static std::optional<std::string> classForType(int pageType);
    // A point-of-interest page for a sight or point of interest, else a
    // place page; given the place under "data" and pushed, animated, on
    // `from`'s navigation controller. The new screen, or nullptr when there
    // is no place, no stack, or no screen could be made.
    static std::shared_ptr<ui::ViewController> showWithPlace(const std::shared_ptr<OstraPlace>& place,
                                                             const std::shared_ptr<ui::ViewController>& from);

    // ---- State ----
    std::shared_ptr<OstraPlace> place;
    void setData(const std::shared_ptr<OstraPlace>& data) { place = data; }
    std::vector<RLDestinationSection> placeArray;
    bool loaded() const { return loaded_; }
    // The type a runner's "placeId" key makes its place of (key "placeType", 3 by default).
    int keyedPlaceType = 3;

    // ---- Views ----
    std::weak_ptr<ui::View> bgToolbar;
    std::weak_ptr<ui::Button> btnBack;
    std::weak_ptr<ui::Button> btnBookmark;
    std::weak_ptr<ui::Button> btnShare;
    std::weak_ptr<ui::Label> lblTitle;
    std::weak_ptr<ui::View> coverView;
    std::weak_ptr<ui::ScrollView> coverScrollView;
    std::weak_ptr<ui::ImageView> imgPlaceCover;
    std::shared_ptr<ui::LayoutConstraint> coverViewHeightConstraint;
    std::shared_ptr<ui::LayoutConstraint> titleViewTopConstraint;
    std::shared_ptr<ui::LayoutConstraint> scrollViewTopConstraint;

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configUI() override;
    void loadData() override;
    // Reads the place again from the network alone and shows it; a failure
    // keeps the page as it is.
    void refreshCounts();
    void updateUI() override;
    void updateCoverUI();
    void updateBookmarkButtonUI();
    void updateToolbarBackgroundViewOffsets();
    void updateCoverView();
    // The header item while it is on screen (nullptr otherwise).
    std::shared_ptr<RLDestinationPlaceHeaderCell> visibleHeader() const;
    // Fades the header's texts (`header`, else the one on screen) as they
    // near the toolbar's lower edge.
    void keepHeaderClearOfBar(std::shared_ptr<RLDestinationPlaceHeaderCell> header = nullptr);
    void onBookmark();
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    // ---- Content ----
    const RLDestinationSection* sectionAt(int section) const;
    ui::Value dataOfIndexPath(const ui::IndexPath& indexPath) const;
    // The cell class of a section type (0 header, 1 tool, 2 place or point
    // of interest); empty for any other.
    std::string itemClassForType(int type, const ui::IndexPath& indexPath) const;
    ui::Size itemSizeAtIndexPath(const ui::IndexPath& indexPath) const;
    // The index of the last tools section, or kNoSection.
    int sectionForSeparator() const;
    // The screen a tap on an item opens (nullopt: none).
    std::optional<std::string> itemNextViewControllerClassForType(int type, const ui::IndexPath& indexPath) const;
    void actionForClass(const std::optional<std::string>& className, const ui::Value& item);
    void didSelectFooterAtIndexPath(const ui::IndexPath& indexPath) override;
    // Analytics label of a tool type (1 to 8; other types send nothing).
    void trackPlaceToolbarButtonType(int type);
    void trackEvent(int event, const ui::Value& data) override;
    // The label of an event number 1 to 10; nullptr for others.
    static const char* trackPlaceLabel(int event);

    // ---- Grid ----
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
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                         int section) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView& view,
                                                              ui::CollectionViewLayout& layout, int section) override;
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& view,
                                                                   ui::CollectionViewLayout& layout,
                                                                   int section) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;
    std::optional<ui::Size> referenceSizeForFooterInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;
    int sectionForDecorationViewOfKind(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                       const std::string& kind) override;
    void scrollViewDidScroll(ui::ScrollView& view) override;
    void scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) override;

private:
    // Performs `identifier` when `screen` is registered, else pushes its
    // titled placeholder.
    void openSegue(const std::string& identifier, const ui::Value& sender, const std::string& screen,
                   const std::string& title);
    // Cover height (pulled down: 223 - y), the cover scroll view's offset and the photo's frame for y.
    void layoutCover(double y);
    bool loaded_ = false;
    bool shownBefore_ = false;
};
