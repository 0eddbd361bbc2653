// Contract cases of the routes that read places, the launch's small answers,
// media and service pages.
#include <gtest/gtest.h>

#include "app/category/NSNumber+idValue.h"
#include "app/map/OstraGeo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/shell/RLWebCommand.h"
#include "platform/core/Url.h"
#include "platform/geo/Location.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "tests/tools/standin/ContractReadCases.h"

namespace standintest {

// Adds the cases of places, of the small answers asked for at launch, of media and of service
// pages. JSON answers go through the app's readers where the check uses one, while HTML pages are
// searched for the texts, variables and app: commands that have to be in them. Most cases go out
// without a sign-in; the tablet's message page and the upload token are sent with one, and the
// token case also writes to the shared Seeds.
void addPlaceReadCases(std::vector<ContractCase>& c) {
    const ReadCaseAdder add{c};
    // --- places ------------------------------------------------------------------------------
    add("GET", "destination/place/{type}/{name}/", [](Seeds&) { return "destination/place/1/CH/"; },
        [](const http::Response& r, Seeds&) {
            auto place = OstraPlace::placeDetailFromDict(jsonOf(r));
            ASSERT_TRUE(place);
            EXPECT_EQ(place->code.value_or(""), "CH");
            EXPECT_FALSE(place->name.empty());
            EXPECT_TRUE(geo::CoordinateIsValid(place->coord));
            EXPECT_TRUE(place->coverUrl.has_value());
            // The list is optional, so its presence is checked fatally before its size is read; an
            // absent list and an empty one are two separate failures.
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
    // latlng goes latitude first, 47.0517 north and 8.3075 east, unlike the point parameter of
    // users/{id}/places/, which puts the longitude first.
    add("GET", "maps/api/geocode/json", [](Seeds&) { return "maps/api/geocode/json?latlng=47.0517,8.3075&sensor=true"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            auto names = OstraGeo::namesFromAnswer(&a, OstraGeo::AnswerFor::Waypoint);
            EXPECT_TRUE(names.complete);
            EXPECT_EQ(names.countryCode.value_or(""), "CH");
            EXPECT_EQ(names.countryName.value_or(""), "Switzerland");
            // The city and the province are spelled differently, Luzern and Lucerne, so an answer
            // or a reader that swaps the two fails.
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
    // Both routes get a case each with the same check. path is captured by value: it points to a
    // string literal, which outlives the loop, while a reference to the loop variable would dangle
    // by the time the case runs.
    for (const char* path : {"destination/last_modified/", "tp/last_modified/"})
        add("GET", path, [path](Seeds&) { return std::string(path); },
            [](const http::Response& r, Seeds&) {
                auto date = RLModelValues::dateFromNumber(core::field(jsonOf(r), "last_modified"));
                ASSERT_TRUE(date.has_value());
                // The date is compared in seconds since 1970; the limit fails a zero or a small
                // number that would still read as a date.
                EXPECT_GT(date->timeIntervalSince1970(), 1.0e9);
            }, false);
    add("GET", "media/{name}", [](Seeds& s) { return "media/" + s.photoName; },
        [](const http::Response& r, Seeds&) {
            // The same bytes are decoded twice, once for the pixels and once for the metadata. A
            // copy of the photo re-encoded without its Exif block would pass the first part and
            // fail the second, which asks for the time, the position and the camera model.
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
            // substr() throws when it starts at npos, so this check has to stop the case first.
            // The command then runs up to the closing quote: app:jump:trip:12 splits into app,
            // jump, trip and 12, and parts[3] is the trip's id.
            ASSERT_NE(at, std::string::npos);
            auto command = RLWebCommand::parse(page.substr(at, page.find('"', at) - at));
            EXPECT_EQ(command.kind, RLWebCommandKind::JumpTrip);
            EXPECT_TRUE(idValue::positiveId(command.parts[3]));
            // Each text is looked up on its own and printed on failure, so a broken page names
            // what it lost. They are plain substrings, so a new spelling in the page has to be
            // made here too.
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
            // This text depends on the query: days=5 in the path has to show as 5 days on the
            // page.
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
                // Takes the single character after the prefix: for days=5 it is '5'. Should the
                // page end right there, the index equals the length and the const string yields a
                // null character, which fails the check below without reading past the end.
                const char days = page[at + std::string("href=\"/pages/tours/?days=").size()];
                EXPECT_TRUE(days == '3' || days == '5' || days == '8') << days;
                ++links;
            }
            EXPECT_EQ(links, 6u);
            EXPECT_NE(page.find("app:jump:webview:http"), std::string::npos);
            EXPECT_NE(page.find("/pages/campaign/\">Summer on the lakes"), std::string::npos);
            // The tablet's commands: a trip, a guide and the tour in a page of its own, for each.
            for (const char* command : {"href=\"app:jump:trip:", "href=\"app:jump:user:", "href=\"app:jump:webview:http"}) {
                // Counted afresh for each command. Six products give 6 links of a kind; the
                // webview commands come to 7 with the banner's.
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
            // Here not finding the text is the pass: the check above proves that the variable is
            // there, and this one that its value is not 0, so the demo must have unread items.
            EXPECT_EQ(page.find("roamlight_notification_count = '0'"), std::string::npos);
            EXPECT_NE(page.find("href=\"app:"), std::string::npos);
        },
        true);
    // This page and the small ones after it are checked by one or two marker texts each, which
    // show that the right page is served and say little about the rest of it.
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
        "GET", "pages/news/", [](Seeds&) { return "pages/news/"; },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("What changed this month"), std::string::npos); },
        false);
    add(
        "GET", "pages/favourites/", [](Seeds&) { return "pages/favourites/"; },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("app:bookmark:state:"), std::string::npos); },
        false);
    add(
        "GET", "pages/topics/{id}/", [](Seeds&) { return "pages/topics/2/"; },
        [](const http::Response& r, Seeds&) {
            // The id in the path comes back in the page's script, so a page made for another topic
            // fails even if the title text is there.
            EXPECT_NE(r.bodyText().find("var bookmark_topic_id = '2';"), std::string::npos);
            EXPECT_NE(r.bodyText().find("Lake steamers"), std::string::npos);
        },
        false);
    add(
        "GET", "u/{id}/bookmarks/topics/", [](Seeds&) { return "u/1/bookmarks/topics/"; },
        [](const http::Response& r, Seeds&) {
            EXPECT_NE(r.bodyText().find("demo"), std::string::npos) << "the user's name";
            EXPECT_NE(r.bodyText().find("/pages/topics/1/"), std::string::npos) << "topic links";
        },
        false);
    add("GET", "misc/qiniu_upload_token/", [](Seeds&) { return "misc/qiniu_upload_token/"; },
        [](const http::Response& r, Seeds& s) {
            Json a = jsonOf(r);
            EXPECT_TRUE(core::boolValue(a, "enabled"));
            // Kept in Seeds, which is passed by reference, so the token outlives this case and is
            // there for those run after it. It is stored before the check, so an answer without a
            // token leaves an empty one behind.
            s.uploadToken = core::stringValue(a, "token");
            EXPECT_FALSE(s.uploadToken.empty());
        });
}

}  // namespace standintest
