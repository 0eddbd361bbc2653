// Contract cases of the routes that read trips, the featured page and the
// destinations, with the checks the other read cases share.
#include <gtest/gtest.h>

#include "app/destination/RLDestinationList.h"
#include "app/destination/RLDestinationRankViewController.h"
#include "app/destination/RLDestinationSearchViewController.h"
#include "app/feed/RLBanner.h"
#include "app/feed/RLFeaturedList.h"
#include "app/itinerary/RLAirport.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLProduct.h"
#include "platform/core/Url.h"
#include "platform/geo/Location.h"
#include "platform/graphics/Image.h"
#include "tests/tools/standin/ContractReadCases.h"

namespace standintest {

// A trip read with the app's reader: the seeded values, not the reader's defaults.
void expectSeededTrip(const OstraTrip& trip) {
    EXPECT_NE(trip.travelId, 0u);
    EXPECT_TRUE(trip.name() && !trip.name()->empty());
    // A fatal assertion leaves only this function, so the dereferences below are skipped while the
    // caller goes on with its next check.
    ASSERT_TRUE(trip.userInfo);
    EXPECT_NE(trip.userInfo->userId, 0u);
    EXPECT_FALSE(trip.userInfo->userName.empty());
    EXPECT_TRUE(trip.userInfo->avatar_m.has_value());
    EXPECT_TRUE(trip.coverUrl.has_value());
    EXPECT_FALSE(trip.countries.empty());
    EXPECT_FALSE(trip.cities.empty());
    // The count and the mileage must be above zero, because a zero could not be told from a key
    // that was not read.
    EXPECT_GT(trip.waypointsCount, 0);
    EXPECT_GT(trip.mileage, 0);
    EXPECT_TRUE(trip.startDateTimeZone.has_value());
    EXPECT_TRUE(trip.lastUpdated.has_value());
    EXPECT_TRUE(trip.summary && !trip.summary->empty());
}

// A waypoint of a trip page: identity, time, zone, place and position.
void expectSeededWaypoint(OstraWaypoint& wp) {
    EXPECT_NE(wp.remoteId, 0u);
    EXPECT_NE(wp.travelId, 0u);
    EXPECT_TRUE(wp.date.has_value());
    EXPECT_TRUE(wp.timezone.has_value());
    // Both positions are checked, as a waypoint gives coordinate and realCoordinate separately and
    // either could be invalid alone.
    EXPECT_TRUE(geo::CoordinateIsValid(wp.coordinate()));
    EXPECT_TRUE(geo::CoordinateIsValid(wp.realCoordinate()));
    // value_or("") lets one check catch both a missing value and an empty one.
    EXPECT_FALSE(wp.city.value_or("").empty());
    EXPECT_FALSE(wp.countryCode.value_or("").empty());
    ASSERT_TRUE(wp.userInfo);
    EXPECT_NE(wp.userInfo->userId, 0u);
    // A waypoint must carry something to show: with a photo its image addresses and size are
    // checked, and without one it must have a note.
    if (wp.hasPhoto()) {
        EXPECT_TRUE(wp.image_m.has_value());
        EXPECT_TRUE(wp.image_s.has_value());
        // 218 is the height an image has when photo_info was not read, so a seeded photo must not
        // have that height.
        EXPECT_NE(wp.imageSize.height, 218.0f) << "photo_info was not read";
    } else {
        EXPECT_FALSE(wp.note.value_or("").empty());
    }
}

// Checks the identity and the three avatar sizes. With full set it goes on to the profile fields;
// the callers in this file pass false because comments and recommenders carry only a short form of
// the user.
void expectSeededUser(const OstraUserInfo& user, bool full) {
    EXPECT_NE(user.userId, 0u);
    EXPECT_FALSE(user.userName.empty());
    EXPECT_TRUE(user.avatar_s && user.avatar_m && user.avatar_l);
    if (!full) return;
    EXPECT_FALSE(user.bio.empty());
    EXPECT_TRUE(user.cover.has_value());
    EXPECT_GT(user.tripsCount, 0);
    // The mileage of a user is text, unlike that of a trip, so it is compared with "0".
    EXPECT_NE(user.mileage, "0");
    EXPECT_FALSE(user.passports.empty());
    // The sum is tested, so a user with followers but no one followed passes, and the other way
    // round.
    EXPECT_GT(user.fanCount + user.followingCount, 0);
}

// Appends to the list the adder was built with, which is why a const adder can still add cases.
// Unlike the add helpers of the place cases, it takes the method and the signedIn flag from the
// caller.
void ReadCaseAdder::operator()(std::string method, std::string pattern, std::function<std::string(Seeds&)> path,
                               std::function<void(const http::Response&, Seeds&)> read, bool signedIn) const {
    cases.push_back({std::move(method), std::move(pattern), std::move(path), nullptr, std::move(read), signedIn, nullptr});
}

// Each call appends its group to the same list, so the cases keep the order of these calls.
std::vector<ContractCase> readCases() {
    std::vector<ContractCase> c;
    addTripReadCases(c);
    addUserReadCases(c);
    addOwnReadCases(c);
    addPlaceReadCases(c);
    return c;
}

// The cases here use the seeded finished trip or public lists, and each passes false for signedIn.
// A path is a function of the seeds because ids are known only once the data is seeded. A check
// that must hold before an index or a dereference is an ASSERT, which ends only that one lambda.
void addTripReadCases(std::vector<ContractCase>& c) {
    const ReadCaseAdder add{c};
    add("GET", "trips/hot/", [](Seeds&) { return "trips/hot/?start=0&count=19&is_ipad=1"; },
        [](const http::Response& r, Seeds&) {
            const Json trips = core::arrayValue(jsonOf(r), "trips");
            // The minimum also keeps the loop below from passing on an empty list.
            ASSERT_GE(trips.size(), 5u);
            for (const auto& t : trips) expectSeededTrip(*OstraTrip::travelInfoFromDict(t));
        }, false);
    // The featured page, read as the featured tab reads it: every section
    // in order, with the counts and marks its screen shows.
    add("GET", "featured/", [](Seeds&) { return "featured/"; },
        [](const http::Response& r, Seeds&) {
            const RLFeaturedPage page = RLFeaturedList::readFeatures(jsonOf(r));
            ASSERT_TRUE(page.features);
            std::vector<int> types;
            for (const auto& e : *page.features) types.push_back(e.type);
            // Fixes the order as well as the set of sections. There is no section of type 8, so
            // from here on the index and the type differ: f[6] is type 7 and f[7] is type 9.
            EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
            // The EXPECT above does not stop the test, so this return keeps f[0] to f[7] from
            // being indexed when sections are missing.
            if (types.size() != 8) return;
            const auto& f = *page.features;
            // No size check comes before this access, so it uses the bounds-checked at().
            auto carousel = f[0].items.at(0).object<RLFeaturedCarousel>();
            ASSERT_TRUE(carousel);
            ASSERT_EQ(carousel->banners.size(), 3u);
            for (const auto& b : carousel->banners) {
                EXPECT_TRUE(b->bannerImageUrl.has_value());
                EXPECT_NE(b->bannerURLText.value_or("").find("/pages/campaign/"), std::string::npos);
            }
            ASSERT_EQ(f[1].items.size(), 4u);
            // A trip without an end date counts as running, and an ended one marked as featured
            // counts as chosen. The two conditions exclude each other, so with one of each the
            // other two of the four trips are ended and unmarked.
            int running = 0, chosen = 0;
            for (const auto& item : f[1].items) {
                auto trip = item.object<OstraTrip>();
                ASSERT_TRUE(trip);
                expectSeededTrip(*trip);
                running += !trip->endDate;
                chosen += trip->endDate && trip->isFeaturedTrip;
            }
            EXPECT_EQ(running, 1);
            EXPECT_EQ(chosen, 1);
            ASSERT_EQ(f[2].items.size(), 6u);
            for (const auto& item : f[2].items) {
                auto wp = item.object<OstraWaypoint>();
                ASSERT_TRUE(wp);
                EXPECT_TRUE(wp->image_s.has_value());
                EXPECT_NE(wp->travelId, 0u);
            }
            ASSERT_EQ(f[3].items.size(), 3u);
            // Adding the bool counts the marked products: one of the three must have the mark, so
            // both states of the flag are read.
            int seckill = 0;
            for (const auto& item : f[3].items) {
                auto product = item.object<RLProduct>();
                ASSERT_TRUE(product);
                seckill += product->isSeckill;
                EXPECT_TRUE(product->coverUrl.has_value());
                // A product without a url yields npos and so fails this same check instead of
                // dereferencing null.
                EXPECT_NE(product->url ? product->url->absoluteString().find("/pages/tours/?days=5") : std::string::npos,
                          std::string::npos);
            }
            EXPECT_EQ(seckill, 1);
            ASSERT_EQ(f[4].items.size(), 4u);
            for (const auto& item : f[4].items) {
                auto user = item.object<OstraUserInfo>();
                ASSERT_TRUE(user);
                EXPECT_FALSE(user->userName.empty());
                EXPECT_FALSE(user->description.empty());
            }
            ASSERT_EQ(f[5].items.size(), 2u);
            // Two events for two edge cases: quiet has zero comments, which must read as "0" and
            // not as missing, and bare has no content, which must stay unset and not become an
            // empty text.
            auto quiet = f[5].items[0].object<RLToppicEvent>();
            auto bare = f[5].items[1].object<RLToppicEvent>();
            ASSERT_TRUE(quiet && bare);
            EXPECT_EQ(quiet->commentCount, "0");
            EXPECT_EQ(quiet->likeCount, "5");
            EXPECT_FALSE(bare->content.has_value());
            ASSERT_EQ(f[6].items.size(), 2u);
            for (const auto& item : f[6].items) {
                auto club = item.object<RLClubEvent>();
                ASSERT_TRUE(club);
                EXPECT_NE(club->url.value_or("").find("/pages/clubs/"), std::string::npos);
            }
            // The type 9 section gives no items, yet its raw data must be kept.
            EXPECT_TRUE(f[7].items.empty());
            EXPECT_FALSE(f[7].rawData.empty());
            ASSERT_TRUE(page.ranks.is_array());
            ASSERT_EQ(page.ranks.size(), 2u);
            // Each rank list holds its places under "elements": four in the first and three in the
            // second.
            EXPECT_EQ(core::arrayValue(page.ranks[0], "elements").size(), 4u);
            for (const auto& place : core::arrayValue(page.ranks[0], "elements"))
                EXPECT_TRUE(OstraPlace::placeFromDict(&place));
            EXPECT_EQ(core::arrayValue(page.ranks[1], "elements").size(), 3u);
        }, false);
    add("GET", "featured/photos/", [](Seeds&) { return "featured/photos/?start=36"; },
        [](const http::Response& r, Seeds&) {
            // The last page of 45: 9 photos and no further page.
            const RLFeaturedPhotosPage page = RLFeaturedList::readPhotos({}, jsonOf(r));
            // The request starts at 36, so 45 - 36 = 9 photos are left.
            EXPECT_EQ(page.waypoints.size(), 9u);
            EXPECT_FALSE(page.hasMoreData);
            for (const auto& wp : page.waypoints) {
                EXPECT_TRUE(wp->image_w320().has_value());
                EXPECT_TRUE(wp->userInfo && !wp->userInfo->userName.empty());
            }
        }, false);
    // The destination home, read as the destination tab reads it.
    add("GET", "destination/v3/", [](Seeds&) { return "destination/v3/"; },
        [](const http::Response& r, Seeds&) {
            const RLDestinationHome home = RLDestinationList::readDestinations(jsonOf(r));
            ASSERT_EQ(home.destinations.size(), 3u);
            // The first group shows all of its 8 places, so it must not offer more.
            EXPECT_EQ(home.destinations[0].places.size(), 8u);
            EXPECT_FALSE(home.destinations[0].more);
            // The cities group shows 6 places and offers more. Its index, "cities", is the value
            // that fills {index} in the path of the next case, where the full list has 48.
            EXPECT_EQ(home.destinations[1].places.size(), 6u);
            EXPECT_TRUE(home.destinations[1].more);
            EXPECT_EQ(home.destinations[1].index, "cities");
            EXPECT_EQ(home.destinations[2].places.size(), 6u);
            for (const auto& place : home.destinations[2].places) EXPECT_TRUE(place->isPOI());
            // The ranks go through the rank screen's own parser too. The number of rows is left
            // open, and only an empty result fails.
            const auto rows = RLDestinationRankViewController::parseData(home.searchdata);
            ASSERT_EQ(home.searchdata.size(), 3u);
            EXPECT_EQ(core::arrayValue(home.searchdata[0], "elements").size(), 4u);
            EXPECT_EQ(core::stringValue(home.searchdata[1], "type"), "hot");
            EXPECT_EQ(core::arrayValue(home.searchdata[2], "elements").size(), 3u);
            EXPECT_FALSE(rows.empty());
        }, false);
    add("GET", "destination/index_places/{index}/", [](Seeds&) { return "destination/index_places/cities/"; },
        [](const http::Response& r, Seeds&) {
            const auto places = RLDestinationList::readPlaces(jsonOf(r), "data");
            // The full list behind the 6 cities of the destination home, each of type 3.
            ASSERT_EQ(places.size(), 48u);
            for (const auto& place : places) EXPECT_EQ(place->placeType(), 3);
        }, false);
    // The destination search, read as its screen reads it: places first,
    // then trips, 20 a page.
    add("GET", "search/", [](Seeds&) { return "search/?key=a&start=0&count=20&source=search"; },
        [](const http::Response& r, Seeds&) {
            // The screen gets the answer directly through readAnswer, so only its reading is
            // tested here and not its request.
            auto screen = RLDestinationSearchViewController::initWithDefaultView();
            screen->readAnswer(jsonOf(r));
            ASSERT_TRUE(screen->placeResult && screen->tripResult);
            // The 20 results are shared by the two lists, so only their sum is fixed; for example,
            // 12 places would leave 8 trips.
            EXPECT_EQ(screen->placeResult->size() + screen->tripResult->size(), 20u);
            EXPECT_EQ(screen->received, 20u);
            EXPECT_TRUE(screen->more);
            for (const auto& place : *screen->placeResult) EXPECT_FALSE(place->name.empty());
        }, false);
    add("GET", "trips/{id}/waypoints/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/waypoints/"; },
        [](const http::Response& r, Seeds&) {
            auto trip = std::make_shared<OstraTrip>();
            // One answer fills the trip's own fields, its days and its points, and all three are
            // checked below.
            trip->setWithDict(jsonOf(r));
            expectSeededTrip(*trip);
            ASSERT_GE(trip->days.size(), 3u);
            ASSERT_GE(trip->points.size(), 20u);
            int photos = 0;
            for (auto& wp : trip->points) {
                expectSeededWaypoint(*wp);
                // The seeded zone, not the reader's fallback (the system zone).
                EXPECT_EQ(wp->timezone ? wp->timezone->name() : "", "Europe/Zurich");
                if (wp->hasPhoto()) ++photos;
            }
            // The points without a photo are not counted here, but expectSeededWaypoint has
            // already required a note of them.
            EXPECT_GE(photos, 20);
            EXPECT_GT(trip->hotelsCount, 0);
            EXPECT_GT(trip->duration(), 0);
        }, false);
    add("GET", "trips/{id}/waypoints/{id}/",
        [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/waypoints/" + id(s.waypoint) + "/"; },
        [](const http::Response& r, Seeds& s) {
            auto wp = OstraWaypoint::waypointFromDict(jsonOf(r));
            expectSeededWaypoint(*wp);
            // The id must be the one in the path, which shows that the single waypoint was served
            // and not just any of the trip.
            EXPECT_EQ(wp->remoteId, s.waypoint);
            // Checked first because the lines below dereference the point. The waypoint's poi and
            // its placeInfo are separate: the first must be the seeded point, the second a place
            // of type 3.
            ASSERT_TRUE(wp->poi());
            EXPECT_EQ(wp->poi()->id, s.poi);
            EXPECT_FALSE(wp->poi()->name.empty());
            EXPECT_TRUE(wp->cameraName().has_value());
            ASSERT_TRUE(wp->placeInfo());
            EXPECT_EQ(wp->placeInfo()->placeType(), 3);
        }, false);
    add("GET", "trips/{id}/trackpoints/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/trackpoints/"; },
        [](const http::Response& r, Seeds&) {
            auto trip = std::make_shared<OstraTrip>();
            // This reader takes the bare array, whereas setWithDict above gets the whole answer.
            trip->setTrackpointsWithJSON(core::arrayValue(jsonOf(r), "trackpoints"));
            ASSERT_GE(trip->trackpoints.size(), 100u);
            // Both kinds must occur among the track points: those that isTrackpoint accepts and
            // those with a photo. The bools are added up as 0 or 1.
            int bare = 0, photos = 0;
            for (const auto& wp : trip->trackpoints) {
                EXPECT_NE(wp->remoteId, 0u);
                EXPECT_TRUE(geo::CoordinateIsValid(wp->coordinate()));
                EXPECT_TRUE(geo::CoordinateIsValid(wp->realCoordinate()));
                EXPECT_TRUE(wp->date.has_value());
                bare += wp->isTrackpoint();
                photos += wp->hasPhoto();
            }
            EXPECT_GT(bare, 0);
            EXPECT_GT(photos, 0);
        }, false);
    add(
        "GET", "trips/{id}/covered_places", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/covered_places"; },
        [](const http::Response& r, Seeds& s) {
            // Read as the trip preview page reads it.
            Json a = jsonOf(r);
            EXPECT_FALSE(core::arrayValue(a, "cities").empty());
            // Bound by reference, so the parsed answer is kept in the named local a, which
            // outlives the loop.
            const Json& countries = core::arrayValue(a, "countries");
            ASSERT_FALSE(countries.empty());
            // Inside this loop c is one country, not the list of cases.
            for (const Json& c : countries) {
                auto place = OstraPlace::placeFromDict(c);
                ASSERT_TRUE(place);
                // Countries have type 1, next to 3 for cities and 5 for points.
                EXPECT_EQ(place->placeType(), 1);
                // Its flag for the pages' round badge: a picture the stand-in serves.
                ASSERT_TRUE(place->iconUrl) << c.dump();
                const std::string url = place->iconUrl->absoluteString();
                const std::string base = s.api->baseUrl() + "/";
                ASSERT_EQ(url.rfind(base, 0), 0u) << url;
                // get takes a path relative to the base, so the base and its slash are removed: of
                // "<base>/flag.png" only "flag.png" would be requested.
                auto flag = s.demo->get(url.substr(base.size()));
                EXPECT_EQ(flag.statusCode, 200) << url;
                EXPECT_EQ(flag.header("Content-Type").value_or(""), "image/png") << url;
            }
        },
        false);
    add("GET", "trips/{id}/last_modified/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/last_modified/"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            // Both stamps must be present as numbers that the date reader accepts; their values
            // are not compared.
            EXPECT_TRUE(RLModelValues::dateFromNumber(core::field(a, "last_modified")).has_value());
            EXPECT_TRUE(RLModelValues::dateFromNumber(core::field(a, "trivial_last_modified")).has_value());
        }, false);
    // The count is the largest signed 32-bit integer, so in practice the answer holds all the
    // comments in one page.
    add("GET", "trips/{id}/comments/",
        [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/comments/?count=2147483647"; },
        [](const http::Response& r, Seeds&) {
            const Json list = core::arrayValue(jsonOf(r), "comments");
            // An empty list would skip every check in the loop.
            ASSERT_FALSE(list.empty());
            for (const auto& item : list) {
                auto comment = OstraCommentInfo::commentInfoFromDict(item);
                EXPECT_NE(comment->commentId, 0u);
                EXPECT_FALSE(comment->text.value_or("").empty());
                EXPECT_TRUE(comment->date.has_value());
                expectSeededUser(*comment->userInfo, false);
            }
        }, false);
    add("GET", "trips/{id}/waypoints/{id}/replies/",
        [](Seeds& s) {
            return "trips/" + id(s.finishedTrip) + "/waypoints/" + id(s.waypoint) +
                   "/replies/?start=0&count=50&recommenders_count=14";
        },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            // Only the presence of these three keys is tested, since false or 0 is a valid value
            // for a waypoint nobody has recommended or commented on.
            EXPECT_TRUE(core::hasKey(a, "recommended"));
            EXPECT_TRUE(core::hasKey(a, "comment_count"));
            EXPECT_TRUE(core::hasKey(a, "recommender_count"));
            // field gives a pointer, which is tested before it is used. An empty array passes, but
            // a missing or null value does not.
            EXPECT_TRUE(core::field(a, "comments") && core::field(a, "comments")->is_array());
            for (const auto& u : core::arrayValue(a, "recommenders")) expectSeededUser(*OstraUserInfo::userInfoFromDict(u), false);
        }, false);
    add("GET", "trips/{id}/flights/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/flights/"; },
        [](const http::Response& r, Seeds&) {
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_FALSE(items.empty());
            // Only the first item is read; it has to be the seeded flight from PVG to ZRH.
            auto fly = OstraFlyInfo::flyFromDict(items[0]);
            EXPECT_NE(fly->remoteId, 0u);
            ASSERT_TRUE(fly->flightInfo);
            EXPECT_EQ(fly->flightInfo->flightNo, "LX189");
            ASSERT_TRUE(fly->flightInfo->departureAirport && fly->flightInfo->arrivalAirport);
            EXPECT_EQ(fly->flightInfo->departureAirport->iata, "PVG");
            EXPECT_EQ(fly->flightInfo->arrivalAirport->iata, "ZRH");
            EXPECT_TRUE(fly->flightInfo->departureAirport->timeZone.has_value());
            // The flight data and the trip's own entry each hold a departure date, and both must
            // be read.
            EXPECT_TRUE(fly->flightInfo->departureDate.has_value());
            EXPECT_TRUE(fly->departureDate.has_value());
        }, false);
    add("GET", "trips/{id}/hotels/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/hotels/"; },
        [](const http::Response& r, Seeds&) {
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_FALSE(items.empty());
            auto stay = OstraSleepInfo::sleepFromDict(items[0]);
            EXPECT_NE(stay->remoteId, 0u);
            ASSERT_TRUE(stay->hotel);
            EXPECT_FALSE(stay->hotel->name.empty());
            EXPECT_TRUE(geo::CoordinateIsValid(stay->hotel->coord));
            // Keys the hotel reader does not know read as 0: the hotel would sit off Africa.
            EXPECT_NE(stay->hotel->coord.latitude, 0);
            EXPECT_NE(stay->hotel->coord.longitude, 0);
            // The price is kept as text, apart from its currency. The schedule case looks for the
            // same pair, 180 and CHF.
            EXPECT_EQ(stay->price.value_or(""), "180");
            EXPECT_EQ(stay->currency().value_or(""), "CHF");
            // A strict comparison, so a stay that begins and ends at the same moment fails.
            EXPECT_LT(stay->checkinDate(), stay->checkoutDate());
        }, false);
    add("GET", "trips/{id}/schedule/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/schedule/"; },
        [](const http::Response& r, Seeds&) {
            OstraTrip trip;
            trip.setItineraryWithJSON(jsonOf(r));
            ASSERT_GE(trip.itineraries.size(), 5u);
            const auto& first = *trip.itineraries.front();
            // Days are counted from 1, so the front of the list has dayIndex 1.
            EXPECT_EQ(first.dayIndex, 1);
            ASSERT_EQ(first.flights.size(), 1u);
            EXPECT_EQ(first.flights[0]->flightInfo->flightNo, "LX189");
            EXPECT_TRUE(first.flights[0]->serverParseSucceed());
            // Each flag records that a special case turned up on some day. They are gathered over
            // the whole schedule and tested after the loop, so the case does not depend on which
            // day holds which.
            bool placeWithPois = false, pricedStay = false, staysAlone = false, stopovers = false, unknown = false;
            for (const auto& day : trip.itineraries) {
                // The three lists run in parallel: pois[i] and sleeps[i] belong to places[i], so
                // their lengths must be equal and a place without points or stays still has an
                // empty entry.
                EXPECT_EQ(day->places.size(), day->pois.size());
                EXPECT_EQ(day->places.size(), day->sleeps.size());
                for (size_t i = 0; i < day->places.size(); ++i) {
                    placeWithPois = placeWithPois || !day->pois[i].empty();
                    // The seeded cities are named in Chinese, in English beside.
                    for (const auto& stay : day->sleeps[i])
                        pricedStay = pricedStay || (stay->price.value_or("") == "180" &&
                                                    stay->currency().value_or("") == "CHF" &&
                                                    day->places[i]->name_en == "Luzern");
                }
                // Stays that belong to no place cannot go into sleeps, which is indexed by place,
                // and are kept in unlocatedSleeps. The day wanted here has only such stays.
                staysAlone = staysAlone || (day->places.empty() && !day->unlocatedSleeps.empty());
                for (const auto& fly : day->flights) {
                    stopovers = stopovers || fly->generatedPath().size() == 3;
                    // The counterpart of the first day's LX189, which must parse: at least one
                    // flight has to be kept although its parsing did not succeed.
                    unknown = unknown || !fly->serverParseSucceed();
                }
            }
            EXPECT_TRUE(placeWithPois);
            EXPECT_TRUE(pricedStay) << "the Luzern stay at 180 CHF, with its city";
            EXPECT_TRUE(staysAlone) << "a day of stays without a place";
            EXPECT_TRUE(stopovers) << "a flight with three legs";
            EXPECT_TRUE(unknown) << "a flight number the service does not know";
        }, false);
    add("GET", "trips/{id}/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/"; },
        [](const http::Response& r, Seeds&) {
            // This route answers with a page and not with JSON. The type is searched for rather
            // than compared, because a charset may follow it in the header.
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
            EXPECT_NE(r.bodyText().find("Swiss rails and lakes"), std::string::npos);
        }, false);
}

}  // namespace standintest
