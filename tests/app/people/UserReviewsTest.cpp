// A user's reviews against the fixture server: the empty state and the add
// button, paging by "next_start", a cached page followed by the fresh one,
// the editor's reports, the segue on the own list only, the row's texts and
// the place page its name opens, and a failed first load.
#include <filesystem>

#include "app/model/OstraPOI.h"
#include "app/people/RLUserReviewCell.h"
#include "app/people/RLUserReviewListViewController.h"
#include "app/model/RLReview.h"
#include "app/shell/RLViewController.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/people/PeopleListTestSupport.h"
#include "tests/support/TwoStepAnswers.h"

namespace peopletest {
namespace {

// An empty `text` gives "Review <id>". The place id is 500 + id, so review 1 lies at place 501 and
// the two ids cannot be mixed up. Without `place` the "poi" key is left out altogether. The author
// is user 5 even when the page is served for user 6.
Json reviewJson(uint64_t id, bool place = true, const std::string& when = "2014-06-02 18:30:00",
                const std::string& text = "") {
    Json r = {{"id", id},
              {"content", text.empty() ? "Review " + std::to_string(id) : text},
              {"rating", 4.5},
              {"liked_count", 3},
              {"datetime", when},
              {"user", userJson(5)}};
    if (place) r["poi"] = {{"id", 500 + id}, {"name", "Place " + std::to_string(id)}, {"type", 5}};
    return r;
}
// Ids run on from `from`: reviews(10, 2) gives 10 and 11.
Json reviews(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(reviewJson(from + static_cast<uint64_t>(i)));
    return list;
}

// Waiting goes through `answers` here, not through a loaded flag on the screen, so the same wait
// also serves failed loads and an answer that comes in two steps.
class UserReviews : public PeopleListTest {
protected:
    // The user is set before the push, so the screen knows whose reviews to ask for when it
    // appears. With `waitForPage` false the caller waits and drains by itself.
    std::shared_ptr<RLUserReviewListViewController> open(uint64_t userId = 5, bool waitForPage = true) {
        auto screen = RLViewController::create<RLUserReviewListViewController>();
        EXPECT_TRUE(screen);
        screen->userInfo = user(userId);
        push(screen);
        if (waitForPage) {
            EXPECT_TRUE(answers.runUntilAnswered()) << "the first page";
            rltest::drain();
            window->layoutIfNeeded();
        }
        return screen;
    }
    // Gives null when the cell is of another class, so a test should assert the row before it
    // reads its views.
    std::shared_ptr<RLUserReviewCell> rowAt(const std::shared_ptr<RLUserReviewListViewController>& screen, int row) {
        return std::dynamic_pointer_cast<RLUserReviewCell>(cellAt(*screen->table(), row));
    }
    // Keeps the order on screen and any duplicates, which the paging and cache tests rely on.
    // `reviews` must not be null.
    static std::vector<uint64_t> ids(const RLUserReviewListViewController& screen) {
        std::vector<uint64_t> out;
        for (const auto& r : *screen.reviews) out.push_back(r->remoteId);
        return out;
    }
    // Base classes are constructed before members, so `api` already exists when it is handed over
    // here.
    rltest::TwoStepAnswers answers{api};
};

// The signed-in user stays 5 while the list's user changes, so each difference between the rounds
// comes from whose list it is.
TEST_F(UserReviews, NoReviewsShowTheEmptyStateAndTheAddButtonOnlyOnTheOwnList) {
    signIn(5);
    for (uint64_t userId : {5u, 6u}) {
        SCOPED_TRACE(userId);
        api.on("GET", "/users/" + std::to_string(userId) + "/tips/",
               Reply::json({{"tips", Json::array()}, {"next_start", nullptr}}));
        auto screen = open(userId);
        EXPECT_EQ(screen->title(), core::localized(userId == 5 ? "MYREVIEWS" : "REVIEWS"));
        EXPECT_FALSE(screen->noReviewDataView->isHidden());
        // Both lists show the same text; the title and the add button are what differ.
        EXPECT_EQ(screen->noReviewLabel->text(), core::localized("USER_MY_REVIEW_LIKE_NOREVIEW"));
        EXPECT_EQ(screen->addReviewBtn->isHidden(), userId != 5);
        EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

// Every case is delivered as a successful answer, so even an unreadable one leaves a list that can
// be shown, with the empty state if nothing in it was a review.
TEST_F(UserReviews, BadAnswersShowWhatCouldBeRead) {
    struct Case {
        const char* what;
        Json answer;
        size_t reviews;
    };
    // The first two cases promise more with a "next_start" of 20 but bring no reviews. Paging must
    // stop there, or the list would keep asking for a page it cannot fill. In the third, only
    // review 4 survives among null, 3 and a text.
    const Case cases[] = {
        {"no tips", {{"next_start", 20}}, 0},
        {"tips of a wrong type", {{"tips", "many"}, {"next_start", 20}}, 0},
        {"tips that are no reviews", {{"tips", {nullptr, 3, "<null>", reviewJson(4)}}, {"next_start", nullptr}}, 1},
        {"not an object", Json::array({reviewJson(1)}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", "/users/6/tips/", Reply::json(c.answer));
        auto screen = open(6);
        ASSERT_TRUE(screen->reviews);
        EXPECT_EQ(screen->reviews->size(), c.reviews);
        EXPECT_EQ(screen->noReviewDataView->isHidden(), c.reviews > 0);
        EXPECT_FALSE(screen->hasMoreData()) << "an empty page ends the list";
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

// "next_start" decides whether there is another page, not where it starts. The case without the
// key shows this: the next request still sends 3, the number of reviews held.
TEST_F(UserReviews, PagesStartAtTheNumberHeldUntilANullNextStart) {
    struct Case {
        const char* what;
        Json nextStart;  // of the first page; absent when `missing`
        // Needed because a null `nextStart` already means a JSON null in the answer. A null ends
        // the list, while an absent key lets it go on.
        bool missing;
        bool more;
    };
    const Case cases[] = {
        {"a number", 3, false, true},
        {"missing", nullptr, true, true},
        {"null", nullptr, false, false},
        {"the null text", "<null>", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json first = {{"tips", reviews(1, 3)}};
        if (!c.missing) first["next_start"] = c.nextStart;
        api.on("GET", "/users/5/tips/", [first](const rltest::RecordedRequest& r) {
            // "0" is the first page, and any other start gets the last one, reviews 10 and 11 with
            // a null "next_start".
            if (r.queryValue("start") == "0") return Reply::json(first);
            return Reply::json({{"tips", reviews(10, 2)}, {"next_start", nullptr}});
        });
        auto screen = open();
        // Unlike the follow lists, whose first request is the bare path, this one sends its start
        // from the beginning.
        EXPECT_EQ(api.lastRequest().queryValue("start"), "0");
        EXPECT_EQ(screen->hasMoreData(), c.more);
        // The footer has its own idea of whether more can come, and it must agree with the screen.
        EXPECT_EQ(screen->paginator->hasMorePage(), c.more);
        if (c.more) {
            dragPastEnd(*screen->table(), 30);
            ASSERT_TRUE(answers.runUntilAnswered());
            rltest::drain();
            EXPECT_EQ(api.lastRequest().queryValue("start"), "3");
            // The second page is appended: three reviews held and two new ones, in the order they
            // were served.
            EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{1, 2, 3, 10, 11}));
            EXPECT_FALSE(screen->hasMoreData());
        }
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

// The cached page holds reviews 1 and 2, the fresh one 1, 2 and 3. Appending the fresh page would
// show 1, 2, 1, 2, 3, so it has to replace what the cache gave.
TEST_F(UserReviews, ACachedPageAndTheFreshOneShowNoReviewTwice) {
    answers.cachedThenFresh("users/5/tips/?start=0", Json::object(), {{"tips", reviews(1, 2)}, {"next_start", nullptr}},
                            {{"tips", reviews(1, 3)}, {"next_start", nullptr}});
    auto screen = open();
    // open() has already waited once; this wait lets the check run after the fresh page as well as
    // the cached one.
    ASSERT_TRUE(answers.runUntilAnswered());
    rltest::drain();
    EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 3);
}

// The reports are applied directly, without opening the editor, to check each action's effect on
// the list by itself.
TEST_F(UserReviews, TheEditorsReportsChangeTheListInMemory) {
    signIn(5);
    api.on("GET", "/users/5/tips/", Reply::json({{"tips", reviews(1, 1)}, {"next_start", nullptr}}));
    auto screen = open();
    // Taken after the first page, so any request caused by a report would raise the count.
    const size_t asked = api.requestCount("/users/5/tips/");
    auto added = RLReview::createWithData(reviewJson(9));
    screen->applyEditorReport("add", added);
    EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{9, 1})) << "a new review goes on top";
    screen->applyEditorReport("cancel", RLReview::createWithData(reviewJson(1)));
    screen->applyEditorReport("edit", RLReview::createWithData(reviewJson(1)));
    // Neither "cancel" nor "edit" moves, adds or drops a row, though both carry a review whose id
    // is in the list.
    EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{9, 1}));
    // The review passed in is a new object made from the same id, so removal has to match by id
    // and not by pointer.
    screen->applyEditorReport("remove", RLReview::createWithData(reviewJson(9)));
    screen->applyEditorReport("remove", RLReview::createWithData(reviewJson(1)));
    EXPECT_TRUE(screen->reviews->empty());
    EXPECT_FALSE(screen->noReviewDataView->isHidden()) << "removing the last shows the empty state";
    EXPECT_FALSE(screen->addReviewBtn->isHidden());
    EXPECT_EQ(api.requestCount("/users/5/tips/"), asked) << "the server is not asked again";
}

// The editor gets the review, its place and a callback. The test calls that callback itself, as
// the editor would, and looks at the list underneath.
TEST_F(UserReviews, OnTheOwnListRowsAndTheAddButtonOpenTheEditorWithItsReport) {
    signIn(5);
    api.on("GET", "/users/5/tips/", Reply::json({{"tips", reviews(1, 2)}, {"next_start", nullptr}}));
    auto screen = open();
    auto row = rowAt(screen, 1);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->ImvEdit->isHidden());
    // The constant is 6 when the edit mark shows and -14 on another user's list, where the mark is
    // hidden: a shift of 20 points.
    EXPECT_EQ(row->likeCountConstraint->constant(), 6);
    ASSERT_TRUE(ui::sim::tap(row));
    auto editor = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->className(), "FakeScreen63");
    EXPECT_EQ(editor->values["review"].object<RLReview>()->remoteId, 2u);
    EXPECT_EQ(editor->values["poi"].object<OstraPOI>()->name, "Place 2");
    auto report = editor->values["action"].get<RLUserReviewListViewController::ReviewEditAction>();
    // Checks both that the value is there and that it holds a function, since the next line calls
    // it.
    ASSERT_TRUE(report && *report);
    (*report)("add", RLReview::createWithData(reviewJson(7)));
    // The list changes while the editor still covers it, so the new review is in place before the
    // user returns.
    EXPECT_EQ(ids(*screen), (std::vector<uint64_t>{7, 1, 2}));
    // The editor has to go first, as the add button lies on the screen below it.
    pop();

    ASSERT_TRUE(ui::sim::tap(screen->addReviewBtn));
    auto fresh = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(fresh);
    // count() is used so that a missing key is told apart from a key with an empty value.
    EXPECT_EQ(fresh->values.count("review"), 0u) << "the add button starts a new review";
    EXPECT_EQ(fresh->values.count("action"), 1u);
}

// User 5 is signed in and looks at the list of user 6. Tapping a row is tried first, then the
// segue is asked for by name, so both ways into the editor are covered.
TEST_F(UserReviews, AnotherUsersListOpensNoEditorAndHidesTheEditMarks) {
    signIn(5);
    api.on("GET", "/users/6/tips/", Reply::json({{"tips", reviews(1, 2)}, {"next_start", nullptr}}));
    auto screen = open(6);
    auto row = rowAt(screen, 0);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->ImvEdit->isHidden());
    EXPECT_EQ(row->likeCountConstraint->constant(), -14);
    EXPECT_TRUE(screen->addReviewBtn->isHidden());
    ASSERT_TRUE(ui::sim::tap(row));
    // The tap still reaches the row, but the list stays on top.
    EXPECT_EQ(settledTop(), screen);
    EXPECT_FALSE(screen->shouldPerformSegueWithIdentifier(RLUserReviewListViewController::kReviewEditSegue, {}));
}

// The three reviews differ on purpose: one from the end of a year, one without a place, and one
// with a text long enough to wrap.
TEST_F(UserReviews, ARowShowsItsReviewAndItsPlaceOpensThePlacePage) {
    api.on("GET", "/users/6/tips/",
           Reply::json({{"tips",
                         {reviewJson(1, true, "2013-12-30 20:15:00"), reviewJson(2, false),
                          reviewJson(3, true, "2014-01-02 08:00:00",
                                     "A long review that goes on about the place for several lines: the queue, the "
                                     "terrace, the view over the lake and the cakes that were gone by four.")}},
                        {"next_start", nullptr}}));
    auto screen = open(6);
    auto first = rowAt(screen, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lblReviewName->text(), "Place 1");
    EXPECT_EQ(first->lblReview->text(), "Review 1");
    // 30 December 2013 is a Monday in ISO week 1 of 2014, so a format that used the week-based
    // year would print 2014. The seconds are left out.
    EXPECT_EQ(first->lblDatetime->text(), "2013-12-30 20:15") << "30 December keeps its year";
    EXPECT_EQ(first->lblCount->text(), "3 likes");
    EXPECT_FLOAT_EQ(first->imvRating->rating(), 4.5f);
    // The button's tag is the index of its row, 0 here and 1 in the next row, so it must be set
    // anew each time a row is filled.
    EXPECT_EQ(first->btnPOI->tag, 0);
    EXPECT_TRUE(first->bottomSeparatorLine->isHidden());
    auto noPlace = rowAt(screen, 1);
    ASSERT_TRUE(noPlace);
    EXPECT_EQ(noPlace->lblReviewName->text(), "");
    EXPECT_EQ(noPlace->btnPOI->tag, 1);
    auto last = rowAt(screen, 2);
    ASSERT_TRUE(last);
    // The bottom line shows on the last row and is hidden on the first.
    EXPECT_FALSE(last->bottomSeparatorLine->isHidden());
    EXPECT_GT(screen->table()->rectForRowAtIndexPath({0, 2}).height(),
              screen->table()->rectForRowAtIndexPath({0, 0}).height())
        << "a longer text makes a taller row";
    // The date has to move down with the wrapped text; at a fixed place it would overlap it.
    EXPECT_GT(last->lblDatetime->frame().y(), last->lblReview->frame().maxY());

    // The button of a review without a place still accepts the tap, so the check that there is a
    // place must come when the tap is handled.
    ASSERT_TRUE(ui::sim::tap(noPlace->btnPOI));
    EXPECT_EQ(settledTop(), screen) << "a review without a place opens nothing";
    ASSERT_TRUE(ui::sim::tap(rowAt(screen, 0)->btnPOI));
    auto page = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "FakeScreen62");
    EXPECT_EQ(page->values["poi"].object<OstraPOI>()->name, "Place 1");
}

// The 503 carries a "prompt", and that text is what the toast must show.
TEST_F(UserReviews, AFailedFirstLoadHidesTheIndicatorAndSaysWhy) {
    api.on("GET", "/users/5/tips/", Reply::json({{"prompt", "Reviews are resting"}}, 503));
    auto screen = open(5, false);
    ASSERT_TRUE(answers.runUntilAnswered());
    rltest::drain();
    // The indicator is one shared view, so having no superview means that no screen is showing it
    // any more.
    EXPECT_EQ(RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->superview(), nullptr);
    // Asserted first because back() on an empty history would be undefined.
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), "Reviews are resting");
    EXPECT_TRUE(screen->reviews->empty());
    // Compare the unreadable answers above: those succeed and show the empty state, while a failed
    // load keeps it hidden even though the list is empty.
    EXPECT_TRUE(screen->noReviewDataView->isHidden()) << "a failure is not an empty list";
}

TEST_F(UserReviews, TheListDrawsInBothLanguages) {
    signIn(5);
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        // The model keeps its own language flag beside the preferred languages, so both are set to
        // agree before the screen is opened.
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        // A "next_start" of 3 means that more can follow, so the list is drawn as one that is not
        // yet at its end.
        api.on("GET", "/users/5/tips/", Reply::json({{"tips", reviews(1, 3)}, {"next_start", 3}}));
        auto screen = open();
        const auto png = home.root() / (std::string("reviews_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(screen->table()->frame().width(), 320);
        EXPECT_EQ(screen->table()->tableFooterView(), screen->paginator);
        // The add button's lower edge must not pass the bottom of the view, or part of it would be
        // cut off.
        EXPECT_LE(screen->addReviewBtn->frame().maxY(), screen->view()->bounds().height());
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

}  // namespace
}  // namespace peopletest
