// What the trip editor's adding makes reaches the stand-in: a text written in
// the waypoint editor and two library photos imported in the background, on
// a new trip, are uploaded by the app's sync service and stored.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/map/OstraLocationMap.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Files.h"
#include "platform/graphics/Exif.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/outside/PhotoUploader.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/app/trip/TripAddingTestSupport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

class StandInTripAdding : public ::testing::Test {
public:
    rltest::TempHome home;
    StandIn api;

    void SetUp() override { setUpTripScreens(api); }
    void TearDown() override { forgetAppPointing(); }

    // Fixes the width at 640, the number the test looks for again in the stored images; shade and
    // time taken are what tell two photos apart.
    static std::shared_ptr<media::Asset> libraryPhoto(const std::string& name, double shade, const char* taken) {
        return libraryPhotoInBern(name, 640, shade, taken);
    }
};

TEST_F(StandInTripAdding, ATextAndTwoLibraryPhotosEndStoredByTheStandIn) {
    ASSERT_TRUE(signInAppAsDemoUser(api));
    auto model = OstraModel::sharedInstance();
    auto trip = std::make_shared<OstraTrip>();
    trip->setName(std::string("Bern in a day"));
    trip->shouldUpload = true;
    model->setCurrentTripInfo(trip);

    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto host = std::make_shared<addingtest::HostScreen>();
    // The host screen and the model's current trip share this one object, so whatever the flow
    // adds can be counted in trip->points.
    host->trip = trip;
    auto nav = RLNavigationController::create(host);
    window->setRootViewController(nav);
    model->rootNavigationController = nav;
    rltest::drain();
    auto flow = RLPhoneTripEditAddingFlow::create(host);

    // The text, written in the waypoint editor the add-text entry opens.
    flow->doAddPost();
    // Gives the push time to finish: the cast below needs the editor on top of the stack, and
    // gives null for another screen.
    rltest::advance(1);
    auto editor = std::dynamic_pointer_cast<OstraWaypointEditingViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    editor->map->setCoordinate({46.948, 7.447});
    editor->textView->setText("Bear park at noon");
    editor->doDone();
    rltest::advance(1);
    ASSERT_EQ(trip->points.size(), 1u);

    // Two library photos through the picker and the import.
    flow->onChoosePhotos();
    rltest::advance(1);
    ASSERT_TRUE(flow->pikImagePicker);
    // Hands both assets straight to the picker's callback, as if the user had chosen them, so no
    // picker row has to be tapped.
    flow->pikImagePickerController(*flow->pikImagePicker, {libraryPhoto("IMG_3001.JPG", 0.2, "2024:06:01 10:00:00"),
                                                           libraryPhoto("IMG_3002.JPG", 0.8, "2024:06:01 11:30:00")});
    rltest::advance(1);  // the picker goes
    // The import runs in the background, so the points are counted only once the host has been
    // told to reload: one text and two photos make 3.
    ASSERT_TRUE(rltest::runUntil([&] { return host->reloads > 0; }));
    ASSERT_EQ(trip->points.size(), 3u);

    // Must come before the reading below, which asks for the trip by its travelId and expects all
    // points stored.
    ASSERT_TRUE(syncUntilUploaded(trip)) << trip->pendingPoints().size() << " points pending";

    // This client has cookies of its own and never signs in, so it reads the trip without the
    // app's session.
    Client reader(api.baseUrl());
    // A second trip object, filled from the answer alone; checking `trip` would only show what the
    // app holds in memory.
    auto stored = std::make_shared<OstraTrip>();
    stored->setWithDict(jsonOf(reader.get("trips/" + std::to_string(trip->travelId) + "/waypoints/")));
    EXPECT_EQ(stored->name().value_or(""), "Bern in a day");
    ASSERT_EQ(stored->points.size(), 3u);
    // Counted by kind, so the test doesn't depend on the order the points come back in.
    int photos = 0, texts = 0;
    for (const auto& p : stored->points) {
        if (p->hasPhoto()) {
            ++photos;
            ASSERT_TRUE(p->image_m);
            const std::string url = p->image_m->absoluteString();
            auto bytes = reader.get("media/" + url.substr(url.rfind('/') + 1));
            auto image = gfx::Image::decode(bytes.body);
            ASSERT_TRUE(image.ok()) << url;
            EXPECT_EQ(image->pixelWidth(), 640);
        } else {
            ++texts;
            EXPECT_EQ(p->note.value_or(""), "Bear park at noon");
        }
    }
    EXPECT_EQ(photos, 2);
    EXPECT_EQ(texts, 1);
}

}  // namespace
}  // namespace standintest
