/*
 * Registers the destination screens by name, so that callers such as showPlace need only a class
 * name and a set of keys and do not include the screen's header. It is a flat run of calls with no
 * conditions and no state of its own: the shared shell registrations come first, then one scene,
 * then the classes one by one. The details of a registration stay in the screen's own static
 * function, so a new screen needs an include and one call here.
 */
#include "app/destination/DestinationClasses.h"

#include "app/destination/RLDestinationExperiencePages.h"
#include "app/destination/RLDestinationMenuViewController.h"
#include "app/destination/RLDestinationPlaceExplorePhotoViewController.h"
#include "app/destination/RLPhoneDestinationPlaceOverViewViewController.h"
#include "app/destination/RLDestinationNearbyGrids.h"
#include "app/destination/RLDestinationPlaceExploreViewController.h"
#include "app/destination/RLDestinationPlacePOIListViewController.h"
#include "app/destination/RLPhoneDestPOIListTableViewController.h"
#include "app/destination/RLPhoneDestinationPOITabs.h"
#include "app/destination/RLDestinationPlaceFeeds.h"
#include "app/destination/RLDestinationPlaceLists.h"
#include "app/destination/RLDestinationPlaceViewController.h"
#include "app/destination/RLDestinationRankViewController.h"
#include "app/destination/RLDestinationSearchViewController.h"
#include "app/destination/RLDestinationViewController.h"
#include "app/destination/RLPhoneDestinationAroundViewController.h"
#include "app/destination/RLPhoneDestinationNearbyViewController.h"
#include "app/destination/RLPhoneDestinationTripViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"

void registerDestinationClasses() {
    RL_ASSERT_MAIN_THREAD();
    shell::registerShellClasses();
    // The only entry that goes through registerScene: the tab is a scene of
    // RLDestinationStoryboard, while the calls below it are registerClass.
    RLDestinationViewController::registerScene();
    RLDestinationRankViewController::registerClass();
    RLDestinationSearchViewController::registerClass();
    RLDestinationPlacesViewController::registerClass();
    RLDestinationCitysViewController::registerClass();
    RLPhoneDestinationTripViewController::registerClass();
    RLDestinationPlaceExploreViewController::registerClass();
    RLDestinationPlaceExploreTripViewController::registerClass();
    RLDestinationPlaceExploreFeedViewController::registerClass();
    RLPhoneDestinationNearbyFeedViewController::registerClass();
    RLPhoneDestinationAroundViewController::registerClass();
    RLPhoneDestinationNearbyViewController::registerClass();
    // showPlace asks for this class by name and gets a titled placeholder as long as it is not
    // registered, so this has to run before the first place is opened.
    RLDestinationPlaceViewController::registerClass();
    // The place's sub-lists and the points of interest around it.
    RLDestinationMenuViewController::registerClass();
    RLPhoneDestTitleFilterViewController::registerClass();
    RLDestinationPlacePOIListViewController::registerClass();
    RLDestNearbyReuseableFooterView::registerClass();
    RLPhoneDestPOINearbyCollectionViewController::registerClass();
    RLPhoneDestinationMyNearbyCollectionViewController::registerClass();
    RLPhoneDestPOIListTableViewController::registerClass();
    RLPhoneDestinationPOITabCollectionViewController::registerClass();
    RLPhoneDestinationPOITabListViewController::registerClass();
    RLDestinationPlaceExplorePhotoViewController::registerClass();
    RLPhoneDestinationPlaceOverViewViewController::registerClass();
    RLPhoneDestinationExperienceViewController::registerClass();
    RLDestinationPOIDescriptionViewController::registerClass();
}
