#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+DateFormat.h"
#include "app/category/NSTimeZone+Location.h"
#include "app/itinerary/ALAsset+POI.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlaceCountry.h"
#include "app/model/OstraPlaceProvinceCity.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Asset.h"
#include "platform/outside/Analytics.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;

class Waypoint : public ::testing::Test {
protected:
    void SetUp() override {
        core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    }
    static Date at(const char* text) {
        return DateFormat::dateWithDateFormat(text, "yyyy-MM-dd HH:mm:ss").value_or(Date());
    }
    static std::shared_ptr<OstraWaypoint> read(const Json& dict) { return OstraWaypoint::waypointFromDict(dict); }
    static gfx::Image picture(int w, int h, gfx::RGBA color = {0.2, 0.4, 0.6, 1}) {
        return gfx::Image::fromColor(color, w, h);
    }
    rltest::TempHome home_;
};

// A trip as the waypoint sees it.
class FakeTrip : public OstraWaypointTrip {
public:
    bool connectToSina() const override { return sina; }
    bool connectToTencent() const override { return tencent; }
    std::vector<std::shared_ptr<OstraWaypoint>> waypointPoints() const override { return points; }
    std::vector<std::shared_ptr<OstraSleepInfo>> waypointSleeps() const override { return sleeps; }
    bool sina = true, tencent = false;
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    std::vector<std::shared_ptr<OstraSleepInfo>> sleeps;
};

std::shared_ptr<OstraWaypoint> pointAt(Date date, std::optional<geo::Coordinate> coordinate, const char* zone) {
    auto p = std::make_shared<OstraWaypoint>();
    p->date = date;
    if (coordinate) p->setCoordinateOnly(*coordinate);
    p->timezone = core::TimeZone::timeZoneWithName(zone);
    return p;
}

// Keyed archive text of one waypoint written by an older version.
std::shared_ptr<OstraWaypoint> restore(const Json& keys) {
    Json root = keys;
    root["$class"] = "OstraWaypoint";
    const Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", root}}}};
    const std::string text = doc.dump();
    auto result = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraWaypoint>(core::Data(text.begin(), text.end()));
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? *result : nullptr;
}

}  // namespace

// --- Reading answers ----------------------------------------------------------

TEST_F(Waypoint, TypeComesFromTheKeysInTheirOrder) {
    struct Case {
        Json dict;
        int stored, derived;
    } cases[] = {
        {{{"text", "hi"}, {"photo", "http://p/m.jpg"}, {"track", true}}, 3, 3},
        {{{"text", "hi"}, {"photo", "http://p/m.jpg"}}, 1, 1},
        {{{"text", "hi"}}, 2, 2},
        {{{"photo_s", "http://p/s.jpg"}}, 0, 1},
        {{{"photo_w640", "http://p/w.jpg"}}, 1, 1},
        {{{"text", ""}, {"photo", ""}}, 0, 3},
        {{{"text", nullptr}, {"photo", "<null>"}, {"track", "<null>"}}, 0, 3},
        {Json::object(), 0, 3},
    };
    for (const auto& c : cases) {
        auto w = read(c.dict);
        EXPECT_EQ(static_cast<int>(w->type()), c.derived) << c.dict;
        // The stored type is what the archive keeps.
        auto data = core::KeyedArchiver::archivedDataWithRootObject(std::shared_ptr<const core::Archivable>(w));
        ASSERT_TRUE(data.ok());
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraWaypoint>(*data);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(static_cast<int>((*back)->type()), c.derived) << c.dict;
    }
    EXPECT_TRUE(read({{"photo_s", "http://p/s.jpg"}})->hasPhoto());
    EXPECT_TRUE(read({{"track", 1}})->isTrackpoint());
}

TEST_F(Waypoint, FieldsOfAnAnswer) {
    core::RunLoop::main().setNow(at("2014-05-06 12:00:00").timeIntervalSince1970());
    auto w = read({{"id", "18446744073709551615"},
                   {"text", "note"},
                   {"privacy", 2},
                   {"photo", "http://p/m.jpg"},
                   {"model", "Phone 5s"},
                   {"date_added", 1399334400},
                   {"location", {{"latitude", 31.2}, {"longitude", 121.4}, {"lat", 31.198}, {"lng", 121.395}}},
                   {"trip_id", 77},
                   {"trip_name", "Spring"},
                   {"city", "上海"},
                   {"province", nullptr},
                   {"country", "中国"},
                   {"comments", 3},
                   {"recommendations", "4"},
                   {"recommended", true},
                   {"shared", 5},
                   {"user", {{"id", 9}, {"name", "amy"}}},
                   {"local_time", "2014-05-06 07:08:09"},
                   {"timezone", "Asia/Tokyo"},
                   {"place", {{"country", {{"id", "CN"}}}, {"province", {{"id", 2}}}, {"city", {{"id", 3}}}}},
                   {"poi", {{"id", 12}, {"name", "Bund"}, {"type", 11}}}});
    EXPECT_EQ(w->remoteId, 18446744073709551615ULL);
    EXPECT_EQ(w->note, "note");
    EXPECT_EQ(w->privacy, 2);
    EXPECT_EQ(w->cameraName(), "Phone 5s");
    EXPECT_EQ(w->date, Date(1399334400));
    EXPECT_EQ(w->coordinate(), (geo::Coordinate{31.2, 121.4}));
    EXPECT_EQ(w->realCoordinate(), (geo::Coordinate{31.198, 121.395}));
    EXPECT_EQ(w->travelId, 77u);
    EXPECT_EQ(w->travelName, "Spring");
    EXPECT_EQ(w->city, "上海");
    EXPECT_FALSE(w->province);
    EXPECT_EQ(w->countryCode, "中国");
    EXPECT_EQ(w->countryName, "中国");
    EXPECT_EQ(w->replyCount(), 3);
    EXPECT_EQ(w->likeCount(), 4);
    EXPECT_TRUE(w->isRecommended());
    EXPECT_EQ(w->sharedCount(), 5);
    ASSERT_TRUE(w->userInfo);
    EXPECT_EQ(w->localTime(), "05.06 07:08");
    EXPECT_EQ(w->localTimeWithYear(), "2014.05.06 07:08");
    ASSERT_TRUE(w->timezone);
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");
    // Uploaded as read.
    EXPECT_EQ(w->syncDate, core::Date::now());
    EXPECT_EQ(w->lastModified, w->syncDate);
    EXPECT_FALSE(w->needSyncToServer());
    // The city, under its country.
    auto city = std::dynamic_pointer_cast<OstraPlaceProvinceCity>(w->placeInfo());
    ASSERT_TRUE(city);
    EXPECT_EQ(city->placeId, 3u);
    EXPECT_EQ(city->placeType(), 3);
    EXPECT_EQ(city->name, "上海");
    EXPECT_FALSE(city->basicInfoLoaded);
    auto country = std::dynamic_pointer_cast<OstraPlaceCountry>(city->parentPlace);
    ASSERT_TRUE(country);
    EXPECT_EQ(country->code, "CN");
    EXPECT_EQ(country->name, "中国");
    ASSERT_TRUE(w->poi());
    EXPECT_EQ(w->poi()->id, 12u);
    EXPECT_EQ(w->locationString(), "Bund");
    ASSERT_TRUE(w->jsonDict());
    EXPECT_EQ((*w->jsonDict())["trip_name"], "Spring");
}

TEST_F(Waypoint, LocationNullOrPartial) {
    auto none = read({{"location", nullptr}});
    EXPECT_EQ(none->coordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(none->realCoordinate(), kOstraInvalidCoordinate);
    auto textNull = read({{"location", "<null>"}});
    EXPECT_EQ(textNull->coordinate(), kOstraInvalidCoordinate);
    auto partial = read({{"location", {{"latitude", 31.2}, {"longitude", 121.4}}}});
    EXPECT_EQ(partial->coordinate(), (geo::Coordinate{31.2, 121.4}));
    EXPECT_EQ(partial->realCoordinate(), (geo::Coordinate{0, 0}));
    auto nullMember = read({{"location", {{"latitude", nullptr}, {"longitude", 121.4}, {"lat", 1}, {"lng", 2}}}});
    EXPECT_EQ(nullMember->coordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(nullMember->realCoordinate(), (geo::Coordinate{1, 2}));
}

TEST_F(Waypoint, LargestPhotoUrlOnlyOnWiFi) {
    const Json dict = {{"photo_1600", "http://p/1600.jpg"}};
    OstraWaypoint::setWiFiProvider([] { return false; });
    auto cellular = read(dict);
    EXPECT_FALSE(cellular->image_pad());
    EXPECT_EQ(cellular->type(), OstraWaypointType::Trackpoint);
    OstraWaypoint::setWiFiProvider([] { return true; });
    auto wifi = read(dict);
    ASSERT_TRUE(wifi->image_pad());
    EXPECT_EQ(wifi->image_pad()->absoluteString(), "http://p/1600.jpg");
    EXPECT_EQ(wifi->type(), OstraWaypointType::Photo);
}

TEST_F(Waypoint, DisplaySizeFromPhotoInfo) {
    struct Case {
        Json info;
        double height;
    } cases[] = {
        {{{"w", 290}, {"h", 218}}, 218},
        {{{"w", 580}, {"h", 435}}, 217},
        {{{"w", 1600}, {"h", 1200}}, 217},
        {{{"w", 0}, {"h", 500}}, 218},  // no division by zero: the default stays
        {{{"w", 580}, {"h", 0}}, 218},
        {"<null>", 218},
        {Json::array(), 218},
    };
    for (const auto& c : cases) {
        auto w = read({{"photo_info", c.info}});
        EXPECT_EQ(w->imageSize.width, 290) << c.info;
        EXPECT_EQ(w->imageSize.height, c.height) << c.info;
    }
    EXPECT_EQ(read(Json::object())->imageSize, (gfx::Size{290, 218}));
}

TEST_F(Waypoint, HotelGivesThePoiAndTheStayLink) {
    auto w = read({{"hotel",
                    {{"id", 9},
                     {"hotel", {{"id", 5}, {"name", "Peace Hotel"}}},
                     {"check_in_date", "2014-05-01"},
                     {"check_out_date", "2014-05-03"}}}});
    ASSERT_TRUE(w->sleep());
    EXPECT_EQ(w->linkedSleepIdentifier, w->sleep()->localTrackId);
    ASSERT_TRUE(w->poi());
    EXPECT_EQ(w->poi(), std::static_pointer_cast<OstraPOI>(w->sleep()->hotel));
    EXPECT_EQ(w->shortLocationString(), "Peace Hotel");
}

TEST_F(Waypoint, BadAnswersReadAsDefaults) {
    const Json answers[] = {
        nullptr,
        Json::array({1, 2}),
        {{"id", "abc"}, {"text", 12}, {"location", 5}, {"photo_info", {{"w", "x"}}}, {"place", "<null>"},
         {"poi", Json::array()}, {"hotel", 3}, {"comments_content", {1, "a", nullptr}}, {"user", "nobody"},
         {"timezone", "Nowhere/Town"}, {"date_added", "<null>"}},
    };
    for (const auto& a : answers) {
        auto w = read(a);
        EXPECT_EQ(w->imageSize, (gfx::Size{290, 218})) << a;
        EXPECT_FALSE(w->poi()) << a;
        EXPECT_FALSE(w->placeInfo()) << a;
    }
    auto w = read(answers[2]);
    EXPECT_EQ(w->note, "12");
    EXPECT_FALSE(w->timezone);  // an unknown zone name leaves none
    EXPECT_FALSE(w->date);
    EXPECT_EQ(w->coordinate(), kOstraInvalidCoordinate);
    EXPECT_TRUE(w->comments.empty());
}

TEST_F(Waypoint, CountsAreMirroredIntoTheAnswer) {
    auto w = read({{"comments", 1}});
    w->setLikeCount(7);
    w->setReplyCount(8);
    w->setSharedCount(9);
    w->setIsRecommended(true);
    EXPECT_EQ((*w->jsonDict())["recommendations"], 7);
    EXPECT_EQ((*w->jsonDict())["comments"], 8);
    EXPECT_EQ((*w->jsonDict())["shared"], 9);
    EXPECT_EQ((*w->jsonDict())["recommended"], true);
    auto bare = std::make_shared<OstraWaypoint>();
    bare->setLikeCount(3);
    EXPECT_EQ(bare->likeCount(), 3);
    EXPECT_FALSE(bare->jsonDict());
    w->setCountWithDict({{"comments", 2}, {"recommendations", 3}, {"shared", 4}, {"text", "ignored"}});
    EXPECT_EQ(w->replyCount(), 2);
    EXPECT_EQ(w->likeCount(), 3);
    EXPECT_EQ(w->sharedCount(), 4);
    EXPECT_EQ(w->note, std::nullopt);
}

// --- Sync and identity ------------------------------------------------------------

TEST_F(Waypoint, BarePlacePointsWithoutServerIdAlwaysNeedUpload) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Text);
    w->note = "";
    w->syncDate = w->lastModified->dateByAddingTimeInterval(60);
    EXPECT_TRUE(w->isWaypoint());
    EXPECT_TRUE(w->needSyncToServer());
    w->remoteId = 5;
    EXPECT_FALSE(w->needSyncToServer());
    w->remoteId = 0;
    w->note = "now a text";
    EXPECT_FALSE(w->needSyncToServer());
}

TEST_F(Waypoint, EqualityOnPhoneAndTablet) {
    auto a = std::make_shared<OstraWaypoint>();
    auto b = std::make_shared<OstraWaypoint>();
    b->localId = a->localId;
    EXPECT_TRUE(a->isEqual(b));  // two unsynced with the same local id
    b->syncDate = Date::now();
    EXPECT_FALSE(a->isEqual(b));  // one synced, one not
    a->syncDate = Date::now();
    a->remoteId = b->remoteId = 4;
    EXPECT_TRUE(a->isEqual(b));
    b->remoteId = 5;
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_TRUE(a->isEqual(a));

    auto c = std::make_shared<OstraWaypoint>();
    auto d = std::make_shared<OstraWaypoint>();
    c->remoteId = d->remoteId = 6;
    d->syncDate = Date::now();
    EXPECT_FALSE(c->isEqual(d));
    core::Device::setIdiom(core::Idiom::Pad);
    EXPECT_TRUE(c->isEqual(d));  // same server id whatever the sync dates
}

// --- Archive -------------------------------------------------------------------------

TEST_F(Waypoint, ArchiveKeepsWhatItWritesAndNotTheRest) {
    auto w = read({{"text", "hello"}, {"comments", 3}, {"user", {{"id", 1}}}, {"trip_name", "T"}});
    w->setType(OstraWaypointType::Photo);
    w->imageSize = {290, 217.5};
    w->setCoordinate({31.2, 121.4});
    w->travelId = 99;
    w->city = "杭州";
    w->countryName = "中国";
    w->linkedSleepIdentifier = 1ULL << 60;
    w->setPoi(OstraPOI::poiFromDict({{"id", 12}, {"name", "Lake"}}));
    w->photoMetadata = Json{{"{TIFF}", {{"Model", "Cam"}}}};
    w->timezone = core::TimeZone::timeZoneWithName("Asia/Tokyo");
    w->image_m = core::Url::fromString("http://p/m.jpg");
    w->isEndPoint = true;
    w->setIncludesEXIFDate(false);

    auto data = core::KeyedArchiver::archivedDataWithRootObject(std::shared_ptr<const core::Archivable>(w));
    ASSERT_TRUE(data.ok());
    auto back = *core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraWaypoint>(*data);
    EXPECT_EQ(back->localId, w->localId);
    EXPECT_EQ(back->note, "hello");
    EXPECT_EQ(back->type(), OstraWaypointType::Photo);
    EXPECT_EQ(back->imageSize, (gfx::Size{290, 217.5}));
    EXPECT_EQ(back->coordinate(), w->coordinate());
    EXPECT_EQ(back->realCoordinate(), w->realCoordinate());
    EXPECT_EQ(back->travelId, 99u);
    EXPECT_EQ(back->city, "杭州");
    EXPECT_EQ(back->linkedSleepIdentifier, 1ULL << 60);
    ASSERT_TRUE(back->poi());
    EXPECT_EQ(back->poi()->id, 12u);
    EXPECT_EQ(back->cameraName(), "Cam");
    EXPECT_EQ(back->timezone->name(), "Asia/Tokyo");
    EXPECT_EQ(back->image_m, w->image_m);
    EXPECT_TRUE(back->isEndPoint);
    EXPECT_FALSE(back->includesEXIFDate());
    EXPECT_EQ(back->remoteId, w->remoteId);
    EXPECT_EQ(back->syncDate, w->syncDate);
    // Not archived: author, counts, trip name, local time; maps use the global coordinate.
    EXPECT_FALSE(back->userInfo);
    EXPECT_EQ(back->replyCount(), 0);
    EXPECT_FALSE(back->travelName);
    EXPECT_FALSE(back->useMarsCoordinate());
}

TEST_F(Waypoint, OlderArchivesGetTheirFallbacks) {
    const double modified = 1399334400;
    auto pending = restore({{"lastmodified", {{"$date", modified}}}, {"syncdate", {{"$date", modified}}},
                            {"status", 2}, {"dirtymode", 1}, {"type", 1}});
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->syncDate, Date(modified - 100));
    EXPECT_TRUE(pending->needSyncToServer());
    EXPECT_EQ(pending->imageSize, (gfx::Size{320, 320}));
    EXPECT_TRUE(pending->includesEXIFDate());

    auto uploaded = restore({{"lastmodified", {{"$date", modified}}}, {"status", 2}, {"dirtymode", 0}});
    EXPECT_EQ(uploaded->syncDate, Date(modified));
    auto other = restore({{"lastmodified", {{"$date", modified}}}, {"syncdate", {{"$date", modified}}}, {"status", 1}});
    EXPECT_FALSE(other->syncDate);

    auto linked = restore({{"linkedSleepIdentifier", 42}});
    EXPECT_EQ(linked->linkedSleepIdentifier, 42u);
    auto both = restore({{"linkedSleepIdentifier", 42}, {"linkedSleepId_uint64", 43}});
    EXPECT_EQ(both->linkedSleepIdentifier, 43u);
    EXPECT_EQ(linked->timezone, core::TimeZone::systemTimeZone());
    auto unknownZone = restore({{"timezone", {{"$timezone", "Nowhere/Town"}}}});
    EXPECT_EQ(unknownZone->timezone, core::TimeZone::systemTimeZone());
}

TEST_F(Waypoint, RestoredStayLinkWithoutItsStayIsDropped) {
    auto trip = std::make_shared<FakeTrip>();
    OstraWaypoint::setCurrentTripProvider([trip] { return trip; });
    auto w = restore({{"linkedSleepIdentifier", 42}, {"localid", "1-a-1"}});
    trip->points = {w};
    auto stay = std::make_shared<OstraSleepInfo>();
    stay->localTrackId = 41;
    trip->sleeps = {stay};
    EXPECT_FALSE(w->poi());
    EXPECT_EQ(w->linkedSleepIdentifier, 0u);

    // A point of the current trip finds its stay there.
    auto linked = restore({{"linkedSleepIdentifier", 41}, {"localid", "1-b-2"}});
    stay->hotel = OstraHotelInfo::hotelFromDict(Json{{"id", 5}, {"name", "Inn"}});
    EXPECT_FALSE(linked->sleep());  // not one of the trip's points yet
    trip->points.push_back(linked);
    EXPECT_EQ(linked->sleep(), stay);
    EXPECT_EQ(linked->poi()->name, "Inn");
}

// --- Texts ----------------------------------------------------------------------------

TEST_F(Waypoint, FormattedAddress) {
    struct Case {
        std::optional<std::string> country, province, city, expected;
    } cases[] = {
        {"中国", "上海", "上海市", "上海市"},
        {"China", "", "Beijing", "Beijing"},
        {"中国", "浙江", "杭州", "浙江, 杭州"},
        {"Japan", "", "Kyoto", "Japan, Kyoto"},
        {"Japan", "Osaka", "", "Japan, Osaka"},
        {"中国", "浙江", "", "中国, 浙江"},
        {"", "", "", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto w = std::make_shared<OstraWaypoint>();
        w->countryName = c.country;
        w->province = c.province;
        w->city = c.city;
        EXPECT_EQ(w->formattedAddress(), c.expected) << c.country.value_or("-") << "/" << c.city.value_or("-");
        EXPECT_EQ(w->locationString(), c.expected);
    }
    auto w = std::make_shared<OstraWaypoint>();
    w->countryName = "Japan";
    w->province = "Osaka";
    w->city = "Sakai";
    EXPECT_EQ(w->shortLocationString(), "Sakai");
}

TEST_F(Waypoint, LocalTimeTextsWithoutTheServersText) {
    auto w = std::make_shared<OstraWaypoint>();
    w->date = at("2014-05-06 07:08:09");
    EXPECT_EQ(w->localTime(), "05.06 07:08");
    EXPECT_EQ(w->localTimeWithYear(), "2014.05.06 07:08");
    core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName("Asia/Tokyo"));
    EXPECT_EQ(w->localTime(), "05.06 08:08");
    w->setLocalTime("2013-12-31 23:59:00");
    EXPECT_EQ(w->localTime(), "12.31 23:59");
    w->setLocalTime("2013");  // too short: no crash
    EXPECT_EQ(w->localTime(), " ");
}

TEST_F(Waypoint, PlaceFromIds) {
    auto w = std::make_shared<OstraWaypoint>();
    w->province = "浙江";
    w->countryName = "中国";
    const Json cn = 86;
    w->setCityId(0, &cn, 7);
    auto province = std::dynamic_pointer_cast<OstraPlaceProvinceCity>(w->placeInfo());
    ASSERT_TRUE(province);
    EXPECT_EQ(province->placeType(), 2);
    EXPECT_EQ(province->name, "浙江");
    EXPECT_EQ(std::dynamic_pointer_cast<OstraPlaceCountry>(province->parentPlace)->code, "86");
    w->setCityId(0, &cn, 0);
    auto country = std::dynamic_pointer_cast<OstraPlaceCountry>(w->placeInfo());
    ASSERT_TRUE(country);
    EXPECT_EQ(country->code, "86");
    w->setCityId(0, nullptr, 0);
    EXPECT_EQ(w->placeInfo(), country);  // nothing changes
}

// --- Time zones -------------------------------------------------------------------

TEST_F(Waypoint, ZoneChangeKeepsTheWallClock) {
    auto w = std::make_shared<OstraWaypoint>();
    w->date = at("2014-05-06 10:00:00");
    w->timezone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
    const Date before = *w->date;
    w->timeZoneDidChangeTo(*core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    EXPECT_EQ(w->date, before);
    w->timeZoneDidChangeTo(*core::TimeZone::timeZoneWithName("Asia/Tokyo"));
    EXPECT_EQ(w->date->timeIntervalSinceDate(before), -3600);
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");
}

TEST_F(Waypoint, ZoneChangeUsesTheOffsetsAtTheWaypointsDate) {
    core::RunLoop::main().setNow(at("2014-01-15 12:00:00").timeIntervalSince1970());  // winter now
    auto w = std::make_shared<OstraWaypoint>();
    w->date = at("2014-07-01 12:00:00");  // summer: New York at -4
    w->timezone = core::TimeZone::timeZoneWithName("America/New_York");
    const Date before = *w->date;
    w->timeZoneDidChangeTo(*core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    EXPECT_EQ(w->date->timeIntervalSinceDate(before), -12 * 3600);
}

TEST_F(Waypoint, UpdateTimeZoneLooksUpThePoiOnly) {
    auto w = std::make_shared<OstraWaypoint>();
    w->date = at("2014-05-06 10:00:00");
    w->timezone = core::TimeZone::timeZoneWithName("Europe/London");
    const Date before = *w->date;
    w->updateTimeZone();  // no point of interest: no lookup of (0, 0)
    EXPECT_EQ(w->timezone->name(), "Europe/London");
    EXPECT_EQ(w->date, before);

    auto poi = OstraPOI::poiFromDict({{"id", 3}, {"name", "Temple"}});
    poi->coord = {35.0116, 135.7681};
    w->setPoi(poi);
    w->updateTimeZone();
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");
    EXPECT_EQ(w->date->timeIntervalSinceDate(before), -8 * 3600);  // 10:00 in London is 10:00 in Kyoto
}

// --- Coordinates -----------------------------------------------------------------

TEST_F(Waypoint, CoordinatesByMapKind) {
    const geo::Coordinate beijing{39.91012, 116.40372};
    core::Device::setSystemVersion("5.1");
    auto old = std::make_shared<OstraWaypoint>();
    old->setUseMarsCoordinate(false);
    EXPECT_FALSE(old->useMarsCoordinate());
    old->setCoordinate(beijing);
    EXPECT_EQ(old->realCoordinate(), WGS84CoordinateFromMars(beijing));
    EXPECT_NE(old->realCoordinate(), beijing);
    old->setRealCoordinate(kOstraInvalidCoordinate);
    EXPECT_EQ(old->properCoordinate(), WGS84CoordinateFromMars(beijing));  // derived and stored
    EXPECT_EQ(old->realCoordinate(), WGS84CoordinateFromMars(beijing));
    old->setCoordinate(kOstraInvalidCoordinate);
    EXPECT_EQ(old->realCoordinate(), kOstraInvalidCoordinate);

    core::resetProcessState();  // the system check is made once per process
    core::Device::setSystemVersion("7.1");
    auto w = std::make_shared<OstraWaypoint>();
    w->setUseMarsCoordinate(false);
    EXPECT_TRUE(w->useMarsCoordinate());
    w->setCoordinate(beijing);
    EXPECT_EQ(w->realCoordinate(), beijing);
    EXPECT_EQ(w->properCoordinate(), beijing);
}

// --- Making ---------------------------------------------------------------------------

TEST_F(Waypoint, NewWaypointsTakeTheTripsShareSwitches) {
    auto trip = std::make_shared<FakeTrip>();
    trip->sina = true;
    trip->tencent = true;
    EXPECT_FALSE(OstraWaypoint::prepareNewWaypoint()->syncSina);  // no current trip
    OstraWaypoint::setCurrentTripProvider([trip] { return trip; });
    auto w = OstraWaypoint::prepareNewWaypoint();
    EXPECT_TRUE(w->syncSina);
    EXPECT_TRUE(w->syncTencent);
    EXPECT_EQ(w->coordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 218}));
    EXPECT_TRUE(w->useMarsCoordinate());
    EXPECT_FALSE(w->localId.empty());
    EXPECT_NE(w->localId, OstraWaypoint().localId);

    auto text = OstraWaypoint::waypointWithTrip(trip.get());
    EXPECT_EQ(text->type(), OstraWaypointType::Text);
    EXPECT_TRUE(text->syncTencent);
    EXPECT_TRUE(text->includesEXIFDate());  // not a photo
}

// --- Photos ----------------------------------------------------------------------------

TEST_F(Waypoint, SetImageKeepsAtMost1600AndSetsTheDisplaySize) {
    struct Case {
        int w, h;
        int keptW, keptH;
        double displayHeight;
    } cases[] = {
        {4000, 3000, 1600, 1200, 217.5},
        {3000, 4000, 1200, 1600, 386.6667},
        {800, 600, 800, 600, 217.5},
    };
    for (const auto& c : cases) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setImage(picture(c.w, c.h));
        auto kept = w->image();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pixelWidth(), c.keptW);
        EXPECT_EQ(kept->pixelHeight(), c.keptH);
        EXPECT_EQ(w->imageSize.width, 290);
        EXPECT_NEAR(w->imageSize.height, c.displayHeight, 1e-3) << c.w << "x" << c.h;
    }
    auto w = std::make_shared<OstraWaypoint>();
    w->setImage(gfx::Image(400, 0));  // no height: the size stays, no division by zero
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 218}));
    EXPECT_FALSE(w->image());
    w->setImage(picture(100, 50));
    w->setImage(std::nullopt);
    EXPECT_FALSE(w->image());
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 145}));
}

TEST_F(Waypoint, FittingTheDisplaySize) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->imageSize = {290, 217.5};
    EXPECT_EQ(w->imageSizeThatFits({145, 435}, OstraWaypoint::ScaleAspectFit), (gfx::Size{145, 108}));
    EXPECT_EQ(w->imageSizeThatFits({145, 435}, OstraWaypoint::ScaleAspectFill), (gfx::Size{580, 435}));
    EXPECT_THROW(w->imageSizeThatFits({1, 1}, 0), std::invalid_argument);
    w->setType(OstraWaypointType::Text);
    EXPECT_EQ(w->imageSizeThatFits({145, 200}, 7), (gfx::Size{145, 200}));
}

TEST_F(Waypoint, PhotoFilesLifeCycle) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->setImage(picture(1000, 500));
    EXPECT_FALSE(w->originalImageStored());

    w->saveThumbails();
    ASSERT_TRUE(w->bigImageStored());
    ASSERT_TRUE(w->smallImageStored());
    EXPECT_EQ(w->bigImagePath(), home_.documents() / "images" / (w->localId + "_bigImg.jpeg"));
    auto big = gfx::Image::load(w->bigImagePath());
    auto small = gfx::Image::load(w->smallImagePath());
    ASSERT_TRUE(big.ok() && small.ok());
    EXPECT_EQ(big->pixelWidth(), 580);
    EXPECT_EQ(big->pixelHeight(), 290);
    EXPECT_EQ(small->pixelWidth(), 250);
    EXPECT_EQ(small->pixelHeight(), 125);
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 145}));

    w->saveOriginalImage();
    ASSERT_TRUE(w->originalImageStored());
    EXPECT_EQ(w->originalImagePath().filename(), w->localId + "_originalImg.jpeg");
    // Read back from the files now.
    EXPECT_EQ(w->image()->pixelWidth(), 1000);
    EXPECT_EQ(w->bigImage()->pixelWidth(), 580);
    EXPECT_EQ(w->smallImage()->pixelWidth(), 250);
    EXPECT_TRUE(core::removeItem(w->smallImagePath()).ok());
    EXPECT_EQ(w->smallImage()->pixelWidth(), 250);  // kept in memory once read

    // A new photo replaces the files.
    w->setImage(picture(500, 1000, {1, 0, 0, 1}));
    w->removeExpiredImages();
    ASSERT_TRUE(w->originalImageStored() && w->bigImageStored() && w->smallImageStored());
    EXPECT_EQ(gfx::Image::load(w->originalImagePath())->pixelHeight(), 1000);
    EXPECT_EQ(gfx::Image::load(w->bigImagePath())->pixelHeight(), 1160);
    EXPECT_EQ(w->smallImage()->pixelHeight(), 500);

    // Without a photo in memory the stale files go.
    w->removeExpiredImages();
    EXPECT_FALSE(w->originalImageStored() || w->bigImageStored() || w->smallImageStored());
    EXPECT_FALSE(w->image());
}

TEST_F(Waypoint, ReplacingAPhotoNeverLeavesItOnlyInMemory) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->setImage(picture(800, 600));
    w->saveThumbails();
    w->saveOriginalImage();
    ASSERT_TRUE(w->originalImageStored());

    // The process dies while the new photo's first file is written.
    w->setImage(picture(600, 800, {0, 1, 0, 1}));
    core::simulateCrashOnNextWrite(true);
    w->removeExpiredImages();
    core::simulateCrashOnNextWrite(false);
    // Every file on disk is whole, and the new photo is still in memory.
    for (const auto& path : {w->originalImagePath(), w->bigImagePath(), w->smallImagePath()}) {
        if (core::fileExists(path)) {
            EXPECT_TRUE(gfx::Image::load(path).ok()) << path;
        }
    }
    ASSERT_TRUE(w->image());
    EXPECT_EQ(w->image()->pixelHeight(), 800);
    // The next save completes the files of the new photo.
    if (!w->bigImageStored() || !w->smallImageStored()) w->saveThumbails();
    if (!w->originalImageStored()) w->saveOriginalImage();
    EXPECT_EQ(gfx::Image::load(w->originalImagePath())->pixelHeight(), 800);
    EXPECT_EQ(gfx::Image::load(w->smallImagePath())->pixelHeight(), 333);
}

TEST_F(Waypoint, NoFilesWithoutAPhotoOrALocalId) {
    auto text = OstraWaypoint::waypointWithTrip(nullptr);
    text->setImage(picture(100, 100));
    text->saveThumbails();
    text->saveOriginalImage();
    EXPECT_FALSE(text->originalImageStored() || text->bigImageStored() || text->smallImageStored());
    EXPECT_TRUE(core::listDirectory(OstraWaypoint::imageFolder()).empty());

    auto unnamed = std::make_shared<OstraWaypoint>();
    unnamed->setType(OstraWaypointType::Photo);
    unnamed->localId.clear();
    unnamed->setImage(picture(100, 100));
    unnamed->saveOriginalImage();
    EXPECT_FALSE(unnamed->originalImageStored());
    EXPECT_TRUE(core::listDirectory(OstraWaypoint::imageFolder()).empty());
}

TEST_F(Waypoint, MemoryWarningDropsPhotosOnlyWhenOnDisk) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->setImage(picture(300, 200));
    w->clearImageNow();
    ASSERT_TRUE(w->image());  // not on disk yet: kept
    w->saveOriginalImage();
    w->setImage(picture(300, 100));
    w->clearImageNow();
    EXPECT_EQ(w->image()->pixelHeight(), 200);  // the file's photo
}

// --- Library photos ---------------------------------------------------------------

class LibraryPhoto : public Waypoint {
protected:
    std::shared_ptr<media::Asset> photo(const char* name, const gfx::Exif& exif) {
        const auto file = home_.root() / "Pictures" / name;
        auto jpeg = picture(2000, 1500).jpegData(0.8);
        EXPECT_TRUE(jpeg.ok());
        EXPECT_TRUE(core::writeAtomically(file, *jpeg).ok());
        if (exif.hasAnything()) {
            EXPECT_TRUE(exif.write(file).ok());
        }
        return std::make_shared<media::Asset>(file, name);
    }
};

TEST_F(LibraryPhoto, PhotoWithPositionTakesItsPlacesZoneAndOffsetCoordinate) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "2014:05:01 10:00:00";
    exif.model = "Phone 5s";
    gfx::GpsPosition gps;
    gps.latitude = 35.6895;
    gps.longitude = 139.6917;
    exif.gps = gps;
    auto asset = photo("tokyo.jpg", exif);
    auto poi = OstraPOI::poiFromDict({{"id", 8}, {"name", "Tower"}});
    poi->setlinkSleepID(42);
    POI::setPOI(*asset, poi);
    FakeTrip trip;

    auto w = OstraWaypoint::waypointFromAsset(asset, &trip);
    EXPECT_EQ(w->type(), OstraWaypointType::Photo);
    EXPECT_TRUE(w->includesEXIFDate());
    EXPECT_EQ(w->poi(), poi);
    EXPECT_EQ(w->linkedSleepIdentifier, 42u);
    ASSERT_TRUE(asset->location());
    EXPECT_EQ(w->coordinate(), MarsCoordinateFromWGS84({asset->location()->latitude, asset->location()->longitude}));
    EXPECT_EQ(w->realCoordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");
    // 10:00 read in the device's zone, moved to 10:00 in Tokyo.
    EXPECT_EQ(DateFormat::stringWithDateFormat(*w->date, "yyyy-MM-dd HH:mm", *w->timezone), "2014-05-01 10:00");
    EXPECT_EQ(w->cameraName(), "Phone 5s");
    EXPECT_TRUE(w->syncSina);
    EXPECT_EQ(w->image()->pixelWidth(), 1600);
    EXPECT_NEAR(w->imageSize.height, 217.5, 1e-3);

    auto events = outside::Analytics::events("创建足迹图片");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "相册");
    EXPECT_EQ(events[0].parameters["image_size"], "{2000, 1500}");
    EXPECT_EQ(events[0].parameters["image_date"], w->date->description());
    EXPECT_EQ(events[0].parameters["image_coordinate"],
              core::format("%f_%f", w->coordinate().latitude, w->coordinate().longitude));
}

TEST_F(LibraryPhoto, PhotoPositionsInChinaAreShiftedToTheOffsetDatum) {
    gfx::Exif exif;
    gfx::GpsPosition gps;
    gps.latitude = 39.90872;
    gps.longitude = 116.39748;
    exif.gps = gps;
    auto w = OstraWaypoint::waypointFromAsset(photo("beijing.jpg", exif), nullptr);
    EXPECT_NEAR(w->coordinate().latitude, 39.91012, 3e-4);
    EXPECT_NEAR(w->coordinate().longitude, 116.40372, 3e-4);
    EXPECT_EQ(w->timezone->name(), "Asia/Shanghai");
}

TEST_F(LibraryPhoto, PhotoWithoutPositionBorrowsAPointWithin600Seconds) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "2014:05:01 10:00:00";
    auto asset = photo("a.jpg", exif);
    const Date taken = at("2014-05-01 10:00:00");
    FakeTrip trip;
    trip.points = {pointAt(taken.dateByAddingTimeInterval(-700), geo::Coordinate{30, 120}, "Asia/Shanghai"),
                   pointAt(taken.dateByAddingTimeInterval(-100), std::nullopt, "Asia/Shanghai"),
                   pointAt(taken.dateByAddingTimeInterval(599), geo::Coordinate{34.6937, 135.5023}, "Asia/Tokyo")};
    auto w = OstraWaypoint::waypointFromAsset(asset, &trip);
    EXPECT_EQ(w->coordinate(), (geo::Coordinate{34.6937, 135.5023}));
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");

    trip.points.pop_back();  // nothing located within 600 s
    auto far = OstraWaypoint::waypointFromAsset(asset, &trip);
    EXPECT_EQ(far->coordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(far->date, taken);
    EXPECT_EQ(far->timezone->name(), "Asia/Shanghai");  // from the last earlier point
}

TEST_F(LibraryPhoto, ZoneFromTheNearerOfTheSurroundingPoints) {
    auto asset = photo("b.jpg", [] {
        gfx::Exif e;
        e.dateTimeOriginal = "2014:05:01 10:00:00";
        return e;
    }());
    const Date taken = at("2014-05-01 10:00:00");
    auto w0 = [&](double offset, const char* zone) { return pointAt(taken.dateByAddingTimeInterval(offset), std::nullopt, zone); };
    struct Case {
        std::vector<std::shared_ptr<OstraWaypoint>> points;
        const char* zone;
    } cases[] = {
        {{}, "Asia/Shanghai"},                                                               // no points: system
        {{w0(3600, "Asia/Tokyo")}, "Asia/Shanghai"},                                         // first point later: system
        {{w0(-7200, "Asia/Seoul"), w0(3600, "Asia/Tokyo")}, "Asia/Tokyo"},                   // later one nearer
        {{w0(-1800, "Asia/Seoul"), w0(3600, "Asia/Tokyo")}, "Asia/Seoul"},                   // earlier one nearer
        {{w0(-7200, "Asia/Seoul"), w0(-60, "Europe/Paris")}, "Europe/Paris"},                // all earlier: the last
        {{w0(0, "Asia/Tokyo")}, "Asia/Shanghai"},                                            // same moment: no change
    };
    for (const auto& c : cases) {
        FakeTrip trip;
        trip.points = c.points;
        auto w = OstraWaypoint::waypointFromAsset(asset, &trip);
        EXPECT_EQ(w->timezone->name(), c.zone) << c.points.size();
    }
}

TEST_F(LibraryPhoto, PhotoWithoutExifDateUsesTheFileDate) {
    auto asset = photo("plain.jpg", gfx::Exif());
    auto w = OstraWaypoint::waypointFromAsset(asset, nullptr);
    EXPECT_FALSE(w->includesEXIFDate());
    ASSERT_TRUE(w->date && asset->date());
    EXPECT_NEAR(w->date->timeIntervalSince1970(), asset->date()->timeIntervalSince1970(), 1e-3);
    EXPECT_FALSE(w->cameraName());
    EXPECT_EQ(w->timezone, core::TimeZone::systemTimeZone());
    EXPECT_EQ(outside::Analytics::events("创建足迹图片")[0].parameters["image_coordinate"], "2147483647.000000_2147483647.000000");
}

TEST(AssetPOI, TheAssociationLivesOnThatAssetObjectOnly) {
    rltest::TempHome home;
    const auto file = home.root() / "Pictures" / "p.jpg";
    ASSERT_TRUE(core::writeAtomically(file, *gfx::Image::fromColor({1, 1, 1, 1}, 4, 4).jpegData(0.5)).ok());
    auto asset = std::make_shared<media::Asset>(file, "p.jpg");
    auto again = std::make_shared<media::Asset>(file, "p.jpg");
    auto poi = OstraPOI::poiFromDict({{"id", 1}});
    EXPECT_FALSE(POI::POI(*asset));
    POI::setPOI(*asset, poi);
    EXPECT_EQ(POI::POI(*asset), poi);
    EXPECT_FALSE(POI::POI(*again));  // another object for the same photo
    POI::setPOI(*asset, nullptr);
    EXPECT_FALSE(POI::POI(*asset));

    // A freed asset's place does not pass to a new object at the same address.
    POI::setPOI(*again, poi);
    const media::Asset* address = again.get();
    again.reset();
    auto fresh = std::make_shared<media::Asset>(file, "p.jpg");
    if (fresh.get() == address) {
        EXPECT_FALSE(POI::POI(*fresh));
    }
}
