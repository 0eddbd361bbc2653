#pragma once
// Shared by the tests of the screens that change a trip already on the
// server: the waypoint editor's world (a signed-in user, a current trip 77,
// a phone window) plus an uploaded trip 501 that is not the current one,
// its waypoints made as the server describes them, photos served by the
// fixture, and the services hub wired as the launch wires it.
#include <memory>
#include <string>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Url.h"
#include "platform/ui/Renderer.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"
#include "tests/support/ImageSamples.h"

namespace remotetest {

inline constexpr uint64_t kUploadedTripId = 501;
// Where a new waypoint of the uploaded trip is posted.
inline constexpr const char* kAddPath = "/trips/501/add_waypoint/";

class RemoteEditingTest : public wptest::WaypointEditorTest {
protected:
    std::shared_ptr<OstraTrip> uploaded;

    RemoteEditingTest() {
        wireServices();
        uploaded = std::make_shared<OstraTrip>();
        uploaded->travelId = kUploadedTripId;
        uploaded->setName(std::string("Autumn in Kyoto"));
        uploaded->setIsCreatedInServer(true);
        uploaded->shouldUpload = true;
    }

    // A photo the fixture serves at /img/<name>.jpg.
    std::string servedPhoto(const std::string& name, int w = 160, int h = 120) {
        const std::string path = "/img/" + name + ".jpg";
        api.on("GET", path, wptest::Reply::text(rltest::sampleJpeg(w, h), "image/jpeg"));
        return api.url(path);
    }
    // A waypoint of the uploaded trip as the server gives it: a photo known
    // by its addresses (nothing on the device), or a text.
    std::shared_ptr<OstraWaypoint> serverPhoto(uint64_t id, const std::string& name, double time) {
        auto w = OstraWaypoint::waypointFromDict(Json{{"id", id},
                                                      {"trip_id", kUploadedTripId},
                                                      {"photo", servedPhoto(name + "_m")},
                                                      {"photo_s", servedPhoto(name + "_s", 80, 60)},
                                                      {"date_added", time}});
        return w;
    }
    std::shared_ptr<OstraWaypoint> serverText(uint64_t id, const std::string& text, double time) {
        return OstraWaypoint::waypointFromDict(
            Json{{"id", id}, {"trip_id", kUploadedTripId}, {"text", text}, {"date_added", time}});
    }
    // A photo waypoint whose picture is on the device.
    static std::shared_ptr<OstraWaypoint> devicePhoto(uint64_t id, double time, int w = 90, int h = 60) {
        auto p = std::make_shared<OstraWaypoint>();
        p->remoteId = id;
        p->travelId = kUploadedTripId;
        p->setType(OstraWaypointType::Photo);
        p->setImage(photo(w, h));
        p->date = core::Date(time);
        p->syncDate = core::Date(time);
        p->lastModified = p->syncDate;
        return p;
    }

    // Shows `screen` on top of a plain root screen in the app's navigation
    // controller, as the app pushes it.
    void showOnRoot(const std::shared_ptr<ui::ViewController>& screen) {
        auto root = std::make_shared<ui::ViewController>();
        nav = RLNavigationController::create(root);
        window->setRootViewController(nav);
        model->rootNavigationController = nav;
        rltest::drain();
        nav->pushViewController(screen, false);
        rltest::advance(0.5);
        window->layoutIfNeeded();
    }
    // Draws the window to <home>/<name>, copied to $RL_KEEP_PNG when set.
    void keepPng(const std::string& name) {
        auto png = home.root() / name;
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        if (const char* keep = std::getenv("RL_KEEP_PNG"))
            std::filesystem::copy_file(png, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
};

}  // namespace remotetest
