#pragma once
// The tab container of a place (RLTabBarController) and its trips tab.
//
// RLDestinationPlaceExploreViewController: a tab bar on top and one page
// per tab, embedded by the scene's segues "RLTabBarEmbedSegue_<i>":
//   0 the overview ("RLPhoneDestinationPlaceOverViewViewController"),
//   1 around ("RLPhoneDestinationAroundViewController"),
//   2 trips ("RLDestinationPlaceExploreTripViewController"),
//   3 feed ("RLDestinationPlaceExploreFeedViewController"),
//   4 experiences ("RLPhoneDestinationExperienceViewController"), only for
//     a place that has experiences.
// Every page it embeds and every screen it opens by segue gets its place
// (key "place"). A page whose screen is not registered yet is a titled
// placeholder, so page i stays tab i. A sight or point of interest opens
// on tab 1, any other place on tab 0. The overview's map command performs
// "ToPlaceMapView" (the place map by name, a placeholder while missing).
// Keys "place" / "data" (an OstraPlace), "placeKey" ("<type>/<id>").
//
// RLDestinationPlaceExploreTripViewController: the place's trips on the
// paged trip list base with its rows: pages as the place's trips screen
// reads them (RLDestinationTripsPage), no title (a blank), and no reload
// when the page comes back: a list held is shown as it is. Key "place".
//
// Scenes of "RLDestinationStoryboard"; main loop only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/people/OstraTravelListController.h"
#include "app/shell/RLTabBarController.h"

class OstraPlace;

class RLDestinationPlaceExploreViewController : public RLTabBarController {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceExploreViewController";
    static constexpr double kTabBarHeight = 40;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLDestinationPlaceExploreViewController> create();
    static void registerClass();

    struct Tab {
        const char* scene;
        const char* titleKey;
    };
    // The tabs of `place`, in order.
    static std::vector<Tab> tabsFor(const OstraPlace* place);

    std::shared_ptr<OstraPlace> place;
    void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }

    int firstSelectedIndex() override;
    void loadChildViewControllers() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void tabBarDidSelectIndex(RLTabBar& bar, int index) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void viewDidLoad() override;

protected:
    void loadView() override;
};

class RLDestinationPlaceExploreTripViewController : public OstraTravelListController, public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceExploreTripViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLDestinationPlaceExploreTripViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    uint64_t moreDataIndex = 0;
    void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }

    bool hasMoreData() override { return moreDataIndex != 0; }
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void scrollViewSrollToTop() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
