/*
 * Drives a pull-to-refresh header with simulated drags on a 320 by 480 scroll view and checks its
 * state, labels, insets and the text it stores. The scroll view reports to HeaderOwner, which
 * passes scrolls and releases on to the header; the header calls back into the same object to ask
 * whether a load is running and to request one. A requested load lasts until a test clears
 * `loading` and then calls pulRefreshScrollViewDataSourceDidFinishedLoading, so most tests follow
 * the path pull, clear, finish.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/PULRefreshTableHeaderView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/TimeZone.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/TableView.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Owner of the header: forwards the list's scroll callbacks and answers as
// the refresh bases do. It notes the header's state after every scroll
// event of a drag.
class HeaderOwner : public ui::ScrollViewDelegate, public PULRefreshTableHeaderDelegate {
public:
    // The header is told first, so the state noted afterwards is its reaction to this very event.
    // Scrolls outside a drag, such as a plain setContentOffset, are passed on but not noted.
    void scrollViewDidScroll(ui::ScrollView& s) override {
        header->pulRefreshScrollViewDidScroll(s);
        if (s.isDragging()) statesWhileDragging.push_back(header->state());
    }
    void scrollViewDidEndDragging(ui::ScrollView& s, bool) override { header->pulRefreshScrollViewDidEndDragging(s); }

    void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView&) override {
        // `loading` stays true until a test clears it, so a later release finds a load still in
        // progress.
        ++triggers;
        loading = true;
    }
    bool pulRefreshTableHeaderDataSourceIsLoading(PULRefreshTableHeaderView&) override { return loading; }
    // False stands for an owner that does not offer a date at all. That differs from offering one
    // and returning nullopt: the first leaves the line empty, the second shows "Not updated yet".
    bool respondsToLastUpdated() const override { return answersDate; }
    std::optional<core::Date> pulRefreshTableHeaderDataSourceLastUpdated(PULRefreshTableHeaderView&) override {
        return lastUpdated;
    }

    // Has to be set before the owner becomes the list's delegate, because both scroll callbacks
    // dereference it without a check.
    std::shared_ptr<PULRefreshTableHeaderView> header;
    int triggers = 0;
    bool loading = false;
    bool answersDate = true;
    std::optional<core::Date> lastUpdated;
    std::vector<PULRefreshState> statesWhileDragging;
};

class RefreshHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected label texts are English, so the language is fixed before the header is
        // created.
        core::setPreferredLanguages({"en"});
        table->setContentSize({320, 1000});
        // With y at -480 and a height of 480, the header's bottom edge lies on the list's top
        // edge, so it comes into view when the content is pulled down.
        owner->header = PULRefreshTableHeaderView::create({0, -480, 320, 480});
        owner->header->delegate = owner;
        table->addSubview(owner->header);
        table->setDelegate(owner);
    }
    // A finger pulling the list down from its top by `distance` points and letting go.
    void pull(double distance) {
        // Starting from 0 makes `distance` the exact pull past the top: pull(70) ends at offset
        // -70.
        table->setContentOffset({0, 0});
        table->drag({0, distance});
    }

    // Declared first, so the temporary home exists before the views are built and outlives them on
    // teardown.
    rltest::TempHome home;
    std::shared_ptr<ui::ScrollView> table = ui::ScrollView::create({0, 0, 320, 480});
    std::shared_ptr<HeaderOwner> owner = std::make_shared<HeaderOwner>();
};

// The two limits differ at exactly 55 points. Releasing at 55.0 already refreshes, but the header
// turns to Pulling during the drag only beyond that, so the 55.0 row expects a trigger without a
// turn and the 55.1 row expects both.
TEST_F(RefreshHeaderTest, ReleasingAtTheThresholdRefreshesAndJustShortDoesNot) {
    struct Case {
        double pull;
        int triggers;
        PULRefreshState endState;
        double topInset;
        bool turnedWhileDragging;
    };
    const Case cases[] = {
        {54.9, 0, PULRefreshState::Normal, 0, false},
        {55.0, 1, PULRefreshState::Loading, 50, false},
        {55.1, 1, PULRefreshState::Loading, 50, true},
        {120, 1, PULRefreshState::Loading, 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pull);
        // The cases share one fixture. A case that refreshed leaves `loading` true, the state at
        // Loading and a top inset of 50, which would spoil the next row.
        owner->triggers = 0;
        owner->loading = false;
        owner->statesWhileDragging.clear();
        owner->header->setState(PULRefreshState::Normal);
        table->setContentInset({0, 0, 0, 0});

        pull(c.pull);
        EXPECT_EQ(owner->triggers, c.triggers);
        EXPECT_EQ(owner->header->state(), c.endState);
        EXPECT_DOUBLE_EQ(table->contentInset().top, c.topInset);
        ASSERT_FALSE(owner->statesWhileDragging.empty());
        // Looks at the first scroll event of the drag, before the release can change the state to
        // Loading.
        EXPECT_EQ(owner->statesWhileDragging.front() == PULRefreshState::Pulling, c.turnedWhileDragging);
        EXPECT_EQ(owner->header->statusLabel()->text(), c.triggers ? "Loading..." : "Pull down to refresh");
        table->finishDecelerating();
    }
}

// During a load the top inset follows the offset, held between 0 and 50: -200 gives 50, -20 gives
// 20 and 35 gives 0. The bottom inset belongs to someone else and has to stay at 44 throughout.
TEST_F(RefreshHeaderTest, LoadingKeepsTheTopInsetWithinItsRangeAndNeverLosesTheBottomInset) {
    table->setContentInset({0, 0, 44, 0});  // a load-more footer's height
    pull(70);
    ASSERT_EQ(owner->header->state(), PULRefreshState::Loading);
    EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{50, 0, 44, 0}));

    struct Case {
        double offset;
        double top;
    };
    for (const Case& c : {Case{-200, 50}, Case{-50, 50}, Case{-20, 20}, Case{0, 0}, Case{35, 0}}) {
        SCOPED_TRACE(c.offset);
        // Setting the offset is enough to reach the header, since the list reports the scroll to
        // its delegate, which forwards it.
        table->setContentOffset({0, c.offset});
        EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{c.top, 0, 44, 0}));
    }

    owner->loading = false;
    // The last offset, 35, already brought the top inset to 0, so what the finish call has to
    // preserve here is the bottom 44.
    owner->header->pulRefreshScrollViewDataSourceDidFinishedLoading(*table);
    EXPECT_EQ(owner->header->state(), PULRefreshState::Normal);
    EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{0, 0, 44, 0}));
}

TEST_F(RefreshHeaderTest, ASecondReleaseWhileLoadingDoesNotRefreshAgain) {
    pull(80);
    ASSERT_EQ(owner->triggers, 1);
    table->finishDecelerating();
    // 90 points is well past the threshold, so only the running load can hold back a second
    // trigger.
    pull(90);
    EXPECT_EQ(owner->triggers, 1);
    EXPECT_EQ(owner->header->state(), PULRefreshState::Loading);
}

TEST_F(RefreshHeaderTest, DraggingBackAboveTheThresholdDisarmsTheHeader) {
    pull(70);  // armed and released: loading
    owner->loading = false;
    owner->header->pulRefreshScrollViewDataSourceDidFinishedLoading(*table);
    table->finishDecelerating();

    // Arms the header directly, without a finger, so that the drag below tests nothing but the way
    // back to Normal.
    owner->header->setState(PULRefreshState::Pulling);
    table->setContentOffset({0, -60});
    table->drag({0, -30});  // the finger moves back up to -30 and lets go there
    EXPECT_EQ(owner->header->state(), PULRefreshState::Normal);
    // The one trigger comes from the first pull; the release at -30 is short of 55 and adds none.
    EXPECT_EQ(owner->triggers, 1);
    EXPECT_TRUE(owner->header->arrowImage()->transform.isIdentity());
}

TEST_F(RefreshHeaderTest, ManualTriggerLoadsWithoutTouchingTheInset) {
    // No drag or release takes place, so the top inset stays at 0 instead of the 50 that a
    // released pull leaves.
    owner->header->manualTrigger();
    EXPECT_EQ(owner->triggers, 1);
    EXPECT_EQ(owner->header->state(), PULRefreshState::Loading);
    EXPECT_TRUE(owner->header->arrowImage()->hidden);
    EXPECT_TRUE(owner->header->activityView()->isAnimating());
    EXPECT_EQ(table->contentInset().top, 0);
}

TEST_F(RefreshHeaderTest, TheLastUpdateLineFollowsTheDelegateAndShowingItWritesNothing) {
    // The line shows local time, so the zone is fixed to keep the expected text the same on any
    // machine.
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    auto defaults = core::UserDefaults::standardUserDefaults();
    struct Case {
        bool answers;
        std::optional<core::Date> date;
        std::string shown;
    };
    // 2024-03-05 00:30 UTC is 08:30 in Shanghai.
    const Case cases[] = {
        {true, core::Date(1709598600), "Last updated: 24-03-05 08:30"},
        {true, std::nullopt, "Not updated yet"},
        {false, core::Date(1709598600), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        owner->answersDate = c.answers;
        owner->lastUpdated = c.date;
        owner->header->refreshLastUpdatedDate();
        EXPECT_EQ(owner->header->lastUpdatedLabel()->text(), c.shown);
        // Back to Normal shows the line again; still nothing written.
        owner->header->setState(PULRefreshState::Pulling);
        owner->header->setState(PULRefreshState::Normal);
        // nullopt means the key is absent, which is stricter than finding an empty text.
        EXPECT_EQ(defaults->stringForKey(kPULRefreshLastRefreshKey), std::nullopt);
    }
}

TEST_F(RefreshHeaderTest, TheShownLineIsWrittenOnlyWhenALoadBroughtData) {
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    auto defaults = core::UserDefaults::standardUserDefaults();
    owner->lastUpdated = core::Date(1709598600);
    pull(70);
    owner->loading = false;
    owner->header->pulRefreshScrollViewDataSourceDidFinishedLoading(*table, RLRefreshResult::NoData);
    EXPECT_EQ(defaults->stringForKey(kPULRefreshLastRefreshKey), std::nullopt) << "a failed load writes nothing";

    table->finishDecelerating();
    pull(70);
    // One hour later moves the shown time from 08:30 to 09:30. The date changes after the pull and
    // the test does not call refreshLastUpdatedDate, so the finish call itself has to ask the
    // delegate again.
    owner->lastUpdated = core::Date(1709598600 + 3600);
    owner->loading = false;
    owner->header->pulRefreshScrollViewDataSourceDidFinishedLoading(*table, RLRefreshResult::Loaded);
    EXPECT_EQ(owner->header->lastUpdatedLabel()->text(), "Last updated: 24-03-05 09:30");
    EXPECT_EQ(defaults->stringForKey(kPULRefreshLastRefreshKey), "Last updated: 24-03-05 09:30");
}

TEST_F(RefreshHeaderTest, WithoutADelegateNothingIsAskedAndNothingBreaks) {
    auto header = PULRefreshTableHeaderView::create({0, -480, 320, 480});
    auto list = ui::ScrollView::create({0, 0, 320, 480});
    list->setContentSize({320, 1000});
    list->setContentOffset({0, -100});
    // This list has no delegate to forward its events, so the test calls the header's handlers
    // itself. An offset of -100 is past the threshold, and the header goes to Loading even with
    // nobody to ask for data.
    header->pulRefreshScrollViewDidEndDragging(*list);
    EXPECT_EQ(header->state(), PULRefreshState::Loading);
    header->pulRefreshScrollViewDidScroll(*list);
    EXPECT_EQ(list->contentInset().top, 50);
    header->refreshLastUpdatedDate();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "");
}

TEST_F(RefreshHeaderTest, PartsSitAtTheBottomOfTheHeaderAndFollowItsWidth) {
    auto header = owner->header;
    // The lower label ends at 459.5 + 20 = 479.5, half a point above the header's bottom edge at
    // 480.
    EXPECT_EQ(header->statusLabel()->frame(), (ui::Rect{0, 442.5, 320, 20}));
    EXPECT_EQ(header->lastUpdatedLabel()->frame(), (ui::Rect{0, 459.5, 320, 20}));
    EXPECT_EQ(header->arrowImage()->frame(), (ui::Rect{80, 447.5, 14, 10}));
    ASSERT_NE(header->arrowImage()->contents, nullptr);

    header->setFrame({0, -480, 768, 480});
    // The test lays the parts out again itself after the frame change, then expects the label to
    // span the new width and the arrow to move.
    header->layoutUI();
    EXPECT_EQ(header->statusLabel()->frame().size.width, 768);
    EXPECT_EQ(header->arrowImage()->frame(), (ui::Rect{307, 447.5, 14, 10}));
    EXPECT_EQ(header->activityView()->frame(), (ui::Rect{307, 445, 12, 12}));

    // No width or no height at all: still laid out, never a crash.
    for (ui::Rect r : {ui::Rect{0, 0, 0, 0}, ui::Rect{0, 0, NAN, NAN}}) {
        auto empty = PULRefreshTableHeaderView::create(r);
        empty->layoutUI();
        // A NaN width would spread through any arithmetic done on it, so a finite x shows that the
        // layout catches it before placing the arrow.
        EXPECT_TRUE(std::isfinite(empty->arrowImage()->frame().origin.x));
    }
}

}  // namespace
