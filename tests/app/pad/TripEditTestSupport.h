/*
 * Fixture and helpers that put the tablet trip editor on screen with a trip built in memory and
 * drive it by taps. A test fills the shared trip first, with addDays() and makeRemote() or
 * makeCurrent(), and then calls open(), which hands that same object and an exit callback to the
 * editor before presenting it. After that the test reads the editor through the short accessors,
 * looks into trip->points, and finds the reasons the editor gave for leaving in exits. The
 * accessors dereference editor without a check, so they need a successful open() before them and
 * cannot follow closeEditor().
 */
#pragma once
// The tablet trip editor tests' stage: a signed-in tablet with a trip of
// the user (uploaded, or the current trip), the editor presented over the
// root from its storyboard, and waypoints made as the editor's rows need.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadImagePicker.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"

namespace tripedittest {

using padtest::Reply;
using Editor = RLPadTripEditViewController;

constexpr double kDay1 = 1388538000;  // 2014-01-01 01:00 UTC
constexpr double kHour = 3600;
constexpr double kDay = 86400;

inline std::shared_ptr<OstraPOI> place(uint64_t id, const std::string& name) {
    auto poi = std::make_shared<OstraPOI>();
    poi->id = id;
    poi->name = name;
    poi->coord = geo::Coordinate{30.25, 120.15};
    return poi;
}

// A place, when given, also lends the waypoint its coordinate; without one the waypoint has no
// place, which is how addDays() makes "breakfast" and "day two".
inline std::shared_ptr<OstraWaypoint> textPoint(double seconds, const std::string& text,
                                                const std::shared_ptr<OstraPOI>& poi = nullptr) {
    auto point = std::make_shared<OstraWaypoint>();
    point->setType(OstraWaypointType::Text);
    point->date = core::Date(seconds);
    point->timezone = core::TimeZone::utc();
    point->note = text;
    if (poi) {
        point->setPoi(poi);
        point->setCoordinateOnly(poi->coord);
    }
    return point;
}

class TripEditTest : public padtest::PadTest {
protected:
    void SetUp() override {
        padtest::PadTest::SetUp();
        // UTC is made the default zone so that times such as kDay1 + 1 hour, 02:00 on 1 January,
        // do not depend on the zone of the machine running the tests; TearDown() takes the
        // override back.
        core::TimeZone::setDefaultTimeZone(core::TimeZone::utc());
        signIn(1, "demo");
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 77;
        trip->setName("Lakes");
        trip->privacy = 0;
    }
    void TearDown() override {
        // The listener is removed by the editor's raw address, so this has to happen while the
        // editor still lives. closeEditor() does the same and then resets the pointer, which is
        // why null is skipped here.
        if (editor) OstraNotificationCenter::sharedInstance()->removeListener(editor.get());
        OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
        core::TimeZone::setDefaultTimeZone(std::nullopt);
        padtest::PadTest::TearDown();
    }
    // An uploaded trip of the user: created on the server, not current.
    void makeRemote() { trip->setIsCreatedInServer(true); }
    void makeCurrent() {
        trip->setIsCreatedInServer(true);
        OstraModel::sharedInstance()->setCurrentTripInfo(trip);
    }
    // Three sections on day 1 (no place, the lake, the temple), one on day 2.
    void addDays() {
        lake = place(11, "West Lake");
        temple = place(12, "Lingyin");
        // The points go in out of time order: 04:00, 02:00, 03:00 and 05:00, then 01:00 the next
        // day. Sorted by time, the two lake points are neighbours, so the four points of day 1
        // make three sections.
        trip->points.push_back(textPoint(kDay1 + 3 * kHour, "lake at ten", lake));
        trip->points.push_back(textPoint(kDay1 + 1 * kHour, "breakfast"));
        trip->points.push_back(textPoint(kDay1 + 2 * kHour, "temple", temple));
        trip->points.push_back(textPoint(kDay1 + 4 * kHour, "lake again", lake));
        trip->points.push_back(textPoint(kDay1 + kDay, "day two"));
    }
    // The editor in its navigation controller, presented over the root.
    void open() {
        startRoot();
        auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
        ASSERT_TRUE(board);
        editorNav = board->instantiateInitialViewController();
        ASSERT_TRUE(editorNav);
        editor = std::dynamic_pointer_cast<Editor>(pad::topOf(editorNav));
        ASSERT_TRUE(editor) << "the editor scene makes the real editor";
        // Trip and exit callback go in before the presentation, so the editor has both when it
        // comes up. The callback captures the fixture. An ASSERT that fails leaves just this
        // method, and the test goes on with whatever editor holds.
        pad::handOver(editor, "trip", ui::Value(trip));
        std::function<void(const std::string&)> exit = [this](const std::string& reason) { exits.push_back(reason); };
        pad::handOver(editor, "exitAction", ui::Value(exit));
        root->presentViewController(editorNav, false);
        rltest::drain();
        ASSERT_TRUE(rltest::runUntil([&] { return editor->places().has_value(); }));
        window->layoutIfNeeded();
    }
    // "+ Photos" by a finger, then the album "Alps" (after the camera roll):
    // its photo grid, or nullptr with the step that failed.
    std::shared_ptr<RLPadPhotoPickerViewController> alpsByTaps() {
        if (!ui::sim::tap(editor->addImageButton.lock())) {
            ADD_FAILURE() << "the photo button takes no finger";
            return nullptr;
        }
        settle(0.5);
        auto picker = std::dynamic_pointer_cast<RLPadImagePickerViewController>(editorNav->presentedViewController());
        if (!picker) {
            ADD_FAILURE() << "no picker over the editor";
            return nullptr;
        }
        core::waitGlobalIdle();
        settle(0.5);
        auto albums = std::dynamic_pointer_cast<RLPadAlbumPickerViewController>(picker->viewControllers().front());
        // Item 1 is the second group, after the camera roll; the size check keeps the tap from
        // aiming at an item that is not there.
        if (!albums || albums->assetGroups.size() != 2u || !rltest::tapItem(albums->collectionView, {0, 1})) {
            ADD_FAILURE() << "no camera roll and Alps to tap";
            return nullptr;
        }
        core::waitGlobalIdle();
        settle(0.5);
        // A tap that pushed nothing leaves the album list at the back; the cast then gives nullptr
        // without a failure of its own, so callers check the result.
        return std::dynamic_pointer_cast<RLPadPhotoPickerViewController>(picker->viewControllers().back());
    }
    // Takes the editor away at once, as a test that opens it again needs.
    void closeEditor() {
        root->dismissViewControllerAnimated(false);
        rltest::drain();
        OstraNotificationCenter::sharedInstance()->removeListener(editor.get());
        editor.reset();
    }
    std::vector<std::string> sectionKeys() const {
        std::vector<std::string> keys;
        for (const auto& [key, section] : *editor->sectionedPoints()) keys.push_back(key);
        return keys;
    }
    std::shared_ptr<ui::TableView> waypoints() const { return editor->waypointTableView.lock(); }
    std::shared_ptr<ui::TableView> placeList() const { return editor->placeTableView.lock(); }
    bool hasPoint(const std::shared_ptr<OstraWaypoint>& point) const {
        // Compared by pointer, so an equal copy of the waypoint does not count as present.
        for (size_t i = 0; i < trip->points.size(); ++i)
            if (trip->points.objectAt(i) == point) return true;
        return false;
    }

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraPOI> lake, temple;
    std::shared_ptr<ui::ViewController> editorNav;
    std::shared_ptr<Editor> editor;
    std::vector<std::string> exits;
};

}  // namespace tripedittest
