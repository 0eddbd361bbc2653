// Photos added on the editor of an uploaded trip reach the stand-in at once:
// one through the remote waypoint editor's Done, then two through the photo
// batch (token, upload service, waypoint post), and the trip read back from
// the stand-in holds all three with their pictures served.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraRemoteTripEditingViewController.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Queues.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

class StandInUploadedTripPhotos : public ::testing::Test {
public:
    rltest::TempHome home;
    StandIn api;

    void SetUp() override { setUpTripScreens(api); }
    void TearDown() override {
        core::waitGlobalIdle();
        rltest::drain();
        forgetAppPointing();
    }

    static std::shared_ptr<media::Asset> libraryPhoto(int width, const char* taken) {
        return libraryPhotoInBern("IMG_" + std::to_string(width) + ".JPG", width, 0.3, taken);
    }
    // The id of the demo user's Swiss trip, 0 when it is missing.
    uint64_t swissTripId() {
        Client reader(api.baseUrl());
        const Json trips = jsonOf(reader.get("users/1/trips/"));
        for (const Json& trip : core::arrayValue(trips, "trips"))
            if (core::stringValue(trip, "name") == "Swiss rails and lakes") return core::toId(core::field(trip, "id"));
        return 0;
    }
    // The trip as the stand-in has it now.
    std::shared_ptr<OstraTrip> stored(uint64_t id) {
        Client reader(api.baseUrl());
        auto trip = std::make_shared<OstraTrip>();
        trip->setWithDict(jsonOf(reader.get("trips/" + std::to_string(id) + "/waypoints/")));
        return trip;
    }
};

TEST_F(StandInUploadedTripPhotos, OneAndThenTwoPhotosAreStoredAtOnce) {
    ASSERT_TRUE(signInAppAsDemoUser(api));
    const uint64_t swiss = swissTripId();
    ASSERT_NE(swiss, 0u);
    const size_t before = stored(swiss)->points.size();
    ASSERT_GT(before, 0u);

    auto model = OstraModel::sharedInstance();
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto nav = RLNavigationController::create(std::make_shared<ui::ViewController>());
    window->setRootViewController(nav);
    model->rootNavigationController = nav;
    rltest::drain();
    auto remote = OstraRemoteTripEditingViewController::create();
    ASSERT_TRUE(ui::setValueForKey(remote, "tripId", ui::Value(swiss)).ok());
    nav->pushViewController(remote, false);
    ASSERT_TRUE(rltest::runUntil([&] { return remote->isModelLoaded() && remote->trip()->points.size() == before; }, 20,
                                 "the trip"));
    auto flow = std::dynamic_pointer_cast<RLPhoneTripEditAddingFlow>(remote->addingFlow());
    ASSERT_TRUE(flow);

    // One photo: into the remote waypoint editor, sent on Done.
    flow->selectedAssets = {libraryPhoto(641, "2014:06:03 10:00:00")};
    remote->addSinglePhoto();
    rltest::advance(1);
    auto editor = std::dynamic_pointer_cast<OstraRemoteWaypointEditingViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(rltest::runUntil([&] { return !flow->hasWaitingPhotos(); }));
    editor->doDone();
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() == remote; }, 20, "the photo stored"));

    // Two photos: through the photo batch.
    remote->add();
    rltest::advance(1);
    ASSERT_TRUE(flow->pikImagePicker);
    flow->pikImagePickerController(
        *flow->pikImagePicker, {libraryPhoto(642, "2014:06:03 11:00:00"), libraryPhoto(643, "2014:06:03 12:00:00")});
    rltest::advance(1);
    ASSERT_TRUE(remote->photoBatch);
    ASSERT_TRUE(rltest::runUntil([&] { return !remote->photoBatch->isRunning(); }, 30, "the batch's end"));
    EXPECT_EQ(remote->photoBatch->uploadedImagesCount(), 2);
    EXPECT_EQ(remote->trip()->points.size(), before + 3);

    auto back = stored(swiss);
    ASSERT_EQ(back->points.size(), before + 3);
    Client reader(api.baseUrl());
    std::vector<int> widths;
    for (const auto& p : back->points) {
        if (!p->image_m) continue;
        const std::string url = p->image_m->absoluteString();
        auto image = gfx::Image::decode(reader.get("media/" + url.substr(url.rfind('/') + 1)).body);
        if (image.ok() && image->pixelWidth() > 640 && image->pixelWidth() < 650) widths.push_back(image->pixelWidth());
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{641, 642, 643})) << "each photo stored and served";
    // The batch's photos went through the photo upload service, whose token needs the app's session.
    int uploaded = 0;
    for (const auto& wp : api.server().store().children("waypoint", swiss)) {
        const std::string key = core::stringValue(wp.doc, "photo_key");
        auto upload = api.server().store().upload(key);
        uploaded += key.rfind("photo_d_", 0) == 0 && upload && upload->owner == demoUser().id;
    }
    EXPECT_GE(uploaded, 2);
}

}  // namespace
}  // namespace standintest
