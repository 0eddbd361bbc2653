// Signing up on the stand-in: the live checks, the new account (which then
// signs in) and the avatar and cover picture it stores and serves back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/Digest.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

core::Data bytesOf(const std::string& text) { return core::Data(text.begin(), text.end()); }

TEST(StandInSignUp, ChecksAnswerOkOrAPromptForTakenAndInvalidValues) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    struct Case {
        const char* path;
        int status;
    };
    // In the queries %40 is "@" and %20 a space. "DEMO" is refused because names are compared
    // without regard to case, and a missing email parameter is refused like an invalid one.
    for (const Case& c :
         {Case{"accounts/check_email/?email=new%40roamlight.test", 200},
          Case{"accounts/check_email/?email=demo%40roamlight.test", 400},
          Case{"accounts/check_email/?email=not-an-address", 400}, Case{"accounts/check_email/", 400},
          Case{"accounts/check_username/?username=newcomer", 200}, Case{"accounts/check_username/?username=DEMO", 400},
          Case{"accounts/check_username/?username=a%20b", 400}}) {
        SCOPED_TRACE(c.path);
        auto answer = client.get(c.path);
        EXPECT_EQ(answer.statusCode, c.status);
        if (c.status != 200) {
            EXPECT_FALSE(core::stringValue(jsonOf(answer), "prompt").empty());
        }
    }
}

TEST(StandInSignUp, ANewAccountSignsInAndItsAvatarIsStoredAndServed) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    auto made = client.post("accounts/signup/",
                            {{"email", "new@roamlight.test"}, {"username", "newcomer"}, {"password", "secret1"}});
    ASSERT_EQ(made.statusCode, 200) << made.bodyText();
    const uint64_t id = core::idValue(jsonOf(made), "id");
    EXPECT_GT(id, 0u);
    // Signed in by the sign-up itself: what needs a session answers at once.
    EXPECT_EQ(client.get("accounts/notifications/v2/").statusCode, 200);
    // A fresh client has no session, so its 401 shows that the 200 above came from the sign-up and
    // not from an open path.
    EXPECT_EQ(Client(api.baseUrl()).get("accounts/notifications/v2/").statusCode, 401);
    // The e-mail is new and only the name repeats, so the name alone is enough to refuse the
    // account.
    EXPECT_EQ(
        client
            .post("accounts/signup/", {{"email", "other@roamlight.test"}, {"username", "newcomer"}, {"password", "x"}})
            .statusCode,
        400);
    // Signing in by password must lead to the same id that the sign-up returned.
    auto signedIn = client.signIn("newcomer", "secret1");
    ASSERT_EQ(signedIn.statusCode, 200);
    EXPECT_EQ(core::idValue(jsonOf(signedIn), "id"), id);

    // Neither a session nor a file is sent; 401 rather than 400 shows that the session is checked
    // before the upload.
    EXPECT_EQ(Client(api.baseUrl()).send("POST", "accounts/upload_avatar/", {}, {}).statusCode, 401);
    // The part claims to be image/jpeg but holds plain text, so the refusal has to come from
    // looking at the bytes.
    auto notAPicture =
        client.send("POST", "accounts/upload_avatar/", {}, {{"avatar", "a.jpg", "image/jpeg", bytesOf("text")}});
    EXPECT_EQ(notAPicture.statusCode, 400);
    const std::string picture = jpegBytes(120, 120);
    auto uploaded =
        client.send("POST", "accounts/upload_avatar/", {}, {{"avatar", "a.jpg", "image/jpeg", bytesOf(picture)}});
    ASSERT_EQ(uploaded.statusCode, 200) << uploaded.bodyText();
    const std::string url = core::stringValue(jsonOf(uploaded), "avatar_l");
    // rfind with position 0 can match only at the start, so this is a prefix test. It must hold
    // before the substr below, which cuts off the base and its slash to get the relative path that
    // the client takes.
    ASSERT_EQ(url.rfind(api.baseUrl() + "/", 0), 0u) << url;
    auto served = client.get(url.substr(api.baseUrl().size() + 1));
    EXPECT_EQ(served.statusCode, 200);
    // The bytes must come back unchanged; a picture that was encoded again on the server would
    // fail here.
    EXPECT_EQ(served.bodyText(), picture);
    // The user's own dictionary now points at it.
    EXPECT_EQ(core::stringValue(jsonOf(client.signIn("newcomer", "secret1")), "avatar_l"), url);
}

// The sign-up field asks for 6 characters or more; fewer make no account.
TEST(StandInSignUp, APasswordTooShortOrHoldingWhatCannotBeTypedMakesNoAccount) {
    rltest::TempHome home;
    StandIn api;
    // "taken" says whether the password is accepted. Length counts characters, not bytes: five
    // Japanese characters of three bytes each make 15 bytes and are still too short. Length alone
    // is not enough either: six spaces or zero-width characters are refused, while one visible
    // letter among five zero-width spaces passes. Control characters refuse a password even when
    // enough visible ones are there, as with "abc", a tab and "defg".
    const struct {
        const char* what;
        std::string password;
        bool taken;
    } cases[] = {{"three letters", "abc", false},
                 {"five letters", "abcde", false},
                 {"six letters", "abcdef", true},
                 {"five characters in fifteen bytes", "日本語のパ", false},
                 {"six characters", "日本語のパス", true},
                 {"six NUL bytes", std::string(6, '\0'), false},
                 {"six spaces", "      ", false},
                 {"six zero-width spaces", "\u200b\u200b\u200b\u200b\u200b\u200b", false},
                 {"joiners, a word joiner and a byte order mark", "\u200d\u200c\u2060\ufeff\u200b\u200b", false},
                 {"ideographic and no-break spaces", "\u3000\u3000\u00a0\u00a0\u3000\u3000", false},
                 {"a letter among zero-width spaces", "\u200b\u200b\u200bx\u200b\u200b", true},
                 {"a line break at the end", "abcde\r\n", false},
                 {"a tab inside", "abc\tdefg", false},
                 {"a C1 control", "abcdef\xc2\x85", false},
                 {"spaces inside", "a b c d", true}};
    // Counts accepted accounts and numbers the names. A refused case leaves it alone, so the next
    // case tries the same name: "abc" and "abcde" both use newcomer0, "abcdef" then takes it, and
    // the case after that moves on to newcomer1.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Client client(api.baseUrl());
        const std::string name = "newcomer" + std::to_string(made);
        auto answer = client.post("accounts/signup/",
                                  {{"email", name + "@roamlight.test"}, {"username", name}, {"password", c.password}});
        if (!c.taken) {
            EXPECT_EQ(answer.statusCode, 400) << answer.bodyText();
            // All refused cases share this code, whether the password is too short, invisible or
            // holds a control character.
            EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 40023);
            EXPECT_FALSE(core::stringValue(jsonOf(answer), "prompt").empty());
            EXPECT_EQ(client.get("accounts/check_username/?username=" + name).statusCode, 200) << "the name is free";
            // The sign-in is tried with the very password that was refused, which would succeed if
            // an account had been made in spite of the 400.
            EXPECT_EQ(Client(api.baseUrl()).signIn(name, c.password).statusCode, 400);
            continue;
        }
        ASSERT_EQ(answer.statusCode, 200) << answer.bodyText();
        // A fresh client has to send the password again, so this shows that it was stored as
        // typed, with its multibyte characters and inner spaces.
        EXPECT_EQ(Client(api.baseUrl()).signIn(name, c.password).statusCode, 200);
        ++made;
    }
    // The refusal says why, in the reader's language.
    for (const auto& [language, prompt] :
         {std::pair{"en", "A password needs at least one visible character."},
          std::pair{"zh-CN", "密码至少要有一个看得见的字符，不能只有空格或不可见字符。"}}) {
        Client client(api.baseUrl());
        // The header chooses the language of the prompt. Both rounds can use the same name and
        // e-mail because a refused sign-up takes neither.
        client.headers = {{"Accept-Language", language}};
        auto answer = client.post("accounts/signup/", {{"email", "unseen@roamlight.test"},
                                                       {"username", "unseen"},
                                                       {"password", "\u200b\u200b\u200b\u200b\u200b\u200b"}});
        EXPECT_EQ(answer.statusCode, 400);
        EXPECT_EQ(core::stringValue(jsonOf(answer), "prompt"), prompt) << language;
    }
}

TEST(StandInSignUp, ACoverPictureIsStoredServedAndBecomesTheUsersCover) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    const std::string picture = jpegBytes(640, 320);
    // The picture and part name are valid here, so only the missing session can cause the 401.
    EXPECT_EQ(Client(api.baseUrl())
                  .send("POST", "accounts/upload_usercover/", {}, {{"cover", "c.jpg", "image/jpeg", bytesOf(picture)}})
                  .statusCode,
              401);
    ASSERT_EQ(client.signIn(demoUser().name, demoUser().password).statusCode, 200);
    EXPECT_EQ(
        client.send("POST", "accounts/upload_usercover/", {}, {{"avatar", "c.jpg", "image/jpeg", bytesOf(picture)}})
            .statusCode,
        400)
        << "the picture goes as \"cover\"";
    auto uploaded =
        client.send("POST", "accounts/upload_usercover/", {}, {{"cover", "c.jpg", "image/jpeg", bytesOf(picture)}});
    ASSERT_EQ(uploaded.statusCode, 200) << uploaded.bodyText();
    const std::string url = core::stringValue(jsonOf(uploaded), "url");
    ASSERT_EQ(url.rfind(api.baseUrl() + "/", 0), 0u) << url;
    EXPECT_EQ(client.get(url.substr(api.baseUrl().size() + 1)).bodyText(), picture);
    // Reads the user's dictionary in a separate request, so the cover must be saved with the user
    // and not just returned by the upload.
    auto user = client.get("users/" + std::to_string(demoUser().id) + "/");
    EXPECT_EQ(core::stringValue(jsonOf(user), "cover"), url);
}

TEST(StandInSocialSignIn, AFirstSignInTakesTheNetworksNameWhenItIsFree) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    const std::string device = "0123456789abcdef0123456789abcdef";
    // The answer is not needed, but the visit is: opening the page authorizes the device, and the
    // status call below would be refused without it.
    client.get("accounts/oauth2_qq/login/?id=" + device);
    // The checksum is the MD5 of the device id followed by a fixed suffix, so it has to be worked
    // out anew for each device.
    auto first = client.get("accounts/oauth2_qq/login/status/?id=" + device +
                            "&checksum=" + core::md5Hex(device + "k7Rq!%+m9Tz4-Hb"));
    ASSERT_EQ(first.statusCode, 200) << first.bodyText();
    // The default is true, so an answer that lacks the field fails the test instead of passing as
    // "no change needed".
    EXPECT_FALSE(core::boolValue(jsonOf(first), "need_change_name", true)) << "no name to change";
    EXPECT_EQ(core::stringValue(core::objectValue(jsonOf(first), "user"), "name"), "qq_traveller");
    EXPECT_EQ(client.get("accounts/check_sync/").statusCode, 200) << "signed in at once";
}

TEST(StandInSocialSignIn, AChecksummedStatusOfAnAuthorizedDeviceSignsInAfterOneNameChange) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    const std::string device = "89abcdef0123456789abcdef01234567";
    // Ends in "checksum=", so each call below appends the sum it wants to try.
    const std::string status = "accounts/oauth2_sina/login/status/?id=" + device + "&checksum=";
    const std::string goodSum = core::md5Hex(device + "k7Rq!%+m9Tz4-Hb");
    // Before the page: nothing to sign in; a wrong checksum: refused.
    EXPECT_EQ(client.get(status + goodSum).statusCode, 400);
    auto page = client.get("accounts/oauth2_sina/login/?id=" + device);
    EXPECT_NE(page.bodyText().find("/accounts/oauth2_sina/statuses/success/"), std::string::npos);
    // A reader who prefers Chinese is asked in Chinese.
    RawClient raw(api.server().port());
    // The request is written out by hand; the empty line at its end closes the headers, and the
    // server would keep waiting for more without it.
    ASSERT_TRUE(raw.send("GET /accounts/oauth2_sina/connect/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Accept-Language: zh-CN,zh;q=0.9\r\n\r\n"));
    auto chinese = raw.readAnswer();
    EXPECT_EQ(chinese.status, 200);
    EXPECT_NE(chinese.body.find(">允许</a>"), std::string::npos) << chinese.body;
    // The device is authorized by now, so the checksum alone causes the refusal: it hashes the id
    // without the suffix. The refused try must not use up the status, because the sign-in further
    // down still needs it.
    EXPECT_EQ(client.get(status + core::md5Hex(device)).statusCode, 403);
    // An id of the wrong form still gets a page, but one that points to the failure address.
    EXPECT_NE(client.get("accounts/oauth2_sina/login/?id=not-a-device").bodyText().find("/statuses/failure/"),
              std::string::npos);

    // The network's name for its user is someone else's here already.
    Client other(api.baseUrl());
    // This has to come before the status call: the account is made there, and the name must
    // already be gone for a change to be asked for.
    ASSERT_EQ(other.post("accounts/signup/",
                         {{"email", "taken@roamlight.test"}, {"username", "sina_traveller"}, {"password", "secret1"}})
                  .statusCode,
              200);
    auto first = client.get(status + goodSum);
    ASSERT_EQ(first.statusCode, 200) << first.bodyText();
    EXPECT_TRUE(core::boolValue(jsonOf(first), "need_change_name"));
    // A refused name leaves the change open, so the next try with a free name still works.
    EXPECT_EQ(client.post("accounts/change_username/", {{"username", "demo"}}).statusCode, 400);  // taken
    auto renamed = client.post("accounts/change_username/", {{"username", "weibo_walker"}});
    ASSERT_EQ(renamed.statusCode, 200) << renamed.bodyText();
    const uint64_t id = core::idValue(core::objectValue(jsonOf(renamed), "user"), "id");
    EXPECT_EQ(core::stringValue(core::objectValue(jsonOf(renamed), "user"), "name"), "weibo_walker");

    // The next sign-in with that network is that account, with no name change.
    Client again(api.baseUrl());
    // The earlier status was spent on the first sign-in, so the page must be opened again before
    // the status is asked for.
    again.get("accounts/oauth2_sina/login/?id=" + device);
    auto second = again.get(status + goodSum);
    ASSERT_EQ(second.statusCode, 200);
    EXPECT_FALSE(core::boolValue(jsonOf(second), "need_change_name"));
    // The account is found by its link to the network and not by name, since it has been renamed
    // since.
    EXPECT_EQ(core::idValue(core::objectValue(jsonOf(second), "user"), "id"), id);
    // A status is good for one sign-in only.
    EXPECT_EQ(again.get(status + goodSum).statusCode, 400);
}

TEST(StandInSocialSignIn, ADeviceIsSignedInOnlyAsItsOwnAccount) {
    rltest::TempHome home;
    StandIn api;
    // Each device through the whole sign-in: the page, then its status.
    auto signInFrom = [&](const std::string& device) {
        // A new client for each call keeps a session of one device from leaking into the next.
        Client client(api.baseUrl());
        client.get("accounts/oauth2_qq/login/?id=" + device);
        auto answer = jsonOf(client.get("accounts/oauth2_qq/login/status/?id=" + device +
                                        "&checksum=" + core::md5Hex(device + "k7Rq!%+m9Tz4-Hb")));
        // Renames the account after the first eight characters of the device id, for example
        // "qq_aaaaaaaa", which frees the network's name for the next device. The account's id is
        // read from this answer, so a repeated sign-in must be allowed to set the name it already
        // has.
        auto me = jsonOf(client.post("accounts/change_username/", {{"username", "qq_" + device.substr(0, 8)}}));
        return std::make_pair(core::boolValue(answer, "need_change_name"),
                              core::idValue(core::objectValue(me, "user"), "id"));
    };
    const auto [firstNew, first] = signInFrom("aaaaaaaa0123456789abcdef01234567");
    const auto [secondNew, second] = signInFrom("bbbbbbbb0123456789abcdef01234567");
    // Each new account takes the network's name for its user, free again
    // once the first device renamed its account.
    EXPECT_FALSE(firstNew);
    EXPECT_FALSE(secondNew) << "another device starts its own account under the free name";
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second) << "the first device's account went to the second";
    // The network's name is free again here, so a server that went by the name would start a third
    // account instead of finding the first.
    const auto [againNew, again] = signInFrom("aaaaaaaa0123456789abcdef01234567");
    EXPECT_FALSE(againNew);
    EXPECT_EQ(again, first) << "a device signs in as its own account again";
}

TEST(StandInSocialSignIn, NewDevicesWhoseIdsStartAlikeGetAnAccountEach) {
    rltest::TempHome home;
    StandIn api;
    // The network's name is taken, so each new account is named after the
    // start of its device's id; a user took a name such a start makes.
    for (const char* name : {"qq_traveller", "qq_abcdef01"}) {
        Client squatter(api.baseUrl());
        ASSERT_EQ(squatter.post("accounts/signup/", {{"email", std::string(name) + "@roamlight.test"},
                                                     {"username", name},
                                                     {"password", "secret1"}})
                      .statusCode,
                  200);
    }
    // All four begin with the same eight characters, the third in capitals. The second differs
    // from the first only in its last two digits, and the fourth is the first with two more added,
    // so a name or link made from a shortened id would mix them up.
    const std::vector<std::string> devices = {"abcdef0123456789abcdef0123456789", "abcdef0123456789abcdef01234567aa",
                                              "ABCDEF0199999999abcdef0123456789", "abcdef0123456789abcdef0123456789ff"};
    for (const auto& device : devices) {
        SCOPED_TRACE(device);
        Client client(api.baseUrl());
        client.get("accounts/oauth2_qq/login/?id=" + device);
        auto signedIn = client.get("accounts/oauth2_qq/login/status/?id=" + device +
                                   "&checksum=" + core::md5Hex(device + "k7Rq!%+m9Tz4-Hb"));
        // A clash of generated names would show here as a failed sign-in, since the name made from
        // the shared start is already taken before the first device arrives.
        ASSERT_EQ(signedIn.statusCode, 200) << signedIn.bodyText();
        EXPECT_TRUE(core::boolValue(jsonOf(signedIn), "need_change_name"));
        EXPECT_EQ(client.get("accounts/check_sync/").statusCode, 200) << "signed in";
    }
    // Four new accounts, each linked to the network and waiting for its name.
    std::set<std::string> names;
    // Reads the server's store directly. The accounts made by the form are not linked to the
    // network and so are not counted. The set drops equal names, so a size of four also proves
    // that the four names differ.
    for (const auto& user : api.server().store().users())
        if (core::boolValue(core::objectValue(user.doc, "sns_sync"), "qq") && core::boolValue(user.doc, "needs_name"))
            names.insert(user.name);
    EXPECT_EQ(names.size(), devices.size());
}

TEST(StandInSocialSignIn, ASocialTokenLinkedToOneUserCannotBeLinkedByAnother) {
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    Client demo(api.baseUrl()), other(api.baseUrl());
    ASSERT_EQ(demo.signIn(users.at(0).name, users.at(0).password).statusCode, 200);
    ASSERT_EQ(other.signIn(users.at(1).name, users.at(1).password).statusCode, 200);
    const Pairs token = {{"access_token", "token-of-demo"}};
    // The first link decides the owner, so it must come before the other user's try.
    ASSERT_EQ(demo.post("accounts/sso/sina/connect/", token).statusCode, 200);
    auto stolen = other.post("accounts/sso/sina/connect/", token);
    EXPECT_EQ(stolen.statusCode, 403) << stolen.bodyText();
    // The same token sent twice by its owner is accepted, so the 403 above depends on who links it
    // and not on the token being in use.
    EXPECT_EQ(demo.post("accounts/sso/sina/connect/", token).statusCode, 200) << "linking one's own again is fine";
    // The token still signs in its owner.
    Client fresh(api.baseUrl());
    // This client has no session, so the token alone must identify the account.
    auto signedIn = jsonOf(fresh.post("accounts/sso/sina/", token));
    EXPECT_EQ(core::idValue(core::objectValue(signedIn, "user"), "id"), users.at(0).id);
    EXPECT_FALSE(core::boolValue(jsonOf(other.get("accounts/check_sync/")), "sina")) << "the refused link changed nothing";
}

}  // namespace
}  // namespace standintest
