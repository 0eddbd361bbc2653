/*
 * Runs a place's tabbed screen and the trips list that fills one of its tabs. A single tab table
 * drives the titles, the embed segues and the child screens, so an index has to mean the same tab
 * in all three. loadChildViewControllers performs one segue per tab, prepareForSegue hands the
 * place to the new page, and a placeholder stands in where no page could be made. The place should
 * be set before the view loads, since titles, tab count and starting tab depend on it. The trips
 * list turns its place into a request path and leaves reading the answers to
 * RLDestinationTripsPage.
 */
#include "app/destination/RLDestinationPlaceExploreViewController.h"

#include "app/destination/DestinationScenes.h"
#include "app/destination/RLPhoneDestinationTripViewController.h"
#include "app/model/OstraPlace.h"
#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraRequest.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kExploreMapScene = "RLDestinationPlaceMapViewController";
constexpr const char* kExploreMapSegue = "ToPlaceMapView";
// The position here is both the tab's index and its segue's index. The experience tab is last
// because it is the optional one: leaving it out shortens the list without moving the others. A
// tab added before it also means raising kExploreTabsWithoutExperience.
constexpr RLDestinationPlaceExploreViewController::Tab kExploreTabs[] = {
    {"RLPhoneDestinationPlaceOverViewViewController", "DEST_EXPLORE_OVERVIEW"},
    {"RLPhoneDestinationAroundViewController", "DEST_EXPLORE_AROUND"},
    {"RLDestinationPlaceExploreTripViewController", "DEST_EXPLORE_TRIPS"},
    {"RLDestinationPlaceExploreFeedViewController", "DEST_EXPLORE_FEED"},
    {"RLPhoneDestinationExperienceViewController", "DEST_EXPLORE_EXPERIENCE"},
};
constexpr size_t kExploreTabsWithoutExperience = 4;

void exploreHandPlace(const std::shared_ptr<ui::ViewController>& screen, const std::shared_ptr<OstraPlace>& place) {
    // The place is set by key, so this code need not know the class of each page. A page that
    // refuses it is logged and still shown.
    if (!screen || std::dynamic_pointer_cast<RLPlaceholderViewController>(screen)) return;
    core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(screen, "place", ui::Value(place)),
                      RLDestinationPlaceExploreViewController::kClassName, "handing over the place");
}
}  // namespace

// ---- The container ----

std::vector<RLDestinationPlaceExploreViewController::Tab> RLDestinationPlaceExploreViewController::tabsFor(
    const OstraPlace* place) {
    // Five tabs for a place with hasExperience, four for others and for a null place.
    const size_t count = place && place->hasExperience ? std::size(kExploreTabs) : kExploreTabsWithoutExperience;
    return {std::begin(kExploreTabs), std::begin(kExploreTabs) + count};
}

std::shared_ptr<RLDestinationPlaceExploreViewController> RLDestinationPlaceExploreViewController::create() {
    registerClass();
    return destination::makeScene<RLDestinationPlaceExploreViewController>();
}

void RLDestinationPlaceExploreViewController::registerClass() {
    // A static's initialiser runs once, so repeated calls of registerClass do not define the
    // scenes and segues again.
    static const bool done = [] {
        destination::registerOlderScene<RLDestinationPlaceExploreViewController>()
            .receive<std::shared_ptr<OstraPlace>>(
                "place", [](RLDestinationPlaceExploreViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                })
            .receive<std::shared_ptr<OstraPlace>>(
                "data", [](RLDestinationPlaceExploreViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                })
            .receive<std::string>("placeKey", [](RLDestinationPlaceExploreViewController& self, std::string key) {
                self.setPlace(destinationPlaceFromKey(key));
            });
        auto storyboard = ui::Storyboard::define(storyboardName());
        // All five tabs get a segue, the optional one too, because this runs once for the class
        // and not per place. The index must match the one loadChildViewControllers passes to
        // RLTabBarEmbedSegue::identifier.
        int index = 0;
        for (const auto& tab : kExploreTabs) {
            // Pages of later work are made by class name; this folder's register their own scenes.
            destination::registerSceneOfClass(tab.scene);
            RLTabBarEmbedSegue::define(storyboard, kClassName, index++, tab.scene);
        }
        destination::registerSceneOfClass(kExploreMapScene);
        storyboard->registerSegue(kClassName, kExploreMapSegue, ui::SegueDefinition(ui::SegueKind::Push, kExploreMapScene));
        return true;
    }();
    (void)done;
}

void RLDestinationPlaceExploreViewController::loadView() {
    std::vector<std::string> titles;
    for (const auto& tab : tabsFor(place.get())) titles.push_back(core::localized(tab.titleKey));
    loadTitledTabsView(titles, kTabBarHeight);
}

void RLDestinationPlaceExploreViewController::viewDidLoad() {
    RLTabBarController::viewDidLoad();
    setOstraTitle(place ? place->localizedName() : std::string());
}

int RLDestinationPlaceExploreViewController::firstSelectedIndex() {
    // Place types 4 and 5 open on the "around" tab. Index 1 exists with four tabs as well as with
    // five.
    if (place && (place->placeType() == 4 || place->placeType() == 5)) return 1;
    return RLTabBarController::firstSelectedIndex();
}

void RLDestinationPlaceExploreViewController::loadChildViewControllers() {
    RL_ASSERT_MAIN_THREAD();
    if (!tabBar) return;
    auto self = sharedAs<RLDestinationPlaceExploreViewController>();
    const auto tabs = tabsFor(place.get());
    // The bar was built in loadView and the tabs are worked out anew here, so the loop stops at
    // the shorter: a bar of four with five tabs gets four children.
    for (int i = 0; i < tabBar->itemCount() && static_cast<size_t>(i) < tabs.size(); ++i) {
        const Tab& tab = tabs[static_cast<size_t>(i)];
        if (ui::ClassRegistry::shared().isRegistered(tab.scene)) {
            // Whether the segue really embedded a page is judged by the number of children
            // growing. If it did not, control falls through to the placeholder.
            const size_t before = childViewControllers().size();
            RLTabBarController::performSegueWithIdentifier(RLTabBarEmbedSegue::identifier(i), ui::Value(self));
            if (childViewControllers().size() > before) continue;
        }
        // A page still to come keeps its tab's place.
        auto placeholder = RLPlaceholderViewController::forClass(tab.scene, core::localized(tab.titleKey));
        // Every tab must add exactly one child, as children and tabs are matched by order. If the
        // trips page at 2 were simply left out, the feed page would take its index and each later
        // tab would show the wrong page.
        addChildViewController(placeholder);
        placeholder->didMoveToParentViewController(self);
    }
}

void RLDestinationPlaceExploreViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                              const ui::Value& sender) {
    RLTabBarController::prepareForSegue(segue, sender);
    // Embedded tabs and the pushed map both receive their place here.
    exploreHandPlace(segue->destinationViewController(), place);
}

void RLDestinationPlaceExploreViewController::performSegueWithIdentifier(const std::string& identifier,
                                                                         const ui::Value& sender) {
    // When the map's class is not registered, the segue would have no screen to make, so a
    // placeholder with the place's name is pushed instead. Without a navigation controller the
    // call does nothing.
    if (identifier == kExploreMapSegue && !ui::ClassRegistry::shared().isRegistered(kExploreMapScene)) {
        if (auto nav = navigationController())
            nav->pushViewController(
                RLPlaceholderViewController::forClass(kExploreMapScene, place ? place->name : std::string()), true);
        return;
    }
    RLTabBarController::performSegueWithIdentifier(identifier, sender);
}

void RLDestinationPlaceExploreViewController::tabBarDidSelectIndex(RLTabBar& bar, int index) {
    RLTabBarController::tabBarDidSelectIndex(bar, index);
    // A page shown for the first time hears its appearance, and loads.
    updateChildAppearance();
}

// Swiping brings pages into view without a tab being selected, so appearance is updated here too,
// after the base has handled the scroll.
void RLDestinationPlaceExploreViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
    RLTabBarController::scrollViewDidScroll(scroll);
    updateChildAppearance();
}

// ---- The trips tab ----

std::shared_ptr<RLDestinationPlaceExploreTripViewController> RLDestinationPlaceExploreTripViewController::create() {
    registerClass();
    return destination::makeScene<RLDestinationPlaceExploreTripViewController>();
}

void RLDestinationPlaceExploreTripViewController::registerClass() {
    static const bool done = [] {
        destination::registerOlderScene<RLDestinationPlaceExploreTripViewController>()
            .receive<std::shared_ptr<OstraPlace>>(
                "place", [](RLDestinationPlaceExploreTripViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                })
            .receive<std::string>("placeKey", [](RLDestinationPlaceExploreTripViewController& self, std::string key) {
                self.setPlace(destinationPlaceFromKey(key));
            });
        return true;
    }();
    (void)done;
}

void RLDestinationPlaceExploreTripViewController::viewDidLoad() {
    OstraTravelListController::viewDidLoad();
    // The path is worked out once, from the place held at this moment. Without a place, or with
    // one that gives no path, the zero path is used, so `url` is always set.
    auto trips = place ? RLDestinationTripsPage::path(*place) : std::nullopt;
    url = trips.value_or("destination/place/0/0/trips/");
    noTripImageName = RLPhoneDestinationTripViewController::kEmptyImage;
    setOstraTitle(" ");
}

void RLDestinationPlaceExploreTripViewController::viewWillAppear(bool animated) {
    // The screen base's cycle alone: a list held is shown as it is, without
    // the list base's refresh.
    OstraViewControllerBase::viewWillAppear(animated);
}

void RLDestinationPlaceExploreTripViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                                  std::shared_ptr<OstraResponse> response) {
    // readInto takes this list and the answer and gives back the next cursor. When it returns
    // none, the cursor held stays as it was.
    if (auto next = RLDestinationTripsPage::readInto(*this, *request, response)) moreDataIndex = *next;
}

void RLDestinationPlaceExploreTripViewController::scrollViewSrollToTop() {
    if (table) table->setContentOffset(ui::Point(0, 0), true);
}
