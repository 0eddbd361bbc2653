#pragma once
// The rank overlay: rank groups (the "search_data" of the destination and
// featured answers) as a table. Each group gives a title row between two
// thin lines, then rows of up to three buttons (RLRankButton). A
// destination button opens the place (DestinationOpening), a theme button
// the entry's "url" in the in-app browser; both record
// "搜索下拉菜单点击量" with the place's name or the address as label.
//
// Groups: {"title", "type" ("theme", anything else is "destination"),
// "elements": entries with "name"}. A group that is no object, or elements
// that are no array, read as empty; entries that are no objects are left out.
//
// Made by name ("RLDestinationRankViewController" of
// "RLDestinationStoryboard"), keys "data" (the groups) and "showNavbar".
// It makes no request. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLTableViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/Button.h"

// One row of the overlay.
struct RLDestinationRankRow {
    enum Kind { Destinations = 0, Themes = 1, Title = 2, BeginLine = 3, EndLine = 4 };
    int type = 0;
    Json data;  // entries (kinds 0, 1), the title, or "begin line" / "end line"
    bool operator==(const RLDestinationRankRow&) const = default;
};

class RLRankButton : public ui::Button {
public:
    using ui::Button::Button;
    std::string className() const override { return "RLRankButton"; }
    int type = 0;  // 0 destination, 1 theme
    Json data;
    // Keeps the entry; its "name" becomes the normal title.
    void setData(const Json& entry);
};

class RLDestinationRankViewController : public RLTableViewController {
public:
    static constexpr const char* kClassName = "RLDestinationRankViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static void registerClass();

    // Heights by row kind.
    static double heightForKind(int kind);
    // The rows of `groups`, in order.
    static std::vector<RLDestinationRankRow> parseData(const Json& groups);

    Json data = Json::array();
    bool showNavbar = true;
    std::vector<RLDestinationRankRow> tableData;
    void setData(const Json& groups);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) override;
    // It loads nothing, so it never shows the loading indicator.
    bool shouldShowLoadingIndicator() override { return false; }
    void rankButtonClicked(const RLRankButton& button);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};
