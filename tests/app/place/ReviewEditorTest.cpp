// The review editor: its checks in order, the text limits, saving into the
// current trip or uploading, the naming sheet, the reports and leaving.
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLReview.h"
#include "app/widgets/HXFloatRatingView.h"
#include "platform/core/Strings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Label.h"
#include "tests/app/place/POIScreensTestSupport.h"

namespace placetest {
namespace {

using Editor = RLReviewEditViewController;

// Drives RLReviewEditViewController as a user would: open() makes it by name with a review, a
// point, a trip and an action block, a test fills in text and stars and taps a bar button, and the
// outcome is read from toasts, alerts, requests and this record. Saving runs the checks first,
// then either puts the review into the current trip or uploads it and reports after the answer.
// Leaving asks first when something was changed. The two vectors grow together, so an action and
// its review share an index.
struct Report {
    std::vector<std::string> actions;
    std::vector<std::shared_ptr<RLReview>> reviews;
};

class ReviewEditorTest : public POIScreenTest {
protected:
    void SetUp() override {
        POIScreenTest::SetUp();
        fakescreens::registerStandIn<FakeScreen<79>>("RLTripEditCreateViewController");
    }
    // The current trip lives in the shared model and would outlast the test, so it is cleared
    // before the base winds down.
    void TearDown() override {
        OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
        POIScreenTest::TearDown();
    }
    // The editor made by name with `keys`, pushed over a plain screen, and a report block.
    std::shared_ptr<Editor> open(std::shared_ptr<RLReview> review, std::shared_ptr<OstraPOI> poi,
                                 std::shared_ptr<OstraTrip> trip = nullptr) {
        // The block holds its own share of the record, so the record lives as long as the editor
        // may report. A test that replaces report_ must do so before open(): an editor opened
        // earlier keeps writing to the old record.
        ReviewEditAction action = [report = report_](const std::string& what, const std::shared_ptr<RLReview>& r) {
            report->actions.push_back(what);
            report->reviews.push_back(r);
        };
        // A null review means a new one, and a null trip means that saving uploads.
        auto editor = std::dynamic_pointer_cast<Editor>(shell::makeScreen(
            Editor::kClassName,
            {{"review", ui::Value(review)}, {"poi", ui::Value(poi)}, {"trip", ui::Value(trip)}, {"action", ui::Value(action)}}));
        // ASSERT cannot be used in a function that returns a value, so the failure is added by
        // hand and callers must check for null.
        if (!editor) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(editor);
        return editor;
    }
    // Puts the values in directly, without focus or touches, and replaces the text that was there.
    // The tests about leaving type and tap instead.
    static void fill(Editor& editor, const std::string& text, float rating) {
        editor.textView->setText(text);
        editor.ratingView->setRating(rating);
    }
    // A finger on the navigation bar's done (right) or back (left) button.
    static bool tapBarButton(Editor& editor, bool right) {
        auto item = right ? editor.navigationItem()->rightBarButtonItem() : editor.navigationItem()->leftBarButtonItem();
        // False also when the bar has no such item, so callers assert on the result before they
        // look at its effect.
        return item && ui::sim::tap(item->customView);
    }
    // Only the latest toast, or an empty string when none was shown.
    static std::string lastToast() {
        const auto& history = ui::Toast::history();
        return history.empty() ? "" : history.back()->text();
    }
    // Replaced for each case in tests that loop, so reports do not pile up across cases.
    std::shared_ptr<Report> report_ = std::make_shared<Report>();
};

TEST_F(ReviewEditorTest, ChecksRunInOrderAndTheLengthCountsUtf16Units) {
    signIn(7);
    // One editor serves the whole table; text, rating and point are overwritten for each case.
    auto editor = open(nullptr, point());
    ASSERT_TRUE(editor);
    struct Case {
        std::string text;
        float rating;
        bool withPOI;
        // No value means that every check passes.
        std::optional<Editor::Check> failed;
    };
    const std::string han = "好";  // one UTF-16 unit, three bytes
    // The limits are inclusive: 20 and 500 characters pass, 19 and 501 fail. Cases with several
    // faults fix the order, length before rating before point: 19 characters with no stars and no
    // point must report TooShort.
    const Case cases[] = {
        {std::string(19, 'a'), 4, true, Editor::Check::TooShort},
        {std::string(20, 'a'), 4, true, std::nullopt},
        {std::string(500, 'a'), 4, true, std::nullopt},
        {std::string(501, 'a'), 4, true, Editor::Check::TooLong},
        {[&] { std::string s; for (int i = 0; i < 20; ++i) s += han; return s; }(), 4, true, std::nullopt},
        {"   " + std::string(17, 'a'), 4, true, std::nullopt},  // spaces count for the limits
        {std::string(19, 'a'), 0, false, Editor::Check::TooShort},  // length before rating and point
        {std::string(30, 'a'), 0, false, Editor::Check::Rating},
        {std::string(30, 'a'), 0.5, false, Editor::Check::POI},  // half a star is a rating
        {std::string(30, 'a'), 0.5, true, std::nullopt},
    };
    for (const auto& c : cases) {
        fill(*editor, c.text, c.rating);
        editor->poi = c.withPOI ? point() : nullptr;
        EXPECT_EQ(editor->firstFailedCheck(), c.failed) << c.text.size() << " bytes, rating " << c.rating;
    }
    // The values are localization keys, which the editor shows translated.
    const std::pair<Editor::Check, const char*> messages[] = {{Editor::Check::TooShort, "UPDATE_TIP_CONTENT_SMALL"},
                                                              {Editor::Check::TooLong, "UPDATE_TIP_CONTENT_MAX"},
                                                              {Editor::Check::Rating, "PLEASE_SELECT_TIP_RATING"},
                                                              {Editor::Check::POI, "PLEASE_SELECT_TIP_POI"}};
    for (const auto& [check, key] : messages) EXPECT_STREQ(Editor::messageOf(check), key);
    // The last case left text, rating and point in order, so the missing user is the only thing
    // that can fail now.
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
    EXPECT_EQ(editor->firstFailedCheck(), Editor::Check::SignIn);
}

TEST_F(ReviewEditorTest, AFailedCheckToastsAndSendsNothing) {
    signIn(7);
    auto editor = open(nullptr, point());
    ASSERT_TRUE(editor);
    // Rating and point are fine here, so the toast must be about the length.
    fill(*editor, std::string(19, 'a'), 4);
    ASSERT_TRUE(tapBarButton(*editor, true));
    EXPECT_EQ(lastToast(), core::localized("UPDATE_TIP_CONTENT_SMALL"));
    fill(*editor, std::string(501, 'a'), 4);
    ASSERT_TRUE(tapBarButton(*editor, true));
    EXPECT_EQ(lastToast(), core::localized("UPDATE_TIP_CONTENT_MAX"));
    // 40 characters pass both limits, which lets the rating check be reached.
    fill(*editor, std::string(40, 'a'), 0);
    ASSERT_TRUE(tapBarButton(*editor, true));
    EXPECT_EQ(lastToast(), core::localized("PLEASE_SELECT_TIP_RATING"));
    // The review object must not be made before the checks have passed; a failed save leaves the
    // editor as it was.
    EXPECT_FALSE(editor->review);
    EXPECT_EQ(api.requestCount("/tips/add/"), 0u);
    EXPECT_TRUE(report_->actions.empty());
    EXPECT_EQ(nav->topViewController(), editor);
}

TEST_F(ReviewEditorTest, AnUntouchedEditorHasNothingToSave) {
    signIn(7);
    auto editor = open(nullptr, point());
    ASSERT_TRUE(editor);
    // Stars and point are given, so only the text is lacking.
    editor->ratingView->setRating(5);
    EXPECT_TRUE(editor->textView->text().empty()) << "the placeholder is not the text";
    // The hint is a label of its own. Were it part of the text, its characters would count toward
    // the length and could be saved as a review.
    EXPECT_FALSE(editor->placeholderLabel->isHidden());
    EXPECT_EQ(editor->placeholderLabel->text(), core::localized("RLREVIE_ADD_CONTENT"));
    ASSERT_TRUE(tapBarButton(*editor, true));
    EXPECT_EQ(lastToast(), core::localized("UPDATE_TIP_CONTENT_SMALL"));
}

TEST_F(ReviewEditorTest, SignedOutSavingShowsTheSignInScreen) {
    // No signIn() before this: with valid text, stars and point, the missing user is the only
    // obstacle. It is met with a screen and not with a toast.
    auto editor = open(nullptr, point());
    ASSERT_TRUE(editor);
    fill(*editor, std::string(40, 'a'), 4);
    ASSERT_TRUE(tapBarButton(*editor, true));
    auto presented = editor->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(shell::classNameOf(presented), "OstraUserLoginController");
    // Asking for the sign-in does not create a review on the side.
    EXPECT_FALSE(editor->review);
}

TEST_F(ReviewEditorTest, WithoutATripTheReviewIsUploadedAndReportedAfterTheAnswer) {
    signIn(7);
    // The delay leaves time to see that no report is made while the upload is under way.
    api.on("POST", "/tips/add/", Reply::json({{"id", 8801}}).after(0.2));
    auto editor = open(nullptr, point());
    ASSERT_TRUE(editor);
    // The spaces and the line break around the text go away on saving, although the length check
    // counts spaces.
    fill(*editor, "  " + std::string(30, 'b') + "\n", 3.5);
    ASSERT_TRUE(tapBarButton(*editor, true));
    rltest::drain();
    EXPECT_TRUE(report_->actions.empty()) << "nothing before the answer";
    waitForRequests("/tips/add/", 1);
    ASSERT_TRUE(rltest::runUntil([&] { return !report_->actions.empty(); }, 10, "the report"));
    EXPECT_EQ(report_->actions, std::vector<std::string>{"add"});
    // Safe to read because the wait above ended with a report, and a review is recorded with each
    // one.
    auto saved = report_->reviews.front();
    EXPECT_EQ(saved->text, std::string(30, 'b')) << "trimmed on save";
    EXPECT_FLOAT_EQ(saved->rating, 3.5f);
    // The id in the answer becomes the review's remote id.
    EXPECT_EQ(saved->remoteId, 8801u);
    // The request itself is checked too, since the trimmed text has to reach the server and not
    // only the local review.
    const auto sent = api.requestsTo("/tips/add/").front();
    std::string content;
    for (const auto& [name, value] : sent.formFields)
        if (name == "content") content = value;
    EXPECT_EQ(content, std::string(30, 'b'));
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("THANKS_ADDING_TIP_POINT"));
}

TEST_F(ReviewEditorTest, AFailedUploadKeepsTheEditorOpen) {
    signIn(7);
    // A review that exists already goes to the update path, not to the one for adding.
    api.on("POST", "/tips/update/", Reply::withStatus(500));
    auto review = RLReview::createWithData(reviewJson(55, 7));
    auto editor = open(review, point());
    ASSERT_TRUE(editor);
    // The editor opens with the review's own text, and an existing review can be removed.
    EXPECT_EQ(editor->textView->text(), "A fine cellar under the arcades.");
    EXPECT_FALSE(editor->removeButton->isHidden());
    fill(*editor, std::string(25, 'c'), 2);
    ASSERT_TRUE(tapBarButton(*editor, true));
    // Read right after the tap: the mark is set when sending starts, before the server has seen
    // anything.
    EXPECT_TRUE(review->syncing) << "sending";
    waitForRequests("/tips/update/", 1);
    // The server has the request; its refusal reaches the editor a moment later.
    ASSERT_TRUE(rltest::runUntil([&] { return !review->syncing; }, 10, "the refusal answered: saving again retries"));
    EXPECT_TRUE(report_->actions.empty());
    // Neither a report nor a pop follows the refusal, so what was typed is still there for another
    // try.
    EXPECT_EQ(settledTop(), editor);
}

TEST_F(ReviewEditorTest, OnTheCurrentTripNothingIsSentAndTheNamingSheetComesFirst) {
    signIn(7);
    auto trip = std::make_shared<OstraTrip>();
    // The trip is both the current one and the one given to the editor; in this setup the review
    // is kept in the trip.
    OstraModel::sharedInstance()->setCurrentTripInfo(trip);
    auto editor = open(nullptr, point(), trip);
    ASSERT_TRUE(editor);
    fill(*editor, std::string(30, 'd'), 4);
    ASSERT_TRUE(tapBarButton(*editor, true));
    rltest::drain();
    EXPECT_TRUE(report_->actions.empty()) << "the sheet first";
    EXPECT_TRUE(trip->tips.empty());
    // Stands for the OK of the naming sheet. Until then the trip must stay without the review, as
    // checked just above.
    editor->mgrPopupOK();
    rltest::drain();
    // Nothing is sent now, so the trip is marked for a later upload instead.
    EXPECT_TRUE(trip->shouldUpload);
    ASSERT_EQ(report_->actions, std::vector<std::string>{"add"}) << "reported at once";
    ASSERT_EQ(trip->tips.size(), 1u);
    // The trip holds the same object that was reported, so a later change to one is seen in the
    // other.
    EXPECT_EQ(trip->tips.front(), report_->reviews.front());
    EXPECT_EQ(api.requestCount("/tips/add/"), 0u);
}

TEST_F(ReviewEditorTest, LeavingReportsCancelOnlyForANewReviewWithAPoint) {
    struct Case {
        bool existing, withPOI;
        std::vector<std::string> actions;
    };
    // Only a new review with a point reports "cancel". An existing review was not given up, and
    // without a point there is nothing to name in the report.
    const Case cases[] = {{false, true, {"cancel"}}, {true, true, {}}, {false, false, {}}};
    for (const auto& c : cases) {
        // Must come before open(), which copies the pointer into the block.
        report_ = std::make_shared<Report>();
        auto poi = c.withPOI ? point() : nullptr;
        auto editor = open(c.existing ? RLReview::createWithData(reviewJson(3, 7)) : nullptr, poi);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(tapBarButton(*editor, false));
        rltest::advance(1);
        EXPECT_EQ(report_->actions, c.actions) << c.existing << c.withPOI;
        if (!c.actions.empty()) {
            // The review that comes with "cancel" carries the point it was meant for and no text.
            EXPECT_EQ(report_->reviews.front()->poi, poi);
            EXPECT_FALSE(report_->reviews.front()->text);
        }
    }
}

// Back, or a back swipe, asks before it throws away what was typed or
// starred; untouched, or as it opened, the editor leaves at once.
TEST_F(ReviewEditorTest, LeavingWithTypedTextOrStarsAsksFirst) {
    signIn(7);
    struct Case {
        const char* what;
        bool existing;
        std::string typed;  // "": nothing typed
        bool starred;       // a finger on the fourth star
        bool swipe;         // a back swipe from the left edge, else the back button
        bool asks;
    };
    // What counts is a change since opening, not whether the editor holds text: the own review is
    // full of text and still closes without a question while untouched.
    const Case cases[] = {
        {"new, untouched, back", false, "", false, false, false},
        {"new, untouched, swipe", false, "", false, true, false},
        {"new, typed, back", false, "Cold beer and a warm stew.", false, false, true},
        {"new, starred, back", false, "", true, false, true},
        {"new, typed, swipe", false, "Cold beer and a warm stew.", false, true, true},
        {"own review as it was, swipe", true, "", false, true, false},
        {"own review with more typed, back", true, " And the band was good.", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report_ = std::make_shared<Report>();
        auto editor = open(c.existing ? RLReview::createWithData(reviewJson(55, 7)) : nullptr, point());
        ASSERT_TRUE(editor);
        // Lets the push finish and lays the window out, so that the touches below land on views in
        // their final places.
        rltest::advance(1);
        window->layoutIfNeeded();
        if (!c.typed.empty()) {
            // The tap gives the text view the focus before the typing, as a finger would.
            ASSERT_TRUE(ui::sim::tap(editor->textView));
            ASSERT_TRUE(editor->textView->insertText(c.typed));
        }
        const auto stars = editor->ratingView->bounds();
        if (c.starred) {
            // 0.7 of the width lies in the fourth of five equal parts, which runs from 0.6 to 0.8.
            ASSERT_TRUE(ui::sim::tap(editor->ratingView, ui::Point{stars.width() * 0.7, stars.height() / 2}));
        }
        // Taken before leaving, to prove that the question itself alters neither text nor stars.
        const std::string shown = editor->textView->text();
        const float rating = editor->ratingView->rating();
        // Counted relative to now, so an alert still showing from before does not upset the check.
        const size_t alertsBefore = ui::AlertView::visibleAlerts().size();
        if (c.swipe) {
            // From the screen's left edge, beside the text.
            const ui::Point from{4, 240};
            // 260 points to the right, starting 4 points from the edge.
            ASSERT_TRUE(ui::sim::pan(editor->view(), from, {from.x + 260, from.y}));
        } else {
            ASSERT_TRUE(tapBarButton(*editor, false));
        }
        rltest::advance(1);
        rltest::drain();
        if (!c.asks) {
            EXPECT_EQ(ui::AlertView::visibleAlerts().size(), alertsBefore);
            EXPECT_NE(nav->topViewController(), editor) << "left at once";
            continue;
        }
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), alertsBefore + 1) << "the question";
        auto question = alerts.back();
        EXPECT_FALSE(question->title.has_value());
        EXPECT_EQ(question->message.value_or(""), core::localized("REVIEW_LEAVE_PROMPT"));
        // The alert's cancel button is the one that discards.
        EXPECT_EQ(question->buttonTitleAtIndex(question->cancelButtonIndex), core::localized("GIVEUP"));
        EXPECT_EQ(nav->topViewController(), editor) << "nothing left yet";
        EXPECT_EQ(editor->textView->text(), shown);
        EXPECT_FLOAT_EQ(editor->ratingView->rating(), rating);
        ASSERT_TRUE(question->tapButtonWithTitle(core::localized("GIVEUP")));
        rltest::advance(1);
        rltest::drain();
        EXPECT_NE(nav->topViewController(), editor) << "discarding leaves";
        // Discarding reports just what plain leaving does: "cancel" for a new review, nothing for
        // an existing one.
        EXPECT_EQ(report_->actions, c.existing ? std::vector<std::string>{} : std::vector<std::string>{"cancel"});
    }
    // A swipe that starts on the first star sets the stars: it neither
    // clears them nor leaves.
    report_ = std::make_shared<Report>();
    // A fresh editor, since those of the cases above have been left.
    auto editor = open(nullptr, point());
    ASSERT_TRUE(editor);
    rltest::advance(1);
    window->layoutIfNeeded();
    const auto stars = editor->ratingView->bounds();
    // Starts 4 points into the stars and ends 2 points before their right edge, so the last
    // position means five stars. It runs the same way as a back swipe, so the stars must win the
    // gesture.
    ASSERT_TRUE(ui::sim::pan(editor->ratingView, {4, stars.height() / 2}, {stars.width() - 2, stars.height() / 2}));
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_FLOAT_EQ(editor->ratingView->rating(), 5.0f);
    EXPECT_TRUE(report_->actions.empty());
}

// "Save" in the question saves as OK does, and then leaves.
TEST_F(ReviewEditorTest, SaveInTheLeavingQuestionSavesTheTypedReview) {
    signIn(7);
    // Review 55 exists, so saving from the question uses the update path and reports "edit".
    api.on("POST", "/tips/update/", Reply::json({{"id", 55}}));
    auto review = RLReview::createWithData(reviewJson(55, 7));
    auto editor = open(review, point());
    ASSERT_TRUE(editor);
    rltest::advance(1);
    window->layoutIfNeeded();
    ASSERT_TRUE(ui::sim::tap(editor->textView));
    // Added to the text that is already there; an unchanged review would close without asking.
    ASSERT_TRUE(editor->textView->insertText(" Book ahead on Fridays."));
    ASSERT_TRUE(tapBarButton(*editor, false));
    // Handles the tap so that the alert is up before it is looked for.
    rltest::drain();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    ASSERT_TRUE(alerts.back()->tapButtonWithTitle(core::localized("SAVE")));
    waitForRequests("/tips/update/", 1);
    ASSERT_TRUE(rltest::runUntil([&] { return !report_->actions.empty(); }, 10, "the report"));
    EXPECT_EQ(report_->actions, std::vector<std::string>{"edit"});
    // Checked by containment, because the original sentence stays in the text beside the new one.
    EXPECT_TRUE(core::contains(review->text.value_or(""), "Book ahead on Fridays.")) << review->text.value_or("");
    // Unlike a save that fails, this one must also close the editor.
    EXPECT_NE(settledTop(), editor);
}

// From a place page by its "Write a review": saved without stars, the
// editor says so beside the stars and keeps every word; the first star
// takes the note away. Back then asks about the review, in a review's words.
TEST_F(ReviewEditorTest, WithoutStarsSaveSaysWhereTheStarsAreAndBackAsksAboutTheReview) {
    signIn(7);
    struct Case {
        const char* what;
        std::string typed;
        const char* toast;  // the first failed check's
    };
    // The second text breaks two rules at once. The toast names only the first, the length, yet
    // the note beside the stars has to appear in both cases.
    const Case cases[] = {
        {"long enough", "The hall is huge and the trains leave on time.", "PLEASE_SELECT_TIP_RATING"},
        {"too short as well", "Big hall.", "UPDATE_TIP_CONTENT_SMALL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = openPage(poiDetailJson(0, 0, 0, 0));
        ASSERT_TRUE(page);
        // The button for writing a review sits in the page's first row.
        auto info = std::dynamic_pointer_cast<RLDestinationPOIInfoViewCell>(
            page->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(info);
        ASSERT_TRUE(ui::sim::tap(info->writeReviewButton));
        // Opened by the page itself rather than by open(), so report_ is not attached here; the
        // test looks at toasts, alerts and requests.
        auto editor = std::dynamic_pointer_cast<Editor>(settledTop());
        ASSERT_TRUE(editor);
        window->layoutIfNeeded();
        ASSERT_TRUE(ui::sim::tap(editor->textView));
        ASSERT_TRUE(editor->textView->insertText(c.typed));
        ASSERT_TRUE(tapBarButton(*editor, true));
        rltest::advance(1);
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_EQ(lastToast(), core::localized(c.toast));
        EXPECT_EQ(nav->topViewController(), editor) << "nothing left";
        EXPECT_EQ(editor->textView->text(), c.typed) << "every word kept";
        EXPECT_EQ(api.requestCount("/tips/add/"), 0u);

        // The note stays where the stars are, whole and clear of them.
        auto note = editor->starsNote;
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isHidden());
        // The note is a child of the editor's view and not of the rating view, so its frame has to
        // be compared with the stars by conversion.
        EXPECT_EQ(note->superview(), editor->view());
        EXPECT_EQ(note->text(), core::localized("REVIEW_TAP_STARS"));
        // Both rectangles are converted with nullptr as the target, which puts them in the same
        // coordinates and lets them be compared with each other.
        const ui::Rect shown = note->convertRectToView(note->bounds(), nullptr);
        const ui::Rect stars = editor->ratingView->convertRectToView(editor->ratingView->bounds(), nullptr);
        EXPECT_GE(shown.x(), stars.maxX()) << "beside the stars, not over them";
        EXPECT_LE(shown.maxX(), window->bounds().width());
        // This and the next check together mean that the two overlap in height: the note begins
        // above the stars' lower edge and ends below their upper edge.
        EXPECT_LT(shown.y(), stars.maxY());
        EXPECT_GT(shown.maxY(), stars.y()) << "on the stars' line";
        // The height the text needs at the width it got, with half a point allowed for rounding. A
        // larger need would mean that lines are cut off.
        EXPECT_LE(note->sizeThatFits({shown.width(), 1000}).height, shown.height() + 0.5) << "not cut";

        // The fourth star: the note goes, the words stay.
        const auto starBounds = editor->ratingView->bounds();
        ASSERT_TRUE(ui::sim::tap(editor->ratingView, ui::Point{starBounds.width() * 0.7, starBounds.height() / 2}));
        EXPECT_GT(editor->ratingView->rating(), 0);
        // The rating itself hides the note; no second save is needed.
        EXPECT_TRUE(note->isHidden());
        EXPECT_EQ(editor->textView->text(), c.typed);

        const size_t alertsBefore = ui::AlertView::visibleAlerts().size();
        ASSERT_TRUE(tapBarButton(*editor, false));
        rltest::advance(1);
        rltest::drain();
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), alertsBefore + 1) << "the question";
        EXPECT_EQ(alerts.back()->message.value_or(""), core::localized("REVIEW_LEAVE_PROMPT"));
        // Also fails if both keys were ever given the same wording, which the check above would
        // not notice.
        EXPECT_NE(alerts.back()->message.value_or(""), core::localized("SAVE_SETTING_OR_NOT"));
        ASSERT_TRUE(alerts.back()->tapButtonWithTitle(core::localized("GIVEUP")));
        EXPECT_EQ(settledTop(), page) << "discarded, back on the page";
        // Takes the place page away as well, so the next case opens its own.
        pop();
    }
}

TEST_F(ReviewEditorTest, RemovingAsksFirstThenReportsRemove) {
    signIn(7);
    api.on("DELETE", "/tips/55/delete/", Reply::json({{"ok", true}}));
    auto review = RLReview::createWithData(reviewJson(55, 7));
    auto editor = open(review, point());
    ASSERT_TRUE(editor);
    // The tap only brings up the question; the request waits for the confirmation below.
    ASSERT_TRUE(ui::sim::tap(editor->removeButton));
    rltest::drain();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    ASSERT_TRUE(alerts.back()->tapButtonWithTitle(core::localized("CONFIRM")));
    waitForRequests("/tips/55/delete/", 1);
    ASSERT_TRUE(rltest::runUntil([&] { return !report_->actions.empty(); }, 10, "the report"));
    EXPECT_EQ(report_->actions, std::vector<std::string>{"remove"});
    // The report hands back the object that was given to the editor, so the receiver can find it
    // in its own list.
    EXPECT_EQ(report_->reviews.front(), review);
}

TEST_F(ReviewEditorTest, TheRowShowsThePointOrAsksForOne) {
    // Opened without a user: showing and choosing a point does not need one.
    auto editor = open(nullptr, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->poiLabel->text(), core::localized("RLREVIE_ADD_POI"));
    EXPECT_TRUE(editor->poiImage->isHidden());
    EXPECT_TRUE(editor->removeButton->isHidden());
    // Called directly, as the screen for choosing a point would report its choice.
    editor->didSelectPOI(point());
    EXPECT_EQ(editor->poiLabel->text(), "Kornhauskeller");
    // The icon shows when the bundle has the category's grey icon, 10 points before the name.
    if (!editor->poiImage->isHidden()) {
        EXPECT_DOUBLE_EQ(editor->poiImage->frame().maxX() + 10, editor->poiLabel->frame().x());
    } else {
        // Without an icon the name moves to the place where the icon would start, leaving no gap.
        EXPECT_DOUBLE_EQ(editor->poiLabel->frame().x(), editor->poiImage->frame().x());
    }
    EXPECT_FALSE(editor->ratingView->emptySelectedImage() == nullptr) << "the stars are drawn";
}

}  // namespace
}  // namespace placetest
