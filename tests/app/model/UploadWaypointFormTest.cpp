// What the waypoint upload sends: which path, whether the photo goes to the
// upload service or inside the post, every form value, the coordinate
// fallback, when it geocodes first, and how photos are scaled.
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/model/OstraPOI.h"
#include "platform/core/Json.h"
#include "tests/app/model/UploadWaypointTestSupport.h"

namespace {

using namespace uploadtest;

// Each row runs a whole upload against the test server and then reads back the requests it
// received. Every row must end in "succeed": trouble with the token or the upload service never
// fails the waypoint, it only moves the photo into the post.
TEST_F(UploadWaypointTest, PhotoGoesToTheUploadServiceOrInsideThePost) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<OstraWaypoint>()> make;
        std::function<void()> routes;  // changes to the default routes
        const char* path;
        // Counts the request, not its result. The three rows where the service answers badly have
        // this true together with photoInPost, because the photo is tried there first and then
        // sent again inside the post.
        bool uploaded;      // sent to the photo upload service
        bool keyInPost;     // "photo_qn_key" is the uploaded key
        bool photoInPost;   // the "photo" part
        bool deletesPhoto;  // "del_photo" 1
    };
    // keyInPost and photoInPost are never both true in a row: the post either names a stored photo
    // or carries the bytes. Both are false only for the edited text and for the edited photo that
    // did not change.
    std::vector<Case> cases = {
        {"new photo with a token", [&] { return photoWaypoint(); }, [] {}, kAddRoute, true, true, false, false},
        {"new photo not marked changed posts it inline",
         [&] {
             auto w = photoWaypoint();
             // On a new waypoint the cleared mark only skips the upload service; the photo still
             // travels, inside the post. The same cleared mark on an edit sends no photo at all,
             // as the row "edited photo unchanged" shows.
             w->imageUpdate = false;
             return w;
         },
         [] {}, kAddRoute, false, false, true, false},
        {"edited text deletes the photo",
         [&] {
             auto w = textWaypoint();
             // After makeUploaded the waypoint has remote id 55, so the command takes the edit
             // route. An edit without a photo has to tell the server to remove its own, hence
             // "del_photo".
             makeUploaded(w);
             return w;
         },
         [] {}, kEditRoute, false, false, false, true},
        {"edited photo unchanged sends no photo",
         [&] {
             auto w = photoWaypoint();
             makeUploaded(w);
             w->imageUpdate = false;
             return w;
         },
         [] {}, kEditRoute, false, false, false, false},
        {"edited photo changed uploads it",
         [&] {
             auto w = photoWaypoint();
             // Differs from the row above only in imageUpdate, which stays as photoWaypoint left
             // it. That mark alone decides whether an edit sends its photo.
             makeUploaded(w);
             return w;
         },
         [] {}, kEditRoute, true, true, false, false},
        {"disabled token", [&] { return photoWaypoint(); },
         [&] { api.on("GET", kTokenRoute, Reply::json({{"token", "tk"}, {"enabled", false}})); }, kAddRoute, false,
         false, true, false},
        {"empty token", [&] { return photoWaypoint(); },
         [&] { api.on("GET", kTokenRoute, Reply::json({{"token", ""}, {"enabled", true}})); }, kAddRoute, false,
         false, true, false},
        {"refused token request", [&] { return photoWaypoint(); },
         [&] { api.on("GET", kTokenRoute, Reply::withStatus(403, "{\"token\":\"tk\",\"enabled\":true}")); }, kAddRoute,
         false, false, true, false},
        {"broken token answer", [&] { return photoWaypoint(); },
         [&] { api.on("GET", kTokenRoute, Reply::text("<html>", "text/html")); }, kAddRoute, false, false, true, false},
        {"token request dropped", [&] { return photoWaypoint(); },
         [&] { api.on("GET", kTokenRoute, Reply::dropped()); }, kAddRoute, false, false, true, false},
        {"failed photo upload", [&] { return photoWaypoint(); },
         [&] { api.on("POST", kUploadRoute, Reply::withStatus(500, "{}")); }, kAddRoute, true, false, true, false},
        {"upload answer not JSON", [&] { return photoWaypoint(); },
         [&] { api.on("POST", kUploadRoute, Reply::text("stored")); }, kAddRoute, true, false, true, false},
        {"upload answer without the stored key", [&] { return photoWaypoint(); },
         [&] { api.on("POST", kUploadRoute, Reply::json({{"hash", "h"}})); }, kAddRoute, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        recorder->outcomes.clear();
        // Puts back the routes that the row before replaced. It has to come before c.routes(), or
        // the row's own change would be overwritten and the row would test the default answers.
        installDefaultRoutes();
        c.routes();
        auto w = c.make();
        auto cmd = command(w);
        ASSERT_TRUE(run(cmd));
        ASSERT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
        auto sent = post();
        EXPECT_EQ(sent.path, c.path);
        EXPECT_GE(api.requestCount(kTokenRoute), 1u);  // a dropped connection is tried twice
        auto uploads = api.requestsTo(kUploadRoute);
        // An ASSERT, because uploads[0] is read below and must exist when the row expects an
        // upload.
        ASSERT_EQ(uploads.size(), c.uploaded ? 1u : 0u);
        if (c.uploaded) {
            EXPECT_EQ(uploads[0].formValue("token"), std::optional<std::string>("tk"));
            ASSERT_NE(uploads[0].part("file"), nullptr);
        }
        if (c.keyInPost) {
            auto key = sent.formValue("photo_qn_key");
            ASSERT_TRUE(key.has_value());
            // The key in the post must equal the key the file was stored under; with a different
            // one the post would point at a photo the upload service does not hold.
            EXPECT_EQ(key, uploads[0].formValue("key"));
            // rfind with position 0 can match only at the start, so a result of 0 means the key
            // begins with "photo_d_".
            EXPECT_EQ(key->rfind("photo_d_", 0), 0u);
            EXPECT_EQ(key->substr(key->size() - 4), ".jpg");
        } else {
            // Also covers the rows where an upload was tried and not confirmed: no key may be sent
            // then, since nothing proves that a file is stored under it.
            EXPECT_EQ(sent.formValue("photo_qn_key"), std::nullopt);
        }
        const auto* photo = sent.part("photo");
        EXPECT_EQ(photo != nullptr, c.photoInPost);
        if (photo) {
            EXPECT_EQ(photo->contentType, "image/jpeg");
        }
        // formValue gives nullopt for a field that is absent, which is different from an empty
        // one. Rows that keep the photo must not send "del_photo" in any form.
        EXPECT_EQ(sent.formValue("del_photo"), c.deletesPhoto ? std::optional<std::string>("1") : std::nullopt);
        // Whatever way the photo went, the server's id and the sync date are kept.
        EXPECT_EQ(w->remoteId, c.path == std::string(kAddRoute) ? 9001u : 55u);
        // The sync date is the waypoint's last change as it was sent, not the time of the answer.
        // needSyncToServer depends on this to notice edits made during an upload.
        EXPECT_EQ(w->syncDate, std::optional<core::Date>(core::Date(1400000000.5)));
    }
}

// Fills one waypoint with values that are easily damaged on the way into text, then compares each
// form field with its exact expected string.
TEST_F(UploadWaypointTest, FormCarriesEveryValueOfTheWaypoint) {
    auto w = photoWaypoint();
    w->note = "noodles & tea";
    w->syncSina = true;
    w->syncTencent = true;
    w->cover = true;
    w->privacy = 2;
    w->province = "";  // empty names are left out
    auto poi = std::make_shared<OstraPOI>();
    // The largest unsigned 64-bit number. A signed type would turn it negative and a double would
    // round it up to 18446744073709551616, so the exact text below shows that the id stays an
    // unsigned integer throughout.
    poi->id = 18446744073709551615ull;
    poi->verified = true;
    w->setPoi(poi);
    // JSON text has no type for raw bytes, so binary values must be converted before the metadata
    // can be sent. One sits inside an object and one inside an array, so the conversion has to
    // reach into both.
    w->photoMetadata = Json{{"{TIFF}", {{"Model", "Cam"}}},
                            {"{MakerApple}", {{"blob", Json::binary({0x01, 0x02, 0xff})}}},
                            {"thumbs", Json::array({Json::binary({0x00})})}};
    ASSERT_TRUE(run(command(w)));
    auto sent = post();
    EXPECT_EQ(sent.formValue("lon"), std::optional<std::string>("116.4074"));
    EXPECT_EQ(sent.formValue("lat"), std::optional<std::string>("39.9042"));
    // The fractions .25 and .5 are exact in binary, so the dates can be compared as text without
    // rounding.
    EXPECT_EQ(sent.formValue("time"), std::optional<std::string>("1399990000.25"));
    EXPECT_EQ(sent.formValue("timezone"), std::optional<std::string>("Asia/Shanghai"));
    EXPECT_EQ(sent.formValue("last_modified"), std::optional<std::string>("1400000000.5"));
    EXPECT_EQ(sent.formValue("text"), std::optional<std::string>("noodles & tea"));
    // Both services share one field, joined by a comma with sina first. With neither chosen the
    // field is still sent, but empty, as the plain waypoint test shows.
    EXPECT_EQ(sent.formValue("sync"), std::optional<std::string>("sina,tencent"));
    EXPECT_EQ(sent.formValue("cover"), std::optional<std::string>("1"));
    EXPECT_EQ(sent.formValue("privacy"), std::optional<std::string>("2"));
    EXPECT_EQ(sent.formValue("country"), std::optional<std::string>("CN"));
    EXPECT_EQ(sent.formValue("province"), std::nullopt);
    EXPECT_EQ(sent.formValue("city"), std::optional<std::string>("Beijing"));
    EXPECT_EQ(sent.formValue("poi_id"), std::optional<std::string>("18446744073709551615"));
    EXPECT_EQ(sent.formValue("poi_verified"), std::optional<std::string>("1"));
    EXPECT_EQ(sent.formValue("del_photo"), std::nullopt);

    auto exifText = sent.formValue("exif");
    ASSERT_TRUE(exifText.has_value());
    // Parsed rather than compared as text, so the order of the keys and the spacing do not matter.
    auto exif = core::parseJson(*exifText);
    ASSERT_TRUE(exif.ok()) << *exifText;
    // "VERSION" is not in the metadata set above; the upload adds it.
    EXPECT_EQ((*exif)["VERSION"], "IPHONE");
    EXPECT_EQ((*exif)["{TIFF}"]["Model"], "Cam");
    // Base64 of the three bytes 01 02 ff: the 24 bits split into 0, 16, 11 and 63, which are
    // written A, Q, L and /. The single zero byte in "thumbs" becomes "AA==", with padding.
    EXPECT_EQ((*exif)["{MakerApple}"]["blob"], "AQL/");
    EXPECT_EQ((*exif)["thumbs"][0], "AA==");
    // The waypoint's own metadata keeps its bytes.
    EXPECT_TRUE((*w->photoMetadata)["{MakerApple}"]["blob"].is_binary());
}

// An edit sends "last_modified" and the parts it changed, nothing stale
// that another device may have changed since; a new waypoint, and an edit
// whose parts are not known (an archive from before they were kept), send
// every field.
TEST_F(UploadWaypointTest, AnEditSendsOnlyThePartsItChanged) {
    struct Case {
        const char* what;
        bool uploaded;
        // An empty set means that the changed parts are not known, not that nothing changed, so it
        // leads to the full form.
        OstraWaypointFields parts;
        std::set<std::string> fields;
    };
    // The waypoint under test has no photo, so the full form includes "del_photo" and no photo
    // key. The sets are compared for equality: a field too many fails just like one too few.
    const std::set<std::string> every = {"lon",   "lat",   "time",    "timezone", "last_modified", "text",
                                          "exif",  "sync",  "cover",   "privacy",  "country",       "province",
                                          "city",  "poi_id", "poi_verified", "del_photo"};
    // Some parts bring related fields along: Time sends the time zone too, and Place sends the
    // names and the point of interest with the coordinate. The last row marks only Text but is not
    // uploaded yet, so its mark must not narrow the form.
    const std::vector<Case> cases = {
        {"the text", true, OstraWaypointField::Text, {"last_modified", "text"}},
        {"the privacy", true, OstraWaypointField::Privacy, {"last_modified", "privacy"}},
        {"the time", true, OstraWaypointField::Time, {"last_modified", "time", "timezone"}},
        {"the place",
         true,
         OstraWaypointField::Place,
         {"last_modified", "lon", "lat", "country", "province", "city", "poi_id", "poi_verified"}},
        {"the cover and the sharing", true, OstraWaypointField::Cover | OstraWaypointField::Share,
         {"last_modified", "cover", "sync"}},
        {"the photo taken away", true, OstraWaypointField::Photo, {"last_modified", "exif", "del_photo"}},
        {"parts not known", true, {}, every},
        {"a new waypoint", false, OstraWaypointField::Text, every},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        auto w = textWaypoint();
        // Empty names and an absent point of interest are left out of the form, so both are filled
        // in here; otherwise the rows for the place and the full form could not show all their
        // fields.
        w->province = "Beijing";
        auto poi = std::make_shared<OstraPOI>();
        poi->id = 44;
        w->setPoi(poi);
        if (c.uploaded) makeUploaded(w);
        w->markEdited(c.parts);
        ASSERT_TRUE(run(command(w)));
        std::set<std::string> fields;
        // Only the field names count here; the values are checked in the test above.
        for (const auto& [key, value] : post().formFields) fields.insert(key);
        EXPECT_EQ(fields, c.fields);
        EXPECT_TRUE(w->editedFields().empty()) << "nothing waits once the server has it";
    }
}

TEST_F(UploadWaypointTest, PlainWaypointSendsNeitherShareNorPlaceExtras) {
    auto w = textWaypoint();
    w->timezone.reset();
    // With no time zone of its own the waypoint sends the default one. Oslo is chosen so that the
    // value cannot be confused with the waypoint's usual Asia/Shanghai.
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Europe/Oslo"));
    ASSERT_TRUE(run(command(w)));
    auto sent = post();
    // Share, cover and privacy are sent even when unset, as "", "0" and "0", while the point of
    // interest fields are left out entirely.
    EXPECT_EQ(sent.formValue("sync"), std::optional<std::string>(""));
    EXPECT_EQ(sent.formValue("cover"), std::optional<std::string>("0"));
    EXPECT_EQ(sent.formValue("privacy"), std::optional<std::string>("0"));
    EXPECT_EQ(sent.formValue("timezone"), std::optional<std::string>("Europe/Oslo"));
    EXPECT_EQ(sent.formValue("poi_id"), std::nullopt);
    EXPECT_EQ(sent.formValue("poi_verified"), std::nullopt);
    // Without photo metadata only the added version remains. A single key has no order, so the
    // text can be compared directly.
    EXPECT_EQ(sent.formValue("exif"), std::optional<std::string>("{\"VERSION\":\"IPHONE\"}"));
}

TEST_F(UploadWaypointTest, CoordinateFallsBackToThePointOfInterest) {
    struct Case {
        const char* what;
        std::optional<geo::Coordinate> own;  // nullopt: invalid
        std::optional<geo::Coordinate> poi;  // nullopt: no point of interest
        std::optional<std::string> lat, lon;
    };
    // A point of interest can exist without a usable coordinate. That row and the one with no
    // point of interest at all must both leave out lon and lat.
    const geo::Coordinate invalidPoi = geo::kCoordinateInvalid;
    std::vector<Case> cases = {
        {"own coordinate wins", geo::Coordinate{31.25, 121.5}, geo::Coordinate{1, 2}, "31.25", "121.5"},
        {"point of interest stands in", std::nullopt, geo::Coordinate{48.8566, 2.3522}, "48.8566", "2.3522"},
        {"neither: no lon and lat", std::nullopt, invalidPoi, std::nullopt, std::nullopt},
        {"no point of interest: no lon and lat", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        auto w = textWaypoint();
        w->setCoordinate(c.own.value_or(kOstraInvalidCoordinate));
        if (c.poi) {
            auto poi = std::make_shared<OstraPOI>();
            poi->id = 7;
            poi->coord = *c.poi;
            w->setPoi(poi);
        }
        // The choice is checked directly first, then again in the form, so a failure shows whether
        // choosing or sending went wrong. When nothing is usable the result is
        // kOstraInvalidCoordinate, even if the point of interest held geo::kCoordinateInvalid.
        auto expected = ostraUploadWaypointAPICall::getCoorinateFrom(*w);
        if (c.lat)
            EXPECT_TRUE(geo::CoordinateIsValid(expected));
        else
            EXPECT_EQ(expected, kOstraInvalidCoordinate);
        ASSERT_TRUE(run(command(w)));
        auto sent = post();
        EXPECT_EQ(sent.formValue("lat"), c.lat);
        EXPECT_EQ(sent.formValue("lon"), c.lon);
    }
}

TEST_F(UploadWaypointTest, GeocodesOnlyWhenCountryProvinceAndCityAreAllMissing) {
    struct Case {
        const char* what;
        std::optional<std::string> country, province, city;
        bool geocodes;
    };
    // Empty text and the literal "<null>" count as absent. One real name is enough to skip the
    // geocoder: with the city "Lyon" no request is made, although the country is nil and the
    // province empty.
    std::vector<Case> cases = {
        {"all nil", std::nullopt, std::nullopt, std::nullopt, true},
        {"empty and <null>", "", "<null>", "", true},
        {"country known", "FR", std::nullopt, std::nullopt, false},
        {"city known", std::nullopt, "", "Lyon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        auto w = textWaypoint();
        w->countryCode = c.country;
        w->province = c.province;
        w->city = c.city;
        ASSERT_TRUE(run(command(w)));
        EXPECT_EQ(api.requestCount(kGeocodeRoute), c.geocodes ? 1u : 0u);
        auto sent = post();
        if (c.geocodes) {
            EXPECT_EQ(sent.formValue("country"), std::optional<std::string>("CN"));
            EXPECT_EQ(sent.formValue("city"), std::optional<std::string>("Beijing"));
            // The geocoder's answer is written back to the waypoint itself, not just into the
            // form.
            EXPECT_EQ(w->countryName, std::optional<std::string>("China"));
        } else {
            // Names the waypoint had go out unchanged: "FR" is sent as "FR", and the city that row
            // lacks stays out of the form instead of being looked up.
            EXPECT_EQ(sent.formValue("country"), c.country && !c.country->empty() ? c.country : std::nullopt);
            EXPECT_EQ(sent.formValue("city"), c.city && !c.city->empty() ? c.city : std::nullopt);
        }
    }
}

TEST_F(UploadWaypointTest, GeocoderTroubleStillPostsWithoutNames) {
    struct Case {
        const char* what;
        std::function<void(OstraWaypoint&)> prepare;
    };
    std::vector<Case> cases = {
        {"answer without address_components",
         [&](OstraWaypoint&) { api.on("GET", kGeocodeRoute, Reply::json({{"results", {Json{{"types", {"x"}}}}}})); }},
        {"geocoder down", [&](OstraWaypoint&) { api.on("GET", kGeocodeRoute, Reply::withStatus(502)); }},
        {"invalid coordinate", [](OstraWaypoint& w) { w.setCoordinate(kOstraInvalidCoordinate); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        recorder->outcomes.clear();
        // Must run before c.prepare, which replaces the geocoder's route in two of the rows.
        installDefaultRoutes();
        auto w = textWaypoint();
        // All three names have to go: a single one left would skip the geocoder, and the row would
        // pass without testing it.
        w->countryCode.reset();
        w->province.reset();
        w->city.reset();
        c.prepare(*w);
        ASSERT_TRUE(run(command(w)));
        EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
        auto sent = post();
        EXPECT_EQ(sent.formValue("country"), std::nullopt);
        EXPECT_EQ(sent.formValue("city"), std::nullopt);
    }
}

// Only a photo that is higher than wide and wider than 768 is scaled, to height * 768 / width. So
// 2448 x 3264 gives 3264 * 768 / 2448 = 1024, and 1000 x 3000 gives 2304.
TEST(UploadWaypointScaling, PortraitPhotosWiderThan768BecomeWidth768KeepingAspect) {
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
    };
    std::vector<Case> cases = {
        {3264, 2448, 3264, 2448},  // landscape: unscaled
        {2448, 3264, 768, 1024},
        {1000, 3000, 768, 2304},  // tall panorama: not squeezed into 768 x 1024
        {768, 1200, 768, 1200},   // exactly 768 wide: unscaled
        {1600, 1600, 1600, 1600},  // square: unscaled
        {700, 1400, 700, 1400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto scaled = ostraUploadWaypointAPICall::scaleImage(gfx::Image(c.width, c.height));
        EXPECT_EQ(scaled.pixelWidth(), c.expectedWidth);
        EXPECT_EQ(scaled.pixelHeight(), c.expectedHeight);
    }
}

// Follows the scaling through a real upload: 1200 x 1600 must arrive as 768 x 1024, since 1600 *
// 768 / 1200 = 1024.
TEST_F(UploadWaypointTest, UploadedPortraitPhotoIsScaledJpeg) {
    auto w = photoWaypoint(1200, 1600);
    ASSERT_TRUE(run(command(w)));
    auto uploads = api.requestsTo(kUploadRoute);
    ASSERT_EQ(uploads.size(), 1u);
    const auto* file = uploads[0].part("file");
    ASSERT_NE(file, nullptr);
    core::Data bytes(file->bytes.begin(), file->bytes.end());
    // Looks at the bytes themselves, so a wrong format cannot hide behind the content type the
    // part declares.
    ASSERT_EQ(gfx::Image::sniff(bytes.data(), bytes.size()), gfx::ImageFormat::Jpeg);
    auto image = gfx::Image::decode(bytes);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->uprightPixelWidth(), 768);
    EXPECT_EQ(image->uprightPixelHeight(), 1024);
}

}  // namespace
