// Banners read from answers, the closable banner strip, and the talent
// story model.
#include <gtest/gtest.h>

#include "app/feed/RLAdBannerView.h"
#include "app/feed/RLBanner.h"
#include "app/feed/RLUserStory.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraUserInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

namespace {

// Each case hands one JSON value to bannersWithData. A list that yields no banner has to come back
// as nullopt, not as an empty list, so callers have a single form of "none" to test for.
TEST(Banners, AListMakesOneBannerPerUsableEntry) {
    struct Case {
        const char* what;
        Json data;
        size_t banners;  // 0: none (nullopt)
    };
    // This is the one usable entry of the table. It also stands alone in the "not a list" case,
    // which shows that an object is refused there even when it would make a good banner inside a
    // list.
    const Json both = {{"html_url", "http://www.roamlight.com/tp/1/"}, {"image_url", "http://img.roamlight.com/b.jpg"}};
    const Case cases[] = {
        {"empty list", Json::array(), 0},
        {"an empty object and a full one", Json::array({Json::object(), both}), 1},
        {"null entries", Json::array({nullptr, "<null>", both, both}), 2},
        {"not a list", both, 0},
        {"only unusable entries", Json::array({1, "x", Json::array()}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto banners = RLBanner::bannersWithData(c.data);
        // The loop has to move on here, because the checks below dereference the optional.
        if (c.banners == 0) {
            EXPECT_FALSE(banners.has_value());
            continue;
        }
        ASSERT_TRUE(banners.has_value());
        ASSERT_EQ(banners->size(), c.banners);
        // In the mixed lists the usable entry comes last, after the ones that are dropped. Reading
        // back() therefore shows that the last banner kept is a full one and that no placeholder
        // was left for a dropped entry.
        EXPECT_EQ(banners->back()->bannerURL->absoluteString(), "http://www.roamlight.com/tp/1/");
        EXPECT_EQ(banners->back()->bannerImageUrl->absoluteString(), "http://img.roamlight.com/b.jpg");
    }
}

// The text and the parsed address are separate fields. The text survives even when it makes no
// absolute address, so a set text does not promise a set URL.
TEST(Banners, OneEntryGivesItsTwoAddresses) {
    // A number becomes the address of its digits.
    Json numericEntry = {{"html_url", 12345}, {"image_url", nullptr}};
    auto numeric = RLBanner::bannerWithDict(&numericEntry);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->bannerURLText, "12345");
    EXPECT_FALSE(numeric->bannerURL.has_value()) << "no absolute address: nothing to open";
    EXPECT_FALSE(numeric->bannerImageUrlText.has_value()) << "a null picture";
    EXPECT_FALSE(numeric->bannerImageUrl.has_value());
    // The roles are swapped against the first entry: now the page has a proper address and the
    // picture is the number, which again is kept as its digits.
    Json address = {{"html_url", "http://www.roamlight.com/tp/7/"}, {"image_url", 7}};
    auto full = RLBanner::bannerWithDict(&address);
    // Both are required before going on, since the next line reads through the banner and through
    // its optional URL.
    ASSERT_TRUE(full && full->bannerURL);
    EXPECT_EQ(full->bannerURL->absoluteString(), "http://www.roamlight.com/tp/7/");
    EXPECT_EQ(full->bannerImageUrlText, "7");

    // None for nothing, null and an empty object.
    const Json nullValue = nullptr, empty = Json::object();
    EXPECT_FALSE(RLBanner::bannerWithDict(nullptr));
    EXPECT_FALSE(RLBanner::bannerWithDict(&nullValue));
    EXPECT_FALSE(RLBanner::bannerWithDict(&empty));
}

// It counts calls instead of setting flags, so a tap reported twice would fail the test as surely
// as one not reported.
class Delegate : public RLAdBannerDelegate {
public:
    int clicks = 0, closes = 0;
    void onBannerClick() override { ++clicks; }
    void onBannerClose() override { ++closes; }
};

// The same strip is tapped twice over, first with no delegate and then with one. The counts of
// exactly 1 at the end belong to the second pair of taps.
TEST(Banners, TheStripTellsItsDelegateAndWithoutOneDoesNothing) {
    rltest::TempHome home;
    auto window = ui::Window::create({0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto strip = RLAdBannerView::create();
    window->addSubview(strip);
    EXPECT_EQ(strip->autoresizingMask, ui::ViewAutoresizingNone);
    // Without a delegate: taps change nothing and the strip stays.
    EXPECT_TRUE(ui::sim::tap(strip->closeButton()));
    EXPECT_TRUE(ui::sim::tap(strip->bannerButton(), ui::Point(40, 20)));
    EXPECT_EQ(strip->superview(), window);

    auto delegate = std::make_shared<Delegate>();
    strip->delegate = delegate;
    EXPECT_TRUE(ui::sim::tap(strip->bannerButton(), ui::Point(40, 20)));
    EXPECT_TRUE(ui::sim::tap(strip->closeButton()));
    EXPECT_EQ(delegate->clicks, 1);
    EXPECT_EQ(delegate->closes, 1);
    // Closing is only a report. The strip is still in the window after onBannerClose, so a host
    // that leaves the call unanswered keeps the strip on screen.
    EXPECT_EQ(strip->superview(), window) << "the host removes it";
}

// createWitJSON returns a story for every input tried here, even a bare string or a list. Missing
// data shows in the fields: 0 for the numbers, unset optionals for texts and date, and an empty
// comment list.
TEST(TalentStory, NullKeysAreMissing) {
    Json allNull = Json::object();
    for (const char* key : {"talent_id", "talent_title", "talent_feed_content", "talent_banner", "talent_url",
                            "date_added", "comments", "comments_content"})
        allNull[key] = nullptr;
    for (const Json& json : {allNull, Json::object(), Json("not an object"), Json::array()}) {
        SCOPED_TRACE(json.dump());
        auto story = RLUserStory::createWitJSON(json);
        ASSERT_TRUE(story);
        EXPECT_EQ(story->ID, 0u);
        EXPECT_EQ(story->commentCount, 0);
        // The four optionals are joined with "or", so a single one that is set fails the check.
        EXPECT_FALSE(story->title || story->content || story->coverURLString || story->contentURLString);
        EXPECT_FALSE(story->dateCreated.has_value());
        EXPECT_TRUE(story->comments.empty());
    }
    // The literal text "<null>" counts as missing too, for the id as well as for the texts.
    Json texts = {{"talent_title", "<null>"}, {"talent_url", "<null>"}, {"talent_id", "<null>"}};
    auto story = RLUserStory::createWitJSON(texts);
    EXPECT_FALSE(story->title.has_value());
    EXPECT_FALSE(story->contentURLString.has_value());
    EXPECT_EQ(story->ID, 0u);
}

TEST(TalentStory, ReadsEveryKeyAndTheCommentsInOrder) {
    // The id comes as text and is the largest unsigned 64-bit value, 2^64 - 1. Reading it through
    // a signed integer or a double would not give it back exactly.
    Json json = {{"talent_id", "18446744073709551615"},
                 {"talent_title", "Night markets"},
                 {"talent_feed_content", "Where to eat after dark."},
                 {"talent_banner", "http://img.roamlight.com/s.jpg"},
                 {"talent_url", "http://www.roamlight.com/talent/5/"},
                 {"date_added", 1401696000},
                 {"comments", 12},
                 {"comments_content",
                  {{{"id", 1}, {"comment", "Lovely"}, {"user", {{"id", 3}, {"name", "Ren"}}}},
                   "not a comment",
                   {{"id", 2}, {"comment", "When do we go?"}}}}};
    auto story = RLUserStory::createWitJSON(json);
    EXPECT_EQ(story->ID, 18446744073709551615ull);
    EXPECT_EQ(story->title, "Night markets");
    EXPECT_EQ(story->content, "Where to eat after dark.");
    EXPECT_EQ(story->coverURLString, "http://img.roamlight.com/s.jpg");
    EXPECT_EQ(story->contentURLString, "http://www.roamlight.com/talent/5/");
    ASSERT_TRUE(story->dateCreated.has_value());
    // date_added is taken as whole seconds since 1970.
    EXPECT_EQ(story->dateCreated->timeIntervalSince1970(), 1401696000);
    // The count is the number sent under "comments", not the length of the list: 12 here, while
    // only two comments are held.
    EXPECT_EQ(story->commentCount, 12);
    // Of the three entries the string in the middle is skipped. The comment after it moves up to
    // index 1, and the order is kept.
    ASSERT_EQ(story->comments.size(), 2u);
    EXPECT_EQ(story->comments[0]->text, "Lovely");
    EXPECT_EQ(story->comments[0]->userInfo->userName, "Ren");
    EXPECT_EQ(story->comments[1]->text, "When do we go?");

    // Anything but a list clears the comments already held, so the two from before must not
    // linger.
    story->setCommentsWithJSON("not a list");
    EXPECT_TRUE(story->comments.empty());
}

}  // namespace
