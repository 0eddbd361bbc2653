// The trip page's comments: the trip's panel and a waypoint's popover.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadTripCommentViewController.h"
#include "app/pad/RLPadWaypointCommentsViewController.h"
#include "app/category/NSString+Ostra.h"
#include "app/category/UILabel+Multiline.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTripTestSupport.h"
#include "tests/support/Fingers.h"

namespace {

using padtest::Reply;
using padtriptest::swipeComment;
using padtriptest::tapComment;

// Shapes a comment as the service sends it, with the author nested under user. The date is the
// same for each comment built here, so a test that checks order has to tell comments apart by id,
// never by time.
Json commentJson(uint64_t id, uint64_t author, const std::string& name, const std::string& text) {
    return {{"id", id}, {"comment", text}, {"date_added", 1388711100}, {"user", padtest::userJson(author, name)}};
}

// Goes through commentInfoFromDict, the parser for the service's dictionaries, so a test gets a
// real model object without a request. The author's name is made from the id: author 7 becomes
// "user7".
std::shared_ptr<OstraCommentInfo> commentBy(uint64_t id, uint64_t author, const std::string& text = "hello") {
    return OstraCommentInfo::commentInfoFromDict(commentJson(id, author, "user" + std::to_string(author), text));
}

// ---- The trip's panel ----

class TripCommentPanelTest : public padtriptest::PadTripTest {
protected:
    // The replies argument is only the count the trip claims; what the service answers is set
    // apart with api.on. Register that route before calling open, since the panel may ask for its
    // comments while it is being shown. A failed scene is reported with ADD_FAILURE and a null
    // return because gtest's ASSERT macros can't be used in a function that returns a value, so
    // callers check the pointer.
    std::shared_ptr<RLPadTripCommentViewController> open(int replies, uint64_t ownerId = 500) {
        startRoot();
        trip = OstraTrip::travelInfoFromDict(padtriptest::tripJson(42, "", ownerId));
        trip->setReplyCount(replies);
        auto panel = pad::makeScreen<RLPadTripCommentViewController>();
        if (!panel) {
            ADD_FAILURE() << "the panel scene";
            return nullptr;
        }
        // The trip, with its reply count already set, goes in before the panel is shown: that
        // count decides whether the panel asks for comments or raises the keyboard.
        panel->setTrip(trip);
        // In a side panel's stack, at the panel's width, as the trip page shows it.
        EXPECT_TRUE(pad::openInLeftPanel(root, panel)) << "the side panel";
        rltest::drain();
        // Callers read labels and rows straight after open returns, so the layout pass is forced
        // here.
        window->layoutIfNeeded();
        return panel;
    }
    // The trip author's panel with ann's and bo's comments loaded.
    std::shared_ptr<RLPadTripCommentViewController> openTwoCommentsAsAuthor() {
        // User 500 is both signed in and the trip's author, so both rows can be deleted although
        // ann (7) and bo (8) wrote them. The swipe tests rely on that: either row can show its
        // delete button.
        api.on("GET", "/trips/42/comments/",
               Reply::json({{"comments", {commentJson(1, 7, "ann", "a"), commentJson(2, 8, "bo", "b")}}}));
        signIn(500);
        auto panel = open(2, 500);
        if (panel && !rltest::runUntil([&] { return panel->comments.size() == 2; }, 10, "the comments")) {
            ADD_FAILURE() << "the comments did not load";
            return nullptr;
        }
        return panel;
    }
    // The same object the panel holds, so tests read the panel's changes to the reply count from
    // here. Each open replaces it.
    std::shared_ptr<OstraTrip> trip;
};

TEST_F(TripCommentPanelTest, ATripWithoutCommentsAsksNothingAndRaisesTheKeyboard) {
    auto panel = open(0);
    ASSERT_TRUE(panel);
    EXPECT_EQ(api.requestCount("/trips/42/comments/"), 0u);
    EXPECT_EQ(panel->countLabel.lock()->text(), core::localized("TRIP_NO_COMMENTS"));
    // Checked before any waiting: the keyboard comes up shortly after the panel does, not together
    // with it. The same check after the settle below must give the opposite answer.
    EXPECT_FALSE(panel->growingTextView.lock()->isEditing());
    settle(0.15);
    EXPECT_TRUE(panel->growingTextView.lock()->isEditing());
    EXPECT_FALSE(panel->sendButton.lock()->isEnabled()) << "nothing to send yet";
}

TEST_F(TripCommentPanelTest, CommentsLoadAndCountTheHeader) {
    api.on("GET", "/trips/42/comments/", Reply::json({{"comments", {commentJson(1, 7, "ann", "Lovely"), commentJson(2, 8, "bo", "Nice")}}}));
    auto panel = open(2);
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 2; }, 10, "the comments"));
    // The expected text is built with the same plural helper and localized key, so the test holds
    // in whatever language the strings are loaded.
    EXPECT_EQ(panel->countLabel.lock()->text(),
              Ostra::pluralStringForNumber(2, core::localized("TRIP_N_COMMENTS_PLURAL")));
    EXPECT_EQ(panel->table()->numberOfRowsInSection(0), 2);
}

// A thread longer than a page: the panel asks for the next page from where
// the held ones end as the finger brings the last rows in, until the count.
TEST_F(TripCommentPanelTest, ALongThreadComesPageByPageAsTheUserScrolls) {
    // Two full pages of 1000 and a short one of 300, so the test covers both a page that is
    // followed by another and a last page that isn't full. Being static, it can be used inside the
    // handler without a capture.
    static constexpr int kThread = 2300;
    // Answers the slice the query asks for, capped at 1000 whatever count says. With start 2000
    // the loop ends at min(3000, 2300), which gives 300 comments with ids 2001 to 2300. A request
    // without a count gets an empty list, so a panel that left it out would never see its first
    // page.
    api.on("GET", "/trips/42/comments/", [](const rltest::RecordedRequest& request) {
        const int start = std::stoi(request.queryValue("start").value_or("0"));
        const int count = std::min(std::stoi(request.queryValue("count").value_or("0")), 1000);
        Json list = Json::array();
        for (int i = start; i < std::min(start + count, kThread); ++i)
            list.push_back(commentJson(static_cast<uint64_t>(i + 1), 7, "ann", "Note " + std::to_string(i)));
        return Reply::json({{"comments", list}, {"comment_count", kThread}});
    });
    auto panel = open(kThread);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 1000; }, 10, "the first page"));
    settle();
    auto table = panel->table();
    // Runs twice when paging works: held is 1000, then 2000, and the 300 of the last page end the
    // loop. It is read again from the panel after each turn. A page that doesn't come fails the
    // wait inside, and that ASSERT leaves the test instead of looping forever.
    for (size_t held = 1000; held < kThread; held = panel->comments.size()) {
        // Jumps to 20 rows before the end of the held ones without animation, so the next page has
        // to be brought in by the drag that follows, as a user would do it.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(held) - 20, 0),
                                      ui::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        const auto f = table->bounds();
        ASSERT_TRUE(ui::sim::pan(table, {f.midX(), f.maxY() - 40}, {f.midX(), f.minY() + 40}));
        // Waits for growth, not for a fixed number, because the last page adds 300 rows where the
        // one before added 1000.
        ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() > held; }, 10, "the next page"));
        settle();
    }
    ASSERT_EQ(panel->comments.size(), static_cast<size_t>(kThread));
    // Ids run from 1 in the order the service sends them, so comparing each with its index catches
    // a gap, a page added twice and pages in the wrong order.
    for (size_t i = 0; i < panel->comments.size(); ++i)
        ASSERT_EQ(panel->comments[i]->commentId, i + 1) << "in order, each once";
    // Lists the start of each request in the order sent. A request without a start shows as an
    // empty string, so the first page has to ask for "0" explicitly to match.
    auto starts = [&] {
        std::vector<std::string> out;
        for (const auto& request : api.requestsTo("/trips/42/comments/")) out.push_back(request.queryValue("start").value_or(""));
        return out;
    };
    EXPECT_EQ(starts(), (std::vector<std::string>{"0", "1000", "2000"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), kThread);
    // At the end nothing more is asked.
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(kThread - 1, 0), ui::TableViewScrollPosition::Bottom, false);
    settle();
    EXPECT_EQ(starts().size(), 3u);
}

TEST_F(TripCommentPanelTest, RowHeightsAreTheRoundedTextHeightPlus40) {
    // An empty text, a text of one line, and a run of 300 letters with no place to break, far
    // wider than the 203 points of the label, followed by normal words.
    for (const std::string& text : std::vector<std::string>{"", "short", std::string(300, 'x') + " words after"}) {
        auto comment = commentBy(1, 7, text);
        // The row's height is worked out a second time here: the text at 14 points in a width of
        // 203, plus 40, and rounded only after the sum. A text 16.7 high gives round(56.7) = 57.
        // If the cell's font, label width or margins change, these numbers must change with them.
        const double h = Multiline::strictSizeForText(text, gfx::Font::systemFontOfSize(14), gfx::LineBreakMode::TruncateTail,
                                                      ui::Rect(0, 0, 203, 1e7), {0, 1}, 0)
                             .height;
        EXPECT_EQ(RLPadTripCommentCell::heightWithData(comment), std::round(h + 40)) << text.size();
    }
}

// However long a comment, its row shows all of it: the text lies inside the
// row and has the height its lines need, also in a row reused from a longer
// or a shorter comment.
TEST_F(TripCommentPanelTest, EveryCommentShowsWholeInItsRow) {
    const std::string words = "The light on the lake at dawn was worth the early start, and the boat was nearly empty. ";
    // Neighbouring texts differ in length, from two letters to five repeats of the sentence, so a
    // row reused while scrolling gets a text that needs another height than the one it held.
    const std::vector<std::string> texts = {"Lovely", words, words + words + words, "Nice", words + words, "ok",
                                            words + words + words + words + words, words, "Thanks", words + words};
    Json list = Json::array();
    for (size_t i = 0; i < texts.size(); ++i)
        list.push_back(commentJson(i + 1, 7 + i, "user" + std::to_string(i), texts[i]));
    api.on("GET", "/trips/42/comments/", Reply::json({{"comments", list}}));
    auto panel = open(static_cast<int>(texts.size()));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == texts.size(); }, 10, "the comments"));
    settle();
    auto table = panel->table();
    // Down the list and back up, so rows are reused for texts of other lengths.
    std::vector<int> order;
    for (int row = 0; row < static_cast<int>(texts.size()); ++row) order.push_back(row);
    for (int row = static_cast<int>(texts.size()) - 1; row >= 0; --row) order.push_back(row);
    for (int row : order) {
        SCOPED_TRACE(texts[static_cast<size_t>(row)].size());
        const auto path = ui::IndexPath::forRow(row, 0);
        // cellForRowAtIndexPath gives a cell only for a row on screen, so the row is scrolled to
        // the middle and the table laid out before the cell is asked for.
        table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<RLPadTripCommentCell>(table->cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell) << "row " << row << " on screen";
        // The text is compared first: measuring a label that still held the text of its previous
        // row would prove nothing about this one.
        ASSERT_EQ(cell->commentLabel->text(), texts[static_cast<size_t>(row)]);
        const auto label = cell->commentLabel->frame();
        EXPECT_LE(label.maxY(), cell->bounds().height()) << "row " << row << ": the text runs past the row's bottom";
        // Asks the label what height its text needs at the width it has now, with practically no
        // limit on height. The half point allows for rounding: a label 50 high passes for a need
        // of 50.4, one 49.8 high does not.
        const auto needed = cell->commentLabel->sizeThatFits({label.width(), 1e6});
        EXPECT_GE(label.height() + 0.5, needed.height) << "row " << row << ": the text is cut";
    }
}

TEST_F(TripCommentPanelTest, DeleteRightsFollowTheTripTheCommentAndThePrivilege) {
    // Any one of three grounds is enough: being the trip's author, being the comment's author, or
    // holding the privilege. Each row that may delete has exactly one of them, so a ground that
    // stops working isn't hidden by another. The third row has none.
    struct Case {
        const char* name;
        uint64_t me, tripAuthor, commentAuthor;
        bool privilege;
        bool may;
    };
    const Case cases[] = {
        {"trip author", 1, 1, 7, false, true},
        {"comment author", 1, 500, 1, false, true},
        {"someone else", 1, 500, 7, false, false},
        {"moderator", 1, 500, 7, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // signIn hands back the user it signed in, and the privilege is set on that object before
        // mayDelete is asked. It is written for each case, false as well as true.
        auto me = signIn(c.me);
        me->privilegeDeleteComments = c.privilege;
        auto author = std::make_shared<OstraUserInfo>();
        author->userId = c.tripAuthor;
        EXPECT_EQ(RLPadTripCommentCell::mayDelete(author, commentBy(3, c.commentAuthor)), c.may);
        // The popover's cell takes the author from the waypoint's userInfo instead of getting it
        // directly, but must give the same answer for the same people.
        auto waypoint = std::make_shared<OstraWaypoint>();
        waypoint->userInfo = author;
        EXPECT_EQ(RLPadWaypointCommentCell::mayDelete(waypoint, commentBy(3, c.commentAuthor)), c.may);
    }
    // With nobody signed in and no author given, both sides are null. A plain comparison of the
    // two would call them the same person, so this pins that two missing users grant nothing.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    EXPECT_FALSE(RLPadTripCommentCell::mayDelete(nullptr, commentBy(3, 7))) << "signed out";
}

TEST_F(TripCommentPanelTest, ATapWithAnOpenDeleteRowOnlyClosesIt) {
    auto panel = openTwoCommentsAsAuthor();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(swipeComment(panel, 0));
    ASSERT_TRUE(panel->comments[0]->inEditing) << "the swipe shows the delete button";
    // The same tap is made twice on row 1. The first finds row 0 open, closes it and chooses no
    // one; the second finds nothing open and makes the input a reply to bo. A tap meant to put the
    // delete button away therefore can't start a reply by accident.
    ASSERT_TRUE(tapComment(panel, 1));
    EXPECT_FALSE(panel->comments[0]->inEditing);
    EXPECT_FALSE(panel->replyTo) << "only closed";
    ASSERT_TRUE(tapComment(panel, 1));
    ASSERT_TRUE(panel->replyTo);
    EXPECT_EQ(panel->replyTo->userId, 8u);
    EXPECT_EQ(panel->inputText(), core::format(core::localized("REPLY_TO_FORMAT"), "bo"));
}

TEST_F(TripCommentPanelTest, SwipingAnotherRowMovesTheDeleteButtonThere) {
    auto panel = openTwoCommentsAsAuthor();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(swipeComment(panel, 0));
    ASSERT_TRUE(swipeComment(panel, 1));
    // At most one row is open, and its state lives in two places: the flag on the comment, which
    // survives when its row is reused, and the cell on screen. The flags are checked here and the
    // cells in the loop below, because closing one without the other would leave a stale button.
    EXPECT_FALSE(panel->comments[0]->inEditing);
    EXPECT_TRUE(panel->comments[1]->inEditing);
    auto table = panel->table();
    for (int row : {0, 1}) {
        auto cell = std::dynamic_pointer_cast<RLPadTripCommentCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->inEditing(), row == 1) << row;
    }
}

TEST_F(TripCommentPanelTest, ARepliedAuthorWithoutNameStillGetsTheReplyAndTheHeaderCounts) {
    // An empty name can't make a reply prefix, so the input stays empty after the tap. The reply
    // must still go to the right person, which is why the target is kept as a user and sent by id.
    api.on("GET", "/trips/42/comments/", Reply::json({{"comments", {commentJson(1, 7, "", "a")}}}));
    api.on("POST", "/comments/add/", Reply::json({{"id", 99}}));
    signIn(1);
    auto panel = open(1);
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 1; }, 10, "the comments"));
    ASSERT_TRUE(tapComment(panel, 0));
    EXPECT_EQ(panel->inputText(), "") << "no prefix without a name";
    panel->setInputText("thanks");
    ASSERT_TRUE(ui::sim::tap(panel->sendButton.lock()));
    // Read right after the tap, without waiting, so the target is cleared when the reply is sent
    // and not when the answer comes. The request below still carries user 7.
    EXPECT_FALSE(panel->replyTo) << "cleared by the send";
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 2; }, 10, "the post"));
    auto sent = api.requestsTo("/comments/add/").back();
    EXPECT_EQ(sent.formValue("to"), "7");
    EXPECT_EQ(sent.formValue("type"), "0");
    // One comment was claimed and loaded, and the post adds one: 1 + 1 = 2 in the trip, the rows
    // and the header alike.
    EXPECT_EQ(trip->replyCount(), 2);
    EXPECT_EQ(panel->countLabel.lock()->text(), Ostra::pluralStringForNumber(2, core::localized("TRIP_N_COMMENTS_PLURAL")));
    EXPECT_EQ(panel->inputText(), "");
}

TEST_F(TripCommentPanelTest, AFailedReplyKeepsItsTargetAndDraft) {
    api.on("GET", "/trips/42/comments/", Reply::json({{"comments", {commentJson(1, 7, "ann", "a")}}}));
    api.on("POST", "/comments/add/", Reply::json({{"prompt", "busy"}}, 500));
    signIn(1);
    auto panel = open(1);
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 1; }, 10, "the comments"));
    ASSERT_TRUE(tapComment(panel, 0));
    // Appended to the prefix the tap put into the input, as a user would type it, so the
    // comparison after the failure covers the prefix as well as the typed words.
    const std::string draft = panel->inputText() + "see you";
    panel->setInputText(draft);
    ASSERT_TRUE(ui::sim::tap(panel->sendButton.lock()));
    // The send clears replyTo at once, so seeing it set again means the failure has been handled.
    // The wait depends on that clearing: if the target stayed set during the request, the
    // condition would be true before any answer.
    ASSERT_TRUE(rltest::runUntil([&] { return panel->replyTo != nullptr; }, 10, "the failure"));
    EXPECT_EQ(panel->replyTo->userId, 7u) << "sent again, it is still a reply";
    EXPECT_EQ(panel->inputText(), draft);
    EXPECT_EQ(panel->comments.size(), 1u);
}

TEST_F(TripCommentPanelTest, AFailedDeleteComesBackLastAndKeepsTheDraft) {
    // The first comment is by user 1, who is signed in, while the trip belongs to 500. The right
    // to delete comes from having written the comment, so only row 0 can be swiped open here.
    api.on("GET", "/trips/42/comments/", Reply::json({{"comments", {commentJson(1, 1, "me", "first"), commentJson(2, 8, "bo", "b")}}}));
    api.on("POST", "/comments/delete/", Reply::json({{"prompt", "no"}}, 500));
    signIn(1);
    auto panel = open(2);
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 2; }, 10, "the comments"));
    panel->setInputText("half a thought");
    // Kept as a pointer so that the last check can tell that the very same object came back, not
    // an equal copy.
    auto first = panel->comments[0];
    ASSERT_TRUE(swipeComment(panel, 0));
    // Gives the row a second to come to rest. The checks that follow make sure the button is still
    // shown and is in a window before the finger goes for it.
    settle(1);
    auto cell = std::dynamic_pointer_cast<RLPadTripCommentCell>(panel->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell && cell->inEditing()) << "the swipe keeps the delete button shown";
    ASSERT_TRUE(cell->deleteButton->window()) << "the delete button in the row";
    ASSERT_TRUE(ui::sim::tap(cell->deleteButton)) << "the delete button, uncovered";
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert) << "the delete is asked first";
    ASSERT_TRUE(padtest::tapAlertButton(alert, alert->firstOtherButtonIndex()));
    // The row goes and the count drops before the service has answered; the 500 then has to undo
    // both. The list goes from ids 1, 2 to just 2, and then to 2, 1: the comment returns at the
    // end, not in its old place.
    EXPECT_EQ(panel->comments.size(), 1u) << "gone at once";
    EXPECT_EQ(trip->replyCount(), 1);
    ASSERT_TRUE(rltest::runUntil([&] { return panel->comments.size() == 2; }, 10, "the failure"));
    EXPECT_EQ(panel->comments.back(), first) << "back as the last row";
    EXPECT_EQ(trip->replyCount(), 2);
    EXPECT_EQ(panel->inputText(), "half a thought");
}

// ---- A waypoint's popover ----

class WaypointCommentsTest : public padtriptest::PadTripTest {
protected:
    // Likes and replies are only what the waypoint claims; serve says what the service answers and
    // has to be called before open. It can be called several times in one test: the popover from
    // the previous call is dismissed first, and waypoint is replaced.
    std::shared_ptr<RLPadWaypointCommentsViewController> open(int likes, int replies, uint64_t ownerId = 500) {
        startRoot();
        waypoint = OstraWaypoint::waypointFromDict(padtriptest::waypointJson(77, 0, 0, "a note", "P", likes, replies));
        // These two ids make up the address the popover asks, /trips/42/waypoints/77/replies/,
        // which serve and the tests' own handlers register. Change one and the routes must follow.
        waypoint->travelId = 42;
        waypoint->remoteId = 77;
        waypoint->userInfo = std::make_shared<OstraUserInfo>();
        waypoint->userInfo->userId = ownerId;
        auto popover = pad::makeScreen<RLPadWaypointCommentsViewController>();
        if (!popover) {
            ADD_FAILURE() << "the popover scene";
            return nullptr;
        }
        popover->setWaypoint(waypoint);
        // In a popover over a page, as the trip page shows it.
        if (shown) shown->dismissPopoverAnimated(false);
        // The popover needs a page to point at, so an empty one is pushed. The controller is kept
        // in the fixture, which holds it after this function returns.
        auto page = std::make_shared<RLViewController>();
        push(page);
        shown = ui::PopoverController::create(popover);
        EXPECT_TRUE(shown->presentPopoverFromRect(ui::Rect(500, 600, 1, 1), page->view(), ui::PopoverArrowDirectionDown, false));
        rltest::drain();
        window->layoutIfNeeded();
        return popover;
    }
    // A negative commentCount means the count agrees with the list. Passing one lets the two
    // differ: serve(0, 1, 0) sends one comment together with a count of 0. The answer is the same
    // whatever start is asked, so it suits only threads that fit in one page.
    void serve(int likers, int comments, int commentCount = -1) {
        Json users = Json::array(), list = Json::array();
        for (int i = 0; i < likers; ++i) users.push_back(padtest::userJson(100 + static_cast<uint64_t>(i), "fan"));
        for (int i = 0; i < comments; ++i) list.push_back(commentJson(1 + static_cast<uint64_t>(i), 7, "ann", "c"));
        api.on("GET", "/trips/42/waypoints/77/replies/",
               Reply::json({{"recommenders", users}, {"comments", list}, {"recommender_count", likers},
                            {"comment_count", commentCount < 0 ? comments : commentCount}}));
    }
    // The line under the likes that says there are no comments, as drawn in
    // the table; empty when there is none.
    static std::string noCommentsLine(const std::shared_ptr<RLPadWaypointCommentsViewController>& popover) {
        auto table = popover->table();
        auto footer = table ? table->tableFooterView() : nullptr;
        // Having a footer isn't enough: it must sit in this table and not be hidden, or the user
        // wouldn't see the line. The text is that of the first label found in it.
        if (!footer || footer->superview() != table || footer->isHidden()) return "";
        for (const auto& sub : footer->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label->text();
        return "";
    }
    std::shared_ptr<OstraWaypoint> waypoint;
    std::shared_ptr<ui::PopoverController> shown;
};

TEST_F(WaypointCommentsTest, NoLikesAndNoCommentsAskNothing) {
    auto popover = open(0, 0);
    ASSERT_TRUE(popover);
    EXPECT_EQ(api.requestCount("/trips/42/waypoints/77/replies/"), 0u);
    auto table = popover->table();
    EXPECT_EQ(table->numberOfRowsInSection(0), 1) << "no avatars row";
    // The like count row is 38 high when it stands alone. With avatars under it the same row is
    // only 14, as the likers test below checks.
    EXPECT_EQ(popover->heightFor(ui::IndexPath::forRow(0, 0)), 38);
    auto number = std::dynamic_pointer_cast<RLPadWaypointLikeNumberCell>(popover->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->label->text(), " 0 " + core::localized("PERSON_LIKE"));
    // The minimum height. By the sum in the height test below, no comments would need 23 + 38 + 54
    // = 115, well under 310.
    EXPECT_EQ(popover->preferedContentSize(), (ui::Size{480, 310}));
    // The popover's empty area says why it is empty, above the input bar.
    EXPECT_EQ(noCommentsLine(popover), core::localized("TRIP_NO_COMMENTS"));
    const auto footer = table->tableFooterView();
    // The footer's place is given in the table, which scrolls, and the bar's in the popover's
    // view, so the footer is converted before the two are compared.
    EXPECT_LE(footer->convertRectToView(footer->bounds(), popover->view()).maxY(),
              popover->inputBgView.lock()->frame().minY());
    settle(0.15);
    EXPECT_TRUE(popover->growingTextView.lock()->isEditing());
}

// The keyboard comes up by itself on a waypoint without comments: the input
// must still be seen and say what it is for, and the likes must not sit under
// a band of another colour.
TEST_F(WaypointCommentsTest, TheEmptyInputIsFramedAndSaysWhatItIsFor) {
    serve(1, 0);
    auto popover = open(1, 0);
    ASSERT_TRUE(popover);
    ASSERT_TRUE(rltest::runUntil([&] { return popover->userlist.size() == 1; }, 10, "the liker"));
    settle(0.15);
    ASSERT_TRUE(popover->growingTextView.lock()->isEditing()) << "the keyboard up by itself";
    window->layoutIfNeeded();
    auto input = popover->growingTextView.lock();
    EXPECT_GT(input->layer()->borderWidth, 0) << "white on the white bar, only its frame shows the input";
    std::shared_ptr<ui::Label> placeholder;
    for (const auto& sub : popover->inputBgView.lock()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && label->text() == core::localized("ADD_COMMENT"))
            placeholder = label;
    ASSERT_TRUE(placeholder) << "the input's placeholder";
    // The two frames are compared without converting, which holds only while both views share a
    // parent.
    const auto at = placeholder->frame(), in = input->frame();
    EXPECT_TRUE(at.minX() >= in.minX() && at.maxX() <= in.maxX() && at.minY() >= in.minY() && at.maxY() <= in.maxY())
        << "over the input";
    // The stream operator binds tighter than the conditional, so the reason goes to the failure
    // result alone. It is printed when the placeholder is missing where it should show; the
    // EXPECT_FALSE calls print no reason of their own.
    auto placeholderShown = [&](const std::string& why) {
        return !placeholder->isHidden() ? testing::AssertionSuccess() : testing::AssertionFailure() << why;
    };
    EXPECT_TRUE(placeholderShown("while the keyboard is up"));
    // Typing goes through the inner text view, one insertion and then single deletions, so the
    // placeholder and Send must react to edits made there and not just to setInputText. The ASSERT
    // in the deletion loop also ends it if a deletion is refused.
    auto inner = input->internalTextView();
    // Typed, the placeholder goes and Send can send; emptied, it comes back.
    ASSERT_TRUE(inner->insertText("Lovely"));
    EXPECT_FALSE(placeholderShown("typed"));
    EXPECT_TRUE(popover->sendButton.lock()->isEnabled());
    while (!inner->text().empty()) ASSERT_TRUE(inner->deleteBackward());
    EXPECT_TRUE(placeholderShown("emptied"));
    EXPECT_FALSE(popover->sendButton.lock()->isEnabled());
    // A finger on the placeholder lands in the input.
    input->resignFirstResponder();
    rltest::drain();
    // The middle is worked out in the placeholder's own coordinates and converted to the input's,
    // because the tap is given a point in the input.
    const auto centre = placeholder->convertPointToView({at.width() / 2, at.height() / 2}, input);
    ASSERT_TRUE(ui::sim::tap(input, centre)) << "the placeholder lets the finger through";
    EXPECT_TRUE(input->isEditing());
    // The likes rows show the popover's ground under them, as the margin above them does.
    auto table = popover->table();
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell) << row;
        // A missing colour is read as white, which is opaque, so a row that leaves its background
        // unset fails here. Both the cell and its content view have to be explicitly transparent.
        EXPECT_EQ(cell->backgroundColor().value_or(gfx::Color::white()).a(), 0) << row;
        EXPECT_EQ(cell->contentView()->backgroundColor().value_or(gfx::Color::white()).a(), 0) << row;
    }
}

TEST_F(WaypointCommentsTest, ThirteenLikersShowNoMoreAndFourteenDo) {
    struct Case {
        int likers;
        bool more;
    };
    // The edge on both sides: 13 likers fill the 13 avatar places exactly, and the fourteenth gets
    // no avatar but brings up the more view. The popover asks for 14 likers, one past what it
    // shows, which is just enough to tell the two cases apart.
    for (const auto& c : {Case{13, false}, Case{14, true}}) {
        SCOPED_TRACE(c.likers);
        serve(c.likers, 0);
        auto popover = open(c.likers, 0);
        ASSERT_TRUE(rltest::runUntil([&] { return popover->userlist.size() == static_cast<size_t>(c.likers); }, 10, "likers"));
        auto table = popover->table();
        ASSERT_EQ(table->numberOfRowsInSection(0), 2);
        // Asked from the popover itself instead of the table, so the row needn't be on screen.
        auto avatars = std::dynamic_pointer_cast<RLPadWaypointLikeAvatarsCell>(
            popover->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(1, 0)));
        ASSERT_TRUE(avatars);
        int shown = 0;
        for (const auto& view : avatars->avatarImageViews)
            if (!view->isHidden()) ++shown;
        EXPECT_EQ(shown, 13);
        EXPECT_EQ(!avatars->more->isHidden(), c.more);
        EXPECT_EQ(popover->heightFor(ui::IndexPath::forRow(0, 0)), 14);
        EXPECT_EQ(popover->heightFor(ui::IndexPath::forRow(1, 0)), 51);
        // Takes off the page open pushed, so the second case starts from the root again.
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// More replies than the service sends at once: the popover asks a page at
// a time from where the held ones end as the finger brings the last rows
// in; a page that fails leaves the rows held and a Retry under them, whose
// tap asks that page again.
TEST_F(WaypointCommentsTest, RepliesComePageByPageAndAFailedPageIsRetried) {
    static constexpr int kReplies = 120;
    // Makes the page at 100 fail once and then succeed, so the retry can send exactly the same
    // request and get an answer. The handler changes it by reference, so it must outlive the
    // requests.
    int failures = 1;
    api.on("GET", "/trips/42/waypoints/77/replies/", [&failures](const rltest::RecordedRequest& request) {
        const int start = std::stoi(request.queryValue("start").value_or("0"));
        // The service's cap, whatever is asked.
        const int count = std::min(std::stoi(request.queryValue("count").value_or("50")), 50);
        if (start == 100 && failures > 0) {
            --failures;
            return Reply::withStatus(503);
        }
        // The pages hold 50, 50 and 20: for start 100 the loop ends at min(150, 120). Each answer
        // also carries the full count of 120, from which the popover can tell whether more is to
        // come.
        Json list = Json::array();
        for (int i = start; i < std::min(start + count, kReplies); ++i)
            list.push_back(commentJson(static_cast<uint64_t>(i + 1), 7, "ann", "Reply " + std::to_string(i)));
        return Reply::json({{"recommenders", Json::array()}, {"comments", list}, {"recommender_count", 0},
                            {"comment_count", kReplies}});
    });
    auto popover = open(0, kReplies);
    ASSERT_TRUE(popover);
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == 50; }, 10, "the first page"));
    settle();
    auto table = popover->table();
    auto paginator = popover->paginator;
    ASSERT_TRUE(paginator);
    // Brings the end of the held rows near with a jump to the eighth row from the end and a drag
    // of 150 points up. Comments are in section 1, the likes in section 0. The drag's result is
    // returned so that callers can assert that it took place.
    auto bringEndIn = [&] {
        const int held = static_cast<int>(popover->comments.size());
        // Short of the end: letting go past it asks by itself.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(held - 8, 1), ui::TableViewScrollPosition::Bottom, false);
        window->layoutIfNeeded();
        const auto f = table->bounds();
        return ui::sim::pan(table, {f.midX(), f.maxY() - 20}, {f.midX(), f.maxY() - 170});
    };
    ASSERT_TRUE(bringEndIn());
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == 100; }, 10, "the second page"));
    settle();
    // Counted before the page fails, so that a toast from that failure would show up as a
    // difference.
    const size_t toasts = ui::Toast::history().size();
    ASSERT_TRUE(bringEndIn());
    ASSERT_TRUE(rltest::runUntil([&] { return paginator->hasFailed(); }, 10, "the third page failing"));
    settle();
    EXPECT_EQ(popover->comments.size(), 100u) << "the rows held stay";
    // The footer says it; a toast would say it again over the rows read.
    EXPECT_EQ(ui::Toast::history().size(), toasts) << ui::Toast::history().back()->text();
    ASSERT_EQ(table->tableFooterView(), paginator) << "the footer under the rows";
    EXPECT_EQ(paginator->label->text(), core::localized("ERROR_GET_WAYPOINT_FAIL"));
    auto retry = paginator->retryButton;
    ASSERT_TRUE(retry && !retry->isHidden());
    EXPECT_EQ(retry->currentTitle(), std::optional<std::string>(core::localized("RETRY")));
    EXPECT_LE(paginator->label->frame().maxX(), retry->frame().minX()) << "side by side";
    // Scrolling on asks nothing more: only Retry does.
    ASSERT_TRUE(bringEndIn());
    settle();
    // Three so far: 0, 50 and the failed 100. A fourth would mean that scrolling repeats a failed
    // page by itself.
    EXPECT_EQ(api.requestCount("/trips/42/waypoints/77/replies/"), 3u);
    // Retry lies under the last row, so the table is moved to its very end and laid out before the
    // tap.
    table->setContentOffset(table->maximumContentOffset());
    window->layoutIfNeeded();
    ASSERT_TRUE(ui::sim::tap(retry)) << "the button in reach at the end of the rows";
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == kReplies; }, 10, "the retried page"));
    settle();
    for (size_t i = 0; i < popover->comments.size(); ++i)
        ASSERT_EQ(popover->comments[i]->commentId, i + 1) << "in order, each once";
    std::vector<std::string> asked;
    for (const auto& request : api.requestsTo("/trips/42/waypoints/77/replies/")) {
        // Start and count together show that the retry repeats the failed page as it was: "100/50"
        // comes twice, and nothing is asked again from 0. The likers' count is compared as an
        // optional, so leaving it out fails as well.
        asked.push_back(request.queryValue("start").value_or("") + "/" + request.queryValue("count").value_or(""));
        EXPECT_EQ(request.queryValue("recommenders_count"), std::optional<std::string>("14"));
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"0/50", "50/50", "100/50", "100/50"}));
    EXPECT_EQ(table->numberOfRowsInSection(1), kReplies);
    EXPECT_FALSE(paginator->hasMorePage()) << "the whole thread held";
    EXPECT_TRUE(retry->isHidden());
}

TEST_F(WaypointCommentsTest, TheHeightIsEstimatedBeforeTheCommentsArrive) {
    // With no answer ever coming, the height can only come from the count the waypoint claims.
    api.on("GET", "/trips/42/waypoints/77/replies/", Reply::neverAnswers());
    auto popover = open(0, 9);
    // 23 + 38 + 0 + 504 + 54 = 619, at 56 for each of the nine comments. For the two comments
    // further down the sum is 227, so the minimum of 310 applies.
    const double estimate = 23 + 38 + 0 + 56 * 9 + 54;
    EXPECT_EQ(popover->preferedContentSize().height, estimate);
    EXPECT_EQ(noCommentsLine(popover), "") << "comments on their way are no lack of comments";
    auto small = open(0, 2);
    EXPECT_EQ(small->preferedContentSize().height, 310) << "at least 310";
}

TEST_F(WaypointCommentsTest, APostCountsNotifiesAndTheNextCommentIsPlain) {
    serve(1, 2);
    api.on("POST", "/comments/add/", Reply::json({{"id", 500}}));
    signIn(1);
    auto popover = open(1, 2);
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == 2; }, 10, "the comments"));
    EXPECT_EQ(noCommentsLine(popover), "");
    int notified = 0;
    // The block counts only notifications about this very waypoint object. It writes to a local by
    // reference, so the observer is removed at the end of the test.
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED, nullptr, [&](const core::Notification& n) {
            if (n.object.as<OstraWaypoint>() == waypoint) ++notified;
        });
    // A finger on ann's comment makes the input a reply to her; Send sends it.
    ASSERT_TRUE(rltest::tapRow(popover->table(), ui::IndexPath::forRow(0, 1)));
    // The tap sets the target, and Send follows without more typing: what the tap put into the
    // input is enough to send.
    EXPECT_EQ(popover->toUserName, "ann");
    ASSERT_TRUE(ui::sim::tap(popover->sendButton.lock()));
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == 3; }, 10, "the reply"));
    EXPECT_EQ(api.requestsTo("/comments/add/").back().formValue("to"), "7");
    EXPECT_EQ(waypoint->replyCount(), 3);
    // Read after the first post and before the second, so it stands for exactly one change of the
    // count.
    EXPECT_EQ(notified, 1);
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("INFO_ADD_REPLY"));
    // Typed without choosing a row: a plain comment.
    popover->setInputText("and another");
    ASSERT_TRUE(ui::sim::tap(popover->sendButton.lock()));
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == 4; }, 10, "the comment"));
    // The field must be missing altogether, not just empty. It also shows that the reply that went
    // through cleared its target; otherwise this comment would go to ann too.
    EXPECT_FALSE(api.requestsTo("/comments/add/").back().formValue("to").has_value());
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(WaypointCommentsTest, AFailedReplyToastsTheReplyText) {
    serve(0, 1);
    api.on("POST", "/comments/add/", Reply::json({{"prompt", "no"}}, 500));
    signIn(1);
    auto popover = open(0, 1);
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == 1; }, 10, "the comments"));
    struct Case {
        bool reply;
        const char* toast;
    };
    for (const auto& c : {Case{true, "ERROR_ADD_REPLY_FAIL"}, Case{false, "ERROR_ADD_COMMENT_FAIL"}}) {
        SCOPED_TRACE(c.toast);
        // Both cases use the same popover and a failed reply keeps its target, so without this the
        // second case would still be a reply to ann and show the wrong toast.
        popover->toUserName.clear();
        popover->toUserId = 0;
        if (c.reply) {
            ASSERT_TRUE(rltest::tapRow(popover->table(), ui::IndexPath::forRow(0, 1)));
        }
        // Added to what is there, so the prefix from the tap stays in the reply, and the plain
        // case has something to send.
        popover->setInputText(popover->inputText() + "x");
        // Marks where this attempt's toasts begin. The search starts here, so a toast from the
        // case before can't satisfy the wait.
        const size_t before = ui::Toast::history().size();
        ASSERT_TRUE(ui::sim::tap(popover->sendButton.lock()));
        // The request's own network toast may come before or after it, in another turn.
        auto toasted = [&] {
            const auto& history = ui::Toast::history();
            for (size_t i = before; i < history.size(); ++i)
                if (history[i]->text() == core::localized(c.toast)) return true;
            return false;
        };
        ASSERT_TRUE(rltest::runUntil(toasted, 10, "the toast"));
        EXPECT_EQ(popover->toUserName.empty(), !c.reply) << "the target stays";
    }
}

TEST_F(WaypointCommentsTest, ADeleteAtZeroStaysZero) {
    // The list holds one comment while the count says 0, so the deletion below would take the
    // count to -1 if it were simply lowered by one.
    serve(0, 1, 0);
    api.on("POST", "/comments/delete/", Reply::json({{"ok", true}}));
    // The signed-in user owns the waypoint and didn't write the comment, which is by user 7, so
    // the right to delete comes from the waypoint alone.
    signIn(500);
    auto popover = open(0, 1, 500);
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.size() == 1; }, 10, "the comments"));
    EXPECT_EQ(waypoint->replyCount(), 0) << "the answer's count";
    auto table = popover->table();
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(0, 1), ui::TableViewScrollPosition::Middle, false);
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<RLPadWaypointCommentCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->editable()) << "the waypoint's author";
    ASSERT_TRUE(ui::sim::swipe(cell, ui::SwipeDirectionLeft));
    settle(1);
    ASSERT_TRUE(cell->inEditing()) << "the swipe keeps the delete button shown";
    ASSERT_TRUE(cell->deleteButton->window()) << "the delete button in the row";
    ASSERT_TRUE(ui::sim::tap(cell->deleteButton)) << "the delete button, uncovered";
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(padtest::tapAlertButton(alert, alert->firstOtherButtonIndex()));
    // Waits for the list to be empty before the count is read, so the 0 below is the count after
    // the deletion and not the one from the first answer.
    ASSERT_TRUE(rltest::runUntil([&] { return popover->comments.empty(); }, 10, "the deletion"));
    EXPECT_EQ(waypoint->replyCount(), 0);
    EXPECT_EQ(noCommentsLine(popover), core::localized("TRIP_NO_COMMENTS")) << "the last comment gone";
}

// The name is measured in bold and the comment starts with enough regular spaces to clear it. The
// number of spaces has to be the smallest that is wide enough: for a name 41 wide and spaces of 4,
// eleven, as 44 covers it and 40 does not. One fewer would run the text into the name, one more
// would leave a needless gap.
TEST_F(WaypointCommentsTest, CommentRowsPutTheTextAfterTheName) {
    auto comment = commentBy(1, 7, "Beautiful light");
    const std::string spaced = RLPadWaypointCommentCell::spacedText(comment);
    const auto bold = gfx::Font::boldSystemFontOfSize(14);
    const auto regular = gfx::Font::systemFontOfSize(14);
    const size_t spaces = spaced.find_first_not_of(' ');
    ASSERT_NE(spaces, std::string::npos);
    auto& measurer = gfx::TextMeasurer::current();
    EXPECT_GE(measurer.lineWidth(spaced.substr(0, spaces), *regular),
              measurer.lineWidth(RLPadWaypointCommentCell::nameText(comment), *bold));
    EXPECT_LT(measurer.lineWidth(spaced.substr(0, spaces - 1), *regular),
              measurer.lineWidth(RLPadWaypointCommentCell::nameText(comment), *bold));
    EXPECT_EQ(spaced.substr(spaces), "Beautiful light");
    // With the delete button shown, even a comment of one line must keep a row of at least 38 + 14
    // = 52.
    comment->inEditing = true;
    EXPECT_GE(RLPadWaypointCommentCell::heightWithData(comment), 38 + 14);
}

}  // namespace
