#pragma once
// The user's trips on the tablet user page (one large tile for the first
// trip, then rows of two) and the favourite-trips pane (rows of two tiles,
// each with the trip's favourite count). Both page through the user's list:
// every request carries the trips already shown and its answer repeats
// them before the new page, so a cached answer and the fresh one replace
// each other. There is more while fewer trips are loaded than the answer's
// total and the last page added some.
//
// Tiles open the trip on the user page ("RLPadPushSegueToTrip", handed to
// the parent controller), their owner's avatar the owner's page.
//
// Main loop only. Made from their scenes (pad::makeScreen).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pad/RLPadContainerCell.h"
#include "app/pad/RLPadTripsViewController.h"
#include "app/shell/RLLoadMoreTableViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}
class OstraTrip;
class OstraUserInfo;
class RLPadUserDetailsTitleView;

// The tiles are the hot-trips grid's (cover, name, dates, place, owner,
// and the large tile's summary bubble), with the trip's waypoint and
// favourite counts added under the place; the favourite tile also shows the
// favourite count over its cover. A tap on the owner's avatar opens the
// owner, anywhere else the trip.

// The counts the user page's trip tiles add: `waypointCount` and, `gap`
// points right of it, `favCount`, both as wide as their titles, in a line
// just under the place line.
struct RLPadUserTripCounts {
    std::shared_ptr<ui::Button> waypointCount;
    std::shared_ptr<ui::Button> favCount;

    // Adds both to `info` (the tile's info block).
    void addCounts(ui::View& info);
    void fillCounts(const OstraTrip& trip);
    void layoutCounts(const ui::View& placeLine, double gap);
};

class RLPadUserTripsContainerCellCoverView : public RLPadTripsContainerCellCoverView, public RLPadUserTripCounts {
public:
    // Room for a two-line name above the counts' line.
    static constexpr double kInfoHeight = 131;
    using RLPadTripsContainerCellCoverView::RLPadTripsContainerCellCoverView;
    std::string className() const override { return "RLPadUserTripsContainerCellCoverView"; }
    static std::shared_ptr<RLPadUserTripsContainerCellCoverView> create(const ui::Rect& frame);
    void updateUI() override;
    void layoutUI() override;

protected:
    void buildWithCounts();
};

class RLPadUserFavCellCoverView : public RLPadUserTripsContainerCellCoverView {
public:
    using RLPadUserTripsContainerCellCoverView::RLPadUserTripsContainerCellCoverView;
    std::string className() const override { return "RLPadUserFavCellCoverView"; }
    static std::shared_ptr<RLPadUserFavCellCoverView> create(const ui::Rect& frame);
    std::shared_ptr<ui::Label> tripFavoritesLabel;
    void updateUI() override;
};

// The large tile of the first trip, with the trip's summary bubble.
class RLPadUserTripsTopCell : public RLPadTripsTopCell, public RLPadUserTripCounts {
public:
    static constexpr const char* kClassName = "RLPadUserTripsTopCell";
    static constexpr double kRowHeight = 317;
    using RLPadTripsTopCell::RLPadTripsTopCell;
    std::string className() const override { return kClassName; }
    static double height() { return kRowHeight; }
    void updateUI() override;
    void layoutUI() override;
    static void registerNib(double width);
};

class RLPadUserTripsContainerCell : public RLPadTripsContainerCell {
public:
    static constexpr const char* kClassName = "RLPadUserTripsContainerCell";
    static constexpr double kRowHeight = 317;
    // Two whatever the orientation.
    static constexpr int kTilesPerRow = 2;
    using RLPadTripsContainerCell::RLPadTripsContainerCell;
    std::string className() const override { return kClassName; }
    static double height() { return kRowHeight; }
    int dataCount() const override { return kTilesPerRow; }
    static void registerNib(double width);
};

class RLPadUserFavCell : public RLPadTripsContainerCell {
public:
    static constexpr const char* kClassName = "RLPadUserFavCell";
    static constexpr double kRowHeight = 276;
    static constexpr int kTilesPerRow = 2;
    using RLPadTripsContainerCell::RLPadTripsContainerCell;
    std::string className() const override { return kClassName; }
    static double height() { return kRowHeight; }
    int dataCount() const override { return kTilesPerRow; }
    static void registerNib(double width);
};

class RLPadUserTripsViewController : public RLLoadMoreTableViewController {
public:
    static constexpr const char* kClassName = "RLPadUserTripsViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    using Trips = std::vector<std::shared_ptr<OstraTrip>>;
    using PageBlock = std::function<void(Trips trips, int64_t total)>;
    using FailBlock = std::function<void(const std::optional<std::string>&, const std::optional<core::Error>&)>;

    std::shared_ptr<OstraUserInfo> user;
    // nullopt before the first load.
    std::optional<Trips> trips;
    int64_t tripsTotalCount = 0;
    std::string titleText;
    std::weak_ptr<RLPadUserDetailsTitleView> titleView;

    // Another object resets the list; the same object changes nothing.
    void setUser(const std::shared_ptr<OstraUserInfo>& value);
    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;
    // Starts again from the first page.
    void reloadData();
    // Reads the first page again, keeping what shows until it answers (the
    // trips may have changed on another device).
    void refresh();
    // Whether the last page asked for failed.
    bool loadFailed() const { return loadFailed_; }
    bool hasMoreData() override;
    bool shouldShowLoadingIndicator() override { return !trips || trips->empty(); }
    void updateUI() override;
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void didReceiveMemoryWarning() override;
    void onDismiss();

    // The request of this list.
    virtual void loadPage(const Trips& shown, PageBlock success, FailBlock failure);
    virtual std::string titleFormatKey() const { return "PAD_USER_TRIPS_HEADER_TITLE"; }
    // The row scheme.
    virtual int rowCount() const;
    virtual double heightForRow(int row) const;
    virtual std::string reuseIdentifierForRow(int row) const;
    // Row 0 of the trips list: the first trip; other rows: an array of trips.
    virtual ui::Value dataForRow(int row) const;
    // Whether the list shows the pane's title bar with a close button.
    virtual bool isPane() const { return false; }
    // A loaded list without trips on the page (not a pane) says so and, on
    // the own page, offers to start one; a pane says so in its note.
    std::weak_ptr<ui::View> emptyView;
    std::weak_ptr<ui::Label> paneNote;
    // What an answered list without trips says, for the signed-in user's own
    // list or another's.
    virtual std::string emptyText(bool own) const;
    std::weak_ptr<ui::Label> emptyLabel;
    std::weak_ptr<ui::Button> startTripButton;
    void onStartTrip();

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    // The last page added nothing: the list is at its end whatever the total says.
    bool reachedEnd_ = false;
    // An answer came for the list as it is (no trips then means none at all).
    bool answered_ = false;
    void updateUIEmpty();
    // The page after `shown`; its answer replaces the list.
    void loadAfter(const Trips& shown);
    bool loadFailed_ = false;
};

class RLPadUserFavViewController : public RLPadUserTripsViewController {
public:
    static constexpr const char* kClassName = "RLPadUserFavViewController";
    std::string className() const override { return kClassName; }
    void loadPage(const Trips& shown, PageBlock success, FailBlock failure) override;
    std::string titleFormatKey() const override { return "PAD_USER_DETAILS_FAV_TITLE"; }
    std::string emptyText(bool own) const override;
    int rowCount() const override;
    double heightForRow(int row) const override;
    std::string reuseIdentifierForRow(int row) const override;
    ui::Value dataForRow(int row) const override;
    bool isPane() const override { return true; }
    void viewDidLoad() override;
    // The signed-in user's own pane follows their bookmarks as they change
    // (on a trip opened from it, say): a trip no longer bookmarked leaves the
    // list, one bookmarked again comes back first, and the title counts it.
    void ownBookmarksDidChange(const core::Notification& notification);
};

namespace paduser {
// Registers the nib `name`: a row `width` x `height` of `count` tiles side
// by side (tags 100 and up, 10 points apart and from the edges), which
// follow the row's width. `makeCell` answers the new row as a value of its
// own class (so that the nib's readers can ask for that class).
void registerTileRowNib(const char* name, double width, double height, int count,
                        const std::function<ui::Value()>& makeCell,
                        const std::function<std::shared_ptr<RLPadContainerCellCoverView>(const ui::Rect&)>& makeTile);
// A dequeued tile row of `identifier` for `controller`, filled with `items`.
std::shared_ptr<RLPadContainerCell> tileRow(ui::TableView& table, const std::string& identifier,
                                            const std::shared_ptr<ui::ViewController>& controller,
                                            std::vector<ui::Value> items);
// The panes' title bar on top of `root` (closing through `onClose`), and
// the table below it.
std::shared_ptr<RLPadUserDetailsTitleView> addPaneTitle(const std::shared_ptr<ui::View>& root,
                                                        const std::shared_ptr<ui::TableView>& table,
                                                        std::function<void()> onClose);
// Hands a trip or user segue of a list to its parent (the user page).
bool forwardToParent(ui::ViewController& list, const std::string& identifier, const ui::Value& sender);
// A pane's note, hidden, under its title bar: grey, centred, on as many
// lines as it needs; shown (with its text) by showPaneNote.
std::shared_ptr<ui::Label> addPaneNote(const std::shared_ptr<ui::View>& root);
// Shows `text` in `note`, or hides it when `text` is empty.
void showPaneNote(const std::shared_ptr<ui::Label>& note, const std::string& text);
}  // namespace paduser
