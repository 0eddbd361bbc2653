#pragma once
// The waypoint editor on a phone: a fresh home and fixture server, a
// signed-in user whose current trip is on the server (id 77), the editor
// pushed over a plain root screen of the app's navigation controller, and
// doubles for the screens it opens by name.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/map/OstraLocationMap.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/TripClasses.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/Fingers.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace wptest {

using Reply = rltest::ApiFixture::Reply;
inline constexpr uint64_t kTripId = 77;

// A screen made by name that keeps what it was handed.
class RecordingScreen : public ui::ViewController {
public:
    std::map<std::string, ui::Value> keys;
    std::string className() const override { return "RecordingScreen"; }
};

// One class per recorded name: the registry finds a made object's keys by its
// dynamic type, so two names must not share one C++ class.
template <int N>
class RecordingScreenOf : public RecordingScreen {};

// The names recorders stand in for in the running test: the class registry
// outlives the test, and a recorder writes into the test that made it, so
// the test's end takes them out again.
inline std::vector<std::string>& recorderNames() {
    static std::vector<std::string> names;
    return names;
}
inline void unregisterRecorders() {
    for (const auto& name : recorderNames()) ui::ClassRegistry::shared().unregisterClass(name);
    recorderNames().clear();
}

// Registers `name` as a recording screen taking `keys`; the last one made is
// kept in `made`, until the test ends.
template <int N>
void registerRecorder(const std::string& name, const std::vector<std::string>& keys,
                      std::shared_ptr<RecordingScreen>* made) {
    recorderNames().push_back(name);
    using Screen = RecordingScreenOf<N>;
    auto builder = ui::ClassRegistry::shared().registerClass<Screen, ui::ViewController>(name, [made] {
        auto screen = std::make_shared<Screen>();
        if (made) *made = screen;
        return screen;
    });
    for (const auto& key : keys) builder.anyValue(key, [key](Screen& s, const ui::Value& v) { s.keys[key] = v; });
}
enum Recorders { kNamingSheet = 1, kLocationPicker, kPlaceSearch };

// The editor, counting the answers its requests got.
class CountingEditor : public OstraWaypointEditingViewController {
public:
    explicit CountingEditor(std::map<int, int>* counts) : counts_(counts) {}
    void succeedCallback(std::shared_ptr<OstraRequest> r, std::shared_ptr<OstraResponse> a) override {
        OstraWaypointEditingViewController::succeedCallback(r, a);
        if (r) ++(*counts_)[r->tag];
    }
    void failCallback(std::shared_ptr<OstraRequest> r, const core::Error* e,
                      std::shared_ptr<OstraResponse> a) override {
        OstraWaypointEditingViewController::failCallback(r, e, a);
        if (r) ++(*counts_)[r->tag];
    }

private:
    std::map<int, int>* counts_;
};

class WaypointEditorTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<OstraModel> model;
    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<OstraWaypointEditingViewController> editor;
    // Answers delivered to the editor so far, by request tag.
    std::map<int, int> deliveredAnswers;

    explicit WaypointEditorTest(bool tallPhone = true) {
        setOstraAPIBase(api.baseUrl());
        OstraGeo::setGeocoderBase(rltest::kNoServer);  // a saved point's place lookup fails at once
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        ui::Screen::mainScreen().usePhone(tallPhone);
        registerTripClasses();
        api.on("GET", "/accounts/check_sync/", Reply::json({{"sina", true}, {"tencent", false}, {"qq", false}}));
        api.on("GET", "/misc/qiniu_upload_token/", Reply::json({{"enabled", false}}));
        api.on("POST", "/trips/77/add_waypoint/", Reply::json({{"id", 5001}}));
        model = OstraModel::sharedInstance();
        user = std::make_shared<OstraUserInfo>();
        user->userId = 9;
        user->snsSetting = Json{{"sina", true}, {"tencent", false}};
        model->setCurrentUserInfo(user);
        trip = std::make_shared<OstraTrip>();
        trip->setName(std::string("Lakes"));
        trip->travelId = kTripId;
        trip->setIsCreatedInServer(true);
        trip->shouldUpload = true;
        model->setCurrentTripInfo(trip);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        rltest::drain();
    }
    ~WaypointEditorTest() override {
        unregisterRecorders();
        if (model && model->localCache) model->localCache->waitForBackgroundSaves();
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
    }

    // A text waypoint of the trip, dated with seconds, located, with place names.
    std::shared_ptr<OstraWaypoint> storedText(const std::string& note = "Harbour walk") {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(OstraWaypointType::Text);
        w->note = note;
        w->date = core::Date(1700000037.0);
        w->setCoordinate({31.2304, 121.4737});
        w->countryCode = std::string("CN");
        w->countryName = std::string("China");
        w->province = std::string("Shanghai");
        w->city = std::string("Shanghai");
        w->travelId = kTripId;
        w->lastModified = core::Date(1700000100.0);
        return w;
    }
    void addToTrip(const std::shared_ptr<OstraWaypoint>& w) {
        trip->points.push_back(w);
        trip->startDate();
    }

    // Opens the editor on `waypoint` (nullptr: a new text of the trip) and
    // shows it over a root screen; `setup` runs before editWaypoint.
    void open(std::shared_ptr<OstraWaypoint> waypoint,
              const std::function<void(OstraWaypointEditingViewController&)>& setup = {}) {
        auto counting = OstraViewControllerBase::initWithNibName<CountingEditor>(
            OstraWaypointEditingViewController::kNibName, &deliveredAnswers);
        counting->resetEditingState();
        editor = counting;
        if (!waypoint) {
            editor->fastMode = true;
            editor->useUserLocation = true;
            waypoint = OstraWaypoint::prepareNewWaypoint();
        }
        if (setup) setup(*editor);
        editor->editWaypoint(waypoint, trip);
        auto root = std::make_shared<ui::ViewController>();
        nav = RLNavigationController::create(root);
        window->setRootViewController(nav);
        model->rootNavigationController = nav;
        rltest::drain();
        nav->pushViewController(editor, false);
        rltest::drain();
        window->layoutIfNeeded();
        rltest::advance(0.5);
    }
    bool editorShown() const { return nav && nav->topViewController() == editor; }
    // A finger on the OK (right) or back (left) button of `screen`'s bar.
    [[nodiscard]] static ::testing::AssertionResult tapOk(const std::shared_ptr<ui::ViewController>& screen) {
        return rltest::tapBarButton(screen, rltest::BarSide::Right);
    }
    [[nodiscard]] static ::testing::AssertionResult tapBack(const std::shared_ptr<ui::ViewController>& screen) {
        return rltest::tapBarButton(screen, rltest::BarSide::Left);
    }
    [[nodiscard]] ::testing::AssertionResult tapDone() const { return tapOk(editor); }

    // The newest alert still on screen, or nullptr.
    static std::shared_ptr<ui::AlertView> lastAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // A loading indicator shows in the editor's view.
    bool indicatorShown() const {
        bool shown = false;
        if (auto v = editor ? editor->view() : nullptr)
            v->visit([&](const std::shared_ptr<ui::View>& sub) {
                if (sub->className().find("ActivityIndicator") != std::string::npos && !sub->isHidden() &&
                    sub->superview())
                    shown = true;
                return !shown;
            });
        return shown;
    }
    static size_t albumCount() {
        size_t n = 0;
        std::error_code ec;
        auto folder = media::PhotoLibrary::folder();
        if (!std::filesystem::exists(folder, ec)) return 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            if (entry.is_regular_file()) ++n;
        return n;
    }
    static gfx::Image photo(int w = 64, int h = 48) { return gfx::Image::fromColor({0.3, 0.5, 0.7, 1}, w, h); }
    // A photo of the library, `width` pixels wide so it can be told apart,
    // taken `minutesAgo` minutes ago.
    static std::shared_ptr<media::Asset> libraryPhoto(int width, int minutesAgo = 60) {
        const auto folder = media::PhotoLibrary::folder();
        EXPECT_TRUE(core::createDirectories(folder).ok());
        const std::string name = "IMG_" + std::to_string(width) + ".JPG";
        auto img = gfx::Image::fromColor({0.2, 0.6, 0.4, 1}, width, 90);
        EXPECT_TRUE(core::writeAtomically(folder / name, *img.jpegData(0.8)).ok());
        std::filesystem::last_write_time(
            folder / name, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
        return std::make_shared<media::Asset>(folder / name, name);
    }
};

}  // namespace wptest
