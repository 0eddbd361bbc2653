// The point-of-interest page: rows by section, heights, taps, telephone,
// want-to-go, cover and toolbar while scrolling, the write-review button
// and bad answers.
#include <cstdlib>
#include <filesystem>

#include "app/destination/RLDestinationPOICells.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/core/Settings.h"
#include "tests/app/place/POIScreensTestSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/ViewTexts.h"

namespace placetest {
namespace {

using Page = RLDestinationPOIViewController;
using Kind = Page::RowKind;

class POIPageTest : public POIScreenTest {
protected:
    void SetUp() override {
        POIScreenTest::SetUp();
        // Each template argument makes a separate type, so the four names get four different
        // classes. Registration comes before any page is opened, since screens are looked up by
        // name when a row is tapped.
        fakescreens::registerStandIn<FakeScreen<75>>("RLDestinationPlaceExplorePhotoViewController");
        fakescreens::registerStandIn<FakeScreen<76>>("RLPhoneDestinationPOITabCollectionViewController");
        fakescreens::registerStandIn<FakeScreen<77>>("RLDestinationPOIDescriptionViewController");
        fakescreens::registerStandIn<FakeScreen<78>>("RLWebViewController");
    }
    // Sections are found by type because their position shifts when one is missing: with types 0,
    // 1 and 3, type 3 sits at index 1 + 1 = 2. Returns -1 when there is none, which must be
    // checked before it is used as an index.
    static int sectionOfType(Page& page, int type) {
        for (size_t i = 0; i < page.poiDetailArray.size(); ++i)
            if (page.poiDetailArray[i].type == type) return static_cast<int>(i);
        return -1;
    }
    // Moves the list and then calls the page's scroll handler by hand, so the page has handled the
    // final offset when this returns. With `release` the finger is also lifted, without any glide
    // afterwards, which is what can trigger opening the photos.
    static void scrollTo(Page& page, double y, bool release = false) {
        auto list = page.table();
        list->setContentOffset(ui::Point(0, y));
        page.scrollViewDidScroll(*list);
        if (release) page.scrollViewDidEndDragging(*list, false);
    }
    std::string topName() { return shell::classNameOf(settledTop()); }
    // Taps the row of basic information of `kind`; the screen on top after it.
    std::string tapInfoRow(Page& page, int kind) {
        // The page must have its section of type 1, as the index is used unchecked. A row's place
        // in the section's data is taken as its row in the table, so this relies on one table row
        // for each entry.
        const int section = sectionOfType(page, 1);
        const auto& rows = page.poiDetailArray[static_cast<size_t>(section)].data;
        for (size_t r = 0; r < rows.size(); ++r) {
            auto row = rows[r].get<Json>();
            // Entries that hold something other than a Json object pointer are passed over instead
            // of being read.
            if (row && core::intValue(*row, "type") == kind) {
                const auto tapped = rltest::tapRow(page.table(), ui::IndexPath::forRow(static_cast<int>(r), section));
                EXPECT_TRUE(tapped);
                return tapped ? topName() : "";
            }
        }
        // A missing kind is recorded as a failure without ending the test, and the empty name then
        // fails the caller's comparison too.
        ADD_FAILURE() << "no row of kind " << kind;
        return "";
    }
};

TEST(POIPageTypes, OneMappingForThePageBridge) {
    // Types 1 and 1003 share one screen. A type without a screen gives nullopt rather than an
    // empty name, so a caller can tell that there is nothing to open.
    const std::pair<int, std::optional<std::string>> cases[] = {
        {1, "RLDestinationPOIViewController"},
        {1003, "RLDestinationPOIViewController"},
        {2, "RLPhoneDestinationPOITabCollectionViewController"},
        {1001, "RLDestinationPlaceExplorePhotoViewController"},
        {1002, "RLDestinationReviewListViewController"},
        {3, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& [type, screen] : cases) EXPECT_EQ(Page::classForType(type), screen) << type;
}

TEST(POIPageTelephone, NumbersAndWhatIsDialled) {
    struct Case {
        const char* text;
        std::vector<std::string> numbers;
        std::vector<std::string> dialled;
    };
    // `numbers` keeps each number as it was written, without the blanks around it, and `dialled`
    // is what remains for the telephone address. A text of nothing but commas and blanks must give
    // an empty list, not a list of empty numbers.
    const Case cases[] = {
        {"010-1234，020 5678", {"010-1234", "020 5678"}, {"0101234", "0205678"}},
        // Every full-width comma separates, not only the first.
        {"1，2，3", {"1", "2", "3"}, {"1", "2", "3"}},
        {"(031) 311-1111", {"(031) 311-1111"}, {"0313111111"}},
        {"（031）3111111", {"（031）3111111"}, {"0313111111"}},
        {"+41 31 311 1111", {"+41 31 311 1111"}, {"41313111111"}},
        // Only digits, "*" and "#" reach the address: nothing else can ride along.
        {"12/34?x=1&y", {"12/34?x=1&y"}, {"12341"}},
        {"*21#", {"*21#"}, {"*21#"}},
        {"，, ", {}, {}},
        {"", {}, {}},
    };
    // Splitting and stripping are separate steps on purpose of use: the sheet offers "020 5678" as
    // written, while the address that is opened carries 0205678.
    for (const auto& c : cases) {
        const auto numbers = Page::phoneNumbers(c.text);
        EXPECT_EQ(numbers, c.numbers) << c.text;
        std::vector<std::string> dialled;
        for (const auto& n : numbers) dialled.push_back(Page::dialString(n));
        EXPECT_EQ(dialled, c.dialled) << c.text;
    }
}

TEST_F(POIPageTest, SixReviewsWithMoreGiveFiveLinedRowsOneWithoutLineAndTheFooter) {
    for (const bool nearbyFollows : {false, true}) {
        // The arguments are the reviews listed, the total count of reviews, the nearby points
        // listed and their total. Six listed of 45 means there are more, hence 6 review rows + 1
        // footer = 7 rows.
        auto page = openPage(poiDetailJson(6, 45, nearbyFollows ? 2 : 0, nearbyFollows ? 2 : 0));
        ASSERT_TRUE(page);
        const int reviews = sectionOfType(*page, 2);
        ASSERT_GE(reviews, 0);
        auto list = page->table();
        ASSERT_EQ(list->numberOfRowsInSection(reviews), 7);
        // The first five reviews draw a line under them. The sixth does not, because the footer
        // follows it directly.
        for (int r = 0; r < 5; ++r) EXPECT_EQ(page->kindAt(ui::IndexPath::forRow(r, reviews)), Kind::ReviewLine) << r;
        EXPECT_EQ(page->kindAt(ui::IndexPath::forRow(5, reviews)), Kind::Review);
        EXPECT_EQ(page->kindAt(ui::IndexPath::forRow(6, reviews)), Kind::Footer);
        const auto footer = ui::IndexPath::forRow(6, reviews);
        // The footer is 25 points taller when another section comes after it: 85 against 60. A
        // missing height becomes 0 and fails in both passes.
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*list, footer).value_or(0), nearbyFollows ? 85 : 60);
        EXPECT_TRUE(std::dynamic_pointer_cast<RLDestinationReviewCell>(page->cellForRowAtIndexPath(*list, ui::IndexPath::forRow(5, reviews))));
        EXPECT_TRUE(std::dynamic_pointer_cast<RLDestinationPOISectionFooter>(page->cellForRowAtIndexPath(*list, footer)));
        // Scrolled to its end, the page shows its last footer whole: a finger reaches it.
        const int lastSection = list->numberOfSections() - 1;
        // In the second pass the last row is the pair of nearby points, since two listed of two
        // leave no footer there. In the first pass it is the reviews' footer.
        const auto last = ui::IndexPath::forRow(list->numberOfRowsInSection(lastSection) - 1, lastSection);
        list->setContentOffset(list->maximumContentOffset());
        // The visible part ends at the offset plus the list's height, so the last row's lower edge
        // must not lie beyond that sum even at the furthest offset.
        EXPECT_LE(list->rectForRowAtIndexPath(last).maxY(), list->contentOffset().y + list->bounds().height())
            << nearbyFollows;
        pop();
    }
}

TEST_F(POIPageTest, NearbyRowsTakeTheirKindFromTheItem) {
    struct Case {
        int points, count;
        std::vector<Kind> kinds;
    };
    // An odd list puts the lone point first: 3 points give a single row and then a double one, 1 +
    // 2, and 4 points give two doubles. The rows follow the points really listed, so 2 points with
    // a count of 3 still make one double row.
    const Case cases[] = {
        {1, 1, {Kind::NearbySingle}},
        {2, 2, {Kind::NearbyDouble}},
        {3, 3, {Kind::NearbySingle, Kind::NearbyDouble}},
        {4, 4, {Kind::NearbyDouble, Kind::NearbyDouble}},
        // The count disagrees with the points: one point still fills its row.
        {1, 2, {Kind::NearbySingle}},
        {2, 3, {Kind::NearbyDouble}},
    };
    for (const auto& c : cases) {
        auto page = openPage(poiDetailJson(0, 0, c.points, c.count));
        ASSERT_TRUE(page);
        const int nearby = sectionOfType(*page, 3);
        ASSERT_GE(nearby, 0) << c.points;
        std::vector<Kind> kinds;
        for (int r = 0; r < page->table()->numberOfRowsInSection(nearby); ++r) {
            kinds.push_back(page->kindAt(ui::IndexPath::forRow(r, nearby)));
            EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->table(), ui::IndexPath::forRow(r, nearby)).value_or(0), 153);
        }
        // The whole list of kinds is compared, so an extra row, such as a footer or an empty half,
        // fails as well as a wrong kind.
        EXPECT_EQ(kinds, c.kinds) << c.points << " points, count " << c.count;
        pop();
    }
}

TEST_F(POIPageTest, LoadsHeaderCoverAndSections) {
    auto page = openPage(poiDetailJson(3, 3, 6, 6));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isLoaded);
    EXPECT_TRUE(page->hasActivity);
    EXPECT_EQ(page->poi->reviewCount, 3);
    // The page holds its labels weakly, so each is locked before it is read.
    EXPECT_EQ(page->lblWayPointCount.lock()->text(), "321");
    EXPECT_EQ(page->lblPOINameEN.lock()->text(), "Kornhaus cellar");
    std::vector<int> types;
    for (const auto& s : page->poiDetailArray) types.push_back(s.type);
    // The section types in order: the head row, the basic information, the reviews and the nearby
    // points. The other tests look sections up by these numbers.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(page->kindAt(ui::IndexPath::forRow(0, 0)), Kind::Info);
    // The fallback of -1 tells "no height given" apart from a real height of 0, which is what the
    // head section must answer.
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*page->table(), 0).value_or(-1), 0);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*page->table(), 1).value_or(-1), 33);
    EXPECT_FALSE(page->table()->tableFooterView()->isHidden());
}

// The head row ends under what it shows: a point without a reason has no
// empty band between its stars and the next section's title.
TEST_F(POIPageTest, TheHeadRowEndsUnderItsLastLine) {
    struct Case {
        const char* what;
        Json reason;  // null: none in the answer
        bool shown;
    };
    const Case cases[] = {
        {"no reason", Json(), false},
        {"an empty reason", Json(""), false},
        {"a reason", Json("Vaulted cellar, live music on Fridays."), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json detail = poiDetailJson(1, 1, 0, 0);
        // The key is left out altogether for the null case, so an absent reason and an empty one
        // are two different answers that must look the same on the page.
        if (!c.reason.is_null()) detail["recommended_reason"] = c.reason;
        auto page = openPage(detail);
        ASSERT_TRUE(page);
        auto table = page->table();
        const auto head = ui::IndexPath::forRow(0, 0);
        auto info = std::dynamic_pointer_cast<RLDestinationPOIInfoViewCell>(table->cellForRowAtIndexPath(head));
        ASSERT_TRUE(info);
        EXPECT_EQ(!info->reasonLabel->isHidden(), c.shown);
        // The lowest thing shown in the row, in the table's space.
        double lowest = 0;
        // Hidden views and labels without text are skipped, because their frames may still take up
        // space that nobody sees. Each remaining frame is converted to the table's space so that
        // it can be compared with the row's rectangle.
        for (const auto& view : info->contentView()->subviews())
            if (!view->isHidden() && (!std::dynamic_pointer_cast<ui::Label>(view) ||
                                      !std::static_pointer_cast<ui::Label>(view)->text().empty()))
                lowest = std::max(lowest, view->convertRectToView(view->bounds(), table).maxY());
        const ui::Rect row = table->rectForRowAtIndexPath(head);
        // Together these checks hold the row's end between the last visible line and 12 points
        // below it. If that line ends at 300, the row may end anywhere from 300 to 312, and the
        // next section must start by 312.
        EXPECT_GE(row.maxY(), lowest) << "nothing cut";
        EXPECT_LE(row.maxY() - lowest, 12) << "no empty band under the row's last line";
        const ui::Rect next = table->rectForHeaderInSection(1);
        EXPECT_GT(next.height(), 0) << "the next section's title";
        EXPECT_LE(next.y() - lowest, 12) << "the next section follows at once";
        pop();
    }
}

TEST_F(POIPageTest, RowsOpenTheirScreens) {
    auto page = openPage(poiDetailJson(6, 45, 6, 6));
    ASSERT_TRUE(page);
    struct Case {
        int kind;
        const char* screen;
    };
    // The screen is the one on top after the tap. Where the page's own name is expected, for kinds
    // 4 and 3, the tap must leave the page where it is.
    const Case cases[] = {{2, "RLDestinationPlaceMapViewController"},
                          {9, "RLWebViewController"},
                          {4, "RLDestinationPOIViewController"},  // opening time: nothing opens
                          {3, "RLDestinationPOIViewController"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tapInfoRow(*page, c.kind), c.screen) << c.kind;
        // Only a screen that was really opened is popped. After a tap that opens nothing, popping
        // would remove the page under test itself.
        if (nav->topViewController() != page) pop();
    }
    const int reviews = sectionOfType(*page, 2);
    // Six reviews take rows 0 to 5, so row 6 is the footer that leads to the full list.
    ASSERT_TRUE(rltest::tapRow(page->table(), ui::IndexPath::forRow(6, reviews)));
    EXPECT_EQ(topName(), "RLDestinationReviewListViewController");
    pop();
    // A nearby row opens the point its cell handed over.
    const int nearby = sectionOfType(*page, 3);
    // The test plays the cell's part: it sets the chosen point on the page and then selects the
    // row, and the page opens whatever `childrenPOI` holds.
    page->childrenPOI = point(4602);
    ASSERT_TRUE(rltest::tapRow(page->table(), ui::IndexPath::forRow(0, nearby)));
    auto next = std::dynamic_pointer_cast<Page>(settledTop());
    ASSERT_TRUE(next);
    // The new screen has the same class as the old one, so the cast alone would also succeed on
    // the page that was already there.
    EXPECT_NE(next, page);
    EXPECT_EQ(next->poi->id, 4602u);
    pop();
    // The taps were address, website, opening time, telephone and then the reviews' footer. With
    // the footer's event at index 2, the opening time and telephone taps must have logged nothing
    // under this name.
    const auto events = outside::Analytics::events("目的地 - POI详情页点击");
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].parameters, (Json{{"type", "住址"}}));
    EXPECT_EQ(events[1].parameters, (Json{{"type", "官方网站"}}));
    EXPECT_EQ(events[2].label, "更多点评");
}

TEST_F(POIPageTest, TwoNumbersOfferASheetAndTheChosenOneIsDialled) {
    auto page = openPage(poiDetailJson(0, 0, 0, 0));
    ASSERT_TRUE(page);
    auto app = ui::Application::sharedApplication();
    // The list of opened addresses belongs to the shared application and may already hold entries,
    // so the test counts from here.
    const size_t opened = app->openedURLs().size();
    page->makePhoneCall("010-1234，020 5678");
    rltest::drain();
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    // The button carries the number as written, blank included. Only the address opened afterwards
    // is stripped to its digits.
    ASSERT_TRUE(sheets.back()->tapButtonWithTitle("020 5678"));
    rltest::advance(1);
    rltest::drain();
    // Time has passed and the queue is empty by now, so exactly one more address also rules out a
    // number being dialled twice.
    ASSERT_EQ(app->openedURLs().size(), opened + 1);
    EXPECT_EQ(app->openedURLs().back(), "tel://0205678");
    // One number dials at once.
    page->makePhoneCall("(031) 311-1111");
    rltest::drain();
    EXPECT_EQ(app->openedURLs().back(), "tel://0313111111");
    // A device that cannot dial says so.
    app->setCanOpenScheme("tel", false);
    page->makePhoneCall("031 311");
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("DESTINATION_PLACE_POI_NOPHONE"));
    // The application object is shared, so the scheme is allowed again for whatever uses it next.
    app->setCanOpenScheme("tel", true);
}

TEST_F(POIPageTest, WantToGoAsksASignedOutUserToSignInAndSendsNothing) {
    auto page = openPage(poiDetailJson(0, 0, 0, 0));
    ASSERT_TRUE(page);
    // The user is signed out after the page has opened, so the check must happen at the tap and
    // not when the page is built.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    ASSERT_TRUE(ui::sim::tap(page->btnBookmark.lock()));
    EXPECT_EQ(api.requestCount("/tinysites/v2/sites/5/4501/wish_to_go/add/"), 0u);
    // The sign-in screen is presented over the page, not pushed, so it is looked for on the top
    // controller instead of in the navigation stack.
    auto presented = nav->topViewController()->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(shell::classNameOf(presented), "OstraUserLoginController");
}

TEST_F(POIPageTest, WantToGoFollowsTheAnswerAndAFailureChangesNothing) {
    signIn(7);
    auto page = openPage(poiDetailJson(0, 0, 0, 0));
    ASSERT_TRUE(page);
    auto button = page->btnBookmark.lock();
    // The answers go through their own request stack: wait for each to be
    // written and delivered, not only for the request to arrive.
    auto answered = countAnswers("/tinysites/v2/sites/5/4501/wish_to_go/add/");
    api.on("POST", "/tinysites/v2/sites/5/4501/wish_to_go/add/", Reply::withStatus(500));
    ASSERT_TRUE(ui::sim::tap(page->btnBookmark.lock()));
    // The button was unselected before the tap too, so "unchanged" proves something only once the
    // failed answer has been delivered.
    letAnswersArrive(answered, 1, page->poi->accessor());
    EXPECT_FALSE(button->isSelected());
    EXPECT_FALSE(page->poi->inMyWishList);
    api.on("POST", "/tinysites/v2/sites/5/4501/wish_to_go/add/", Reply::json({{"ok", true}}));
    ASSERT_TRUE(ui::sim::tap(page->btnBookmark.lock()));
    // The button turns selected only through the answer, so the test waits for it, for up to 10
    // seconds, instead of reading it straight after the tap.
    EXPECT_TRUE(rltest::runUntil([&] { return button->isSelected(); }, 10, "the selected button"));
    EXPECT_TRUE(page->poi->inMyWishList);
    // Two taps, two requests: the failed one was not sent again by itself.
    EXPECT_EQ(api.requestCount("/tinysites/v2/sites/5/4501/wish_to_go/add/"), 2u);
}

TEST_F(POIPageTest, ScrollingStretchesTheCoverFadesTheToolbarAndPullingOpensThePhotos) {
    auto page = openPage(poiDetailJson(6, 45, 6, 6));
    ASSERT_TRUE(page);
    auto bar = page->bgToolbar.lock();
    auto title = page->lblTitle.lock();
    struct Step {
        double y;
        double coverY, coverHeight, barAlpha;
        const char* title;
    };
    // At -50 the cover's top goes to -50 and its height to 183 + 50 = 233, so its lower edge stays
    // at 183. Scrolling up leaves the cover's numbers alone and brings in the toolbar, and the
    // title is set only in the steps where the toolbar is visible. The last step returns to 0 to
    // show that all of it is undone.
    const Step steps[] = {
        {-50, -50, 233, 0, ""},
        {100, 0, 183, 0, ""},
        {151, 0, 183, 0.5, "Kornhauskeller"},
        {200, 0, 183, 1, "Kornhauskeller"},
        {0, 0, 183, 0, ""},
    };
    for (const auto& s : steps) {
        scrollTo(*page, s.y);
        EXPECT_DOUBLE_EQ(page->coverViewY(), s.coverY) << s.y;
        EXPECT_DOUBLE_EQ(page->coverViewHeight(), s.coverHeight) << s.y;
        EXPECT_DOUBLE_EQ(bar->alpha(), s.barAlpha) << s.y;
        EXPECT_EQ(title->text(), s.title) << s.y;
    }
    // The steps above read the computed values; this reads the real view, which must have followed
    // them back to the resting height.
    EXPECT_DOUBLE_EQ(page->coverView.lock()->frame().height(), 183);
    // The limit is strict: letting go at 80 points of pull does nothing, and 81 opens the photos.
    // The release is needed, since the -50 step above only scrolled.
    scrollTo(*page, -80, true);
    EXPECT_EQ(topName(), "RLDestinationPOIViewController") << "80 points is not enough";
    scrollTo(*page, -81, true);
    EXPECT_EQ(topName(), "RLDestinationPlaceExplorePhotoViewController");
    auto photos = std::dynamic_pointer_cast<KeptScreen>(nav->topViewController());
    ASSERT_TRUE(photos);
    // The photo screen receives the page's own point object, not just an equal one.
    EXPECT_EQ(photos->object<OstraPlace>("place"), page->poi);
}

TEST_F(POIPageTest, TheWriteReviewButtonNeedsFourReviewsAndOpensTheEditor) {
    // Three and four are the two sides of the limit. Both passes list the same six reviews, so the
    // count in the answer is the only thing that differs.
    for (const int count : {3, 4}) {
        // Six long reviews shown, no nearby section: the reviews fill the screen.
        Json detail = poiDetailJson(0, count, 0, 0);
        detail["tips"] = Json::array();
        std::string longText;
        // 80 times 7 characters make 560 for each review, so the section is tall enough to be
        // scrolled to its second row.
        for (int w = 0; w < 80; ++w) longText += "cellar ";
        for (int i = 0; i < 6; ++i) detail["tips"].push_back(reviewJson(100 + static_cast<uint64_t>(i), 900, longText));
        auto page = openPage(detail);
        ASSERT_TRUE(page);
        auto write = page->btnWriteReview.lock();
        EXPECT_TRUE(write->isHidden()) << "hidden at the top";
        // Among the reviews, the point's own header out of sight.
        const int reviews = sectionOfType(*page, 2);
        // The offset is the top edge of the second review, which puts the head row and its own
        // button above the visible part.
        const double y = page->table()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, reviews)).y();
        scrollTo(*page, y);
        EXPECT_EQ(write->isHidden(), count < 4) << count;
        if (count < 4) {
            pop();
            continue;
        }
        // Shown among the reviews, it takes the finger.
        ASSERT_TRUE(ui::sim::tap(write));
        // The pass with four reviews leaves the editor open for the checks after the loop, while
        // the pass with three pops its page and goes on.
        break;
    }
    auto editor = std::dynamic_pointer_cast<RLReviewEditViewController>(settledTop());
    ASSERT_TRUE(editor);
    ASSERT_GE(nav->viewControllers().size(), 2u);
    // The loop's `page` is out of scope here, so the page is taken from the stack again: it lies
    // directly under the editor, second from the end.
    auto page = std::dynamic_pointer_cast<Page>(nav->viewControllers()[nav->viewControllers().size() - 2]);
    ASSERT_TRUE(page);
    EXPECT_EQ(editor->poi, page->poi);
    EXPECT_FALSE(editor->action) << "the page does not follow the editor";
    const auto events = outside::Analytics::events("添加点评所有入口- 点击");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().label, "POI详情页-(浮层)");
}

TEST_F(POIPageTest, APointWithoutReviewsOffersTheHeaderButtonAndTheSavedReviewShows) {
    (void)signIn(7);
    Json detail = poiDetailJson(0, 0, 0, 0);
    detail["rating"] = 0;
    auto page = openPage(detail);
    ASSERT_TRUE(page);
    auto info = std::dynamic_pointer_cast<RLDestinationPOIInfoViewCell>(
        page->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->reviewCountLabel->text(), core::localized("DESTINATION_NO_REVIEWS"));
    EXPECT_TRUE(page->btnWriteReview.lock()->isHidden()) << "the floating one waits for four reviews";
    auto write = info->writeReviewButton;
    ASSERT_TRUE(write);
    EXPECT_EQ(write->tag, 100);
    EXPECT_FALSE(write->isHidden());
    // Within the row, clear of the count beside the stars.
    EXPECT_LE(write->frame().maxX(), info->contentView()->bounds().width());
    // The button must start to the right of the count label and end inside the row, and it must be
    // at least as wide as its title needs, so the text is not cut.
    EXPECT_GE(write->frame().x(), info->reviewCountLabel->frame().maxX());
    EXPECT_GE(write->frame().width(), write->titleLabel()->sizeThatFits({0, 0}).width);
    EXPECT_TRUE(ui::sim::tap(write)) << "the button takes the finger";
    auto editor = std::dynamic_pointer_cast<RLReviewEditViewController>(settledTop());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->poi, page->poi);
    const auto events = outside::Analytics::events("添加点评所有入口- 点击");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().label, "POI详情页-(上方)");

    // Written and saved: back on the page, the point is asked for again and its review shows.
    api.on("POST", "/tips/add/", Reply::json({{"id", 8801}}));
    // The new answers are in place before the review is saved, because the save is followed at
    // once by a second request for the point. That second answer holds one review where the first
    // held none.
    api.on("GET", "/destination/place/5/4501/", Reply::json(poiDetailJson(1, 1, 0, 0)));
    editor->textView->setText(std::string(40, 'g'));
    editor->ratingView->setRating(4);
    auto done = editor->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done && done->customView);
    EXPECT_TRUE(ui::sim::tap(done->customView));
    settleNewer("/tips/add/", 1);
    // The first request for the detail came from opening the page, so the second one is the reload
    // after saving.
    settleNewer("/destination/place/5/4501/", 2);
    EXPECT_EQ(settledTop(), page);
    EXPECT_EQ(page->poi->reviewCount, 1);
    // This section did not exist while the point had no reviews, so its index can only be looked
    // up after the reload.
    const int reviews = sectionOfType(*page, 2);
    ASSERT_GE(reviews, 0) << "the review section is there";
    ASSERT_EQ(page->poiDetailArray[static_cast<size_t>(reviews)].data.size(), 1u);
    EXPECT_GT(page->table()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, reviews)).height(), 0);
}

TEST_F(POIPageTest, BadAnswersKeepThePageWhole) {
    struct Case {
        const char* what;
        Json answer;
        std::vector<int> types;
        std::vector<std::string> neverShown = {};
    };
    // Fields of the wrong type or out of their range are missing, as absent
    // ones are: no row shows them, and no count goes below 0.
    Json wrongTypes = poiDetailJson(0, 0, 0, 0);
    // This is the largest unsigned 64-bit value, which does not fit a signed integer. The next
    // line does the same with a double far beyond any integer type.
    wrongTypes["time_consuming"] = 18446744073709551615ull;
    wrongTypes["arrival_type"] = 1e308;
    wrongTypes["website"] = 42;
    wrongTypes["opening_time"] = true;
    wrongTypes["tel"] = 5551234;
    wrongTypes["fee"] = 77;
    wrongTypes["address"] = Json{{"street", "Kornhausplatz"}};
    wrongTypes["tips_count"] = -1;
    wrongTypes["photo_count"] = -1;
    // The counts and the lists contradict each other here: the answer says 3 reviews but has no
    // list. The reviews section is still expected, while the nearby part, now a text, gives no
    // section.
    Json nullParts = poiDetailJson(0, 3, 0, 2);
    nullParts["tips"] = nullptr;
    nullParts["nearby"] = "<null>";
    Json oddEntries = poiDetailJson(0, 7, 0, 2);
    // Only the last of the four entries is an object, and the nearby list below has one usable
    // point among three. Both sections must survive on what is usable, whatever the counts of 7
    // and 9 say.
    oddEntries["tips"] = Json::array({1, "x", nullptr, reviewJson(5, 6)});
    oddEntries["nearby"] = {{"nearby_pois", Json::array({nullptr, 3, poiJson(9, "Only")})}, {"nearby_pois_count", 9}};
    const Case cases[] = {
        {"not an object", Json::array({1, 2}), {}},
        {"a text", Json("<null>"), {}},
        {"no tips nor nearby", poiJson(4501, "Bare"), {0, 1}},
        {"nulls", nullParts, {0, 1, 2}},
        {"odd entries", oddEntries, {0, 1, 2, 3}},
        {"fields of the wrong type", wrongTypes, {0, 1},
         {"18446744073709551615", "1e+308", "42", "5551234", "77", "Kornhausplatz", "-1", "true"}},
    };
    for (const auto& c : cases) {
        // Even an answer that is not an object must give a page, with no sections in it.
        auto page = openPage(c.answer);
        ASSERT_TRUE(page) << c.what;
        std::vector<int> types;
        for (const auto& s : page->poiDetailArray) types.push_back(s.type);
        EXPECT_EQ(types, c.types) << c.what;
        auto list = page->table();
        list->layoutIfNeeded();
        for (int s = 0; s < list->numberOfSections(); ++s)
            for (int r = 0; r < list->numberOfRowsInSection(s); ++r) {
                // The page is asked directly for the cell of each row in each section, so rows
                // below the visible part are built and searched too.
                auto cell = page->cellForRowAtIndexPath(*list, ui::IndexPath::forRow(r, s));
                EXPECT_TRUE(cell) << c.what;
                for (const auto& wrong : c.neverShown)
                    EXPECT_EQ(rltest::textHolding(cell, wrong), "") << c.what << ": row " << s << "/" << r;
            }
        // A section without rows draws no title over nothing.
        for (int s = 0; s < list->numberOfSections(); ++s) {
            // A section may be listed while none of its rows can be shown. Its header then takes
            // no height, unlike the 33 points over a filled section.
            if (list->numberOfRowsInSection(s) == 0) {
                EXPECT_DOUBLE_EQ(list->rectForHeaderInSection(s).height(), 0) << c.what << " section " << s;
            }
        }
        pop();
    }
}

TEST_F(POIPageTest, ASightOfAPlacePageOpensUnderItsOwnType) {
    // The address is made of the type and the id: this sight has type 4 and id 77, where the other
    // tests use 5 and 4501.
    api.on("GET", "/destination/place/4/77/", Reply::json(poiDetailJson(2, 2, 0, 0, 77)));
    auto sight = place(Json{{"type", 4}, {"id", 77}, {"name", "Zytglogge"}});
    auto page = std::dynamic_pointer_cast<Page>(shell::makeScreen(Page::kClassName, {{"data", ui::Value(sight)}}));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->poi);
    push(page);
    settleNewer("/destination/place/4/77/", 1);
    EXPECT_TRUE(page->isLoaded);
    EXPECT_EQ(page->poi->id, 77u);
    // Checked after the answer has been taken in, so the type given at opening must not be
    // replaced by the page's usual 5.
    EXPECT_EQ(page->poi->placeType(), 4) << "its reviews are asked for under its type";
}

TEST_F(POIPageTest, AFailedDetailKeepsThePageNotLoaded) {
    api.on("GET", "/destination/place/5/4501/", Reply::withStatus(500));
    auto page = std::dynamic_pointer_cast<Page>(shell::makeScreen(Page::kClassName, {{"data", ui::Value(point())}}));
    ASSERT_TRUE(page);
    push(page);
    // The test waits for the failed answer first; before it arrives the page would count as not
    // loaded anyway.
    settleNewer("/destination/place/5/4501/", 1);
    EXPECT_FALSE(page->isLoaded);
    EXPECT_TRUE(page->poiDetailArray.empty());
    // The table's footer view shows only with a loaded point, as the successful load above checks
    // from the other side.
    EXPECT_TRUE(page->table()->tableFooterView()->isHidden());
    // An object that is not a point of interest is not requested.
    auto other = std::dynamic_pointer_cast<Page>(shell::makeScreen(Page::kClassName, {{"data", ui::Value(place(cityJson(3, "Bern")))}}));
    ASSERT_TRUE(other);
    // A city is a place but not a point of interest, so the page is built with `poi` left empty.
    // Code that uses `poi` has to allow for that.
    EXPECT_FALSE(other->poi);
}

}  // namespace
}  // namespace placetest

namespace placetest {
namespace {

// Where the drawings go: the test's home, or RL_POI_PNG_DIR when a person wants to look at them.
std::filesystem::path poiDrawingPath(const std::filesystem::path& home, const std::string& name) {
    // Without the variable the pictures go to the test's own home. When it is set, the directory
    // has to exist already, as nothing here creates it.
    const char* keep = std::getenv("RL_POI_PNG_DIR");
    return (keep ? std::filesystem::path(keep) : home) / name;
}

TEST_F(POIPageTest, ThePageAndItsScreensDrawInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is chosen before the page is built, so the page and the expected texts
        // below are both taken from the same language.
        core::setPreferredLanguages({language});
        signIn(7);
        auto page = openPage(poiDetailJson(6, 45, 6, 6));
        ASSERT_TRUE(page);
        window->layoutIfNeeded();
        auto png = poiDrawingPath(home.root(), std::string("poi_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // A size limit only shows that something was drawn; what the picture holds is checked
        // through the views below.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        auto list = page->table();
        const double width = list->bounds().width();
        // The header row sits right under the cover, full width, its name inside.
        auto header = std::dynamic_pointer_cast<RLDestinationPOIInfoViewCell>(list->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(header);
        // The head row starts where the cover ends, so the two neither overlap nor leave a gap.
        EXPECT_DOUBLE_EQ(list->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).y(), Page::kCoverHeight);
        EXPECT_DOUBLE_EQ(header->frame().width(), width);
        EXPECT_EQ(header->nameLabel->text(), "Kornhauskeller");
        EXPECT_LE(header->nameLabel->frame().maxX(), width);
        EXPECT_EQ(page->btnWriteReview.lock()->titleForState(ui::ControlStateNormal), core::localized("DESTINATION_WRITE_REVIEW"));
        // Further down: reviews, then nearby points side by side.
        scrollTo(*page, 600);
        window->layoutIfNeeded();
        png = poiDrawingPath(home.root(), std::string("poi_scrolled_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        const int nearby = sectionOfType(*page, 3);
        // The jump is not animated and the list is laid out right after it, so the row has its
        // final place and its cell when the cell is asked for.
        list->scrollToRowAtIndexPath(ui::IndexPath::forRow(0, nearby), ui::TableViewScrollPosition::Top, false);
        list->layoutIfNeeded();
        // Six nearby points are an even number, so the first row is already a double one, holding
        // points 0 and 1.
        auto pair = std::dynamic_pointer_cast<RLDestinationPOINearbyDoubleCell>(list->cellForRowAtIndexPath(ui::IndexPath::forRow(0, nearby)));
        ASSERT_TRUE(pair);
        EXPECT_LE(pair->left.view->frame().maxX(), pair->right.view->frame().x()) << "the two halves do not overlap";
        EXPECT_LE(pair->right.view->frame().maxX(), width);
        EXPECT_EQ(pair->left.name->text(), "Near 0");
        EXPECT_EQ(pair->right.name->text(), "Near 1");

        // The review list and the editor, as the page opens them.
        api.on("GET", "/destination/place/5/4501/tips/", Reply::json({{"tips", reviewsJson(1, 6)}, {"next_start", nullptr}}));
        ASSERT_TRUE(rltest::tapRow(list, ui::IndexPath::forRow(0, sectionOfType(*page, 2))));
        auto reviews = std::dynamic_pointer_cast<RLDestinationReviewListViewController>(settledTop());
        ASSERT_TRUE(reviews);
        settleNewer("/destination/place/5/4501/tips/", 1);
        EXPECT_EQ(reviews->title(), core::localized("DESTINATION_ALL_REVIEWS"));
        png = poiDrawingPath(home.root(), std::string("poi_reviews_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        ASSERT_TRUE(ui::sim::tap(reviews->addReviewBtn));
        auto editor = std::dynamic_pointer_cast<RLReviewEditViewController>(settledTop());
        ASSERT_TRUE(editor);
        window->layoutIfNeeded();
        png = poiDrawingPath(home.root(), std::string("poi_editor_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_EQ(editor->title(), core::localized("RLREVIE_ADD_TITLE"));
        EXPECT_EQ(editor->poiLabel->text(), "Kornhauskeller");
        // Rating, text and share button must follow each other downwards without overlapping, in
        // both languages.
        EXPECT_LE(editor->ratingView->frame().maxY(), editor->textView->frame().y());
        EXPECT_LE(editor->textView->frame().maxY(), editor->sinaButton->frame().y());
        (void)nav->popToRootViewControllerAnimated(false);
        // Going back to the root leaves no screens of this language behind, and the second lets
        // the change finish before the next pass.
        rltest::advance(1);
    }
    // The preferred language outlives the test, so it is set back to English for those that
    // follow.
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace placetest
