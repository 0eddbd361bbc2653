// Contract cases of the routes that read: lists, pages, users, places,
// notifications, messages, media and the small answers of the launch.
#include <set>

#include <gtest/gtest.h>

#include "app/account/OstraNotificationManageViewController.h"
#include "app/account/RLTransaction.h"
#include "app/category/NSNumber+idValue.h"
#include "app/destination/RLDestinationList.h"
#include "app/destination/RLDestinationRankViewController.h"
#include "app/destination/RLDestinationSearchViewController.h"
#include "app/feed/RLBanner.h"
#include "app/feed/RLFeaturedList.h"
#include "app/itinerary/RLAirport.h"
#include "app/map/OstraGeo.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/mapscreen/OstraMapShowViewController.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLProduct.h"
#include "app/notification/OstraMessage.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/RLUserExperience.h"
#include "app/model/RLUserLevel.h"
#include "app/model/RLReview.h"
#include "app/shell/RLWebCommand.h"
#include "platform/core/Url.h"
#include "platform/geo/Location.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "platform/outside/WeChat.h"
#include "app/pad/RLPadUserViewController.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// A trip read with the app's reader: the seeded values, not the reader's defaults.
void expectSeededTrip(const OstraTrip& trip) {
    EXPECT_NE(trip.travelId, 0u);
    EXPECT_TRUE(trip.name() && !trip.name()->empty());
    ASSERT_TRUE(trip.userInfo);
    EXPECT_NE(trip.userInfo->userId, 0u);
    EXPECT_FALSE(trip.userInfo->userName.empty());
    EXPECT_TRUE(trip.userInfo->avatar_m.has_value());
    EXPECT_TRUE(trip.coverUrl.has_value());
    EXPECT_FALSE(trip.countries.empty());
    EXPECT_FALSE(trip.cities.empty());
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
    EXPECT_TRUE(geo::CoordinateIsValid(wp.coordinate()));
    EXPECT_TRUE(geo::CoordinateIsValid(wp.realCoordinate()));
    EXPECT_FALSE(wp.city.value_or("").empty());
    EXPECT_FALSE(wp.countryCode.value_or("").empty());
    ASSERT_TRUE(wp.userInfo);
    EXPECT_NE(wp.userInfo->userId, 0u);
    if (wp.hasPhoto()) {
        EXPECT_TRUE(wp.image_m.has_value());
        EXPECT_TRUE(wp.image_s.has_value());
        EXPECT_NE(wp.imageSize.height, 218.0f) << "photo_info was not read";
    } else {
        EXPECT_FALSE(wp.note.value_or("").empty());
    }
}

void expectSeededUser(const OstraUserInfo& user, bool full) {
    EXPECT_NE(user.userId, 0u);
    EXPECT_FALSE(user.userName.empty());
    EXPECT_TRUE(user.avatar_s && user.avatar_m && user.avatar_l);
    if (!full) return;
    EXPECT_FALSE(user.bio.empty());
    EXPECT_TRUE(user.cover.has_value());
    EXPECT_GT(user.tripsCount, 0);
    EXPECT_NE(user.mileage, "0");
    EXPECT_FALSE(user.passports.empty());
    EXPECT_GT(user.fanCount + user.followingCount, 0);
}

}  // namespace

std::vector<ContractCase> readCases() {
    std::vector<ContractCase> c;
    auto add = [&c](std::string method, std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<void(const http::Response&, Seeds&)> read, bool signedIn = true) {
        c.push_back({std::move(method), std::move(pattern), std::move(path), nullptr, std::move(read), signedIn, nullptr});
    };

    add("GET", "trips/hot/", [](Seeds&) { return "trips/hot/?start=0&count=19&is_ipad=1"; },
        [](const http::Response& r, Seeds&) {
            const Json trips = core::arrayValue(jsonOf(r), "trips");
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
            EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
            if (types.size() != 8) return;
            const auto& f = *page.features;
            auto carousel = f[0].items.at(0).object<RLFeaturedCarousel>();
            ASSERT_TRUE(carousel);
            ASSERT_EQ(carousel->banners.size(), 3u);
            for (const auto& b : carousel->banners) {
                EXPECT_TRUE(b->bannerImageUrl.has_value());
                EXPECT_NE(b->bannerURLText.value_or("").find("/pages/campaign/"), std::string::npos);
            }
            ASSERT_EQ(f[1].items.size(), 4u);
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
            int seckill = 0;
            for (const auto& item : f[3].items) {
                auto product = item.object<RLProduct>();
                ASSERT_TRUE(product);
                seckill += product->isSeckill;
                EXPECT_TRUE(product->coverUrl.has_value());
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
            EXPECT_TRUE(f[7].items.empty());
            EXPECT_FALSE(f[7].rawData.empty());
            ASSERT_TRUE(page.ranks.is_array());
            ASSERT_EQ(page.ranks.size(), 2u);
            EXPECT_EQ(core::arrayValue(page.ranks[0], "elements").size(), 4u);
            for (const auto& place : core::arrayValue(page.ranks[0], "elements"))
                EXPECT_TRUE(OstraPlace::placeFromDict(&place));
            EXPECT_EQ(core::arrayValue(page.ranks[1], "elements").size(), 3u);
        }, false);
    add("GET", "featured/photos/", [](Seeds&) { return "featured/photos/?start=36"; },
        [](const http::Response& r, Seeds&) {
            // The last page of 45: 9 photos and no further page.
            const RLFeaturedPhotosPage page = RLFeaturedList::readPhotos({}, jsonOf(r));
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
            EXPECT_EQ(home.destinations[0].places.size(), 8u);
            EXPECT_FALSE(home.destinations[0].more);
            EXPECT_EQ(home.destinations[1].places.size(), 6u);
            EXPECT_TRUE(home.destinations[1].more);
            EXPECT_EQ(home.destinations[1].index, "cities");
            EXPECT_EQ(home.destinations[2].places.size(), 6u);
            for (const auto& place : home.destinations[2].places) EXPECT_TRUE(place->isPOI());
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
            ASSERT_EQ(places.size(), 48u);
            for (const auto& place : places) EXPECT_EQ(place->placeType(), 3);
        }, false);
    // The destination search, read as its screen reads it: places first,
    // then trips, 20 a page.
    add("GET", "search/", [](Seeds&) { return "search/?key=a&start=0&count=20&source=search"; },
        [](const http::Response& r, Seeds&) {
            auto screen = RLDestinationSearchViewController::initWithDefaultView();
            screen->readAnswer(jsonOf(r));
            ASSERT_TRUE(screen->placeResult && screen->tripResult);
            EXPECT_EQ(screen->placeResult->size() + screen->tripResult->size(), 20u);
            EXPECT_EQ(screen->received, 20u);
            EXPECT_TRUE(screen->more);
            for (const auto& place : *screen->placeResult) EXPECT_FALSE(place->name.empty());
        }, false);
    add("GET", "trips/{id}/waypoints/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/waypoints/"; },
        [](const http::Response& r, Seeds&) {
            auto trip = std::make_shared<OstraTrip>();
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
            EXPECT_GE(photos, 20);
            EXPECT_GT(trip->hotelsCount, 0);
            EXPECT_GT(trip->duration(), 0);
        }, false);
    add("GET", "trips/{id}/waypoints/{id}/",
        [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/waypoints/" + id(s.waypoint) + "/"; },
        [](const http::Response& r, Seeds& s) {
            auto wp = OstraWaypoint::waypointFromDict(jsonOf(r));
            expectSeededWaypoint(*wp);
            EXPECT_EQ(wp->remoteId, s.waypoint);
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
            trip->setTrackpointsWithJSON(core::arrayValue(jsonOf(r), "trackpoints"));
            ASSERT_GE(trip->trackpoints.size(), 100u);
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
            const Json& countries = core::arrayValue(a, "countries");
            ASSERT_FALSE(countries.empty());
            for (const Json& c : countries) {
                auto place = OstraPlace::placeFromDict(c);
                ASSERT_TRUE(place);
                EXPECT_EQ(place->placeType(), 1);
                // Its flag for the pages' round badge: a picture the stand-in serves.
                ASSERT_TRUE(place->iconUrl) << c.dump();
                const std::string url = place->iconUrl->absoluteString();
                const std::string base = s.api->baseUrl() + "/";
                ASSERT_EQ(url.rfind(base, 0), 0u) << url;
                auto flag = s.demo->get(url.substr(base.size()));
                EXPECT_EQ(flag.statusCode, 200) << url;
                EXPECT_EQ(flag.header("Content-Type").value_or(""), "image/png") << url;
            }
        },
        false);
    add("GET", "trips/{id}/last_modified/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/last_modified/"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            EXPECT_TRUE(RLModelValues::dateFromNumber(core::field(a, "last_modified")).has_value());
            EXPECT_TRUE(RLModelValues::dateFromNumber(core::field(a, "trivial_last_modified")).has_value());
        }, false);
    add("GET", "trips/{id}/comments/",
        [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/comments/?count=2147483647"; },
        [](const http::Response& r, Seeds&) {
            const Json list = core::arrayValue(jsonOf(r), "comments");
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
                   "/replies/?count=2147483647&&recommenders_count=14";
        },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            EXPECT_TRUE(core::hasKey(a, "recommended"));
            EXPECT_TRUE(core::hasKey(a, "comment_count"));
            EXPECT_TRUE(core::hasKey(a, "recommender_count"));
            EXPECT_TRUE(core::field(a, "comments") && core::field(a, "comments")->is_array());
            for (const auto& u : core::arrayValue(a, "recommenders")) expectSeededUser(*OstraUserInfo::userInfoFromDict(u), false);
        }, false);
    add("GET", "trips/{id}/flights/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/flights/"; },
        [](const http::Response& r, Seeds&) {
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_FALSE(items.empty());
            auto fly = OstraFlyInfo::flyFromDict(items[0]);
            EXPECT_NE(fly->remoteId, 0u);
            ASSERT_TRUE(fly->flightInfo);
            EXPECT_EQ(fly->flightInfo->flightNo, "LX189");
            ASSERT_TRUE(fly->flightInfo->departureAirport && fly->flightInfo->arrivalAirport);
            EXPECT_EQ(fly->flightInfo->departureAirport->iata, "PVG");
            EXPECT_EQ(fly->flightInfo->arrivalAirport->iata, "ZRH");
            EXPECT_TRUE(fly->flightInfo->departureAirport->timeZone.has_value());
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
            EXPECT_EQ(stay->price.value_or(""), "180");
            EXPECT_EQ(stay->currency().value_or(""), "CHF");
            EXPECT_LT(stay->checkinDate(), stay->checkoutDate());
        }, false);
    add("GET", "trips/{id}/schedule/", [](Seeds& s) { return "trips/" + id(s.finishedTrip) + "/schedule/"; },
        [](const http::Response& r, Seeds&) {
            OstraTrip trip;
            trip.setItineraryWithJSON(jsonOf(r));
            ASSERT_GE(trip.itineraries.size(), 5u);
            const auto& first = *trip.itineraries.front();
            EXPECT_EQ(first.dayIndex, 1);
            ASSERT_EQ(first.flights.size(), 1u);
            EXPECT_EQ(first.flights[0]->flightInfo->flightNo, "LX189");
            EXPECT_TRUE(first.flights[0]->serverParseSucceed());
            bool placeWithPois = false, pricedStay = false, staysAlone = false, stopovers = false, unknown = false;
            for (const auto& day : trip.itineraries) {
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
                staysAlone = staysAlone || (day->places.empty() && !day->unlocatedSleeps.empty());
                for (const auto& fly : day->flights) {
                    stopovers = stopovers || fly->generatedPath().size() == 3;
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
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
            EXPECT_NE(r.bodyText().find("Swiss rails and lakes"), std::string::npos);
        }, false);

    // --- users -----------------------------------------------------------------------
    add(
        "GET", "users/search/", [](Seeds&) { return "users/search/?q=DEM&start=0"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            ASSERT_FALSE(core::arrayValue(answer, "users").empty()) << r.bodyText();
            auto user = OstraUserInfo::userInfoFromDict(core::arrayValue(answer, "users")[0]);
            EXPECT_NE(user->userId, 0u);
            EXPECT_GE(core::intValue(answer, "user_count"), 1);
        });
    add(
        "GET", "accounts/temp_auth_token/", [](Seeds&) { return "accounts/temp_auth_token/"; },
        [](const http::Response& r, Seeds&) { EXPECT_FALSE(core::stringValue(jsonOf(r), "token").empty()); });
    add("GET", "users/{id}/", [](Seeds&) { return "users/2/"; },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(jsonOf(r));
            expectSeededUser(*user, true);
            EXPECT_EQ(user->relation(), 4);  // the demo user's friend
            ASSERT_TRUE(user->experience);
        });
    // Friends on a social network: app users first, then the others, 20 a page after the cursor.
    add("GET", "accounts/recommended_friends/{name}/", [](Seeds&) { return "accounts/recommended_friends/sina/"; },
        [](const http::Response& r, Seeds& s) {
            const Json answer = jsonOf(r);
            const Json& items = core::arrayValue(answer, "items");
            ASSERT_EQ(items.size(), 20u) << r.bodyText();
            // The users with trips (content type 0) first, then people without an account.
            size_t appUsers = 0;
            while (appUsers < items.size() && core::intValue(items[appUsers], "content_type") == 0) ++appUsers;
            EXPECT_GE(appUsers, 7u);
            ASSERT_LT(appUsers, items.size());
            for (size_t i = appUsers; i < items.size(); ++i) EXPECT_EQ(core::intValue(items[i], "content_type"), 1) << i;
            auto user = OstraUserInfo::userInfoFromDict(core::objectValue(items[0], "user"));
            EXPECT_NE(user->userId, 0u);
            const std::string cursor = core::stringValue(answer, "next_start_openid");
            ASSERT_FALSE(cursor.empty());
            size_t total = items.size();
            for (std::string next = cursor; !next.empty();) {
                const Json page = jsonOf(s.demo->get("accounts/recommended_friends/sina/?start_openid=" + next));
                total += core::arrayValue(page, "items").size();
                next = core::stringValue(page, "next_start_openid");
            }
            EXPECT_EQ(total, appUsers + 38u) << "the app users and 38 others";
            const Json searched = jsonOf(s.demo->get("accounts/recommended_friends/sina/?query=mika"));
            ASSERT_EQ(core::arrayValue(searched, "items").size(), 1u);
            EXPECT_TRUE(core::isMissing(core::field(searched, "next_start_openid")));
            const Json tencent = jsonOf(s.demo->get("accounts/recommended_friends/tencent/?guide=1"));
            EXPECT_TRUE(core::arrayValue(tencent, "items").empty());
        });
    // The guide's travellers, with their latest trips, and some without a trip.
    add("GET", "accounts/recommended_users/guide/", [](Seeds&) { return "accounts/recommended_users/guide/"; },
        [](const http::Response& r, Seeds&) {
            bool withTrip = false, none = false;
            const Json answer = jsonOf(r);  // held: the loop reads into it
            for (const auto& item : core::arrayValue(answer, "items")) {
                const Json* trip = core::field(item, "latest_trip");
                if (!trip) none = true;
                else withTrip = withTrip || OstraTrip::travelInfoFromDict(*trip)->travelId != 0;
            }
            EXPECT_TRUE(withTrip);
            EXPECT_TRUE(none);
        });
    // The profile page's answer: the full user with its level, and every trip at once.
    add("GET", "users/{id}/v2/", [](Seeds&) { return "users/1/v2/"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            auto user = OstraUserInfo::userInfoFromDict(core::objectValue(answer, "user_info"));
            expectSeededUser(*user, true);
            ASSERT_TRUE(user->experience);
            EXPECT_GT(user->experience->levelInfo->levelValue, 0);
            EXPECT_TRUE(user->experience->levelInfo->levelName.has_value());
            const Json& trips = core::arrayValue(answer, "trips");
            EXPECT_EQ(trips.size(), 7u) << "demo's trips, its friends-only and private ones too";
            for (const auto& trip : trips) expectSeededTrip(*OstraTrip::travelInfoFromDict(trip));
        });
    add("GET", "users/{id}/v2/", [](Seeds&) { return "users/3/v2/"; },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(core::objectValue(jsonOf(r), "user_info"));
            EXPECT_TRUE(user->isVerified());
            EXPECT_EQ(user->verifiedTitle, "Travel writer");
        });
    // The tablet's profile: the same pins under "places", and the signed-in
    // user's unread count, read as the user page reads them.
    add("GET", "users/{id}/", [](Seeds&) { return "users/1/?is_ipad=1"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const Json items = core::arrayValue(core::objectValue(answer, "places"), "items");
            ASSERT_GE(items.size(), 5u) << r.bodyText();
            EXPECT_EQ(paduser::pinCoordinates(&items).size(), items.size()) << "every pin is [longitude, latitude]";
            EXPECT_TRUE(answer.contains("notifications_count"));
            EXPECT_GE(core::intValue(answer, "notifications_count"), 1);
        });
    add("GET", "users/{id}/", [](Seeds&) { return "users/2/?is_ipad=1"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            EXPECT_TRUE(core::objectValue(answer, "places").contains("items"));
            EXPECT_FALSE(answer.contains("notifications_count")) << "only for the signed-in user";
        });
    add("GET", "users/{id}/places/", [](Seeds&) { return "users/1/places/"; },
        [](const http::Response& r, Seeds&) {
            // The map pins of the second profile layout: [longitude, latitude].
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_GE(items.size(), 5u);
            for (const auto& item : items) {
                ASSERT_TRUE(item.is_array() && item.size() == 2 && item[0].is_number() && item[1].is_number())
                    << item.dump();
                EXPECT_TRUE(geo::CoordinateIsValid({item[1].get<double>(), item[0].get<double>()})) << item.dump();
            }
        });
    // The places map: every waypoint of the demo user's trips around the
    // whole world, in five countries, then those of one region.
    add("GET", "users/{id}/places/", [](Seeds&) { return "users/1/places/?point=0,0&radius=20100000&detail=1"; },
        [](const http::Response& r, Seeds& s) {
            const auto pins = OstraMapShowViewController::annotationsWithPlaces(jsonOf(r));
            EXPECT_EQ(pins.size(), core::arrayValue(jsonOf(r), "items").size()) << "every row reads";
            ASSERT_GE(pins.size(), 200u);
            std::set<uint64_t> trips;
            int photos = 0, texts = 0;
            for (const auto& pin : pins) {
                const auto& w = pin->waypoint();
                EXPECT_NE(w->remoteId, 0u);
                trips.insert(w->travelId);
                EXPECT_TRUE(geo::CoordinateIsValid(w->coordinate()));
                EXPECT_TRUE(geo::CoordinateIsValid(w->realCoordinate()));
                if (w->image_s) {
                    ++photos;
                    EXPECT_TRUE(w->image_s->absoluteString().starts_with(s.api->baseUrl() + "/media/"));
                } else {
                    ++texts;
                    EXPECT_FALSE(w->note.value_or("").empty());
                }
            }
            EXPECT_EQ(trips.size(), 7u) << "the demo's own trips, whatever their privacy";
            EXPECT_TRUE(trips.count(s.finishedTrip));
            EXPECT_GT(photos, 150);
            EXPECT_GT(texts, 20);
        });
    add("GET", "users/{id}/places/", [](Seeds&) { return "users/1/places/?point=7.9,46.7&radius=150000&detail=1"; },
        [](const http::Response& r, Seeds& s) {
            const auto pins = OstraMapShowViewController::annotationsWithPlaces(jsonOf(r));
            ASSERT_GE(pins.size(), 20u);
            // The demo's Swiss trips: the public one and its friends-only and private ones.
            std::set<uint64_t> swissTrips = {s.finishedTrip};
            const Json mine = jsonOf(s.demo->get("users/1/trips/"));
            for (const auto& t : core::arrayValue(mine, "trips"))
                if (core::intValue(t, "privacy") != 0) swissTrips.insert(core::idValue(t, "id"));
            for (const auto& pin : pins) {
                EXPECT_TRUE(swissTrips.count(pin->waypoint()->travelId)) << "only the Swiss trips lie within";
                EXPECT_LT(geo::distanceBetween(pin->coordinate(), {46.7, 7.9}), 150000);
            }
        });
    // A user's lists, as the user pages read them.
    add(
        "GET", "users/{id}/recommendations/", [](Seeds&) { return "users/2/recommendations/?start=0"; },
        [](const http::Response& r, Seeds&) {
            const Json trips = core::arrayValue(jsonOf(r), "recommendations");
            ASSERT_FALSE(trips.empty()) << r.bodyText();
            for (const auto& t : trips) expectSeededTrip(*OstraTrip::travelInfoFromDict(t));
            EXPECT_EQ(core::intValue(jsonOf(r), "recommendation_count"), static_cast<int64_t>(trips.size()));
        });
    add(
        "GET", "users/{id}/photos/liked/", [](Seeds&) { return "users/2/photos/liked/"; },
        [](const http::Response& r, Seeds&) {
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_FALSE(items.empty()) << r.bodyText();
            for (const auto& item : items) {
                auto waypoint = OstraWaypoint::waypointFromDict(item);
                EXPECT_NE(waypoint->remoteId, 0u);
                EXPECT_NE(waypoint->travelId, 0u);
            }
            EXPECT_GT(core::doubleValue(jsonOf(r), "last_modified"), 0);
        });
    add(
        "GET", "users/{id}/wish_to_go/", [](Seeds&) { return "users/1/wish_to_go/?start=0"; },
        [](const http::Response& r, Seeds&) {
            // The demo's 25 wished places: two pages.
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_EQ(items.size(), 20u) << r.bodyText();
            for (const auto& item : items) {
                auto place = OstraPlace::placeFromDict(&item);
                ASSERT_TRUE(place);
                EXPECT_FALSE(place->name.empty());
            }
            EXPECT_TRUE(core::boolValue(jsonOf(r), "more"));
        });
    add(
        "GET", "users/{id}/followings/", [](Seeds&) { return "users/1/followings/?start=0"; },
        [](const http::Response& r, Seeds&) {
            // The seeded 7 followings, in one page.
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_EQ(items.size(), 7u) << r.bodyText();
            EXPECT_FALSE(core::boolValue(jsonOf(r), "more"));
            for (const auto& item : items) expectSeededUser(*OstraUserInfo::userInfoFromDict(item), false);
        });
    add(
        "GET", "users/{id}/followers/", [](Seeds&) { return "users/1/followers/?start=20"; },
        [](const http::Response& r, Seeds&) {
            // The second page of the seeded 43 followers; a third one follows.
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_EQ(items.size(), 20u) << r.bodyText();
            EXPECT_TRUE(core::boolValue(jsonOf(r), "more"));
            for (const auto& item : items) expectSeededUser(*OstraUserInfo::userInfoFromDict(item), false);
        });
    add(
        "GET", "users/{id}/achievement/", [](Seeds&) { return "users/1/achievement/"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            auto user = std::make_shared<OstraUserInfo>();
            user->fillPassports(core::arrayValue(answer, "passports"));
            user->fillMileage(core::field(answer, "mileage"));
            EXPECT_EQ(user->passports.size(), 7u) << r.bodyText();
            EXPECT_FALSE(user->passports[0]->name.empty());
            EXPECT_GT(core::doubleValue(answer, "mileage"), 10000);
            EXPECT_EQ(core::intValue(answer, "countries_count"), 7);
            EXPECT_EQ(core::arrayValue(answer, "country_names").size(), 7u);
            EXPECT_EQ(core::arrayValue(answer, "city_names").size(),
                      static_cast<size_t>(core::intValue(answer, "cities_count")));
            EXPECT_GE(core::intValue(answer, "wish_count"), 1);
            EXPECT_TRUE(core::field(answer, "first_trip") && core::field(answer, "first_trip")->is_number());
            EXPECT_GE(core::intValue(core::objectValue(answer, "level"), "value"), 1);
            EXPECT_FALSE(core::stringValue(core::objectValue(answer, "level"), "name").empty());
            for (const char* kind : {"been", "wish"}) {
                const Json& pins = core::arrayValue(core::objectValue(answer, "map_pin_points"), kind);
                EXPECT_FALSE(pins.empty()) << kind;
                for (const auto& pin : pins)
                    EXPECT_TRUE(pin.is_array() && pin.size() == 2 &&
                                geo::CoordinateIsValid({pin[0].get<double>(), pin[1].get<double>()}))
                        << pin.dump();
            }
            for (const char* tile : {"title", "level", "points"}) {
                const Json& info = core::objectValue(core::objectValue(answer, "other_info"), tile);
                EXPECT_FALSE(core::stringValue(info, "display_text").empty()) << tile;
                EXPECT_TRUE(core::Url::fromString(core::stringValue(info, "url"))) << tile;
            }
        });
    add(
        "GET", "users/{id}/achievement/", [](Seeds&) { return "users/10/achievement/"; },
        [](const http::Response& r, Seeds&) {
            // A user without trips: no stamps, no pins, no first trip.
            const Json answer = jsonOf(r);
            EXPECT_TRUE(core::arrayValue(answer, "passports").empty()) << r.bodyText();
            EXPECT_TRUE(core::arrayValue(core::objectValue(answer, "map_pin_points"), "been").empty());
            EXPECT_FALSE(core::field(answer, "first_trip"));
            EXPECT_FALSE(core::field(answer, "title"));
        });
    add(
        "GET", "users/{id}/achievement/", [](Seeds&) { return "users/3/achievement/"; },
        [](const http::Response& r, Seeds&) {
            // The verified writer's title.
            EXPECT_EQ(core::stringValue(core::objectValue(jsonOf(r), "title"), "name"), "Travel writer") << r.bodyText();
        });
    add(
        "GET", "users/{id}/tips/", [](Seeds&) { return "users/1/tips/?start=20"; },
        [](const http::Response& r, Seeds&) {
            const Json tips = core::arrayValue(jsonOf(r), "tips");
            ASSERT_FALSE(tips.empty()) << r.bodyText();
            for (const auto& t : tips) {
                auto review = RLReview::createWithData(t);
                EXPECT_NE(review->remoteId, 0u);
                EXPECT_FALSE(review->text.value_or("").empty());
                ASSERT_TRUE(review->user);
                EXPECT_EQ(review->user->userId, 1u);
            }
            const Json answer = jsonOf(r);
            EXPECT_TRUE(answer.contains("next_start") && answer["next_start"].is_null()) << "the last page";
        });
    add("GET", "users/{id}/trips/", [](Seeds&) { return "users/1/trips/"; },
        [](const http::Response& r, Seeds&) {
            // The demo reads its own trips, friends-only and private ones too.
            const Json trips = core::arrayValue(jsonOf(r), "trips");
            ASSERT_EQ(trips.size(), 7u);
            EXPECT_EQ(core::intValue(jsonOf(r), "trip_count"), 7);
            for (const auto& t : trips) expectSeededTrip(*OstraTrip::travelInfoFromDict(t));
        });

    // --- the signed-in user's own --------------------------------------------------------
    add("GET", "accounts/trips/resumable/", [](Seeds&) { return "accounts/trips/resumable/"; },
        [](const http::Response& r, Seeds& s) {
            Json a = jsonOf(r);
            EXPECT_EQ(core::idValue(a, "trip_id"), s.openTrip);
            EXPECT_FALSE(core::stringValue(a, "name").empty());
        });
    add("GET", "accounts/trips/resumable/{id}/", [](Seeds& s) { return "accounts/trips/resumable/" + id(s.openTrip) + "/"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            // The parts the resumed trip is built from, each with its reader.
            auto trip = OstraTrip::travelInfoFromDict(core::field(a, "waypoints"));
            ASSERT_TRUE(trip);
            expectSeededTrip(*trip);
            EXPECT_FALSE(trip->endDate.has_value());
            EXPECT_GE(trip->points.size(), 20u);
            trip->setTrackpointsWithJSON(core::arrayValue(core::objectValue(a, "trackpoints"), "trackpoints"));
            EXPECT_GT(trip->trackpoints.size(), trip->points.size());
            EXPECT_TRUE(core::arrayValue(core::objectValue(a, "flights"), "items").is_array());
            EXPECT_TRUE(core::arrayValue(core::objectValue(a, "hotels"), "items").is_array());
        });
    add("GET", "accounts/check_sync/", [](Seeds&) { return "accounts/check_sync/"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            for (const char* net : {"sina", "tencent", "qq"}) EXPECT_TRUE(a.contains(net)) << net;
        });
    // The push switches as the settings screen reads them: demo has six on, no "end_trip".
    add("GET", "accounts/push_notifications/", [](Seeds&) { return "accounts/push_notifications/"; },
        [](const http::Response& r, Seeds&) {
            const Json a = jsonOf(r);
            int on = 0;
            for (const char* key : OstraNotificationManageViewController::kKeys) on += core::boolValue(a, key);
            EXPECT_EQ(on, 6);
            EXPECT_FALSE(a.contains("end_trip"));
        });
    add("GET", "accounts/change_password/", [](Seeds&) { return "accounts/change_password/"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const Json* usable = core::field(answer, "has_usable_password");
            ASSERT_TRUE(usable && usable->is_boolean());
            EXPECT_TRUE(usable->get<bool>());
        });
    add("GET", "payment/{name}/params/", [](Seeds&) { return "payment/wxpay/params/?oid=RL201412050001"; },
        [](const http::Response& r, Seeds&) {
            auto req = RLWeChatPayment::payRequestFrom(jsonOf(r));
            ASSERT_TRUE(req) << r.bodyText();
            EXPECT_FALSE(req->prepayId.empty());
            EXPECT_FALSE(req->sign.empty());
            EXPECT_GT(req->timeStamp, 0u);
        });
    // The order centre: each seeded order is a payment command of the browser.
    add("GET", "orders/", [](Seeds&) { return "orders/"; },
        [](const http::Response& r, Seeds&) {
            const std::string page = r.bodyText();
            std::vector<std::string> orders;
            for (auto at = page.find("app:transaction:"); at != std::string::npos; at = page.find("app:transaction:", at + 1)) {
                auto command = RLWebCommand::parse(page.substr(at, page.find('"', at) - at));
                EXPECT_EQ(command.kind, RLWebCommandKind::Transaction);
                EXPECT_EQ(RLTransaction(command.parts[3], command.parts[2]).payMethod, RLPayMethod::WxPay);
                orders.push_back(command.parts[3]);
            }
            EXPECT_EQ(orders, (std::vector<std::string>{"RL201412050001", "RL201412110002"}));
        });
    add("GET", "featured_apps/", [](Seeds&) { return "featured_apps/?src=app"; },
        [](const http::Response& r, Seeds&) {
            const std::string page = r.bodyText();
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
            size_t apps = 0;
            for (auto at = page.find("class=\"item\""); at != std::string::npos; at = page.find("class=\"item\"", at + 1)) ++apps;
            EXPECT_EQ(apps, 3u);
        }, false);
    add("GET", "accounts/share_to_sns/log/", [](Seeds&) { return "accounts/share_to_sns/log/"; },
        [](const http::Response& r, Seeds&) { EXPECT_TRUE(core::arrayValue(jsonOf(r), "shares").is_array()); });
    add("GET", "trips/{id}/private_url/",
        [](Seeds& s) {
            // The demo's friends-only trip.
            const Json mine = jsonOf(s.demo->get("users/1/trips/"));
            for (const auto& trip : core::arrayValue(mine, "trips"))
                if (core::intValue(trip, "privacy") == 1) return "trips/" + std::to_string(core::idValue(trip, "id")) + "/private_url/";
            return std::string("trips/0/private_url/");
        },
        [](const http::Response& r, Seeds&) {
            EXPECT_NE(core::stringValue(jsonOf(r), "url").find("?user=1&key="), std::string::npos) << r.bodyText();
        });
    add("GET", "accounts/notifications/v2/count/", [](Seeds&) { return "accounts/notifications/v2/count/"; },
        [](const http::Response& r, Seeds&) { EXPECT_GT(core::idValue(jsonOf(r), "notification_count"), 0u); });
    add("GET", "accounts/notifications/v2/", [](Seeds&) { return "accounts/notifications/v2/?start=0&with_counts=1"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            const Json& list = core::arrayValue(a, "notifications");
            ASSERT_FALSE(list.empty());
            for (const auto& n : list) {
                EXPECT_NE(core::idValue(n, "id"), 0u);
                EXPECT_GT(core::intValue(n, "type"), 0);
                EXPECT_TRUE(RLModelValues::dateFromNumber(core::field(n, "date_added")).has_value());
                expectSeededUser(*OstraUserInfo::userInfoFromDict(core::field(n, "from_user")), false);
                if (const Json* trip = core::field(n, "trip")) {
                    EXPECT_NE(OstraTrip::travelInfoFromDict(trip)->travelId, 0u);
                }
            }
            const Json& counts = core::objectValue(a, "counts");
            EXPECT_GT(core::intValue(counts, "all"), 0);
            EXPECT_TRUE(core::hasKey(a, "more"));
        });
    add("GET", "accounts/notifications/{id}/", [](Seeds& s) { return "accounts/notifications/" + id(s.notification) + "/"; },
        [](const http::Response& r, Seeds& s) {
            Json a = jsonOf(r);
            EXPECT_EQ(core::idValue(a, "id"), s.notification);
            expectSeededUser(*OstraUserInfo::userInfoFromDict(core::field(a, "from_user")), false);
            // What the root screen reads when it opens a notification by id.
            auto n = OstraNotificationInfo::notificationFromDict(a);
            EXPECT_EQ(n->notificationId, s.notification);
            EXPECT_GT(n->type, 0);
            EXPECT_LE(n->type, OstraNotificationInfo::kLastKnownType);
            EXPECT_NE(n->fromUser->userId, 0u);
        });
    add("GET", "accounts/notifications/users/{id}/", [](Seeds&) { return "accounts/notifications/users/2/?start=0"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            const Json& list = core::arrayValue(a, "notifications");
            ASSERT_EQ(list.size(), 20u) << "demo has 25 from mika, 20 a page";
            EXPECT_TRUE(core::boolValue(a, "more"));
            for (const auto& item : list) {
                auto n = OstraNotificationInfo::notificationFromDict(item);
                ASSERT_TRUE(n->fromUser);
                EXPECT_EQ(n->fromUser->userId, 2u);
            }
        });
    add("GET", "accounts/notifications/history/group/", [](Seeds&) { return "accounts/notifications/history/group/?start=20"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            const Json& items = core::arrayValue(a, "items");
            ASSERT_EQ(items.size(), 5u) << "25 groups, 20 a page";
            EXPECT_FALSE(core::boolValue(a, "more"));
            for (const auto& item : items) {
                auto group = OstraHistoryNotification::historyNotificationFromDict(item);
                ASSERT_TRUE(group->fromUser);
                expectSeededUser(*group->fromUser, false);
                EXPECT_GT(group->type, 0);
                EXPECT_TRUE(group->date.has_value());
            }
        });
    add("GET", "message/{id}", [](Seeds&) { return "message/2?count=20"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            auto result = OstraMessage::resultForAnswer(Json{{"user_id", 2}}, {}, a);
            ASSERT_FALSE(result.messages.empty());
            EXPECT_FALSE(result.oldest_id.is_null());
            expectSeededUser(*OstraUserInfo::userInfoFromDict(result.sender), false);
            for (const auto& item : core::arrayValue(a, "items")) {
                auto m = OstraMessage::messageFromDict(item);
                EXPECT_NE(m->remoteId, 0u);
                EXPECT_NE(m->senderId, 0u);
                EXPECT_FALSE(m->content.empty());
                EXPECT_TRUE(m->date.has_value());
            }
        });

    // --- places ------------------------------------------------------------------------------
    add("GET", "destination/place/{type}/{name}/", [](Seeds&) { return "destination/place/1/CH/"; },
        [](const http::Response& r, Seeds&) {
            auto place = OstraPlace::placeDetailFromDict(jsonOf(r));
            ASSERT_TRUE(place);
            EXPECT_EQ(place->code.value_or(""), "CH");
            EXPECT_FALSE(place->name.empty());
            EXPECT_TRUE(geo::CoordinateIsValid(place->coord));
            EXPECT_TRUE(place->coverUrl.has_value());
            ASSERT_TRUE(place->hotPlaceList);
            EXPECT_FALSE(place->hotPlaceList->empty());
            ASSERT_TRUE(place->subItemList);
            EXPECT_GT(place->subItemList->size(), 2u);  // "all" plus the kinds present
        }, false);
    add("GET", "place/pois/{id}/", [](Seeds& s) { return "place/pois/" + id(s.poi) + "/"; },
        [](const http::Response& r, Seeds& s) {
            auto poi = OstraPOI::poiDetailFromDict(jsonOf(r));
            EXPECT_EQ(poi->id, s.poi);
            EXPECT_FALSE(poi->name.empty());
            EXPECT_GT(poi->type, 0);
            EXPECT_GT(poi->rating, 0);
            EXPECT_TRUE(poi->address.has_value());
            EXPECT_TRUE(geo::CoordinateIsValid(poi->coord));
            ASSERT_TRUE(poi->parentPlace);  // its city
            EXPECT_EQ(poi->parentPlace->placeType(), 3);
        }, false);
    add("GET", "maps/api/geocode/json", [](Seeds&) { return "maps/api/geocode/json?latlng=47.0517,8.3075&sensor=true"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            auto names = OstraGeo::namesFromAnswer(&a, OstraGeo::AnswerFor::Waypoint);
            EXPECT_TRUE(names.complete);
            EXPECT_EQ(names.countryCode.value_or(""), "CH");
            EXPECT_EQ(names.countryName.value_or(""), "Switzerland");
            EXPECT_EQ(names.city.value_or(""), "Luzern");
            EXPECT_EQ(names.province.value_or(""), "Lucerne");
        }, false);

    // --- launch, media, pages ------------------------------------------------------------------
    for (const char* path : {"check_version/", "ipad/check_version/"})
        add("GET", path, [path](Seeds&) { return std::string(path) + "?version=1.0"; },
            [](const http::Response& r, Seeds&) {
                Json a = jsonOf(r);
                EXPECT_GT(core::doubleValue(a, "duration"), 0);  // 1.0 is older than the seeded latest
                EXPECT_FALSE(core::stringValue(a, "prompt").empty());
            }, false);
    add("GET", "splash_screen/", [](Seeds&) { return "splash_screen/?size=640x1136"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            EXPECT_TRUE(RLModelValues::urlFromValue(core::field(a, "photo")).has_value());
            EXPECT_GT(core::intValue(a, "time"), 0);
            EXPECT_FALSE(core::stringValue(a, "url").empty());
            EXPECT_FALSE(core::stringValue(a, "name").empty());
        }, false);
    for (const char* path : {"destination/last_modified/", "tp/last_modified/"})
        add("GET", path, [path](Seeds&) { return std::string(path); },
            [](const http::Response& r, Seeds&) {
                auto date = RLModelValues::dateFromNumber(core::field(jsonOf(r), "last_modified"));
                ASSERT_TRUE(date.has_value());
                EXPECT_GT(date->timeIntervalSince1970(), 1.0e9);
            }, false);
    add("GET", "media/{name}", [](Seeds& s) { return "media/" + s.photoName; },
        [](const http::Response& r, Seeds&) {
            auto image = gfx::Image::decode(r.body);
            ASSERT_TRUE(image.ok());
            EXPECT_GT(image->pixelWidth(), 500);
            auto exif = gfx::Exif::read(r.body);
            ASSERT_TRUE(exif.ok());
            EXPECT_TRUE(exif->dateTimeOriginal.has_value());
            EXPECT_TRUE(exif->gps.has_value());
            EXPECT_TRUE(exif->model.has_value());
        }, false);
    add("GET", "accounts/reset_password/", [](Seeds&) { return "accounts/reset_password/"; },
        [](const http::Response& r, Seeds&) {
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
        }, false);
    // Service pages: what the in-app browser reads of them.
    add(
        "GET", "pages/campaign/", [](Seeds&) { return "pages/campaign/"; },
        [](const http::Response& r, Seeds&) {
            std::string page = r.bodyText();
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
            auto at = page.find("app:jump:trip:");
            ASSERT_NE(at, std::string::npos);
            auto command = RLWebCommand::parse(page.substr(at, page.find('"', at) - at));
            EXPECT_EQ(command.kind, RLWebCommandKind::JumpTrip);
            EXPECT_TRUE(idValue::positiveId(command.parts[3]));
            for (const char* needed :
                 {"roamlight_banner_title", "shr_flag", "roamlight_back", "app:follow:2", "app:alert:",
                  "app:jump:place:/destination/place/1/CH/:offlinemap"})
                EXPECT_NE(page.find(needed), std::string::npos) << needed;
        },
        false);
    add(
        "GET", "pages/tours/", [](Seeds&) { return "pages/tours/?days=5"; },
        [](const http::Response& r, Seeds&) {
            EXPECT_NE(r.bodyText().find("_roamlight_header_list"), std::string::npos);
            EXPECT_NE(r.bodyText().find("5 days by the lakes"), std::string::npos);
        },
        false);
    add(
        "GET", "tp/list/", [](Seeds&) { return "tp/list/"; },
        [](const http::Response& r, Seeds&) {
            const std::string page = r.bodyText();
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
            EXPECT_NE(page.find("<title>Travel deals</title>"), std::string::npos);
            // Six products, each opening a tour page of 3, 5 or 8 days.
            size_t links = 0;
            for (size_t at = page.find("href=\"/pages/tours/?days="); at != std::string::npos;
                 at = page.find("href=\"/pages/tours/?days=", at + 1)) {
                const char days = page[at + std::string("href=\"/pages/tours/?days=").size()];
                EXPECT_TRUE(days == '3' || days == '5' || days == '8') << days;
                ++links;
            }
            EXPECT_EQ(links, 6u);
            EXPECT_NE(page.find("app:jump:webview:http"), std::string::npos);
            EXPECT_NE(page.find("/pages/campaign/\">Summer on the lakes"), std::string::npos);
            // The tablet's commands: a trip, a guide and the tour in a page of its own, for each.
            for (const char* command : {"href=\"app:jump:trip:", "href=\"app:jump:user:", "href=\"app:jump:webview:http"}) {
                size_t count = 0;
                for (size_t at = page.find(command); at != std::string::npos; at = page.find(command, at + 1)) ++count;
                // The campaign banner is a page of its own as well.
                EXPECT_EQ(count, std::string(command).find("webview") != std::string::npos ? 7u : 6u) << command;
            }
        },
        false);
    add(
        "GET", "message/ipad/", [](Seeds&) { return "message/ipad/"; },
        [](const http::Response& r, Seeds&) {
            const std::string page = r.bodyText();
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
            // Signed in as demo: the unread count for the app, and rows that open comments or conversations.
            EXPECT_NE(page.find("var roamlight_notification_count = '"), std::string::npos);
            EXPECT_EQ(page.find("roamlight_notification_count = '0'"), std::string::npos);
            EXPECT_NE(page.find("href=\"app:"), std::string::npos);
        },
        true);
    add(
        "GET", "pages/clubs/", [](Seeds&) { return "pages/clubs/"; },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("getClubActivityList"), std::string::npos); },
        false);
    add(
        "GET", "downloads/", [](Seeds&) { return "downloads/"; },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("Roamlight"), std::string::npos); },
        false);
    add(
        "GET", "pages/achievement/{name}/", [](Seeds&) { return "pages/achievement/levels/"; },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("experience"), std::string::npos); },
        false);
    add(
        "GET", "pages/favourites/", [](Seeds&) { return "pages/favourites/"; },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("app:bookmark:state:"), std::string::npos); },
        false);
    add(
        "GET", "u/{id}/bookmarks/topics/", [](Seeds&) { return "u/1/bookmarks/topics/"; },
        [](const http::Response& r, Seeds&) {
            EXPECT_NE(r.bodyText().find("demo"), std::string::npos) << "the user's name";
            EXPECT_NE(r.bodyText().find("/pages/favourites/"), std::string::npos) << "topic links";
        },
        false);
    add("GET", "misc/qiniu_upload_token/", [](Seeds&) { return "misc/qiniu_upload_token/"; },
        [](const http::Response& r, Seeds& s) {
            Json a = jsonOf(r);
            EXPECT_TRUE(core::boolValue(a, "enabled"));
            s.uploadToken = core::stringValue(a, "token");
            EXPECT_FALSE(s.uploadToken.empty());
        });
    return c;
}

}  // namespace standintest
