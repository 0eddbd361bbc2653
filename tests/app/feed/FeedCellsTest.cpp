// The feed rows in a host feed list: the kind per type, the header user,
// measuring, the card's spacing and comment block, follow and time, likes,
// sign-in prompts, the screens the taps open and their analytics labels,
// and the story row.
#include "app/feed/OstraCommentsViewController.h"
#include "app/feed/RLUserStory.h"
#include "app/shell/RLWebViewController.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedtest {
namespace {

// Fixture for rows shown in a real feed table. Tests build items with itemOf(), put them in with
// host() and read the cells back with cellAt(); an item's index in the list is its row.
class FeedCells : public FeedTest {
protected:
    // The last label reported under the feed event (empty when none).
    static std::string lastFeedLabel() {
        auto events = outside::Analytics::events(RLFeedCell::kFeedEvent);
        // An event reported without a label also gives an empty string, so a check against a real
        // label fails in both cases.
        return events.empty() ? std::string() : events.back().label.value_or("");
    }
    // Waits for the navigation to settle and gives null when the top screen is of another class,
    // which is why callers assert the result first.
    std::shared_ptr<KeptScreen> pushedKept() { return std::dynamic_pointer_cast<KeptScreen>(settledTop()); }
};

// The class is checked twice: as the choice made from the data alone, and as the cell the table
// really shows for it.
TEST_F(FeedCells, EachTypeHasItsKindOfRow) {
    const std::pair<RLFeedItemType, const char*> kinds[] = {
        {RLFeedItemType::UserWaypoint, RLFeedWaypointCell::kClassName},
        {RLFeedItemType::RecommendedWaypoint, RLFeedPinWaypointCell::kClassName},
        {RLFeedItemType::TalentStory, RLFeedPinUserCell::kClassName},
        {RLFeedItemType::NearbyWaypoint, RLFeedNearbyWaypointCell::kClassName},
        {static_cast<RLFeedItemType>(9), RLFeedCell::kClassName},
    };
    std::vector<std::shared_ptr<RLFeedItem>> items;
    for (const auto& [type, name] : kinds) {
        EXPECT_EQ(RLFeedCell::cellClassWithData(*itemOf(Point{}, type)), name);
        items.push_back(itemOf(Point{}, type));
    }
    auto feed = host(items);
    for (int row = 0; row < 5; ++row) {
        auto cell = cellAt(feed, row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->className(), kinds[row].second);
    }
    EXPECT_TRUE(feed->table->reports().empty());
}

TEST_F(FeedCells, AUsersWaypointShowsItsWaypointsUser) {
    auto item = itemOf({1, "Note", 100}, RLFeedItemType::UserWaypoint);
    // The item is given a different user from the one in its waypoint, to see which of them wins.
    item->user = OstraUserInfo::userInfoFromDict(userJson(55, "Someone else"));
    auto feed = host({item});
    auto cell = cellAt<RLFeedWaypointCell>(feed, 0);
    ASSERT_TRUE(cell);
    // The very same object is expected, not an equal copy. A later change of the relation is then
    // seen through the item and through the waypoint alike.
    EXPECT_EQ(item->user, item->waypoint->userInfo);
    EXPECT_EQ(cell->userNameLabel->text(), "Mia");
    EXPECT_TRUE(cell->moreFeedsButton->isHidden()) << "one waypoint of the user";
    // The place in the description stands out in the accent colour.
    EXPECT_EQ(cell->descriptionLabel->text(), core::format(core::localized("FEED_USER_DESCRIPTION"), "Kyoto"));
    // Stays false when no run holds just the place name, so the check fails for a missing run as
    // well as for a wrong colour.
    bool accent = false;
    for (const auto& run : cell->descriptionLabel->attributedText())
        if (run.text == "Kyoto") accent = run.color == gfx::RGB(74, 189, 204);
    EXPECT_TRUE(accent);
}

TEST_F(FeedCells, TheHeightIsTheFittingHeightPlusOneAndStaysCached) {
    auto item = itemOf({1, "A note of a few words", 100, 3, 2, 1});
    auto feed = host({item});
    auto shown = cellAt(feed, 0);
    ASSERT_TRUE(shown);
    // Measured again on a cell of its own: the content's fitting height.
    auto cell = ui::Nib::loadObject<RLFeedNearbyWaypointCell>(RLFeedNearbyWaypointCell::kClassName);
    ASSERT_TRUE(cell);
    cell->setData(item);
    cell->updateUIHeight();
    const double fitting = cell->fittingHeightForWidth(feed->table->bounds().width());
    // The cached value is one point more than the content needs, and the table uses the cached
    // value as the row's height.
    EXPECT_EQ(item->cachedRowHeight, fitting + 1);
    // The card is the lowest part of the row; below it comes only the fixed bottom spacing.
    EXPECT_EQ(fitting, cell->waypointContainerView->frame().maxY() + RLFeedCell::kBottomSpacing);
    EXPECT_EQ(shown->frame().height(), item->cachedRowHeight);

    // Kept: a longer note changes nothing until the cache is cleared.
    const double kept = item->cachedRowHeight;
    item->waypoint->note = std::string(400, 'x');
    // The cached height is returned without looking at the content, so code that changes an item
    // already measured must also clear its cache.
    EXPECT_EQ(RLFeedCell::heightWithData(item, feed->table), kept);
    // Zero means not yet measured, and the next call measures again.
    item->cachedRowHeight = 0;
    EXPECT_GT(RLFeedCell::heightWithData(item, feed->table), kept);
}

// A missing part must take its spacing with it, or the card would show empty bands.
TEST_F(FeedCells, TheCardLeavesOutTheSpacesOfWhatItLacks) {
    struct Case {
        const char* what;
        Point point;
        double photo, top, bottom;
        bool separator;
    };
    // A point lists its id, note, photo height, total comments and comments held. The top space
    // needs both a photo and a note, as it separates the two. The bottom space and the separator
    // appear as soon as there is a note or a comment.
    const Case cases[] = {
        {"photo and text", {1, "Text", 100}, 100, 11, 11, true},
        {"photo only", {2, "", 100}, 100, 0, 0, false},
        {"text only", {3, "Text", 0}, 0, 0, 11, true},
        {"comments only", {4, "", 0, 2, 2}, 0, 0, 11, true},
        {"nothing", {5, "", 0}, 0, 0, 0, false},
    };
    std::vector<std::shared_ptr<RLFeedItem>> items;
    for (const auto& c : cases) items.push_back(itemOf(c.point));
    auto feed = host(items);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        auto cell = cellAt(feed, static_cast<int>(i));
        ASSERT_TRUE(cell);
        auto card = cell->waypointContainerView;
        EXPECT_EQ(card->photoHeightConstraint->constant(), c.photo);
        EXPECT_EQ(card->noteTopSpacingConstraint->constant(), c.top);
        EXPECT_EQ(card->noteBottomSpacingConstraint->constant(), c.bottom);
        EXPECT_EQ(card->actionSeparator->isHidden(), !c.separator);
        // The frames follow the constants.
        EXPECT_EQ(card->photoImageView->frame().height(), c.photo);
        // For a photo and text the note starts at 100 + 11 = 111; with text only it starts at 0.
        EXPECT_EQ(card->noteLabel->frame().y(), c.photo + c.top);
        // When the note is empty and both spaces are zero, the comment block moves up to the
        // photo's bottom edge.
        EXPECT_EQ(card->commentContainerView->frame().y(), card->noteLabel->frame().maxY() + c.bottom);
        // The action bar ends exactly at the card's bottom edge, so the card's height covers all
        // the parts above it.
        EXPECT_EQ(card->actionContainerView->frame().maxY(), card->frame().height());
    }
}

// The block has three fixed lines. The first two hold comments, and the third becomes the
// all-comments line when the total is larger than what these lines can show.
TEST_F(FeedCells, TheCommentBlockShowsTheLatestCommentsAndTheTotal) {
    struct Case {
        const char* what;
        int latest, total;
        std::vector<bool> shown;  // the three lines
        std::string lastLine;     // the all-comments text, when shown
    };
    const std::string all10 = "All 10 comments";
    const std::string all5 = "All 5 comments";
    // With three comments held of ten, the third line gives way to the all-comments text, so two
    // comments are shown. With one held of five, the second line is hidden and the third still
    // carries the total.
    const Case cases[] = {
        {"none", 0, 0, {false, false, false}, ""},
        {"two of two", 2, 2, {true, true, false}, ""},
        {"three of ten", 3, 10, {true, true, true}, all10},
        {"none of five", 0, 5, {false, false, true}, all5},
        {"one of five", 1, 5, {true, false, true}, all5},
    };
    std::vector<std::shared_ptr<RLFeedItem>> items;
    // The point takes the total before the number held, the reverse of the order in the table
    // above.
    for (const auto& c : cases) items.push_back(itemOf({1, "Note", 0, c.total, c.latest}));
    auto feed = host(items);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        auto cell = cellAt(feed, static_cast<int>(i));
        ASSERT_TRUE(cell);
        auto block = cell->waypointContainerView->commentContainerView;
        ASSERT_EQ(block->commentButtons.size(), 3u);
        std::shared_ptr<RLWaypointCommentButton> lastShown;
        for (size_t line = 0; line < 3; ++line) {
            EXPECT_EQ(!block->commentButtons[line]->isHidden(), c.shown[line]) << "line " << line + 1;
            if (c.shown[line]) {
                // Shown lines follow each other from the top.
                EXPECT_EQ(block->commentButtons[line]->frame().y(), lastShown ? lastShown->frame().maxY() : 0);
                lastShown = block->commentButtons[line];
            }
        }
        // Without any line the block must collapse to zero height, or the card would keep a gap.
        // The checks after this need a last line, so the case ends here.
        if (!lastShown) {
            EXPECT_TRUE(block->isHidden());
            EXPECT_EQ(block->heightConstraint->constant(), 0);
            continue;
        }
        EXPECT_FALSE(block->isHidden());
        // The height runs to the bottom of the last visible line plus 11 points of space,
        // whichever line that is.
        EXPECT_EQ(block->heightConstraint->constant(), lastShown->frame().maxY() + 11);
        EXPECT_EQ(block->frame().height(), block->heightConstraint->constant());
        // The first line can be checked as a comment only when it is visible and does not carry
        // the all-comments text. Name and comment are separate runs, so that only the name is
        // grey.
        if (c.shown[0] && !block->commentButtons[0]->showsAllComments()) {
            const auto& runs = block->commentButtons[0]->commentLabel->attributedText();
            ASSERT_EQ(runs.size(), 2u);
            EXPECT_EQ(runs[0].text, "Ren: ") << "the name, in grey";
            EXPECT_EQ(runs[0].color, gfx::RGB(153, 153, 153));
            EXPECT_EQ(runs[1].text, "Comment 1");
        }
        if (!c.lastLine.empty()) {
            EXPECT_TRUE(block->commentButtons[2]->showsAllComments());
            EXPECT_EQ(block->commentButtons[2]->commentLabel->text(), c.lastLine);
        }
    }
}

TEST_F(FeedCells, TheFollowButtonOrTheTimeByTypeAndRelation) {
    struct Case {
        RLFeedItemType type;
        int relation;
        bool follow;
        const char* title;
    };
    // A relation of 1 brings the follow button, but not on a nearby row, which keeps the time
    // whatever the relation. Relations 2 and 4 show the time as well. The title is read only in
    // the cases that follow, so null is fine in the others.
    const Case cases[] = {
        {RLFeedItemType::UserWaypoint, 1, true, "FOLLOW"},
        {RLFeedItemType::RecommendedWaypoint, 1, true, "FOLLOW"},
        {RLFeedItemType::NearbyWaypoint, 1, false, nullptr},
        {RLFeedItemType::UserWaypoint, 2, false, nullptr},
        {RLFeedItemType::UserWaypoint, 4, false, nullptr},
    };
    std::vector<std::shared_ptr<RLFeedItem>> items;
    for (const auto& c : cases) {
        auto item = itemOf({1, "Note", 0}, c.type);
        // The relation is set before hosting because the cell picks its button when it is filled
        // with the item.
        item->waypoint->userInfo->setRelation(c.relation);
        items.push_back(item);
    }
    auto feed = host(items);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto cell = cellAt(feed, static_cast<int>(i));
        ASSERT_TRUE(cell);
        // The two buttons exclude each other: exactly one of them is visible in each row.
        EXPECT_EQ(cell->relationButton->isHidden(), !cases[i].follow);
        EXPECT_EQ(cell->timeButton->isHidden(), cases[i].follow);
        if (cases[i].follow) {
            EXPECT_EQ(cell->relationButton->currentTitle().value_or(""), core::localized(cases[i].title));
        } else {
            EXPECT_FALSE(cell->timeButton->currentTitle().value_or("").empty()) << "the time";
        }
    }
}

TEST_F(FeedCells, AFollowedUserKeepsTheButtonInPlaceOfTheTime) {
    // Signed in first, since a tap without an account opens the sign-in screen and sends nothing.
    signIn();
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    auto item = itemOf({1, "Note", 0}, RLFeedItemType::UserWaypoint);
    auto feed = host({item});
    auto cell = cellAt(feed, 0);
    ASSERT_TRUE(ui::sim::tap(cell->relationButton));
    // The flag is set by the tap itself, before any answer. It is kept in the item, so it survives
    // the cell being filled again.
    EXPECT_TRUE(item->showRelationButton);
    // The relation becomes 2, which on a freshly shown row would bring the time in place of the
    // button. The flag is what holds the button there.
    ASSERT_TRUE(rltest::runUntil([&] { return item->user->relation() == 2; }));
    EXPECT_EQ(api.lastRequest().formValue("user_id"), "7");
    EXPECT_EQ(cell->relationButton->currentTitle().value_or(""), core::localized("FOLLOWED"));
    // Drawn again: still the button, now "followed".
    feed->table->reloadData();
    feed->table->layoutIfNeeded();
    // After the reload the row may be shown by another cell, so the old pointer must not be used
    // for the checks.
    cell = cellAt(feed, 0);
    EXPECT_FALSE(cell->relationButton->isHidden());
    EXPECT_TRUE(cell->timeButton->isHidden());
    EXPECT_EQ(cell->relationButton->currentTitle().value_or(""), core::localized("FOLLOWED"));
}

// The button changes before the server answers, so a refusal has to undo both the button and the
// count in the waypoint.
TEST_F(FeedCells, ALikeFlipsAtOnceAndARefusedOneIsPutBack) {
    signIn();
    api.on("POST", "/recommendations/add/", Reply::json({{"prompt", "No"}, {"error_code", 40011}}, 500));
    // The last value is the number of likes: 5 at first, 6 right after the tap and 5 again once
    // the request is refused.
    auto item = itemOf({1, "Note", 100, 0, 0, 5});
    auto feed = host({item});
    auto card = cellAt(feed, 0)->waypointContainerView;
    EXPECT_FALSE(card->likeButton->isSelected());
    EXPECT_EQ(card->likeButton->currentTitle().value_or(""), "5");
    ASSERT_TRUE(ui::sim::tap(card->likeButton));
    EXPECT_TRUE(card->likeButton->isSelected()) << "at once";
    EXPECT_EQ(card->likeButton->currentTitle().value_or(""), "6");
    // Only the refusal turns the selection off again, so this wait also shows that the answer was
    // handled.
    ASSERT_TRUE(rltest::runUntil([&] { return !card->likeButton->isSelected(); }, 10, "the refusal"));
    EXPECT_EQ(card->likeButton->currentTitle().value_or(""), "5");
    // The model is checked besides the title, since a row drawn later takes its number from the
    // waypoint.
    EXPECT_EQ(item->waypoint->likeCount(), 5);
    EXPECT_EQ(api.lastRequest().formValue("type"), "1");
}

TEST_F(FeedCells, SignedOutLikesAndFollowsAskToSignIn) {
    auto item = itemOf({1, "Note", 100}, RLFeedItemType::UserWaypoint);
    auto feed = host({item});
    auto cell = cellAt(feed, 0);
    // Both buttons sit in the same row and must lead to the same prompt, so one loop covers them.
    for (const auto& button : {cell->waypointContainerView->likeButton, cell->relationButton}) {
        ASSERT_TRUE(ui::sim::tap(button));
        rltest::advance(1);
        // The sign-in screen is presented over the feed, not pushed, so it is looked for on the
        // feed itself and not at the top of the navigation.
        auto login = std::dynamic_pointer_cast<FakeScreen<40>>(feed->presentedViewController());
        EXPECT_TRUE(login) << "the sign-in screen";
        (void)feed->dismissViewControllerAnimated(false);
        // The first prompt has to be gone completely, or the second button would seem to work
        // because of it.
        rltest::advance(1);
    }
    EXPECT_EQ(api.requestCount(), 1u) << "only the feed's page";
    // Neither tap may leave a trace in the items: no button held in place and no like counted.
    EXPECT_FALSE(item->showRelationButton);
    EXPECT_EQ(item->waypoint->likeCount(), 0);
}

// One long walk through the taps of three rows. After each pushed screen the feed is popped back
// to and given time to settle, and the cells are fetched again before the next tap.
TEST_F(FeedCells, TapsOpenTheirScreensAndReportTheirLabels) {
    auto user = itemOf({1, "Note", 100}, RLFeedItemType::UserWaypoint);
    // A count above one is what makes the more button visible, which a later step taps.
    user->waypointCount = 3;
    auto pin = itemOf({2, "Note", 100}, RLFeedItemType::RecommendedWaypoint);
    auto nearby = itemOf({3, "Note", 100});
    auto feed = host({user, pin, nearby});

    // The header's user: the profile.
    auto cell = cellAt<RLFeedWaypointCell>(feed, 0);
    // A point in the header that is not on the description; it leads to the profile.
    ASSERT_TRUE(ui::sim::tap(cell->userContainerView, ui::Point(30, 30)));
    auto profile = pushedKept();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->object<OstraUserInfo>("userInfo"), user->user);
    EXPECT_EQ(lastFeedLabel(), "个人页面点击量");
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(1);

    // The description: the waypoint's place (here its position).
    cell = cellAt<RLFeedWaypointCell>(feed, 0);
    EXPECT_NE(cell->descriptionLabel->text().find("Kyoto"), std::string::npos);
    // The same container as in the profile step, but hit in the middle of the description: the
    // point decides between the profile and the map.
    ASSERT_TRUE(ui::sim::tap(cell->userContainerView, cell->descriptionLabel->frame().center()));
    auto place = pushedKept();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->className(), "FakeScreen44") << "the one-location map";
    EXPECT_EQ(lastFeedLabel(), "目的地点击量");
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(1);

    // The more button selects the row: the trip page at the waypoint.
    cell = cellAt<RLFeedWaypointCell>(feed, 0);
    ASSERT_FALSE(cell->moreFeedsButton->isHidden());
    ASSERT_TRUE(ui::sim::tap(cell->moreFeedsButton));
    auto trip = pushedKept();
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->number<uint64_t>("tripId"), 42u);
    // The trip page gets the waypoint object itself, so it can scroll to the place the row was
    // about.
    EXPECT_EQ(trip->object<OstraWaypoint>("waypointScrollTo"), user->waypoint);
    auto labels = outside::Analytics::events(RLFeedCell::kFeedEvent);
    // Guards the index below: with fewer than two events, size() - 2 would wrap around to a huge
    // unsigned number.
    ASSERT_GE(labels.size(), 2u);
    // The button selects the row first and then reports its own label, so one tap leaves two
    // events in this order.
    EXPECT_EQ(labels[labels.size() - 2].label, "达人用户Feed点击量");
    EXPECT_EQ(labels.back().label, "更多动态点击量");
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(1);

    // Selecting rows: the trip page and the kind's label.
    const std::pair<int, const char*> selections[] = {{1, "漫光旅行推荐Feed点击量"}, {2, "达人用户Feed点击量"}};
    for (const auto& [row, label] : selections) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(rltest::tapRow(feed->table, ui::IndexPath::forRow(row, 0)));
        auto page = pushedKept();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->number<uint64_t>("tripId"), 42u);
        EXPECT_EQ(lastFeedLabel(), label);
        (void)nav->popViewControllerAnimated(false);
        rltest::advance(1);
    }
    // Selecting a recommended row reports a second event under its own name besides the feed
    // label. That row was selected once, so there is exactly one.
    EXPECT_EQ(outside::Analytics::events(RLFeedPinWaypointCell::kPinLabel).size(), 1u) << "the recommended row's event";

    // The comment button: the waypoint's comments screen, at its top.
    cell = cellAt<RLFeedWaypointCell>(feed, 0);
    ASSERT_TRUE(ui::sim::tap(cell->waypointContainerView->commentButton));
    auto comments = std::dynamic_pointer_cast<OstraCommentsViewController>(settledTop());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->waypoint(), user->waypoint);
    // Opened from the comment button, the screen must neither jump to the last comment nor start
    // at the comments.
    EXPECT_FALSE(comments->scrollToBottom);
    EXPECT_FALSE(comments->showCommentsAtBegining);
}

TEST_F(FeedCells, AStoryRowShowsItsStoryAndOpensItsPage) {
    Json comments = Json::array({commentJson(1, "Lovely"), commentJson(2, "When do we go?")});
    auto item = std::make_shared<RLFeedItem>();
    // A story item has a user and a story but no waypoint, so the row must fill its header and
    // card without one.
    item->type = RLFeedItemType::TalentStory;
    item->user = OstraUserInfo::userInfoFromDict(userJson(8, "Lin"));
    item->story = RLUserStory::createWitJSON({{"talent_id", 5},
                                             {"talent_title", "Night markets"},
                                             {"talent_feed_content", "Where to eat after dark."},
                                             {"talent_banner", unreachableImage("s.jpg")},
                                             {"talent_url", std::string(rltest::kNoServer) + "/stories/5"},
                                             {"date_added", 1401696000},
                                             {"comments", 12},
                                             {"comments_content", comments}});
    auto feed = host({item});
    auto cell = cellAt<RLFeedPinUserCell>(feed, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->userNameLabel->text(), "Lin");
    // The story's title takes the place in the description that a waypoint row gives to its
    // location.
    EXPECT_NE(cell->descriptionLabel->text().find("Night markets"), std::string::npos);
    auto story = cell->storyView;
    EXPECT_EQ(story->photoHeightConstraint->constant(), RLFeedCellStoryView::kCoverHeight);
    EXPECT_EQ(story->noteLabel->text(), "Where to eat after dark.");
    // Stories cannot be liked from the feed; only the comment button remains, with the total as
    // its title.
    EXPECT_TRUE(story->likeButton->isHidden());
    EXPECT_EQ(story->commentButton->currentTitle().value_or(""), "12");
    EXPECT_EQ(story->commentContainerView->commentButtons[2]->commentLabel->text(),
              "All 12 comments");
    // Measured as shown: the cover counts.
    EXPECT_EQ(item->cachedRowHeight, cell->frame().height());

    ASSERT_TRUE(rltest::tapRow(feed->table, ui::IndexPath::forRow(0, 0)));
    auto browser = std::dynamic_pointer_cast<RLWebViewController>(settledTop());
    ASSERT_TRUE(browser);
    // A story row opens the story's own address in the web screen, where the other rows open the
    // trip page.
    EXPECT_EQ(browser->url(), std::string(rltest::kNoServer) + "/stories/5");
    EXPECT_EQ(lastFeedLabel(), RLFeedPinUserCell::kStoryLabel);
    // The same text serves twice: as the label of the feed event and as the name of a separate
    // event, reported once for one tap.
    EXPECT_EQ(outside::Analytics::events(RLFeedPinUserCell::kStoryLabel).size(), 1u);
}

}  // namespace
}  // namespace feedtest
