// One traveller, one account, two devices: a phone and a tablet, each an app
// home of its own (its stored trip and points), the app started again over
// it whenever the test turns to it, both writing to one fixture server that
// keeps the trip as the service does (an edit made before the stored one is
// refused with the stored copy; an edit changes only the fields it sends).
// What the user wrote is never silently undone or lost: the edit made last
// wins in whatever order the devices come online, the device whose edit lost
// says so and keeps its words, and a trip or moment deleted on one device is
// never written into silently by the other.
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncNoticeDialog.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/OstraServicesHooks.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/http/Reachability.h"
#include "tests/app/model/OstraSyncServiceTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace twodevices {

using rltest::ApiFixture;
using Reply = ApiFixture::Reply;
using synctest::RecordingPresenter;

constexpr uint64_t kUser = 5;
// The trip both devices start with. kNewTrip is the id the create route answers with, so a test
// can tell a moment sent to the old trip from one sent to its replacement by the request path
// alone.
constexpr uint64_t kTrip = 77;
constexpr uint64_t kNewTrip = 78;
constexpr uint64_t kKapell = 501;  // a moment both devices hold, uploaded
// Every time in these tests is this base plus a number of seconds, and the stored moment starts
// exactly at it, so any edit with a positive offset is newer than the first stored copy.
constexpr double kT0 = 1400000000;

std::string path(uint64_t trip, const std::string& rest) { return "/trips/" + std::to_string(trip) + "/" + rest; }

// The service's side: the trip's name and its waypoints, as the stand-in
// keeps them. Handlers run on the fixture's threads.
class Service {
public:
    // Takes the lock although no request can have come in for these routes yet, and then registers
    // handlers that capture this object. The moment is seeded with the same id, text and times
    // that SetUp gives each device, so both sides start in agreement.
    explicit Service(ApiFixture& api) : api_(api) {
        std::lock_guard lock(mutex_);
        waypoints_[kKapell] = {{"id", kKapell},         {"text", "Kapell bridge"}, {"privacy", 0},
                               {"date_added", kT0},     {"timezone", "Europe/Zurich"},
                               {"last_modified", kT0},  {"location", {{"latitude", 47.05}, {"longitude", 8.31}}}};
        api.on("GET", "/misc/qiniu_upload_token/", Reply::json({{"enabled", false}}));
        api.on("POST", "/trips/create/", [this](const rltest::RecordedRequest&) {
            std::lock_guard lock(mutex_);
            created_ = true;
            return Reply::json({{"id", kNewTrip}});
        });
        api.on("POST", "/trips/update/", [this](const rltest::RecordedRequest& r) { return rename(r); });
        // Routes for both trips are laid down at once; has() decides at request time whether a
        // trip exists. Until /trips/create/ has been called, requests for kNewTrip get the 404.
        for (uint64_t trip : {kTrip, kNewTrip}) {
            // Both times stay at kT0 whatever was written, so this answer tells a device only
            // whether the trip is still there, never that something in it changed.
            api.on("GET", path(trip, "last_modified/"), [this, trip](const rltest::RecordedRequest&) {
                std::lock_guard lock(mutex_);
                if (!has(trip)) return noTrip();
                return Reply::json({{"last_modified", kT0}, {"trivial_last_modified", kT0}});
            });
            api.on("POST", path(trip, "add_waypoint/"), [this, trip](const rltest::RecordedRequest& r) {
                std::lock_guard lock(mutex_);
                if (!has(trip)) return noTrip();
                // Ids count up from 900, so the first added moment gets 900 and none meets the
                // seeded 501. The id is drawn under the lock because handlers may run on several
                // threads.
                const uint64_t id = nextId_++;
                Json doc = {{"id", id}};
                take(r, doc);
                waypoints_[id] = doc;
                return Reply::json({{"id", id}});
            });
            // Track points are accepted but not kept; only the trip's existence matters here.
            api.on("POST", path(trip, "add_trackpoints/"), [this, trip](const rltest::RecordedRequest&) {
                std::lock_guard lock(mutex_);
                return has(trip) ? Reply::json({{"ok", true}}) : noTrip();
            });
        }
    }

    // Routes the edit of waypoint `id` (an exact path each).
    void routeEdit(uint64_t id) {
        api_.on("POST", path(kTrip, "waypoints/" + std::to_string(id) + "/edit/"),
                [this, id](const rltest::RecordedRequest& r) { return edit(id, r); });
    }

    // Later requests for kTrip get the 404 from then on, since nothing sets the flag back. The
    // waypoint map is shared by both trips, so clearing it empties everything stored so far.
    void deleteTrip() {
        std::lock_guard lock(mutex_);
        tripGone_ = true;
        waypoints_.clear();
    }
    void deleteWaypoint(uint64_t id) {
        std::lock_guard lock(mutex_);
        waypoints_.erase(id);
    }
    // Hands out a copy made under the lock, so a test can read it while handlers go on writing. A
    // deleted or unknown id gives a null Json.
    Json waypoint(uint64_t id) {
        std::lock_guard lock(mutex_);
        auto found = waypoints_.find(id);
        return found == waypoints_.end() ? Json() : found->second;
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> all;
        for (const auto& [id, doc] : waypoints_) all.push_back(core::stringValue(doc, "text"));
        return all;
    }
    std::string name() {
        std::lock_guard lock(mutex_);
        return name_;
    }

private:
    // The caller must already hold mutex_: the flags are read without locking here, and locking
    // again would deadlock, as std::mutex is not recursive. Any id other than kTrip is answered
    // from created_.
    bool has(uint64_t trip) const { return trip == kTrip ? !tripGone_ : created_; }
    static Reply noTrip() { return Reply::json({{"error_code", 40400}, {"prompt", "No such trip"}}, 404); }
    // Copies only the form fields that were sent and leaves the others in doc as they were, which
    // is what makes an edit partial: a form with text and last_modified keeps the stored privacy.
    // The form's "time" becomes date_added, and a location is taken only when both lat and lon
    // came. The caller holds the lock.
    static void take(const rltest::RecordedRequest& r, Json& doc) {
        if (auto v = r.formValue("text")) doc["text"] = *v;
        if (auto v = r.formValue("privacy")) doc["privacy"] = std::stoi(*v);
        if (auto v = r.formValue("time")) doc["date_added"] = std::stod(*v);
        if (auto v = r.formValue("timezone")) doc["timezone"] = *v;
        if (auto v = r.formValue("last_modified")) doc["last_modified"] = std::stod(*v);
        if (auto lat = r.formValue("lat"), lng = r.formValue("lon"); lat && lng)
            doc["location"] = {{"latitude", std::stod(*lat)}, {"longitude", std::stod(*lng)}};
    }
    // The order of the checks decides what the device is told: first a missing trip (40400), then
    // a missing moment (40040), then a stale edit (409 with the stored copy). Only an edit that
    // passes all three changes anything.
    Reply edit(uint64_t id, const rltest::RecordedRequest& r) {
        std::lock_guard lock(mutex_);
        if (tripGone_) return noTrip();
        auto found = waypoints_.find(id);
        if (found == waypoints_.end())
            return Reply::json({{"error_code", 40040}, {"prompt", "The waypoint is gone"}}, 404);
        auto edited = r.formValue("last_modified");
        // Strictly older edits are refused, so equal times pass. With kT0+600 stored, an edit made
        // at kT0+300 gets the 409 and one made at kT0+900 is taken. An edit without a time skips
        // the comparison.
        if (edited && std::stod(*edited) < core::doubleValue(found->second, "last_modified"))
            return Reply::json({{"error_code", 40901}, {"waypoint", found->second}}, 409);
        // This also stores the edit's last_modified, so the next edit is measured against this one
        // and not against the time the moment was created.
        take(r, found->second);
        return Reply::json({{"id", id}});
    }
    // Unlike a waypoint edit, an older rename is not refused with an error: the answer is a
    // success carrying the name now kept, and the device has to notice that it differs from the
    // one it sent. The trip is kTrip whatever id the form carries.
    Reply rename(const rltest::RecordedRequest& r) {
        std::lock_guard lock(mutex_);
        if (tripGone_) return noTrip();
        // A rename without a time counts as 1e12, far beyond kT0, so it beats any timed one.
        // nameModified_ starts at 0, so the first rename is taken whatever its time.
        const double at = r.formValue("last_modified") ? std::stod(*r.formValue("last_modified")) : 1e12;
        if (at >= nameModified_) {
            name_ = r.formValue("name").value_or("");
            nameModified_ = at;
        }
        return Reply::json({{"id", kTrip}, {"name", name_}});
    }

    ApiFixture& api_;
    // Guards all the fields below, which handlers on the fixture's threads and the test's own
    // thread both touch.
    std::mutex mutex_;
    // Keyed by waypoint id alone; moments added under either trip end up here together.
    std::map<uint64_t, Json> waypoints_;
    uint64_t nextId_ = 900;
    bool tripGone_ = false, created_ = false;
    std::string name_ = "Lucerne";
    double nameModified_ = 0;
};

enum class Device { Phone, Tablet };
// Also the name of the device's home folder, so the two must differ or the devices would share
// their stored trip.
const char* nameOf(Device device) { return device == Device::Phone ? "phone" : "tablet"; }

// One process plays both devices in turn. use() ends the device that was live and starts the other
// from its own home, while the API fixture and the service behind it last for the whole test and
// remember what each device sent. The usual order is use(), change something, edit() or save(),
// then online(). Points and trips must be fetched again after use(), since each launch loads its
// own objects.
class TwoDevices : public ::testing::Test {
protected:
    // Leaves the tablet live, as it is set up last, so a test calls use() for the device it wants
    // before touching the trip.
    void SetUp() override {
        for (Device device : {Device::Phone, Device::Tablet}) {
            std::filesystem::create_directories(homeOf(device));
            use(device);
            // Both hold the uploaded trip with its uploaded moment.
            auto trip = std::make_shared<OstraTrip>();
            trip->travelId = kTrip;
            trip->setIsCreatedInServer(true);
            trip->shouldUpload = true;
            trip->setName(std::string("Lucerne"));
            auto kapell = std::make_shared<OstraWaypoint>();
            kapell->setType(OstraWaypointType::Text);
            kapell->note = "Kapell bridge";
            kapell->remoteId = kKapell;
            kapell->date = core::Date(kT0);
            kapell->timezone = core::TimeZone::timeZoneWithName("Europe/Zurich");
            kapell->setCoordinate({47.05, 8.31});
            kapell->countryCode = "CH";
            kapell->city = "Lucerne";
            kapell->lastModified = core::Date(kT0);
            // The moment's edit time and sync time are equal, and both match the server's
            // last_modified, so each device starts with a copy neither ahead of the server nor
            // behind it.
            kapell->syncDate = core::Date(kT0);
            trip->points.push_back(kapell);
            model()->setCurrentTripInfo(trip);
            save();
        }
        server.routeEdit(kKapell);
    }
    void TearDown() override {
        // Comes first because it still saves through the live model into its home. The forced
        // network status and the hooks are shared by the process, so they are put back for the
        // tests that follow.
        leave();
        http::Reachability::setForcedStatus(std::nullopt);
        OstraNetHooks::shared() = OstraNetHooks::defaults();
    }

    std::filesystem::path homeOf(Device device) const { return home.root() / nameOf(device); }
    static std::shared_ptr<OstraModel> model() { return OstraModel::sharedInstance(); }
    static std::shared_ptr<OstraTrip> trip() { return model()->currentTripInfo(); }
    // The trip's point with this note; nullptr when it holds none.
    static std::shared_ptr<OstraWaypoint> point(const std::string& note) {
        // Compares whole notes and returns the first match; points without a note are passed over.
        for (const auto& p : trip()->points)
            if (p && p->note && *p->note == note) return p;
        return nullptr;
    }
    // Looks the moment up by its server id, so it is found whatever its caption has become. Tests
    // use the nullptr to show that the moment has left the trip.
    static std::shared_ptr<OstraWaypoint> kapell() {
        for (const auto& p : trip()->points)
            if (p && p->remoteId == kKapell) return p;
        return nullptr;
    }
    // Returns only when the writes are finished: the waypoint cache saves in the background, so
    // its saves are waited for and then the global queues. use() moves the home root soon after,
    // and a write still pending could then land in the other device's home.
    static void save() {
        auto m = model();
        m->saveTripToDisk();
        if (m->localCache) {
            m->localCache->saveCurrentTripWaypoints();
            m->localCache->waitForBackgroundSaves();
        }
        core::waitGlobalIdle();
    }
    // The app on `device` as a new launch finds it: its home, the signed-in
    // user and the trip stored there; the service with a presenter.
    void use(Device device) {
        // The order matters. The old device is saved while its model and home are still in place;
        // then the run loop and process state are reset; then the home, idiom, address, network
        // and hooks are set, so that the trip is loaded from this device's home under its own
        // settings.
        leave();
        core::RunLoop::main().reset();
        // With a virtual clock the tests can step over whole check intervals through
        // rltest::advance instead of waiting for them.
        core::RunLoop::main().useVirtualClock();
        core::resetProcessState();
        core::AppHome::setRoot(homeOf(device));
        core::Device::setIdiom(device == Device::Phone ? core::Idiom::Phone : core::Idiom::Pad);
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        // Toasts and alerts are swallowed; what the user is told is read from the presenter's
        // notices instead.
        OstraNetHooks::shared().showToast = [](const std::string&, int) {};
        OstraNetHooks::shared().showAlert = [](const std::string&, const std::string&, const std::string&) {};
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = kUser;
        model()->setCurrentUserInfo(user);
        model()->loadTripFromDisk();
        rltest::drain();
        // Fetched only after the reset, so it belongs to this launch. The presenter is new as
        // well, so the notices a test counts are those since the latest use().
        service = OstraSyncService::sharedInstance();
        presenter = std::make_shared<RecordingPresenter>();
        service->presentViewController = presenter;
        current = device;
    }
    void leave() {
        // On the first use() no device is live yet, so there is nothing to save.
        if (!service) return;
        save();
        service.reset();
        presenter.reset();
    }
    // The device comes online: a pass runs until nothing more goes up now
    // (each step's success starts the next at once; the pass ends idle).
    ::testing::AssertionResult online() {
        // The network is forced to WiFi by use() for both devices, so being offline in these tests
        // simply means that this is not called. It fails if the pass is not idle within the limit.
        service->timeToCheck();
        return rltest::runUntil([&] { return service->status() == OstraSyncStatus::Idle; }, 20, "the pass to end");
    }
    // An edit as the editors make it, made at kT0 + `at`.
    static void edit(const std::shared_ptr<OstraWaypoint>& p, OstraWaypointFields fields, double at) {
        // The caller changes the value first and names the matching field here, since only marked
        // fields go up. The time is set after marking, so kT0 + at is the one that gets saved and
        // sent.
        p->markEdited(fields);
        p->lastModified = core::Date(kT0 + at);
        save();
    }
    // Reads the requests of both devices in the order they arrived, refused ones included, because
    // the fixture outlives each launch. An edit that carried no text shows as "-".
    std::vector<std::string> editsSent() const {
        std::vector<std::string> sent;
        for (const auto& r : api.requestsTo(path(kTrip, "waypoints/501/edit/")))
            sent.push_back(r.formValue("text").value_or("-"));
        return sent;
    }

    rltest::TempHome home;
    // Declared before the service because the service registers its routes on it while being
    // built.
    ApiFixture api;
    Service server{api};
    std::shared_ptr<OstraSyncService> service;
    std::shared_ptr<RecordingPresenter> presenter;
    Device current = Device::Phone;
};

// Different for each device, so the stored text alone shows whose edit won.
std::string wordsOf(Device device) {
    return std::string("Kapell caption from ") + (device == Device::Phone ? "PHONE" : "TABLET");
}

// --- The edit made last wins ---------------------------------------------------------------

struct OrderCase {
    const char* what;
    Device offline;    // writes first, without network
    double offlineAt;  // its edit's time (seconds after kT0)
    double onlineAt;   // the other device's, which goes up at once
    // Has to agree with the two times: true when offlineAt is the later one, as with 900 against
    // 600.
    bool offlineEditWins;
};

class TheEditMadeLastWins : public TwoDevices, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TheEditMadeLastWins, WhicheverDeviceComesOnlineLast) {
    // In the first case the tablet's edit at 600 goes up while the phone's at 300 waits. The phone
    // then sends 300 against a stored 600, gets the 409, takes over the tablet's words and reports
    // its own. In the last case 900 against 600 is accepted and nothing is reported.
    const OrderCase c = GetParam();
    const Device other = c.offline == Device::Phone ? Device::Tablet : Device::Phone;
    use(c.offline);
    kapell()->note = wordsOf(c.offline);
    edit(kapell(), OstraWaypointField::Text, c.offlineAt);
    use(other);
    kapell()->note = wordsOf(other);
    edit(kapell(), OstraWaypointField::Text, c.onlineAt);
    ASSERT_TRUE(online());
    // Makes sure the other device's edit is stored before the offline one returns, so the next
    // pass really meets a conflict.
    EXPECT_EQ(core::stringValue(server.waypoint(kKapell), "text"), wordsOf(other));

    use(c.offline);  // back online with its older or later edit
    ASSERT_TRUE(online());
    const std::string kept = wordsOf(c.offlineEditWins ? c.offline : other);
    EXPECT_EQ(core::stringValue(server.waypoint(kKapell), "text"), kept);
    // A refused edit counts as sent, so two also means that the losing device did not try again.
    EXPECT_EQ(editsSent().size(), 2u) << "each device sent its edit once";
    // The device shows what the service keeps, uploaded.
    ASSERT_TRUE(kapell());
    EXPECT_EQ(kapell()->note.value_or(""), kept);
    EXPECT_FALSE(kapell()->needSyncToServer());
    std::vector<OstraSyncNotice> replaced;
    for (const auto& n : presenter->notices)
        if (n.kind == OstraSyncNoticeKind::EditReplaced) replaced.push_back(n);
    if (c.offlineEditWins) {
        EXPECT_TRUE(replaced.empty());
    } else {
        // Said, with the words it had written kept for the user.
        ASSERT_EQ(replaced.size(), 1u);
        EXPECT_EQ(replaced[0].words, wordsOf(c.offline));
        // Compares pointers: the notice must refer to the very point the trip now holds, not to a
        // detached copy.
        EXPECT_EQ(replaced[0].waypoint, kapell());
    }
    // Kept so on the device: a new launch shows it too, and sends nothing.
    use(c.offline);
    ASSERT_TRUE(kapell());
    EXPECT_EQ(kapell()->note.value_or(""), kept);
    ASSERT_TRUE(online());
    EXPECT_EQ(editsSent().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    TwoDevices, TheEditMadeLastWins,
    ::testing::Values(OrderCase{"phone offline older", Device::Phone, 300, 600, false},
                      OrderCase{"tablet offline older", Device::Tablet, 300, 600, false},
                      OrderCase{"phone offline later", Device::Phone, 900, 600, true}),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores, so "phone offline older" becomes
        // "phone_offline_older". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(TwoDevices, AnEditSendsOnlyThePartsItChangedSoTheOtherDevicesChangeStays) {
    // The phone makes the moment friends-only; the tablet, its copy still
    // public, writes a caption later.
    use(Device::Phone);
    kapell()->privacy = 1;
    edit(kapell(), OstraWaypointField::Privacy, 300);
    ASSERT_TRUE(online());
    use(Device::Tablet);
    // The premise of the test: the tablet has not heard of the phone's change. Had it sent its
    // whole copy, this 0 would overwrite the 1 on the server, since its edit at 600 is newer than
    // the stored 300.
    ASSERT_EQ(kapell()->privacy, 0);
    kapell()->note = "Kapell at dusk";
    edit(kapell(), OstraWaypointField::Text, 600);
    ASSERT_TRUE(online());

    const Json stored = server.waypoint(kKapell);
    EXPECT_EQ(core::stringValue(stored, "text"), "Kapell at dusk");
    EXPECT_EQ(core::intValue(stored, "privacy"), 1) << "the tablet's stale privacy did not go up";
    struct Sent {
        const char* what;
        std::set<std::string> fields;
    };
    const auto requests = api.requestsTo(path(kTrip, "waypoints/501/edit/"));
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& [request, expected] :
         {std::pair{requests[0], Sent{"the privacy", {"last_modified", "privacy"}}},
          std::pair{requests[1], Sent{"the caption", {"last_modified", "text"}}}}) {
        SCOPED_TRACE(expected.what);
        std::set<std::string> fields;
        for (const auto& [key, value] : request.formFields) fields.insert(key);
        // Compares whole sets, so a field too many fails just as a missing one does.
        EXPECT_EQ(fields, expected.fields);
    }
    EXPECT_FALSE(kapell()->needSyncToServer());
    EXPECT_TRUE(kapell()->editedFields().empty()) << "nothing waits once the service has it";
}

TEST_F(TwoDevices, ARenameOnBothDevicesEndsWithTheNameTheServiceKeepsAndSaysSo) {
    use(Device::Phone);
    trip()->rename("Lucerne by phone");
    // Set after rename() so that the test's own time decides: the phone's 300 loses to the
    // tablet's 600 although it arrives later.
    trip()->renamedAt = core::Date(kT0 + 300);
    save();
    use(Device::Tablet);
    trip()->rename("Lucerne by tablet");
    trip()->renamedAt = core::Date(kT0 + 600);
    save();
    ASSERT_TRUE(online());
    EXPECT_EQ(server.name(), "Lucerne by tablet");
    EXPECT_TRUE(presenter->notices.empty());

    use(Device::Phone);
    ASSERT_TRUE(online());
    EXPECT_EQ(server.name(), "Lucerne by tablet") << "the older rename did not replace the later one";
    EXPECT_EQ(trip()->name().value_or(""), "Lucerne by tablet");
    // The losing rename must not stay pending, or it would be sent again on later passes.
    EXPECT_FALSE(trip()->dirty);
    ASSERT_EQ(presenter->notices.size(), 1u);
    EXPECT_EQ(presenter->notices[0].kind, OstraSyncNoticeKind::NameReplaced);
    EXPECT_EQ(presenter->notices[0].words, "Lucerne by phone");
    EXPECT_EQ(presenter->notices[0].kept, "Lucerne by tablet");
    use(Device::Phone);
    EXPECT_EQ(trip()->name().value_or(""), "Lucerne by tablet") << "kept on the device";
}

// --- Deleted on the other device ------------------------------------------------------------

class TripDeletedElsewhere : public TwoDevices {
protected:
    // The phone writes a new moment while the tablet deletes the trip; the
    // phone's upload finds the trip gone. No editor is open meanwhile.
    void writeIntoTheDeletedTrip() {
        // Brings the phone to the point where it knows the trip is gone and has asked the user,
        // but nothing is decided. The tests built on it then choose between keeping the moment and
        // letting it go.
        use(Device::Phone);
        auto glacier = std::make_shared<OstraWaypoint>();
        glacier->setType(OstraWaypointType::Text);
        glacier->note = "Glacier garden";
        glacier->date = core::Date(kT0 + 3600);
        glacier->lastModified = glacier->date;
        glacier->countryCode = "CH";
        model()->currentTripModel->addNewPoint(glacier, true);
        save();
        // Comes after the moment is saved and before the pass, so the upload itself is what runs
        // into the missing trip.
        server.deleteTrip();
        // With nobody to show the notice, it has to wait; this is what the waiting count below
        // relies on.
        service->presentViewController.reset();
        ASSERT_TRUE(online());
        // One 404 on the upload does not settle it: the service also asks for the trip's
        // last_modified and takes the trip as removed once that fails too.
        ASSERT_TRUE(rltest::runUntil([&] { return service->isCurrentTripRemovedOnServer(); }, 10, "the check"));
        // Nothing more goes up, however often the service looks.
        const size_t writes = api.requestCount();
        for (int minute = 0; minute < 3; ++minute) {
            rltest::advance(OstraSyncService::kCheckInterval);
            service->timeToCheck();
            rltest::drain();
        }
        EXPECT_EQ(api.requestCount(), writes);
        EXPECT_EQ(api.requestsTo(path(kTrip, "add_waypoint/")).size(), 1u) << "asked once, not three times";
        // Told once an editor shows, and only once.
        ASSERT_EQ(service->waitingNoticeCount(), 1u);
        EXPECT_TRUE(presenter->notices.empty());
        service->presentViewController = presenter;
        service->deliverWaitingNotices();
        service->deliverWaitingNotices();
        ASSERT_EQ(presenter->notices.size(), 1u);
        const OstraSyncNotice& notice = presenter->notices[0];
        EXPECT_EQ(notice.kind, OstraSyncNoticeKind::TripRemoved);
        EXPECT_EQ(notice.unsent, 1u) << "the new moment; the uploaded one went with the trip";
        EXPECT_EQ(notice.words, "Lucerne");
        EXPECT_NE(OstraSyncNoticeDialog::message(notice).find("(1 item)"), std::string::npos)
            << OstraSyncNoticeDialog::message(notice);
        // Upload now asks again rather than saying nothing.
        EXPECT_TRUE(service->askAboutRemovedTrip());
        // The second notice comes from the explicit question; delivering the waiting ones twice
        // had added just one.
        EXPECT_EQ(presenter->notices.size(), 2u);
    }
};

TEST_F(TripDeletedElsewhere, KeepingWhatWasWrittenMakesItANewTrip) {
    writeIntoTheDeletedTrip();
    // The create route answers 78, which also opens that trip's routes on the server. The unsent
    // moment then goes up there as an add, not as an edit.
    service->keepRemovedTripAsNew();
    ASSERT_TRUE(online());
    EXPECT_EQ(api.requestsTo("/trips/create/").size(), 1u);
    EXPECT_EQ(trip()->travelId, kNewTrip);
    const auto added = api.requestsTo(path(kNewTrip, "add_waypoint/"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].formValue("text").value_or(""), "Glacier garden");
    EXPECT_FALSE(kapell()) << "what the service had went with the deleted trip";
    ASSERT_TRUE(point("Glacier garden"));
    EXPECT_FALSE(point("Glacier garden")->needSyncToServer());
    use(Device::Phone);
    EXPECT_EQ(trip()->travelId, kNewTrip) << "kept on the device";
}

TEST_F(TripDeletedElsewhere, LettingItGoClearsTheTripAndTellsTheEditors) {
    writeIntoTheDeletedTrip();
    int removed = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        V_REMOVE_TRAVEL_SUCCEED, nullptr, [&](const core::Notification&) { ++removed; });
    service->letRemovedTripGo();
    // The observer holds a reference to the local counter, so it is removed before the test ends.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(removed, 1);
    ASSERT_TRUE(trip()) << "the phone starts a new empty trip";
    // An id of 0 marks a trip the server does not know yet.
    EXPECT_EQ(trip()->travelId, 0u);
    EXPECT_TRUE(trip()->points.empty());
    EXPECT_FALSE(service->isCurrentTripRemovedOnServer());
    const size_t writes = api.requestCount();
    ASSERT_TRUE(online());
    EXPECT_EQ(api.requestCount(), writes) << "nothing of the deleted trip goes up";
}

// The count of what never went up takes its language's form.
TEST(TripDeletedElsewhereNotice, TheCountOfWhatNeverWentUpTakesItsLanguagesForm) {
    rltest::TempHome home;
    struct Case { const char* language; size_t unsent; const char* said; };
    const Case cases[] = {
        {"en", 1, "What you wrote here since (1 item) never reached the service."},
        {"en", 3, "What you wrote here since (3 items) never reached the service."},
        {"zh-Hans", 1, "你此后在这里写的内容（1 项）还没有上传。"},
        {"zh-Hans", 3, "你此后在这里写的内容（3 项）还没有上传。"},
    };
    OstraSyncNotice notice;
    notice.kind = OstraSyncNoticeKind::TripRemoved;
    notice.words = "Lucerne";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.unsent));
        core::setPreferredLanguages({c.language});
        notice.unsent = c.unsent;
        const std::string message = OstraSyncNoticeDialog::message(notice);
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        EXPECT_NE(message.find("Lucerne"), std::string::npos) << message;
    }
    // The language list is shared by the process, so it is set to English again for the tests that
    // follow.
    core::setPreferredLanguages({"en"});
}

TEST_F(TwoDevices, ANotFoundItemOfATripStillThereIsNoDeletedTrip) {
    // The moment is gone, not the trip: the check finds the trip and the
    // service goes on as before.
    server.deleteWaypoint(kKapell);
    // Takes over the edit route that SetUp registered. The code is the same 40400 a missing trip
    // gives, so only the last_modified check, which still succeeds here, can tell the two cases
    // apart.
    api.on("POST", path(kTrip, "waypoints/501/edit/"), Reply::json({{"error_code", 40400}}, 404));
    use(Device::Tablet);
    kapell()->note = "x";
    edit(kapell(), OstraWaypointField::Text, 600);
    ASSERT_TRUE(online());
    const std::string editPath = path(kTrip, "waypoints/501/edit/");
    ASSERT_EQ(api.requestCount(editPath), 1u);
    // Once the check found the trip, the next pass tries the moment again.
    ASSERT_TRUE(rltest::runUntil([&] {
        // Each poll asks for another pass, because the check may still be running on the first
        // ones; the loop ends when the edit has been sent a second time.
        service->timeToCheck();
        return api.requestCount(editPath) == 2;
    }));
    EXPECT_EQ(api.requestCount(path(kTrip, "last_modified/")), 1u);
    EXPECT_FALSE(service->isCurrentTripRemovedOnServer());
    EXPECT_TRUE(presenter->notices.empty());
}

TEST_F(TwoDevices, AMomentDeletedOnThePhoneWhileTheTabletWritesIntoItIsSaidAndItsTextCanStay) {
    // The deletion is made directly on the server, so the phone need not be launched. The edit
    // then gets 40040, which speaks of the moment and not of the trip.
    server.deleteWaypoint(kKapell);  // the phone deleted it
    use(Device::Tablet);
    kapell()->note = wordsOf(Device::Tablet);
    edit(kapell(), OstraWaypointField::Text, 600);
    ASSERT_TRUE(online());
    EXPECT_FALSE(kapell()) << "it left the trip";
    ASSERT_EQ(presenter->notices.size(), 1u);
    // A copy, because it is handed back to the service and altered further down, apart from the
    // presenter's list.
    const OstraSyncNotice notice = presenter->notices[0];
    EXPECT_EQ(notice.kind, OstraSyncNoticeKind::WaypointGone);
    EXPECT_EQ(notice.words, wordsOf(Device::Tablet));

    auto kept = service->keepGoneWaypointText(notice);
    ASSERT_TRUE(kept);
    // The kept text takes the moment's own date, kT0, and not the time of the edit at kT0+600.
    EXPECT_EQ(kept->date.optional(), std::optional(core::Date(kT0))) << "where and when the moment was";
    EXPECT_EQ(kept->countryCode.value_or(""), "CH");
    ASSERT_TRUE(online());
    const auto added = api.requestsTo(path(kTrip, "add_waypoint/"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].formValue("text").value_or(""), wordsOf(Device::Tablet));
    // The upload gave the kept text an id of its own, so it lives on as a new moment and not under
    // the deleted 501.
    EXPECT_NE(kept->remoteId, 0u);
    // A notice without words offers nothing to keep.
    OstraSyncNotice empty = notice;
    // Blanks alone count as no words, so nothing is added to the trip for them.
    empty.words = "  ";
    EXPECT_FALSE(service->keepGoneWaypointText(empty));
}

}  // namespace twodevices
