// The place family: the typed factory, reading a place object, parent
// chains, place pages and archives.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceCountry.h"
#include "app/model/OstraPlaceProvinceCity.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraPlaceView.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/model/RLReview.h"
#include "platform/core/Bundle.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

class OstraPlaceTest : public ::testing::Test {
protected:
    // The requested type is only what the caller expects back. A place passed as OstraPlace
    // returns as the class it was archived with, which the archive tests check with a cast.
    template <typename T>
    static std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object) {
        auto data = core::KeyedArchiver::archivedDataWithRootObject(object);
        // The helpers use EXPECT and return null because gtest's ASSERT macros work only in
        // functions that return void. Callers therefore assert on the result.
        EXPECT_TRUE(data.ok()) << (data.ok() ? "" : data.error().message);
        if (!data.ok()) return nullptr;
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<T>(*data);
        EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message);
        return back.ok() ? *back : nullptr;
    }

    // An archive whose root object of `className` holds exactly `keys`.
    template <typename T>
    static std::shared_ptr<T> decode(const char* className, Json keys) {
        // The keys were passed by value, so adding the class name does not touch the caller's
        // object. The envelope built below puts them under "$top" and "root", which lets a test
        // write archives that the current archiver would not produce.
        keys["$class"] = className;
        Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", keys}}}};
        std::string text = doc.dump();
        auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<T>(core::Data(text.begin(), text.end()));
        EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message);
        return back.ok() ? *back : nullptr;
    }

    rltest::TempHome home;
};

// ---------------------------------------------------------------------------
// The typed factory

enum class Kind { None, Country, ProvinceCity, View, POI, Route };

// Tells which of the five concrete classes was built. Kind::None stands both for a null pointer
// and for an object of none of these classes.
Kind kindOf(const std::shared_ptr<OstraPlace>& place) {
    if (!place) return Kind::None;
    if (std::dynamic_pointer_cast<OstraPlaceCountry>(place)) return Kind::Country;
    if (std::dynamic_pointer_cast<OstraPlaceProvinceCity>(place)) return Kind::ProvinceCity;
    if (std::dynamic_pointer_cast<OstraPlaceView>(place)) return Kind::View;
    if (std::dynamic_pointer_cast<OstraPOI>(place)) return Kind::POI;
    if (std::dynamic_pointer_cast<OstraPlaceRoute>(place)) return Kind::Route;
    return Kind::None;
}

TEST_F(OstraPlaceTest, FactoryMakesTheClassOfTheTypeAndNothingForOtherTypes) {
    struct Case {
        const char* json;
        Kind kind;
        int placeType;
        // The identifier is text whatever the JSON held: the number 12 gives "12", and a country
        // keeps its code.
        std::optional<std::string> identifier;
    };
    // Types 1 to 5 and 800 have a class, with 2 and 3 sharing one; the type may also be a number
    // in a string. A missing, null, non-numeric or unknown type gives no place, and so does input
    // that is not an object. The id 9007199254740993 is 2^53 + 1, which a double cannot hold, so
    // reading it through one would end in 2.
    const Case cases[] = {
        {R"({"type": 1, "id": "CN"})", Kind::Country, 1, "CN"},
        // A country is type 1 whatever the object says besides.
        {R"({"type": 1, "id": "JP", "handlingtype": 7})", Kind::Country, 1, "JP"},
        {R"({"type": 2, "id": 12})", Kind::ProvinceCity, 2, "12"},
        {R"({"type": "3", "id": "9007199254740993"})", Kind::ProvinceCity, 3, "9007199254740993"},
        {R"({"type": 4, "id": 9})", Kind::View, 4, "9"},
        {R"({"type": 5, "id": "77"})", Kind::POI, 5, "77"},
        {R"({"type": 800, "id": "r-1", "map_url": "http://m/1.mbtiles"})", Kind::Route, 800, "r-1"},
        {R"({"type": 6, "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"type": 799, "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"type": 0, "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"type": -1, "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"type": null, "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"type": "<null>", "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"type": "city", "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"type": [3], "id": 1})", Kind::None, 0, std::nullopt},
        {R"({"id": 1})", Kind::None, 0, std::nullopt},
        {R"(null)", Kind::None, 0, std::nullopt},
        {R"("<null>")", Kind::None, 0, std::nullopt},
        {R"([{"type": 3}])", Kind::None, 0, std::nullopt},
        {R"(3)", Kind::None, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto place = OstraPlace::placeFromDict(Json::parse(c.json));
        ASSERT_EQ(kindOf(place), c.kind);
        // The rows that expect no place stop here; their type and identifier columns are only
        // fillers.
        if (!place) continue;
        EXPECT_EQ(place->placeType(), c.placeType);
        EXPECT_EQ(place->identifier(), c.identifier);
        // Sights of type 4 count as points of interest too, although they have a class of their
        // own.
        EXPECT_EQ(place->isPOI(), c.placeType == 4 || c.placeType == 5);
    }
    EXPECT_EQ(OstraPlace::placeFromDict(nullptr), nullptr);
}

TEST_F(OstraPlaceTest, ReadsAPlaceObject) {
    // Mixes the forms a value may take: a count as the string "17", and flags as true, 1 and
    // "true". "name" and "description" go to separate fields, and the tips become reviews.
    auto place = OstraPlace::placeFromDict(Json::parse(R"({
        "type": 3, "id": 42, "handlingtype": 9,
        "cover": "http://img/c.jpg", "cover_s": "http://img/cs.jpg", "url": "http://web/p",
        "icon": "http://img/i.png", "name": "Hangzhou", "description": "Lakes",
        "waypoints": "17", "visited_count": 5, "wish_to_go_count": 6, "wished_to_go": true,
        "has_route_maps": 1, "has_experience": "true",
        "location": {"lat": 30.25, "lng": 120.17}, "distance": 12.5,
        "have_been_to": 1, "name_en": "Hangzhou", "photo_count": 88, "recommended": true,
        "tips": [{"id": 3, "content": "Go early"}, "not a tip", {"id": 4}]
    })"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->placeId, 42u);
    EXPECT_EQ(place->placeType(), 3);
    EXPECT_EQ(place->handlingType, 9) << "\"handlingtype\" replaces the value from \"type\"";
    EXPECT_EQ(place->coverUrl->absoluteString(), "http://img/c.jpg");
    EXPECT_EQ(place->smallCoverUrl->absoluteString(), "http://img/cs.jpg");
    EXPECT_EQ(place->url->absoluteString(), "http://web/p");
    EXPECT_EQ(place->iconUrl->absoluteString(), "http://img/i.png");
    EXPECT_EQ(place->name, "Hangzhou");
    EXPECT_EQ(place->descriptionStr, "Lakes");
    EXPECT_EQ(place->countOfIncludedWaypoints, 17);
    EXPECT_EQ(place->visitedCount, 5);
    EXPECT_EQ(place->wishCount, 6);
    EXPECT_TRUE(place->inMyWishList);
    EXPECT_TRUE(place->hasRouteMaps);
    EXPECT_TRUE(place->hasExperience);
    EXPECT_DOUBLE_EQ(place->coord.latitude, 30.25);
    EXPECT_DOUBLE_EQ(place->coord.longitude, 120.17);
    EXPECT_FLOAT_EQ(place->distanceInKM, 12.5f);
    // "have_been_to" with the value 1 sets this flag and the next one together; the other values
    // have their own test below.
    EXPECT_TRUE(place->beenHere);
    EXPECT_TRUE(place->hasWaypointHere);
    EXPECT_EQ(place->name_en, "Hangzhou");
    EXPECT_EQ(place->photoCount, 88);
    EXPECT_TRUE(place->isRecommended());
    ASSERT_EQ(place->reviews.size(), 2u) << "the element that is not an object is skipped";
    EXPECT_EQ(place->reviews[0]->remoteId, 3u);
    EXPECT_EQ(place->reviews[1]->remoteId, 4u);
    EXPECT_TRUE(place->basicInfoLoaded);
    EXPECT_TRUE(place->hasDescription);
    // Reading a plain place object does not count as loading its details, however many keys it
    // has. That takes a place page.
    EXPECT_FALSE(place->detailsLoaded());
}

TEST_F(OstraPlaceTest, NullAndWrongValuesLeaveFieldsAsTheyAre) {
    // One object is read into several times, because the rules here are about what a later answer
    // does to values already present.
    auto place = std::make_shared<OstraPlaceProvinceCity>();
    place->_setWithDict(Json::parse(R"({"type": 3, "cover": "http://img/c.jpg", "name": "Old", "description": "d",
                                        "visited_count": 4, "location": {"lat": 1, "lng": 2}, "distance": 3})"));
    // Covers a wrong type, an empty string, a JSON null and the text "<null>", which is treated
    // like a null.
    place->_setWithDict(Json::parse(R"({
        "type": 3, "cover": 5, "cover_s": "", "url": ["http://x"], "icon": null, "name": "<null>",
        "visited_count": null, "wished_to_go": "<null>", "location": "<null>", "tips": null
    })"));
    EXPECT_EQ(place->coverUrl->absoluteString(), "http://img/c.jpg") << "a number is no cover";
    // Neither the empty string nor the array above makes a URL, and these two fields had no
    // earlier value to keep.
    EXPECT_FALSE(place->smallCoverUrl);
    EXPECT_FALSE(place->url);
    EXPECT_EQ(place->name, "Old");
    EXPECT_EQ(place->descriptionStr, "") << "an absent description clears it";
    EXPECT_EQ(place->visitedCount, 4);
    // The location "<null>" keeps the earlier coordinate, just as a null count keeps the earlier
    // 4.
    EXPECT_DOUBLE_EQ(place->coord.latitude, 1);
    EXPECT_FLOAT_EQ(place->distanceInKM, 3) << "no \"distance\" key leaves it";

    // Here "distance" is present but null, unlike in the object above, where the key is absent and
    // the old 3 stays.
    place->_setWithDict(Json::parse(R"({"type": 3, "distance": null, "location": {"lat": 5}})"));
    EXPECT_FLOAT_EQ(place->distanceInKM, -1) << "a present but null distance is unknown";
    EXPECT_DOUBLE_EQ(place->coord.latitude, 5);
    // The longitude was 2 before. A location is taken as a whole, so a missing half is not filled
    // in from the old coordinate.
    EXPECT_DOUBLE_EQ(place->coord.longitude, 0) << "an absent member of the location reads as 0";

    // "type" is always written: an object without it gives type 0.
    place->_setWithDict(Json::object());
    EXPECT_EQ(place->placeType(), 0);
    // The handling type takes its value from "type" unless "handlingtype" replaces it, so it drops
    // to 0 as well.
    EXPECT_EQ(place->handlingType, 0);
}

TEST_F(OstraPlaceTest, NewPlacesStartWithTheirDefaults) {
    // These are the values of a newly created place. A place restored from an archive starts
    // differently, for example with distance 0 and both flags false, as the archive tests show.
    OstraPlace place;
    EXPECT_EQ(place.placeType(), 3);
    EXPECT_TRUE(place.basicInfoLoaded);
    EXPECT_TRUE(place.hasDescription);
    // -1 means that the distance is unknown; 0 would be a real distance.
    EXPECT_FLOAT_EQ(place.distanceInKM, -1);
    EXPECT_EQ(place.coord, geo::kCoordinateInvalid);
    EXPECT_FALSE(geo::CoordinateIsValid(place.coord));
    EXPECT_FALSE(place.identifier());
    // An object without a type gives no place, so the default type 3 is not used as a fallback
    // here.
    EXPECT_EQ(OstraPlace::_placeFromDict(Json::object()), nullptr);
    EXPECT_EQ(OstraPOI().placeType(), 3) << "only the readers make a point of interest type 5";
}

TEST_F(OstraPlaceTest, HaveBeenToSetsBothFlags) {
    struct Case {
        const char* value;  // JSON of "have_been_to", or nullptr for absent
        bool beenHere, hasWaypointHere;
    };
    // Each case runs from both starting states, so a value that sets a flag
    // is told apart from one that leaves it.
    const Case cases[] = {
        {"2", true, false}, {"1", true, true}, {"0", false, false}, {"\"1\"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        for (bool start : {false, true}) {
            auto place = std::make_shared<OstraPlace>();
            // The two flags start opposite to each other, and both starts are tried. For the value
            // 2, the start false/true has to change both flags, and the start true/false has to
            // keep both.
            place->beenHere = start;
            place->hasWaypointHere = !start;
            // The value is pasted in as raw JSON, so the quotes inside the "\"1\"" case make it a
            // JSON string.
            place->_setWithDict(Json::parse(std::string(R"({"have_been_to": )") + c.value + "}"));
            EXPECT_EQ(place->beenHere, c.beenHere);
            EXPECT_EQ(place->hasWaypointHere, c.hasWaypointHere);
        }
    }
    // An unknown number, a null and a missing key leave both flags alone. From true/false,
    // treating one of them as 0 would clear the first flag, and treating it as 1 would set the
    // second.
    for (const char* unchanged : {R"({"have_been_to": 3})", R"({"have_been_to": null})", R"({})"}) {
        SCOPED_TRACE(unchanged);
        auto place = std::make_shared<OstraPlace>();
        place->beenHere = true;
        place->hasWaypointHere = false;
        place->_setWithDict(Json::parse(unchanged));
        EXPECT_TRUE(place->beenHere);
        EXPECT_FALSE(place->hasWaypointHere);
    }
}

TEST_F(OstraPlaceTest, EnglishNameIsNeverMissingAfterReading) {
    // Unlike "name", which keeps its old value on a null, the English name is replaced on each
    // read and becomes empty when there is nothing usable.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name_en": "Paris"})", "Paris"}, {R"({"name_en": null})", ""}, {R"({"name_en": "<null>"})", ""},
        {R"({"name_en": ""})", ""},           {R"({})", ""},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        auto place = std::make_shared<OstraPlace>();
        // Gives the field an old value, so that an empty result proves it was cleared and not just
        // never set.
        place->name_en = "stale";
        place->_setWithDict(Json::parse(json));
        EXPECT_EQ(place->name_en, expected);
    }
}

// ---------------------------------------------------------------------------
// Parent chains

std::vector<std::string> chainOf(const std::shared_ptr<OstraPlace>& place) {
    std::vector<std::string> chain;
    // Walks from the place itself up to the last parent and writes each level as name and type,
    // such as "Cafe:5". The walk ends only at a null parent, so the chain must not contain a loop.
    for (auto p = place; p; p = p->parentPlace) chain.push_back(p->name + ":" + std::to_string(p->placeType()));
    return chain;
}

TEST_F(OstraPlaceTest, ParentsChainFromTheGivenLevelsSkippingMissingOnes) {
    struct Case {
        const char* json;
        // The chain begins with the place itself, while parentPlaceName holds only the levels
        // above it, joined by a comma and a space.
        std::vector<std::string> chain;
        std::string parentPlaceName;
    };
    // Levels are linked from nearest to farthest: city, province, country. For "Lake" the city has
    // the unknown type 9 and the province is null, so the country becomes the direct parent.
    // Without any level the parent name is empty, not missing.
    const Case cases[] = {
        {R"({"type": 5, "id": 1, "name": "Cafe",
             "city": {"type": 3, "id": 2, "name": "Hangzhou"},
             "province": {"type": 2, "id": 3, "name": "Zhejiang"},
             "country": {"type": 1, "id": "CN", "name": "China"}})",
         {"Cafe:5", "Hangzhou:3", "Zhejiang:2", "China:1"},
         "Hangzhou, Zhejiang, China"},
        {R"({"type": 3, "id": 2, "name": "Macau", "country": {"type": 1, "id": "MO", "name": "Macau SAR"}})",
         {"Macau:3", "Macau SAR:1"},
         "Macau SAR"},
        // An unknown or null level is skipped like a missing one.
        {R"({"type": 4, "id": 2, "name": "Lake", "city": {"type": 9, "name": "?"}, "province": null,
             "country": {"type": 1, "id": "CN", "name": "China"}})",
         {"Lake:4", "China:1"},
         "China"},
        {R"({"type": 3, "id": 2, "name": "Alone"})", {"Alone:3"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto place = OstraPlace::placeFromDict(Json::parse(c.json));
        ASSERT_TRUE(place);
        EXPECT_EQ(chainOf(place), c.chain);
        EXPECT_EQ(place->parentPlaceName(), c.parentPlaceName);
    }
}

// ---------------------------------------------------------------------------
// Place pages

const char* kPlacePage = R"({
    "type": 3, "id": 12, "name": "Suzhou",
    "visited_count": 10, "wish_to_go_count": 20, "has_introduction": false,
    "hottest_places": [
        {"content_type": "waypoint", "id": 501, "text": "Garden at dawn"},
        {"content_type": "place", "type": 4, "id": 7, "name": "Tiger Hill"},
        {"content_type": "place", "type": 77, "id": 8},
        {"content_type": "photo", "photo": "http://img/p.jpg"},
        {"content_type": "photo", "photo": null},
        {"content_type": "video", "url": "http://v"},
        "junk"
    ],
    "abstract": [
        {"type": "city", "text": "4 cities", "count": 4},
        {"type": "sights", "text": "Gardens", "count": "31"},
        {"type": "cinema", "text": "?", "count": 2}
    ]
})";

TEST_F(OstraPlaceTest, PlacePageReadsHotItemsAndSubListsWithAllFirst) {
    // The page is read in one step here, without a server. Unlike the detail load, this reader
    // leaves out the city list and puts an "all" list first.
    auto place = OstraPlace::placeDetailFromDict(Json::parse(kPlacePage));
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->detailsLoaded());
    EXPECT_EQ(place->visitedCount, 10);
    EXPECT_EQ(place->wishCount, 20);
    EXPECT_FALSE(place->hasDescription);

    ASSERT_TRUE(place->hotPlaceList);
    const auto& hot = *place->hotPlaceList;
    // Three of the seven elements remain: the waypoint, the place of type 4 and the photo with a
    // URL. The place of type 77, the photo that is null, the video and the plain string are
    // dropped, and the order of the rest is kept.
    ASSERT_EQ(hot.size(), 3u);
    // Each hot item is a variant of a waypoint, a place or a URL. get_if returns null when another
    // alternative is held, so the asserts check that pointer before following it, and then the
    // shared pointer inside.
    auto waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&hot[0]);
    ASSERT_TRUE(waypoint && *waypoint);
    EXPECT_EQ((*waypoint)->remoteId, 501u);
    auto sight = std::get_if<std::shared_ptr<OstraPlace>>(&hot[1]);
    ASSERT_TRUE(sight && std::dynamic_pointer_cast<OstraPlaceView>(*sight));
    EXPECT_EQ((*sight)->name, "Tiger Hill");
    auto photo = std::get_if<core::Url>(&hot[2]);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->absoluteString(), "http://img/p.jpg");

    ASSERT_TRUE(place->subItemList);
    const auto& lists = *place->subItemList;
    // Of the three "abstract" elements only "sights" remains: "city" is left out and "cinema" is
    // not a known type. The added "all" list makes it two.
    ASSERT_EQ(lists.size(), 2u) << "the city list is left out of a place page";
    EXPECT_EQ(lists[0]->name, core::localized("DEST_ALL"));
    // The name is a localized text chosen by the list's type; the text from the answer goes into
    // the description instead.
    EXPECT_EQ(lists[1]->name, core::localized("DEST_ATTRACTION"));
    EXPECT_EQ(lists[1]->description, "Gardens");
    // The count arrived as the string "31".
    EXPECT_EQ(lists[1]->count, 31);
    for (const auto& list : lists) EXPECT_EQ(list->place(), place) << "each list refers back to its place";
}

TEST_F(OstraPlaceTest, PlacePageOfAnUnknownTypeGivesNothing) {
    // An unknown type gives null even though the page has a list; there is no class to hold it.
    EXPECT_EQ(OstraPlace::placeDetailFromDict(Json::parse(R"({"type": 42, "abstract": []})")), nullptr);
    auto bare = OstraPlace::placeDetailFromDict(Json::parse(R"({"type": 1, "id": "FR"})"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->detailsLoaded()) << "empty lists are still loaded lists";
    // The single entry is the "all" list, which is added even when the page has no "abstract".
    EXPECT_EQ(bare->subItemList->size(), 1u);
    EXPECT_TRUE(bare->hasDescription) << "no \"has_introduction\" keeps the flag";
}

TEST_F(OstraPlaceTest, SubListsDoNotKeepTheirPlaceAlive) {
    std::weak_ptr<OstraPlace> weak;
    // Takes a strong reference to one list only, so that the list can outlive the place it belongs
    // to.
    std::shared_ptr<RLPlaceSubitem> list;
    {
        auto place = OstraPlace::placeDetailFromDict(Json::parse(kPlacePage));
        weak = place;
        list = place->subItemList->back();
    }
    // The place owns its lists, so a strong reference back would form a cycle and neither would
    // ever be freed.
    EXPECT_TRUE(weak.expired());
    // Code that holds on to a list must therefore expect a null place.
    EXPECT_EQ(list->place(), nullptr);
}

// ---------------------------------------------------------------------------
// Questions

TEST_F(OstraPlaceTest, PlaceTypeIconNames) {
    struct Case {
        const char* json;
        // An empty optional means that there is no icon for this place.
        std::optional<std::string> icon;
    };
    // For types 1 to 4 the type alone decides. For type 5 the category does: 5, 6 and 10 have
    // icons of their own, 11 shares the icon of type 4, and 9 has none. Routes have none either.
    const Case cases[] = {
        {R"({"type": 1, "id": "CN"})", "icon_place_country_white"},
        {R"({"type": 2, "id": 1})", "icon_place_province_white"},
        {R"({"type": 3, "id": 1})", "icon_place_city_white"},
        {R"({"type": 4, "id": 1})", "icon_place_view_white"},
        {R"({"type": 5, "id": 1, "category": 5})", "icon_place_poi_restaurant_white"},
        {R"({"type": 5, "id": 1, "category": 6})", "icon_place_poi_shop_white"},
        {R"({"type": 5, "id": 1, "category": 10})", "icon_place_poi_hotel_white"},
        {R"({"type": 5, "id": 1, "category": 11})", "icon_place_view_white"},
        {R"({"type": 5, "id": 1, "category": 9})", std::nullopt},
        {R"({"type": 800, "id": "r"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto place = OstraPlace::placeFromDict(Json::parse(c.json));
        ASSERT_TRUE(place);
        EXPECT_EQ(place->placeTypeIconName(), c.icon);
    }
}

TEST_F(OstraPlaceTest, DescriptionNamesTheClass) {
    auto city = OstraPlace::placeFromDict(Json::parse(R"({"type": 3, "id": 1})"));
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // rest is an address, which differs from run to run.
    EXPECT_EQ(city->description().rfind("<OstraPlaceProvinceCity 0x", 0), 0u) << city->description();
    auto route = OstraPlace::placeFromDict(Json::parse(R"({"type": 800, "id": "r9", "name": "Silk Road"})"));
    // A route describes itself by name and identifier instead of an address, so the whole text can
    // be compared.
    EXPECT_EQ(route->description(), "<OstraPlaceRoute:Silk Road r9>");
}

TEST_F(OstraPlaceTest, RouteReadsItsOwnKeysAfterThePlaceKeys) {
    auto place = OstraPlace::placeFromDict(Json::parse(R"({
        "type": 800, "id": 31, "name": "Old Town", "cover": "http://img/r.jpg", "map_url": "http://m/31.mbtiles",
        "subtitle": "Two days", "covered_places": "A, B", "downloads_count": 9, "size": 300,
        "size_basic_info": 1, "size_summary": 2, "size_map_file": 200, "size_points": 97,
        "last_modified_map_file": 1400000000
    })"));
    // The factory returns the base type, so the cast is needed to reach the route's own fields.
    auto route = std::dynamic_pointer_cast<OstraPlaceRoute>(place);
    ASSERT_TRUE(route);
    // The map id and the identifier are the same text, made here from the number 31.
    EXPECT_EQ(route->mapId(), "31");
    EXPECT_EQ(route->identifier(), "31");
    EXPECT_EQ(route->name, "Old Town");
    EXPECT_EQ(route->coverUrl->absoluteString(), "http://img/r.jpg");
    EXPECT_EQ(route->map_url, "http://m/31.mbtiles");
    EXPECT_EQ(route->subtitle, "Two days");
    EXPECT_EQ(route->covered_places, "A, B");
    EXPECT_EQ(route->downloads_count, 9);
    // The four part sizes in the sample add up to this total: 1 + 2 + 200 + 97 = 300.
    EXPECT_EQ(route->size, 300);
    EXPECT_EQ(route->size_map_file, 200);
    EXPECT_EQ(route->size_points, 97);
    EXPECT_DOUBLE_EQ(route->last_modified_map_file, 1400000000);
    // The answer has no key for this time, and a missing time reads as 0.
    EXPECT_DOUBLE_EQ(route->last_modified_points, 0);
    // The route also keeps the object it was read from, so its keys can still be looked up later.
    EXPECT_EQ(route->modelDict.value("subtitle", ""), "Two days");
}

// ---------------------------------------------------------------------------
// Archives

TEST_F(OstraPlaceTest, ArchiveRoundTripKeepsTheArchivedFieldsAndTheParentChain) {
    // The id is 2^53 + 1 again, this time as a JSON number, so it has to stay a 64-bit integer
    // through both reading and archiving. The small cover, the visited count and the distance are
    // given only to show that they are not archived.
    auto place = OstraPlace::placeFromDict(Json::parse(R"({
        "type": 2, "id": 9007199254740993, "name": "Yunnan", "name_en": "Yunnan Province",
        "description": "South-west", "icon": "http://img/i.png", "url": "http://web/y",
        "cover": "http://img/c.jpg", "cover_s": "http://img/cs.jpg",
        "location": {"lat": 25.04, "lng": 102.71}, "visited_count": 5, "distance": 3,
        "country": {"type": 1, "id": "CN", "name": "China"}
    })"));
    ASSERT_TRUE(place);
    // Set by hand, since the object above has no key for it, to check that the archive keeps it
    // too.
    place->recommendReason = "Tea";

    auto restored = roundTrip(place);
    ASSERT_TRUE(restored);
    // The round trip was asked for an OstraPlace, so this cast succeeds only if the archive
    // recorded the concrete class.
    auto province = std::dynamic_pointer_cast<OstraPlaceProvinceCity>(restored);
    ASSERT_TRUE(province);
    EXPECT_EQ(province->placeId, 9007199254740993ULL);
    // Types 2 and 3 share this class, so the type has to be archived as a value of its own.
    EXPECT_EQ(province->placeType(), 2) << "a restored province keeps its type";
    EXPECT_EQ(province->identifier(), "9007199254740993");
    EXPECT_EQ(province->name, "Yunnan");
    EXPECT_EQ(province->name_en, "Yunnan Province");
    EXPECT_EQ(province->descriptionStr, "South-west");
    EXPECT_EQ(province->recommendReason, "Tea");
    EXPECT_EQ(province->iconUrl->absoluteString(), "http://img/i.png");
    EXPECT_EQ(province->url->absoluteString(), "http://web/y");
    EXPECT_EQ(province->coverUrl->absoluteString(), "http://img/c.jpg");
    EXPECT_DOUBLE_EQ(province->coord.latitude, 25.04);
    EXPECT_DOUBLE_EQ(province->coord.longitude, 102.71);
    // Not archived: these start from empty values, not the creation ones.
    EXPECT_FALSE(province->smallCoverUrl);
    EXPECT_EQ(province->visitedCount, 0);
    EXPECT_FALSE(province->basicInfoLoaded);
    EXPECT_FALSE(province->hasDescription);
    // A new place has -1 here, for an unknown distance; a restored one has 0 until it is read
    // again.
    EXPECT_FLOAT_EQ(province->distanceInKM, 0);

    // The parent is archived together with the place and comes back as its own class, with its own
    // type and identifier.
    auto country = std::dynamic_pointer_cast<OstraPlaceCountry>(province->parentPlace);
    ASSERT_TRUE(country);
    EXPECT_EQ(country->placeType(), 1);
    EXPECT_EQ(country->identifier(), "CN");
    EXPECT_EQ(country->name, "China");
}

TEST_F(OstraPlaceTest, OlderArchivesWithoutThePlaceTypeKey) {
    // Without a type key the class supplies the type where it can: 1 for a country, 800 for a
    // route and 4 for a sight. Countries and routes take their identifier from "code", while the
    // city below takes it from "placeId".
    auto country = decode<OstraPlace>("OstraPlaceCountry", {{"code", "HK"}, {"name", "Hong Kong"}});
    ASSERT_TRUE(std::dynamic_pointer_cast<OstraPlaceCountry>(country));
    EXPECT_EQ(country->placeType(), 1);
    EXPECT_EQ(country->identifier(), "HK");

    auto city = decode<OstraPlace>("OstraPlaceProvinceCity", {{"placeId", 5}, {"name", "Lhasa"}});
    ASSERT_TRUE(city);
    EXPECT_EQ(city->placeType(), 0) << "nothing tells a province from a city";
    EXPECT_EQ(city->identifier(), "5");
    // A missing coordinate decodes as 0, not as the invalid coordinate that a new place starts
    // with.
    EXPECT_DOUBLE_EQ(city->coord.latitude, 0);

    auto route = decode<OstraPlace>("OstraPlaceRoute", {{"code", "77"}});
    ASSERT_TRUE(route);
    EXPECT_EQ(route->placeType(), 800);
    EXPECT_EQ(route->identifier(), "77");

    // Each key holds a value of the wrong kind. The archive as a whole must still open, with each
    // bad value read as empty: id 0, no parent and an empty name.
    auto broken = decode<OstraPlace>("OstraPlaceView", {{"placeId", "not a number"}, {"latitude", "north"},
                                                        {"parentPlace", 42}, {"name", 3}});
    ASSERT_TRUE(broken);
    // The type comes from the class name, so it survives even when the other keys are unusable.
    EXPECT_EQ(broken->placeType(), 4);
    EXPECT_EQ(broken->placeId, 0u);
    EXPECT_FALSE(broken->parentPlace);
    EXPECT_EQ(broken->name, "");
}

}  // namespace
