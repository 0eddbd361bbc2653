// Block timers with a stop flag, weak lists, and Base64 conversion of a
// deep-copied metadata tree.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/NSArray+RLDeepCopy.h"
#include "app/category/NSMutableArray+WeakReferences.h"
#include "app/category/NSMutableDictionary+Base64.h"
#include "app/category/NSTimer+RLAddition.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Checks three helpers by their effects on lifetime and identity. Timer blocks count their runs
// while the tests advance the run loop, so the expected counts follow from interval and elapsed
// time. The weak list is checked by dropping the last owner of an entry, and the Base64 conversion
// by changing a deep copy in place and comparing it with the source tree.
TEST(BlockTimer, StopFlagSetOnTheThirdRunEndsIt) {
    rltest::TempHome home;
    int runs = 0;
    std::weak_ptr<core::Timer> weak = RLAddition::scheduledTimerWithTimeInterval(1.0, true, [&](bool* stop) {
        EXPECT_FALSE(*stop);
        if (++runs == 3) *stop = true;
    });
    // Nobody but the loop holds the timer.
    rltest::advance(0.5);
    EXPECT_EQ(runs, 0);
    // Ten more seconds would leave room for ten runs; the flag holds the count at 3, and the loop
    // then lets go of the timer.
    rltest::advance(10);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(weak.expired());
}

TEST(BlockTimer, OneShotRunsOnceAndRepeatingKeepsGoing) {
    rltest::TempHome home;
    int once = 0, repeating = 0;
    // The returned pointer is dropped, yet the timer still fires, since the loop holds it.
    RLAddition::scheduledTimerWithTimeInterval(0.5, false, [&](bool*) { ++once; });
    auto t = RLAddition::scheduledTimerWithTimeInterval(2, true, [&](bool*) { ++repeating; });
    rltest::advance(10);
    EXPECT_EQ(once, 1);
    // With an interval of 2 the runs fall at 2, 4, 6, 8 and 10 seconds; the one at the very end
    // counts.
    EXPECT_EQ(repeating, 5);
    EXPECT_TRUE(t->isValid());
    t->invalidate();
    rltest::advance(10);
    EXPECT_EQ(repeating, 5);
}

TEST(WeakReferences, NeitherKeepsNorComparesByValue) {
    auto list = WeakReferences::mutableArrayUsingWeakReferences<int>();
    auto a = std::make_shared<int>(1);
    auto twin = std::make_shared<int>(1);  // equal value, other object
    auto b = std::make_shared<int>(2);
    list.addObject(a);
    list.addObject(b);
    EXPECT_TRUE(list.containsObject(a));
    EXPECT_FALSE(list.containsObject(twin));
    // Removal goes by identity too, so the equal twin removes nothing.
    list.removeObject(twin);
    EXPECT_EQ(list.count(), 2u);

    std::weak_ptr<int> watch = b;
    b.reset();
    EXPECT_TRUE(watch.expired());  // the list did not keep it
    // A freed entry drops out of the count without a removeObject call.
    EXPECT_EQ(list.count(), 1u);
    auto live = list.allObjects();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0], a);

    list.removeObject(a);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(list.allObjects().empty());
}

TEST(Base64, ConvertsBinaryValuesInsideNestedContainersOfACopy) {
    Json metadata = {{"{Exif}", {{"MakerNote", Json::binary({0x01, 0x02, 0x03})}, {"ISO", Json::array({100})}}},
                     {"thumbs", Json::array({Json::binary({0xff}), "keep", 3})},
                     {"Orientation", 6}};
    Json copy = RLDeepCopy::mutableDeepCopy(metadata);
    Base64::convertBinaryDataToBase64String(copy);

    EXPECT_EQ(copy["{Exif}"]["MakerNote"], "AQID");  // 3 bytes, 4 characters, same key, inner dictionary
    EXPECT_EQ(copy["{Exif}"]["ISO"], Json::array({100}));
    // The single byte 0xff becomes four characters with padding, and its neighbours keep type and
    // place.
    EXPECT_EQ(copy["thumbs"], Json::array({"/w==", "keep", 3}));
    EXPECT_EQ(copy["Orientation"], 6);
    EXPECT_NO_THROW((void)copy.dump());  // writable as JSON now
    // The original keeps its bytes.
    EXPECT_TRUE(metadata["{Exif}"]["MakerNote"].is_binary());

    Json empty = Json::object(), emptyArray = Json::array(), scalar = 5;
    // Empty containers and a bare scalar hold nothing to convert and come out unchanged.
    Base64::convertBinaryDataToBase64String(empty);
    Base64::convertBinaryDataToBase64String(emptyArray);
    Base64::convertBinaryDataToBase64String(scalar);
    EXPECT_EQ(empty, Json::object());
    EXPECT_EQ(emptyArray, Json::array());
    EXPECT_EQ(scalar, 5);
}

}  // namespace
