// The waypoint comments screen's list: its three sections, the count line,
// paging by the load-more row and by dragging past the end, answers that
// cannot be read, the drawn screen in both languages, and the screens that
// open it (the trip page's rows, the photo browser).
#include <filesystem>

#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraLikeCommentView.h"
#include "app/feed/OstraLikeViewController.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/photo/OstraPhotoView.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/widgets/OstraLabel.h"
#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {
namespace {

// The texts of the labels of a cell's content, in order.
std::vector<std::string> labelTexts(const std::shared_ptr<ui::TableViewCell>& cell) {
    // A null cell gives an empty list, so comparing its texts with the expected ones fails as a
    // plain mismatch. Just the direct children of the content view are looked at; a label nested
    // deeper is left out.
    std::vector<std::string> out;
    if (!cell) return out;
    for (const auto& view : cell->contentView()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) out.push_back(label->text());
    return out;
}

// Adds nothing to the shared fixture except a suite name. Every test still gets its own home,
// fixture server, window and navigation stack.
class CommentsScreen : public CommentsTest {};

TEST_F(CommentsScreen, NothingShowsUntilTheFirstPageThenAWaypointWithoutCommentsCountsNone) {
    serve({});
    auto screen = OstraCommentsViewController::initWithDefaultView();
    screen->setWaypoint(waypoint());
    (void)screen->view();
    // The view has been made, but no answer has been waited for yet. A count line here would claim
    // "0 comments" before the real number is known, so even that row has to be missing.
    for (int section = 0; section < 3; ++section)
        EXPECT_EQ(screen->table->numberOfRowsInSection(section), 0) << "section " << section << " before the answer";

    nav->pushViewController(screen, false);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
    // The wait ends as soon as the model counts as loaded. The drain and the layout pass let the
    // rest of that turn's work finish before rows and frames are measured.
    rltest::drain();
    window->layoutIfNeeded();
    auto& table = *screen->table;
    ASSERT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    EXPECT_EQ(table.numberOfRowsInSection(1), 1);
    EXPECT_EQ(table.numberOfRowsInSection(2), 1) << "the count line alone: no load-more row";
    // The inset of 10 goes with a list that has no load-more row. While that row is there the
    // inset is 0, as the paging test below checks.
    EXPECT_DOUBLE_EQ(table.contentInset().bottom, 10);
    EXPECT_EQ(screen->commentsCount(), 0);

    auto line = table.cellForRowAtIndexPath({2, 0});
    // The number and the words are two labels. The space belongs to the number's text, because the
    // second label starts exactly where the first one ends.
    EXPECT_EQ(labelTexts(line),
              (std::vector<std::string>{"0 ", "comments"}));
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({2, 0}).height(), OstraCommentsViewController::kCountLineHeight);
    auto labels = line->contentView()->subviews();
    EXPECT_EQ(labels[0]->frame().origin, (ui::Point{15, 4}));
    EXPECT_DOUBLE_EQ(labels[1]->frame().x(), labels[0]->frame().maxX()) << "the words follow the number";

    // A page from the start, as many as the service sends at once.
    const auto first = api.requestsTo(repliesPath()).front();
    EXPECT_EQ(first.queryValue("count"), "50");
    EXPECT_EQ(first.queryValue("start"), "0");
}

TEST_F(CommentsScreen, AShortFirstPageShowsTheLoadMoreRowWhichFetchesTheRestAndAppendsIt) {
    // 64 comments make one full page of 50 and a rest of 14, so the second page is also the last.
    serve(thread(64));
    auto screen = open();
    auto& table = *screen->table;
    ASSERT_EQ(screen->comments()->size(), 50u) << "a page holds at most 50";
    EXPECT_EQ(screen->commentsCount(), 64);
    // Row 0 is the count line, rows 1 to 50 are the comments and row 51 is the load-more row. In
    // this section comment i therefore sits at row i + 1.
    EXPECT_EQ(table.numberOfRowsInSection(2), 52) << "count line, 50 comments, load-more row";
    EXPECT_DOUBLE_EQ(table.contentInset().bottom, 0);
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({2, 51}).height(), OstraCommentsViewController::kMoreRowHeight);

    // Tapping the load-more row asks from the number held.
    table.scrollToRowAtIndexPath({2, 51}, ui::TableViewScrollPosition::Bottom, false);
    // The load-more row starts far below the visible part. It has to be scrolled in and laid out
    // before its cell can be compared and tapped.
    window->layoutIfNeeded();
    ASSERT_EQ(table.cellForRowAtIndexPath({2, 51}), screen->moreCell);
    ASSERT_TRUE(ui::sim::tap(screen->moreCell));
    // Checked before the run loop turns again, so the row has to show that it is loading as part
    // of the tap itself, not once an answer arrives.
    EXPECT_TRUE(screen->moreCell->isLoading());
    // Reaching 64 proves that the page was appended: had it replaced the first one, 14 comments
    // would be held.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == 64; }));
    const auto pages = api.requestsTo(repliesPath());
    ASSERT_EQ(pages.size(), 2u);
    // The start is the number of comments already held. The count stays at a full page of 50
    // although just 14 are left.
    EXPECT_EQ(pages[1].queryValue("start"), "50");
    EXPECT_EQ(pages[1].queryValue("count"), "50");
    // Appended in order, after the first page's.
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ((*screen->comments())[i]->commentId, 1000 + i);
    // The wait above ends once the comments are held. The drain lets the table and the load-more
    // row catch up before they are checked.
    rltest::drain();
    EXPECT_EQ(table.numberOfRowsInSection(2), 65) << "every comment held: the load-more row goes";
    EXPECT_DOUBLE_EQ(table.contentInset().bottom, 10);
    EXPECT_FALSE(screen->moreCell->isLoading());
}

// The next page comes as the finger brings the last rows in, once; a page
// that fails leaves the rows held and the load-more row saying so with
// Retry: scrolling on asks nothing, a tap on the row asks that page again.
TEST_F(CommentsScreen, ReachingTheEndLoadsTheNextPageAndAFailedPageIsRetriedByATap) {
    // 130 comments make pages of 50, 50 and 30, so the page that fails below is the last one and
    // its retry completes the list.
    serve(thread(130));
    // The reply handler runs on the server's threads while this body waits on the main one, hence
    // the mutex beside the counter.
    int failures = 1;
    std::mutex failMutex;
    auto screen = open();
    auto& table = *screen->table;
    ASSERT_EQ(screen->comments()->size(), 50u);
    auto bringEndIn = [&] {
        // With 50 held, row 38 is scrolled to the bottom edge, which leaves comment rows 39 to 50
        // and the load-more row 51 below it. The position is worked out anew on each call because
        // the list grows between calls.
        const int held = static_cast<int>(screen->comments()->size());
        // A finger that brings the last rows near, short of the end (a drag
        // past the end asks for the next page by itself).
        table.scrollToRowAtIndexPath({2, held - 12}, ui::TableViewScrollPosition::Bottom, false);
        window->layoutIfNeeded();
        // Read after the scroll and the layout, so that the points of the pan fit the table's new
        // position. The finger then moves up by 200 points.
        const auto f = table.bounds();
        return ui::sim::pan(screen->table, {f.midX(), f.maxY() - 60}, {f.midX(), f.maxY() - 260});
    };
    ASSERT_TRUE(bringEndIn());
    ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == 100; }, 10, "the second page"));
    // Lets the second page's request finish completely, so that the next drag starts with nothing
    // in flight.
    ASSERT_TRUE(answered(screen));
    // The third page fails once.
    api.on("GET", repliesPath(), [this, &failures, &failMutex](const rltest::RecordedRequest& r) {
        // From here on the page that starts at 100 answers 503 once, and any other request is
        // served as before. The retry asks with the same start and gets its 30 comments.
        const size_t start = std::stoul(r.queryValue("start").value_or("0"));
        {
            std::lock_guard lock(failMutex);
            if (start == 100 && failures > 0) {
                --failures;
                return Reply::withStatus(503);
            }
        }
        // The lock on the failure counter was released at the end of the block above, so this
        // handler never holds both mutexes at once.
        std::lock_guard lock(servedMutex);
        return Reply::json(repliesJson(served, start, 50));
    });
    ASSERT_TRUE(bringEndIn());
    // Both halves are needed. The count turns 3 when the server receives the request, before the
    // failure has reached the screen, and the row is also not loading in the moment before the
    // page is asked for.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(repliesPath()) == 3 && !screen->moreCell->isLoading(); },
                                 10, "the third page failing"))
        << api.requestCount(repliesPath()) << " asked, loading " << screen->moreCell->isLoading() << ", held "
        << screen->comments()->size();
    ASSERT_TRUE(answered(screen));
    rltest::drain();
    EXPECT_EQ(screen->comments()->size(), 100u) << "the rows held stay";
    EXPECT_EQ(screen->moreCell->label()->text(),
              core::localized("ERROR_GET_WAYPOINT_FAIL") + " · " + core::localized("RETRY"));
    // The same drag that fetched the second page. With the failed page waiting for a tap it must
    // not send a fourth request.
    ASSERT_TRUE(bringEndIn());
    rltest::drain();
    EXPECT_EQ(api.requestCount(repliesPath()), 3u) << "scrolling on asks nothing";
    // 100 comments are still held, so the load-more row follows the count line and those comments
    // at row 101.
    table.scrollToRowAtIndexPath({2, 101}, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    ASSERT_EQ(table.cellForRowAtIndexPath({2, 101}), screen->moreCell);
    ASSERT_TRUE(ui::sim::tap(screen->moreCell));
    ASSERT_TRUE(rltest::runUntil([&] { return screen->comments()->size() == 130; }, 10, "the retried page"));
    std::vector<std::string> starts;
    for (const auto& r : api.requestsTo(repliesPath())) starts.push_back(r.queryValue("start").value_or(""));
    // The failed request and its retry both start at 100: a failure does not move the position on,
    // so no comment is skipped.
    EXPECT_EQ(starts, (std::vector<std::string>{"0", "50", "100", "100"}));
    // The ids run from 1000 without a gap, so a page appended twice or out of order would show at
    // its first wrong entry.
    for (size_t i = 0; i < 130; ++i) ASSERT_EQ((*screen->comments())[i]->commentId, 1000 + i) << "in order, each once";
    rltest::drain();
    EXPECT_EQ(table.numberOfRowsInSection(2), 131) << "every comment held: the load-more row goes";
}

TEST_F(CommentsScreen, AnAnswerSetsTheWaypointsCountsLatestCommentsAndLikers) {
    // Nine likes but three likers: the like count must come from the answer's own number, not from
    // the length of the list of users.
    serve(thread(5), 9, {kViewerId, kOtherId, kAuthorId});
    auto point = waypoint();
    auto screen = open(point);
    EXPECT_EQ(point->replyCount(), 5);
    EXPECT_EQ(point->likeCount(), 9);
    // The five comments have the ids 1000 to 1004. The last three are kept oldest first, so 1002
    // leads and 1004 ends the list.
    ASSERT_EQ(point->comments.size(), 3u) << "the latest three, for the feed cards";
    EXPECT_EQ(point->comments[0]->commentId, 1002u);
    EXPECT_EQ(point->comments[2]->commentId, 1004u);
    auto likers = screen->likeViewController();
    EXPECT_EQ(likers->likeCount(), 9);
    ASSERT_EQ(likers->users().size(), 3u);
    EXPECT_EQ(likers->users()[1]->userName, "Ana");
    // The likers row sits 15 below its row's top, the row as high as it and that.
    const auto row = screen->table->rectForRowAtIndexPath({1, 0});
    EXPECT_DOUBLE_EQ(row.height(), OstraLikeViewController::kHeightWithLikes + 15);
    EXPECT_DOUBLE_EQ(likers->view()->frame().y(), 15);
}

TEST_F(CommentsScreen, AnswersThatCannotBeReadKeepWhatIsHeld) {
    // Each case starts from a good page of three comments and two likers, then reloads the same
    // open screen with the case's reply.
    struct Case {
        const char* name;
        Reply reply;
        size_t heldAfter;  // comments held once read
        int rowsAfter;  // of the comment section
        bool taken;  // the answer was read (needReload cleared)
    };
    const std::vector<uint64_t> likers = {kViewerId, kOtherId};
    Json notArray = repliesJson(thread(3), 0, 50, 2, likers);
    // The rest of this answer is valid, so it counts as read and clears needReload, while the
    // three comments held before stay in place.
    notArray["comments"] = "three";
    Json likersNotArray = repliesJson(thread(3), 0, 50, 2);
    // The nested braces build the object {"id": 1}, not a list holding one user.
    likersNotArray["recommenders"] = {{"id", 1}};
    Json noUser = repliesJson(thread(3), 0, 50, 2, likers);
    // The two damaged entries fare differently. The one without a user is kept, while the number
    // 17 is dropped, which leaves two comments held of the three counted.
    noUser["comments"][1].erase("user");
    noUser["comments"][2] = 17;
    Json nullText = repliesJson(thread(2), 0, 50, 2, likers);
    nullText["comments"][0]["comment"] = "<null>";
    // The expected rows are the count line, the comments held and, while the answer counts more
    // than are held, the load-more row. Three held of three gives 1 + 3 = 4, two held of three
    // gives 1 + 2 + 1 = 4, and two held of two gives 3.
    const Case cases[] = {
        {"an answer that is a list", Reply::json(Json::array({1, 2})), 3, 4, false},
        {"an answer that is a text", Reply::text("\"comments\"", "application/json"), 3, 4, false},
        {"broken JSON", Reply::text("{\"comments\": [", "application/json"), 3, 4, false},
        {"comments that are no list", Reply::json(notArray), 3, 4, true},
        {"likers that are no list", Reply::json(likersNotArray), 3, 4, true},
        // Three counted, two readable: the load-more row stays.
        {"an entry without a user, one that is no object", Reply::json(noUser), 2, 4, true},
        {"a text of \"<null>\"", Reply::json(nullText), 2, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the good reply back first, because the case before this one left its own reply on
        // the same path.
        serve(thread(3), 2, {kViewerId, kOtherId});
        auto screen = open();
        ASSERT_EQ(screen->comments()->size(), 3u);
        api.on("GET", repliesPath(), c.reply);
        // The flag asks for a fresh fetch and doubles as the test's probe: it is cleared when an
        // answer is read, so what it holds afterwards tells whether this reply was taken.
        screen->needReload = true;
        // Requests add up over the cases, so the wait compares with the number before this reload
        // instead of a fixed one.
        const size_t asked = api.requestCount(repliesPath());
        screen->loadModel();
        // First the request has to reach the server, then the accessor's list has to empty.
        // Settling after both lets the work queued by the answer run before the checks.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(repliesPath()) > asked; }));
        // Answered and handed over.
        ASSERT_TRUE(rltest::runUntil([&] { return screen->accessor()->transportRequests().empty(); }));
        settle();
        EXPECT_EQ(screen->comments()->size(), c.heldAfter);
        EXPECT_EQ(screen->likeViewController()->users().size(), 2u) << "the likers stay";
        EXPECT_EQ(screen->needReload, !c.taken);
        // What is held still draws.
        screen->modelDidLoad();
        window->layoutIfNeeded();
        EXPECT_EQ(screen->table->numberOfRowsInSection(2), c.rowsAfter);
        EXPECT_TRUE(ui::renderToPng(window, home.root() / "bad.png").ok());
        // Takes this case's screen off the stack and finishes its work, so that the next case
        // opens on the plain first screen.
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    // A first page that cannot be read leaves the screen empty, not waiting.
    api.on("GET", repliesPath(), Reply::json(Json::array()));
    auto screen = OstraCommentsViewController::initWithDefaultView();
    screen->setWaypoint(waypoint());
    nav->pushViewController(screen, false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(repliesPath()) > 0; }));
    ASSERT_TRUE(rltest::runUntil([&] { return screen->accessor()->transportRequests().empty(); }));
    settle();
    // No list at all, unlike a waypoint without comments. That difference is why not even the
    // count line shows here.
    EXPECT_FALSE(screen->comments());
    EXPECT_EQ(screen->table->numberOfRowsInSection(2), 0);
}

TEST_F(CommentsScreen, ACommentWithoutAUserOrTextShowsAnEmptyNameAndText) {
    // Both parts are missing from the same comment. It still has to be held and drawn as a row
    // rather than dropped.
    Json answer = repliesJson(thread(1), 0, 50);
    answer["comments"][0].erase("user");
    answer["comments"][0]["comment"] = "<null>";
    api.on("GET", repliesPath(), Reply::json(answer));
    auto screen = open();
    ASSERT_EQ(screen->comments()->size(), 1u);
    const auto& comment = screen->comments()->front();
    EXPECT_FALSE(comment->text) << "\"<null>\" counts as missing";
    // The comment has a user object even though the answer gave none, so code that reads the name
    // needs no null check here.
    EXPECT_EQ(comment->userInfo->userName, "");
    // Row 0 is the count line, so the first comment is row 1.
    auto cell = std::dynamic_pointer_cast<OstraCommentCell>(screen->table->cellForRowAtIndexPath({2, 1}));
    ASSERT_TRUE(cell);
    // The separator after the name is drawn even when the name is empty.
    EXPECT_EQ(cell->nameLabel()->label()->text(), ": ");
}

// The screen drawn with a header, likers, comments and the reply bar; the
// frames of its parts in both languages.
TEST_F(CommentsScreen, TheScreenDrawsItsHeaderLikersCountCommentsAndReplyBar) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is held in two places, the preferred languages and the model's own flag.
        // Both are set before the screen is opened so that they agree while it is built.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        std::vector<Json> all = thread(4);
        // A fifth comment, long enough to wrap, is compared below with the one-line comment of row
        // 1.
        all.push_back(commentJson(4, kOtherId,
                                  "A longer comment that wraps onto a second and a third line under "
                                  "the name of its author, as long comments do."));
        serve(all, 2, {kViewerId, kOtherId});
        auto screen = open();
        const auto png = home.root() / (std::string("comments_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // A rough lower bound that tells a real picture from an empty or cut-off file. It does not
        // compare any pixels.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);

        auto& table = *screen->table;
        const auto header = table.rectForRowAtIndexPath({0, 0});
        EXPECT_DOUBLE_EQ(header.y(), 0);
        EXPECT_DOUBLE_EQ(header.height(), screen->detailView()->frame().height());
        EXPECT_EQ(screen->detailView()->frame().width(), 320);
        // The detail view is placed inside the header row's cell, so it scrolls away with the
        // list.
        EXPECT_EQ(screen->detailView()->superview(), table.cellForRowAtIndexPath({0, 0})->contentView());
        const auto likers = table.rectForRowAtIndexPath({1, 0});
        EXPECT_DOUBLE_EQ(likers.y(), header.maxY());
        EXPECT_DOUBLE_EQ(likers.height(), 80 + 15);
        const auto count = table.rectForRowAtIndexPath({2, 0});
        EXPECT_DOUBLE_EQ(count.y(), likers.maxY());
        EXPECT_EQ(labelTexts(table.cellForRowAtIndexPath({2, 0}))[0], "5 ");
        // From here y carries the bottom of the row before, so a gap or an overlap between two
        // rows shows at the row where it starts.
        double y = count.maxY();
        for (int row = 1; row <= 5; ++row) {
            const auto r = table.rectForRowAtIndexPath({2, row});
            EXPECT_DOUBLE_EQ(r.y(), y) << "row " << row;
            // The table's height for a row must match what the cell class works out for that
            // comment. The index is one less than the row because of the count line.
            EXPECT_DOUBLE_EQ(r.height(), OstraCommentCell::heightForComment(*(*screen->comments())[row - 1]));
            y = r.maxY();
        }
        EXPECT_GT(table.rectForRowAtIndexPath({2, 5}).height(), table.rectForRowAtIndexPath({2, 1}).height())
            << "the long comment wraps";
        // The reply bar on the bottom edge under the list; its parts inside it.
        const auto view = screen->view()->bounds();
        const auto bar = screen->replyView->frame();
        EXPECT_DOUBLE_EQ(bar.maxY(), view.height());
        EXPECT_DOUBLE_EQ(bar.height(), OstraCommentsViewController::kBarHeight);
        // The list ends where the bar begins, so the bar never covers its last row.
        EXPECT_DOUBLE_EQ(table.frame().maxY(), bar.y());
        // The element type is spelled out because a braced list of pointers to different view
        // classes has no common type to deduce. Each one converts to a pointer to the base view.
        for (const auto& part :
             std::initializer_list<std::shared_ptr<ui::View>>{screen->avatar, screen->inputView, screen->likeBtn}) {
            EXPECT_GE(part->frame().y(), 0);
            EXPECT_LE(part->frame().maxY(), bar.height());
        }
        EXPECT_DOUBLE_EQ(screen->avatar->frame().y(), 6.6);
        EXPECT_EQ(screen->inputView->text(), core::localized("ADD_COMMENT"));
        // The bar at rest, with nothing being written: the like button shows and returnBtn is
        // hidden.
        EXPECT_FALSE(screen->likeBtn->isHidden());
        EXPECT_TRUE(screen->returnBtn->isHidden());
        EXPECT_EQ(screen->ostraTitle(), "Three days in Kyoto");
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    // The preferred languages outlast this test's fixture, and the loop ends on zh-Hans. Later
    // tests in the same program would otherwise start with that.
    core::setPreferredLanguages({"en"});
}

// ---- Who opens it ----

TEST_F(CommentsScreen, ThePhotoBrowsersCommentButtonPresentsItAloneInAnOpaqueStack) {
    serve(thread(2));
    auto presenter = std::make_shared<ui::ViewController>();
    nav->pushViewController(presenter, false);
    rltest::drain();
    // As the browser does: made by name with its keys, then asked to present itself.
    auto made =
        ScreenByName::make(OstraCommentsViewController::kClassName,
                           {{"showCommentsAtBegining", ui::Value(true)}, {"waypoint", ui::Value(waypoint())}}, "test");
    // The opener knows the screen just through this interface. The cast to the concrete class
    // further down serves the checks alone.
    auto modal = std::dynamic_pointer_cast<RLModalPresentable>(made);
    ASSERT_TRUE(modal);
    modal->presentModalByViewController(presenter);
    auto screen = std::dynamic_pointer_cast<OstraCommentsViewController>(made);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->showCommentsAtBegining);
    // Gives the presentation time to finish before the presented stack is looked up.
    rltest::advance(1);
    auto stack = std::dynamic_pointer_cast<RLNavigationController>(presenter->presentedViewController());
    ASSERT_TRUE(stack);
    // The screen is the root of a stack of its own. Back therefore has nothing to pop to and must
    // dismiss the whole stack.
    EXPECT_EQ(stack->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{screen}));
    EXPECT_FALSE(stack->navigationBar()->translucent);
    EXPECT_TRUE(screen->isModal());
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));

    // Back: the stack is dismissed, and the screen under it stays.
    auto back = screen->navigationItem()->leftBarButtonItem();
    // The null check comes first, so a missing back button fails the assertion instead of crashing
    // in the tap.
    ASSERT_TRUE(back && ui::sim::tap(back->customView));
    rltest::advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_FALSE(screen->isModal());
    EXPECT_EQ(nav->topViewController(), presenter);
}

TEST_F(CommentsScreen, TheTripPagesCommentCounterPushesTheScreenWithItsCommentsFirst) {
    serve(thread(2));
    auto point = waypoint();
    point->setReplyCount(2);
    auto cell = OstraWaypointCell::create("row");
    // This row is in no window and no page, yet the push has to land on nav, the stack that the
    // fixture sets as the model's root.
    cell->setWaypoint(point);
    cell->layoutIfNeeded();  // as its list lays it out: the content follows the row's height
    auto counter = cell->likeCommentView();
    // The tap goes to the counter at the centre of the comment button's frame, so the touch also
    // has to find its way to the button.
    ASSERT_TRUE(ui::sim::tap(counter, counter->commentBtn()->frame().center()));
    rltest::advance(1);
    auto screen = std::dynamic_pointer_cast<OstraCommentsViewController>(nav->topViewController());
    ASSERT_TRUE(screen) << "the comments screen itself, no stand-in";
    // Compares the pointers: the screen works on the row's own waypoint object, so the counts an
    // answer sets on it are the row's too.
    EXPECT_EQ(screen->waypoint(), point);
    EXPECT_TRUE(screen->showCommentsAtBegining);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
}

TEST_F(CommentsScreen, ARowOfAPagePresentedOverAnotherScreenPushesOnItsPagesStack) {
    serve(thread(2));
    // A screen presented over the root stack (a first-run tutorial, say),
    // and a page in its own stack presented over that one.
    auto cover = std::make_shared<RLViewController>();
    // Builds three layers: nav presents cover, and cover presents pageStack. The right stack is
    // thus neither the root one nor the one presented directly over it.
    nav->presentViewController(cover, false);
    auto page = std::make_shared<RLViewController>();
    auto pageStack = RLNavigationController::create(page);
    cover->presentViewController(pageStack, false);
    rltest::advance(1);
    auto cell = OstraWaypointCell::create("row");
    auto point = waypoint();
    cell->setWaypoint(point);
    // Putting the row into the page's view is what ties it to pageStack. The row of the test
    // before had no such place and used the root stack.
    page->view()->addSubview(cell);
    cell->layoutIfNeeded();  // as its list lays it out: the content follows the row's height
    auto counter = cell->likeCommentView();
    ASSERT_TRUE(ui::sim::tap(counter, counter->commentBtn()->frame().center()));
    rltest::advance(1);
    auto screen = std::dynamic_pointer_cast<OstraCommentsViewController>(pageStack->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->waypoint(), point);
    // A push onto nav would happen underneath the presented screens, where the user could not see
    // it.
    EXPECT_EQ(nav->topViewController(), first) << "the root stack stays as it was";
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
}

TEST_F(CommentsScreen, APushedScreenGoesBackByPopping) {
    serve(thread(2));
    auto screen = open();
    // The same back button serves both ways of opening. Here the screen is not modal, so the tap
    // pops it and leaves the first screen on top.
    EXPECT_FALSE(screen->isModal());
    auto back = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back && ui::sim::tap(back->customView));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), first);
}

TEST_F(CommentsScreen, ReturningToTheScreenFetchesTheFirstPageAgain) {
    serve(thread(2));
    auto screen = open();
    // Counted after the first load, so that the last check sees just what the return itself asks
    // for.
    const size_t before = api.requestCount(repliesPath());
    nav->pushViewController(std::make_shared<RLViewController>(), false);
    rltest::advance(1);
    // Being covered by another screen already marks the comments as stale and the model as not
    // loaded. The fetch itself waits until the screen comes back.
    EXPECT_TRUE(screen->needReload);
    EXPECT_FALSE(screen->isModelLoaded());
    nav->popViewControllerAnimated(false);
    rltest::advance(1);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
    // Exactly one more request: coming back must neither keep the old page unasked nor fetch it
    // twice.
    EXPECT_EQ(api.requestCount(repliesPath()), before + 1);
}

}  // namespace
}  // namespace commentstest
