#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TempHome.h"

using core::Date;
using core::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    core::fs::path file() const { return core::AppHome::preferences() / "roamlight.json"; }
    std::shared_ptr<UserDefaults> defaults() { return UserDefaults::standardUserDefaults(); }
    // A new launch: the singleton is forgotten and the file read again.
    void relaunch() { core::resetProcessState(); }
};

TEST_F(UserDefaultsTest, TypedValuesSurviveARelaunch) {
    const uint64_t bigId = std::numeric_limits<uint64_t>::max();
    const core::Data bytes{0, 1, 2, 0xfe, 0xff};
    auto d = defaults();
    d->setBool(true, "geo_skip");
    d->setInteger(-42, "count");
    d->setFloat(0.25f, "ratio");
    d->setDouble(1400000000.123, "SPLASH_PHOTO_TIME");
    d->setObject("token abc", "authorizationString");
    d->setObject(Json(bigId), "DEFAULTS_SYNC_TRIP_ID");
    d->setDate(Date(1400000000.5), "RLDestinationUpdateDateKey");
    d->setData(bytes, "currentuser");
    d->setObject(Json::array({1, 2, Json(bigId)}), "DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY");
    d->setObject(Json{{"name", "sessionid"}, {"value", "xyz"}}, "sessionid");
    ASSERT_TRUE(d->synchronize());

    relaunch();
    d = defaults();
    EXPECT_FALSE(d->lastLoadError());
    EXPECT_TRUE(d->boolForKey("geo_skip"));
    EXPECT_EQ(d->integerForKey("count"), -42);
    EXPECT_EQ(d->floatForKey("ratio"), 0.25f);
    EXPECT_EQ(d->doubleForKey("SPLASH_PHOTO_TIME"), 1400000000.123);
    EXPECT_EQ(d->stringForKey("authorizationString"), "token abc");
    EXPECT_EQ(d->objectForKey("DEFAULTS_SYNC_TRIP_ID").get<uint64_t>(), bigId);
    EXPECT_EQ(d->dateForKey("RLDestinationUpdateDateKey"), Date(1400000000.5));
    EXPECT_EQ(d->dataForKey("currentuser"), bytes);
    EXPECT_EQ(d->arrayForKey("DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY")[2].get<uint64_t>(), bigId);
    EXPECT_EQ(d->dictionaryForKey("sessionid")["value"], "xyz");
}

TEST_F(UserDefaultsTest, RemovingAStoredKeyShowsTheRegisteredValueAgain) {
    auto d = defaults();
    d->registerDefaults(Json{{"rate_1.0", 3}, {"UserAgent", "ua"}});
    EXPECT_EQ(d->integerForKey("rate_1.0"), 3);
    d->setInteger(5, "rate_1.0");
    EXPECT_EQ(d->integerForKey("rate_1.0"), 5);
    EXPECT_EQ(d->dictionaryRepresentation()["UserAgent"], "ua");
    d->removeObjectForKey("rate_1.0");
    EXPECT_EQ(d->integerForKey("rate_1.0"), 3);

    // Registered values are never written.
    d->setInteger(5, "rate_1.0");
    ASSERT_TRUE(d->synchronize());
    auto onDisk = core::parseJson(*core::readText(file()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, (Json{{"rate_1.0", 5}}));
    relaunch();
    EXPECT_TRUE(defaults()->objectForKey("UserAgent").is_null());
    EXPECT_EQ(defaults()->integerForKey("rate_1.0"), 5);
}

TEST_F(UserDefaultsTest, TypedReadsConvertOrGiveNothing) {
    struct Case {
        Json stored;
        int64_t integer;
        bool boolean;
        double real;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"12abc", 12, true, 12.0, "12abc"},
        {"YES", 0, true, 0.0, "YES"},
        {"no", 0, false, 0.0, "no"},
        {3.75, 3, true, 3.75, "3.75"},
        {true, 1, true, 1.0, std::nullopt},
        {"<null>", 0, false, 0.0, std::nullopt},
        {Json::array({1}), 0, false, 0.0, std::nullopt},
        {Json{{"$date", 5}}, 0, false, 0.0, std::nullopt},
    };
    auto d = defaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        d->setObject(c.stored, "k");
        EXPECT_EQ(d->integerForKey("k"), c.integer);
        EXPECT_EQ(d->boolForKey("k"), c.boolean);
        EXPECT_DOUBLE_EQ(d->doubleForKey("k"), c.real);
        EXPECT_EQ(d->stringForKey("k"), c.text);
    }
    // Wrong shapes for the container and tagged readers.
    d->setObject("text", "k");
    EXPECT_TRUE(d->arrayForKey("k").is_null());
    EXPECT_TRUE(d->dictionaryForKey("k").is_null());
    EXPECT_FALSE(d->dateForKey("k"));
    EXPECT_FALSE(d->dataForKey("k"));
    d->setObject(Json{{"$data", "not base64!"}}, "k");
    EXPECT_FALSE(d->dataForKey("k"));
    d->setObject(Json{{"$date", "yesterday"}}, "k");
    EXPECT_FALSE(d->dateForKey("k"));
    // Absent keys.
    EXPECT_TRUE(d->objectForKey("absent").is_null());
    EXPECT_FALSE(d->stringForKey("absent"));
    EXPECT_EQ(d->integerForKey("absent"), 0);
}

TEST_F(UserDefaultsTest, NullAndNonFiniteValuesRemoveTheKey) {
    auto d = defaults();
    d->setInteger(1, "a");
    d->setObject(Json(), "a");
    EXPECT_TRUE(d->objectForKey("a").is_null());
    d->setDouble(1.5, "b");
    d->setDouble(std::numeric_limits<double>::quiet_NaN(), "b");
    EXPECT_TRUE(d->objectForKey("b").is_null());
    d->setDate(Date(1), "c");
    d->setDate(std::nullopt, "c");
    EXPECT_FALSE(d->dateForKey("c"));
}

TEST_F(UserDefaultsTest, BrokenFilesReadAsEmptyAndAreKeptAside) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"truncated", "{\"sessionid\": {\"name\": \"ses"},
        {"garbage", std::string("\x00\xff\x13 not json", 13)},
        {"not an object", "[1, 2, 3]"},
        {"number beyond a double", "{\"count\": 1e400}"},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        relaunch();
        for (const auto& name : core::listDirectory(core::AppHome::preferences()))
            EXPECT_TRUE(core::removeItem(core::AppHome::preferences() / name).ok());
        ASSERT_TRUE(core::writeAtomically(file(), content));

        auto d = defaults();
        EXPECT_TRUE(d->objectForKey("sessionid").is_null());
        auto error = d->lastLoadError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "core.defaults");
        EXPECT_NE(error->message.find("roamlight.json.broken-1"), std::string::npos) << error->message;

        // The broken file is kept, untouched, beside the fresh one.
        d->setBool(true, "geo_skip");
        ASSERT_TRUE(d->synchronize());
        EXPECT_EQ(core::readText(file().string() + ".broken-1"), content);
        relaunch();
        EXPECT_TRUE(defaults()->boolForKey("geo_skip"));
        EXPECT_FALSE(defaults()->lastLoadError());
    }
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsNeverWrittenOver) {
    const std::string before = R"({"authorizationString": "token", "7-MH": {"$data": "AAEC"}})";
    struct Case {
        const char* what;
        bool roomToMoveAside;  // else every ".broken-<n>" name is taken
    };
    for (const Case& c : {Case{"kept aside", true}, Case{"nowhere to keep it", false}}) {
        SCOPED_TRACE(c.what);
        relaunch();
        for (const auto& name : core::listDirectory(core::AppHome::preferences()))
            EXPECT_TRUE(core::removeItem(core::AppHome::preferences() / name).ok());
        ASSERT_TRUE(core::writeAtomically(file(), before));
        if (!c.roomToMoveAside)
            for (int n = 1; n < 1000; ++n) std::ofstream(file().string() + ".broken-" + std::to_string(n)) << "x";

        core::simulateUnreadable(file());
        auto d = defaults();
        d->setBool(true, "geo_skip");
        auto error = d->lastLoadError();
        core::simulateUnreadable(std::nullopt);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "core.defaults");

        if (c.roomToMoveAside) {
            EXPECT_TRUE(d->synchronize());
            EXPECT_EQ(core::readText(file().string() + ".broken-1"), before);
            relaunch();
            EXPECT_TRUE(defaults()->boolForKey("geo_skip"));
        } else {
            EXPECT_FALSE(d->synchronize()) << "writing would replace values it could not read";
            EXPECT_EQ(core::readText(file()), before);
            relaunch();
            EXPECT_EQ(defaults()->stringForKey("authorizationString"), "token") << "readable again: nothing lost";
        }
    }
}

TEST_F(UserDefaultsTest, NoFileMeansEmptyWithoutError) {
    EXPECT_TRUE(defaults()->dictionaryRepresentation().empty());
    EXPECT_FALSE(defaults()->lastLoadError());
    // Nothing changed, nothing written.
    ASSERT_TRUE(defaults()->synchronize());
    EXPECT_FALSE(core::fileExists(file()));
}

TEST_F(UserDefaultsTest, ReadsTheFileOnFirstUseNotOnCreation) {
    auto d = defaults();
    ASSERT_TRUE(core::writeAtomically(file(), std::string(R"({"UserAgent": "written later"})")));
    EXPECT_EQ(d->stringForKey("UserAgent"), "written later");
}

TEST_F(UserDefaultsTest, CrashDuringSynchronizeLeavesThePreviousFile) {
    auto d = defaults();
    d->setObject("first", "authorizationString");
    ASSERT_TRUE(d->synchronize());
    d->setObject("second", "authorizationString");
    core::simulateCrashOnNextWrite(true);
    EXPECT_FALSE(d->synchronize());
    EXPECT_EQ((*core::parseJson(*core::readText(file())))["authorizationString"], "first");
    EXPECT_EQ(d->stringForKey("authorizationString"), "second");

    // Still unsaved, so the next synchronize writes it.
    ASSERT_TRUE(d->synchronize());
    relaunch();
    EXPECT_EQ(defaults()->stringForKey("authorizationString"), "second");
}

TEST_F(UserDefaultsTest, SavesWhenTheAppGoesToTheBackgroundOrEnds) {
    for (const char* name : {core::UIApplicationDidEnterBackgroundNotification,
                             core::UIApplicationWillTerminateNotification}) {
        SCOPED_TRACE(name);
        relaunch();
        EXPECT_TRUE(core::removeItem(file()).ok());
        defaults()->setObject(name, "last");
        core::NotificationCenter::defaultCenter()->post(name);
        auto text = core::readText(file());
        ASSERT_TRUE(text);
        EXPECT_EQ((*core::parseJson(*text))["last"], name);
    }
}

TEST_F(UserDefaultsTest, InvalidUtf8TextIsWrittenWithoutFailing) {
    auto d = defaults();
    d->setObject(std::string("bad \xff text"), "note");
    ASSERT_TRUE(d->synchronize());
    relaunch();
    EXPECT_FALSE(defaults()->lastLoadError());
    EXPECT_TRUE(defaults()->stringForKey("note"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                UserDefaults::standardUserDefaults()->setInteger(i, "t" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& t : threads) t.join();
    ASSERT_TRUE(defaults()->synchronize());
    relaunch();
    EXPECT_EQ(defaults()->dictionaryRepresentation().size(), 400u);
    EXPECT_EQ(defaults()->integerForKey("t3-99"), 99);
}

}  // namespace
