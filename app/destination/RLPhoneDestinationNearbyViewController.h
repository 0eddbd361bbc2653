#pragma once
// The near-me screen of the destination tab: a paged tab container whose
// sliding tabs are grids of one point-of-interest category each around the
// user ("RLPhoneDestinationMyNearbyCollectionViewController", keys
// "centerCoord" and "type"; item 0 all, 1 sights, 2 hotels, 3 restaurants,
// 4 experiences, 5 shopping), and, where the service offers experiences at
// the position, a seventh tab with the nearby products page
// ("RLPhoneDestinationExperienceViewController", key "coord"). Both are
// made by class name, a titled placeholder while one is not registered.
//
// Steps: the position from the shared location source (first fix, offset
// datum, then the source is let go), then GET
// "hasexperience/?latitude=&longitude=" through the newer client; its first
// answer, or its failure (toast "LOCATION_GOT_FAILED", no experiences),
// builds the tabs once: a later answer changes nothing. Without
// experiences the experience item goes and the shopping item sits 15 points
// from the strip's right end. The first tab is selected 0.5 s later, when
// the progress overlay goes. A failed position shows
// "DESTINATION_GET_LOCATION_FAILED" and 1.3 s later pops this screen, only
// while it is the one on top.
//
// A scene of "RLDestinationStoryboard" (segue "RLDestinationSegueNearby"
// of the destination tab); main loop only.
#include <memory>
#include <string>

#include "app/map/RoamlightLocationManager.h"
#include "app/shell/RLTabBarController.h"
#include "platform/geo/Coordinate.h"

namespace ui {
class Button;
}

class RLPhoneDestinationNearbyViewController : public RLTabBarController, public RoamlightLocationManagerListener {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationNearbyViewController";
    static constexpr double kTabBarHeight = 40;
    static constexpr double kItemWidth = 64;
    static constexpr double kFirstTabDelay = 0.5;
    static constexpr double kPopDelay = 1.3;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationNearbyViewController> create();
    static void registerClass();

    geo::Coordinate coord = geo::kCoordinateInvalid;
    bool hasExperience = false;
    bool modelLoaded = false;
    // Whether the tabs were built (once).
    bool childrenBuilt = false;
    std::shared_ptr<ui::Button> btnExperience;
    std::shared_ptr<ui::Button> btnMall;

    void setCoord(geo::Coordinate value) { coord = value; }
    // Item index -> point-of-interest type.
    static int getPOIType(int index);

    bool isModelLoaded() override { return modelLoaded; }
    void loadModel() override;
    void _load();
    void updateUI();
    void configSlideTabbar();
    void loadChildViewControllers() override;
    int firstSelectedIndex() override { return 0; }

    void locationManager(RoamlightLocationManager& manager, const geo::Location& updateLocation) override;
    void locationManagerUpdateFailed(RoamlightLocationManager& manager) override;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void tabBarDidSelectIndex(RLTabBar& bar, int index) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

protected:
    void loadView() override;

private:
    // Reads the experience answer, or its failure, and builds the tabs once.
    void experienceAnswered(std::optional<bool> hasExperienceAnswer, bool failed);
    void stopListening();
};
