#include "app/destination/DestinationClasses.h"

#include "app/destination/RLDestinationPlaceLists.h"
#include "app/destination/RLDestinationPlaceViewController.h"
#include "app/destination/RLDestinationRankViewController.h"
#include "app/destination/RLDestinationSearchViewController.h"
#include "app/destination/RLDestinationViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"

void registerDestinationClasses() {
    RL_ASSERT_MAIN_THREAD();
    shell::registerShellClasses();
    RLDestinationViewController::registerScene();
    RLDestinationRankViewController::registerClass();
    RLDestinationSearchViewController::registerClass();
    RLDestinationPlacesViewController::registerClass();
    RLDestinationCitysViewController::registerClass();
    RLDestinationPlaceViewController::registerClass();
}
