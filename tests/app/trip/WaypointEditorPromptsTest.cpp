// The waypoint editor's prompts: the one-time no-date hint of a library
// photo, the question while the map still waits for the first position,
// and the delayed-share note after a save without a usable network.
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

using namespace wptest;

namespace {

class WaypointEditorPromptsTest : public WaypointEditorTest {};

TEST_F(WaypointEditorPromptsTest, APhotoWithoutARecordedTimeShowsTheHintOnce) {
    auto w = storedText("");
    w->setType(OstraWaypointType::Photo);
    w->setImage(photo());
    w->setIncludesEXIFDate(false);
    addToTrip(w);
    open(w);
    ASSERT_TRUE(editor->noDateInfoCover);
    EXPECT_EQ(editor->noDateInfoCover->superview(), editor->view());
    EXPECT_TRUE(w->includesEXIFDate()) << "marked at once, so the hint shows once";
    // Four dim panes leave the date row (15..160, 111..135) clear.
    const auto& parts = editor->noDateInfoCover->subviews();
    ASSERT_GE(parts.size(), 7u);
    EXPECT_EQ(parts[2]->frame(), ui::Rect(0, 111, 15, 24));
    EXPECT_EQ(parts[3]->frame(), ui::Rect(160, 111, 160, 24));
    auto close = std::dynamic_pointer_cast<ui::Button>(parts.back());
    ASSERT_TRUE(close);
    ASSERT_TRUE(ui::sim::tap(close));
    EXPECT_FALSE(editor->noDateInfoCover->superview());

    nav->popViewControllerAnimated(false);
    open(w);
    EXPECT_FALSE(editor->noDateInfoCover) << "the second time no hint";
}

TEST_F(WaypointEditorPromptsTest, DoneBeforeTheFirstPositionAsksAndAddConfirmSavesWithoutOne) {
    open(nullptr);  // a new text following the device, which has no fix
    ASSERT_FALSE(editor->map->isLocated);
    editor->textView->setText("Somewhere");
    ASSERT_TRUE(tapDone());
    auto ask = lastAlert();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->message.value_or(""), core::localized("NOT_LOCATED_YET"));
    ASSERT_TRUE(ask->tapButtonWithTitle(core::localized("WAIT_LOCATE")));
    rltest::drain();
    EXPECT_TRUE(trip->points.empty()) << "waiting saves nothing";
    ASSERT_TRUE(tapDone());
    ASSERT_TRUE(lastAlert()->tapButtonWithTitle(core::localized("ADD_CONFIRM")));
    rltest::drain();
    ASSERT_EQ(trip->points.size(), 1u);
    EXPECT_FALSE(geo::CoordinateIsValid(trip->points[0]->coordinate()));
}

TEST_F(WaypointEditorPromptsTest, ASharedSaveOffWifiOnAWifiOnlyTripExplainsTheDelay) {
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaOther);
    trip->wifiOnly = true;
    trip->setConnectToSina(true);
    open(nullptr);
    ASSERT_TRUE(editor->sinaButton->isSelected());
    editor->map->setCoordinate({30, 120});
    editor->textView->setText("Shared later");
    ASSERT_TRUE(tapDone());
    rltest::advance(1);  // the editor has gone
    auto note = lastAlert();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->message.value_or(""), core::localized("PROMPT_WAYPOINT_SHARE_NO_WLAN"));
    ASSERT_TRUE(note->tapButtonWithTitle(core::localized("NO_MORE_PROMPT")));
    rltest::drain();
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey("NO_MORE_PROMPT_WAYPOINT_SHARE"));
}

}  // namespace
