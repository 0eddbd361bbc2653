#pragma once
// The route families of the stand-in. Each function adds its family's
// handlers to the router; the server calls them all, in this order, at start.
// To add an endpoint: put its handler in the family file it belongs to (or a
// new file with a new function listed here and called in Server.cpp), read
// what it needs from Service::store, and build the answer with the shared
// dictionaries so the app's readers see the same shapes everywhere.
#include <cstdint>

#include "platform/core/Json.h"

namespace standin {

class Router;
struct Request;
struct Service;

void addAccountRoutes(Router& router, Service& service);   // sign-in, session, notifications, settings
void addTripRoutes(Router& router, Service& service);      // trip pages, lists, likes, comments
void addSyncRoutes(Router& router, Service& service);      // what the sync service writes
void addDestinationRoutes(Router& router, Service& service);  // the destination home and its lists
void addDestinationListRoutes(Router& router, Service& service);  // a place's cities, around, trips and feeds
void addScheduleRoutes(Router& router, Service& service);  // a trip's itinerary by day
void addPlaceRoutes(Router& router, Service& service);     // places, points of interest, tips
void addPlaceTipRoutes(Router& router, Service& service);  // a place's tips, its been-here and want-to-go users
void addPOIPageRoutes(Router& router, Service& service);  // any place's location and viewport
void addPoiSearchRoutes(Router& router, Service& service);  // place searches, new and changed points
void addPlacePageRoutes(Router& router, Service& service);  // a place's points of interest by kind, paged
void addPeopleRoutes(Router& router, Service& service);    // users, relations, messages
void addUserListRoutes(Router& router, Service& service);  // a user's liked trips and photos, wishes, follows, tips
void addMiscRoutes(Router& router, Service& service);      // version, splash, uploads, media, geocoder
void addSignUpRoutes(Router& router, Service& service);  // sign-up checks, new accounts, avatars
void addSocialSignInRoutes(Router& router, Service& service);  // social networks' web pages, name change
void addPageRoutes(Router& router, Service& service);  // service pages that talk to the app
void addPadPageRoutes(Router& router, Service& service);  // the tablet's notification inbox page
void addFriendRoutes(Router& router, Service& service);  // social-network friends, recommended travellers
void addFeaturedRoutes(Router& router, Service& service);
void addSettingsRoutes(Router& router, Service& service);  // push switches, links, password, orders and payment  // the featured page and its photos
void addRouteMapRoutes(Router& router, Service& service);  // a place's route maps, their parts and map files
void addPlaceSubListRoutes(Router& router, Service& service);  // a place's sub-lists: nearby by category, photos, pages
// The orders of a user, as seeded ("orders" of misc.json: demo has two).
Json ordersOf(Service& service, uint64_t userId);
// The tablet's profile fields ("places", "notifications_count") of a
// users/<id>/ answer asked with "is_ipad" (RoutesPadUser.cpp).
void addPadProfileFields(Service& service, const Request& req, uint64_t user, Json& answer);

}  // namespace standin
