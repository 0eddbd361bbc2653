// The current-trip page model, the one-time flags and tags, and the helpers
// screens use.
#include <string>
#include <vector>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLReview.h"
#include "platform/core/Calendar.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TimeZone.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "tests/app/model/AppStateTestSupport.h"

using appstate::AppStateTest;

namespace {

std::shared_ptr<core::UserDefaults> defaults() { return core::UserDefaults::standardUserDefaults(); }

// Fixture for the page model tests: each one starts signed in as user 31 with a current trip in
// memory. The notification counters stay at zero until a test calls observe(), so whatever launch
// and sign-in post is not counted.
class PageModelTest : public AppStateTest {
protected:
    void SetUp() override {
        model = launch();
        signIn(model, makeUser(31));
        trip = model->currentTripInfo();
        // A fatal failure in SetUp makes googletest skip the test body, which is why the tests
        // below use trip without checking it again.
        ASSERT_NE(trip, nullptr);
        t0 = core::Date::now().timeIntervalSince1970();
    }
    int count(const char* name) {
        return name == std::string(V_NEW_ITEM_ADDED) ? newItems : loaded;
    }
    // The callbacks capture this and count into the fixture's own members, so the tokens must be
    // kept for TearDown. A test calls this before the steps whose notifications it wants counted.
    void observe() {
        auto center = core::NotificationCenter::defaultCenter();
        tokens.push_back(center->addObserverForName(V_NEW_ITEM_ADDED, nullptr, [this](const auto&) { ++newItems; }));
        tokens.push_back(center->addObserverForName(V_TRIP_LOADED, nullptr, [this](const auto&) { ++loaded; }));
    }
    // The default center is shared and outlives the fixture. An observer left in it would write to
    // the counters of a destroyed test object at the next post. A test that did not call observe()
    // has no tokens, and the loop does nothing.
    void TearDown() override {
        for (auto& t : tokens) core::NotificationCenter::defaultCenter()->removeObserver(t);
    }

    std::shared_ptr<OstraModel> model;
    std::shared_ptr<OstraTrip> trip;
    // Read after sign-in. The tests date their points as offsets from it, and rltest::advance
    // moves the clock on from it.
    double t0 = 0;
    int newItems = 0, loaded = 0;
    std::vector<core::ObserverToken> tokens;
};

// The points arrive as +300, +100, +200 and +200 seconds and must end up as 100, 200, 200, 300.
// The false argument asks for no write of the points file, which has no part in the ordering.
TEST_F(PageModelTest, AddNewPointKeepsDateOrderAndStampsThePoint) {
    observe();
    trip->travelId = 880;
    auto& page = *model->currentTripModel;
    auto late = point(t0 + 300), early = point(t0 + 100), middle = point(t0 + 200), same = point(t0 + 200);
    page.addNewPoint(late, false);
    page.addNewPoint(early, false);
    page.addNewPoint(middle, false);
    page.addNewPoint(same, false);  // equal dates keep their order of arrival
    auto undated = point(0);
    // Clears the date that point(0) was made with, so this point arrives with no date at all and
    // not with an early one.
    undated->date.reset();
    rltest::advance(1000);
    // The clock was moved on by 1000 seconds first. The undated point is therefore stamped t0 +
    // 1000, later than the latest point at t0 + 300, and lands last. Without that step it would be
    // stamped t0 and land first.
    page.addNewPoint(undated, false);

    ASSERT_EQ(trip->points.size(), 5u);
    EXPECT_EQ(trip->points[0], early);
    EXPECT_EQ(trip->points[1], middle);
    EXPECT_EQ(trip->points[2], same);
    EXPECT_EQ(trip->points[3], late);
    EXPECT_EQ(trip->points[4], undated);
    ASSERT_TRUE(undated->date.has_value());
    EXPECT_DOUBLE_EQ(undated->date->timeIntervalSince1970(), t0 + 1000);
    // The trip had its travelId before the first point was added; addNewPoint copies it onto the
    // point.
    for (const auto& p : trip->points) EXPECT_EQ(p->travelId, 880u);
    EXPECT_EQ(newItems, 5);
}

// The trip name works as a marker: the name found in app.data tells at which moment the archive
// was last written. The first point writes it even though updateDisk is false.
TEST_F(PageModelTest, FirstPointSavesTheTripArchiveAtOnce) {
    // Start from nothing on disk for this user.
    ASSERT_TRUE(core::removeItem(OstraModel::tripsArchivePath()).ok());
    trip->setName("Saved at once");
    model->currentTripModel->addNewPoint(point(t0), false);
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    // Trips are archived under the id of their user, 31 from SetUp. The assertion also guards the
    // at(31) below, which would throw without an entry.
    ASSERT_EQ(stored->count(31), 1u);
    EXPECT_EQ(stored->at(31)->name(), std::optional<std::string>("Saved at once"));

    // Later points leave app.data alone.
    trip->setName("Renamed");
    model->currentTripModel->addNewPoint(point(t0 + 1), false);
    stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    // The rename exists in memory by now, so finding the old name shows that the second point
    // caused no write of the archive.
    EXPECT_EQ(stored->at(31)->name(), std::optional<std::string>("Saved at once"));
}

// Just the second point asks for a write, yet both come back: the points file holds the whole list
// at the time of the write, not the one point that triggered it.
TEST_F(PageModelTest, PointsWithUpdateDiskReachThePointsFileAndLoadBack) {
    observe();
    model->currentTripModel->addNewPoint(point(t0), false);
    model->currentTripModel->addNewPoint(point(t0 + 5, 2), true);
    settle();
    // Emptied in memory after the save, so that the two points counted below can come from nowhere
    // but the file.
    trip->points.clear();
    model->currentTripModel->loadPendingItems();
    EXPECT_EQ(trip->points.size(), 2u);
    EXPECT_EQ(loaded, 1);

    // A trip without a points file loads none.
    rltest::advance(2);
    // Local ids depend on the second in which a trip is made, and the points file is named after
    // the local id. The clock was moved on by two seconds so that this new trip does not find the
    // file of the earlier one.
    model->setCurrentTripInfo(std::make_shared<OstraTrip>());
    model->currentTripModel->loadPendingItems();
    EXPECT_TRUE(model->currentTripInfo()->points.empty());
    // V_TRIP_LOADED is posted even when there was nothing to load, so a listener waiting for it is
    // released in both cases.
    EXPECT_EQ(loaded, 2);
}

// Without a current trip both calls must return quietly, although they ask for a write and the
// second one also passes a null point. The missing notification is the sign that nothing was
// added.
TEST_F(PageModelTest, NothingIsAddedWithoutACurrentTrip) {
    observe();
    model->setCurrentTripInfo(nullptr);
    model->currentTripModel->addNewPoint(point(t0), true);
    model->currentTripModel->addNewPoint(nullptr, true);
    EXPECT_EQ(newItems, 0);
}

// Setting the edit item stamps it with the trip's id and name and with the signed-in user. The
// trip is therefore given its values before the call.
TEST_F(PageModelTest, EditItemTakesTheTripAndUser) {
    trip->travelId = 4242;
    trip->setName("Edit me");
    auto item = point(t0, 2);
    model->currentTripModel->setCurrentEditItem(item);
    EXPECT_EQ(model->currentTripModel->currentEditItem(), item);
    EXPECT_EQ(item->travelId, 4242u);
    EXPECT_EQ(item->travelName, std::optional<std::string>("Edit me"));
    // Compares pointers: the item refers to the same user object as the model, not to an equal
    // copy.
    EXPECT_EQ(item->userInfo, model->currentUserInfo());
    // Null ends the editing; there is no item to stamp then, and the setter must cope with that.
    model->currentTripModel->setCurrentEditItem(nullptr);
    EXPECT_EQ(model->currentTripModel->currentEditItem(), nullptr);
}

// Tips are kept in date order like points, but a tip already in the list is not added again, and
// the trip is archived without a separate save call.
TEST_F(PageModelTest, AddNewTipDatesSortsSkipsDuplicatesChecksAndSaves) {
    int checks = 0;
    OstraModelServices::shared().syncTimeToCheck = [&] { ++checks; };
    auto later = std::make_shared<RLReview>();
    later->date = core::Date(t0 + 50);
    auto earlier = std::make_shared<RLReview>();
    earlier->date = core::Date(t0 - 50);
    auto undated = std::make_shared<RLReview>();
    // Left without a date so that addNewTip has to supply the current time, here t0, as the clock
    // has not been moved.
    undated->date.reset();

    model->currentTripModel->addNewTip(later);
    model->currentTripModel->addNewTip(earlier);
    model->currentTripModel->addNewTip(undated);
    model->currentTripModel->addNewTip(later);  // already held

    ASSERT_EQ(trip->tips.size(), 3u);
    EXPECT_EQ(trip->tips[0], earlier);
    // The order is t0 - 50, then the stamped t0, then t0 + 50, so the undated tip belongs in the
    // middle.
    EXPECT_EQ(trip->tips[1], undated);
    EXPECT_EQ(trip->tips[2], later);
    ASSERT_TRUE(undated->date.has_value());
    // Four calls give four checks but three tips: the duplicate is left out of the list, yet it
    // still triggers the check.
    EXPECT_EQ(checks, 4);
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->at(31)->tips.size(), 3u);
}

// --- Flags and tags ----------------------------------------------------------

TEST_F(AppStateTest, TagsExpireOnTheClock) {
    auto model = launch();
    // The answer reads the other way round from what one may expect: tagValid is true when the tag
    // was never set or its time is over, and false while it is still running.
    EXPECT_TRUE(model->tagValid("NEVER_SET"));
    model->setTag("HOT_USER_TAG_IN_DEFAULTS1_5", 3600);
    EXPECT_FALSE(model->tagValid("HOT_USER_TAG_IN_DEFAULTS1_5"));
    rltest::advance(3599);
    EXPECT_FALSE(model->tagValid("HOT_USER_TAG_IN_DEFAULTS1_5"));
    rltest::advance(2);
    // 3599 + 2 = 3601 seconds have passed, one more than the 3600 the tag was set for.
    EXPECT_TRUE(model->tagValid("HOT_USER_TAG_IN_DEFAULTS1_5"));
    // A value of the wrong type reads as a time long past.
    defaults()->setObject("soon", "BROKEN_TAG");
    EXPECT_TRUE(model->tagValid("BROKEN_TAG"));
}

// The flags are kept in the defaults, so skipping must outlast the model object. The second launch
// reads them back from there.
TEST_F(AppStateTest, OneTimeFlagsStayOffOnceSkipped) {
    auto model = launch();
    EXPECT_TRUE(model->showGeoTagReminder());
    EXPECT_TRUE(model->showTutorial());
    model->skipGeoTagReminderForever();
    model->skipTutorial();
    relaunch();
    model = launch();
    EXPECT_FALSE(model->showGeoTagReminder());
    EXPECT_FALSE(model->showTutorial());
    // These literal keys, spelling included, are what the flags are stored under. Under a changed
    // key the old value would not be found, and users who had skipped a screen would see it again.
    EXPECT_TRUE(defaults()->boolForKey("geo_skip"));
    EXPECT_TRUE(defaults()->boolForKey("ROAMLIGHT_4.0_TURORIAL_READ"));
}

// The offer is made when Sina or Tencent is linked, or when the user's hot-traveller tag is over.
// A linked QQ account does not count. A yes also sets the user's skip flag, so asking has a side
// effect and the next answer is no.
TEST_F(AppStateTest, RecommendedUsersAreOfferedOncePerUser) {
    auto model = launch();
    EXPECT_FALSE(model->shouldShowHotUsersForOldUsers()) << "nobody signed in";

    struct Case {
        const char* what;
        uint64_t id;
        Json sns;
        bool tagAhead;  // the hot-traveller tag has not expired
        bool first;
    };
    // Each case has its own user id because both the tag and the skip flag are stored by id; a
    // shared id would let one case decide the next. Tencent is given as 1 and Sina as true, and
    // both count as linked.
    const std::vector<Case> cases = {
        {"Sina linked", 101, {{"sina", true}}, true, true},
        {"Tencent linked", 102, {{"tencent", 1}}, true, true},
        {"nothing linked, tag expired", 103, Json::object(), false, true},
        {"nothing linked, tag ahead", 104, Json::object(), true, false},
        {"only QQ linked, tag ahead", 105, {{"qq", true}}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto user = makeUser(c.id);
        user->snsSetting = c.sns;
        model->setCurrentUserInfo(user);
        if (c.tagAhead) model->setTag("HOT_USER_TAG_IN_DEFAULTS1_" + std::to_string(c.id), 3600);
        EXPECT_EQ(model->shouldShowHotUsersForOldUsers(), c.first);
        EXPECT_FALSE(model->shouldShowHotUsersForOldUsers()) << "never twice";
        // The flag is written with a yes and not with a no. User 104 is refused while the tag runs
        // but keeps the chance of an offer after it is over.
        EXPECT_EQ(defaults()->boolForKey(std::to_string(c.id) + "_skip_hotusers"), c.first);
    }
}

TEST_F(AppStateTest, ScreensThatDoNotExistYetAreNotShown) {
    auto model = launch();
    EXPECT_EQ(model->showLoginPrompt(), nullptr);
    model->showHotUsers({0, 1});  // logs, shows nothing, does not crash
    model->showHotUsers({});
    EXPECT_EQ(model->visibleViewController(), nullptr);
}

// --- Helpers -----------------------------------------------------------------

TEST_F(AppStateTest, CoordinateReadersTreatNullAndMissingDifferently) {
    // Both parts of a coordinate take this value when either of them is null or the text "<null>".
    // For example, a null latitude with longitude 3 gives {bad, bad}.
    const double bad = 2147483647.0;
    struct Case {
        const char* what;
        Json dict;
        // True passes a null pointer in place of the address of dict. A Json() is a dictionary
        // argument that exists but holds JSON null, which is a case of its own.
        bool nil;
        // Read from "latitude" and "longitude", where a number given as text, such as "121.25", is
        // accepted. A missing key counts as 0 for that part alone, so latitude 10 by itself gives
        // {10, 0}. Without a dictionary the result is {bad, bad}.
        geo::Coordinate plain;  // coordinateFromDict
        // Read from "lat" and "lng". Unlike the plain reader, it answers {0, 0} when there is no
        // dictionary.
        geo::Coordinate real;   // realCoordinateFromDict
        // False for null values but true for missing keys and even for no dictionary, so a true
        // does not prove that usable numbers are there.
        bool has;               // hasCoordinateInDict
    };
    const std::vector<Case> cases = {
        {"values", {{"latitude", 31.5}, {"longitude", "121.25"}, {"lat", 1.5}, {"lng", 2.5}}, false,
         {31.5, 121.25}, {1.5, 2.5}, true},
        {"null values", {{"latitude", nullptr}, {"longitude", 3}, {"lat", 4}, {"lng", nullptr}}, false,
         {bad, bad}, {bad, bad}, false},
        {"\"<null>\" texts", {{"latitude", 3}, {"longitude", "<null>"}, {"lat", "<null>"}, {"lng", 1}}, false,
         {bad, bad}, {bad, bad}, false},
        {"missing keys", Json::object(), false, {0, 0}, {0, 0}, true},
        {"one key missing", {{"latitude", 10}, {"lat", 20}}, false, {10, 0}, {20, 0}, true},
        {"JSON null dictionary", Json(), false, {bad, bad}, {0, 0}, true},
        {"no dictionary", Json(), true, {bad, bad}, {0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json* dict = c.nil ? nullptr : &c.dict;
        EXPECT_EQ(OstraModel::coordinateFromDict(dict), c.plain);
        EXPECT_EQ(OstraModel::realCoordinateFromDict(dict), c.real);
        EXPECT_EQ(OstraModel::hasCoordinateInDict(dict), c.has);
    }
}

TEST_F(AppStateTest, DateFromNumberSkipsNothing) {
    EXPECT_FALSE(OstraModel::dateFromNumber(nullptr).has_value());
    Json null;
    EXPECT_FALSE(OstraModel::dateFromNumber(&null).has_value());
    // A half second is exact in a double, so the comparison below would show a fraction that was
    // cut off or rounded.
    Json seconds = 1500000000.5;
    ASSERT_TRUE(OstraModel::dateFromNumber(&seconds).has_value());
    EXPECT_DOUBLE_EQ(OstraModel::dateFromNumber(&seconds)->timeIntervalSince1970(), 1500000000.5);
}

// Now is 2026-06-15 12:00:00 UTC, in a UTC device zone.
class DateTextTest : public AppStateTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The language has to be in place before prepare(), and the clock before the test launches the
    // model. The zone is fixed to UTC because the texts show wall-clock times and turn at local
    // midnight.
    void SetUp() override {
        language = GetParam();
        prepare();
        core::TimeZone::setDefaultTimeZone(core::TimeZone::utc());
        core::RunLoop::main().useVirtualClock(kNow);
    }
    // Noon puts today's midnight exactly 12 hours back, which the "Yesterday" cases build on.
    static constexpr double kNow = 1781524800;  // 2026-06-15 12:00:00 UTC
};

TEST_P(DateTextTest, RelativeAndAbsoluteTexts) {
    auto model = launch();
    const bool zh = GetParam() == "zh-Hans";
    EXPECT_EQ(model->chinese, zh);
    struct Case {
        // Subtracted from kNow, so larger values lie further in the past.
        double secondsAgo;
        const char* en;
        const char* zh;
    };
    // Minutes are rounded down: 90 seconds give 1 and 150 give 2. Yesterday reaches back 12 hours
    // + 86400 seconds to its own 00:00, and one second more is Jun 13 23:59. 165 days back is Jan
    // 1 12:00; another 3.5 hours give 08:30 of the same year, while 13 hours give Dec 31 23:00 and
    // bring in the year.
    const std::vector<Case> cases = {
        {1, "1 second ago", "1秒前"},
        {45, "45 seconds ago", "45秒前"},
        {90, "1 min ago", "1分钟前"},
        {150, "2 mins ago", "2分钟前"},
        {7200, "Today 10:00", "今天 10:00"},
        {13 * 3600, "Yesterday 23:00", "昨天 23:00"},
        {12 * 3600 + 86400, "Yesterday 00:00", "昨天 00:00"},
        {12 * 3600 + 86401, "Jun 13 23:59", "06月13日 23:59"},
        {(31 + 28 + 31 + 30 + 31 + 14) * 86400.0 + 12 * 3600 - 8 * 3600 - 1800, "Jan 1 08:30", "01月01日 08:30"},
        {165 * 86400.0 + 13 * 3600, "2025 Dec 31 23:00", "2025年12月31日 23:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.en);
        auto text = model->stringFromDate(core::Date(kNow - c.secondsAgo));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, zh ? c.zh : c.en);
    }
    EXPECT_FALSE(model->stringFromDate(std::nullopt).has_value());
    // Day texts keep the first 11 characters of long texts.
    auto day = model->dayStringFromDate(core::Date(kNow - (165 * 86400.0 + 13 * 3600)));
    ASSERT_TRUE(day.has_value());
    // Characters are counted, not bytes. "2025 Dec 31" is 11 characters, and so is the Chinese
    // date, although its three Chinese characters take three bytes each in UTF-8.
    EXPECT_EQ(*day, zh ? "2025年12月31日" : "2025 Dec 31");
    // A text of 11 characters or fewer passes through uncut.
    EXPECT_EQ(*model->dayStringFromDate(core::Date(kNow - 90)), zh ? "1分钟前" : "1 min ago");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DateTextTest, ::testing::Values("en", "zh-Hans"));

// The index is the number of local midnights between two dates, not the elapsed time divided by 24
// hours. Midnight of Dec 8 is just 14 hours after the first photo but already has index 1.
TEST_F(AppStateTest, DayIndexCountsCalendarDaysOnceInTheZone) {
    // Wall-clock times of December 2026 in zones east and west of UTC; the
    // trip's first photo at 10:00 on Dec 7, local.
    struct Zone {
        const char* name;
        int offsetHours;  // in December
    };
    struct Case {
        const char* what;
        int day;  // of December, local
        int hour, minute;
        int index;
    };
    const Zone zones[] = {{"Europe/Zurich", 1}, {"Asia/Shanghai", 8}, {"America/New_York", -5}};
    const Case cases[] = {
        {"the first photo's own evening", 7, 23, 59, 0},
        {"just after its midnight", 8, 0, 0, 1},
        {"a text after 23:00 nine days on", 16, 23, 30, 9},
        {"the next morning, just after midnight", 17, 0, 10, 10},
        {"the evening before the first photo", 6, 23, 30, -1},
    };
    // Turns a local wall-clock time into an instant. Dec 7 10:00 in Shanghai is six days and 10
    // hours after the base, less 8 hours, which is Dec 7 02:00 UTC.
    auto at = [](int day, int hour, int minute, int offsetHours) {
        // 2026-12-01 00:00 UTC, then the wall clock less the zone's offset.
        return core::Date(1796083200.0 + (day - 1) * 86400.0 + hour * 3600.0 + minute * 60.0 - offsetHours * 3600.0);
    };
    for (const Zone& z : zones) {
        auto zone = core::TimeZone::timeZoneWithName(z.name);
        ASSERT_TRUE(zone.has_value()) << z.name;
        // Checks the offset in the table against the zone data first; otherwise a wrong offset
        // would look like a wrong day index.
        ASSERT_EQ(zone->secondsFromGMT(at(7, 10, 0, z.offsetHours)), z.offsetHours * 3600) << z.name;
        const core::Date first = at(7, 10, 0, z.offsetHours);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(z.name) + ": " + c.what);
            const core::Date date = at(c.day, c.hour, c.minute, z.offsetHours);
            EXPECT_EQ(OstraModel::indexForDay(date, first, *zone), c.index);
            // Swapping the dates must change nothing but the sign, so 9 becomes -9. A calculation
            // that rounds in one direction would fail here.
            EXPECT_EQ(OstraModel::indexForDay(first, date, *zone), -c.index) << "counted back";
        }
    }
}

// An address leaves out the place's own name. A province is named for a city but skipped for
// anything below a city: the cafe gives sight, city and country, while Dali gives Yunnan and
// China.
TEST_F(AppStateTest, ParentAddressFollowsPlaceTypeAndLanguage) {
    auto place = [](int type, const std::string& name, std::shared_ptr<OstraPlace> parent) {
        auto p = std::make_shared<OstraPlace>();
        p->setPlaceType(type);
        p->name = name;
        p->parentPlace = std::move(parent);
        return p;
    };
    // Built from the top down, since each place holds its parent.
    auto country = place(1, "China", nullptr);
    auto province = place(2, "Yunnan", country);
    auto city = place(3, "Dali", province);
    auto sight = place(4, "Three Pagodas", city);
    auto poi = place(5, "Cafe", sight);

    auto model = launch();
    EXPECT_EQ(model->parentAddressOfPlace(poi), "Three Pagodas, Dali, China");
    EXPECT_EQ(model->parentAddressOfPlace(sight), "Dali, China");
    EXPECT_EQ(model->parentAddressOfPlace(city), "Yunnan, China");
    EXPECT_EQ(model->parentAddressOfPlace(province), "China");
    EXPECT_EQ(model->parentAddressOfPlace(country), "");
    EXPECT_EQ(model->parentAddressOfPlace(nullptr), "");
    // Switched on the running model: the address is put together anew at each call, and Chinese
    // also reverses the order so that the country comes first.
    model->chinese = true;
    // Chinese parts its names with the full-width comma, never ", ".
    const std::pair<std::shared_ptr<OstraPlace>, const char*> chineseCases[] = {
        {poi, "China，Dali，Three Pagodas"}, {sight, "China，Dali"}, {city, "China，Yunnan"}, {province, "China"},
        {country, ""}};
    for (const auto& [shown, text] : chineseCases) EXPECT_EQ(model->parentAddressOfPlace(shown), text) << shown->name;
}

// Both files get the same image bytes and differ just in the capture time added to one of them, so
// the EXIF entry alone decides the result.
TEST_F(AppStateTest, AssetDateComesFromTheExifCaptureTime) {
    // The EXIF text names no zone, so it is read in the device zone. In UTC, 10:20:30 is 37230
    // seconds after the midnight of 2014-05-01.
    core::TimeZone::setDefaultTimeZone(core::TimeZone::utc());
    const auto folder = home.root() / "Pictures";
    ASSERT_TRUE(core::createDirectories(folder).ok());
    const auto jpeg = *gfx::Image::fromColor({0.5, 0.5, 0.5, 1}, 32, 24).jpegData(0.9);
    const auto dated = folder / "dated.jpg", plain = folder / "plain.jpg";
    ASSERT_TRUE(core::writeAtomically(dated, jpeg).ok());
    ASSERT_TRUE(core::writeAtomically(plain, jpeg).ok());
    ASSERT_TRUE(gfx::Exif::fromDictionary({{"{Exif}", {{"DateTimeOriginal", "2014:05:01 10:20:30"}}}}).write(dated).ok());

    auto date = OstraModel::dateFromAsset(std::make_shared<media::Asset>(dated, "dated.jpg"));
    ASSERT_TRUE(date.has_value());
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 1398939630);
    // No capture time means no date; the time at which the file was written is not used in its
    // place.
    EXPECT_FALSE(OstraModel::dateFromAsset(std::make_shared<media::Asset>(plain, "plain.jpg")).has_value());
    EXPECT_FALSE(OstraModel::dateFromAsset(nullptr).has_value());
}

TEST_F(AppStateTest, DigestsUuidAndAddress) {
    auto model = launch();
    EXPECT_EQ(OstraModel::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(OstraModel::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    const std::string uuid = model->uuid();
    // The usual 36 characters of a UUID less its four hyphens. Asking the same model again must
    // give the same value.
    EXPECT_EQ(uuid.size(), 32u);
    EXPECT_EQ(uuid.find('-'), std::string::npos);
    EXPECT_EQ(model->uuid(), uuid);

    using Family = core::InterfaceAddress::Family;
    core::Device::setNetworkInterfaces(core::Result<std::vector<core::InterfaceAddress>>(std::vector<core::InterfaceAddress>{
        {"en0", Family::IPv4, "10.0.0.2", true, true, false}, {"en1", Family::IPv4, "10.0.1.9", true, true, false},
        {"en0", Family::IPv4, "10.0.0.3", true, true, false}}));
    // The address of en0 is wanted, so en1 is passed over, and of the two en0 entries the later
    // one wins.
    EXPECT_EQ(OstraModel::getIPv4Address(), "10.0.0.3");
    core::Device::setNetworkInterfaces(core::Result<std::vector<core::InterfaceAddress>>(core::Error("test", 1, "no list")));
    // A failed interface list gives the text "error", not an empty string, so a caller cannot tell
    // failure by emptiness.
    EXPECT_EQ(OstraModel::getIPv4Address(), "error");
}

}  // namespace
