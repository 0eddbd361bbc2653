#pragma once
// The app's network pointed at a stand-in in a test: the web API, the photo
// upload host and the geocoder, Wi-Fi forced on, and no toasts or alerts of
// the request stacks. `forget` puts the network and the hooks back.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Files.h"
#include "platform/graphics/Exif.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/outside/PhotoUploader.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {

inline void pointAppAt(const StandIn& api) {
    setOstraAPIBase(api.baseUrl());
    outside::PhotoUploader::setUploadHost(api.baseUrl() + "/upload");
    OstraGeo::setGeocoderBase(api.baseUrl());
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    OstraNetHooks::shared().showToast = [](const std::string&, int) {};
    OstraNetHooks::shared().showAlert = [](const std::string&, const std::string&, const std::string&) {};
}

inline void forgetAppPointing() {
    http::Reachability::setForcedStatus(std::nullopt);
    OstraNetHooks::shared() = OstraNetHooks::defaults();
}

// The trip screens against the stand-in: the app pointed at it, a phone
// screen, the trip classes registered and the photo library open.
inline void setUpTripScreens(const StandIn& api) {
    pointAppAt(api);
    ui::Screen::mainScreen().usePhone();
    registerTripClasses();
    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
}

// A library photo `width` x 480 taken in Bern at `taken` ("2024:06:01 10:00:00"),
// as a camera would tag it.
inline std::shared_ptr<media::Asset> libraryPhotoInBern(const std::string& name, int width, double shade,
                                                        const char* taken) {
    const auto folder = media::PhotoLibrary::folder();
    EXPECT_TRUE(core::createDirectories(folder).ok());
    gfx::Exif exif;
    exif.dateTimeOriginal = taken;
    exif.gps.emplace();
    exif.gps->latitude = 46.948;
    exif.gps->longitude = 7.447;
    auto jpeg = gfx::Image::fromColor({shade, 0.4, 1 - shade, 1}, width, 480).jpegData(0.85);
    EXPECT_TRUE(jpeg.ok());
    EXPECT_TRUE(core::writeAtomically(folder / name, *jpeg).ok());
    EXPECT_TRUE(exif.write(folder / name).ok());
    return std::make_shared<media::Asset>(folder / name, name);
}

// The demo user signed in as the app is (the session cookie in the shared
// store) and made the app's current user; false when the sign-in failed.
inline bool signInAppAsDemoUser(const StandIn& api) {
    Client app(api.baseUrl(), http::CookieStorage::shared());
    if (app.signIn(demoUser().name, demoUser().password).statusCode != 200) return false;
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = demoUser().id;
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    return true;
}

// Runs the app's sync service until the current trip is created and none
// of its points is pending (checking again whenever a pass ends early);
// false after a minute.
inline bool syncUntilUploaded(const std::shared_ptr<OstraTrip>& trip) {
    auto service = OstraSyncService::sharedInstance();
    service->start();
    return rltest::runUntil(
        [&] {
            if (service->status() == OstraSyncStatus::Idle && !trip->pendingPoints().empty()) service->timeToCheck();
            return trip->travelId != 0 && trip->pendingPoints().empty() && service->status() == OstraSyncStatus::Idle;
        },
        60, "every point uploaded");
}

}  // namespace standintest
