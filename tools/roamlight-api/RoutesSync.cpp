// What the sync service and the trip editors write: trips, track points,
// waypoints with their photos (and the photo upload service they go to
// first), flights, hotel stays and tips.
#include <cmath>

#include "app/map/MarsCoordinate.h"
#include "platform/core/Digest.h"
#include "platform/core/TimeZone.h"
#include "platform/graphics/Exif.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Input.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Handles the writes to trips and what belongs to them, and lists a trip's flights and stays.
// Handlers that change an existing trip or add to it get it from ownTrip, whose result holds
// either the trip or the refusal to send, not both. After a change to waypoints or track they call
// refreshTripContent and then touch, which stamps the trip as changed. Adding and editing a
// waypoint share readWaypointForm, which gathers just the fields to write, and saveWaypoint, which
// applies them under one lock. A photo can be uploaded beforehand with a token and then named by
// its key in the waypoint form.
struct Owned {
    std::optional<Item> trip;
    std::optional<Answer> refusal;
};

// The trip `id` when the signed-in user owns it; otherwise the answer to give.
Owned ownTrip(Service& service, const Request& req, uint64_t id) {
    // The trip stays loaded while the refusal is worked out, because canReadTrip needs it, and is
    // dropped afterwards. A caller that sees no refusal may therefore use the trip without another
    // test.
    Owned o;
    o.trip = service.store.item("trip", id);
    if (!o.trip) o.refusal = Answer::error(404, kErrorNotFound, "No such trip");
    else if (o.trip->owner != req.userId)
        o.refusal = refusedChange(canReadTrip(service, *o.trip, req.userId), "No such trip", "This is not your trip");
    if (o.refusal) o.trip.reset();
    return o;
}

// A photo's EXIF dictionary holds a few dozen values.
constexpr size_t kMaxExifValues = 4096;
// The sync service sends at most 501 track points at once; each holds a
// position and a time, and a few more values at most.
constexpr size_t kMaxTrackPoints = 1000;
constexpr size_t kTrackPointValues = 8;

// How long a token of the photo upload service is good for.
constexpr double kUploadTokenSeconds = 3600;

// The name is quoted in the message the client gets, so callers pass the form's own field names,
// or a pair such as "lat/lon" when the two are judged together.
Answer badField(const std::string& name) { return Answer::error(400, kErrorBadRequest, "The field \"" + name + "\" is missing or wrong"); }

// Stamps the trip changed for those who may see what changed (`changed`: the
// privacy of the waypoint written; the trip's own fields and its track are
// everyone's who may read the trip), with `edit`'s change of its fields, in one
// write that keeps every other field as stored. The trip as written; nullopt
// when it is gone.
std::optional<Item> touch(Service& service, uint64_t tripId, Privacy changed = Privacy::Everyone,
                          const std::function<void(Json&)>& edit = nullptr) {
    // The edit runs before the stamp, so privacyOf sees a privacy the edit has just set. A larger
    // value means fewer readers: the maximum keeps a change within a trip of privacy 2 stamped at
    // 2, even when the part that changed is open to everyone.
    return service.store.editItem("trip", tripId, [&](Item& trip) {
        if (edit) edit(trip.doc);
        markChanged(trip.doc, std::max(changed, privacyOf(trip)), nowSeconds());
    });
}

// Sets the fields of `fields` in `doc`; a null one is removed.
void applyFields(Json& doc, const Json& fields) {
    // Differs from Json's own update, which would store the null. With {"text": "x", "photo_key":
    // null} the text is set and the photo key goes; removing a key that is not there does nothing.
    for (const auto& [key, value] : fields.items()) {
        if (value.is_null()) doc.erase(key);
        else doc[key] = value;
    }
}

// The limits themselves are allowed, so 90 and -180 pass. A NaN fails, since its comparisons are
// false.
bool validLatLng(double lat, double lng) { return std::abs(lat) <= 90 && std::abs(lng) <= 180; }

// Copies the optional place texts of the form into the document.
void takePlaceNames(const Request& req, Json& doc) {
    // An empty text counts as not sent: a form cannot clear a stored country, province or city
    // this way.
    for (const char* key : {"country", "province", "city"})
        if (auto v = req.formValue(key); v && !v->empty()) doc[key] = *v;
}

// The first waypoint of this user in the country earns a passport stamp.
Json newPassport(Service& service, uint64_t user, uint64_t waypointId, const std::string& code, const Request& req) {
    // Runs after the waypoint is stored, which is why the search leaves out its id; otherwise it
    // would find itself and no stamp would be earned. If the user's trips already hold a waypoint
    // with the code "JP", another one there gives null.
    if (code.empty()) return nullptr;
    for (const auto& trip : service.store.ownedBy("trip", user))
        for (const auto& wp : service.store.children("waypoint", trip.id))
            if (wp.id != waypointId && core::stringValue(wp.doc, "country") == code) return nullptr;
    // The stamp is picked from the user's passport by its code, so the answer has the same form as
    // the passport list. A code without a stamp gives null.
    for (const auto& stamp : passportDicts(service, user, user, req))
        if (core::stringValue(stamp, "code") == code) return stamp;
    return nullptr;
}

// Reads the waypoint form into `doc`, the fields it sets (a null one: a field
// it removes); answers a refusal for a bad field. A new waypoint (`isNew`)
// sends every field; an edit only those it changed, so what it leaves out
// stays as stored.
std::optional<Answer> readWaypointForm(Service& service, const Request& req, Json& doc, uint64_t owner, bool isNew) {
    // A refusal can come after some fields are already in `doc`, so the caller must drop `doc`
    // when it gets one.
    if (auto refusal = refuseLongTexts(req, {kWaypointText})) return refusal;
    if (auto time = numberField(req, "time")) doc["time"] = *time;
    else if (isNew) return badField("time");
    // Falls back on the time read just above, so the order of these two steps matters. For an edit
    // without the field nothing is set here, and refuseOlderEdit lets such an edit through.
    if (auto edited = numberField(req, "last_modified")) doc["last_modified"] = *edited;
    else if (isNew) doc["last_modified"] = doc["time"];
    // An unknown zone name is stored as UTC, in an edit too; leaving the field out of an edit
    // keeps the stored zone.
    if (auto zone = req.formValue("timezone"))
        doc["timezone"] = core::TimeZone::timeZoneWithName(*zone) ? *zone : std::string("UTC");
    else if (isNew)
        doc["timezone"] = "UTC";
    // Either field alone brings both under test, so a form with only "lat" is refused and half a
    // position is not stored.
    if (req.formValue("lat") || req.formValue("lon")) {
        auto lat = numberField(req, "lat"), lng = numberField(req, "lon");
        if (!lat || !lng || !validLatLng(*lat, *lng)) return badField("lat/lon");
        // The app sends what its maps show; the global position is derived.
        geo::Coordinate global = WGS84CoordinateFromMars({*lat, *lng});
        // Two positions are kept under similar names: "latitude" and "longitude" as the app sent
        // them, "lat" and "lng" as the derived global ones. Mixing them up would shift the
        // waypoint on the map wherever the two systems differ.
        doc["latitude"] = *lat;
        doc["longitude"] = *lng;
        doc["lat"] = global.latitude;
        doc["lng"] = global.longitude;
    }
    if (auto text = req.formValue("text")) doc["text"] = *text;
    // Presence is tested apart from the parsing, so an unreadable value is refused instead of
    // being ignored. The values accepted are 0 to 2.
    if (auto privacy = req.formValue("privacy")) {
        auto p = idField(req, "privacy");
        if (!p || *p > 2) return badField("privacy");
        doc["privacy"] = *p;
    }
    // A nonzero number makes this waypoint the cover. saveWaypoint then takes the mark from the
    // trip's other waypoints.
    if (auto cover = idField(req, "cover")) doc["cover"] = *cover != 0;
    takePlaceNames(req, doc);
    // 0 is stored without a lookup; another id must belong to a stored place.
    if (auto poi = idField(req, "poi_id")) {
        if (*poi != 0 && !service.store.item("place", *poi)) return badField("poi_id");
        doc["poi_id"] = *poi;
    }
    // The text must parse within the bound and be an object. The camera model is copied out of
    // "{TIFF}" into a field of its own when it is there.
    if (auto exif = req.formValue("exif")) {
        auto parsed = boundedJson(*exif, kMaxExifValues);
        if (!parsed.ok() || !parsed->is_object()) return badField("exif");
        doc["exif"] = *parsed;
        const Json& tiff = core::objectValue(*parsed, "{TIFF}");
        if (auto model = core::optionalString(tiff, "Model")) doc["model"] = *model;
    }
    if (auto sync = req.formValue("sync")) doc["sync"] = *sync;

    // The photo: a key of the photo upload service, or the photo itself.
    std::string photoKey;
    core::Data photo;
    // The key takes precedence: when a form carries both a key and a file, the file is not read.
    if (auto key = req.formValue("photo_qn_key"); key && !key->empty()) {
        // Only the user's own uploads: another user's key would show their photo as this one's.
        auto upload = service.store.upload(*key);
        if (!upload || upload->owner != owner) return badField("photo_qn_key");
        photoKey = *key;
        // A file that cannot be read becomes empty bytes here and is left to the picture check
        // below.
        photo = core::readData(service.mediaDir / upload->file).value_or(core::Data());
    } else if (const UploadPart* part = req.file("photo")) {
        photo.assign(part->bytes.begin(), part->bytes.end());
        // Checked before storeUpload, so that bytes which are no picture do not end up in the
        // store.
        auto exif = gfx::Exif::read(photo);
        if (!exif.ok() || exif->pixelWidth <= 0) return badField("photo");
        // The owner's own key: the same picture sent by two users stays two uploads.
        photoKey = "wp_" + std::to_string(owner) + "_" + core::sha1Hex(part->bytes).substr(0, 20) + ".jpg";
        // The key depends only on the owner and the bytes. When user 7 resends a picture after a
        // lost answer, it reaches the same "wp_7_" key, and OwnOrNew admits it.
        if (service.storeUpload(photoKey, part->bytes, "image/jpeg", owner, KeyUse::OwnOrNew) != Service::Stored::Yes)
            return badField("photo");
    }
    // Both ways of sending a photo meet here, so the key and the two sizes are written together
    // and describe the same picture.
    if (!photoKey.empty()) {
        auto exif = gfx::Exif::read(photo);
        if (!exif.ok() || exif->pixelWidth <= 0) return badField("photo");
        doc["photo_key"] = photoKey;
        doc["photo_w"] = exif->pixelWidth;
        doc["photo_h"] = exif->pixelHeight;
    }
    // The nulls tell applyFields to remove the stored fields. Coming last, the removal wins over a
    // photo sent in the same form.
    if (idField(req, "del_photo").value_or(0) == 1)
        for (const char* key : {"photo_key", "photo_w", "photo_h"}) doc[key] = nullptr;
    return std::nullopt;
}

// The edit made last wins, not the one that arrives last: an edit made
// before the stored one (its "last_modified" earlier) is refused, with the
// stored copy for the device to show.
std::optional<Answer> refuseOlderEdit(Service& service, const Request& req, const Item& waypoint, const Item& trip) {
    // A waypoint without "last_modified" is judged by its time. With 1000 stored, an edit of 999
    // gets the 409 answer, while 1000 is applied, so the same edit can be sent twice. A form
    // without the field is not held back.
    auto edited = numberField(req, "last_modified");
    const double stored = core::doubleValue(waypoint.doc, "last_modified", core::doubleValue(waypoint.doc, "time"));
    if (!edited || *edited >= stored) return std::nullopt;
    return Answer::json({{"error_code", kErrorNewerEditStored},
                         {"prompt", "A later edit of this waypoint is stored"},
                         {"waypoint", waypointDict(service, waypoint, trip, req.userId, req)}},
                        409);
}

// A new waypoint of the trip, or (`existing`) the fields the form sends of one
// it has; the waypoint's other fields and the trip's stay as stored.
Answer saveWaypoint(Service& service, Request& req, const Item& trip, std::optional<uint64_t> existing) {
    // The form is read before the transaction, since it may read or store a photo file; only the
    // gathered fields are applied under the lock.
    Json fields = Json::object();
    if (auto refusal = readWaypointForm(service, req, fields, req.userId, !existing)) return *refusal;
    // Taken from the trip as the route loaded it, before the change, to work out the mileage
    // gained further down.
    const double before = core::doubleValue(trip.doc, "mileage");
    // Stays 0 when the waypoint disappears between the route's lookup and the lock; the check
    // after the transaction turns that into the "gone" answer.
    uint64_t id = 0;
    Json doc;
    std::optional<Privacy> was;  // an edited waypoint's privacy before the edit
    std::optional<Answer> refused;
    service.store.transaction([&] {
        if (existing) {
            // Judged against the copy it would change, under the same lock.
            auto stored = service.store.item("waypoint", *existing);
            if (!stored) return;
            if ((refused = refuseOlderEdit(service, req, *stored, trip))) return;
            auto edited = service.store.editItem("waypoint", *existing, [&](Item& waypoint) {
                // Must be read before applyFields, which may overwrite the privacy.
                was = privacyOf(waypoint);
                applyFields(waypoint.doc, fields);
                // The sort value follows the time, as it does for a new waypoint, so an edited
                // time also changes the waypoint's place in the order.
                waypoint.sort = core::doubleValue(waypoint.doc, "time");
            });
            if (!edited) return;
            id = edited->id;
            doc = std::move(edited->doc);
        } else {
            doc = Json::object();
            // Goes through applyFields instead of copying `fields`, so that the nulls of a
            // "del_photo" are not stored in a new waypoint.
            applyFields(doc, fields);
            id = service.store.insert("waypoint", trip.id, req.userId, core::doubleValue(doc, "time"), doc);
        }
        // Keeps a trip to one cover: the others lose the mark in the same transaction that sets
        // this one. A waypoint that is not the cover leaves them alone.
        if (core::boolValue(doc, "cover"))
            for (const auto& other : service.store.children("waypoint", trip.id))
                if (other.id != id && core::boolValue(other.doc, "cover"))
                    service.store.editItem("waypoint", other.id, [](Item& waypoint) { waypoint.doc["cover"] = false; });
    });
    if (refused) return *refused;
    if (id == 0) return Answer::error(404, kErrorWaypointGone, "The waypoint is gone");
    // Needs the stored waypoint, so it follows the transaction. The mileage it returns is compared
    // with the one from before.
    const double after = refreshTripContent(service, trip.id);
    // Seen by whoever may see the waypoint now, or could before.
    Privacy changed = privacyFromNumber(core::intValue(doc, "privacy", 0));
    // The smaller value has the wider audience. A waypoint changed from 0 to 2 is stamped at 0, so
    // readers who lose sight of it also learn of the change; touch may still narrow this to the
    // trip's own privacy.
    if (was) changed = std::min(changed, *was);
    touch(service, trip.id, changed);
    // Rounded to two decimals and never negative: from 10 to 12.3456 gives 2.35, and a track that
    // became shorter gives 0.
    Json answer = {{"id", id}, {"mileage_added", std::max(0.0, std::round((after - before) * 100) / 100)}};
    // Only a new waypoint is looked up for a stamp; an edit that sets a country is not.
    if (!existing)
        if (Json stamp = newPassport(service, req.userId, id, core::stringValue(doc, "country"), req); !stamp.is_null())
            answer["new_passport"] = stamp;
    return Answer::json(answer);
}

// Flights and stays: fields copied from the form as texts, none longer
// than a short text (a refusal otherwise).
std::optional<Answer> formTexts(const Request& req, const std::vector<std::string>& keys, Json& doc) {
    // The lengths of all keys are checked before the first one is copied, so a refusal leaves
    // `doc` as it was.
    for (const auto& key : keys)
        if (auto refusal = refuseLongTexts(req, {{key, kMaxShortText, "A field", "内容"}})) return refusal;
    // A field that was not sent is skipped, but an empty one is stored, so these texts can be
    // cleared, unlike those of takePlaceNames.
    for (const auto& key : keys)
        if (auto v = req.formValue(key)) doc[key] = *v;
    return std::nullopt;
}

}  // namespace

// The handlers hold `service` by reference, so it must outlive the router. Flights and tips build
// their handlers with local functions that return one handler per route.
void addSyncRoutes(Router& router, Service& service) {
    // --- trips ---------------------------------------------------------------------------
    router.post("trips/create/", Access::SignedIn, [&service](Request& req) {
        if (auto refusal = refuseLongTexts(req, {kTripName})) return *refusal;
        auto time = numberField(req, "time");
        if (!time) return badField("time");
        // Without a privacy the trip is open to everyone, the value 0.
        auto privacy = idField(req, "privacy").value_or(0);
        if (privacy > 2) return badField("privacy");
        Json doc = {{"name", req.formValue("name").value_or("")},
                    {"time", *time},
                    {"privacy", privacy},
                    {"wifi_sync", idField(req, "wifi_sync").value_or(0)},
                    {"mileage", 0}};
        markChanged(doc, Privacy::Everyone, nowSeconds());
        // Starts from the server's own zone and takes the form's only when the name is known. This
        // differs from waypoints, which fall back on UTC.
        auto zone = core::TimeZone::systemTimeZone().name();
        if (auto z = req.formValue("timezone"); z && core::TimeZone::timeZoneWithName(*z)) zone = *z;
        doc["first_timezone"] = zone;
        takePlaceNames(req, doc);
        // A trip has no parent, hence the 0, and is sorted by its start time.
        uint64_t id = service.store.insert("trip", 0, req.userId, *time, doc);
        return Answer::json({{"id", id}});
    });
    router.post("trips/update/", Access::SignedIn, [&service](Request& req) {
        auto id = idField(req, "id");
        if (!id) return badField("id");
        Owned o = ownTrip(service, req, *id);
        if (o.refusal) return *o.refusal;
        if (auto refusal = refuseLongTexts(req, {kTripName})) return *refusal;
        // Privacy and places are gathered here first, so a bad privacy is refused before the trip
        // is written.
        Json fields = Json::object();
        if (req.formValue("privacy")) {
            auto p = idField(req, "privacy");
            if (!p || *p > 2) return badField("privacy");
            fields["privacy"] = *p;
        }
        takePlaceNames(req, fields);
        const auto name = req.formValue("name");
        const auto renamed = numberField(req, "last_modified");
        // The comparison of rename times happens inside the edit, against the stored trip and not
        // the copy ownTrip read, so a rename that arrived in between is taken into account.
        auto kept = touch(service, *id, Privacy::Everyone, [&](Json& doc) {
            // A rename made before the stored one (its "last_modified"
            // earlier) is not applied: the answer names the one kept.
            if (name && (!renamed || *renamed >= core::doubleValue(doc, "name_modified"))) {
                doc["name"] = *name;
                // A rename without a time is applied and dated now. With 500 stored, one dated 400
                // leaves the name alone, and one dated 500 is applied.
                doc["name_modified"] = renamed.value_or(nowSeconds());
            }
            // Applied even when the rename is not, so an old name does not hold back a new privacy
            // or place.
            doc.update(fields);
        });
        if (!kept) return Answer::error(404, kErrorNotFound, "No such trip");
        // The name comes from the trip as written, which may not be the one the form sent.
        return Answer::json({{"id", *id}, {"name", core::stringValue(kept->doc, "name")}});
    });
    router.post("trips/end/", Access::SignedIn, [&service](Request& req) {
        auto id = idField(req, "id");
        auto time = numberField(req, "time");
        if (!id) return badField("id");
        if (!time) return badField("time");
        Owned o = ownTrip(service, req, *id);
        if (o.refusal) return *o.refusal;
        // Brings the derived content up to date first, so that the trip returned by touch and sent
        // in the answer includes it.
        refreshTripContent(service, *id);
        auto ended = touch(service, *id, Privacy::Everyone, [&](Json& doc) { doc["date_complete"] = *time; });
        if (!ended) return Answer::error(404, kErrorNotFound, "No such trip");
        return Answer::json(tripDict(service, *ended, req.userId, req));
    });
    router.post("trips/delete/", Access::SignedIn, [&service](Request& req) {
        auto id = idField(req, "id");
        if (!id) return badField("id");
        Owned o = ownTrip(service, req, *id);
        if (o.refusal) return *o.refusal;
        // The children go before the trip and in the same transaction, so a trip is not left half
        // deleted. A new kind of item stored under trips has to be added to this list to be
        // removed with them.
        service.store.transaction([&] {
            for (const char* kind : {"waypoint", "flight", "hotel", "tip", "comment"})
                for (const auto& child : service.store.children(kind, *id)) service.store.remove(kind, child.id);
            service.store.remove("trip", *id);
        });
        return Answer::json({{"ok", true}, {"id", *id}});
    });
    router.post("trips/{id}/change_cover/", Access::SignedIn, [&service](Request& req) {
        Owned o = ownTrip(service, req, req.idParam(0));
        if (o.refusal) return *o.refusal;
        auto wpId = idField(req, "waypoint_id");
        // A missing or unreadable id is treated like an unknown waypoint and gets the same answer.
        auto wp = wpId ? service.store.item("waypoint", *wpId) : std::nullopt;
        // The parent must match as well: owning this trip gives no claim to a waypoint of another
        // one.
        if (!wp || wp->parent != o.trip->id) return Answer::error(404, kErrorWaypointGone, "No such waypoint");
        service.store.transaction([&] {
            for (const auto& p : service.store.children("waypoint", o.trip->id)) {
                const bool cover = p.id == wp->id;
                // Writes only waypoints whose mark changes: when the cover moves from one to
                // another, that is two writes, however many the trip has.
                if (core::boolValue(p.doc, "cover") != cover)
                    service.store.editItem("waypoint", p.id,
                                           [cover](Item& waypoint) { waypoint.doc["cover"] = cover; });
            }
        });
        refreshTripContent(service, o.trip->id);
        touch(service, o.trip->id, waypointPrivacy(*wp, *o.trip));
        return Answer::json({{"ok", true}});
    });

    // --- track points and waypoints ---------------------------------------------------------
    router.post("trips/{id}/add_trackpoints/", Access::SignedIn, [&service](Request& req) {
        Owned o = ownTrip(service, req, req.idParam(0));
        if (o.refusal) return *o.refusal;
        ListField parsed = jsonListField(req, "trackpoints", kMaxTrackPoints, kTrackPointValues);
        if (parsed.refusal) return *parsed.refusal;
        // The points are gathered first and stored together, so one bad point refuses the whole
        // batch and nothing of it is kept.
        std::vector<TrackPoint> points;
        for (const auto& p : parsed.list) {
            if (!p.is_object()) return badField("trackpoints");
            const Json *lat = core::field(p, "lat"), *lng = core::field(p, "lng"), *time = core::field(p, "time");
            // The type tests come before get, which throws on a value that is not a number; a
            // latitude sent as the text "48.1" is refused.
            if (!lat || !lng || !time || !lat->is_number() || !lng->is_number() || !time->is_number() ||
                !validLatLng(lat->get<double>(), lng->get<double>()))
                return badField("trackpoints");
            TrackPoint tp;
            tp.time = time->get<double>();
            // The position as sent is kept beside the global one derived from it, as with
            // waypoints.
            tp.shownLatitude = lat->get<double>();
            tp.shownLongitude = lng->get<double>();
            geo::Coordinate global = WGS84CoordinateFromMars({tp.shownLatitude, tp.shownLongitude});
            tp.latitude = global.latitude;
            tp.longitude = global.longitude;
            points.push_back(tp);
        }
        // The points must be stored before the trip's content is refreshed from them. The stamp
        // then uses touch's default, since the track has no privacy of its own.
        service.store.addTrackPoints(o.trip->id, points);
        refreshTripContent(service, o.trip->id);
        touch(service, o.trip->id);
        return Answer::json({{"ok", true}, {"count", points.size()}});
    });
    router.post("trips/{id}/add_waypoint/", Access::SignedIn, [&service](Request& req) {
        Owned o = ownTrip(service, req, req.idParam(0));
        if (o.refusal) return *o.refusal;
        return saveWaypoint(service, req, *o.trip, std::nullopt);
    });
    router.post("trips/{id}/waypoints/{id}/edit/", Access::SignedIn, [&service](Request& req) {
        Owned o = ownTrip(service, req, req.idParam(0));
        if (o.refusal) return *o.refusal;
        // The path holds two ids, the trip's first and the waypoint's second. The parent check
        // ties them together, and saveWaypoint looks the waypoint up again under its lock.
        auto wp = service.store.item("waypoint", req.idParam(1));
        if (!wp || wp->parent != o.trip->id) return Answer::error(404, kErrorWaypointGone, "The waypoint is gone");
        return saveWaypoint(service, req, *o.trip, wp->id);
    });
    router.post("trips/{id}/delete_waypoint/", Access::SignedIn, [&service](Request& req) {
        Owned o = ownTrip(service, req, req.idParam(0));
        if (o.refusal) return *o.refusal;
        auto id = idField(req, "id");
        if (!id) return badField("id");
        auto wp = service.store.item("waypoint", *id);
        // A waypoint that is not in the trip gets the "already deleted" code, so a device that
        // repeats a deletion can tell this from a missing trip.
        if (!wp || wp->parent != o.trip->id)
            return Answer::error(404, kErrorWaypointAlreadyDeleted, "The waypoint was already deleted");
        service.store.remove("waypoint", wp->id);
        refreshTripContent(service, o.trip->id);
        // Uses the copy read before the removal, since the stored waypoint with its privacy is
        // gone by now.
        touch(service, o.trip->id, privacyOf(*wp));
        return Answer::json({{"ok", true}});
    });

    // --- the photo upload service -----------------------------------------------------------
    // A token is the signed-in user's, good for one upload of a new key
    // until it expires.
    router.get("misc/qiniu_upload_token/", Access::SignedIn, [&service](Request& req) {
        // newSalt serves here as the source of a fresh token. The token is stored with the user's
        // id and the time it runs out, an hour from now.
        std::string token = newSalt();
        service.store.putUploadToken(token, req.userId, nowSeconds() + kUploadTokenSeconds);
        return Answer::json({{"enabled", true}, {"token", token}});
    });
    router.post("upload/", Access::Public, [&service](Request& req) {
        // These refusals carry an "error" text beside the code, so this route builds them itself
        // instead of using Answer::error.
        auto refused = [](int status, const char* error, int code) {
            return Answer::json({{"error", error}, {"error_code", code}}, status);
        };
        const std::string token = req.formValue("token").value_or("");
        // The token stands in for a session on this public route and decides who owns the upload.
        // This call only looks it up: a bad key or a file that is no picture leaves it unspent for
        // another try. 0 means no user.
        const uint64_t owner = token.empty() ? 0 : service.store.uploadTokenUser(token, nowSeconds());
        if (owner == 0) return refused(401, "unknown or used token", kErrorNotSignedIn);
        std::string key = req.formValue("key").value_or("");
        // The key is the client's own choice, unlike those the server builds for waypoint photos,
        // so it is checked before use.
        if (!Service::isSafeKey(key)) return refused(400, "bad key", kErrorBadRequest);
        const UploadPart* file = req.file("file");
        if (!file || file->bytes.empty()) return refused(400, "no file", kErrorBadRequest);
        auto exif = gfx::Exif::readBytes(file->bytes);
        if (!exif.ok() || exif->pixelWidth <= 0) return refused(400, "not an image", kErrorBadRequest);
        // The token is used up with the key's claim, under one lock: of two
        // uploads with one token only one is stored.
        auto stored = service.storeUpload(key, file->bytes, file->contentType, owner, KeyUse::NewOnly, [&] {
            // Takes the token and compares its user with the one found earlier. A token spent or
            // expired since that look no longer matches, and the upload is then not admitted.
            return service.store.takeUploadToken(token, nowSeconds()) == owner;
        });
        // Goes on only when the file is stored. A key that exists is a conflict even for its
        // owner, because the upload asked for NewOnly.
        switch (stored) {
            case Service::Stored::Yes: break;
            case Service::Stored::KeyTaken: return refused(409, "the key exists", kErrorKeyTaken);
            case Service::Stored::NotAdmitted: return refused(401, "unknown or used token", kErrorNotSignedIn);
            case Service::Stored::BadKey: return refused(400, "bad key", kErrorBadRequest);
            case Service::Stored::Failed: return refused(500, "cannot store", 50000);
        }
        // The key returned is what the waypoint form later sends as "photo_qn_key".
        return Answer::json({{"key", key}, {"hash", core::sha1Hex(file->bytes)}, {"size", file->bytes.size()}});
    });

    // --- flights --------------------------------------------------------------------------------
    router.get("trips/{id}/flights/", Access::Public, [&service](Request& req) {
        auto trip = service.store.item("trip", req.idParam(0));
        // A trip the reader may not see gets the same answer as one that does not exist, so the
        // answer does not give it away.
        if (!trip || !canReadTrip(service, *trip, req.userId)) return Answer::error(404, kErrorNotFound, "No such trip");
        Json items = Json::array();
        for (const auto& f : service.store.children("flight", trip->id)) items.push_back(flightDict(service, f));
        return Answer::json({{"items", items}});
    });
    router.post("trips/{id}/flights/", Access::SignedIn, [&service](Request& req) {
        Owned o = ownTrip(service, req, req.idParam(0));
        if (o.refusal) return *o.refusal;
        // Only a new flight must have this text; the edits further down may leave it out.
        auto flight = req.formValue("flight");
        if (!flight || flight->empty()) return badField("flight");
        Json doc = Json::object();
        if (auto refusal = formTexts(req, {"flight", "departure_date", "departure_date_timezone"}, doc))
            return *refusal;
        uint64_t id = service.store.insert("flight", o.trip->id, req.userId, nowSeconds(), doc);
        return Answer::json(flightDict(service, *service.store.item("flight", id)));
    });
    // Builds the handler for one group of fields. The list is copied into the handler because the
    // parameter ends with this call, while the handler runs later.
    auto editFlight = [&service](std::vector<std::string> keys) {
        return [&service, keys](Request& req) {
            auto flight = service.store.item("flight", req.idParam(0));
            if (!flight) return Answer::error(404, kErrorNotFound, "No such flight");
            // Ownership is judged by the flight's own owner, since these paths carry no trip id.
            if (flight->owner != req.userId)
                return refusedChange(canReadTripPart(service, *flight, req.userId), "No such flight",
                                     "This is not your flight");
            Json fields = Json::object();
            if (auto refusal = formTexts(req, keys, fields)) return *refusal;
            // Only the sent texts are merged in, under the store's edit, so changes to the
            // airports and to the cities do not overwrite each other. No result means the flight
            // was removed after the lookup.
            auto edited = service.store.editItem("flight", flight->id, [&](Item& f) { f.doc.update(fields); });
            if (!edited) return Answer::error(404, kErrorNotFound, "No such flight");
            return Answer::json(flightDict(service, *edited));
        };
    };
    // Each path accepts only its own fields; others in the form are ignored.
    router.add("PUT", "flights/{id}/", Access::SignedIn, editFlight({"flight", "departure_date", "departure_date_timezone"}));
    router.add("PUT", "flights/{id}/airports/", Access::SignedIn, editFlight({"departure_airport", "arrival_airport"}));
    router.add("PUT", "flights/{id}/info/", Access::SignedIn, editFlight({"departure_city", "arrival_city"}));
    router.add("DELETE", "flights/{id}/", Access::SignedIn, [&service](Request& req) {
        auto flight = service.store.item("flight", req.idParam(0));
        if (!flight) return Answer::error(404, kErrorNotFound, "No such flight");
        if (flight->owner != req.userId)
            return refusedChange(canReadTripPart(service, *flight, req.userId), "No such flight",
                                 "This is not your flight");
        service.store.remove("flight", flight->id);
        return Answer::json({{"ok", true}});
    });

    // --- hotel stays ------------------------------------------------------------------------------
    static const std::vector<std::string> kStayFields = {"check_in_date", "check_in_date_timezone", "check_out_date",
                                                         "currency", "fee", "hotel_id", "hotel_verified"};
    router.get("trips/{id}/hotels/", Access::Public, [&service](Request& req) {
        auto trip = service.store.item("trip", req.idParam(0));
        if (!trip || !canReadTrip(service, *trip, req.userId)) return Answer::error(404, kErrorNotFound, "No such trip");
        Json items = Json::array();
        for (const auto& h : service.store.children("hotel", trip->id)) items.push_back(hotelDict(service, h, req));
        return Answer::json({{"items", items}});
    });
    router.post("trips/{id}/hotels/", Access::SignedIn, [&service](Request& req) {
        Owned o = ownTrip(service, req, req.idParam(0));
        if (o.refusal) return *o.refusal;
        // A new stay needs both dates, while an edit may send either one alone.
        if (!req.formValue("check_in_date") || !req.formValue("check_out_date")) return badField("check_in_date");
        Json doc = Json::object();
        // kStayFields is static, so the handlers can use it without capturing it, and it is still
        // there when they run after this function has returned.
        if (auto refusal = formTexts(req, kStayFields, doc)) return *refusal;
        uint64_t id = service.store.insert("hotel", o.trip->id, req.userId, nowSeconds(), doc);
        return Answer::json(hotelDict(service, *service.store.item("hotel", id), req));
    });
    router.add("PUT", "trips/hotels/{id}/", Access::SignedIn, [&service](Request& req) {
        auto hotel = service.store.item("hotel", req.idParam(0));
        if (!hotel) return Answer::error(404, kErrorNotFound, "No such stay");
        if (hotel->owner != req.userId)
            return refusedChange(canReadTripPart(service, *hotel, req.userId), "No such stay", "This is not your stay");
        Json fields = Json::object();
        if (auto refusal = formTexts(req, kStayFields, fields)) return *refusal;
        // The fields left out of the form stay as stored, and a stay removed since the lookup
        // gives the 404 below.
        auto edited = service.store.editItem("hotel", hotel->id, [&](Item& h) { h.doc.update(fields); });
        if (!edited) return Answer::error(404, kErrorNotFound, "No such stay");
        return Answer::json(hotelDict(service, *edited, req));
    });
    router.add("DELETE", "trips/hotels/{id}/", Access::SignedIn, [&service](Request& req) {
        auto hotel = service.store.item("hotel", req.idParam(0));
        if (!hotel) return Answer::error(404, kErrorNotFound, "No such stay");
        if (hotel->owner != req.userId)
            return refusedChange(canReadTripPart(service, *hotel, req.userId), "No such stay", "This is not your stay");
        service.store.remove("hotel", hotel->id);
        return Answer::json({{"ok", true}});
    });

    // --- tips ----------------------------------------------------------------------------------------
    auto saveTip = [&service](bool update) {
        // `update` is fixed when the route is registered, so one handler body serves both adding
        // and changing a tip.
        return [&service, update](Request& req) {
            std::optional<Item> existing;
            if (update) {
                auto id = idField(req, "tip_id");
                // A missing id and an unknown one both leave `existing` empty and get the same
                // answer.
                existing = id ? service.store.item("tip", *id) : std::nullopt;
                if (!existing) return Answer::error(404, kErrorNotFound, "No such tip");
                if (existing->owner != req.userId)
                    return refusedChange(canReadTip(service, *existing, req.userId), "No such tip", "This is not your tip");
            }
            if (auto refusal = refuseLongTexts(req, {kTipText, kTipPlaceName})) return *refusal;
            // The rating is required for a change too. 0 and 5 are both allowed.
            auto rating = numberField(req, "rating");
            if (!rating || *rating < 0 || *rating > 5) return badField("rating");
            uint64_t tripId = idField(req, "trip_id").value_or(0);
            // 0 stands for a tip without a trip. Another id must name a trip of the user's own, so
            // tips cannot be added to other people's trips.
            if (tripId != 0) {
                Owned o = ownTrip(service, req, tripId);
                if (o.refusal) return *o.refusal;
            }
            Json doc = Json::object();  // the fields written
            // A change rewrites the text, rating and time as a whole: content left out becomes
            // empty, unlike in a waypoint edit, where it would stay.
            doc["content"] = req.formValue("content").value_or("");
            doc["rating"] = *rating;
            doc["datetime"] = nowSeconds();
            // A point of interest by id; any other place (a country by its
            // code) as the target its page lists tips by.
            const int64_t targetType = static_cast<int64_t>(numberField(req, "target_type").value_or(0));
            doc["target_type"] = targetType;
            // Types 5 and 0, the latter also when no type is sent, keep the id as a number in
            // "poi_id"; the other types keep it as text in "target".
            if (targetType == 5 || targetType == 0) {
                if (auto target = idField(req, "target_id")) doc["poi_id"] = *target;
            } else if (auto target = req.formValue("target_id"); target && !target->empty()) {
                // The type is part of the text, so type 2 with the id "JP" gives "2/JP" and equal
                // ids of different types stay apart.
                doc["target"] = std::to_string(targetType) + "/" + *target;
            }
            if (auto name = req.formValue("place_name")) doc["place_name"] = *name;
            if (existing) {
                // Merges the written fields into the stored tip, so a place name that was not sent
                // is kept.
                if (!service.store.editItem("tip", existing->id, [&](Item& tip) { tip.doc.update(doc); }))
                    return Answer::error(404, kErrorNotFound, "No such tip");
                return Answer::json({{"id", existing->id}});
            }
            return Answer::json({{"id", service.store.insert("tip", tripId, req.userId, nowSeconds(), doc)}});
        };
    };
    router.post("tips/add/", Access::SignedIn, saveTip(false));
    router.post("tips/update/", Access::SignedIn, saveTip(true));
    for (const char* method : {"POST", "DELETE"}) {
        // Worked out once per method and captured by value, since the loop variable is gone when
        // the handler runs.
        bool on = std::string(method) == "POST";
        router.add(method, "tips/{id}/liked/", Access::SignedIn, [&service, on](Request& req) {
            auto tip = service.store.item("tip", req.idParam(0));
            if (!tip || !canReadTip(service, *tip, req.userId))
                return Answer::error(404, kErrorNotFound, "No such tip");
            // POST sets the user's mark and DELETE clears it, through the same call. A tip the
            // user may not read cannot be liked.
            service.store.mark(kLikeTip, req.userId, std::to_string(tip->id), on);
            // Counted after the mark is written, so the number already includes this user's
            // change.
            return Answer::json({{"ok", true}, {"liked_count", service.store.countMarksOn(kLikeTip, std::to_string(tip->id))}});
        });
    }
    router.add("DELETE", "tips/{id}/delete/", Access::SignedIn, [&service](Request& req) {
        auto tip = service.store.item("tip", req.idParam(0));
        if (!tip) return Answer::error(404, kErrorNotFound, "No such tip");
        // Only the tip's author may delete it. What others are told depends on whether they may
        // read the tip.
        if (tip->owner != req.userId)
            return refusedChange(canReadTip(service, *tip, req.userId), "No such tip", "This is not your tip");
        service.store.remove("tip", tip->id);
        return Answer::json({{"ok", true}});
    });
}

}  // namespace standin
