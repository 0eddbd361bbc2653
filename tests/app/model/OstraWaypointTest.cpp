// The waypoint as read from answers and old archives, its sync identity,
// texts, zones, coordinates and making (its photos: OstraWaypointPhotosTest).
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlaceCountry.h"
#include "app/model/OstraPlaceProvinceCity.h"
#include "app/model/OstraSleepInfo.h"
#include "platform/core/Device.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "tests/app/model/OstraWaypointTestSupport.h"

namespace {

using core::Date;
using waypointtest::FakeTrip;
using waypointtest::Waypoint;

// Keyed archive text of one waypoint written by an older version.
std::shared_ptr<OstraWaypoint> restore(const Json& keys) {
    // Callers pass bare keys such as {"type", 1}. The class name and the archiver envelope are
    // added here, so each test shows just the keys it is about.
    Json root = keys;
    root["$class"] = "OstraWaypoint";
    const Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", root}}}};
    const std::string text = doc.dump();
    auto result = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraWaypoint>(core::Data(text.begin(), text.end()));
    // EXPECT lets the function go on after a failed restore, so error() is read only on failure
    // and the caller then gets nullptr. Callers that go on to dereference need their own check.
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? *result : nullptr;
}

}  // namespace

// --- Reading answers ----------------------------------------------------------

TEST_F(Waypoint, TypeComesFromTheKeysInTheirOrder) {
    // Each row drops or empties keys to show which one decides: track wins over photo and text
    // (3), photo wins over text (1), text alone gives 2. Empty strings, nulls and the text
    // "<null>" count as absent, so {"text": "", "photo": ""} ends as a track point (3).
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
        // The derived type is checked twice, here on the freshly read object and again after a
        // round trip through the archive. A type that was right in memory but lost on writing
        // would fail the second check.
        EXPECT_EQ(static_cast<int>(w->type()), c.derived) << c.dict;
        // The stored type is what the archive keeps.
        auto data = core::KeyedArchiver::archivedDataWithRootObject(std::shared_ptr<const core::Archivable>(w));
        // ASSERT leaves the test at once, which is needed because the next line dereferences the
        // result.
        ASSERT_TRUE(data.ok());
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraWaypoint>(*data);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(static_cast<int>((*back)->type()), c.derived) << c.dict;
    }
    EXPECT_TRUE(read({{"photo_s", "http://p/s.jpg"}})->hasPhoto());
    // The track flag may come as the number 1 as well as the boolean true used in the table.
    EXPECT_TRUE(read({{"track", 1}})->isTrackpoint());
}

TEST_F(Waypoint, FieldsOfAnAnswer) {
    // The clock is set before reading because the waypoint takes its sync date from it. The later
    // comparison with Date::now() is exact and would fail if the two came from different moments.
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
                   {"cover", true},
                   {"user", {{"id", 9}, {"name", "amy"}}},
                   {"local_time", "2014-05-06 07:08:09"},
                   {"timezone", "Asia/Tokyo"},
                   {"place", {{"country", {{"id", "CN"}}}, {"province", {{"id", 2}}}, {"city", {{"id", 3}}}}},
                   {"poi", {{"id", 12}, {"name", "Bund"}, {"type", 11}}}});
    // The id arrives as text and is the largest unsigned 64-bit value, 2^64 - 1. Parsing it
    // through a signed integer or a double would not give this number back.
    EXPECT_EQ(w->remoteId, 18446744073709551615ULL);
    EXPECT_EQ(w->note, "note");
    EXPECT_EQ(w->privacy, 2);
    EXPECT_EQ(w->cameraName(), "Phone 5s");
    EXPECT_EQ(w->date, Date(1399334400));
    // The answer carries two positions: latitude/longitude feed coordinate(), while lat/lng feed
    // realCoordinate(). Swapping the pairs would shift the point on maps without any error.
    EXPECT_EQ(w->coordinate(), (geo::Coordinate{31.2, 121.4}));
    EXPECT_EQ(w->realCoordinate(), (geo::Coordinate{31.198, 121.395}));
    EXPECT_EQ(w->travelId, 77u);
    EXPECT_EQ(w->travelName, "Spring");
    EXPECT_EQ(w->city, "上海");
    EXPECT_FALSE(w->province);
    // The one country text fills both the code and the name. The real code, "CN", arrives in the
    // place ids and is found on the country object checked further down.
    EXPECT_EQ(w->countryCode, "中国");
    EXPECT_EQ(w->countryName, "中国");
    EXPECT_EQ(w->replyCount(), 3);
    // Counts are accepted as numbers and as text: comments came as 3, recommendations as "4".
    EXPECT_EQ(w->likeCount(), 4);
    EXPECT_TRUE(w->isRecommended());
    EXPECT_EQ(w->sharedCount(), 5);
    EXPECT_TRUE(w->cover);
    EXPECT_FALSE(read({{"photo", "http://p/m.jpg"}})->cover);
    ASSERT_TRUE(w->userInfo);
    // The server's local_time text is reformatted, without year and seconds, and not computed from
    // the date. The date 1399334400 is midnight UTC, which would be 09:00 in Tokyo, yet the result
    // is 07:08.
    EXPECT_EQ(w->localTime(), "05.06 07:08");
    EXPECT_EQ(w->localTimeWithYear(), "2014.05.06 07:08");
    ASSERT_TRUE(w->timezone);
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");
    // Uploaded as read.
    EXPECT_EQ(w->syncDate, core::Date::now());
    // Equal dates mean there is nothing newer than the last sync, which is why the next check
    // expects no upload for a waypoint just read.
    EXPECT_EQ(w->lastModified, w->syncDate);
    EXPECT_FALSE(w->needSyncToServer());
    // The city, under its country.
    auto city = std::dynamic_pointer_cast<OstraPlaceProvinceCity>(w->placeInfo());
    // The place is put together from two parts of the answer: ids from "place", names from the
    // flat "city" and "country" texts. The city is the most exact level given, so it becomes
    // placeInfo, and its parent is the country although a province id was sent too.
    ASSERT_TRUE(city);
    EXPECT_EQ(city->placeId, 3u);
    EXPECT_EQ(city->placeType(), 3);
    EXPECT_EQ(city->name, "上海");
    // Ids and names from an answer do not count as loaded basic info.
    EXPECT_FALSE(city->basicInfoLoaded);
    auto country = std::dynamic_pointer_cast<OstraPlaceCountry>(city->parentPlace);
    ASSERT_TRUE(country);
    EXPECT_EQ(country->code, "CN");
    EXPECT_EQ(country->name, "中国");
    ASSERT_TRUE(w->poi());
    EXPECT_EQ(w->poi()->id, 12u);
    // A point of interest takes precedence over the address: the city and country are set here,
    // yet the text is "Bund".
    EXPECT_EQ(w->locationString(), "Bund");
    ASSERT_TRUE(w->jsonDict());
    // The answer itself stays available next to the parsed fields, and the count setters tested
    // below write into it.
    EXPECT_EQ((*w->jsonDict())["trip_name"], "Spring");
}

TEST_F(Waypoint, LocationNullOrPartial) {
    auto none = read({{"location", nullptr}});
    // A null location gives the invalid marker for both positions, not (0, 0), which is a real
    // point on the globe.
    EXPECT_EQ(none->coordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(none->realCoordinate(), kOstraInvalidCoordinate);
    auto textNull = read({{"location", "<null>"}});
    EXPECT_EQ(textNull->coordinate(), kOstraInvalidCoordinate);
    auto partial = read({{"location", {{"latitude", 31.2}, {"longitude", 121.4}}}});
    EXPECT_EQ(partial->coordinate(), (geo::Coordinate{31.2, 121.4}));
    // Keys missing from a location that is present read as 0, unlike a null location, which gives
    // the invalid marker. Code that tests for kOstraInvalidCoordinate will not catch this case.
    EXPECT_EQ(partial->realCoordinate(), (geo::Coordinate{0, 0}));
    auto nullMember = read({{"location", {{"latitude", nullptr}, {"longitude", 121.4}, {"lat", 1}, {"lng", 2}}}});
    // A null member spoils its own pair only: latitude is null, so coordinate() is invalid, while
    // lat and lng still give (1, 2).
    EXPECT_EQ(nullMember->coordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(nullMember->realCoordinate(), (geo::Coordinate{1, 2}));
}

TEST_F(Waypoint, LargestPhotoUrlOnlyOnWiFi) {
    const Json dict = {{"photo_1600", "http://p/1600.jpg"}};
    // The provider is asked while the answer is read. Without WiFi the large URL is dropped, and
    // as it is the one photo key here, the type falls back to track point. Reading the same answer
    // on WiFi gives a photo.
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
    // The width is fixed at 290 and the height scaled to it, with the fraction cut off: 435 * 290
    // / 580 = 217.5 becomes 217, and 1200 * 290 / 1600 gives the same. A zero side or a value that
    // is not an object keeps the default 290 x 218.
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
    // The link holds the stay's localTrackId, the key by which a restored waypoint later finds its
    // stay in the trip.
    EXPECT_EQ(w->linkedSleepIdentifier, w->sleep()->localTrackId);
    ASSERT_TRUE(w->poi());
    // This compares pointers: the point of interest is the stay's own hotel object, not a second
    // one built from the same data.
    EXPECT_EQ(w->poi(), std::static_pointer_cast<OstraPOI>(w->sleep()->hotel));
    EXPECT_EQ(w->shortLocationString(), "Peace Hotel");
}

TEST_F(Waypoint, BadAnswersReadAsDefaults) {
    // Three kinds of bad input: no answer, an answer of the wrong kind, and an object whose fields
    // have wrong types. Reading must get through all of them without failing and leave each bad
    // field at its default.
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
    EXPECT_FALSE(w->note) << "a number is no note";
    EXPECT_FALSE(w->timezone);  // an unknown zone name leaves none
    EXPECT_FALSE(w->date);
    EXPECT_EQ(w->coordinate(), kOstraInvalidCoordinate);
    // The entries 1, "a" and null are not objects, so no comment is made from them.
    EXPECT_TRUE(w->comments.empty());
}

TEST_F(Waypoint, CountsAreMirroredIntoTheAnswer) {
    // Each setter changes the field and the kept answer together, so code reading the counts from
    // jsonDict() sees the same values as the getters.
    auto w = read({{"comments", 1}});
    w->setLikeCount(7);
    w->setReplyCount(8);
    w->setSharedCount(9);
    w->setIsRecommended(true);
    EXPECT_EQ((*w->jsonDict())["recommendations"], 7);
    EXPECT_EQ((*w->jsonDict())["comments"], 8);
    EXPECT_EQ((*w->jsonDict())["shared"], 9);
    EXPECT_EQ((*w->jsonDict())["recommended"], true);
    // A waypoint that did not come from an answer has nothing to mirror into. The setter stores
    // the count and must not create an answer as a side effect.
    auto bare = std::make_shared<OstraWaypoint>();
    bare->setLikeCount(3);
    EXPECT_EQ(bare->likeCount(), 3);
    EXPECT_FALSE(bare->jsonDict());
    // This update takes the counts out of the dictionary and leaves other fields alone, so the
    // text does not become the note.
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
    // A sync date 60 seconds after the last change would normally mean uploaded. It is set this
    // way so that the upload demanded below can come only from the rule for place points: text
    // type, empty note, no server id.
    w->syncDate = w->lastModified->dateByAddingTimeInterval(60);
    EXPECT_TRUE(w->isWaypoint());
    EXPECT_TRUE(w->needSyncToServer());
    w->remoteId = 5;
    EXPECT_FALSE(w->needSyncToServer());
    // The server id is taken away again so that the note is the one thing that differs from the
    // first case. With a text in it, the point follows the ordinary date comparison.
    w->remoteId = 0;
    w->note = "now a text";
    EXPECT_FALSE(w->needSyncToServer());
}

TEST_F(Waypoint, EqualityOnPhoneAndTablet) {
    auto a = std::make_shared<OstraWaypoint>();
    auto b = std::make_shared<OstraWaypoint>();
    // New waypoints get their own local ids, so the id is copied to make the two equal while
    // neither is synced.
    b->localId = a->localId;
    EXPECT_TRUE(a->isEqual(b));  // two unsynced with the same local id
    b->syncDate = Date::now();
    EXPECT_FALSE(a->isEqual(b));  // one synced, one not
    a->syncDate = Date::now();
    a->remoteId = b->remoteId = 4;
    EXPECT_TRUE(a->isEqual(b));
    // Once both are synced the server ids decide: 4 and 5 differ, although the local ids are still
    // the same.
    b->remoteId = 5;
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_TRUE(a->isEqual(a));

    auto c = std::make_shared<OstraWaypoint>();
    auto d = std::make_shared<OstraWaypoint>();
    c->remoteId = d->remoteId = 6;
    d->syncDate = Date::now();
    EXPECT_FALSE(c->isEqual(d));
    // The same pair is compared again after switching to the tablet, where the sync state no
    // longer matters. The local ids differ, so the shared server id 6 is what makes them equal.
    core::Device::setIdiom(core::Idiom::Pad);
    EXPECT_TRUE(c->isEqual(d));  // same server id whatever the sync dates
}

// --- Archive -------------------------------------------------------------------------

TEST_F(Waypoint, ArchiveKeepsWhatItWritesAndNotTheRest) {
    auto w = read({{"text", "hello"}, {"comments", 3}, {"user", {{"id", 1}}}, {"trip_name", "T"}});
    // Reading the text has made this a text waypoint. Setting another type by hand shows that the
    // archive keeps the type itself instead of deriving it again from the note.
    w->setType(OstraWaypointType::Photo);
    w->imageSize = {290, 217.5};
    w->setCoordinate({31.2, 121.4});
    w->travelId = 99;
    w->city = "杭州";
    w->countryName = "中国";
    // 2^60 does not fit in 32 bits, so a narrower archive field would lose the link.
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
    // The half pixel survives, so the fraction is cut when photo_info is read and not by the
    // archive.
    EXPECT_EQ(back->imageSize, (gfx::Size{290, 217.5}));
    EXPECT_EQ(back->coordinate(), w->coordinate());
    EXPECT_EQ(back->realCoordinate(), w->realCoordinate());
    EXPECT_EQ(back->travelId, 99u);
    EXPECT_EQ(back->city, "杭州");
    EXPECT_EQ(back->linkedSleepIdentifier, 1ULL << 60);
    ASSERT_TRUE(back->poi());
    EXPECT_EQ(back->poi()->id, 12u);
    // With no model text from an answer, the camera name comes from the Model entry of the
    // archived photo metadata.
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
    // Both dates are equal, which alone would read as uploaded. Status 2 with dirty mode 1 marks
    // an unsent change, so the sync date is moved 100 seconds before the last change and the date
    // comparison asks for an upload.
    auto pending = restore({{"lastmodified", {{"$date", modified}}}, {"syncdate", {{"$date", modified}}},
                            {"status", 2}, {"dirtymode", 1}, {"type", 1}});
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->syncDate, Date(modified - 100));
    EXPECT_TRUE(pending->needSyncToServer());
    // An archive without a size gets 320 x 320, not the 290 x 218 used for answers.
    EXPECT_EQ(pending->imageSize, (gfx::Size{320, 320}));
    EXPECT_TRUE(pending->includesEXIFDate());

    // Status 2 with dirty mode 0 means uploaded: the missing sync date is filled in from the last
    // change.
    auto uploaded = restore({{"lastmodified", {{"$date", modified}}}, {"status", 2}, {"dirtymode", 0}});
    EXPECT_EQ(uploaded->syncDate, Date(modified));
    // With another status the stored sync date is discarded, so the waypoint counts as not synced.
    auto other = restore({{"lastmodified", {{"$date", modified}}}, {"syncdate", {{"$date", modified}}}, {"status", 1}});
    EXPECT_FALSE(other->syncDate);

    auto linked = restore({{"linkedSleepIdentifier", 42}});
    EXPECT_EQ(linked->linkedSleepIdentifier, 42u);
    // The link has an older and a newer key. The newer one wins when both are there (43 over 42),
    // and the older one is still read when it stands alone.
    auto both = restore({{"linkedSleepIdentifier", 42}, {"linkedSleepId_uint64", 43}});
    EXPECT_EQ(both->linkedSleepIdentifier, 43u);
    EXPECT_EQ(linked->timezone, core::TimeZone::systemTimeZone());
    auto unknownZone = restore({{"timezone", {{"$timezone", "Nowhere/Town"}}}});
    // An unknown zone falls back to the system zone here, while the same name in an answer leaves
    // no zone at all.
    EXPECT_EQ(unknownZone->timezone, core::TimeZone::systemTimeZone());
}

TEST_F(Waypoint, RestoredStayLinkWithoutItsStayIsDropped) {
    auto trip = std::make_shared<FakeTrip>();
    // The lambda shares ownership of the trip, so points and stays added to it later are seen by
    // the waypoints' lookups.
    OstraWaypoint::setCurrentTripProvider([trip] { return trip; });
    auto w = restore({{"linkedSleepIdentifier", 42}, {"localid", "1-a-1"}});
    trip->points = {w};
    auto stay = std::make_shared<OstraSleepInfo>();
    stay->localTrackId = 41;
    trip->sleeps = {stay};
    // The order matters: it is this lookup that finds no stay 42 in the trip, which has only 41,
    // and clears the link checked on the next line.
    EXPECT_FALSE(w->poi());
    EXPECT_EQ(w->linkedSleepIdentifier, 0u);

    // A point of the current trip finds its stay there.
    auto linked = restore({{"linkedSleepIdentifier", 41}, {"localid", "1-b-2"}});
    stay->hotel = OstraHotelInfo::hotelFromDict(Json{{"id", 5}, {"name", "Inn"}});
    EXPECT_FALSE(linked->sleep());  // not one of the trip's points yet
    // The failed lookup above did not clear the link, because the waypoint was not yet part of the
    // trip. Once added, it finds stay 41 and takes its hotel as the point of interest.
    trip->points.push_back(linked);
    EXPECT_EQ(linked->sleep(), stay);
    EXPECT_EQ(linked->poi()->name, "Inn");
}

// --- Texts ----------------------------------------------------------------------------

TEST_F(Waypoint, FormattedAddress) {
    // The rows show what is left out. A Chinese country name is dropped once a city is known, but
    // stays with a province alone. A province already contained in the city name is dropped too:
    // 上海 and 上海市 give just 上海市. Empty and missing parts leave no stray comma, and with no parts
    // the result is nullopt, not an empty text.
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
        // Without a point of interest the location text falls back to the address.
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
    // The text is made anew on each call, in the system zone of that moment. Tokyo is UTC+9, one
    // hour ahead of the zone used before, so the same instant moves from 07:08 to 08:08.
    EXPECT_EQ(w->localTime(), "05.06 08:08");
    // Once set, the server's text takes precedence over the date, which is still 2014-05-06.
    w->setLocalTime("2013-12-31 23:59:00");
    EXPECT_EQ(w->localTime(), "12.31 23:59");
    w->setLocalTime("2013");  // too short: no crash
    // The date and time parts are both empty, leaving the space between them.
    EXPECT_EQ(w->localTime(), " ");
}

TEST_F(Waypoint, PlaceFromIds) {
    auto w = std::make_shared<OstraWaypoint>();
    w->province = "浙江";
    w->countryName = "中国";
    const Json cn = 86;
    // The arguments are city, country, province. The city id is 0, meaning none, so the place is
    // built from province 7 with the country as its parent. The country id is passed as JSON
    // because it may be a number, stored as "86", or a text such as "CN".
    w->setCityId(0, &cn, 7);
    auto province = std::dynamic_pointer_cast<OstraPlaceProvinceCity>(w->placeInfo());
    ASSERT_TRUE(province);
    EXPECT_EQ(province->placeType(), 2);
    EXPECT_EQ(province->name, "浙江");
    EXPECT_EQ(std::dynamic_pointer_cast<OstraPlaceCountry>(province->parentPlace)->code, "86");
    // With neither city nor province the country itself becomes the place.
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
    // The shown hour stays and the instant moves: 10:00 in Shanghai is 02:00 UTC, 10:00 in Tokyo
    // is 01:00 UTC, so the date goes back 3600 seconds. Changing to the zone already set moved
    // nothing.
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
    // In July New York is at -4 and Shanghai at +8, a shift of 12 hours. Using the offsets of the
    // current winter date, with New York at -5, would give 13.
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
    // London is on summer time in May, UTC+1, and Tokyo is at UTC+9, which makes the 8 hours.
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
    // On this system the waypoint holds two different positions: the one set is taken as a Mars
    // coordinate, and the real one is converted from it.
    EXPECT_EQ(old->realCoordinate(), WGS84CoordinateFromMars(beijing));
    EXPECT_NE(old->realCoordinate(), beijing);
    // The real coordinate is wiped so that properCoordinate() has to derive it. It must be called
    // before the next check, which reads the value it stored.
    old->setRealCoordinate(kOstraInvalidCoordinate);
    EXPECT_EQ(old->properCoordinate(), WGS84CoordinateFromMars(beijing));  // derived and stored
    EXPECT_EQ(old->realCoordinate(), WGS84CoordinateFromMars(beijing));
    old->setCoordinate(kOstraInvalidCoordinate);
    // The invalid marker is passed on as it is. Converting it would yield an ordinary-looking
    // position that no longer compares equal to the marker.
    EXPECT_EQ(old->realCoordinate(), kOstraInvalidCoordinate);

    core::resetProcessState();  // the system check is made once per process
    core::Device::setSystemVersion("7.1");
    auto w = std::make_shared<OstraWaypoint>();
    w->setUseMarsCoordinate(false);
    // On the newer system the request to switch Mars coordinates off has no effect, and the
    // position set is used unconverted for all three getters.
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
    // The trip exists but no provider hands it out yet, so its switches must not reach the new
    // waypoint.
    EXPECT_FALSE(OstraWaypoint::prepareNewWaypoint()->syncSina);  // no current trip
    OstraWaypoint::setCurrentTripProvider([trip] { return trip; });
    auto w = OstraWaypoint::prepareNewWaypoint();
    EXPECT_TRUE(w->syncSina);
    EXPECT_TRUE(w->syncTencent);
    EXPECT_EQ(w->coordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 218}));
    // New waypoints start with Mars coordinates, unlike restored ones, which come back with the
    // flag off.
    EXPECT_TRUE(w->useMarsCoordinate());
    EXPECT_FALSE(w->localId.empty());
    // Each new waypoint gets its own local id, which equality relies on until both sides are
    // synced.
    EXPECT_NE(w->localId, OstraWaypoint().localId);

    // Here the trip is passed in directly, and the result is a text waypoint that still takes over
    // the trip's share switches.
    auto text = OstraWaypoint::waypointWithTrip(trip.get());
    EXPECT_EQ(text->type(), OstraWaypointType::Text);
    EXPECT_TRUE(text->syncTencent);
    EXPECT_TRUE(text->includesEXIFDate());  // not a photo
}
