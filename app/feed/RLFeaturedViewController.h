#pragma once
// The featured page, the phone's first tab: the featured answer
// (RLFeaturedList) as one pull-to-refresh grid, a section per element in the
// server's order, each under a title header (none for banners) with one
// cell per item. A failed load shows the message and keeps the sections.
//
// Taps by element type (RLFeaturedTypeInfo): an item opens its trip page,
// photo screen, profile or web page (products, topics, clubs by their
// "url"); a header opens the type's list (trips, photos, recommended users
// when signed in, else the sign-in prompt) or the web page of its "url".
// A header's "url" goes only to the web page; a list screen gets none. An
// element of an unknown type draws its header and no items. Banners open
// their link through RLWebViewController::openURL. A trip's avatar opens
// the author's profile. Screens of other folders open by class name
// (placeholders until registered).
//
// Analytics: "推荐页滑动" "(section:%ld,row:%ld)" {"title"} per cell shown,
// "按钮点击-推荐页面" with the section's title after a header opened its
// screen, "点击顶部广告" "%ld" after a banner tap.
//
// The search (RLFeaturedViewController+Search.cpp): the bar's magnifier
// opens a search field in place of the logo and the city-rank overlay
// below the bar ("RLDestinationRankViewController" by name, handed the last
// loaded "search_data"); return with text opens the destination search
// ("RLDestinationSearchViewController", key "search"); return without text
// or the button again closes both; leaving the screen closes both at once.
// The screen owns the field while it is off the bar. A screen pushed over
// the open search by anything but its own return (a link, an opened push)
// takes the field off the shared bar too, but what was typed is kept: back
// on this screen, the field and the overlay show again with it, being typed
// into as it was left.
//
// A scene of "RLFeaturedStoryboard" made by create(); main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/RLFeaturedCells.h"
#include "app/feed/RLFeaturedCollectionViewLayout.h"
#include "app/feed/RLFeaturedList.h"
#include "app/shell/RLRefreshCollectionViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
}

// The root view: while the overlay shows it claims every point, so touches
// reach the overlay where it reaches past the view's bounds.
class RLFeaturedView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<RLFeaturedView> create(const ui::Rect& frame) { return std::make_shared<RLFeaturedView>(frame); }
    std::string className() const override { return "RLFeaturedView"; }
    bool rankViewVisible = false;
    bool pointInside(ui::Point point, const ui::Event* event) const override;
};

// What an element type is drawn with and opens.
struct RLFeaturedTypeInfo {
    const char* cellClass = nullptr;   // none: no items drawn
    const char* itemScreen = nullptr;  // by class name
    const char* headerScreen = nullptr;
    // The header screen takes the element's "url".
    bool headerTakesUrl = true;
    static RLFeaturedTypeInfo forType(int type);
};

class RLFeaturedViewController : public RLRefreshCollectionViewController,
                                 public RLFeaturedCellActions,
                                 public RLFeaturedLayoutDelegate,
                                 public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLFeaturedViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLFeaturedStoryboard"; }
    static void registerScene();

    enum class Event { CellShown = 1, HeaderOpened = 2, BannerTapped = 3 };

    // ---- State ----
    std::optional<std::vector<RLFeaturedElement>> features;
    Json ranks;
    std::shared_ptr<ui::ViewController> rankVC;
    std::shared_ptr<ui::TextField> searchField;  // owned here, on the bar only while open
    std::weak_ptr<ui::Button> searchButton;
    std::weak_ptr<ui::View> logoView;
    std::shared_ptr<ui::View> rankContainerView;
    std::shared_ptr<RLFeaturedView> featuredView() const;

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configUI() override;
    void loadData() override;
    void updateUI() override;

    // ---- Lookups ----
    const RLFeaturedElement* elementAt(int section) const;
    int typeOfSection(int section) const;
    // Whether the section is drawn: a type without a cell class has
    // neither items nor a header.
    bool drawsSection(int section) const;
    std::vector<int> sectionsForType(int type) const;
    const ui::Value* dataAtIndexPath(const ui::IndexPath& indexPath) const;

    // ---- Actions ----
    void collectionViewDidSelectHeaderAtIndexPath(const ui::IndexPath& indexPath);
    void onSectionHeader(const ui::IndexPath& indexPath) override;
    void onBanners(const RLFeaturedCarousel& carousel, int index) override;
    void onUser(const std::shared_ptr<OstraTrip>& trip) override;
    // Reloads the user sections that show items, so follows made elsewhere show.
    void updateUIUser();
    void trackFeaturedEvent(Event event, const ui::IndexPath& indexPath);

    // ---- Search (RLFeaturedViewController+Search.cpp) ----
    void configUISearch();
    void onSearch();
    void showSearchRankView();
    void hideSearchRankViewAnimated(bool animated);
    void showSearchField();
    void hideSearchFieldAnimated(bool animated);
    void showCityRankViewAnimated(bool animated);
    void hideCityRankViewAnimated(bool animated);
    void setLogoViewHidden(bool hidden);
    bool textFieldShouldReturn(ui::TextField& field) override;
    // The field with `text`, typed into, and the overlay at once.
    void reopenSearch(const std::string& text);

    // ---- Collection ----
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
    std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                              int section) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;
    int sectionForDecorationViewOfKind(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                       const std::string& kind) override;

private:
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    // Whether the search controls are open (the button selected).
    bool searchOpen_ = false;
    // The search's own return is pushing its results.
    bool searchOpensResults_ = false;
    // Typed when another screen was pushed over the open search.
    std::optional<std::string> searchToReopen_;
};
