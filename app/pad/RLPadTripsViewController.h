#pragma once
// The tablet's hot-trips grid (tab 0): the first trip as one large tile
// with its summary bubble (RLPadTripsTopCell, 385 high), the rest as rows of
// tiles (RLPadTripsContainerCell, 317 high, three a row in landscape).
// Pages of "trips/hot/" ask 19 trips first and 18 after; each request
// carries the trips already shown and its answer repeats them, so a cached
// answer and the fresh one replace each other. A page that answers nothing
// new ends the list (the footer stops offering more) until a pull-down.
// A pull-down asks the network only, so its header shows "Loading" until
// the server's page is there rather than ending on a stored one.
//
// Taps: the large tile's row or a tile opens the trip page, an avatar the
// owner's user page; both go up to the tab frame as push segues
// ("RLPadPushSegueToTrip" with an RLPadTripTarget, "RLPadPushSegueToUser"
// with the user). A memory warning drops the days and points of every
// listed trip except the one the page opened from here shows.
//
// The tiles are also the bases of the user page's trip tiles, which
// override the virtual hooks: a tile asks whatever list owns its row to
// open the trip or the owner.
//
// Main loop only. Made from its scene (pad::makeScreen).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pad/RLPadContainerCell.h"
#include "app/shell/RLLoadMoreTableViewController.h"

class OstraTrip;
namespace ui {
class ImageView;
class Label;
}

// The views a trip tile fills (both tile kinds hold them).
struct RLPadTripTileOutlets {
    std::shared_ptr<ui::ImageView> tripCoverImageView;
    std::shared_ptr<ui::View> tripCoverContainerView;
    std::shared_ptr<ui::Label> tripNameLabel;
    std::shared_ptr<ui::Label> tripDateLabel;
    std::shared_ptr<ui::Label> tripDurationLabel;
    std::shared_ptr<ui::Label> tripLocationLabel;
    std::shared_ptr<ui::View> tripInfoContainerView;
    std::shared_ptr<ui::ImageView> userAvatarImageView;
    std::shared_ptr<ui::Label> userNameLabel;
    std::shared_ptr<ui::View> userInfoContainerView;

    // Builds the views into `tile` for a tile of `size` (cover on top,
    // owner over the cover's bottom, info below).
    void build(ui::View& tile, gfx::Size size, double coverHeight);
    // Fills them from `trip` (nullptr: empties them); `holder` is the tile,
    // held weakly by the cover's arrival.
    void fill(const std::shared_ptr<OstraTrip>& trip, const std::weak_ptr<ui::View>& holder);
    // The info block follows the name's tight height.
    void layout();
};

// The large tile: its `data` is one OstraTrip (not a row of them).
class RLPadTripsTopCell : public RLTableViewCell, public RLPadTripTileOutlets {
public:
    static constexpr const char* kClassName = "RLPadTripsTopCell";
    static constexpr double kHeight = 385;
    // The info block under the cover.
    static constexpr double kInfoHeight = 96;
    static constexpr double kSummaryMinWidth = 50;
    static constexpr double kSummaryMaxWidth = 800;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::Label> tripSummaryLabel;
    std::shared_ptr<ui::ImageView> tripSummaryBGImageView;
    std::shared_ptr<ui::View> tripSummaryContainerView;

    static double height() { return kHeight; }
    static int dataCount() { return 1; }
    std::shared_ptr<OstraTrip> trip() const;
    void awakeFromNib() override;
    // The owner's page, asked of the row's controller ("RLPadPushSegueToUser").
    virtual void onUser();
    void updateUI() override;
    void layoutUI() override;
    // The nib "RLPadTripsTopCell" for a row `width` wide.
    static void registerNib(double width);

protected:
    // Builds the tile's views into this row of `width` x `height`, the tile
    // `margins` in from the row's edges, with an info block `infoHeight` high
    // under the cover (subclasses add theirs, then call awakeFromNib).
    void buildLargeTile(double width, double height, double infoHeight, const ui::EdgeInsets& margins);
};

class RLPadTripsContainerCellCoverView : public RLPadContainerCellCoverView, public RLPadTripTileOutlets {
public:
    // The info block under the cover.
    static constexpr double kInfoHeight = 111;
    explicit RLPadTripsContainerCellCoverView(const ui::Rect& frame) : RLPadContainerCellCoverView(frame) {}
    std::string className() const override { return "RLPadTripsContainerCellCoverView"; }
    static std::shared_ptr<RLPadTripsContainerCellCoverView> create(const ui::Rect& frame);

    std::shared_ptr<OstraTrip> trip() const;
    void awakeFromNib() override;
    // The trip page, asked of the row's controller ("RLPadPushSegueToTrip").
    void onCover() override;
    // The owner's page, asked of the row's controller ("RLPadPushSegueToUser").
    virtual void onUser();
    void updateUI() override;
    void layoutUI() override;

protected:
    // Builds the tile's views for its frame, with an info block `infoHeight`
    // high under the cover (subclasses add theirs, then call awakeFromNib).
    void buildTile(double infoHeight);
};

class RLPadTripsContainerCell : public RLPadContainerCell {
public:
    static constexpr const char* kClassName = "RLPadTripsContainerCell";
    static constexpr double kHeight = 317;
    using RLPadContainerCell::RLPadContainerCell;
    std::string className() const override { return kClassName; }
    static double height() { return kHeight; }
    // 3 in landscape (the tablet's only orientation), 2 otherwise; asked
    // each time.
    static int tilesPerRow();
    int dataCount() const override { return tilesPerRow(); }
    // The nib "RLPadTripsContainerCell" for a row `width` wide.
    static void registerNib(double width);
};

class RLPadTripsViewController : public RLRefreshLoadMoreTableViewController {
public:
    static constexpr const char* kClassName = "RLPadTripsViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    // nullopt until the first load starts.
    std::optional<std::vector<std::shared_ptr<OstraTrip>>> trips;
    // Cleared by a page that added nothing; a pull-down offers pages again.
    bool moreData = true;

    void viewDidLoad() override;
    void loadData() override;
    bool hasMoreData() override { return trips.has_value() && moreData; }
    void updateUI() override;

    int rowCount() const;
    double heightForRow(int row) const;
    std::string reuseIdentifierForRow(int row) const;
    ui::Value dataForRow(int row) const;
    // The screen after the grid's parent on the navigation stack, or nullptr.
    std::shared_ptr<ui::ViewController> nextViewController() const;
    void didReceiveMemoryWarning() override;
    // Trip and user pushes go to the tab frame, which owns those segues.
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void openTrip(const std::shared_ptr<OstraTrip>& trip);
    void openUser(const std::shared_ptr<OstraTrip>& trip);
    // The same, asked of any list `controller` that shows trip tiles.
    static void openTrip(ui::ViewController& controller, const std::shared_ptr<OstraTrip>& trip);
    static void openUser(ui::ViewController& controller, const std::shared_ptr<OstraTrip>& trip);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};
