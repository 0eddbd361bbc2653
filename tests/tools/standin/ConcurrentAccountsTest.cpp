// Users acting at the same moment never become one: sign-ups and social
// sign-ins sent all at once each make an account of their own, and a write
// of one setting never undoes another made meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

using Pending = std::shared_ptr<std::optional<http::Response>>;

// True for an empty list. An answer that carries a transport error counts as well, so callers
// still have to check the status.
bool everyOneAnswered(const std::vector<Pending>& pending) {
    for (const auto& p : pending)
        if (!p->has_value()) return false;
    return true;
}

// Text for failure messages. It can be used before an answer has arrived, and it prefers the
// transport error to the body when there is one.
std::string answerTextOf(const Pending& p) {
    if (!p->has_value()) return "(no answer)";
    return (*p)->error ? (*p)->error->message : (*p)->bodyText();
}

TEST(StandInConcurrentAccounts, SignUpsAndSocialSignInsAtOnceEachMakeTheirOwnAccount) {
    rltest::TempHome home;
    StandIn api;
    constexpr int kSignUps = 16;
    constexpr int kSocial = 4;
    // An empty device marks a sign-up with a password, an empty password a social sign-in; the
    // branches below go by that. Each newcomer has a client of its own, so that the sessions stay
    // apart.
    struct Newcomer {
        std::string name, password, device;
        std::unique_ptr<Client> client;
        // Runs for each newcomer, so no two of them share an answer.
        Pending answer = std::make_shared<std::optional<http::Response>>();
        uint64_t id = 0;
    };
    std::vector<Newcomer> all;
    for (int i = 0; i < kSignUps; ++i)
        all.push_back({core::format("rush%02d", i), core::format("secret-%02d", i), "",
                       std::make_unique<Client>(api.baseUrl())});
    for (int i = 0; i < kSocial; ++i) {
        // Two digits and thirty equal letters make 32 characters: for i = 2, "02" followed by
        // thirty times "c". The letter is picked from a text of four, so kSocial cannot grow
        // without lengthening it.
        Newcomer social{"", "", core::format("%02d", i) + std::string(30, "abcd"[i]), std::make_unique<Client>(api.baseUrl())};
        // The consent page first, one device after the other; the sign-ins then go at once.
        social.client->get("accounts/oauth2_sina/login/?id=" + social.device);
        // Moved, because the client inside cannot be copied.
        all.push_back(std::move(social));
    }
    std::vector<Pending> pending;
    // Only starts the requests. Waiting for an answer inside this loop would put them one after
    // the other, and nothing would happen at the same moment.
    for (auto& n : all) {
        if (n.device.empty())
            n.client->start("POST", "accounts/signup/",
                            {{"email", n.name + "@roamlight.test"}, {"username", n.name}, {"password", n.password}}, {},
                            n.answer);
        else
            n.client->start("GET",
                            "accounts/oauth2_sina/login/status/?id=" + n.device +
                                "&checksum=" + core::md5Hex(n.device + "k7Rq!%+m9Tz4-Hb"),
                            {}, {}, n.answer);
        // The list and the newcomer hold the same answer, so waiting on one fills the other.
        pending.push_back(n.answer);
    }
    ASSERT_TRUE(rltest::runUntil([&] { return everyOneAnswered(pending); }, 60, "every sign-up answered"));

    std::set<uint64_t> ids;
    for (auto& n : all) {
        SCOPED_TRACE(n.name.empty() ? n.device : n.name);
        ASSERT_EQ((*n.answer)->statusCode, 200) << answerTextOf(n.answer);
        const Json answer = jsonOf(**n.answer);
        if (n.device.empty()) {
            // A sign-up answers with the user itself, so the id is at the top level. The social
            // answers and the renaming keep it one level down, under "user".
            n.id = core::idValue(answer, "id");
        } else if (core::boolValue(answer, "need_change_name")) {
            // The network's own name went to one of them; the others choose one.
            n.name = "social" + n.device.substr(0, 2);
            // The new name comes from the device's first two digits, such as "social02", so it
            // differs for each of them.
            auto renamed = n.client->post("accounts/change_username/", {{"username", n.name}});
            ASSERT_EQ(renamed.statusCode, 200) << renamed.bodyText();
            n.id = core::idValue(core::objectValue(jsonOf(renamed), "user"), "id");
        } else {
            n.id = core::idValue(core::objectValue(answer, "user"), "id");
            n.name = core::stringValue(core::objectValue(answer, "user"), "name");
        }
        // A newcomer starts with id 0, so a zero here would mean that no account was read from the
        // answer.
        ASSERT_NE(n.id, 0u);
        // insert reports false when the id is already in the set, which is how two newcomers
        // sharing an account are noticed.
        EXPECT_TRUE(ids.insert(n.id).second) << "id " << n.id << " was handed out twice";
    }

    // Each session acts on its own account: a private trip shows in its
    // owner's list and nobody else's.
    for (auto& n : all) {
        // The closing full stop is part of the search below. Without it the trip of an "ann" would
        // also be found in the one of an "anna".
        const std::string trip = "Private walk of " + n.name + ".";
        // All the trips are made before any list is read, so a trip that landed in the wrong
        // account is already there to be seen.
        auto created = n.client->post("trips/create/", {{"name", trip}, {"time", "1500000000"}, {"privacy", "2"}});
        ASSERT_EQ(created.statusCode, 200) << created.bodyText();
    }
    for (auto& n : all) {
        SCOPED_TRACE(n.name);
        const std::string listed = n.client->get("users/" + std::to_string(n.id) + "/trips/").bodyText();
        for (const auto& other : all) {
            if (other.id == n.id) continue;
            EXPECT_EQ(listed.find("Private walk of " + other.name + "."), std::string::npos) << other.name;
        }
        // Without this check an empty list would pass, since it holds nobody else's trips either.
        EXPECT_NE(listed.find("Private walk of " + n.name + "."), std::string::npos);
    }
    // Each user who chose a password signs in to their own account with it.
    for (const auto& n : all) {
        if (n.password.empty()) continue;
        SCOPED_TRACE(n.name);
        // A fresh client, so the password alone decides which account answers and not the session
        // from the sign-up.
        auto signedIn = Client(api.baseUrl()).signIn(n.name, n.password);
        ASSERT_EQ(signedIn.statusCode, 200) << signedIn.bodyText();
        EXPECT_EQ(core::idValue(jsonOf(signedIn), "id"), n.id);
    }
}

TEST(StandInConcurrentAccounts, TwoSignUpsOfOneNameOrAddressAtOnceMakeOneAccount) {
    rltest::TempHome home;
    StandIn api;
    struct Case {
        const char* what;
        Pairs first, second;
    };
    // In each pair one field clashes, differing only in upper and lower case, and the other
    // identifying field is distinct. A refusal between the two forms therefore comes from the
    // clash being tested.
    const std::vector<Case> cases = {
        {"one name", {{"email", "a@roamlight.test"}, {"username", "twin"}, {"password", "secret1"}},
         {{"email", "b@roamlight.test"}, {"username", "TWIN"}, {"password", "secret2"}}},
        {"one address", {{"email", "same@roamlight.test"}, {"username", "left"}, {"password", "secret1"}},
         {{"email", "SAME@roamlight.test"}, {"username", "right"}, {"password", "secret2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight of each at once, so the checks and the writes interleave.
        std::vector<Pending> pending;
        // Keeps the clients alive until all the answers are in.
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 8; ++i)
            for (const Pairs* form : {&c.first, &c.second}) {
                clients.push_back(std::make_unique<Client>(api.baseUrl()));
                pending.push_back(std::make_shared<std::optional<http::Response>>());
                clients.back()->start("POST", "accounts/signup/", *form, {}, pending.back());
            }
        ASSERT_TRUE(rltest::runUntil([&] { return everyOneAnswered(pending); }, 60, "every sign-up answered"));
        int made = 0;
        for (const auto& p : pending) {
            // The losers must be turned down with a plain 400. A clash that surfaced as a server
            // error would fail here.
            ASSERT_TRUE((*p)->statusCode == 200 || (*p)->statusCode == 400) << answerTextOf(p);
            made += (*p)->statusCode == 200;
        }
        // Sixteen requests, one account: the eight copies of a form clash with each other as well
        // as with the other form. Zero would be wrong too, as it would mean that they all blocked
        // one another.
        EXPECT_EQ(made, 1);
    }
}

TEST(StandInConcurrentAccounts, APasswordChangeAndSwitchesChangedMeanwhileAllStick) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    // The sign-up leaves this client signed in, so the changes below need no separate sign-in.
    ASSERT_EQ(client.post("accounts/signup/",
                          {{"email", "busy@roamlight.test"}, {"username", "busy"}, {"password", "first-pass"}})
                  .statusCode,
              200);
    // The password change (slow: it hashes twice) and five switches, all at once.
    std::vector<Pending> pending;
    // All the changes go through one client and so through one session and one user, whose stored
    // settings they all write.
    auto start = [&](const std::string& path, Pairs form) {
        pending.push_back(std::make_shared<std::optional<http::Response>>());
        client.start("POST", path, std::move(form), {}, pending.back());
    };
    // Started first, so that the quick switch changes fall within the time it takes.
    start("accounts/change_password/",
          {{"old_password", "first-pass"}, {"new_password", "second-pass"}, {"new_password_confirm", "second-pass"}});
    const char* switches[] = {"message", "comment", "like", "bookmark", "friend"};
    for (const char* key : switches) start("accounts/update_push_notifications/", {{key, "false"}});
    ASSERT_TRUE(rltest::runUntil([&] { return everyOneAnswered(pending); }, 60, "every change answered"));
    for (const auto& p : pending) ASSERT_EQ((*p)->statusCode, 200) << answerTextOf(p);

    // Read only once every change was answered, so this is the final state.
    const Json stored = jsonOf(client.get("accounts/push_notifications/"));
    // The fallback is true, so a missing switch fails just like one that is still on. The next
    // check turns this round with a fallback of false.
    for (const char* key : switches) EXPECT_FALSE(core::boolValue(stored, key, true)) << key;
    EXPECT_TRUE(core::boolValue(stored, "system_ad", false)) << "a switch nobody touched";
    // New clients again: the old session would say nothing about which password now holds.
    EXPECT_EQ(Client(api.baseUrl()).signIn("busy", "second-pass").statusCode, 200);
    EXPECT_EQ(Client(api.baseUrl()).signIn("busy", "first-pass").statusCode, 400);
}

}  // namespace
}  // namespace standintest
