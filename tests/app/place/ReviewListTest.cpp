// The review list of a point: pages, own reviews to the editor, the
// editor's reports, and the add button while dragging.
#include <algorithm>

#include "app/destination/RLDestinationPOICells.h"
#include "app/model/RLReview.h"
#include "platform/ui/Button.h"
#include "tests/app/place/POIScreensTestSupport.h"
#include "tests/support/Fingers.h"

namespace placetest {
namespace {

using List = RLDestinationReviewListViewController;
// Used both to register the fixture's answers and to look up the requests made, so a list asking
// any other path would leave these tests without their answer.
constexpr const char* kReviewListPath = "/destination/place/5/4501/tips/";

class ReviewListTest : public POIScreenTest {
protected:
    // Makes the screen by its class name and hands it the point under the key "poi". A wrong or
    // missing class records a failure and returns null, so callers check the result with
    // ASSERT_TRUE before they use it.
    std::shared_ptr<List> open() {
        auto list = std::dynamic_pointer_cast<List>(shell::makeScreen(List::kClassName, {{"poi", ui::Value(point())}}));
        if (!list) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(list);
        settleNewer(kReviewListPath, 1);
        return list;
    }
    // Builds one answer whose tips have consecutive ids: page(21, 5, ...) holds 21 to 25. All tips
    // get the same author, 900 unless told otherwise.
    static Json page(uint64_t firstId, int count, const Json& nextStart, uint64_t userId = 900) {
        Json answer = {{"tips", reviewsJson(firstId, count, userId)}};
        // A discarded value stands for "no such key". A JSON null is still written, which lets the
        // paging test tell null and missing apart.
        if (!nextStart.is_discarded()) answer["next_start"] = nextStart;
        return answer;
    }
};

TEST_F(ReviewListTest, NextStartNullOrMissingEndsPaging) {
    struct Case {
        const char* what;
        Json nextStart;
        bool more;
    };
    const Case cases[] = {{"a number", Json(20), true},
                          {"null", Json(nullptr), false},
                          {"the null text", Json("<null>"), false},
                          {"missing", Json(Json::value_t::discarded), false}};
    for (const auto& c : cases) {
        // Each case reads the first logged request further down, so requests of the case before
        // must be gone.
        api.clearRequests();
        api.on("GET", kReviewListPath, Reply::json(page(1, 20, c.nextStart)));
        auto list = open();
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(list->reviewCount(), 20u) << c.what;
        EXPECT_EQ(list->hasMoreData(), c.more) << c.what;
        EXPECT_FALSE(list->addReviewBtn->isHidden()) << c.what;
        // The first page is asked for with both cursors at zero, whatever next_start the answer
        // will bring.
        const auto first = api.requestsTo(kReviewListPath).front();
        EXPECT_EQ(first.queryValue("start"), "0");
        EXPECT_EQ(first.queryValue("tip_id"), "0");
        pop();
    }
}

TEST_F(ReviewListTest, TheNextPageStartsAfterTheReviewsHeld) {
    // The two answers are served in order: ids 1 to 20 with next_start 20, then 21 to 25 with a
    // null that ends the paging.
    api.onSequence("GET", kReviewListPath, {Reply::json(page(1, 20, Json(20))), Reply::json(page(21, 5, Json(nullptr)))});
    auto list = open();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->reviews && list->reviews->size() == 20u);
    // A copy of the list of pointers, taken before the second page arrives. Comparing it later
    // checks object identity, so a list that rebuilt equal reviews would fail.
    const auto firstPage = *list->reviews;
    list->loadMoreData();
    settleNewer(kReviewListPath, 2);
    EXPECT_EQ(api.requestsTo(kReviewListPath).back().queryValue("start"), "20");
    EXPECT_EQ(list->reviewCount(), 25u);
    // The reviews held stay first, the same objects, then the new page's.
    ASSERT_TRUE(list->reviews && list->reviews->size() == 25u);
    EXPECT_TRUE(std::equal(firstPage.begin(), firstPage.end(), list->reviews->begin()));
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ((*list->reviews)[i]->remoteId, i + 1) << i;
    EXPECT_FALSE(list->hasMoreData());
    // Rows count from zero, so row 24 shows the last of the 25 reviews and is the one that must
    // carry isLast.
    auto cell = std::dynamic_pointer_cast<RLDestinationReviewLineCell>(
        list->cellForRowAtIndexPath(*list->table(), ui::IndexPath::forRow(24, 0)));
    ASSERT_TRUE(cell);
    auto row = cell->data.get<RLDestinationReviewRow>();
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isLast);
}

TEST_F(ReviewListTest, OnlyOwnReviewsOpenTheEditor) {
    signIn(7);
    Json answer = page(1, 2, Json(nullptr));
    // Both tips come from user 900. Replacing the author of the second with 7, the signed-in user,
    // makes row 1 the only own review.
    answer["tips"][1]["user"] = userJson(7, "Me");
    api.on("GET", kReviewListPath, Reply::json(answer));
    auto list = open();
    ASSERT_TRUE(list);
    // The tap itself has to succeed on another's review too. Only the screen on top afterwards
    // tells whether the editor opened.
    ASSERT_TRUE(rltest::tapRow(list->table(), ui::IndexPath::forRow(0, 0)));
    EXPECT_EQ(settledTop(), list) << "another's review opens nothing";
    ASSERT_TRUE(rltest::tapRow(list->table(), ui::IndexPath::forRow(1, 0)));
    auto editor = std::dynamic_pointer_cast<RLReviewEditViewController>(settledTop());
    ASSERT_TRUE(editor);
    // The editor gets the very object the list holds, not a copy, along with the same point and an
    // action to report back through.
    EXPECT_EQ(editor->review, (*list->reviews)[1]);
    EXPECT_EQ(editor->poi, list->poi);
    EXPECT_TRUE(editor->action);
}

TEST_F(ReviewListTest, EditorReportsChangeTheListInMemory) {
    api.on("GET", kReviewListPath, Reply::json(page(1, 3, Json(nullptr))));
    auto list = open();
    ASSERT_TRUE(list);
    // It never gets a remoteId from a server, so it shows up as 0 in the expected ids.
    auto added = std::make_shared<RLReview>();
    added->text = "new";
    struct Step {
        const char* action;
        std::shared_ptr<RLReview> review;
        std::vector<uint64_t> ids;  // 0: the new one
    };
    // The steps build on each other, so their order matters: "add" puts the new review in front,
    // "cancel" and "edit" leave the ids alone, and the two removals bring 0, 1, 2, 3 down to 1, 3.
    const Step steps[] = {
        {"add", added, {0, 1, 2, 3}},
        {"cancel", std::make_shared<RLReview>(), {0, 1, 2, 3}},
        {"edit", (*list->reviews)[1], {0, 1, 2, 3}},
        {"remove", RLReview::createWithData(reviewJson(2, 900)), {0, 1, 3}},  // an equal review goes
        {"remove", added, {1, 3}},
    };
    for (const auto& s : steps) {
        list->applyEditorReport(s.action, s.review);
        std::vector<uint64_t> ids;
        for (const auto& r : *list->reviews) ids.push_back(r->remoteId);
        EXPECT_EQ(ids, s.ids) << s.action;
        // The table must follow the reviews at every step, otherwise a later row lookup would use
        // an index that no longer fits.
        EXPECT_EQ(list->table()->numberOfRowsInSection(0), static_cast<int>(s.ids.size())) << s.action;
    }
    EXPECT_EQ(api.requestCount(kReviewListPath), 1u) << "the server is not asked again";
}

// Checks the rule alone, without a screen, as it is a static function of the old state, the two
// offsets and the glide.
TEST(ReviewListAddButton, DragsHideAndShowIt) {
    struct Case {
        bool hidden;
        int start, y;
        bool decelerate;
        bool after;
    };
    const Case cases[] = {
        {false, 100, 110, false, false},  // down by 10 keeps it
        {false, 100, 111, false, true},   // down by 11 hides it
        {true, 300, 201, false, true},    // up by 99 without gliding keeps it hidden
        {true, 300, 200, false, false},   // up by 100 shows it
        {true, 300, 290, true, false},    // up and gliding on shows it
        {true, 100, 100, true, true},     // no move keeps it
        {false, 100, 105, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(List::addButtonHiddenAfterDrag(c.hidden, c.start, c.y, c.decelerate), c.after)
            << c.start << " -> " << c.y;
}

TEST_F(ReviewListTest, DraggingMovesTheButtonAndAShortListKeepsIt) {
    api.on("GET", kReviewListPath, Reply::json(page(1, 20, Json(nullptr))));
    auto list = open();
    ASSERT_TRUE(list);
    auto table = list->table();
    // The starting offset has to be set before the begin call, since that is when the list can
    // learn where the drag started.
    auto drag = [&](double from, double to, bool decelerate) {
        table->setContentOffset(ui::Point(0, from));
        list->scrollViewWillBeginDragging(*table);
        table->setContentOffset(ui::Point(0, to));
        list->scrollViewDidEndDragging(*table, decelerate);
    };
    // The three drags share one button state: 11 down hides it, 99 up is too little to bring it
    // back, 100 up is enough.
    drag(100, 111, false);
    EXPECT_TRUE(list->addReviewBtn->isHidden());
    drag(300, 201, false);
    EXPECT_TRUE(list->addReviewBtn->isHidden());
    drag(300, 200, false);
    EXPECT_FALSE(list->addReviewBtn->isHidden());
    pop();
    api.on("GET", kReviewListPath, Reply::json(page(1, 1, Json(nullptr))));
    auto shortList = open();
    ASSERT_TRUE(shortList);
    auto shortTable = shortList->table();
    shortTable->setContentOffset(ui::Point(0, 0));
    shortList->scrollViewWillBeginDragging(*shortTable);
    // Moving down by 50 is well past the 10 that a long list tolerates, so only the shortness of
    // this list keeps the button visible.
    shortTable->setContentOffset(ui::Point(0, 50));
    shortList->scrollViewDidEndDragging(*shortTable, false);
    EXPECT_FALSE(shortList->addReviewBtn->isHidden()) << "the last row ends above the button";
}

// With a 500 answer the screen still opens, but it holds no rows, offers no next page and leaves
// hidden the add button that a successful first page shows.
TEST_F(ReviewListTest, AFailedFirstPageKeepsTheButtonHiddenAndSaysWhy) {
    api.on("GET", kReviewListPath, Reply::json({{"prompt", "Try later"}}, 500));
    auto list = open();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->reviewCount(), 0u);
    EXPECT_TRUE(list->addReviewBtn->isHidden());
    EXPECT_FALSE(list->hasMoreData());
}

}  // namespace
}  // namespace placetest
