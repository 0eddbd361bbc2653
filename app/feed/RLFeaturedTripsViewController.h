#pragma once
// The editors' choice of trips: the service's hot trips ("trips/hot/",
// 19 first, then 18 a page, through OstraTrip::loadTrips and the newer
// client's cached GET), one RLFeaturedTripTableCell each. A tap on a row
// opens the trip page, a tap on the author's avatar the author's profile
// (both by class name; placeholders until registered). Paging stops after
// the first page that brings no trip. A cached and a fresh answer of one
// page each replace the list with the trips before it plus that page, so
// no trip shows twice. A failed page keeps the trips and shows the error;
// the footer can ask again.
//
// Every 60 rows (rows 0, 60, 120, ... as they are handed out) the screen
// empties the image memory caches, bounding the memory of a long list.
//
// A scene of "RLFeaturedStoryboard" made by create(); main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/RLLoadMoreTableViewController.h"
#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui
class OstraTrip;

// A row: cover with the ongoing or editors' choice mark, name, "date   days
// views", places, and the author. `data` is the trip.
class RLFeaturedTripTableCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedTripTableCell";
    static constexpr double kHeight = 256;

    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    // The storyboard's prototype row, built.
    static std::shared_ptr<RLFeaturedTripTableCell> create();

    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> tripnameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> cityLabel;
    std::shared_ptr<ui::ImageView> tripCoverImageView;
    std::shared_ptr<ui::ImageView> userImageView;
    std::shared_ptr<ui::Label> userNameLabel;
    // The mark's distance from the cover's top, from its right edge (added
    // to it), and its width.
    std::shared_ptr<ui::LayoutConstraint> icontop;
    std::shared_ptr<ui::LayoutConstraint> iconright;
    std::shared_ptr<ui::LayoutConstraint> iconWidthConstraint;

    std::shared_ptr<OstraTrip> trip() const;
    void awakeFromNib() override;
    void updateUI() override;
    void layoutSubviews() override;
    // Asks the screen to open the author's profile.
    void onUser();
};

class RLFeaturedTripsViewController : public RLLoadMoreTableViewController {
public:
    static constexpr const char* kClassName = "RLFeaturedTripsViewController";
    static constexpr int kCacheClearingInterval = 60;

    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLFeaturedStoryboard"; }
    // The scene, its prototype row and the class (once per process).
    static void registerScene();

    // None before the first load, then never none.
    std::optional<std::vector<std::shared_ptr<OstraTrip>>> trips;
    std::weak_ptr<ui::Button> backButton;

    void viewDidLoad() override;
    void loadData() override;
    // While trips exist and no page came back empty.
    bool hasMoreData() override;
    void loadMoreData() override;
    void updateUI() override;
    void back();
    void onUser(const std::shared_ptr<OstraTrip>& trip);
    // The image memory caches are emptied when the row is a multiple of 60.
    void clearCacheWithIndexPath(const ui::IndexPath& indexPath);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    bool reachedEnd_ = false;
};
