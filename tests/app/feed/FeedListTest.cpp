// The feed list base through a small feed screen against the fixture
// server: pages, the load-more row and insets, pulling and tapping,
// cancelled refreshes, failures, measuring on return and bad answers.
#include <algorithm>
#include <filesystem>

#include "app/model/OstraCommentInfo.h"
#include "app/net/OstraHTTPAccessor.h"

#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedtest {
namespace {

// Drives a sample feed against canned answers and reads the result back from the table and the
// feed's own fields. The /feeds/sample/ route has to be set before a feed is pushed, because the
// push starts the first load. After that a test acts by finger, by tap or by calling loadMore(),
// and waits with runUntil until the list, the request count or pagesEnded shows that the answer
// has arrived. The cursor, moreDataIndex, links the pages: it is sent as "start" for the next one,
// and 0 means there is none. Tests that open several feeds pop or clear requests in between, so
// that counts belong to one feed.
class FeedList : public FeedTest {
protected:
    // The finger drags the list `beyond` points past its end (or, negative,
    // above its top) and lets go.
    static void dragPastEnd(ui::ScrollView& list, double beyond) {
        // Starting from the furthest offset makes the whole drag overshoot: with 30, the finger
        // moves up 30 points and the list ends 30 past its end.
        list.setContentOffset(list.maximumContentOffset());
        list.drag({0, -beyond});
        list.finishDecelerating();
    }
    static void pullDown(ui::ScrollView& list, double beyond) {
        // From the very top, a positive drag can only pull the list above its first row.
        list.setContentOffset({0, 0});
        list.drag({0, beyond});
        list.finishDecelerating();
    }
    // Pages by their "start": the first page and the one after 12.
    void servePages(Json first, Json second) {
        // The pages are captured by value because the route keeps the handler after this function
        // has returned. A request without "start" counts as one for the first page, and every
        // start other than "0" gets the second.
        api.on("GET", "/feeds/sample/", [first, second](const rltest::RecordedRequest& r) {
            return Reply::json(r.queryValue("start").value_or("0") == "0" ? first : second);
        });
    }
    static std::vector<std::string> starts(const std::vector<rltest::RecordedRequest>& requests) {
        std::vector<std::string> list;
        // A missing "start" becomes an empty string, so it can't pass for an explicit "0" in a
        // comparison.
        for (const auto& r : requests) list.push_back(r.queryValue("start").value_or(""));
        return list;
    }
};

TEST_F(FeedList, AnEmptyFirstPageShowsThePictureAndTheListCannotBeDragged) {
    api.on("GET", "/feeds/sample/", Reply::json(feedPage({}, 0)));
    auto feed = openFeed();
    // An empty page still gives `feeds` a value. Only a list that has never been loaded has none,
    // as the failed first load below shows.
    ASSERT_TRUE(feed->feeds.has_value());
    EXPECT_TRUE(feed->feeds->empty());
    EXPECT_EQ(feed->table->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(feed->table->backgroundView()) << "the empty picture";
    EXPECT_FALSE(feed->table->scrollEnabled);
    EXPECT_EQ(api.lastRequest().path, "/feeds/sample/");
    EXPECT_EQ(api.lastRequest().queryValue("start"), "0");
}

TEST_F(FeedList, TheCursorDecidesTheLoadMoreRowAndTheBottomInset) {
    struct Case {
        Json cursor;
        int rows;
        double inset;
    };
    // Three items with cursor 12 make 3 + 1 = 4 rows and a bottom inset of 3. A cursor of 0 or
    // null means no further page, so the rows stay at 3 and the inset is 15.
    for (const auto& c : {Case{12, 4, 3}, Case{0, 3, 15}, Case{Json(nullptr), 3, 15}}) {
        SCOPED_TRACE(c.cursor.dump());
        api.on("GET", "/feeds/sample/", Reply::json(feedPage(points(3), c.cursor)));
        auto feed = openFeed();
        ASSERT_EQ(feed->table->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(feed->table->contentInset().bottom, c.inset);
        EXPECT_TRUE(feed->table->scrollEnabled);
        // Items take rows 0 to 2, so the load-more row, when there is one, is row 3.
        if (c.rows == 4) {
            EXPECT_EQ(feed->table->rectForRowAtIndexPath(ui::IndexPath::forRow(3, 0)).height(), 40);
            feed->table->scrollToRowAtIndexPath(ui::IndexPath::forRow(3, 0), ui::TableViewScrollPosition::Bottom, false);
            feed->table->layoutIfNeeded();
            // The row shows the feed's own moreCell object, not just a cell of the same kind.
            EXPECT_EQ(feed->table->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0)), feed->moreCell);
        }
        (void)nav->popToRootViewControllerAnimated(false);
        // Gives the pop time to finish before the next case changes the route and pushes a new
        // feed.
        rltest::advance(1);
    }
}

TEST_F(FeedList, TappingTheLoadMoreRowAsksForTheNextPageAsPullingDoes) {
    // The first page has ids 1 to 3 and cursor 12, the second ids 20 and 21 and cursor 0.
    // Appending gives 3 + 2 = 5 items.
    servePages(feedPage(points(3), 12), feedPage(points(2, 20), 0));
    auto feed = openFeed();
    auto last = ui::IndexPath::forRow(3, 0);
    feed->table->scrollToRowAtIndexPath(last, ui::TableViewScrollPosition::Bottom, false);
    feed->table->layoutIfNeeded();
    ASSERT_TRUE(ui::sim::tap(feed->table->cellForRowAtIndexPath(last)));
    // The tap only sends the request, so the result is waited for by the size of the list.
    ASSERT_TRUE(rltest::runUntil([&] { return feed->feeds->size() == 5; }));
    EXPECT_EQ(feed->moreDataIndex, 0u);
    EXPECT_EQ(feed->table->numberOfRowsInSection(0), 5) << "no load-more row after the last page";
    EXPECT_EQ(feed->table->contentInset().bottom, 15);

    // The same list, the next page asked for by pulling past the end.
    api.clearRequests();
    // The requests were cleared just before, so the starts compared below come from this feed
    // alone.
    auto pulled = openFeed();
    pulled->table->layoutIfNeeded();
    dragPastEnd(*pulled->table, 30);
    ASSERT_TRUE(rltest::runUntil([&] { return pulled->feeds->size() == 5; }));
    // Comparing the whole list also proves that one pull asks for the next page once, not several
    // times while the list moves.
    EXPECT_EQ(starts(api.requests()), (std::vector<std::string>{"0", "12"}));
    EXPECT_FALSE(pulled->moreCell->isLoading());
}

TEST_F(FeedList, PullingDownReplacesThePage) {
    // The second page has ids from 50 and fewer items than the first. A size of 2 therefore shows
    // a replacement, where appending would give 5.
    api.onSequence("GET", "/feeds/sample/",
                   {Reply::json(feedPage(points(3), 0)), Reply::json(feedPage(points(2, 50), 0))});
    auto feed = openFeed();
    pullDown(*feed->table, 70);
    // Loading has begun as soon as the finger lets go, before any answer is in.
    EXPECT_TRUE(feed->isLoading);
    ASSERT_TRUE(rltest::runUntil([&] { return feed->feeds->size() == 2; }));
    EXPECT_EQ(feed->feeds->front()->waypoint->remoteId, 50u);
    EXPECT_FALSE(feed->isLoading);
    // The pull header must return to rest when the page ends, or it would stay open above the new
    // rows.
    EXPECT_EQ(feed->refreshView->state(), PULRefreshState::Normal);
    EXPECT_TRUE(feed->lastUpdateDate.has_value());
}

TEST_F(FeedList, LoadingTheNextPageCancelsARefreshInFlight) {
    int firstPages = 0;
    api.on("GET", "/feeds/sample/", [&firstPages](const rltest::RecordedRequest& r) {
        // Checked first, so that only requests for the first page reach the counter below.
        if (r.queryValue("start").value_or("0") != "0") return Reply::json(feedPage(points(2, 20), 0));
        // The refresh after the first page is still on its way when the next page is asked for.
        return ++firstPages == 1 ? Reply::json(feedPage(points(3), 12)) : Reply::neverAnswers();
    });
    auto feed = openFeed();
    pullDown(*feed->table, 70);
    // Waits until the server has seen the refresh, so that what gets cancelled is a request really
    // under way and not one still waiting to be sent.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/feeds/sample/") == 2; }));
    auto listed = feed->accessor()->transportRequests();
    ASSERT_EQ(listed.size(), 1u);
    // Holds the request itself, since the accessor is expected to drop it from its list once it is
    // cancelled.
    auto refresh = listed.front()->request;
    EXPECT_TRUE(feed->isLoading);

    feed->loadMore();
    // Checked with no waiting in between: loadMore() cancels the refresh before it returns, so a
    // late first page can't overwrite the list while the next page is being added.
    EXPECT_TRUE(refresh->canceled()) << "the refresh runs none of its blocks";
    ASSERT_TRUE(rltest::runUntil([&] { return feed->feeds->size() == 5; }));
    EXPECT_EQ(feed->feeds->front()->waypoint->remoteId, 1u) << "the first page was not replaced";
    EXPECT_FALSE(feed->isLoading);
    // The refresh never ends by itself here, so the pull header has to be reset by the cancelling.
    EXPECT_EQ(feed->refreshView->state(), PULRefreshState::Normal);
    // Neither the cancelled refresh nor the finished page may stay listed as in flight.
    EXPECT_TRUE(feed->accessor()->transportRequests().empty());
}

TEST_F(FeedList, AFailedPageKeepsTheRowsAndTheCursor) {
    api.on("GET", "/feeds/sample/", [](const rltest::RecordedRequest& r) {
        if (r.queryValue("start").value_or("0") == "0") return Reply::json(feedPage(points(3), 12));
        return Reply::json({{"prompt", "Busy"}, {"error_code", 40011}}, 500);
    });
    auto feed = openFeed();
    feed->loadMore();
    // A failed page changes neither the items nor the cursor, so there is nothing in the list to
    // wait for. pagesEnded counts failures too: 1 for the first page, 2 for this one.
    ASSERT_TRUE(rltest::runUntil([&] { return feed->pagesEnded == 2; }, 10, "the failed page"));
    EXPECT_EQ(feed->feeds->size(), 3u);
    // Keeping the cursor at 12 is what lets the next attempt ask for the same page again.
    EXPECT_EQ(feed->moreDataIndex, 12u);
    EXPECT_EQ(feed->table->numberOfRowsInSection(0), 4) << "the load-more row stays to try again";
    EXPECT_EQ(feed->table->contentInset().bottom, 3);
    // It can be tried again.
    feed->loadMore();
    // Three requests are the first page, the failed page and the new attempt. Had the failure left
    // the feed marked as loading, the third might never be sent.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/feeds/sample/") == 3; }));
}

TEST_F(FeedList, AFailedFirstLoadShowsThePictureAndIsTriedAgainOnTheNextAppearance) {
    api.onSequence("GET", "/feeds/sample/", {Reply::withStatus(503), Reply::json(feedPage(points(2), 0))});
    // Pushed by hand, because openFeed() expects a loaded model and this first load fails.
    auto feed = SampleFeed::create();
    push(feed);
    ASSERT_TRUE(rltest::runUntil([&] { return feed->table->backgroundView() != nullptr; }, 10, "the failed page"));
    EXPECT_EQ(pageRequests(), 1u);
    // No value, unlike the empty list of an answered page: this difference tells "not loaded yet"
    // from "loaded, nothing there".
    EXPECT_FALSE(feed->feeds.has_value());
    EXPECT_FALSE(feed->table->scrollEnabled);
    // Covering the feed and popping the cover makes the feed appear a second time, which triggers
    // the new attempt.
    push(std::make_shared<FakeScreen<51>>());
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(1);
    ASSERT_TRUE(rltest::runUntil([&] { return feed->isModelLoaded(); }));
    EXPECT_EQ(feed->feeds->size(), 2u);
    // One request per appearance: the failure itself doesn't start a retry.
    EXPECT_EQ(pageRequests(), 2u);
}

TEST_F(FeedList, ComingBackMeasuresOnlyTheVisibleRowsAgain) {
    api.on("GET", "/feeds/sample/", Reply::json(feedPage(points(12), 0)));
    auto feed = openFeed();
    auto visible = feed->table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    // Some rows must be off screen, or the check that hidden rows keep their heights would test
    // nothing.
    ASSERT_LT(visible.size(), 12u);
    // Every item keeps a height a little off its measure (the rows stay
    // where they are), and the first gets a comment on another screen.
    std::vector<double> kept;
    // Adds to the stored height and records the sum in one step. A row measured at 200 is kept as
    // 200.5; if it is measured again it falls back to 200 and no longer equals the kept value.
    for (auto& item : *feed->feeds) kept.push_back(item->cachedRowHeight += 0.5);
    // Takes the half point off again to get the first row's true height before the comment was
    // added.
    const double firstHeight = kept.front() - 0.5;
    auto waypoint = feed->feeds->front()->waypoint;
    waypoint->comments.push_back(OstraCommentInfo::commentInfoFromDict(commentJson(7, "A new comment")));
    waypoint->setReplyCount(1);

    push(std::make_shared<FakeScreen<51>>());
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(1);
    rltest::drain();
    for (int row = 0; row < 12; ++row) {
        const bool shown = std::any_of(visible.begin(), visible.end(), [row](auto& p) { return p.row == row; });
        const double height = (*feed->feeds)[static_cast<size_t>(row)]->cachedRowHeight;
        if (shown) {
            // A height that differs from the kept one can only come from a new measurement, since
            // nothing else here writes to it.
            EXPECT_NE(height, kept[static_cast<size_t>(row)]) << "row " << row << " measured again";
        } else {
            EXPECT_EQ(height, kept[static_cast<size_t>(row)]) << "row " << row << " kept";
        }
    }
    EXPECT_GT(feed->feeds->front()->cachedRowHeight, firstHeight) << "the new comment line";
    // The table must have taken over the new height as well; otherwise the cell would be drawn
    // into a row of the old size.
    EXPECT_EQ(feed->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(),
              feed->feeds->front()->cachedRowHeight);
}

TEST_F(FeedList, BadAnswersAreSkippedOrKeepTheList) {
    struct Case {
        const char* what;
        Reply reply;
        size_t items;     // after a first page of 2
        uint64_t cursor;  // after a first page's 4
    };
    // Of the four odd entries added here only the third has an object as its waypoint, so only
    // that one becomes an item: 2 from the first page + 2 good + 1 odd = 5.
    Json mixed = feedPage(points(2, 10), 0);
    mixed["feeds"].push_back({{"type", 4}});
    mixed["feeds"].push_back({{"type", 4}, {"waypoint", "<null>"}});
    // The type is a word instead of a number and the user is a string, yet the entry is kept and
    // has to draw.
    mixed["feeds"].push_back({{"type", "four"}, {"waypoint", {{"id", 9}, {"text", "<null>"}, {"user", "x"}}}});
    mixed["feeds"].push_back(17);
    const Case cases[] = {
        {"entries without a waypoint, wrong types, null texts", Reply::json(mixed), 5, 0},
        {"feeds not an array", Reply::json({{"feeds", {{"type", 4}}}, {"next_start", 5}}), 2, 5},
        {"an array answer", Reply::json(Json::array({1, 2})), 2, 4},
        {"broken JSON", Reply::text("{\"feeds\": [", "application/json"), 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The good first page sets 2 items and cursor 4; the bad answer always arrives as the
        // second page. Where the answer can't be used at all, both values stay. With "feeds" of
        // the wrong type the cursor still moves on to 5.
        api.onSequence("GET", "/feeds/sample/", {Reply::json(feedPage(points(2), 4)), c.reply});
        auto feed = openFeed();
        feed->loadMore();
        ASSERT_TRUE(rltest::runUntil([&] { return feed->pagesEnded == 2; }, 10, "the second page"));
        EXPECT_EQ(feed->feeds->size(), c.items);
        EXPECT_EQ(feed->moreDataIndex, c.cursor);
        // Every row draws, the odd one included.
        const int rows = feed->table->numberOfRowsInSection(0);
        feed->table->scrollToRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0), ui::TableViewScrollPosition::Bottom,
                                            false);
        feed->table->layoutIfNeeded();
        EXPECT_TRUE(feed->table->cellForRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0)));
        EXPECT_TRUE(feed->table->reports().empty());
        if (c.items == 5) {
            // The text "<null>" must not reach the screen; a missing note and an empty one both
            // pass.
            EXPECT_EQ(feed->feeds->back()->waypoint->note.value_or(""), "");
            // An item whose type can't be read still gets the ordinary feed cell.
            EXPECT_EQ(RLFeedCell::cellClassWithData(*feed->feeds->back()), RLFeedCell::kClassName);
        }
        api.clearRequests();
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(FeedList, StatusBarTapScrollsToTheTop) {
    api.on("GET", "/feeds/sample/", Reply::json(feedPage(points(8), 0)));
    auto feed = openFeed();
    feed->table->setContentOffset({0, 600});
    feed->scrollViewSrollToTop();
    // Leaves time for an animated scroll to reach the top before the offset is read.
    rltest::advance(1);
    EXPECT_EQ(feed->table->contentOffset().y, 0);
}

TEST_F(FeedList, TheListDrawsItsRows) {
    // The rows differ in text and in their other values, one of them having no text, so that the
    // layout is tried with parts left out.
    std::vector<Point> list = {{1, "A long morning by the river, then tea in the garden of the old house.", 120, 2, 2, 5},
                               {2, "", 90, 0, 0, 0},
                               {3, "Only words here.", 0, 10, 3, 1}};
    api.on("GET", "/feeds/sample/", Reply::json(feedPage(list, 30)));
    auto feed = openFeed();
    const auto png = home.root() / "feed_list.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // Only rules out an empty or nearly empty picture; what it shows is checked through the views
    // below.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // The cast also checks the class: a cell of another kind gives null and fails the next line.
    auto cell = std::dynamic_pointer_cast<RLFeedCell>(feed->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->userNameLabel->text(), "Mia");
    EXPECT_EQ(cell->waypointContainerView->noteLabel->text(), list[0].text);
    // Rows follow each other at their measured heights.
    const auto r0 = feed->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    const auto r1 = feed->table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(r1.y(), r0.maxY());
    EXPECT_EQ(r0.height(), feed->feeds->front()->cachedRowHeight);
    // The card lies inside its row, under the header.
    const auto card = cell->waypointContainerView->frame();
    EXPECT_EQ(card.y(), RLFeedCell::kHeaderHeight);
    // The card may end above the bottom spacing but never reach into it, or it would touch the
    // next row.
    EXPECT_LE(card.maxY() + RLFeedCell::kBottomSpacing, r0.height());
}

}  // namespace
}  // namespace feedtest
