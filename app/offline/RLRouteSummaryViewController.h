#pragma once
// One route map's summary: a table of its items (section titles, texts,
// photo strips) with the route's download bar fixed at the bottom. From a
// destination's route list it loads the summary from the server; from the
// offline list (offlineMode) it shows the stored basic information and
// summary without asking. A route already in the store gets the newest
// summary written back; a route not in it has nothing written.
//
// Made by the route list and the offline list (route, offlineMode set),
// and by name with "mapId" (the route from the offline index, else the
// server's info answer). Main loop only.
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/TableView.h"

class OstraPlaceRoute;
class RLRouteActionBarView;

class RLRouteSummaryViewController : public OstraViewControllerBase,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLRouteSummaryViewController";
    static constexpr double kTitleRowHeight = 46;
    static constexpr double kPhotoRowHeight = 158;
    static constexpr double kTextWidth = 290;
    static std::shared_ptr<RLRouteSummaryViewController> init();
    std::string className() const override { return kClassName; }
    static void registerClass();

    std::shared_ptr<OstraPlaceRoute> route;
    bool offlineMode = false;
    // Opened by id: the stored route, else its info answer first.
    void setMapId(uint64_t mapId);

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<RLRouteActionBarView> actionBarView;

    // A photo of a strip: "content_type" 3 opens its place, 2 the trip at
    // its waypoint, anything else nothing.
    void toPhotoDetailPage(const nlohmann::json& photo);
    // Row height of a summary item by its "model".
    static double heightOfItem(const nlohmann::json& item);

    // The last load failed: the table stays empty (no message is shown).
    bool loadFailed = false;

    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void modelLoadFailed();
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    void loadSummary();
    uint64_t pendingMapId_ = 0;
};
