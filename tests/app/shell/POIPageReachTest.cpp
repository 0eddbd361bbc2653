// With the app wired as it runs, the point-of-interest page (of the place
// folder) reaches the photo wall of the destination folder that it can only
// open by name.
#include <gtest/gtest.h>

#include "app/destination/RLDestinationPlaceExplorePhotoViewController.h"
#include "app/model/OstraPOI.h"
#include "app/place/RLDestinationPOIViewController.h"
#include "app/shell/AppWiring.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

class POIPageReach : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shell::wireApp();
    }
};

TEST_F(POIPageReach, ItsCoverOpensTheRealPhotoWallOfThePoint) {
    auto poi = OstraPOI::poiFromDict(Json{{"type", 5}, {"id", 4501}, {"name", "Kornhauskeller"}});
    ASSERT_TRUE(poi);
    auto page = ui::ClassRegistry::shared().make<RLDestinationPOIViewController>(RLDestinationPOIViewController::kClassName);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(page, "poi", ui::Value(poi)).ok());
    push(page);
    // The gap over the cover at the top of the list takes the finger.
    ASSERT_TRUE(ui::sim::tap(page->table()->tableHeaderView()));
    rltest::advance(1);
    auto wall = std::dynamic_pointer_cast<RLDestinationPlaceExplorePhotoViewController>(nav->topViewController());
    ASSERT_TRUE(wall) << ui::ClassRegistry::shared().classNameOf(nav->topViewController());
    EXPECT_EQ(wall->place, poi);
    EXPECT_EQ(wall->ostraTitle(), core::format(core::localized("DESTINATION_POI_PHOTOS_TITLE"), std::string("Kornhauskeller")));
}

}  // namespace
}  // namespace shelltest
