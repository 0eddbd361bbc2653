// The achievement summary of the second profile layout against the fixture
// server: stamps six a row with a centred last row, the count fonts by
// size, counts missing from the answer, the share button only for the
// signed-in user's own object, a failed load, and the screen in both
// languages.
#include <filesystem>

#include "app/model/OstraModel.h"
#include "app/people/RLAchievementsViewController.h"
#include "app/widgets/OstraComponentsView.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Settings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

// Unlike the achievement page's stamps, these have a distinct name, code and icon for each index,
// and nothing repeats however large the count.
Json stampsJson(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"name", "Country " + std::to_string(i)},
                        {"icon", "http://127.0.0.1:9/s" + std::to_string(i) + ".png"},
                        {"code", "C" + std::to_string(i)}});
    return list;
}

// Opens the summary screen with a given answer and returns it when that answer has been dealt
// with, so tests can read labels and frames at once.
class AchievementSummary : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        fakescreens::registerStandIn<FakeScreen<83>>("OstraShareTextViewController");
    }
    std::shared_ptr<RLAchievementsViewController> openSummary(std::shared_ptr<OstraUserInfo> user, const Json& answer,
                                                              int status = 200) {
        // Built before `user` is moved into the screen below, after which the parameter is empty.
        const std::string path = "/users/" + std::to_string(user->userId) + "/achievement/";
        api.on("GET", path, Reply::json(answer, status));
        auto screen = RLAchievementsViewController::initWithDefaultView();
        screen->userinfo = std::move(user);
        // A test may open several screens for the same user, so the requests already made are
        // counted before the push. Without this, an earlier round's request would satisfy the wait
        // at once.
        const size_t before = api.requestCount(path);
        push(screen);
        EXPECT_TRUE(rltest::runUntil(
            [&] {
                // A new request shows only that the server was asked. For status 200 the wait goes
                // on until the mileage row exists, which the answer creates; after a failure no
                // row comes, so the yellow activity indicator leaving its superview marks the end
                // instead.
                return api.requestCount(path) > before &&
                       (status == 200 ? screen->mileageRow != nullptr
                                      : !RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->superview());
            },
            10, "the achievement answer"));
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
    // Frames come in the order of `passportImages`, which the stamp test relies on when it splits
    // the full rows from the last one.
    static std::vector<ui::Rect> stampFrames(const RLAchievementsViewController& screen) {
        std::vector<ui::Rect> out;
        for (const auto& image : screen.passportImages) out.push_back(image->frame());
        return out;
    }
};

TEST_F(AchievementSummary, StampsSitSixARowAndALastRowIsCentred) {
    struct Case {
        int stamps;
        double areaHeight;
        std::vector<double> lastRowXs;
    };
    // The area is 38 high plus 41 for each started row: 6 stamps give 79 and 7 give 120. A last
    // row of n stamps starts at 42 + 41 * (6 - n) / 2 with the half dropped, so one stamp starts
    // at 42 + 102 = 144 and two start at 42 + 82 = 124.
    const Case cases[] = {
        {0, 38, {}},
        {6, 79, {42, 83, 124, 165, 206, 247}},
        {7, 120, {144}},
        {8, 120, {124, 165}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamps);
        auto screen = openSummary(OstraUserInfo::userInfoFromDict(userJson(3, "Lucia")),
                                  {{"passports", stampsJson(c.stamps)}, {"mileage", 4321}});
        auto frames = stampFrames(*screen);
        ASSERT_EQ(frames.size(), static_cast<size_t>(c.stamps));
        // Covers the stamps above the last row. Adding on the left avoids subtracting unsigned
        // sizes, and with at most eight stamps these all lie in the first row, hence the fixed y
        // of 317.
        for (size_t i = 0; i + c.lastRowXs.size() < frames.size(); ++i) {
            EXPECT_DOUBLE_EQ(frames[i].x(), 42 + 41.0 * (i % 6)) << i;
            EXPECT_DOUBLE_EQ(frames[i].y(), 317) << i;
        }
        for (size_t k = 0; k < c.lastRowXs.size(); ++k) {
            const ui::Rect& frame = frames[frames.size() - c.lastRowXs.size() + k];
            EXPECT_DOUBLE_EQ(frame.x(), c.lastRowXs[k]) << k;
            // Taking one off before dividing keeps a full row in its own place: stamp 6 gives 5 /
            // 6 = 0 and stays at 317, while stamp 7 gives 1 and moves to 358.
            EXPECT_DOUBLE_EQ(frame.y(), 317 + 41.0 * ((c.stamps - 1) / 6)) << k;
        }
        EXPECT_DOUBLE_EQ(screen->passportsAreaBg->frame().height(), c.areaHeight);
        EXPECT_DOUBLE_EQ(screen->contentView->frame().height(), screen->passportsAreaBg->frame().maxY() + 25);
        EXPECT_EQ(screen->contentView->superview(), screen->sv);
        EXPECT_EQ(screen->sv->contentSize(), screen->contentView->frame().size);
        pop();
    }
}

TEST_F(AchievementSummary, LargeCountsGetSmallerFontsAndMissingCountsKeepTheLabels) {
    struct Case {
        const char* what;
        Json answer;
        const char* countries;
        double countriesFont;
        const char* cities;
        double citiesFont;
        const char* liked;
    };
    // The font goes from 26 to 18 at 100 and is 16 at 1,000. The third case mixes 180 and 1,000 to
    // show that each label is sized by its own count. A missing or unusable count reads "0" in the
    // large font.
    const Case cases[] = {
        {"small", {{"countries_count", 99}, {"cities_count", 99}, {"been_liked_count", 4}}, "99", 26, "99", 26, "4"},
        {"hundreds", {{"countries_count", 100}, {"cities_count", 100}}, "100", 18, "100", 18, "0"},
        {"thousands", {{"countries_count", 180}, {"cities_count", 1000}}, "180", 18, "1000", 16, "0"},
        {"no counts", Json::object(), "0", 26, "0", 26, "0"},
        {"nulls and wrong types",
         {{"countries_count", nullptr}, {"cities_count", "<null>"}, {"been_liked_count", Json::array()}},
         "0", 26, "0", 26, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = openSummary(OstraUserInfo::userInfoFromDict(userJson(3, "Lucia")), c.answer);
        // None of these answers has a mileage, yet the row is still expected. `openSummary`
        // depends on that, as it waits for the row after each successful answer.
        ASSERT_TRUE(screen->mileageRow) << "the answer was taken";
        EXPECT_EQ(screen->countryAreaCountLabel->text(), c.countries);
        EXPECT_DOUBLE_EQ(screen->countryAreaCountLabel->font()->pointSize(), c.countriesFont);
        EXPECT_EQ(screen->cityCountLabel->text(), c.cities);
        EXPECT_DOUBLE_EQ(screen->cityCountLabel->font()->pointSize(), c.citiesFont);
        EXPECT_EQ(screen->likedCountLabel->text(), c.liked);
        pop();
    }
}

TEST_F(AchievementSummary, OnlyTheSignedInUsersOwnObjectShares) {
    auto me = signIn(3);
    // A second object with the signed-in user's id. Ownership is decided by object identity here,
    // so this one must not get a share button even though the ids match.
    auto sameId = OstraUserInfo::userInfoFromDict(userJson(3, "Me"));
    auto other = openSummary(sameId, {{"passports", stampsJson(1)}});
    // Finds the share button by comparing its accessibility label with that of a fresh one from
    // the factory. A missing item, a custom view that is no button and a button with another label
    // all give null.
    auto shareOf = [](RLAchievementsViewController& screen) -> std::shared_ptr<ui::Button> {
        auto item = screen.navigationItem()->rightBarButtonItem();
        auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView) : nullptr;
        return button && button->accessibilityLabel == OstraViewFactory::shareButton()->accessibilityLabel ? button
                                                                                                          : nullptr;
    };
    EXPECT_FALSE(shareOf(*other)) << "an equal id is not the signed-in user's object";
    pop();
    auto own = openSummary(me, {{"passports", stampsJson(1)}, {"mileage", 20000}});
    auto button = shareOf(*own);
    ASSERT_TRUE(button);
    ASSERT_TRUE(ui::sim::tap(button));
    auto composer = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
    ASSERT_TRUE(composer);
    const std::string text = composer->values["defaultText"].get<std::string>().value_or("");
    EXPECT_EQ(text.substr(text.size() - 4), "/u/3") << text;
    EXPECT_EQ(composer->values["postUrl"].get<std::string>(), "accounts/share_to_sns/achievement/");
    EXPECT_EQ(composer->number<int>("shareType"), 0);
}

TEST_F(AchievementSummary, AFailedLoadChangesNothing) {
    auto user = OstraUserInfo::userInfoFromDict(userJson(3, "Lucia"));
    // The user holds two stamps, but this screen draws them only from a successful answer: after
    // the failure no images exist, while the user's own list must still have both.
    user->fillPassports(stampsJson(2));
    auto screen = openSummary(user, {{"error_code", 50000}}, 500);
    EXPECT_FALSE(screen->mileageRow);
    EXPECT_TRUE(screen->passportImages.empty());
    EXPECT_EQ(user->passports.size(), 2u);
    EXPECT_EQ(screen->likedCountLabel->text(), "0");
    EXPECT_FALSE(RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->superview());
}

TEST_F(AchievementSummary, TheScreenDrawsInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        const bool chinese = std::string(language) == "zh-Hans";
        // The screen's language depends on two settings, the preferred languages and this flag on
        // the shared model. They have to agree, and both are put back after the loop because they
        // outlive the test.
        OstraModel::sharedInstance()->chinese = chinese;  // as the app sets it at launch
        auto screen = openSummary(OstraUserInfo::userInfoFromDict(userJson(3, "Lucia")),
                                  {{"passports", stampsJson(9)},
                                   {"mileage", 23456},
                                   {"countries_count", 9},
                                   {"cities_count", 31},
                                   {"been_liked_count", 120},
                                   {"been_recommended_count", 12},
                                   {"been_downloaded_count", 3},
                                   {"been_shared_count", 8}});
        const auto png = home.root() / (std::string("achievement_summary_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(screen->navigationItem()->title(), core::localized("TRAVEL_ACHIEVEMENTS"));
        ASSERT_TRUE(screen->mileageRow);
        const ui::Rect row = screen->mileageRow->frame();
        EXPECT_DOUBLE_EQ(row.y(), 150);
        EXPECT_NEAR(row.x() + row.width() / 2, 160, 0.5) << "centred in 320 points";
        EXPECT_LE(row.maxX(), 320);
        // The figure and its unit in the screen's language: never an English "KM" in Chinese.
        const auto& items = screen->mileageRow->items;
        ASSERT_GE(items.size(), 2u);
        // The figure is the last item but one and the unit is the last, whatever stands before
        // them. 23,456 is counted in ten thousands in Chinese, 2.3456 becoming 2.35, and in
        // thousands in English, 23.456 becoming 23.5.
        EXPECT_EQ(items[items.size() - 2]->text, chinese ? "2.35万" : "23.5K");
        EXPECT_EQ(items.back()->text, chinese ? "公里" : "KM");
        pop();
    }
    OstraModel::sharedInstance()->chinese = false;
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace profiletest
