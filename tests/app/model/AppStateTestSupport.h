#pragma once
// Simulated launches of the app state in a temporary app home: a phone on
// Wi-Fi, English, the API at a fixture server. relaunch() forgets the
// process state (the app state singleton included) and starts again on the
// same home, as a new process would.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Date.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Reachability.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace appstate {

class AppStateTest : public ::testing::Test {
protected:
    AppStateTest() { prepare(); }
    ~AppStateTest() override { settle(); }

    // The launch environment; set again after every relaunch.
    void prepare() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        core::Device::setIdiom(idiom);
        core::setPreferredLanguages({language});
    }
    // Lets background saves end, so files are whole before they are read.
    void settle() {
        if (auto model = OstraModel::existingInstance(); model && model->localCache)
            model->localCache->waitForBackgroundSaves();
        core::waitGlobalIdle();
    }
    void relaunch() {
        settle();
        core::resetProcessState();
        core::AppHome::setRoot(home.root());
        prepare();
    }
    std::shared_ptr<OstraModel> launch() { return OstraModel::sharedInstance(); }

    static std::shared_ptr<OstraUserInfo> makeUser(uint64_t id, const std::string& name = "traveller") {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = id;
        user->userName = name;
        return user;
    }
    // What a sign-in screen leaves behind: the user in "currentuser" and a
    // session cookie of the API host that expires in `daysLeft` days.
    void rememberSignIn(const std::shared_ptr<OstraUserInfo>& user, double daysLeft) {
        auto data = core::KeyedArchiver::archivedDataWithRootObject(user);
        ASSERT_TRUE(data.ok());
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setData(*data, kOstraCurrentUserKey);
        EXPECT_TRUE(defaults->synchronize().ok());
        setSessionCookie(daysLeft);
    }
    void setSessionCookie(double daysLeft) {
        http::Cookie cookie;
        cookie.name = "sessionid";
        cookie.value = "s3ss10n";
        cookie.domain = "127.0.0.1";
        cookie.path = "/";
        cookie.expiresDate = core::Date::now().timeIntervalSince1970() + daysLeft * 86400;
        http::CookieStorage::shared()->setCookie(cookie);
    }
    // A sign-in as the sign-in screens do it.
    static void signIn(const std::shared_ptr<OstraModel>& model, const std::shared_ptr<OstraUserInfo>& user) {
        model->setCurrentUserInfo(user);
        model->userDidLogin();
    }
    static std::shared_ptr<OstraWaypoint> point(double date, int type = 3) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(static_cast<OstraWaypointType>(type));
        w->date = core::Date(date);
        if (type == 2) w->note = "a note";
        return w;
    }

    core::Idiom idiom = core::Idiom::Phone;
    std::string language = "en";
    rltest::TempHome home;
    rltest::ApiFixture api;
};

}  // namespace appstate
