// The sync-item base: identities, the pending test, copies and archives.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/model/OstraModelHooks.h"
#include "app/model/OstraSyncModel.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/RunLoop.h"
#include "tests/support/TempHome.h"

namespace {

// The quarter second has an exact binary form, so dates built from this value can be compared with
// plain equality. It also shows where the clock is cut to whole seconds: the ids expected below
// come from 1400000000, not from the fraction.
constexpr double kSyncNow = 1400000000.25;

class OstraSyncModelTest : public ::testing::Test {
protected:
    // Items take their dates and their local id from the run loop's clock when they are built, so
    // the clock has to be set before a test body makes its first item.
    void SetUp() override { core::RunLoop::main().setNow(kSyncNow); }

    // Decodes an archive whose root object was written as `keys`.
    static std::shared_ptr<OstraSyncModel> decode(const Json& keys) {
        // Works on a copy, since the class entry is added beside the caller's keys. A key the
        // caller leaves out is simply absent from the archive, which is how the tests imitate
        // older ones.
        Json root = keys;
        root["$class"] = "OstraSyncModel";
        Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", root}}}};
        std::string text = doc.dump();
        auto item = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraSyncModel>(
            core::Data(text.begin(), text.end()));
        EXPECT_TRUE(item.ok()) << (item.ok() ? "" : item.error().message);
        // A failed decode is recorded without stopping the test and comes back as null, so callers
        // assert the pointer before they use it.
        return item.ok() ? *item : nullptr;
    }

    rltest::TempHome home;
};

TEST_F(OstraSyncModelTest, NewItemIsLocalPendingActiveAndDatedNow) {
    auto item = std::make_shared<OstraSyncModel>();
    EXPECT_TRUE(item->isLocal());
    EXPECT_TRUE(item->needSyncToServer());
    EXPECT_TRUE(item->isActive);
    EXPECT_FALSE(item->syncing);
    EXPECT_EQ(item->remoteId, 0u);
    EXPECT_EQ(item->date, core::Date(kSyncNow));
    EXPECT_EQ(item->lastModified, core::Date(kSyncNow));
    EXPECT_FALSE(item->syncDate);
    // 1400000000 x 10 + digit - 13000000000
    EXPECT_GE(item->localTrackId, 1000000000u);
    EXPECT_LE(item->localTrackId, 1000000009u);
}

TEST_F(OstraSyncModelTest, SyncDateDecidesWhetherTheItemIsPending) {
    auto item = std::make_shared<OstraSyncModel>();
    // The server id is still 0 here: setting the sync date alone is enough to make the item
    // neither local nor pending.
    item->syncDate = item->lastModified;
    EXPECT_FALSE(item->needSyncToServer());
    EXPECT_FALSE(item->isLocal());

    // Pending needs a last change strictly later than the sync date: equal dates are settled, one
    // second later is pending, one second earlier is not.
    item->lastModified = item->syncDate->dateByAddingTimeInterval(1);
    EXPECT_TRUE(item->needSyncToServer());

    item->lastModified = item->syncDate->dateByAddingTimeInterval(-1);
    EXPECT_FALSE(item->needSyncToServer());

    // A missing last change is taken from the item's date first.
    item->lastModified.reset();
    item->date = item->syncDate->dateByAddingTimeInterval(5);
    EXPECT_TRUE(item->needSyncToServer());
    // The fallback is kept, not just used for the comparison: after the question the item's own
    // last change holds its date, five seconds past the sync date.
    EXPECT_EQ(item->lastModified, item->date);
}

TEST_F(OstraSyncModelTest, WritesThatMayMakeAnItemPendingAgainAreCounted) {
    using core::Date;
    struct Case {
        const char* write;
        std::function<void(OstraSyncModel&)> apply;
        bool counted;
    };
    // Each write starts from an item changed at -10 and uploaded at 0, so it is not pending. A
    // write may count without making the item pending: a change moved to -100 still lies before
    // the upload. Moving the sync date back to -20 does make it pending, as -10 is later than -20.
    const std::vector<Case> cases = {
        {"a later change", [](OstraSyncModel& i) { i.lastModified = Date(kSyncNow + 1); }, true},
        {"an earlier change", [](OstraSyncModel& i) { i.lastModified = Date(kSyncNow - 100); }, true},
        {"the change cleared", [](OstraSyncModel& i) { i.lastModified.reset(); }, true},
        {"the same change again", [](OstraSyncModel& i) { i.lastModified = Date(kSyncNow - 10); }, false},
        {"uploaded later", [](OstraSyncModel& i) { i.syncDate = Date(kSyncNow + 5); }, false},
        {"uploaded again at the same date", [](OstraSyncModel& i) { i.syncDate = Date(kSyncNow); }, false},
        {"the sync date moved back", [](OstraSyncModel& i) { i.syncDate = Date(kSyncNow - 20); }, true},
        {"the sync date cleared", [](OstraSyncModel& i) { i.syncDate = std::nullopt; }, true},
        // A new item may take the place (and address) of one a walk remembered.
        {"a copy made", [](OstraSyncModel& i) { (void)i.copy(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        auto item = std::make_shared<OstraSyncModel>();
        item->lastModified = Date(kSyncNow - 10);
        item->syncDate = Date(kSyncNow);
        // Read after the item is built and dated, because that setup may itself move the counter.
        const uint64_t before = pendingChangeCount();
        c.apply(*item);
        // Only a difference is checked, so a single write is free to raise the counter by more
        // than one.
        EXPECT_EQ(pendingChangeCount() != before, c.counted);
    }
}

TEST_F(OstraSyncModelTest, CopyKeepsIdentitiesAndDatesAndIsActive) {
    auto item = std::make_shared<OstraSyncModel>();
    // A double would round this to 9007199254740992, so the id has to stay a 64-bit integer all
    // the way through the copy.
    item->remoteId = 9007199254740993ULL;  // above 2^53
    item->syncDate = core::Date(kSyncNow + 3);
    item->lastModified = core::Date(kSyncNow + 2);
    item->syncing = true;
    item->isActive = false;

    auto copy = item->copy();
    ASSERT_NE(copy, item);
    EXPECT_EQ(copy->localTrackId, item->localTrackId);
    EXPECT_EQ(copy->remoteId, item->remoteId);
    EXPECT_EQ(copy->date, item->date);
    EXPECT_EQ(copy->lastModified, item->lastModified);
    EXPECT_EQ(copy->syncDate, item->syncDate);
    // A copy and an archive treat the two flags in opposite ways. The copy keeps syncing and turns
    // active again; the archive round trip below keeps isActive and drops syncing.
    EXPECT_TRUE(copy->syncing);
    EXPECT_TRUE(copy->isActive);
    EXPECT_TRUE(copy->isSameItem(*item));
}

TEST_F(OstraSyncModelTest, CompareDateOrdersByDate) {
    auto a = std::make_shared<OstraSyncModel>();
    auto b = std::make_shared<OstraSyncModel>();
    b->date = a->date->dateByAddingTimeInterval(10);
    EXPECT_EQ(a->compareDateWith(*b), -1);
    EXPECT_EQ(b->compareDateWith(*a), 1);
    EXPECT_EQ(a->compareDateWith(*a), 0);
    a->date.reset();
    // A missing date sorts before a present one.
    EXPECT_EQ(a->compareDateWith(*b), -1);
}

TEST_F(OstraSyncModelTest, ArchiveRoundTripKeepsEveryArchivedField) {
    auto item = std::make_shared<OstraSyncModel>();
    // The largest 64-bit value: it survives only if the archive neither passes it through a signed
    // integer nor through a double.
    item->remoteId = 18446744073709551615ULL;
    // The fractions .125, .5 and .75 are exact in binary, so the restored dates must be equal, not
    // merely close.
    item->date = core::Date(1234567890.125);
    item->lastModified = core::Date(1234567999.5);
    item->syncDate = core::Date(1234567990.75);
    item->isActive = false;
    item->syncing = true;

    auto data = core::KeyedArchiver::archivedDataWithRootObject(item);
    ASSERT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraSyncModel>(*data);
    ASSERT_TRUE(back.ok());
    auto restored = *back;
    EXPECT_EQ(restored->remoteId, item->remoteId);
    EXPECT_EQ(restored->localTrackId, item->localTrackId);
    EXPECT_EQ(restored->date, item->date);
    EXPECT_EQ(restored->lastModified, item->lastModified);
    EXPECT_EQ(restored->syncDate, item->syncDate);
    EXPECT_FALSE(restored->isActive);
    EXPECT_FALSE(restored->syncing) << "an upload never survives a restart";
}

TEST_F(OstraSyncModelTest, OlderArchivesGetTheirFallbacks) {
    auto item = decode(Json::object());
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->date);
    EXPECT_EQ(item->localTrackId, 1400000000u) << "plain Unix seconds, no x10 and no offset";
    // With no stored change the item counts as changed at decoding time, and with no sync date
    // either it is pending.
    EXPECT_EQ(item->lastModified, core::Date(kSyncNow));
    EXPECT_FALSE(item->syncDate);
    EXPECT_EQ(item->remoteId, 0u);
    EXPECT_TRUE(item->isActive);
    EXPECT_TRUE(item->needSyncToServer());

    auto withKeys = decode({{"localTrackId", 1000000007},
                            {"itemid", "not a number"},
                            {"isactive", false},
                            {"syncdate", {{"$date", 100.0}}}});
    ASSERT_TRUE(withKeys);
    EXPECT_EQ(withKeys->localTrackId, 1000000007u);
    // An id of the wrong type falls back to 0 instead of failing the whole decode.
    EXPECT_EQ(withKeys->remoteId, 0u);
    EXPECT_FALSE(withKeys->isActive);
    EXPECT_EQ(withKeys->syncDate, core::Date(100));
}

TEST_F(OstraSyncModelTest, NextIdStartsWithTheCurrentTripsLocalId) {
    // rfind with position 0 matches only at the start of the string, so this is a prefix test.
    // Without a trip the prefix is 0.
    EXPECT_EQ(OstraSyncModel::nextId().rfind("0-", 0), 0u);
    OstraModelHooks::shared().currentTripLocalId = [] { return uint64_t{1400000123}; };
    std::string a = OstraSyncModel::nextId();
    std::string b = OstraSyncModel::nextId();
    EXPECT_EQ(a.rfind("1400000123-", 0), 0u) << a;
    EXPECT_NE(a, b);
    // The random part follows the last dash; the search runs from the end because the id holds
    // other dashes before it.
    auto lastDash = a.rfind('-');
    int number = std::stoi(a.substr(lastDash + 1));
    EXPECT_GE(number, 0);
    EXPECT_LT(number, 1000);
}

// Items made in the same second may draw the same digit: lookups must still
// find the intended item and never a different one.
TEST_F(OstraSyncModelTest, LookupsToleratesRepeatedLocalTrackIds) {
    auto first = std::make_shared<OstraSyncModel>();
    core::RunLoop::main().setNow(kSyncNow + 0.5);  // same second
    auto second = std::make_shared<OstraSyncModel>();
    // Forces the collision that two random digits would produce only now and then.
    second->localTrackId = first->localTrackId;
    std::vector<std::shared_ptr<OstraSyncModel>> items{first, second};

    EXPECT_EQ(OstraSyncModel::sameItem(items, *second), second);
    EXPECT_EQ(OstraSyncModel::sameItem(items, *first), first);
    // An equal local id is not enough when both items carry a stamp.
    EXPECT_FALSE(first->isSameItem(*second));

    // A copy or a restored item finds its original.
    auto copyOfSecond = second->copy();
    EXPECT_EQ(OstraSyncModel::sameItem(items, *copyOfSecond), second);
    auto data = core::KeyedArchiver::archivedDataWithRootObject(second);
    ASSERT_TRUE(data.ok());
    auto restored = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraSyncModel>(*data);
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(OstraSyncModel::sameItem(items, **restored), second);

    // Something that is neither is not found, even with the same id and date,
    // nor after its date was changed.
    auto stranger = std::make_shared<OstraSyncModel>();
    stranger->localTrackId = first->localTrackId;
    stranger->date = first->date;
    // Id and date both agree with the first item, yet there is no match: the stamp differs.
    EXPECT_EQ(OstraSyncModel::sameItem(items, *stranger), nullptr);
    copyOfSecond->date = core::Date(kSyncNow + 3600);
    // The date takes no part in the match, so the copy still leads to its original after being
    // moved by an hour.
    EXPECT_EQ(OstraSyncModel::sameItem(items, *copyOfSecond), second);

    // Items of archives written before stamps existed match by id alone.
    auto old = decode({{"localTrackId", first->localTrackId}});
    ASSERT_TRUE(old);
    // A stamp of 0 marks an item without one, and the comparison then falls back to the local id.
    EXPECT_EQ(old->localStamp, 0u);
    EXPECT_TRUE(old->isSameItem(*first));
}

}  // namespace
