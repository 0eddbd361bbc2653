// The trip page as a reader meets it by finger: a moment's long thread of
// comments in its popover, and the page after signing in from it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/model/OstraWaypoint.h"
#include "app/net/RLAuthService.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadSignInViewControllers.h"
#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadWaypointCommentsViewController.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTripTestSupport.h"

namespace {

using padtest::Reply;
using padtriptest::dayJson;
using padtriptest::tripJson;
using padtriptest::waypointJson;

// The handlers below spell out /trips/42/ in their paths, so this value and those strings have to
// change together.
constexpr uint64_t kReaderTripId = 42;
// More than the 50 comments one answer carries, so the thread comes in pages: 50 first, 14 left.
constexpr int kReaderThread = 64;

class TripPageReaderTest : public padtriptest::PadTripTest {
protected:
    // Trip 42: a photo moment with `comments` comments and one like, and a
    // text after it; `recommended` says whether the reader likes the trip.
    void serveTrip(int comments, const std::function<bool()>& recommended = [] { return false; }) {
        // recommended is called at each request, not when the handler is registered, so a page
        // that loads again after a sign-in gets the new state: 4 favourites and an empty heart
        // before, 5 and a filled one after.
        api.on("GET", "/trips/42/waypoints/", [comments, recommended](const rltest::RecordedRequest&) {
            Json json = tripJson(kReaderTripId, "summary", 500);
            const bool liked = recommended();
            json["recommended"] = liked;
            json["recommendations"] = liked ? 5 : 4;
            json["days"] = Json::array({dayJson(1, "2014-01-03",
                                                Json::array({waypointJson(1, 2000, 1000, "Lake at dawn", "Hangzhou", 1, comments),
                                                             waypointJson(2, 0, 0, "Tea with friends")}))});
            return Reply::json(json);
        });
        api.on("GET", "/trips/42/trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
    }
    std::shared_ptr<RLPadTripViewController> openPage() {
        startRoot();
        auto page = pad::makeScreen<RLPadTripViewController>();
        if (!page) {
            ADD_FAILURE() << "the trip page scene";
            return nullptr;
        }
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = kReaderTripId;
        page->setTrip(trip);
        push(page);
        // The trip is handed over with its id alone; an owner in userInfo therefore means that the
        // service's answer has been applied.
        if (!rltest::runUntil([&] { return page->trip->userInfo != nullptr; }, 10, "the trip")) return nullptr;
        settle();
        return page;
    }
    // The first moment's row, brought up from the bottom as a finger scrolls.
    std::shared_ptr<RLPadTripWaypointCell> momentRow(const std::shared_ptr<RLPadTripViewController>& page) {
        auto t = page->table();
        // Row 0 of a day is its date, so the first moment is row 1.
        const auto row = ui::IndexPath::forRow(1, 0);
        t->scrollToRowAtIndexPath(row, ui::TableViewScrollPosition::Bottom, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<RLPadTripWaypointCell>(t->cellForRowAtIndexPath(row));
    }
};

// Comments whose text needs two lines after a long name, the walk's thread.
Json readerThreadPage(int start, int count) {
    static const char* const kNames[] = {"lucia", "aslowtravelleralongtheoldroads", "mika", "noor"};
    static const char* const kTexts[] = {"We parked at the north vista point, it was packed by nine.",
                                         "Reply noor: The wind up there is something else.", "What a view!",
                                         "Is the bridge walkable from this side?"};
    Json list = Json::array();
    // The end is clipped to the thread: start 0 with count 50 gives ids 1 to 50, start 50 gives
    // ids 51 to 64, and a start of 64 or more gives an empty list. Text and name are both picked
    // by i % 4, so the long name goes with the "Reply noor" text each time.
    for (int i = start; i < std::min(start + count, kReaderThread); ++i)
        list.push_back({{"id", i + 1},
                        {"comment", kTexts[i % 4]},
                        {"date_added", 1388711100 + i * 60},
                        {"user", padtest::userJson(static_cast<uint64_t>(10 + i % 4), kNames[i % 4])}});
    return list;
}

// The "64" under a moment opens its thread above the button, pointing at
// it, inside the screen; every comment shows all its lines.
TEST_F(TripPageReaderTest, ALongThreadPointsAtItsButtonAndShowsEveryLine) {
    serveTrip(kReaderThread);
    api.on("GET", "/trips/42/waypoints/1/replies/", [](const rltest::RecordedRequest& request) {
        const int start = std::stoi(request.queryValue("start").value_or("0"));
        // One answer is capped at 50 whatever the page asks for, while comment_count keeps telling
        // the full 64.
        const int count = std::min(std::stoi(request.queryValue("count").value_or("50")), 50);
        return Reply::json({{"recommenders", Json::array({padtest::userJson(10, "lucia")})},
                            {"comments", readerThreadPage(start, count)},
                            {"recommender_count", 1},
                            {"comment_count", kReaderThread}});
    });
    signIn(1);
    auto page = openPage();
    ASSERT_TRUE(page);
    auto cell = momentRow(page);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->commentButton->currentTitle().value_or(""), std::to_string(kReaderThread));
    ASSERT_TRUE(ui::sim::tap(cell->commentButton));
    const auto shown = ui::PopoverController::visiblePopovers();
    ASSERT_EQ(shown.size(), 1u);
    auto comments = std::dynamic_pointer_cast<RLPadWaypointCommentsViewController>(shown.front()->contentViewController());
    ASSERT_TRUE(comments);
    ASSERT_TRUE(rltest::runUntil([&] { return comments->comments.size() == 50; }, 10, "the first page"));
    settle(0.5);
    // The input's keyboard would lift the box off its anchor, so it is sent away before the frames
    // are read.
    window->endEditing(true);
    settle(0.5);

    const auto screen = window->bounds();
    const auto box = shown.front()->presentedFrame();
    const auto button = cell->commentButton->convertRectToView(cell->commentButton->bounds(), nullptr);
    EXPECT_GE(box.minY(), screen.minY() + RLPadTripViewController::kPopoverEdge) << "off the screen's top edge";
    EXPECT_LE(box.maxY(), screen.maxY());
    EXPECT_TRUE(box.intersection(button).isEmpty()) << "the button tapped stays in sight";
    auto arrow = shown.front()->arrowView();
    ASSERT_TRUE(arrow);
    ASSERT_FALSE(arrow->frame().isEmpty()) << "an arrow";
    // The box stands above the button and its arrow points down, so the tip is the middle of the
    // arrow's lower edge. The button is grown by one point on each side to forgive rounding.
    const auto tip = ui::Point(arrow->frame().midX(), arrow->frame().maxY());
    EXPECT_TRUE(button.inset({-1, -1, -1, -1}).contains(tip)) << "tip at " << tip.x << "," << tip.y;
    // The input stays in the box.
    auto input = comments->growingTextView.lock();
    ASSERT_TRUE(input);
    EXPECT_TRUE(box.contains(input->convertRectToView(input->bounds(), nullptr).center()));

    // Down the thread: each row holds every line of its comment.
    auto table = comments->table();
    auto& measurer = gfx::TextMeasurer::current();
    int twoLines = 0;
    // The size is read again on each pass, so comments that arrive while the table scrolls are
    // checked as well. The comments are section 1 of the table.
    for (int row = 0; row < static_cast<int>(comments->comments.size()); ++row) {
        const auto path = ui::IndexPath::forRow(row, 1);
        table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        table->layoutIfNeeded();
        auto comment = std::dynamic_pointer_cast<RLPadWaypointCommentCell>(table->cellForRowAtIndexPath(path));
        ASSERT_TRUE(comment) << row;
        const auto label = comment->contentLabel->frame();
        const auto font = comment->contentLabel->font();
        // The text is measured at the label's own width and divided by the line height: 40 points
        // of text at a line height of 20 would be 2 lines, and the label must then be at least
        // 39.5 high. Rounding absorbs a measured height slightly off a whole number of lines.
        const double lines = std::round(
            measurer.sizeOfText(comment->contentLabel->text(), *font, {label.width(), 0}, gfx::LineBreakMode::WordWrap).height /
            font->lineHeight());
        if (lines >= 2) ++twoLines;
        EXPECT_GE(label.height() + 0.5, lines * font->lineHeight()) << "row " << row << ": a line is cut";
        EXPECT_LE(label.maxY(), comment->dateLabel->frame().minY()) << row;
        EXPECT_LE(comment->dateLabel->frame().maxY(), comment->bounds().height()) << row;
    }
    // Without a comment that wraps, the loop above would pass while proving nothing about cut
    // lines.
    EXPECT_GT(twoLines, 0) << "the thread has comments of two lines";
    shown.front()->dismissPopoverAnimated(false);
    page->hideCoverView();
    settle(0.5);
}

// Opened signed out, the trip's heart is empty; signed in from the page (its
// comment button asks for it), the heart reads the reader's own favourite.
TEST_F(TripPageReaderTest, SigningInFromThePageShowsTheReadersFavourite) {
    // Held by shared_ptr in both handlers, so the flag lives as long as they do, and atomic so
    // that a handler may set it on another thread than the one that reads it.
    auto signedIn = std::make_shared<std::atomic<bool>>(false);
    serveTrip(2, [signedIn] { return signedIn->load(); });
    api.on("POST", "/accounts/login/", [signedIn](const rltest::RecordedRequest&) {
        signedIn->store(true);
        return Reply::json(padtest::userJson(9, "demo", 5));
    });
    auto page = openPage();
    ASSERT_TRUE(page);
    auto like = page->likeButton.lock();
    ASSERT_TRUE(like);
    EXPECT_FALSE(like->isSelected());
    auto cell = momentRow(page);
    ASSERT_TRUE(cell);
    // Signed out, the tap asks for a sign-in instead of opening the thread, and the panel comes up
    // at the page's left.
    ASSERT_TRUE(ui::sim::tap(cell->commentButton));
    settle(0.5);
    // From here on this name hides the fixture's signIn() method.
    auto signIn = std::dynamic_pointer_cast<RLPadSignInViewController>(pad::topOf(page->leftPanelContentViewController.lock()));
    ASSERT_TRUE(signIn) << "the sign-in panel";
    // std::pair decays both literals to const char*, which gives the two elements the one type the
    // list needs although the strings differ in length.
    for (const auto& [field, text] : {std::pair{signIn->usernameTextField.lock(), "demo"},
                                      std::pair{signIn->passwordTextField.lock(), "roamlight"}}) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(ui::sim::tap(field));
        field->insertText(text);
    }
    ASSERT_TRUE(padtest::tapButton(signIn->view(), core::localized("SIGN_IN")));
    ASSERT_TRUE(rltest::runUntil([] { return RLAuthService::shared()->isSignedIn(); }, 10, "signed in"));
    // The 5 is served solely to requests answered after the login, so heart and count together
    // show that the page read the trip again.
    ASSERT_TRUE(rltest::runUntil([&] { return like->isSelected(); }, 10, "the reader's favourite heart"));
    EXPECT_EQ(like->currentTitle().value_or(""), "5");
    EXPECT_EQ(page->trip->recommenCount(), 5);
}

}  // namespace
