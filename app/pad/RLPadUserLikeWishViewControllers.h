#pragma once
// Two panes of the tablet user page: the photos a user liked (three tiles
// a row; a tile opens the photo's trip at that photo) and the places the
// user wants to go to (two tiles a row with the place's been-here and
// want-to-go counts; a tile opens nothing).
//
// Likes page by the answer's "last_modified" cursor (null or "<null>" ends
// them), wishes by "start" and the answer's "more"; either list also ends
// on a page that adds nothing. Each answer repeats the items shown, so a
// cached answer and the fresh one replace each other.
//
// A wished place's cover arrives after the tile shows: until then (and when
// it cannot be loaded) the tile shows the placeholder; a cover that arrives
// after the tile moved on to another place is dropped.
//
// Main loop only. Made from their scenes (pad::makeScreen).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pad/RLPadContainerCell.h"
#include "app/shell/RLLoadMoreTableViewController.h"
#include "platform/core/Json.h"

namespace ui {
class Button;
class ImageView;
class Label;
}
class OstraPlace;
class OstraUserInfo;
class OstraWaypoint;
class RLPadUserDetailsTitleView;

class RLPadUserLikeCellCoverView : public RLPadContainerCellCoverView {
public:
    explicit RLPadUserLikeCellCoverView(const ui::Rect& frame) : RLPadContainerCellCoverView(frame) {}
    std::string className() const override { return "RLPadUserLikeCellCoverView"; }
    void build();
    std::shared_ptr<OstraWaypoint> waypoint() const;
    void onCover() override;
    void updateUI() override;
};

class RLPadUserWishCellCoverView : public RLPadContainerCellCoverView {
public:
    explicit RLPadUserWishCellCoverView(const ui::Rect& frame) : RLPadContainerCellCoverView(frame) {}
    std::string className() const override { return "RLPadUserWishCellCoverView"; }

    std::weak_ptr<ui::View> infoContainerView;
    std::weak_ptr<ui::ImageView> placeTypeIcon;
    std::weak_ptr<ui::Label> placeNameLabel;
    std::weak_ptr<ui::Label> placeCountryLabel;
    std::weak_ptr<ui::View> placeSeparator;
    std::weak_ptr<ui::Button> beenCount;
    std::weak_ptr<ui::Button> wishCount;

    void build();
    std::shared_ptr<OstraPlace> place() const;
    // A wished place is not opened from here.
    void onCover() override {}
    void updateUI() override;
    void layoutUI() override;
};

class RLPadUserLikeCell : public RLPadContainerCell {
public:
    static constexpr const char* kClassName = "RLPadUserLikeCell";
    static constexpr double kRowHeight = 184;
    static constexpr int kTilesPerRow = 3;
    using RLPadContainerCell::RLPadContainerCell;
    std::string className() const override { return kClassName; }
    int dataCount() const override { return kTilesPerRow; }
    static void registerNib();
};

class RLPadUserWishCell : public RLPadContainerCell {
public:
    static constexpr const char* kClassName = "RLPadUserWishCell";
    static constexpr double kRowHeight = 276;
    static constexpr int kTilesPerRow = 2;
    using RLPadContainerCell::RLPadContainerCell;
    std::string className() const override { return kClassName; }
    int dataCount() const override { return kTilesPerRow; }
    static void registerNib();
};

// What the two panes share: the user, the title bar, closing, and handing
// trip and place segues to the user page.
class RLPadUserPaneListController : public RLLoadMoreTableViewController {
public:
    std::shared_ptr<OstraUserInfo> user;
    std::weak_ptr<RLPadUserDetailsTitleView> titleView;

    // Another object resets the list; the same object changes nothing.
    void setUser(const std::shared_ptr<OstraUserInfo>& value);
    virtual void resetList() = 0;
    virtual bool listLoaded() const = 0;
    virtual std::string titleText() const = 0;
    // How many items the loaded list holds, and what it says when it holds
    // none (for the signed-in user's own list or another's).
    virtual size_t itemCount() const = 0;
    virtual std::string emptyText(bool own) const = 0;
    std::weak_ptr<ui::Label> emptyNote;
    void loadView() override;
    void updateUI() override;
    void onDismiss();
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
};

class RLPadUserLikeViewController : public RLPadUserPaneListController {
public:
    static constexpr const char* kClassName = "RLPadUserLikeViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> waypoints;
    // The paging cursor; 0 = no further page.
    double lastModified = 0;

    void resetList() override;
    bool listLoaded() const override { return waypoints.has_value(); }
    std::string titleText() const override;
    size_t itemCount() const override { return waypoints ? waypoints->size() : 0; }
    std::string emptyText(bool own) const override;
    void viewDidLoad() override;
    // A photo of the pane's user liked or unliked elsewhere meanwhile: the
    // list is read again from its first page, so it agrees with the count.
    void viewWillAppear(bool animated) override;
    void loadData() override;
    bool hasMoreData() override { return lastModified != 0; }
    bool shouldShowLoadingIndicator() override { return !waypoints || waypoints->empty(); }
    // The cursor of an answer: 0 for a missing, null, "<null>" or non-numeric value.
    static double cursorOf(const Json& value);

private:
    // Set by the user's likes moving while the pane was away.
    bool likesChanged_ = false;

public:

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};

class RLPadUserWishViewController : public RLPadUserPaneListController {
public:
    static constexpr const char* kClassName = "RLPadUserWishViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::optional<std::vector<std::shared_ptr<OstraPlace>>> places;
    bool moreData = false;

    void resetList() override;
    bool listLoaded() const override { return places.has_value(); }
    std::string titleText() const override;
    size_t itemCount() const override { return places ? places->size() : 0; }
    std::string emptyText(bool own) const override;
    void viewDidLoad() override;
    void loadData() override;
    bool hasMoreData() override { return moreData; }
    bool shouldShowLoadingIndicator() override { return !places || places->empty(); }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};
