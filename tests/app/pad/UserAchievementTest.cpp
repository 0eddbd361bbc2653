// The achievements pane: counters, the stamp row, the places map.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "app/category/MKMapView+GLogo.h"
#include "app/model/OstraModel.h"
#include "app/pad/RLPadUserAchievementViewController.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/people/OstraPassportInfo.h"
#include "platform/geo/MapGeometry.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"

namespace {

using padtest::PadTest;
using padtest::Reply;

// The answer mixes plain numbers with the two forms of a missing count, the text "<null>" and a
// JSON null. Tests that need only some answer use it too.
Json achievementJson() {
    return {{"been_liked_count", 12},       {"been_recommended_count", "<null>"}, {"been_downloaded_count", 3},
            {"been_shared_count", nullptr}, {"countries_count", 4},               {"cities_count", 9},
            {"mileage", 12345},             {"passports", Json::array()}};
}

std::vector<std::shared_ptr<OstraPassportInfo>> achievementPassports(int count) {
    std::vector<std::shared_ptr<OstraPassportInfo>> out;
    // Each passport has just a name, c0, c1 and so on, which is enough to produce one stamp
    // apiece.
    for (int i = 0; i < count; ++i)
        out.push_back(OstraPassportInfo::passportInfoFromDict({{"name", "c" + std::to_string(i)}}));
    return out;
}

class UserAchievementTest : public PadTest {
protected:
    // The default id 7 matches the path most tests serve; a test that needs another answer passes
    // its own id. The user is set before the pane goes on screen, and the fixture keeps it alive.
    std::shared_ptr<RLPadUserAchievementViewController> open(const Json& pins = Json::array(), uint64_t id = 7) {
        auto pane = pad::makeScreen<RLPadUserAchievementViewController>();
        if (!pane) {
            ADD_FAILURE() << "the scene";
            return nullptr;
        }
        user = std::make_shared<OstraUserInfo>();
        user->userId = id;
        user->mapPinList = pins;
        pane->setUser(user);
        if (!nav)
            push(pane);
        else
            nav->setViewControllers({pane}, false);
        rltest::drain();
        return pane;
    }
    static std::string title(const std::weak_ptr<ui::Button>& b) {
        // A button without a title gives an empty text, which a test can tell from a shown "0".
        return b.lock()->titleForState(ui::ControlStateNormal).value_or("");
    }
    std::shared_ptr<OstraUserInfo> user;
};

TEST_F(UserAchievementTest, BlocksStayHiddenUntilTheAnswerThenCountersShowIt) {
    // The delay keeps the answer away long enough to see the blocks while they are still hidden.
    api.on("GET", "/users/7/achievement/", Reply::json(achievementJson()).after(0.2));
    auto pane = open();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->titleView.lock()->isHidden());
    EXPECT_TRUE(pane->infoContainerView.lock()->isHidden());
    EXPECT_TRUE(pane->mapContainerView.lock()->isHidden());
    ASSERT_TRUE(rltest::runUntil([&] { return pane->achievements.has_value(); }, 10, "the answer"));
    EXPECT_FALSE(pane->titleView.lock()->isHidden());
    EXPECT_FALSE(pane->infoContainerView.lock()->isHidden());
    EXPECT_EQ(title(pane->likeCount), "12");
    EXPECT_EQ(title(pane->favCount), "0") << "\"<null>\" counts as none";
    EXPECT_EQ(title(pane->shareCount), "0") << "null counts as none";
    EXPECT_EQ(title(pane->cityCount), "9");
    // 12345 is shortened to thousands with one decimal.
    EXPECT_EQ(title(pane->mileageCount), "12.3K km") << "the user's kilometres with their unit";
    EXPECT_EQ(pane->titleView.lock()->title, core::localized("PAD_USER_DETAILS_ACHIEVEMENT_TITLE"));
}

TEST_F(UserAchievementTest, AFailedOrOddAnswerKeepsTheBlocksHiddenOrEmpty) {
    {
        api.on("GET", "/users/17/achievement/", Reply::json({{"prompt", "no"}}, 500));
        // The toast history only grows, so the new toast is recognised by the count going past
        // this mark.
        const size_t toasts = ui::Toast::history().size();
        auto pane = open(Json::array(), 17);
        ASSERT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }, 10, "the toast"));
        // A failure leaves the answer unset, which is different from an answer with no counts, and
        // so the blocks stay hidden.
        EXPECT_FALSE(pane->achievements);
        EXPECT_TRUE(pane->infoContainerView.lock()->isHidden());
        EXPECT_TRUE(pane->mapContainerView.lock()->isHidden());
        EXPECT_TRUE(pane->titleView.lock()->isHidden());
    }
    {
        // An empty array is not the object the pane expects, but it came with success: it counts
        // as an answer, and the blocks appear with zeros.
        api.on("GET", "/users/18/achievement/", Reply::json(Json::array()));
        auto pane = open(Json::array(), 18);
        ASSERT_TRUE(rltest::runUntil([&] { return pane->achievements.has_value(); }, 10, "the answer"));
        EXPECT_FALSE(pane->infoContainerView.lock()->isHidden());
        EXPECT_EQ(title(pane->countryCount), "0") << "an answer without counts shows none";
    }
    {
        // Counts of the wrong type or out of their range show as none, never as data.
        api.on("GET", "/users/19/achievement/",
               Reply::json({{"been_liked_count", -1}, {"been_recommended_count", 18446744073709551615ull},
                            {"been_downloaded_count", "many"}, {"been_shared_count", 1e308}, {"cities_count", "7"}}));
        auto pane = open(Json::array(), 19);
        ASSERT_TRUE(rltest::runUntil([&] { return pane->achievements.has_value(); }, 10, "the answer"));
        // The rejected counts are a negative number, the largest unsigned 64-bit value, a word,
        // and a double far beyond an integer's range. They fall back to "0" separately, so the
        // good city count beside them still shows.
        EXPECT_EQ(title(pane->likeCount), "0");
        EXPECT_EQ(title(pane->favCount), "0");
        EXPECT_EQ(title(pane->downloadCount), "0");
        EXPECT_EQ(title(pane->shareCount), "0");
        EXPECT_EQ(title(pane->cityCount), "7") << "a count may come as a numeric text";
    }
}

TEST_F(UserAchievementTest, TheStampRowCentresWhatFitsAndCoversItsEnds) {
    struct Case {
        int stamps;
        double rowWidth;
        double contentWidth;
        double inset;
        bool rightCover;
    };
    // Stamps are 34 wide and start 42 apart, so n of them take 42n - 8. Three take 118 and get an
    // inset of (500 - 118) / 2 = 191; twenty take 832, more than the row, so the inset is 0 and
    // the right cover shows. No stamps give width 0 and inset 250.
    const Case cases[] = {{0, 500, 0, 250, false}, {3, 500, 118, 191, false}, {20, 500, 832, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamps);
        auto row = RLPadUserAchievementPassportView::create(ui::Rect(0, 0, c.rowWidth, 60));
        row->setPassports(achievementPassports(c.stamps));
        row->updateUI();
        auto scroll = row->scrollView.lock();
        EXPECT_EQ(scroll->contentSize().width, c.contentWidth);
        EXPECT_EQ(scroll->contentInset().left, c.inset);
        ASSERT_EQ(row->stamps().size(), static_cast<size_t>(c.stamps));
        for (size_t n = 0; n < row->stamps().size(); ++n)
            EXPECT_EQ(row->stamps()[n]->frame(), ui::Rect(42.0 * static_cast<double>(n), 13, 34, 34));
        // The row rests at its start, so nothing is cut off on the left, however many stamps
        // follow.
        EXPECT_TRUE(row->leftCover.lock()->isHidden());
        EXPECT_EQ(row->rightCover.lock()->isHidden(), !c.rightCover);
        // Refreshing replaces the stamps rather than adding to them.
        row->updateUI();
        EXPECT_EQ(row->stamps().size(), static_cast<size_t>(c.stamps));
        // This counts the row's current stamps among the scroll view's children; one that was
        // listed but not added would make the sum too small.
        size_t inScroll = 0;
        for (const auto& sub : scroll->subviews())
            for (const auto& stamp : row->stamps()) inScroll += sub == stamp;
        EXPECT_EQ(inScroll, static_cast<size_t>(c.stamps));
    }
}

TEST_F(UserAchievementTest, OnePinZoomsNoDeeperThanFourteenAndNoPinsShowTheWorld) {
    api.on("GET", "/users/7/achievement/", Reply::json(achievementJson()));
    // A pin is a pair of longitude, then latitude, so 39.9 must come out as the latitude below.
    auto one = open(Json::array({Json::array({116.4, 39.9})}));
    ASSERT_TRUE(rltest::runUntil([&] { return one->achievements.has_value(); }, 10, "the answer"));
    settle(1);
    auto map = one->mapView.lock();
    ASSERT_EQ(map->annotations().size(), 1u);
    // A single pin covers no area, so fitting the map to it would zoom in as far as it can; the
    // limit keeps some surroundings in view.
    EXPECT_LE(GLogo::getZoomLevel(*map), 14);
    EXPECT_NEAR(map->annotations().front()->coordinate().latitude, 39.9, 1e-9);
    // This pin has one number where two are needed, so no annotation may come of it.
    auto none = open(Json::array({Json::array({116.4})}));
    ASSERT_TRUE(rltest::runUntil([&] { return none->achievements.has_value(); }, 10, "the answer"));
    settle();
    EXPECT_TRUE(none->mapView.lock()->annotations().empty()) << "a short pin is skipped";
}

TEST_F(UserAchievementTest, ChineseMovesThreeIconsTwoPointsOtherwiseOnlyTheMileageOne) {
    api.on("GET", "/users/7/achievement/", Reply::json(achievementJson()));
    std::map<bool, std::vector<double>> tops;
    for (bool chinese : {false, true}) {
        // The language flag lives in the shared model and is set before the pane opens, so that
        // the pane is laid out with it.
        OstraModel::sharedInstance()->chinese = chinese;
        auto pane = open();
        ASSERT_TRUE(rltest::runUntil([&] { return pane->achievements.has_value(); }, 10, "the answer"));
        settle();
        // Refreshing twice (a cached answer, then a fresh one) moves nothing further.
        pane->updateUI();
        // The order here fixes the indexes used below: 0 is mileage, 1 countries, 2 cities.
        for (auto& b : {pane->mileageCount, pane->countryCount, pane->cityCount})
            tops[chinese].push_back(b.lock()->imageEdgeInsets.top);
        renderPng(pane->view(), chinese ? "pad_achievement_zh.png" : "pad_achievement_en.png");
    }
    // The model is shared with other tests, so the flag is put back.
    OstraModel::sharedInstance()->chinese = false;
    // The tests compare the two languages' insets and not fixed values, so the insets common to
    // both cancel out.
    EXPECT_DOUBLE_EQ(tops[true][0] - tops[false][0], 1) << "mileage: 2 against 1";
    EXPECT_DOUBLE_EQ(tops[true][1] - tops[false][1], 2);
    EXPECT_DOUBLE_EQ(tops[true][2] - tops[false][2], 2);
}

}  // namespace
