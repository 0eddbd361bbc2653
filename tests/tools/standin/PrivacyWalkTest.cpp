// What a user keeps from others stays theirs: every read route of the
// stand-in (the walk's table must name each one) is asked, as nobody signed
// in, as another user, as a friend and as the owner, about the seeded items
// of privacy.json (waypoints of a public trip for friends only and for the
// owner alone, a friends-only and a private trip with tips on a point of
// interest, its city and its country). No answer may hold an item its
// reader may not see, and each reader sees on each route exactly what the
// owner sees there of what they may see. Likes, comments and shares of what
// a user may not see are refused as for an item that is not there, and
// notify nobody; so are an owner's own changes asked by someone else who
// may not see the trip (one who may is told it is not theirs).
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

// Finds leaks by looking for known texts in raw answers. PrivateSeed::find reads the seed file,
// looks up the stored ids of its items and gathers their texts as markers with a privacy level;
// walkTable turns those ids into request paths for each read route. The fixture signs in the
// owner, a friend and a stranger and leaves a fourth client signed out. One test compares the
// markers each reader gets with those the owner gets, and two others send writes that must be
// refused and then check the store, the owner's notifications or both.
std::string num(uint64_t v) { return std::to_string(v); }

// A text only one seeded item holds, and who may see it: 0 everyone, 1 the
// owner's friends, 2 the owner.
struct Marker {
    // Looked for as a plain substring of whole answers, so it must not turn up in another item or
    // in a page's fixed wording, or it would count as a leak.
    std::string text;
    // Ordered so that a reader may see an item when its level is not above the reader's own: a
    // friend with 1 sees 0 and 1 but not 2.
    int level = 0;
};

// The seeded items of privacy.json as the store holds them.
struct PrivateSeed {
    Json seed;
    uint64_t owner = 0, friendId = 0;
    uint64_t publicTrip = 0, friendsTrip = 0, privateTrip = 0;
    // Kept in the order of the seed file, which the write test relies on: it takes the first as
    // friends only and the second as the owner's alone.
    std::vector<uint64_t> publicTripPoints;  // the more private waypoints of the public trip
    uint64_t friendsTripPoint = 0, privateTripPoint = 0;
    uint64_t poi = 0, city = 0;
    // The country's code as text, used in paths where a city or a point has its number.
    std::string country;
    double lat = 0, lng = 0;
    std::vector<uint64_t> friendsTips, privateTips;
    uint64_t notification = 0, routeMap = 0;
    std::vector<Marker> markers;

    // Matches the file's items to stored ones by name or text and reports nothing itself: a trip
    // that is not found keeps the id 0. SetUp checks the ids and counts the tests depend on before
    // they run.
    static PrivateSeed find(standin::Store& store) {
        PrivateSeed s;
        auto text = core::readText(std::filesystem::path(RL_STANDIN_SEED_DIR) / "privacy.json");
        s.seed = jsonOf(text.value_or(""));
        s.owner = core::idValue(s.seed, "owner");
        // Only the first friend is used, and the list must not be empty, as at(0) throws then.
        s.friendId = core::toId(&core::arrayValue(s.seed, "friends").at(0));
        // Gives the first waypoint with exactly this text, or an empty item when there is none, so
        // seeded waypoint texts have to be unique.
        auto waypointWithText = [&](const std::string& text) {
            auto found = store.withField("waypoint", "text", text);
            return found.empty() ? standin::Item{} : found.front();
        };
        for (const auto& trip : store.ownedBy("trip", s.owner))
            if (core::stringValue(trip.doc, "name") == core::stringValue(s.seed, "trip")) s.publicTrip = trip.id;
        for (const auto& w : core::arrayValue(s.seed, "waypoints")) {
            const standin::Item point = waypointWithText(core::stringValue(w, "text"));
            // Pushed whether or not it was found, so that positions stay in step with the file.
            s.publicTripPoints.push_back(point.id);
            const int level = static_cast<int>(core::intValue(w, "privacy"));
            s.markers.push_back({core::stringValue(w, "text"), level});
            // A comment on a waypoint is as private as the waypoint, so it becomes a marker of the
            // same level.
            if (auto comment = core::optionalString(w, "comment")) s.markers.push_back({*comment, level});
            // The photo's key is a marker too: an answer that leaves out the text but still links
            // the picture counts as a leak.
            if (auto key = core::optionalString(point.doc, "photo_key")) s.markers.push_back({*key, level});
            // Each round overwrites the place and the coordinates, so the last waypoint in the
            // file decides which point, city and country the walk asks about.
            s.poi = core::idValue(point.doc, "poi_id");
            s.city = core::idValue(point.doc, "city_id");
            s.country = core::stringValue(point.doc, "country");
            s.lat = core::doubleValue(point.doc, "latitude");
            s.lng = core::doubleValue(point.doc, "longitude");
        }
        for (const auto& t : core::arrayValue(s.seed, "trips")) {
            // Level 1 fills the friends-only fields and any other level the private ones, so the
            // file can hold one trip of each kind; a second of the same kind would replace the
            // first one's ids.
            const int level = static_cast<int>(core::intValue(t, "privacy"));
            uint64_t trip = 0;
            for (const auto& stored : store.ownedBy("trip", s.owner))
                if (core::stringValue(stored.doc, "name") == core::stringValue(t, "name")) trip = stored.id;
            (level == 1 ? s.friendsTrip : s.privateTrip) = trip;
            (level == 1 ? s.friendsTripPoint : s.privateTripPoint) = waypointWithText(core::stringValue(t, "text")).id;
            s.markers.push_back({core::stringValue(t, "name"), level});
            s.markers.push_back({core::stringValue(t, "text"), level});
            for (const auto& tip : core::arrayValue(t, "tips")) {
                s.markers.push_back({core::stringValue(tip, "content"), level});
                // A tip is found by its content, and every stored tip with that content is added,
                // so a text used twice would upset the count SetUp expects.
                for (const auto& stored : store.withField("tip", "content", core::stringValue(tip, "content")))
                    (level == 1 ? s.friendsTips : s.privateTips).push_back(stored.id);
            }
        }
        // What everyone sees beside them: the public trip's own tips.
        for (const auto& tip : store.children("tip", s.publicTrip))
            s.markers.push_back({core::stringValue(tip.doc, "content"), 0});
        // Any one notification and any one route map will do for the routes that need an id. With
        // none in the store the id stays 0.
        auto notifications = store.ownedBy("notification", s.owner);
        if (!notifications.empty()) s.notification = notifications.front().id;
        auto routes = store.children(standin::kRouteMapKind, 0);
        if (!routes.empty()) s.routeMap = routes.front().id;
        return s;
    }

    // A place path is the kind of place and then its id: 5 for a point of interest, 3 for a city,
    // 1 for a country.
    std::string poiPath() const { return "5/" + num(poi) + "/"; }
    std::string cityPath() const { return "3/" + num(city) + "/"; }
    std::string countryPath() const { return "1/" + country + "/"; }
    // The same route for all three kinds of place. The tail follows the closing slash, so "feed/"
    // gives "destination/place/3/<city>/feed/" and an empty tail the place page itself.
    std::vector<std::string> placePaths(const std::string& tail) const {
        return {"destination/place/" + poiPath() + tail, "destination/place/" + cityPath() + tail,
                "destination/place/" + countryPath() + tail};
    }
    std::vector<uint64_t> trips() const { return {publicTrip, friendsTrip, privateTrip}; }
    // Every trip of the seed with each of its waypoints that is more private than it or in a private trip.
    std::vector<std::pair<uint64_t, uint64_t>> points() const {
        // With the two waypoints SetUp asks for in the public trip this gives four pairs: two
        // there and one in each of the other trips.
        std::vector<std::pair<uint64_t, uint64_t>> out;
        for (uint64_t p : publicTripPoints) out.emplace_back(publicTrip, p);
        out.emplace_back(friendsTrip, friendsTripPoint);
        out.emplace_back(privateTrip, privateTripPoint);
        return out;
    }
};

using Paths = std::function<std::vector<std::string>(const PrivateSeed&)>;

// The lambda keeps its own copy of the path, because it lives on in the static table long after
// this call. Paths are functions of the seed since the ids are known only once a store has been
// read.
Paths one(const std::string& path) {
    return [path](const PrivateSeed&) { return std::vector<std::string>{path}; };
}
// Gives three paths, one each for the public, the friends-only and the private trip, so a single
// table entry tries a route at every level.
Paths perTrip(const std::string& tail) {
    return [tail](const PrivateSeed& s) {
        std::vector<std::string> out;
        for (uint64_t trip : s.trips()) out.push_back("trips/" + num(trip) + "/" + tail);
        return out;
    };
}
// Names each waypoint under its own trip, so an answer that hides it does so for its privacy and
// not because trip and waypoint do not belong together.
Paths perPoint(const std::string& tail) {
    return [tail](const PrivateSeed& s) {
        std::vector<std::string> out;
        for (const auto& [trip, point] : s.points())
            out.push_back("trips/" + num(trip) + "/waypoints/" + num(point) + "/" + tail);
        return out;
    };
}
Paths ofOwner(const std::string& tail) {
    return [tail](const PrivateSeed& s) { return std::vector<std::string>{"users/" + num(s.owner) + "/" + tail}; };
}
Paths atPlaces(const std::string& tail) {
    return [tail](const PrivateSeed& s) { return s.placePaths(tail); };
}

// How a route's answer depends on its reader: the same content for all,
// less what they may not see; or the reader's own (their inbox, settings).
enum class Reader { Same, Own };

// Same is the default and the stricter check, so an entry has to ask for Own. That lifts only the
// comparison with the owner's answer; the search for leaked markers applies either way.
struct Walk {
    Paths paths;
    Reader reader = Reader::Same;
};

// Every read route of the stand-in, by its pattern.
const std::map<std::string, Walk>& walkTable() {
    // Built once and shared by the tests, which works because it holds no ids, only functions that
    // take the seed. A key must be spelt just as the router spells its pattern, placeholders
    // included, or the route counts as missing.
    static const std::map<std::string, Walk> table = {
        {"accounts/change_password/", {one("accounts/change_password/"), Reader::Own}},
        {"accounts/check_email/", {one("accounts/check_email/?email=someone%40example.org"), Reader::Own}},
        {"accounts/check_sync/", {one("accounts/check_sync/"), Reader::Own}},
        {"accounts/check_username/", {one("accounts/check_username/?username=somebody_new"), Reader::Own}},
        {"accounts/connect_sina/", {one("accounts/connect_sina/"), Reader::Own}},
        {"accounts/notifications/history/group/", {one("accounts/notifications/history/group/"), Reader::Own}},
        {"accounts/notifications/users/{id}/",
         {[](const PrivateSeed& s) {
              return std::vector<std::string>{"accounts/notifications/users/" + num(s.owner) + "/",
                                              "accounts/notifications/users/" + num(s.friendId) + "/"};
          },
          Reader::Own}},
        {"accounts/notifications/v2/", {one("accounts/notifications/v2/?with_counts=1"), Reader::Own}},
        {"accounts/notifications/v2/count/", {one("accounts/notifications/v2/count/"), Reader::Own}},
        {"accounts/notifications/{id}/",
         {[](const PrivateSeed& s) {
              // The id is one of the owner's notifications, so the three other readers are asking
              // for somebody else's.
              return std::vector<std::string>{"accounts/notifications/" + num(s.notification) + "/"};
          },
          Reader::Own}},
        {"accounts/oauth2_qq/connect/", {one("accounts/oauth2_qq/connect/"), Reader::Own}},
        {"accounts/oauth2_qq/login/", {one("accounts/oauth2_qq/login/?id=walk"), Reader::Own}},
        {"accounts/oauth2_qq/login/status/", {one("accounts/oauth2_qq/login/status/?id=walk&checksum=0"), Reader::Own}},
        {"accounts/oauth2_sina/connect/", {one("accounts/oauth2_sina/connect/"), Reader::Own}},
        {"accounts/oauth2_sina/login/", {one("accounts/oauth2_sina/login/?id=walk"), Reader::Own}},
        {"accounts/oauth2_sina/login/status/",
         {one("accounts/oauth2_sina/login/status/?id=walk&checksum=0"), Reader::Own}},
        {"accounts/oauth2_tencent/connect/", {one("accounts/oauth2_tencent/connect/"), Reader::Own}},
        {"accounts/oauth2_tencent/login/", {one("accounts/oauth2_tencent/login/?id=walk"), Reader::Own}},
        {"accounts/oauth2_tencent/login/status/",
         {one("accounts/oauth2_tencent/login/status/?id=walk&checksum=0"), Reader::Own}},
        {"accounts/push_notifications/", {one("accounts/push_notifications/"), Reader::Own}},
        {"accounts/recommended_friends/{name}/",
         {[](const PrivateSeed&) {
              return std::vector<std::string>{"accounts/recommended_friends/sina/?guide=1",
                                              "accounts/recommended_friends/sina/"};
          },
          Reader::Own}},
        {"accounts/recommended_users/guide/", {one("accounts/recommended_users/guide/"), Reader::Own}},
        {"accounts/reset_password/", {one("accounts/reset_password/")}},
        {"accounts/share_to_sns/log/", {one("accounts/share_to_sns/log/"), Reader::Own}},
        {"accounts/temp_auth_token/", {one("accounts/temp_auth_token/"), Reader::Own}},
        {"accounts/trips/resumable/", {one("accounts/trips/resumable/"), Reader::Own}},
        {"accounts/trips/resumable/{id}/",
         {[](const PrivateSeed& s) {
              std::vector<std::string> out;
              for (uint64_t trip : s.trips()) out.push_back("accounts/trips/resumable/" + num(trip) + "/");
              return out;
          },
          Reader::Own}},
        {"check_version/", {one("check_version/?version=1.0")}},
        {"destination/index_places/{index}/", {[](const PrivateSeed&) {
             return std::vector<std::string>{"destination/index_places/cities/", "destination/index_places/sights/"};
         }}},
        {"destination/last_modified/", {one("destination/last_modified/")}},
        {"destination/place/nearbypoi/{type}/{name}/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"destination/place/nearbypoi/" + s.poiPath() + "?v=1"};
         }}},
        {"destination/place/nearbypoi/{type}/{name}/{category}", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"destination/place/nearbypoi/5/" + num(s.poi) +
                                             "/0?sort=distance&start=0"};
         }}},
        {"destination/place/poi/{type}/{name}/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"destination/place/poi/" + s.cityPath() + "?v=1",
                                             "destination/place/poi/" + s.countryPath() + "?v=1"};
         }}},
        {"destination/place/{id}/{name}/route_maps/", {one("destination/place/1/CH/route_maps/")}},
        {"destination/place/{type}/{name}/", {atPlaces("")}},
        {"destination/place/{type}/{name}/cities/", {atPlaces("cities/")}},
        {"destination/place/{type}/{name}/feed/", {atPlaces("feed/")}},
        {"destination/place/{type}/{name}/location/", {atPlaces("location/")}},
        {"destination/place/{type}/{name}/photos/", {atPlaces("photos/?gallery_mode=1&count=18")}},
        {"destination/place/{type}/{name}/pois/{segment}/", {atPlaces("pois/all/")}},
        {"destination/place/{type}/{name}/tips/", {atPlaces("tips/")}},
        {"destination/place/{type}/{name}/trips/", {atPlaces("trips/")}},
        {"destination/v3/", {one("destination/v3/")}},
        {"downloads/", {one("downloads/")}},
        {"featured/", {one("featured/")}},
        {"featured/photos/", {[](const PrivateSeed&) {
             // Starts 0, 18 and 36 ask for three stretches of the list, so an item that first
             // turns up further down is looked for as well.
             return std::vector<std::string>{"featured/photos/?start=0", "featured/photos/?start=18",
                                             "featured/photos/?start=36"};
         }}},
        {"featured_apps/", {one("featured_apps/?src=app")}},
        {"feeds/around/", {[](const PrivateSeed& s) {
             // Asks around the seeded waypoint itself, so its private items are near enough to
             // appear if the route fails to hold them back.
             return std::vector<std::string>{"feeds/around/?single=1&lat=" + std::to_string(s.lat) +
                                             "&lng=" + std::to_string(s.lng)};
         }}},
        {"hasexperience/", {one("hasexperience/?latitude=38.64&longitude=34.84")}},
        {"ipad/check_version/", {one("ipad/check_version/?version=1.0")}},
        {"m/destination/{type}/{name}/experience/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"m/destination/" + s.cityPath() + "experience/"};
         }}},
        {"m/nearby/products", {one("m/nearby/products?lat=38.64&lng=34.84")}},
        {"maps/api/geocode/json", {one("maps/api/geocode/json?latlng=38.64,34.84")}},
        {"media/{name}", {one("media/photo-00.jpg")}},
        {"message/ipad/", {one("message/ipad/"), Reader::Own}},
        {"message/{id}",
         {[](const PrivateSeed& s) { return std::vector<std::string>{"message/" + num(s.owner)}; }, Reader::Own}},
        {"misc/qiniu_upload_token/", {one("misc/qiniu_upload_token/"), Reader::Own}},
        {"mobile/destination/{type}/{name}/intro/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"mobile/destination/" + s.cityPath() + "intro/"};
         }}},
        {"orders/", {one("orders/"), Reader::Own}},
        {"pages/achievement/{name}/", {one("pages/achievement/levels/")}},
        {"pages/campaign/", {one("pages/campaign/")}},
        {"pages/clubs/", {one("pages/clubs/")}},
        {"pages/favourites/", {one("pages/favourites/")}},
        {"pages/news/", {one("pages/news/")}},
        {"pages/topics/{id}/", {one("pages/topics/1/")}},
        {"pages/tours/", {one("pages/tours/?days=3")}},
        {"payment/{name}/params/", {one("payment/wxpay/params/?oid=walk"), Reader::Own}},
        {"place/pois/", {one("place/pois/?keyword=&category=0&count=20&latitude=38.64&longitude=34.84")}},
        {"place/pois/nearby/", {one("place/pois/nearby/?keyword=&category=0&latitude=38.64&longitude=34.84&count=20")}},
        {"place/pois/{id}/",
         {[](const PrivateSeed& s) { return std::vector<std::string>{"place/pois/" + num(s.poi) + "/"}; }}},
        {"route_maps/files/{name}", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"route_maps/files/" + num(s.routeMap) + ".mbtiles"};
         }}},
        {"route_maps/{id}/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"route_maps/" + num(s.routeMap) + "/?download=1"};
         }}},
        {"route_maps/{id}/info/",
         {[](const PrivateSeed& s) { return std::vector<std::string>{"route_maps/" + num(s.routeMap) + "/info/"}; }}},
        {"route_maps/{id}/last_modified/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"route_maps/" + num(s.routeMap) + "/last_modified/"};
         }}},
        {"route_maps/{id}/summary/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"route_maps/" + num(s.routeMap) + "/summary/"};
         }}},
        {"search/", {[](const PrivateSeed&) {
             return std::vector<std::string>{"search/?key=cappadocia&start=0&count=50",
                                             "search/?key=g&start=0&count=50"};
         }}},
        {"splash_screen/", {one("splash_screen/")}},
        {"tinysites/v2/sites/{type}/{name}/have_been_to/list/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"tinysites/v2/sites/" + s.cityPath() + "have_been_to/list/"};
         }}},
        {"tinysites/v2/sites/{type}/{name}/wish_to_go/list/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"tinysites/v2/sites/" + s.cityPath() + "wish_to_go/list/"};
         }}},
        {"tp/last_modified/", {one("tp/last_modified/")}},
        {"tp/list/", {one("tp/list/")}},
        {"trips/hot/", {one("trips/hot/?start=0&count=100")}},
        {"trips/pois/nearby/", {one("trips/pois/nearby/?locations=%5B%5B38.64%2C34.845%5D%5D")}},
        {"trips/{id}/", {perTrip("")}},
        {"trips/{id}/comments/", {perTrip("comments/")}},
        {"trips/{id}/covered_places", {[](const PrivateSeed& s) {
             std::vector<std::string> out;
             for (uint64_t trip : s.trips()) out.push_back("trips/" + num(trip) + "/covered_places");
             return out;
         }}},
        {"trips/{id}/flights/", {perTrip("flights/")}},
        {"trips/{id}/hotels/", {perTrip("hotels/")}},
        {"trips/{id}/last_modified/", {perTrip("last_modified/")}},
        {"trips/{id}/private_url/", {perTrip("private_url/"), Reader::Own}},
        {"trips/{id}/schedule/", {perTrip("schedule/")}},
        {"trips/{id}/trackpoints/", {perTrip("trackpoints/")}},
        {"trips/{id}/waypoints/", {[](const PrivateSeed& s) {
             std::vector<std::string> out;
             for (uint64_t trip : s.trips()) {
                 out.push_back("trips/" + num(trip) + "/waypoints/");
                 // The same list narrowed to the seeded point of interest (type 5), as a filter
                 // must hide private waypoints just as the full list does.
                 out.push_back("trips/" + num(trip) + "/waypoints/?target_type=5&target_id=" + num(s.poi));
             }
             return out;
         }}},
        {"trips/{id}/waypoints/{id}/", {perPoint("")}},
        {"trips/{id}/waypoints/{id}/replies/", {perPoint("replies/")}},
        {"u/{id}/bookmarks/topics/",
         {[](const PrivateSeed& s) { return std::vector<std::string>{"u/" + num(s.owner) + "/bookmarks/topics/"}; }}},
        {"users/search/", {one("users/search/?q=a")}},
        {"users/{id}/", {[](const PrivateSeed& s) {
             return std::vector<std::string>{"users/" + num(s.owner) + "/", "users/" + num(s.owner) + "/?is_ipad=1"};
         }}},
        {"users/{id}/achievement/", {ofOwner("achievement/")}},
        {"users/{id}/followers/", {ofOwner("followers/")}},
        {"users/{id}/followings/", {ofOwner("followings/")}},
        {"users/{id}/photos/liked/", {[](const PrivateSeed& s) {
             // Asks for the friend's likes and not the owner's: the friend's like of the
             // friends-only waypoint is seeded, so this list could give that waypoint away to a
             // stranger.
             return std::vector<std::string>{"users/" + num(s.friendId) + "/photos/liked/"};
         }}},
        {"users/{id}/places/", {[](const PrivateSeed& s) {
             // The second path asks for places around a point, given as longitude first and then
             // latitude, in one parameter.
             return std::vector<std::string>{"users/" + num(s.owner) + "/places/",
                                             "users/" + num(s.owner) + "/places/?point=" + std::to_string(s.lng) + "," +
                                                 std::to_string(s.lat) + "&radius=1000&detail=1"};
         }}},
        {"users/{id}/recommendations/", {ofOwner("recommendations/")}},
        {"users/{id}/tips/", {ofOwner("tips/")}},
        {"users/{id}/trips/", {ofOwner("trips/?start=0&count=100")}},
        {"users/{id}/v2/", {ofOwner("v2/")}},
        {"users/{id}/wish_to_go/", {ofOwner("wish_to_go/")}},
    };
    return table;
}

struct Viewer {
    const char* who;
    // Borrowed from the fixture, which outlives the viewers a test makes. The owner is never a
    // viewer here, but the one the others are compared with.
    Client* client;
    int level;  // the most private items it may see
};

class StandInPrivacy : public ::testing::Test {
protected:
    // Done here and not in a constructor because a fatal check in SetUp also keeps the test body
    // from running, so no test works with an id of 0.
    void SetUp() override {
        seed = PrivateSeed::find(api.server().store());
        ASSERT_NE(seed.publicTrip, 0u);
        ASSERT_NE(seed.friendsTrip, 0u);
        ASSERT_NE(seed.privateTrip, 0u);
        // The tests take these by position, and the tips below as well, so the exact number
        // matters and not just that there are some.
        ASSERT_EQ(seed.publicTripPoints.size(), 2u);
        ASSERT_NE(seed.poi, 0u);
        ASSERT_EQ(seed.friendsTips.size(), 2u);
        ASSERT_EQ(seed.privateTips.size(), 2u);
        // The owner and the friend are known by id from the seed file, the stranger by name. Other
        // seeded users have no client and are passed over, and the anonymous client is left
        // without a sign-in on purpose.
        for (const auto& user : seedUsers()) {
            Client* client = user.id == seed.owner      ? &owner
                             : user.id == seed.friendId ? &friendClient
                             : user.name == "tom"       ? &stranger
                                                        : nullptr;
            if (client) {
                ASSERT_EQ(client->signIn(user.name, user.password).statusCode, 200) << user.name;
            }
        }
    }
    // The markers an answer holds.
    std::set<std::string> seen(const std::string& body) const {
        // Searches the raw body, so JSON, HTML and any field in them are covered alike. A marker
        // has to appear in the answer as it is written in the seed, so a text with quotes, which
        // JSON escapes, would not be found.
        std::set<std::string> found;
        for (const auto& marker : seed.markers)
            if (body.find(marker.text) != std::string::npos) found.insert(marker.text);
        return found;
    }
    int levelOf(const std::string& text) const {
        for (const auto& marker : seed.markers)
            if (marker.text == text) return marker.level;
        // Above every reader's level, so a text that is no marker would count as forbidden. It
        // does not come up for texts from seen(), which returns markers only.
        return 3;
    }
    int unreadOfOwner() {
        // Asked through the API as the owner, so it is the count the owner would be shown.
        return static_cast<int>(
            core::intValue(jsonOf(owner.get("accounts/notifications/v2/count/")), "notification_count"));
    }

    // The order of these members matters: the clients take their address from the server, so it
    // must be built before them, and it is destroyed after them.
    rltest::TempHome home;
    StandIn api;
    PrivateSeed seed;
    Client anonymous{api.baseUrl()}, stranger{api.baseUrl()}, friendClient{api.baseUrl()}, owner{api.baseUrl()};
};

TEST_F(StandInPrivacy, EveryReadRouteShowsEachReaderWhatTheyMaySeeAndNoMore) {
    // Only GET routes are checked against the table. A new one fails here until it has an entry,
    // and as the check is not fatal, all that are missing are named in one run.
    for (const auto& route : api.server().router().routes()) {
        if (route.method == "GET") {
            EXPECT_TRUE(walkTable().count(route.pattern)) << route.pattern << " is not in the privacy walk";
        }
    }

    const std::vector<Viewer> viewers = {
        {"nobody signed in", &anonymous, 0}, {"another user", &stranger, 0}, {"a friend", &friendClient, 1}};
    std::set<std::string> ownerSaw;
    // Keyed by the address of each viewer, which stays valid because the vector is const and never
    // grows.
    std::map<const Viewer*, std::set<std::string>> viewerSaw;
    for (const auto& [pattern, walk] : walkTable()) {
        for (const std::string& path : walk.paths(seed)) {
            SCOPED_TRACE(path);
            // The owner's answer is taken first and serves as the measure for the three other
            // readers of the same path.
            const auto mine = seen(owner.get(path).bodyText());
            ownerSaw.insert(mine.begin(), mine.end());
            for (const auto& viewer : viewers) {
                SCOPED_TRACE(viewer.who);
                const auto answer = viewer.client->get(path);
                // A refusal is a fine answer here, a server error is not: an error page holds no
                // markers and could pass for a well-kept secret.
                EXPECT_LT(answer.statusCode, 500) << answer.bodyText().substr(0, 300);
                const auto theirs = seen(answer.bodyText());
                viewerSaw[&viewer].insert(theirs.begin(), theirs.end());
                // Comes before the skip below, so routes that answer with the reader's own content
                // are searched for leaks too.
                for (const auto& text : theirs) EXPECT_LE(levelOf(text), viewer.level) << "leaked: \"" << text << "\"";
                if (walk.reader == Reader::Own) continue;
                // If the owner's answer holds texts of levels 0, 1 and 2, the friend must get the
                // first two and a stranger only the first. Comparing whole sets also catches an
                // answer that hides too much.
                std::set<std::string> expected;
                for (const auto& text : mine)
                    if (levelOf(text) <= viewer.level) expected.insert(text);
                EXPECT_EQ(theirs, expected) << "not what the owner sees of what this reader may see";
            }
        }
    }
    // The walk reaches every item: the owner met each of them somewhere.
    for (const auto& marker : seed.markers) EXPECT_TRUE(ownerSaw.count(marker.text)) << "never shown: " << marker.text;
    // The same for each reader over the whole walk: the public texts must have reached all three
    // and the friends-only ones the friend, so a reader who is shown nothing at all does not pass.
    for (const auto& viewer : viewers) {
        for (const auto& marker : seed.markers) {
            if (marker.level <= viewer.level) {
                EXPECT_TRUE(viewerSaw[&viewer].count(marker.text)) << viewer.who << " never saw: " << marker.text;
            }
        }
    }
}

TEST_F(StandInPrivacy, LikesCommentsAndSharesOfWhatOneMayNotSeeAreRefusedAndNotifyNobody) {
    auto& store = api.server().store();
    const uint64_t friendsPoint = seed.publicTripPoints.at(0), privatePoint = seed.publicTripPoints.at(1);
    // Both writers connect the account that the shares name in share_to, so a missing connection
    // cannot be what turns a share down.
    ASSERT_EQ(stranger.post("accounts/sso/sina/connect/", {{"access_token", "walk-share"}}).statusCode, 200);
    ASSERT_EQ(friendClient.post("accounts/sso/sina/connect/", {{"access_token", "walk-share-2"}}).statusCode, 200);
    struct Write {
        const char* what;
        std::string method, path;
        Pairs form;
        int level;  // who may: as the item's privacy
    };
    // One path for both directions: POST sets the like and DELETE takes it back.
    auto likeTip = [](uint64_t tip) { return "tips/" + num(tip) + "/liked/"; };
    // Type "1" means a waypoint and "0" a trip. Nine writes are about private items and four about
    // friends-only ones, so the stranger is refused all 13, while the friend is refused nine and
    // allowed four.
    const std::vector<Write> writes = {
        {"a comment on a private waypoint",
         "POST",
         "comments/add/",
         {{"id", num(privatePoint)}, {"type", "1"}, {"comment", "Where is it?"}},
         2},
        {"a like of a private waypoint", "POST", "recommendations/add/", {{"id", num(privatePoint)}, {"type", "1"}}, 2},
        {"an unlike of a private waypoint",
         "POST",
         "recommendations/delete/",
         {{"id", num(privatePoint)}, {"type", "1"}},
         2},
        {"a like of a private trip", "POST", "recommendations/add/", {{"id", num(seed.privateTrip)}, {"type", "0"}}, 2},
        {"a comment on a private trip",
         "POST",
         "comments/add/",
         {{"id", num(seed.privateTrip)}, {"type", "0"}, {"comment", "Nice"}},
         2},
        {"a like of a private trip's tip", "POST", likeTip(seed.privateTips.at(0)), {}, 2},
        {"an unlike of a private trip's tip", "DELETE", likeTip(seed.privateTips.at(1)), {}, 2},
        {"a share of a private trip",
         "POST",
         "accounts/share_to_sns/trip/",
         {{"share_to", "sina"}, {"text", "Look"}, {"trip_id", num(seed.privateTrip)}},
         2},
        {"a share of a private waypoint",
         "POST",
         "accounts/share_to_sns/waypoint/",
         {{"share_to", "sina"}, {"text", "Look"}, {"waypoint_id", num(privatePoint)}},
         2},
        {"a comment on a friends-only waypoint",
         "POST",
         "comments/add/",
         {{"id", num(friendsPoint)}, {"type", "1"}, {"comment", "See you there"}},
         1},
        {"a like of a friends-only waypoint",
         "POST",
         "recommendations/add/",
         {{"id", num(friendsPoint)}, {"type", "1"}},
         1},
        {"a like of a friends-only trip's tip", "POST", likeTip(seed.friendsTips.at(0)), {}, 1},
        {"a comment on a friends-only trip", "POST", "comments/add/",
         {{"id", num(seed.friendsTrip)}, {"type", "0"}, {"comment", "Say hello to them"}}, 1},
    };
    const std::vector<Viewer> writers = {{"another user", &stranger, 0}, {"a friend", &friendClient, 1}};
    for (const auto& writer : writers) {
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(writer.who) + ": " + w.what);
            // Taken anew before every write, because the ones a friend is allowed do raise these
            // numbers.
            const int unread = unreadOfOwner();
            const int comments = store.countChildren("comment", privatePoint) +
                                 store.countChildren("comment", seed.privateTrip) +
                                 store.countChildren("comment", friendsPoint);
            const auto answer = writer.client->send(w.method, w.path, w.form);
            const bool allowed = w.level <= writer.level;
            EXPECT_EQ(answer.statusCode, allowed ? 200 : 404) << answer.bodyText();
            // What an allowed write does is checked after the loops; the checks below are for
            // refused ones, which must leave no trace.
            if (allowed) continue;
            // The same code as for an item that does not exist, so the refusal does not tell the
            // writer that there is something to hide.
            EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 40400) << answer.bodyText();
            EXPECT_EQ(unreadOfOwner(), unread) << "the owner was notified";
            EXPECT_EQ(store.countChildren("comment", privatePoint) + store.countChildren("comment", seed.privateTrip) +
                          store.countChildren("comment", friendsPoint),
                      comments);
        }
    }
    // What the friend may do reached the owner: the comments, each notified
    // with what the owner sees of the trip and the waypoint (the friend's
    // like of it is seeded, so liking again notifies nobody).
    EXPECT_EQ(store.countChildren("comment", friendsPoint), 1);
    int aboutTheTrip = 0, aboutThePoint = 0;
    const Json inbox = jsonOf(owner.get("accounts/notifications/v2/?start=0"));
    for (const auto& n : core::arrayValue(inbox, "notifications")) {
        const Json& trip = core::objectValue(n, "trip");
        // The type is checked as well as the trip, so that notifications of another type about the
        // same trip are not counted.
        if (core::idValue(trip, "id") == seed.friendsTrip && core::intValue(n, "type") == 2) {
            ++aboutTheTrip;
            EXPECT_EQ(core::intValue(trip, "waypoints"), 1) << "the owner's trip as the owner sees it";
        }
        // Counted whatever its type: the comment makes one, and if liking the waypoint again had
        // notified the owner, this would come to two.
        if (core::idValue(core::objectValue(n, "waypoint"), "id") == friendsPoint) ++aboutThePoint;
    }
    EXPECT_EQ(aboutTheTrip, 1);
    EXPECT_EQ(aboutThePoint, 1);
    // Read from the store directly: the like a friend may give is there, and the refused ones on
    // private items have left no mark.
    EXPECT_TRUE(store.isMarked("like:waypoint", seed.friendId, num(friendsPoint)));
    EXPECT_FALSE(store.isMarked("like:waypoint", seed.friendId, num(privatePoint)));
    EXPECT_FALSE(store.isMarked("like:tip", seed.friendId, num(seed.privateTips.at(0))));
    // Nobody signed in writes nothing at all.
    EXPECT_EQ(anonymous.post("comments/add/", {{"id", num(friendsPoint)}, {"type", "1"}, {"comment", "Hi"}}).statusCode,
              401);
}

// Changes only an owner may make (to the trip, its waypoints, track,
// flights, stays and tips) are refused to everybody else: as for a trip
// that is not there to whoever may not see it, as not theirs to a friend
// who may; either way nothing changes.
TEST_F(StandInPrivacy, ChangesToSomeoneElsesTripAreRefusedAsIfItWereNotThereToWhoMayNotSeeIt) {
    auto& store = api.server().store();
    struct Trip {
        uint64_t id, point, tip;
        // Decides the expected refusal: at level 1 the friend can see the trip and is told it is
        // not theirs, while at level 2 nobody but the owner may learn of it.
        int level;
    };
    const Trip trips[] = {{seed.friendsTrip, seed.friendsTripPoint, seed.friendsTips.at(0), 1},
                          {seed.privateTrip, seed.privateTripPoint, seed.privateTips.at(0), 2}};
    // Everything the changes below could touch.
    auto snapshot = [&] {
        // All contents are joined into one text, so an added, edited or removed child makes it
        // differ. A deleted trip reads as an empty item, which changes the text as well.
        std::string all;
        for (const auto& t : trips) {
            all += store.item("trip", t.id).value_or(standin::Item{}).doc.dump();
            for (const char* kind : {"waypoint", "flight", "hotel", "tip"})
                for (const auto& child : store.children(kind, t.id)) all += child.doc.dump();
            // Track points enter by number only, which is enough to notice the points that the
            // change below tries to add.
            all += std::to_string(store.countTrackPoints(t.id));
        }
        return all;
    };
    // Taken once, before the first write, and compared once after the last. If it differs, the
    // checks of each answer's status show which change got through.
    const std::string before = snapshot();
    const std::vector<Viewer> writers = {{"another user", &stranger, 0}, {"a friend", &friendClient, 1}};
    for (const auto& t : trips) {
        const std::string trip = "trips/" + num(t.id) + "/";
        struct Change {
            const char* what;
            std::string method, path;
            Pairs form;
        };
        // Each form is filled in as for a real change and names the trip's own waypoint or tip, so
        // that the refusal comes from who is asking. The last two name only the tip, so the server
        // has to get from it to the trip to judge them.
        const std::vector<Change> changes = {
            {"a new name", "POST", "trips/update/", {{"id", num(t.id)}, {"name", "Mine now"}, {"privacy", "0"}}},
            {"an end", "POST", "trips/end/", {{"id", num(t.id)}, {"time", "1500000000"}}},
            {"a deletion", "POST", "trips/delete/", {{"id", num(t.id)}}},
            {"another cover", "POST", trip + "change_cover/", {{"waypoint_id", num(t.point)}}},
            {"track points",
             "POST",
             trip + "add_trackpoints/",
             {{"trackpoints", R"([{"lat":38.64,"lng":34.84,"time":1500000000}])"}}},
            {"a new waypoint", "POST", trip + "add_waypoint/", {{"time", "1500000000"}, {"text", "Was here"}}},
            {"a waypoint edited", "POST", trip + "waypoints/" + num(t.point) + "/edit/", {{"time", "1500000000"}}},
            {"a waypoint deleted", "POST", trip + "delete_waypoint/", {{"id", num(t.point)}}},
            {"a flight", "POST", trip + "flights/", {{"flight", "TK2000"}}},
            {"a stay", "POST", trip + "hotels/", {{"check_in_date", "1500000000"}, {"check_out_date", "1500090000"}}},
            {"a tip in it", "POST", "tips/add/", {{"trip_id", num(t.id)}, {"content", "Mine"}, {"rating", "5"}}},
            {"its tip edited", "POST", "tips/update/", {{"tip_id", num(t.tip)}, {"content", "Mine"}, {"rating", "1"}}},
            {"its tip deleted", "DELETE", "tips/" + num(t.tip) + "/delete/", {}},
        };
        // Two trips, two writers and 13 changes make 52 requests. The friend's 13 on the
        // friends-only trip must give 403 and the other 39 must give 404.
        for (const auto& writer : writers) {
            for (const auto& c : changes) {
                SCOPED_TRACE(std::string(writer.who) + ", trip of privacy " + std::to_string(t.level) + ": " + c.what);
                const auto answer = writer.client->send(c.method, c.path, c.form);
                // The status and the error code in the body have to agree: 403 goes with 40300 and
                // 404 with 40400.
                const bool maySee = t.level <= writer.level;
                EXPECT_EQ(answer.statusCode, maySee ? 403 : 404) << answer.bodyText();
                EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), maySee ? 40300 : 40400) << answer.bodyText();
            }
        }
    }
    EXPECT_EQ(snapshot(), before) << "a refused change changed something";
}

}  // namespace
}  // namespace standintest
