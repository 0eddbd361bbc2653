// A counter on a profile, a follow tile or a place page says how many items
// its list holds for the same reader: whoever reads (nobody signed in, the
// user, a friend, a stranger), over every page of the list, also after a
// trip others liked became friends-only.
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

std::string idText(uint64_t v) { return std::to_string(v); }

// How a list pages: by "start" until "more" (or a "next" key) says it ends,
// or by the "last_modified" cursor until a page comes without one.
enum class Paging { More, Total, Cursor };

struct CountedList {
    const char* counter;  // the profile's key
    const char* path;     // "users/<id>/" follows
    const char* itemsKey;
    Paging paging;
};

const std::vector<CountedList>& profileCounters() {
    static const std::vector<CountedList> table = {
        {"trips", "trips/", "trips", Paging::Total},
        {"recommendations", "recommendations/", "recommendations", Paging::Total},
        {"likes", "photos/liked/", "items", Paging::Cursor},
        {"wish_to_go_count", "wish_to_go/", "items", Paging::More},
        {"followers_count", "followers/", "items", Paging::More},
        {"followings_count", "followings/", "items", Paging::More},
    };
    return table;
}

// Every item of a list, page after page (bounded, so a list that never ends fails).
std::vector<Json> wholeList(Client& reader, const std::string& path, const char* itemsKey, Paging paging) {
    std::vector<Json> all;
    std::string cursor;
    for (int pageNumber = 0; pageNumber < 50; ++pageNumber) {
        std::string url = path + (path.find('?') == std::string::npos ? "?" : "&");
        url += paging == Paging::Cursor ? (cursor.empty() ? std::string() : "last_modified=" + cursor)
                                        : "start=" + std::to_string(all.size());
        const Json page = jsonOf(reader.get(url));
        const Json& items = page.contains(itemsKey) ? page[itemsKey] : Json();
        EXPECT_TRUE(items.is_array()) << url;
        if (!items.is_array() || items.empty()) return all;
        for (const auto& item : items) all.push_back(item);
        switch (paging) {
        case Paging::More:
            if (!page.value("more", false)) return all;
            break;
        case Paging::Total:
            if (all.size() >= page.value("trip_count", page.value("recommendation_count", size_t{0}))) return all;
            break;
        case Paging::Cursor:
            if (!page.contains("last_modified")) return all;
            cursor = page["last_modified"].dump();
            break;
        }
    }
    ADD_FAILURE() << path << " never ends";
    return all;
}

struct Reader {
    std::string who;
    uint64_t id = 0;  // 0: nobody signed in
    std::unique_ptr<Client> client;
};

class StandInCounters : public ::testing::Test {
protected:
    void SetUp() override {
        users = seedUsers();
        readers.push_back({"nobody signed in", 0, std::make_unique<Client>(api.baseUrl())});
        // The demo, user 5 (who keeps trips and photos from others) and user 6
        // (their friend): each user's page is read by itself, a friend and strangers.
        for (const auto& u : users) {
            if (u.id != demoUser().id && u.id != 5 && u.id != 6) continue;
            auto client = std::make_unique<Client>(api.baseUrl());
            ASSERT_EQ(client->signIn(u.name, u.password).statusCode, 200) << u.name;
            readers.push_back({u.name, u.id, std::move(client)});
        }
    }

    Client& as(uint64_t id) {
        for (auto& r : readers)
            if (r.id == id) return *r.client;
        throw std::runtime_error("no such reader");
    }

    // Every profile counter of every seeded user equals its list, for every
    // reader; the figures read, by reader, user and counter.
    std::map<std::string, int> expectCountersMatchLists(const std::set<uint64_t>& subjects = {}) {
        std::map<std::string, int> figures;
        for (auto& r : readers) {
            for (const auto& subject : users) {
                if (!subjects.empty() && !subjects.count(subject.id)) continue;
                const std::string base = "users/" + idText(subject.id) + "/";
                const Json profile = jsonOf(r.client->get(base));
                for (const auto& c : profileCounters()) {
                    SCOPED_TRACE(r.who + " reads " + subject.name + "'s " + c.counter);
                    if (!profile.contains(c.counter)) {
                        ADD_FAILURE() << "the profile has no " << c.counter;
                        continue;
                    }
                    const auto list = wholeList(*r.client, base + c.path, c.itemsKey, c.paging);
                    EXPECT_EQ(profile[c.counter].get<int>(), static_cast<int>(list.size()));
                    figures[r.who + "/" + subject.name + "/" + c.counter] = profile[c.counter].get<int>();
                    // A follow tile counts as the tiled user's own profile does (follows
                    // are everyone's to see: one reader will do).
                    if (r.id == 0 && std::string(c.counter) == "followers_count")
                        for (const auto& tile : list) {
                            const Json tiled = jsonOf(r.client->get("users/" + tile.value("id", Json()).dump() + "/"));
                            for (const char* key : {"followers_count", "followings_count"})
                                EXPECT_EQ(tile.value(key, -1), tiled.value(key, -2)) << key << " of " << tile.dump();
                        }
                }
            }
        }
        return figures;
    }

    rltest::TempHome home;
    StandIn api;
    std::vector<SeedUser> users;
    std::vector<Reader> readers;
};

// The travellers suggested to a signed-in reader come as follow tiles do:
// with the counts their own profiles give.
TEST_F(StandInCounters, TheSuggestedTravellersCountAsTheirProfiles) {
    for (auto& r : readers) {
        if (r.id == 0) continue;
        SCOPED_TRACE(r.who);
        const Json items = jsonOf(r.client->get("accounts/recommended_users/guide/")).value("items", Json::array());
        ASSERT_FALSE(items.empty());
        for (const auto& item : items) {
            const Json user = item.value("user", Json::object());
            const Json profile = jsonOf(r.client->get("users/" + user.value("id", Json()).dump() + "/"));
            for (const char* key : {"followers_count", "followings_count"})
                EXPECT_EQ(user.value(key, -1), profile.value(key, -2)) << key << " of " << user.dump();
        }
    }
}

TEST_F(StandInCounters, EveryProfileCounterIsTheLengthOfItsListForEveryReader) {
    const auto figures = expectCountersMatchLists();
    // The seed holds what a counter must not count for everyone: jonas liked
    // a photo that only aylin's friends (he is one) may see.
    EXPECT_LT(figures.at("nobody signed in/jonas/likes"), figures.at("jonas/jonas/likes"));
}

TEST_F(StandInCounters, ATripMadeFriendsOnlyLeavesTheCountersOfThoseWhoLikedItForStrangers) {
    // User 5's public trip; user 6 is their friend, the demo a stranger to them.
    const SeedUser owner = users.at(4), fan = users.at(5);
    ASSERT_EQ(owner.id, 5u);
    ASSERT_EQ(fan.id, 6u);
    const Json trips = jsonOf(as(owner.id).get("users/5/trips/?count=100"));
    uint64_t trip = 0, photo = 0;
    for (const auto& t : trips.value("trips", Json::array()))
        if (t.value("privacy", -1) == 0 && !trip) trip = t.value("id", uint64_t{0});
    ASSERT_NE(trip, 0u);
    const Json page = jsonOf(as(owner.id).get("trips/" + idText(trip) + "/waypoints/"));
    for (const auto& day : page.value("days", Json::array()))
        for (const auto& wp : day.value("waypoints", Json::array()))
            if (!photo && wp.value("privacy", 0) == 0) photo = wp.value("id", uint64_t{0});
    ASSERT_NE(photo, 0u);
    for (const auto& [id, type] : {std::pair{trip, "0"}, std::pair{photo, "1"}})
        ASSERT_EQ(as(fan.id).post("recommendations/add/", {{"id", idText(id)}, {"type", type}}).statusCode, 200);
    const auto liked = expectCountersMatchLists({owner.id, fan.id});
    ASSERT_EQ(as(owner.id).post("trips/update/", {{"id", idText(trip)}, {"privacy", "1"}}).statusCode, 200);
    const auto hidden = expectCountersMatchLists({owner.id, fan.id});
    // The fan and the owner still see what the fan liked; nobody signed in
    // sees the trip no more, nor its photos.
    for (const char* counter : {"recommendations", "likes"}) {
        SCOPED_TRACE(counter);
        const std::string ofFan = fan.name + "/" + counter;
        EXPECT_EQ(hidden.at(fan.name + "/" + ofFan), liked.at(fan.name + "/" + ofFan));
        EXPECT_EQ(hidden.at(owner.name + "/" + ofFan), liked.at(owner.name + "/" + ofFan));
        EXPECT_LT(hidden.at("nobody signed in/" + ofFan), liked.at("nobody signed in/" + ofFan));
    }
    EXPECT_EQ(hidden.at("nobody signed in/" + fan.name + "/recommendations"),
              liked.at("nobody signed in/" + fan.name + "/recommendations") - 1);
}

TEST_F(StandInCounters, APlacesBeenAndWishCountsAreTheLengthsOfItsUserLists) {
    struct PlaceCount {
        const char* counter;
        const char* list;
    };
    const PlaceCount counts[] = {{"visited_count", "have_been_to/list/"}, {"wish_to_go_count", "wish_to_go/list/"}};
    // Every city and country the seed's users marked.
    std::set<std::string> places;
    for (const auto& u : users) {
        for (const auto& place : wholeList(as(0), "users/" + idText(u.id) + "/wish_to_go/", "items", Paging::More))
            places.insert(place.value("type", Json()).dump() + "/" + place.value("id", Json()).dump());
    }
    ASSERT_FALSE(places.empty());
    for (std::string place : places) {
        std::erase(place, '"');
        const Json page = jsonOf(as(demoUser().id).get("destination/place/" + place + "/"));
        for (const auto& c : counts) {
            SCOPED_TRACE(place + " " + c.counter);
            ASSERT_TRUE(page.contains(c.counter)) << page.dump().substr(0, 300);
            const auto list = wholeList(as(demoUser().id), "tinysites/v2/sites/" + place + "/" + c.list, "items", Paging::More);
            EXPECT_EQ(page[c.counter].get<int>(), static_cast<int>(list.size()));
        }
    }
}

}  // namespace
}  // namespace standintest
