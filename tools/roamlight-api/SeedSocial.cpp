/*
 * Fills the store with what users do around each other's trips: follows, friendships, comments,
 * likes, messages, wishes and notifications. Trips are reached through tripIds_ and tripOwners_,
 * two lists matched by index, so trips and users must be seeded first. social() and inbox() draw
 * from the shared dice_, where one draw more or less changes the choices that follow;
 * photoSocial() has dice of its own and the thread methods draw none. The thread methods delete
 * the comments they find before writing theirs, so they have to come after the steps that add
 * random ones.
 */
#include "tools/roamlight-api/SeedInternal.h"

#include <optional>

#include "platform/core/Format.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Service.h"

namespace standin::seeding {

// Stores one notification in the inbox of `to`, setting type, sender and date over whatever the
// document holds. A user is not told of their own acts; that case returns before the dice are
// rolled and so uses up no draw. About one in three starts out read.
void SeedContent::notify(uint64_t to, uint64_t from, int type, double when, Json doc) {
    if (to == from) return;
    doc["type"] = type;
    doc["from"] = from;
    doc["date_added"] = when;
    doc["read"] = dice_.next(3) == 0;
    store_.insert("notification", 0, to, when, std::move(doc));
}

void SeedContent::social(const Json& social) {
    auto users = store_.users();
    for (const auto& pair : core::arrayValue(social, "follows")) {
        // The first user of the pair follows the second, so the mark belongs to the first and the
        // notification goes to the second.
        store_.mark(kFollow, pair[0].get<uint64_t>(), std::to_string(pair[1].get<uint64_t>()), true);
        // The date falls within 60 days of a fixed start, so it does not depend on when the seed
        // runs, unlike the messages further down.
        notify(pair[1].get<uint64_t>(), pair[0].get<uint64_t>(), 22, 1412000000 + dice_.next(86400 * 60), Json::object());
    }
    for (const auto& pair : core::arrayValue(social, "friends")) {
        store_.mark(kFriend, pair[0].get<uint64_t>(), std::to_string(pair[1].get<uint64_t>()), true);
        notify(pair[1].get<uint64_t>(), pair[0].get<uint64_t>(), 23, 1412000000 + dice_.next(86400 * 60), Json::object());
    }

    const Json& texts = core::arrayValue(social, "comments");
    int perTrip = static_cast<int>(core::intValue(social, "comments_per_trip", 4));
    int likes = static_cast<int>(core::intValue(social, "likes_per_trip", 4));
    for (size_t i = 0; i < tripIds_.size(); ++i) {
        uint64_t tripId = tripIds_[i], owner = tripOwners_[i];
        auto trip = store_.item("trip", tripId);
        // Trips with privacy 2 get no comments or likes from others. They are skipped before any
        // draw.
        if (core::intValue(trip->doc, "privacy") == 2) continue;
        double after = core::doubleValue(trip->doc, "last_modified");
        auto waypoints = store_.children("waypoint", tripId);
        for (int c = 0; c < perTrip && !texts.empty(); ++c) {
            uint64_t author = users[dice_.next(static_cast<uint32_t>(users.size()))].id;
            // The owner should not comment on their own trip, so another user is picked without a
            // second draw. With ids 1 to 10 in order, owner 3 gives users[3], which is id 4, and
            // owner 10 gives users[0], which is id 1.
            if (author == owner) author = users[(author) % users.size()].id;
            // Comments with an odd index go to a random waypoint and the others to the trip
            // itself; a trip without waypoints gets them all.
            bool onWaypoint = c % 2 == 1 && !waypoints.empty();
            uint64_t target = onWaypoint ? waypoints[dice_.next(static_cast<uint32_t>(waypoints.size()))].id : tripId;
            // Comments start ten minutes after the trip's last change and follow every half hour,
            // so the fourth comes 600 + 3 * 1800 = 6000 seconds after it.
            double when = after + 600 + c * 1800;
            uint64_t id = store_.insert("comment", target, author, when,
                                        {{"target_type", onWaypoint ? 1 : 0},
                                         {"comment", texts[dice_.next(static_cast<uint32_t>(texts.size()))]},
                                         {"date_added", when}});
            Json note = {{"trip_id", tripId}, {"comment_id", id}};
            if (onWaypoint) note["waypoint_id"] = target;
            notify(owner, author, 2, when, note);
        }
        for (int l = 0; l < likes; ++l) {
            // The fans are a run of users that shifts by one with each trip: with ten users, trip
            // index 8 and four likes take users 9, 0, 1 and 2. The owner is left out and not
            // replaced, so a trip can end up one like short.
            uint64_t fan = users[(i + static_cast<size_t>(l) + 1) % users.size()].id;
            if (fan == owner) continue;
            store_.mark(kLikeTrip, fan, std::to_string(tripId), true);
            if (!waypoints.empty()) {
                uint64_t wp = waypoints[dice_.next(static_cast<uint32_t>(waypoints.size()))].id;
                // A fan of the trip also likes one random waypoint of it, and only this second
                // like sends a notification.
                store_.mark(kLikeWaypoint, fan, std::to_string(wp), true);
                notify(owner, fan, 4, after + 7200 + l * 60, {{"trip_id", tripId}, {"waypoint_id", wp}});
            }
        }
    }

    double now = nowSeconds();
    for (const auto& m : core::arrayValue(social, "messages")) {
        uint64_t from = core::idValue(m, "from"), to = core::idValue(m, "to");
        // Message times count back from the present, so a conversation looks equally recent
        // whenever the seed runs.
        double when = now - core::doubleValue(m, "hours_ago") * 3600;
        store_.insert("message", conversationId(from, to), from, when,
                      {{"to", to}, {"content", core::stringValue(m, "content")}, {"date_added", when}, {"read", false}});
        notify(to, from, 16, when, {{"message", core::stringValue(m, "content")}});
    }
    for (const auto& tip : core::arrayValue(social, "tips")) {
        size_t index = static_cast<size_t>(core::intValue(tip, "trip"));
        // A negative trip number turns into a huge one in the cast, so this check refuses it as
        // well.
        if (index >= tripIds_.size()) throw SeedError("a tip of an unknown trip");
        insertTip(tripIds_[index], tip);
    }
    // Places users wish to go to: a country by its code or a city by its English name.
    for (const auto& wish : core::arrayValue(social, "wishes")) {
        std::string target;
        // Targets are written as "1/" and the country code or "3/" and the city's id. "country" is
        // looked at first, so it wins when a wish has both.
        if (auto code = core::optionalString(wish, "country")) {
            target = "1/" + *code;
        } else if (auto city = cities_.find(core::stringValue(wish, "city")); city != cities_.end()) {
            target = "3/" + std::to_string(city->second);
        } else {
            throw SeedError("a wish of an unknown place");
        }
        store_.mark(kWish, core::idValue(wish, "user"), target, true);
    }
}

// The demo user's inbox: 45 unread notifications of every kind a row
// shows (three pages), 25 notifications from mika, 25 groups of earlier
// ones, and 60 messages with mika over two days.
void SeedContent::inbox() {
    // Fixed user ids: the rows below assume that demo is user 1 and mika user 2, and the rotating
    // senders start from 3.
    constexpr uint64_t kDemo = 1, kMika = 2;
    // What the random social content left for demo is earlier history.
    for (auto& n : store_.ownedBy("notification", kDemo)) {
        // Older rows become read so that the unread count further down covers just the rows added
        // here.
        n.doc["read"] = true;
        store_.update("notification", n.id, n.doc);
    }
    std::vector<uint64_t> demoTrips;
    for (size_t i = 0; i < tripIds_.size(); ++i)
        if (tripOwners_[i] == kDemo) demoTrips.push_back(tripIds_[i]);
    std::vector<Item> demoWaypoints, photoWaypoints, textWaypoints;
    for (uint64_t trip : demoTrips)
        for (auto& wp : store_.children("waypoint", trip)) {
            (core::hasKey(wp.doc, "photo_key") ? photoWaypoints : textWaypoints).push_back(wp);
            demoWaypoints.push_back(std::move(wp));
        }
    if (demoTrips.empty() || photoWaypoints.empty()) throw SeedError("the demo user needs a trip with photos");
    // A followed user's trip with photos, for the trip-update rows.
    uint64_t otherTrip = 0;
    std::vector<uint64_t> otherPhotos;
    // Ends at the first trip of another user with three photos. If there is none, the last such
    // trip stays with the photos it has, and otherTrip is 0 when demo owns every trip. The list is
    // cleared per trip so the ids belong to one trip.
    for (size_t i = 0; i < tripIds_.size() && otherPhotos.size() < 3; ++i) {
        if (tripOwners_[i] == kDemo) continue;
        otherPhotos.clear();
        for (const auto& wp : store_.children("waypoint", tripIds_[i]))
            if (core::hasKey(wp.doc, "photo_key") && otherPhotos.size() < 3) otherPhotos.push_back(wp.id);
        otherTrip = tripIds_[i];
    }
    const Item& photo = photoWaypoints.front();
    // Without a text waypoint the last photo stands in, so the rows about a text still have a
    // target.
    const Item& textual = textWaypoints.empty() ? photoWaypoints.back() : textWaypoints.front();
    const double now = nowSeconds();
    double when = now - 3600;
    uint64_t from = 3;
    // Moves on to the next sender, going round users 3 to 8, and steps the time back by 30 to 90
    // minutes. As time runs backwards, rows added later are older. The first call gives 4, because
    // `from` starts at 3.
    auto next = [&]() {
        from = from >= 8 ? 3 : from + 1;
        when -= 1800 + dice_.next(3600);
        return from;
    };
    auto add = [&](int type, Json doc, std::optional<uint64_t> sender = std::nullopt) {
        // The sender is settled before the date is written, because next() also moves `when`. A
        // row given its sender does not call next() and keeps the time of the step before it.
        const uint64_t who = sender ? *sender : next();
        doc["type"] = type;
        doc["from"] = who;
        doc["date_added"] = when;
        doc["read"] = false;
        store_.insert("notification", 0, kDemo, when, std::move(doc));
    };
    // Uses the current sender and time, so for a matching pair next() is called first and `from`
    // is then handed to add(); comment and notification then share author and date.
    auto comment = [&](uint64_t target, int targetType, const std::string& text) {
        return store_.insert("comment", target, from, when,
                             {{"target_type", targetType}, {"comment", text}, {"date_added", when}});
    };
    const uint64_t trip = demoTrips.front();
    // Comments on a photo and on a text, likes of both, a bookmark.
    next();
    add(1, {{"trip_id", trip}, {"waypoint_id", photo.id}, {"comment_id", comment(photo.id, 1, "What a light on the water!")}}, from);
    next();
    add(2, {{"trip_id", trip}, {"waypoint_id", textual.id}, {"comment_id", comment(textual.id, 1, "I walked the same street last spring.")}}, from);
    add(3, {{"trip_id", trip}});
    add(4, {{"trip_id", trip}, {"waypoint_id", photo.id}});
    add(5, {{"trip_id", trip}, {"waypoint_id", textual.id}});
    // A followed user's trip starting and growing.
    if (otherTrip) {
        add(8, {{"trip_id", otherTrip}});
        add(9, {{"trip_id", otherTrip}, {"waypoint_ids", otherPhotos}, {"updated_count", 5}});
        add(10, {{"trip_id", otherTrip}});
    }
    // Replies to demo's comments, with and without the trip.
    next();
    add(11, {{"trip_id", trip}, {"comment_id", comment(trip, 0, "Thanks, the trip was worth it.")}}, from);
    next();
    add(11, {{"waypoint_id", textual.id}, {"comment_id", comment(textual.id, 1, "Agreed, go early in the morning.")}}, from);
    // Two private messages (the messages filter holds two rows).
    add(16, {{"message", "Are you still in Hangzhou next week?"}}, kMika);
    add(16, {{"message", "Sent you the map of the old town."}}, 3);
    // Passports: demo's own area, a friend's country.
    add(17, {{"passport_code", "HK"}, {"passport_name", "Hong Kong"}});
    add(19, {{"passport_code", "JP"}, {"passport_name", "Japan"}, {"ext_user", 4}});
    // System messages with a place, a trip and only an address.
    const uint64_t city = cities_.empty() ? 0 : cities_.begin()->second;
    add(20, {{"system", {{"content", "New this week: the city guide of the old town."}, {"dest_id", city}}}});
    add(20, {{"system", {{"content", "An editor's pick for your weekend."}, {"trip_id", otherTrip ? otherTrip : trip}}}});
    add(20, {{"system", {{"content", "Read what changed in the app this month."}, {"url", "/pages/news/"}}}});
    // Follows, friendships, a friend joining.
    add(22, Json::object());
    add(23, Json::object());
    add(24, Json::object());
    add(25, {{"title", "replied on the story page"}, {"url", "/pages/story/"}, {"comment_id", comment(trip, 0, "A lovely story.")}});
    // A kind of notification this version does not know.
    add(26, Json::object());
    // The rest: likes, bookmarks and follows, to fill three pages.
    for (int n = 0; n < 100; ++n) {
        int unread = 0;
        // The unread rows are counted afresh from the store in each round, so the loop stops at 45
        // however many were added above. With another user's trip there are 22, and 23 more
        // follow. The limit of 100 rounds only keeps the loop finite.
        for (const auto& item : store_.ownedBy("notification", kDemo))
            if (!core::boolValue(item.doc, "read")) ++unread;
        if (unread >= 45) break;
        const int kinds[] = {4, 3, 22, 5, 10, 23};
        const int type = kinds[n % 6];
        if (type == 4 || type == 5)
            add(type, {{"trip_id", trip}, {"waypoint_id", (type == 4 ? photoWaypoints : demoWaypoints)[static_cast<size_t>(n) % (type == 4 ? photoWaypoints.size() : demoWaypoints.size())].id}});
        else if (type == 3 || type == 10)
            add(type, {{"trip_id", type == 10 && otherTrip ? otherTrip : trip}});
        else
            add(type, Json::object());
    }
    // What mika did that concerns demo: 25 in all.
    int fromMika = 0;
    // Mika's rows from the random content and the message above count too, so the loop below adds
    // just what is missing to 25, or nothing.
    for (const auto& item : store_.ownedBy("notification", kDemo))
        if (core::idValue(item.doc, "from") == kMika) ++fromMika;
    for (double at = now - 86400 * 3; fromMika < 25; ++fromMika, at -= 3600) {
        const Item& wp = photoWaypoints[static_cast<size_t>(fromMika) % photoWaypoints.size()];
        // Stored as read, so the 45 unread rows stay 45.
        store_.insert("notification", 0, kDemo, at,
                      {{"type", 4}, {"from", kMika}, {"trip_id", wp.parent}, {"waypoint_id", wp.id},
                       {"date_added", at}, {"read", true}});
    }
    // Earlier notifications, grouped by sender.
    const char* summaries[] = {"liked 3 of your photos", "commented on your trip", "sent you 2 messages",
                               "is following you", "liked your trip"};
    // Matched by index with the summaries above; the two lists must keep the same length and
    // order.
    const int groupTypes[] = {4, 2, 16, 22, 3};
    // Groups lie a day apart, starting four days back, with senders 2 to 10 in turn. Group 7, the
    // one with a null summary, has sender 9 and type 16.
    for (int g = 0; g < 25; ++g) {
        const double at = now - 86400 * (4 + g);
        Json doc = {{"from", 2 + g % 9}, {"type", groupTypes[g % 5]}, {"date_added", at}};
        // One group the service sends without a summary.
        doc["summary"] = g == 7 ? Json(nullptr) : Json(summaries[g % 5]);
        store_.insert("notification_group", 0, kDemo, at, std::move(doc));
    }
    // The conversation with mika: 60 messages over two days, in runs.
    const uint64_t conversation = conversationId(kDemo, kMika);
    // Messages that social() already put in this conversation count towards the 60, so it has to
    // run before this.
    const auto held = store_.children("message", conversation).size();
    const char* lines[] = {"Morning! Where are you now?", "At the station, the train is late.",
                           "Take the slow one along the coast.", "Good idea, thanks.",
                           "Send me a photo of the bay.", "Here it is, the light is amazing.",
                           "Dinner at the night market?", "Yes, at eight."};
    double at = now - 2 * 86400;
    uint64_t sender = kMika;
    for (size_t m = held; m < 60; ++m) {
        // Runs of one sender; a pause of hours now and then.
        if (dice_.next(3) == 0) sender = sender == kMika ? kDemo : kMika;
        // One gap in four lasts one to three hours, the others 30 to 269 seconds. The number of
        // draws depends on the branch taken, but is at least two.
        at += dice_.next(4) == 0 ? 3600 * (1 + dice_.next(3)) : 30 + dice_.next(240);
        const uint64_t to = sender == kMika ? kDemo : kMika;
        store_.insert("message", conversation, sender, at,
                      {{"to", to}, {"content", lines[m % 8]}, {"date_added", at}, {"read", true}});
    }
}

// The note of a trip's n-th photo: the next one of the list, except every
// skip_every-th photo, which has none.
std::optional<std::string> SeedContent::nextPhotoNote(int n) {
    // The cursor moves only when a note is handed out, so a photo without one uses up nothing, and
    // the list carries on from trip to trip and starts over at its end. With skip_every 4, photos
    // 3, 7 and 11 have no note (counted from 0); with 0 no photo is skipped.
    const Json& notes = core::arrayValue(photoNotes_, "notes");
    const int skip = static_cast<int>(core::intValue(photoNotes_, "skip_every", 0));
    if (notes.empty() || (skip > 0 && n % skip == skip - 1)) return std::nullopt;
    return notes[noteCursor_++ % notes.size()].get<std::string>();
}

// Likes and comments of other users on photo waypoints of public trips,
// from choices of their own (the other seeded content stays as it was).
void SeedContent::photoSocial() {
    Dice dice;
    // A fixed state gives the same picks in each run over the same content, whatever dice_ has
    // drawn before.
    dice.state = 20140603;
    auto users = store_.users();
    const Json& texts = core::arrayValue(photoNotes_, "comments");
    const int likes = static_cast<int>(core::intValue(photoNotes_, "likes_per_trip"));
    const int comments = static_cast<int>(core::intValue(photoNotes_, "comments_per_trip"));
    for (size_t i = 0; i < tripIds_.size(); ++i) {
        auto trip = store_.item("trip", tripIds_[i]);
        if (!trip || core::intValue(trip->doc, "privacy") == 2) continue;
        std::vector<Item> photos;
        for (auto& wp : store_.children("waypoint", trip->id))
            if (core::hasKey(wp.doc, "photo_key")) photos.push_back(std::move(wp));
        // With a single user there is nobody but the owner to like or comment, so the trip is
        // passed over.
        if (photos.empty() || users.size() < 2) continue;
        // Some photos were shared a few times already.
        for (size_t p = 0; p < photos.size(); p += 3) {
            // Photos 0, 3, 6 and so on get a share count of 1 to 4.
            photos[p].doc["shared"] = 1 + static_cast<int>(dice.next(4));
            store_.update("waypoint", photos[p].id, photos[p].doc);
        }
        const double after = core::doubleValue(trip->doc, "last_modified");
        for (int l = 0; l < likes; ++l) {
            const Item& photo = photos[dice.next(static_cast<uint32_t>(photos.size()))];
            uint64_t fan = users[dice.next(static_cast<uint32_t>(users.size()))].id;
            // The draws are made before the owner is ruled out and are not repeated, so
            // likes_per_trip is an upper limit. The comments below work the same way.
            if (fan == tripOwners_[i]) continue;
            store_.mark(kLikeWaypoint, fan, std::to_string(photo.id), true);
        }
        for (int c = 0; c < comments && !texts.empty(); ++c) {
            const Item& photo = photos[dice.next(static_cast<uint32_t>(photos.size()))];
            uint64_t author = users[dice.next(static_cast<uint32_t>(users.size()))].id;
            if (author == tripOwners_[i]) continue;
            // Comments begin a day after the trip's last change and come 15 minutes apart. The
            // owner gets no notification for them.
            const double when = after + 86400 + c * 900;
            store_.insert("comment", photo.id, author, when,
                          {{"target_type", 1},
                           {"comment", texts[dice.next(static_cast<uint32_t>(texts.size()))]},
                           {"date_added", when}});
        }
    }
}

// A long thread on the first waypoint of one trip (two pages of replies),
// with replies that name the author before them; the trip's last
// waypoint without comments or likes, another liked by `likers` users.
// Runs after the other social content, which it replaces there.
void SeedContent::commentThread(const Json& thread, const Json& moreLines) {
    // An empty thread object means there is nothing to seed and is no error.
    if (thread.empty()) return;
    const size_t index = static_cast<size_t>(core::intValue(thread, "trip"));
    if (index >= tripIds_.size()) throw SeedError("a comment thread on an unknown trip");
    const uint64_t tripId = tripIds_[index], owner = tripOwners_[index];
    auto waypoints = store_.children("waypoint", tripId);
    // Three waypoints are needed because the first carries the thread, the last stays quiet and
    // one before the last is liked.
    if (waypoints.size() < 3 || !core::hasKey(waypoints.front().doc, "photo_key"))
        throw SeedError("a comment thread needs a trip of three waypoints or more that starts with a photo");
    std::vector<UserRecord> others;
    for (auto& user : store_.users())
        if (user.id != owner) others.push_back(std::move(user));
    // The thread's own lines come first and the shared ones after them; a long thread runs through
    // the joined list again.
    std::vector<std::string> lines;
    for (const auto& line : core::arrayValue(thread, "lines")) lines.push_back(line.get<std::string>());
    for (const auto& line : moreLines) lines.push_back(line.get<std::string>());
    if (others.empty() || lines.empty()) throw SeedError("a comment thread needs users and lines");

    auto clearComments = [&](const Item& waypoint) {
        for (const auto& c : store_.children("comment", waypoint.id)) store_.remove("comment", c.id);
    };
    const Item& first = waypoints.front();
    clearComments(first);
    const int count = static_cast<int>(core::intValue(thread, "comments"));
    const int replyEvery = static_cast<int>(core::intValue(thread, "reply_every", 4));
    const double start = core::doubleValue(store_.item("trip", tripId)->doc, "last_modified") + 3 * 86400;
    for (int i = 0; i < count; ++i) {
        const UserRecord& author = others[static_cast<size_t>(i) % others.size()];
        std::string text = lines[static_cast<size_t>(i) % lines.size()];
        const double when = start + i * 1500;
        Json doc = {{"target_type", 1}, {"date_added", when}};
        // With reply_every 4, comments 3, 7 and 11 are replies. The check on i matters when the
        // value is 1, as the first comment has nobody before it to answer.
        if (replyEvery > 0 && i > 0 && i % replyEvery == replyEvery - 1) {
            // Authors take turns by index, so the author of the comment before is found from i - 1
            // with the same remainder.
            const UserRecord& answered = others[static_cast<size_t>(i - 1) % others.size()];
            text = "Reply " + answered.name + ": " + text;
            doc["to"] = answered.id;
        }
        doc["comment"] = text;
        store_.insert("comment", first.id, author.id, when, doc);
    }

    const Item& quiet = waypoints.back();
    clearComments(quiet);
    // Takes back likes that earlier steps may have left on the quiet waypoint; passing false
    // removes a mark.
    for (uint64_t fan : store_.usersMarking(kLikeWaypoint, std::to_string(quiet.id)))
        store_.mark(kLikeWaypoint, fan, std::to_string(quiet.id), false);

    const size_t likedIndex = static_cast<size_t>(core::intValue(thread, "liked_waypoint", 1));
    // The last waypoint has to stay without likes, so the liked one must come before it: of three
    // waypoints, index 1 passes and index 2 throws.
    if (likedIndex + 1 >= waypoints.size())
        throw SeedError("the liked waypoint of a comment thread is past its end");
    // No more users can like the photo than there are besides the owner, so a larger number is cut
    // to that.
    const size_t likers = std::min(others.size(), static_cast<size_t>(core::intValue(thread, "likers")));
    const std::string liked = std::to_string(waypoints[likedIndex].id);
    for (size_t l = 0; l < likers; ++l) store_.mark(kLikeWaypoint, others[l].id, liked, true);
}

// Trip comment threads: one public trip without comments, one with a long
// thread (replies naming the author before them, one comment by the
// moderator), and for that trip's owner a notification naming a comment
// on its first waypoint and one naming a trip comment removed since.
// Runs after the other social content, which it replaces on those trips.
void SeedContent::tripThreads(const Json& threads, const Json& lines) {
    if (threads.empty()) return;
    // Finds the trip a key names, checks that it is public, deletes its comments and returns its
    // id and owner. A missing key gives -1, which the cast turns into an index past the end, so it
    // throws like any unknown trip. Comments on the waypoints are not touched.
    auto tripAt = [&](const char* key) {
        const size_t index = static_cast<size_t>(core::intValue(threads, key, -1));
        if (index >= tripIds_.size()) throw SeedError(std::string("trip_threads: an unknown trip for ") + key);
        auto trip = store_.item("trip", tripIds_[index]);
        if (core::intValue(trip->doc, "privacy") != 0) throw SeedError("trip_threads: the trips must be public");
        for (const auto& c : store_.children("comment", trip->id)) store_.remove("comment", c.id);
        return std::make_pair(trip->id, tripOwners_[index]);
    };
    // The result is not needed: the call is made for its checks and for clearing the comments.
    tripAt("quiet_trip");
    const auto [tripId, owner] = tripAt("long_trip");
    std::vector<UserRecord> others;
    std::optional<UserRecord> moderator;
    for (auto& user : store_.users()) {
        // The moderator is the user whose "cdc2" is set. They are kept out of the ordinary
        // authors, so they appear only at their own place in the thread.
        if (core::boolValue(user.doc, "cdc2")) moderator = user;
        else if (user.id != owner) others.push_back(std::move(user));
    }
    if (others.empty() || lines.empty() || !moderator) throw SeedError("trip_threads: needs users, lines and a moderator");
    const int count = static_cast<int>(core::intValue(threads, "comments"));
    const int replyEvery = static_cast<int>(core::intValue(threads, "reply_every", 3));
    // Without a setting the moderator writes in the middle: with 30 comments, the one at index 15.
    const int moderatorAt = static_cast<int>(core::intValue(threads, "moderator_at", count / 2));
    const double start = core::doubleValue(store_.item("trip", tripId)->doc, "last_modified") + 2 * 86400;
    // Replies use this pointer and not an index, since the comment before may be the moderator's.
    // It points into `others` or at `moderator`, neither of which changes once the loop starts.
    const UserRecord* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const UserRecord& author = i == moderatorAt ? *moderator : others[static_cast<size_t>(i) % others.size()];
        std::string text = lines[static_cast<size_t>(i) % lines.size()].get<std::string>();
        const double when = start + i * 2400;
        Json doc = {{"target_type", 0}, {"date_added", when}};
        // With reply_every 3, comments 2, 5 and 8 answer the one before. The first comment is
        // never a reply, as `previous` is still null.
        if (previous && replyEvery > 0 && i % replyEvery == replyEvery - 1) {
            text = "Reply " + previous->name + ": " + text;
            doc["to"] = previous->id;
        }
        doc["comment"] = text;
        store_.insert("comment", tripId, author.id, when, doc);
        previous = &author;
    }
    // The notifications, the latest of the owner's, unread (no dice: the
    // content seeded after this takes the same choices as before).
    auto tell = [&](uint64_t from, double when, Json doc) {
        doc["type"] = 2;
        doc["from"] = from;
        doc["date_added"] = when;
        doc["read"] = false;
        store_.insert("notification", 0, owner, when, std::move(doc));
    };
    // One step after the last comment of the thread, so what follows is newer than all of it.
    const double late = start + count * 2400;
    auto waypoints = store_.children("waypoint", tripId);
    if (waypoints.empty()) throw SeedError("trip_threads: the long trip has no waypoint");
    const UserRecord& author = others.front();
    uint64_t onWaypoint = store_.insert("comment", waypoints.front().id, author.id, late,
                                        {{"target_type", 1}, {"comment", lines[0]}, {"date_added", late}});
    tell(author.id, late, {{"trip_id", tripId}, {"waypoint_id", waypoints.front().id}, {"comment_id", onWaypoint}});
    // The comment is really inserted and then removed, so the notification carries an id the store
    // gave out but no longer finds. With a single line the remainder falls back to that line.
    uint64_t gone = store_.insert("comment", tripId, author.id, late + 60,
                                  {{"target_type", 0}, {"comment", lines[1 % lines.size()]}, {"date_added", late + 60}});
    store_.remove("comment", gone);
    tell(author.id, late + 60, {{"trip_id", tripId}, {"comment_id", gone}});
}

}  // namespace standin::seeding
