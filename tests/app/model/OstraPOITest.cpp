// Points of interest: reading, the page answer, equality, copies, icons and
// archives.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/model/OstraPOI.h"
#include "app/model/OstraPlaceProvinceCity.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

// GoogleTest builds a new fixture for each test, so no test sees the home of another one.
class OstraPOITest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

// The id is 2^53 + 1, which a double cannot hold: read through one, it would end in 992 instead of
// 993. Some numbers are given as text ("category", "rating_users") and "verified" is 1 rather than
// true, so reading has to convert them.
const char* kFullPOI = R"({
    "type": 5, "id": "9007199254740993", "category": "5", "name": "Noodle House",
    "address": "1 West Lake Rd", "tel": "0571 8888 8888", "fee": "30", "verified": 1, "currency": "CNY",
    "rating": 4.5, "comments_count": 12, "rating_users": "40", "arrival_type": "Bus 7",
    "opening_time": "9-21", "time_consuming": "1h", "website": "http://noodles.example",
    "user": {"id": 8, "name": "Lin"}, "recommended_reason": "Broth", "tips_count": 3,
    "location": {"lat": 30.2, "lng": 120.1}, "description": "Since 1920",
    "city": {"type": 3, "id": 2, "name": "Hangzhou"}
})";

TEST_F(OstraPOITest, ReadsAPointOfInterestObject) {
    auto poi = OstraPOI::poiFromDict(Json::parse(kFullPOI));
    EXPECT_EQ(poi->id, 9007199254740993ULL);
    EXPECT_EQ(poi->placeType(), 5);
    EXPECT_EQ(poi->identifier(), "9007199254740993");
    // The field named type comes from "category"; the value of "type" is what placeType() answers.
    EXPECT_EQ(poi->type, 5);
    EXPECT_EQ(poi->name, "Noodle House");
    EXPECT_EQ(poi->address, "1 West Lake Rd");
    EXPECT_EQ(poi->tel, "0571 8888 8888");
    EXPECT_EQ(poi->fee, "30");
    EXPECT_TRUE(poi->verified);
    EXPECT_EQ(poi->currency, "CNY");
    EXPECT_FLOAT_EQ(poi->rating, 4.5f);
    EXPECT_EQ(poi->commentCount, 12);
    EXPECT_EQ(poi->ratingCount, 40);
    EXPECT_EQ(poi->arriveBy, "Bus 7");
    EXPECT_EQ(poi->openTime, "9-21");
    EXPECT_EQ(poi->spendTime, "1h");
    EXPECT_EQ(poi->website, "http://noodles.example");
    // Stops the test here if the user was not read, because the next line dereferences it.
    ASSERT_TRUE(poi->creator);
    EXPECT_EQ(poi->creator->userId, 8u);
    EXPECT_EQ(poi->recommendReason, "Broth");
    EXPECT_EQ(poi->reviewCount, 3);
    EXPECT_EQ(poi->descriptionStr, "Since 1920");
    EXPECT_DOUBLE_EQ(poi->coord.latitude, 30.2);
    ASSERT_TRUE(poi->parentPlace);
    EXPECT_EQ(poi->parentPlace->name, "Hangzhou");
    // The fee is "30" and still not to be shown, so having a fee text is not enough for this
    // answer.
    EXPECT_FALSE(poi->shouldShowFee());
}

TEST_F(OstraPOITest, MissingValuesClearTheTextsThatSaySo) {
    // Starts from a filled point, so each check below tells whether the second answer cleared a
    // value or left the old one standing.
    auto poi = OstraPOI::poiFromDict(Json::parse(kFullPOI));
    // A second answer without most keys, or with nulls.
    poi->_setWithDict(Json::parse(R"({
        "name": null, "address": "<null>", "currency": null, "rating": null, "comments_count": null,
        "arrival_type": null, "user": null, "recommended_reason": null, "verified": "<null>"
    })"));
    EXPECT_EQ(poi->placeType(), 5) << "a point stays type 5 even without \"type\"";
    // A null name becomes the empty text, whereas the null address below becomes unset. The text
    // "<null>" counts as null too.
    EXPECT_EQ(poi->name, "");
    EXPECT_FALSE(poi->address);
    // The phone, fee, times and website are absent from the second answer, and absence alone
    // unsets them.
    EXPECT_FALSE(poi->tel);
    EXPECT_FALSE(poi->fee);
    EXPECT_FALSE(poi->openTime);
    EXPECT_FALSE(poi->spendTime);
    EXPECT_FALSE(poi->website);
    // The count was 3 and falls back to 0, unlike the comment and rating counts, which survive.
    EXPECT_EQ(poi->reviewCount, 0);
    EXPECT_EQ(poi->recommendReason, "") << "a present but null reason is the empty text";
    // These keep their values when absent or null.
    EXPECT_EQ(poi->type, 5);
    EXPECT_EQ(poi->currency, "CNY");
    EXPECT_FLOAT_EQ(poi->rating, 4.5f);
    EXPECT_EQ(poi->commentCount, 12);
    EXPECT_EQ(poi->ratingCount, 40);
    EXPECT_EQ(poi->arriveBy, "Bus 7");
    EXPECT_TRUE(poi->verified);
    ASSERT_TRUE(poi->creator);

    // With no keys at all, the reason stays as the previous answer left it: absent and null are
    // different cases for this field. Neither later answer carries an id, so the first one has to
    // persist.
    poi->_setWithDict(Json::object());
    EXPECT_EQ(poi->recommendReason, "") << "an absent reason leaves it";
    EXPECT_EQ(poi->id, 9007199254740993ULL) << "the id is identity, not re-read";
}

TEST_F(OstraPOITest, PageAnswerReadsNearbyCountHotItemsAndCounts) {
    // There is no "type" key here and the category is 11, so a place type of 5 cannot have been
    // taken from the answer. The nearby count is nested one level down and given as text.
    auto poi = OstraPOI::poiDetailFromDict(Json::parse(R"({
        "id": 31, "category": 11, "name": "Pagoda", "visited_count": 7, "has_introduction": false,
        "nearby": {"nearby_pois_count": "14"},
        "hottest_places": [{"content_type": "photo", "photo": "http://img/1.jpg"}]
    })"));
    EXPECT_EQ(poi->id, 31u);
    EXPECT_EQ(poi->placeType(), 5);
    EXPECT_EQ(poi->neadbyPOICount, 14);
    EXPECT_EQ(poi->visitedCount, 7);
    // The answer has no wish count, which reads as 0.
    EXPECT_EQ(poi->wishCount, 0);
    EXPECT_FALSE(poi->hasDescription);
    ASSERT_TRUE(poi->hotPlaceList);
    ASSERT_EQ(poi->hotPlaceList->size(), 1u);
    // A hot item can be of several kinds held in one variant; a "photo" item is held as its URL.
    // The list itself is optional, hence the checks before it is dereferenced.
    EXPECT_TRUE(std::holds_alternative<core::Url>((*poi->hotPlaceList)[0]));
    EXPECT_FALSE(poi->detailsLoaded()) << "a point-of-interest page has no sub-lists";

    // A null "nearby" must be tolerated rather than searched for its count. An absent
    // "has_introduction" means true, so only the explicit false above turns the description off.
    auto bare = OstraPOI::poiDetailFromDict(Json::parse(R"({"id": 2, "nearby": null})"));
    EXPECT_EQ(bare->neadbyPOICount, 0);
    EXPECT_TRUE(bare->hasDescription);
}

TEST_F(OstraPOITest, EqualityIsByIdAndCategory) {
    auto make = [](uint64_t id, int type) {
        auto poi = std::make_shared<OstraPOI>();
        poi->id = id;
        poi->type = type;
        return poi;
    };
    auto poi = make(5, 10);
    auto city = std::make_shared<OstraPlaceProvinceCity>();
    // Uses the same number as the point's id, so the kind of place is what makes the two unequal.
    city->placeId = 5;
    struct Case {
        const char* what;
        std::shared_ptr<const OstraPlace> other;
        bool equal;
    };
    const Case cases[] = {
        {"itself", poi, true},
        {"same id and category", make(5, 10), true},
        {"same id, other category", make(5, 11), false},
        {"other id, same category", make(6, 10), false},
        {"a place that is not a point of interest", city, false},
        {"nothing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(poi->isEqual(c.other), c.equal);
    }
}

TEST_F(OstraPOITest, CopyTakesTheListedFieldsAndKeepsThePlaceType) {
    auto poi = OstraPOI::poiFromDict(Json::parse(kFullPOI));
    // These two are set away from their creation values so that the checks below can show the copy
    // does not take them.
    poi->setlinkSleepID(1000000004);
    poi->inMyWishList = true;

    auto copy = poi->copy();
    // Compares the pointers: the copy must be another object, while isEqual on the next line
    // compares id and category.
    ASSERT_NE(copy, poi);
    EXPECT_TRUE(copy->isEqual(poi));
    EXPECT_EQ(copy->placeType(), 5) << "a copied point keeps its type and so its request paths";
    EXPECT_EQ(copy->identifier(), poi->identifier());
    EXPECT_EQ(copy->name, poi->name);
    EXPECT_EQ(copy->descriptionStr, poi->descriptionStr);
    EXPECT_EQ(copy->address, poi->address);
    EXPECT_EQ(copy->tel, poi->tel);
    EXPECT_EQ(copy->fee, poi->fee);
    EXPECT_EQ(copy->currency, poi->currency);
    EXPECT_TRUE(copy->verified);
    EXPECT_FLOAT_EQ(copy->rating, poi->rating);
    EXPECT_EQ(copy->commentCount, poi->commentCount);
    EXPECT_EQ(copy->ratingCount, poi->ratingCount);
    EXPECT_EQ(copy->coord, poi->coord);
    // Everything else keeps the creation values.
    EXPECT_FALSE(copy->linkSleepID());
    EXPECT_FALSE(copy->inMyWishList);
    EXPECT_FALSE(copy->creator);
    EXPECT_FALSE(copy->website);
    EXPECT_FALSE(copy->parentPlace);
    EXPECT_EQ(copy->reviewCount, 0);

    // Changing the copy must not reach the original, so the two may not share their name.
    copy->name = "Changed";
    EXPECT_EQ(poi->name, "Noodle House");
}

TEST_F(OstraPOITest, CategoryIconNames) {
    // Rows are filled by position, so the order of these members has to match the columns of the
    // table. An empty {} is an unset optional, meaning the category has no such image.
    struct Case {
        int category;
        std::optional<std::string> icon, small, gallery, smallGray, bigGray, smallWhite, search;
    };
    // Names are compared letter for letter, so spellings that vary between families, such as
    // unknown and unknow for category 1000, must stay as they are. Category 1 has the small
    // education icon, and 14 shares the small sleep icon with 10.
    const Case cases[] = {
        // The two irregular rows of the small family.
        {1, "car_icon.png", "education_icon_small.png", "gallery_car.png", "comment_car.png",
         "destination_tag_car.png", "poi_binder_icon_car.png", "poicell_car.png"},
        {14, "education_icon.png", "sleep_icon_small.png", "gallery_education.png", "comment_education.png",
         "destination_tag_education.png", "poi_binder_icon_education.png", "poicell_education.png"},
        {10, "sleep_icon.png", "sleep_icon_small.png", "gallery_sleep.png", "comment_Hotel.png",
         "destination_tag_sleep.png", "poi_binder_icon_hotel.png", "poicell_hotel.png"},
        {5, "resturant_icon.png", "resturant_icon_small.png", "gallery_resturant.png", "comment_Restaurant.png",
         "destination_tag_food.png", "poi_binder_icon_food.png", "poicell_food.png"},
        {1000, "unknown_icon.png", "unknown_icon_small.png", "gallery_unknown.png", "comment_unknown.png",
         "destination_tag_unknow.png", "poi_binder_icon_unknow.png", "poicell_unknow.png"},
        {0, {}, {}, {}, {}, {}, {}, {}},
        {2, {}, {}, {}, {}, {}, {}, {}},
        {999, {}, {}, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        OstraPOI poi;
        poi.type = c.category;
        EXPECT_EQ(poi.iconImage(), c.icon);
        EXPECT_EQ(poi.smallIconImage(), c.small);
        EXPECT_EQ(poi.galleryIconImage(), c.gallery);
        EXPECT_EQ(poi.smallGraryIconImage(), c.smallGray);
        EXPECT_EQ(poi.bigGraryIconImage(), c.bigGray);
        EXPECT_EQ(poi.smallWhiteIconImge(), c.smallWhite);
        EXPECT_EQ(poi.searchIconImage(), c.search);
    }
    // Every listed category has all seven images.
    for (int category : {1, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 19, 21, 1000}) {
        SCOPED_TRACE(category);
        OstraPOI poi;
        poi.type = category;
        // Tests only that a name is present. Categories 1, 5, 10, 14 and 1000 have their exact
        // names checked in the table above; for the other nine this is the whole check.
        EXPECT_TRUE(poi.iconImage() && poi.smallIconImage() && poi.galleryIconImage() && poi.smallGraryIconImage() &&
                    poi.bigGraryIconImage() && poi.smallWhiteIconImge() && poi.searchIconImage());
    }
}

TEST_F(OstraPOITest, ArchiveRoundTripRestoresAPointOfTypeFive) {
    auto poi = OstraPOI::poiFromDict(Json::parse(kFullPOI));
    // Set so that its absence after the round trip shows it was left out, not that it was never
    // there.
    poi->setlinkSleepID(77);
    auto data = core::KeyedArchiver::archivedDataWithRootObject(poi);
    // Both results are checked before they are dereferenced, so a failed step ends the test there.
    ASSERT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraPOI>(*data);
    ASSERT_TRUE(back.ok());
    auto restored = *back;
    EXPECT_EQ(restored->placeType(), 5);
    EXPECT_EQ(restored->id, poi->id);
    EXPECT_EQ(restored->type, 5);
    EXPECT_TRUE(restored->verified);
    EXPECT_EQ(restored->name, "Noodle House");
    EXPECT_EQ(restored->address, poi->address);
    EXPECT_EQ(restored->tel, poi->tel);
    EXPECT_EQ(restored->fee, poi->fee);
    EXPECT_EQ(restored->currency, poi->currency);
    EXPECT_FLOAT_EQ(restored->rating, 4.5f);
    EXPECT_EQ(restored->commentCount, 12);
    EXPECT_EQ(restored->arriveBy, poi->arriveBy);
    EXPECT_EQ(restored->openTime, poi->openTime);
    EXPECT_EQ(restored->spendTime, poi->spendTime);
    EXPECT_EQ(restored->website, poi->website);
    EXPECT_EQ(restored->descriptionStr, "Since 1920");
    // The parent city is archived along with the point and comes back with its own place type, 3.
    // A copy, by contrast, drops the parent place and the website.
    ASSERT_TRUE(restored->parentPlace);
    EXPECT_EQ(restored->parentPlace->placeType(), 3);
    // Not archived.
    EXPECT_EQ(restored->ratingCount, 0);
    EXPECT_FALSE(restored->creator);
    EXPECT_FALSE(restored->linkSleepID());
}

}  // namespace
