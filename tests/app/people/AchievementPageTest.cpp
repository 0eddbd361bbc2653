// The achievement page against the fixture server: pins on the world map
// (a cached answer followed by the fresh one leaves one set), the stamp
// grid and the page's bottom inset, the stat tiles' texts and fonts, bad
// answers, a failed load, the owner's share and the tiles' links, the
// profile's achievements button, and the page in both languages.
#include <filesystem>

#include "app/people/RLUserAchievementViewController.h"
#include "app/people/RLUserAchievementViews.h"
#include "app/shell/RLWebViewController.h"
#include "platform/core/Settings.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/people/ProfileTestSupport.h"
#include "tests/support/TwoStepAnswers.h"

namespace profiletest {
namespace {

// Builds `count` stamps whose codes repeat after twelve, so the thirteenth entry is "CH" again,
// while the icon address carries the index and stays distinct for each entry. A count of zero
// gives an empty array rather than null.
Json passportsJson(int count) {
    static const char* const codes[] = {"CH", "JP", "PT", "IS", "CN", "TR", "MA", "US", "FR", "HK", "MO", "DE"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"name", std::string("Country ") + codes[i % 12]},
                        {"icon", "http://127.0.0.1:9/flag" + std::to_string(i) + ".png"},
                        {"code", codes[i % 12]}});
    return list;
}

// The complete, well-formed answer that the other tests start from and then alter. It holds two
// been pins and one wish pin. `city_names` is empty on purpose of contrast: it exercises a count
// without names, while countries and wishes carry both.
Json fullAnswer(int passports = 7) {
    return {{"passports", passportsJson(passports)},
            {"mileage", 12345},
            {"first_trip", 1401710400},
            {"title", {{"name", "Travel writer"}}},
            {"level", {{"value", 3}, {"name", "Explorer"}}},
            {"points", 2480},
            {"countries_count", 2},
            {"country_names", {"Japan", "Portugal"}},
            {"cities_count", 4},
            {"city_names", Json::array()},
            {"wish_count", 1},
            {"wish_names", {"Kyoto"}},
            {"been_liked_count", 31},
            {"been_recommended_count", 12},
            {"been_downloaded_count", 5},
            {"been_shared_count", 7},
            {"map_pin_points", {{"been", {{39.9, 116.4}, {35.0, 135.8}}}, {"wish", {{64.1, -21.9}}}}},
            {"other_info",
             {{"title", {{"display_text", "Apply"}, {"url", "http://127.0.0.1:9/pages/achievement/verified/"}}},
              {"level", {{"display_text", "Levels"}, {"url", "http://127.0.0.1:9/pages/achievement/levels/"}}},
              {"points", {{"display_text", "Points"}, {"url", "http://127.0.0.1:9/pages/achievement/points/"}}}}}};
}

std::string plain(const std::shared_ptr<ui::Label>& label) { return label->text(); }

// Adds to the profile fixture the achievement endpoint, a helper that opens the page and waits for
// its answer, and a reader for the stamps. Tests set the answer first, then open the page, since
// opening it is what starts the request.
class AchievementPage : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        fakescreens::registerStandIn<FakeScreen<80>>("OstraShareTextViewController");
        fakescreens::registerStandIn<FakeScreen<81>>("OstraWishListViewController");
    }
    // Has no leading slash: `cachedThenFresh` is given the path in this form, while
    // `serveAchievements` puts the slash in front before registering it.
    std::string path(uint64_t id) const { return "users/" + std::to_string(id) + "/achievement/"; }
    // Several tests call this again for the same id inside a loop and expect the page to show the
    // newest answer, so a later registration has to win over an earlier one.
    void serveAchievements(uint64_t id, const Json& answer, int status = 200) {
        api.on("GET", "/" + path(id), Reply::json(answer, status));
    }
    // The page of `user`, pushed, after its answers.
    std::shared_ptr<RLUserAchievementViewController> openPage(std::shared_ptr<OstraUserInfo> user,
                                                              bool waitForAnswer = true) {
        // `ASSERT_TRUE` cannot be used in a function that returns a value, so a failed creation is
        // recorded with `EXPECT_TRUE` and reported as null. Callers must assert on the result
        // before they use it.
        auto page = RLViewController::create<RLUserAchievementViewController>();
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        // The user has to be set before the push, because the load that the push sets off needs
        // the id, and the page shows the name and stamps this object already holds.
        page->user = std::move(user);
        push(page);
        if (waitForAnswer) {
            // The answer's arrival is not enough for checking frames: the drain lets the work
            // queued by it finish, and the layout pass then settles the positions the tests read.
            EXPECT_TRUE(answers.runUntilAnswered()) << "the achievement answer";
            rltest::drain();
            window->layoutIfNeeded();
        }
        return page;
    }
    static std::shared_ptr<OstraUserInfo> userOf(uint64_t id, const std::string& name = "Lucia") {
        return OstraUserInfo::userInfoFromDict(userJson(id, name, 2));
    }
    // Picks the image views out of the grid's direct subviews and keeps their order, so index i in
    // the result can be compared with the i-th expected position. Other kinds of subview are
    // passed over.
    static std::vector<std::shared_ptr<ui::ImageView>> stamps(const RLUserAchievementViewController& page) {
        std::vector<std::shared_ptr<ui::ImageView>> out;
        for (const auto& view : page.passportContainerView->passportView->subviews())
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view)) out.push_back(image);
        return out;
    }
    rltest::TwoStepAnswers answers{api};
};

TEST_F(AchievementPage, PinsSitOnTheWorldMapAndPairsThatAreNotTwoNumbersAreSkipped) {
    // At 360 by 180 points one degree is exactly one point on both axes, which keeps the expected
    // positions easy to work out by hand.
    auto map = RLUserAchievementMapView::create(ui::Rect(0, 0, 360, 180));
    // Pairs are latitude first, then longitude. Of the six wish entries just `{0, 0}` is usable:
    // the others are too short, too long, not numeric or not arrays. With the two been pairs that
    // leaves three pins, and one bad entry must not stop the entries after it.
    map->setData({{"map_pin_points",
                   {{"wish", {{0, 0}, {1}, {"a", 2}, nullptr, {1, 2, 3}, "<null>"}},
                    {"been", {{45, 90}, {-90, -180}}}}}});
    map->updateUI();
    ASSERT_EQ(map->pins.size(), 3u);
    // The pin's size is read from the view instead of being written into the table, so the
    // expected positions hold for whatever size the pin image has.
    const ui::Size pin = map->pins[0]->frame().size;
    struct Case {
        size_t index;
        const char* kind;
        double x, y;  // for a pin of no size; the real size shifts it below
    };
    // x = (lng + 180) * W / 360 - w / 2 - 4, y = H / 180 * (90 - lat) - h + 27.
    const Case cases[] = {{0, "wish", 176, 117}, {1, "been", 266, 72}, {2, "been", -4, 207}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(map->pins[c.index]->accessibilityLabel, c.kind) << "wish pins lie under the been pins";
        EXPECT_DOUBLE_EQ(map->pins[c.index]->frame().x(), c.x - pin.width / 2);
        EXPECT_DOUBLE_EQ(map->pins[c.index]->frame().y(), c.y - pin.height);
    }
}

// A cached answer and then the fresh one: one set of pins, one grid.
TEST_F(AchievementPage, ASecondAnswerLeavesOneSetOfPinsAndOneGrid) {
    // The cached answer alone would give three pins and three stamps. If the fresh answer were
    // added to it instead of replacing it, the page would hold five pins and ten stamps, so the
    // counts of two and seven show that the old views are removed.
    Json cached = fullAnswer(3), fresh = fullAnswer(7);
    fresh["map_pin_points"]["been"] = {{10, 20}};
    answers.cachedThenFresh(path(3), Json::object(), cached, fresh);
    auto page = openPage(userOf(3));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mapContainerView->pins.size(), 2u) << "the fresh answer's one wish and one been pin";
    EXPECT_EQ(stamps(*page).size(), 7u);
    EXPECT_EQ(page->achievements, fresh);
}

TEST_F(AchievementPage, TheStampGridGrowsByRowsOfFiveAndTheInsetFollows) {
    struct Case {
        int passports;
        double height, inset;
        std::vector<double> xs;  // of the stamps, in order
    };
    // The expected height is 46 * (passports / 5 + 1) in whole numbers: none gives 46, and exactly
    // five already gives 92 although all five sit in the first row. The inset is not the height
    // plus a constant, as 107 - 46 is 61 and 152 - 92 is 60. Stamps are 46 apart, and a short last
    // row is centred on x = 109: one stamp starts at 94, two start at 71 and 117.
    const Case cases[] = {
        {0, 46, 107, {}},
        {1, 46, 107, {94}},
        {5, 92, 152, {2, 48, 94, 140, 186}},
        {7, 92, 152, {2, 48, 94, 140, 186, 71, 117}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passports);
        serveAchievements(3, fullAnswer(c.passports));
        auto page = openPage(userOf(3));
        ASSERT_TRUE(page);
        auto grid = page->passportContainerView;
        EXPECT_DOUBLE_EQ(grid->passportImageViewHeight, c.height);
        EXPECT_DOUBLE_EQ(grid->passportView->frame().height(), c.height);
        EXPECT_EQ(plain(grid->countriesLabel), std::to_string(c.passports));
        EXPECT_DOUBLE_EQ(page->rootScrollTableView->contentInset().bottom, c.inset);
        auto shown = stamps(*page);
        // This has to be an `ASSERT`, because the loop below indexes `c.xs` by the stamps found
        // and would read past its end if there were more stamps than expected.
        ASSERT_EQ(shown.size(), c.xs.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_DOUBLE_EQ(shown[i]->frame().x(), c.xs[i]) << i;
            EXPECT_DOUBLE_EQ(shown[i]->frame().y(), i < 5 ? 2 : 48) << i;
            EXPECT_EQ(shown[i]->frame().size, ui::Size(30, 30));
        }
        // The grid's stamps lie within the grid's width, centred on the page.
        const ui::Rect area = grid->passportView->frame();
        EXPECT_DOUBLE_EQ(area.x() + area.width() / 2, 160);
        // The 2 added on the right mirrors the margin of 2 on the left. In a full row the last
        // stamp ends at 186 + 30 = 216, so the grid must be at least 218 wide.
        for (const auto& stamp : shown) EXPECT_LE(stamp->frame().maxX() + 2, area.width());
        pop();
    }
}

TEST_F(AchievementPage, TilesShowTheAnswerInTheirFonts) {
    serveAchievements(3, fullAnswer());
    auto page = openPage(userOf(3));
    ASSERT_TRUE(page);
    // `text` reads a label's whole string and `runs` its separately styled pieces. Both are
    // needed, since "Lv. 3" looks the same as a string whether or not its digit has a larger font.
    auto text = [&](int type) { return plain(page->statsContainerView->tileOfType(type)->contentLabel); };
    auto runs = [&](int type) { return page->statsContainerView->tileOfType(type)->contentLabel->attributedText(); };
    EXPECT_EQ(text(0), "Travel writer");
    EXPECT_EQ(text(1), "Lv. 3");
    ASSERT_EQ(runs(1).size(), 2u);
    EXPECT_EQ(runs(1)[1].text, "3");
    EXPECT_DOUBLE_EQ(runs(1)[1].font->pointSize(), 40);
    EXPECT_EQ(plain(page->statsContainerView->tileOfType(1)->detailLabel), "Explorer") << "the level's name";
    EXPECT_EQ(plain(page->statsContainerView->tileOfType(1)->promptLabel), "Levels");
    // 2,480 points are shortened to thousands with one decimal, so 2.48 is rounded up to 2.5.
    EXPECT_EQ(text(2), "2.5K");
    // Mileage 12,345 km in English: "12.3K" with a smaller "K".
    ASSERT_EQ(runs(3).size(), 2u);
    EXPECT_EQ(runs(3)[0].text, "12.3");
    EXPECT_DOUBLE_EQ(runs(3)[0].font->pointSize(), 50);
    EXPECT_EQ(runs(3)[1].text, "K");
    EXPECT_DOUBLE_EQ(runs(3)[1].font->pointSize(), 30);
    EXPECT_EQ(text(4), "2\nJapan, Portugal");
    EXPECT_EQ(text(5), "4") << "an empty list of names shows the count alone";
    EXPECT_EQ(text(6), "1\nKyoto");
    EXPECT_EQ(text(7), "31");
    EXPECT_EQ(text(8), "12");
    EXPECT_EQ(text(9), "5");
    EXPECT_EQ(text(10), "7");
    EXPECT_EQ(plain(page->nameContainerView->nameLabel), "Lucia");
    // Only the year and month are compared. The timestamp lies a day and a half inside its month
    // in UTC, so the month is the same in every time zone while the day may not be.
    EXPECT_NE(plain(page->nameContainerView->firstDateLabel).find("2014.06."), std::string::npos);

    // A mileage without "K" (up to 10,000 km) is one run.
    auto user = userOf(4);
    user->mileage = "9876";
    // The data passed in is empty, so the figure can come only from the user object: the mileage
    // tile reads `user->mileage`, not the answer's JSON. At 9,876 the number is not shortened, and
    // with no unit to set smaller the content is a single run at 50.
    auto content = RLUserAchievementStatsView::contentStringFromData(Json::object(), 3, user.get());
    ASSERT_TRUE(content);
    ASSERT_EQ(content->size(), 1u);
    EXPECT_DOUBLE_EQ((*content)[0].font->pointSize(), 50);
}

TEST_F(AchievementPage, BadAnswersGiveEmptyTilesNoPinsAndKeepTheStampsHeld) {
    Json nulls = fullAnswer();
    // Writing through the reference keeps every key and replaces just its value, which makes this
    // a different case from the answer with no keys at all.
    for (auto& [key, value] : nulls.items()) value = nullptr;
    Json texts = fullAnswer();
    for (auto& [key, value] : texts.items()) value = "<null>";
    Json wrong = {{"passports", "many"},
                  {"title", {{"name", 3.5}}},
                  {"level", "3"},
                  {"points", Json::array()},
                  {"countries_count", Json::object()},
                  {"country_names", "Japan"},
                  {"map_pin_points", {{"been", "here"}, {"wish", {{"a", "b"}}}}},
                  {"other_info", {{"title", {{"url", 5}}}}},
                  {"first_trip", "yesterday"}};
    // Counts, dates and names out of their range: missing, never shown as data.
    Json outOfRange = {{"title", {{"name", 42}}},
                       {"level", {{"value", -3}, {"name", 7}}},
                       {"points", -1},
                       {"countries_count", 18446744073709551615ull},
                       {"cities_count", 1e308},
                       {"country_names", Json::array({12, true})},
                       {"first_trip", 1e13}};
    struct Case {
        const char* what;
        Json answer;
    };
    const Case cases[] = {{"nulls", nulls}, {"<null> texts", texts}, {"wrong types", wrong},
                          {"out of range", outOfRange}, {"no keys", Json::object()},
                          {"not an object", Json::array({1, 2})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serveAchievements(3, c.answer);
        auto user = userOf(3);
        // The user holds two stamps before the page opens. None of the answers below has a usable
        // `passports` list, so these two must survive each of them; a page that took a missing
        // list for an empty one would show none.
        user->fillPassports(passportsJson(2));
        auto page = openPage(user);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->mapContainerView->pins.empty());
        // Tile 3 is left out because its mileage comes from the user object and so does not depend
        // on the answer. Tile 0 is not checked here either.
        for (int type : {1, 2, 4, 5, 6, 7, 8, 9, 10}) {
            auto tile = page->statsContainerView->tileOfType(type);
            EXPECT_EQ(plain(tile->contentLabel), "") << type;
            EXPECT_EQ(plain(tile->detailLabel), "") << type;
            EXPECT_FALSE(tile->promptURL) << type;
        }
        EXPECT_EQ(stamps(*page).size(), 2u) << "the stamps held";
        EXPECT_EQ(plain(page->passportContainerView->countriesLabel), "2");
        EXPECT_EQ(plain(page->nameContainerView->firstDateLabel), "");
        pop();
    }
}

TEST_F(AchievementPage, AFailedLoadShowsTheErrorAndThePageAsHeld) {
    serveAchievements(3, {{"error_code", 50000}, {"prompt", "Try later"}}, 500);
    auto user = userOf(3);
    user->fillPassports(passportsJson(3));
    auto page = openPage(user);
    ASSERT_TRUE(page);
    // `achievements` stays null after a failure, so the error body is not kept as if it were data.
    // The name and stamps come from the user object and are shown regardless.
    EXPECT_TRUE(page->achievements.is_null());
    EXPECT_FALSE(ui::Toast::visibleToasts().empty()) << "the base's error display";
    EXPECT_EQ(stamps(*page).size(), 3u);
    EXPECT_EQ(plain(page->nameContainerView->nameLabel), "Lucia");
    EXPECT_EQ(plain(page->statsContainerView->tileOfType(7)->contentLabel), "") << "the tiles wait for data";
}

TEST_F(AchievementPage, OnlyTheOwnerSharesAndTheTilesOpenTheirLinks) {
    auto me = signIn(3);
    serveAchievements(3, fullAnswer());
    serveAchievements(4, fullAnswer());
    auto other = openPage(userOf(4, "Tom"));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->shareButton->isHidden());
    pop();

    // `me` is the object returned by `signIn`, and the page is given that same object, which is
    // also what the wish list is expected to receive at the end of this test.
    auto own = openPage(me);
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->shareButton->isHidden());
    ASSERT_TRUE(ui::sim::tap(own->shareButton));
    auto composer = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->className(), "FakeScreen80");
    const std::string text = composer->values["defaultText"].get<std::string>().value_or("");
    // `rfind` with position 0 can match only at the very start, so this checks a prefix. The host
    // that follows it is left open, and the next line checks the end of the link.
    EXPECT_EQ(text.rfind("My travel achievements on @Roamlight. Come and see my page: http://", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "/u/3") << "no closing slash";
    EXPECT_EQ(composer->values["postUrl"].get<std::string>(), "accounts/share_to_sns/achievement/");
    EXPECT_EQ(composer->number<int>("shareType"), 0);
    pop();

    struct Case {
        int type;
        const char* label;
        const char* url;
    };
    // The labels are expected in Chinese although the share text above is in English: analytics
    // labels do not follow the language of the screen.
    const Case cases[] = {{0, "申请认证", "verified"}, {1, "提升等级", "levels"}, {2, "积分", "points"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto tile = own->statsContainerView->tileOfType(c.type);
        // Each tap pushes a web page on top of `own`, and the `pop` at the end of the round brings
        // `own` back, so the next tile can be tapped.
        EXPECT_TRUE(ui::sim::tap(tile, ui::Point(20, 20)));
        auto web = std::dynamic_pointer_cast<RLWebViewController>(settledTop());
        ASSERT_TRUE(web);
        EXPECT_NE(web->url().find(std::string("/pages/achievement/") + c.url + "/"), std::string::npos);
        auto events = outside::Analytics::events(RLUserAchievementViewController::kEvent);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().label, c.label);
        pop();
    }
    ASSERT_TRUE(ui::sim::tap(own->wishesButton));
    auto wishes = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
    ASSERT_TRUE(wishes);
    EXPECT_EQ(wishes->object<OstraUserInfo>("user"), me);
}

// The profile's achievements button presents the page in its own stack;
// its back button dismisses it.
TEST_F(AchievementPage, TheProfilesAchievementsButtonPresentsThePage) {
    serveAchievements(2, fullAnswer(2));
    auto profile = openUser(2, {{"user_info", userJson(2, "Mika", 2)}, {"trips", Json::array()}});
    ASSERT_TRUE(profile);
    ASSERT_TRUE(ui::sim::tap(profile->btnAchievements));
    rltest::advance(1);
    rltest::drain();
    // The presented screen may be recorded on the profile or on the navigation controller that
    // contains it, so the profile is asked first and the controller is the fallback.
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(profile->presentedViewController()
                                                                              ? profile->presentedViewController()
                                                                              : nav->presentedViewController());
    ASSERT_TRUE(presented) << "a navigation controller presented";
    auto page = std::dynamic_pointer_cast<RLUserAchievementViewController>(presented->viewControllers().front());
    ASSERT_TRUE(page);
    // Compares shared pointers, so the page must be given the profile's own user object and not a
    // copy with equal fields.
    EXPECT_EQ(page->user, profile->userInfo);
    EXPECT_TRUE(presented->isNavigationBarHidden());
    ASSERT_TRUE(answers.runUntilAnswered());
    rltest::drain();
    EXPECT_EQ(stamps(*page).size(), 2u);
    ASSERT_TRUE(ui::sim::tap(page->backButton));
    rltest::advance(1);
    rltest::drain();
    EXPECT_FALSE(nav->presentedViewController());
}

// The countries, cities and wishes tiles show their names whole under the
// count, however many there are: the tile grows, the tiles and stamps below
// move down and nothing overlaps.
TEST_F(AchievementPage, TheNamesTilesShowEveryName) {
    Json answer = fullAnswer();
    Json many = Json::array();
    for (const char* name : {"Japan", "Portugal", "Iceland", "Morocco", "Switzerland", "Turkey", "United States",
                             "France", "Germany", "Hong Kong", "Macau", "Netherlands", "New Zealand"})
        many.push_back(name);
    // The count is taken from the list, so the number and its thirteen names agree.
    answer["countries_count"] = many.size();
    answer["country_names"] = many;
    answer["city_names"] = {"Lisbon", "Porto", "Kyoto", "Reykjavik"};
    serveAchievements(3, answer);
    auto page = openPage(userOf(3));
    ASSERT_TRUE(page);
    window->layoutIfNeeded();
    auto stats = page->statsContainerView;
    for (int type : {4, 5, 6}) {
        SCOPED_TRACE(type);
        auto tile = stats->tileOfType(type);
        const auto label = tile->contentLabel->frame();
        // Asks how tall the text would be at the label's present width with practically no limit
        // on height. Were the label shorter than that, lines would be cut off; the half point
        // allows for rounding.
        const double needed = tile->contentLabel->sizeThatFits(ui::Size(label.width(), 1e6)).height;
        EXPECT_LE(needed, label.height() + 0.5) << "every line of the names is inside the label";
        EXPECT_LE(label.maxY(), tile->bounds().height());
        EXPECT_NE(plain(tile->contentLabel).find('\n'), std::string::npos) << "the names under the count";
    }
    // Starts at 1 because each tile is compared with the one before it. Bounds are checked as
    // well, so a tile that has grown must also make the container taller.
    for (int type = 1; type < RLUserAchievementStatsView::kTileCount; ++type) {
        SCOPED_TRACE(type);
        const auto before = stats->tileOfType(type - 1)->frame();
        const auto frame = stats->tileOfType(type)->frame();
        EXPECT_FALSE(frame.intersects(before)) << "tiles do not overlap";
        EXPECT_LE(frame.maxY(), stats->bounds().height());
    }
    EXPECT_LE(stats->frame().maxY(), page->passportContainerView->frame().y());
    // The table's header holds the whole page, so its height has to follow the grown tiles. If it
    // kept an earlier height, the stamps at the bottom could not be scrolled to.
    EXPECT_EQ(page->rootScrollTableView->tableHeaderView()->frame().height(),
              page->passportContainerView->frame().maxY());
}

TEST_F(AchievementPage, ThePageDrawsInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the page is opened, so that the page is built with this language's strings.
        core::setPreferredLanguages({language});
        serveAchievements(3, fullAnswer());
        auto page = openPage(userOf(3));
        ASSERT_TRUE(page);
        const auto png = home.root() / (std::string("achievements_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // The size shows only that a picture of some substance was written; the layout itself is
        // judged by the frames below.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(page->wishesButton->titleForState(ui::ControlStateNormal),
                  core::localized("USER_ACHIEVEMENT_WISHES"));
        // Avatar over name over map over tiles over stamps, all within the width.
        EXPECT_LE(page->nameContainerView->frame().maxY(), page->mapContainerView->frame().y());
        EXPECT_LE(page->mapContainerView->frame().maxY(), page->statsContainerView->frame().y());
        EXPECT_LE(page->statsContainerView->frame().maxY(), page->passportContainerView->frame().y());
        for (int type = 0; type < RLUserAchievementStatsView::kTileCount; ++type)
            EXPECT_LE(page->statsContainerView->tileOfType(type)->frame().maxX(), 320) << type;
        // A long stamp count and names stay inside their tiles' labels.
        auto countries = page->statsContainerView->tileOfType(4);
        EXPECT_LE(countries->contentLabel->frame().maxY(), countries->bounds().height());
        pop();
    }
    // The language setting outlives this test, so English is put back for tests that compare
    // English texts.
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace profiletest
