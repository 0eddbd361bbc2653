#pragma once
// The JSON shapes of the API, built from stored items, one builder per kind
// of object, so every route answers a trip, a waypoint or a user the same
// way (the shapes the app's readers take: travelInfoFromDict,
// waypointFromDict, userInfoFromDict, placeFromDict, commentInfoFromDict...).
// `viewer` is the signed-in user (0 for none): likes, relations and wishes
// are answered for them. URLs are made under the request's base.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Store.h"
#include "tools/roamlight-api/Visibility.h"

namespace standin {

struct Service;

// Like and relation kinds of the relations table.
inline constexpr const char* kLikeTrip = "like:trip";
inline constexpr const char* kLikeWaypoint = "like:waypoint";
inline constexpr const char* kLikeTip = "like:tip";
inline constexpr const char* kFollow = "follow";
inline constexpr const char* kFriend = "friend";
inline constexpr const char* kBlock = "block";
inline constexpr const char* kWish = "wish";
// A topic page the user bookmarked (target: the topic's title).
inline constexpr const char* kBookmarkTopic = "bookmark:topic";
inline constexpr const char* kBeen = "been";

// Relation of the viewer to a user: 5 self, 4 friend, 2 followed, 1 not
// followed, 0 blocked, -1 no viewer.
int relationOf(Service& service, uint64_t viewer, uint64_t user);

// Brief: id, name, pictures and relation (users inside other objects);
// Full adds the counts, mileage and passports (profiles, sign-in).
enum class Detail { Brief, Full };
Json userDict(Service& service, uint64_t userId, uint64_t viewer, const Request& request, Detail detail = Detail::Brief);
// A user as lists of users show one (follow lists, search results): the
// brief dictionary, the user's "bio", "followers_count" and
// "followings_count".
Json listedUserDict(Service& service, uint64_t userId, const Request& request);
// The trip dictionary without "days"; `points`: the trip's waypoints the
// viewer may see, when the caller has read them already. What the trip's
// lists show of its waypoints (count, cover, places) is of those alone.
Json tripDict(Service& service, const Item& trip, uint64_t viewer, const Request& request,
              const std::vector<Item>* points = nullptr);
// The trip page: tripDict plus "days" (the photo and text waypoints by local
// day), "tips" and, for a trip that has one, its advertisement "top_ad".
Json tripPage(Service& service, const Item& trip, uint64_t viewer, const Request& request);
// The first waypoint of the trip the viewer may see at a place (type 1 a
// country code, 2 a province, 3 a city, else a point of interest, by id); 0
// when none is.
uint64_t waypointAtPlace(Service& service, const Item& trip, int placeType, const std::string& placeId,
                         uint64_t viewer);
// `author`: the waypoint owner's brief dictionary when the caller has it
// already (the waypoints of one trip share it).
Json waypointDict(Service& service, const Item& waypoint, const Item& trip, uint64_t viewer, const Request& request,
                  const Json* author = nullptr);
// Nine-value rows of the trip's track and the waypoints the viewer may see, by time.
Json trackRows(Service& service, const Item& trip, uint64_t viewer, const Request& request);
// A waypoint as a row of a user's places: [id, trip id, photo URL or null,
// text, [longitude, latitude, real longitude, real latitude]].
Json placeRow(const Item& waypoint, const Request& request);
// A place of any type (country, province, city, sight, point of interest)
// with its larger places as "country", "province", "city".
// Brief leaves out the counts (places inside waypoints and tips).
Json placeDict(Service& service, const Item& place, uint64_t viewer, const Request& request,
               Detail detail = Detail::Full);
// The country place of a code; an object with only "type" and "id" when unknown.
Json countryDict(Service& service, const std::string& code, uint64_t viewer, const Request& request);
Json commentDict(Service& service, const Item& comment, const Request& request);
Json messageDict(const Item& message);
Json notificationDict(Service& service, const Item& notification, const Request& request);
Json tipDict(Service& service, const Item& tip, uint64_t viewer, const Request& request);
Json flightDict(Service& service, const Item& flight);
Json hotelDict(Service& service, const Item& hotel, const Request& request);
// While one lives (one answer being made, on this thread), a country's brief
// dictionary in trips and passports is looked up once, not per trip.
class CountriesLookedUpOnce {
public:
    CountriesLookedUpOnce();
    ~CountriesLookedUpOnce();
    CountriesLookedUpOnce(const CountriesLookedUpOnce&) = delete;
    CountriesLookedUpOnce& operator=(const CountriesLookedUpOnce&) = delete;

private:
    std::map<std::string, Json> found_;
    std::map<std::string, Json>* outer_;
};
// One stamp per country of the user's waypoints the viewer may see (and the
// seeded stamps of trips the stand-in does not hold).
Json passportDicts(Service& service, uint64_t userId, uint64_t viewer, const Request& request);
// The cities (places) of the user's waypoints the viewer may see, each
// once, in trip order: the waypoint's city, else its point of interest's,
// else the city place of the name the app sent (as the geocoder gave it, in
// either language); a name no place has stands as a place of that name at
// the first waypoint taken there.
std::vector<Item> citiesOf(Service& service, uint64_t userId, uint64_t viewer);
// The name of a level number (1 to 6).
std::string levelName(int64_t level);

// What a trip's lists show of its waypoints (count, cover, countries,
// cities, kinds of places, the last moment, and the most private of them),
// worked out from the waypoints.
Json tripContent(Service& service, uint64_t tripId);
Json tripContent(Service& service, const std::vector<Item>& points);
// When a trip starts, as its dictionary answers it ("date_added",
// "first_timezone"); `points` as tripDict takes them.
struct TripStart {
    double time = 0;
    std::string zone;
};
TripStart tripStart(Service& service, const Item& trip, uint64_t viewer, const std::vector<Item>* points = nullptr);
// Works out the distance along the trip's located points (kilometres, the
// answer) and its content, and keeps both in the trip's document ("mileage",
// "content"); whatever changes a trip's waypoints or track calls it.
double refreshTripContent(Service& service, uint64_t tripId);
// The trip's mileage as the viewer may see it: the kept one when the viewer
// sees every waypoint, else the track and the waypoints they see (`points`
// as tripDict takes them).
double tripMileage(Service& service, const Item& trip, uint64_t viewer, const std::vector<Item>* points = nullptr);

// The parent of the messages between two users, whichever way they go.
inline uint64_t conversationId(uint64_t a, uint64_t b) { return (a < b ? a : b) << 32 | (a < b ? b : a); }

// The place of a page path ("destination/place/<type>/<name>/"): type 1 is
// named by its country code, the others by their id; none when the type
// does not match.
std::optional<Item> placeOfPath(Service& service, const std::string& type, const std::string& name);

// Great-circle distance, kilometres.
double kilometresBetween(double lat1, double lng1, double lat2, double lng2);

// Local calendar texts of a moment in a named zone (UTC when unknown).
std::string localDay(double seconds, const std::string& zone);       // "yyyy-MM-dd"
std::string localDateTime(double seconds, const std::string& zone);  // "yyyy-MM-dd HH:mm:ss"
// The same text on the service's own clock (its host's zone), the zone-less
// form in which the app reads a moment in the device's zone.
std::string serviceDateTime(double seconds);
// Whole days between the local days of two moments (each in its own zone).
int daysBetween(double from, const std::string& fromZone, double to, const std::string& toZone);

}  // namespace standin
