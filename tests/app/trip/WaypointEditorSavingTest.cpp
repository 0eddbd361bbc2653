// The waypoint editor's state and saving: what Done writes into an existing
// or a new waypoint, the moved test, the text checks, the privacy cycle, the
// album save across the naming sheet, removal on and off the server, and
// the share-link answers.
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

using namespace wptest;

namespace {

// The tests follow the editor from opening to Done: a stored waypoint is put into the trip, or
// open(nullptr) starts a new one, the editor's fields are changed, and Done writes them to the
// waypoint or adds a new point to the trip. Trip settings such as privacy, sharing and
// shouldUpload are set before open(), because the editor takes its starting state from them. A
// refused or postponed save leaves trip->points as it was, which is how the tests tell it from a
// finished one. Removal and share links also wait for a server answer, counted in
// deliveredAnswers.
class WaypointEditorSavingTest : public WaypointEditorTest {};

TEST_F(WaypointEditorSavingTest, UnchangedExistingWaypointKeepsPlaceAndSecondsAndIsUploadedAgain) {
    auto w = storedText();
    // Switched on beforehand so that the check after Done can show it was cleared.
    w->syncSina = true;
    addToTrip(w);
    open(w);
    ASSERT_TRUE(editor->map);
    ASSERT_TRUE(tapDone());
    EXPECT_FALSE(editorShown()) << "Done pops the editor";
    EXPECT_TRUE(editor->waypointSaved);
    // The narrow tolerance asks for the stored coordinate itself. A value read back from the map
    // is compared with 1e-5 in the tests below.
    EXPECT_NEAR(w->coordinate().latitude, 31.2304, 1e-9);
    EXPECT_NEAR(w->coordinate().longitude, 121.4737, 1e-9);
    EXPECT_EQ(w->city.value_or(""), "Shanghai");
    EXPECT_EQ(w->countryCode.value_or(""), "CN");
    ASSERT_TRUE(w->date);
    // The editor shows minutes only. A date rebuilt from what it shows would be 1699999980 and
    // lose 57 seconds, so an untouched date has to be left alone.
    EXPECT_EQ(w->date->timeIntervalSince1970(), 1700000037.0) << "the seconds stay";
    ASSERT_TRUE(w->lastModified);
    // Done stamps the waypoint even when nothing was edited, and a lastModified newer than the
    // last upload is what calls for another one.
    EXPECT_GT(w->lastModified->timeIntervalSince1970(), 1700000100.0);
    EXPECT_EQ(w->note.value_or(""), "Harbour walk");
    EXPECT_FALSE(w->syncSina) << "an existing waypoint starts with both share flags off";
    EXPECT_EQ(trip->points.size(), 1u);
}

TEST_F(WaypointEditorSavingTest, MovingThePinAThousandthOfADegreeClearsThePlaceNames) {
    struct Case {
        double moveBy;
        bool namesKept;
    };
    // The two values stand on either side of the limit of 0.001 degrees. Under it the pin counts
    // as not moved, so names and coordinate both stay; over it the names would describe the old
    // place and are dropped.
    for (const Case c : {Case{0.0009, true}, Case{0.0011, false}}) {
        SCOPED_TRACE(c.moveBy);
        // Each case needs a trip holding just its own waypoint, as the last one was already saved
        // by Done.
        trip->points.clear();
        auto w = storedText();
        addToTrip(w);
        open(w);
        editor->map->setCoordinate({31.2304 + c.moveBy, 121.4737});
        ASSERT_TRUE(tapDone());
        EXPECT_EQ(w->city.has_value(), c.namesKept);
        EXPECT_EQ(w->province.has_value(), c.namesKept);
        EXPECT_EQ(w->countryName.has_value(), c.namesKept);
        // The small move is not saved at all: the latitude stays 31.2304, not 31.2313. The
        // tolerance of 1e-5 is fine enough to tell the two apart.
        const double expected = c.namesKept ? 31.2304 : 31.2304 + c.moveBy;
        EXPECT_NEAR(w->coordinate().latitude, expected, 1e-5);
    }
}

TEST_F(WaypointEditorSavingTest, BlankTextIsRefusedAndAPhotoWithoutTextIsSavedEmpty) {
    open(nullptr);
    editor->textView->setText("  \n\n \t ");
    // A position is given so that Done gets as far as the text check and its alert is not the
    // question about a missing position.
    editor->map->setCoordinate({30.0, 120.0});
    ASSERT_TRUE(tapDone());
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), core::localized("ERROR_WAYPOINT_TEXT_EMPTY"));
    EXPECT_TRUE(editorShown()) << "the editor stays";
    EXPECT_TRUE(trip->points.empty()) << "nothing saved";
    // The alert is closed before the next Done, since lastAlert() would otherwise still find this
    // one.
    alert->tapButtonAtIndex(0);

    // The placeholder counts as no text too.
    editor->setWaypointText(std::nullopt);
    // The text view now holds the placeholder's words, so testing its text for blanks alone would
    // let them through as a note.
    ASSERT_TRUE(tapDone());
    EXPECT_TRUE(trip->points.empty());
    if (auto again = lastAlert()) again->tapButtonAtIndex(0);

    // Picture and flag are set together by hand, the state the photo editor leaves behind. The
    // same editor is still open, because both refusals kept it.
    editor->_waypointPhoto = photo();
    editor->hasPhoto = true;
    editor->setWaypointText(std::nullopt);
    ASSERT_TRUE(tapDone());
    ASSERT_EQ(trip->points.size(), 1u);
    // The fallback "?" tells a missing note from an empty one: the note has to be present and
    // empty.
    EXPECT_EQ(trip->points[0]->note.value_or("?"), "");
    EXPECT_TRUE(trip->points[0]->hasPhoto());
}

TEST_F(WaypointEditorSavingTest, RunsOfLineFeedsBecomeTwo) {
    open(nullptr);
    editor->map->setCoordinate({30.0, 120.0});
    editor->textView->setText("Morning\n\n\n\n\nswim ");
    // waypointText() does the shortening, five line feeds to two, and leaves the text view as
    // typed. Done stores the same result, including the blank after "swim".
    EXPECT_EQ(editor->waypointText(), "Morning\n\nswim ");
    ASSERT_TRUE(tapDone());
    ASSERT_EQ(trip->points.size(), 1u);
    EXPECT_EQ(trip->points[0]->note.value_or(""), "Morning\n\nswim ") << "blanks at the ends stay";
    EXPECT_EQ(trip->points[0]->type(), OstraWaypointType::Text);
    EXPECT_NEAR(trip->points[0]->coordinate().latitude, 30.0, 1e-5) << "the map's position";
}

TEST_F(WaypointEditorSavingTest, PrivacyCyclesFromTheTripsLevelUp) {
    struct Case {
        int tripPrivacy;
        int stored;
        std::vector<int> shown;  // the first value, then after each press
    };
    // After 2 the cycle returns to the trip's own level and not to 0: a trip at 1 gives 1, 2, 1,
    // while a trip at 0 gives 0, 1, 2, 0. A waypoint is thus never offered a level more open than
    // its trip.
    for (const Case& c : {Case{1, 1, {1, 2, 1}}, Case{0, 0, {0, 1, 2, 0}}}) {
        SCOPED_TRACE(c.tripPrivacy);
        trip->points.clear();
        trip->privacy = c.tripPrivacy;
        auto w = storedText();
        w->privacy = c.stored;
        addToTrip(w);
        open(w);
        EXPECT_TRUE(editor->privacyButton->isEnabled());
        std::vector<int> seen{editor->_waypointPrivacy};
        // Starts at 1 because the first value is the one shown before any press.
        for (size_t i = 1; i < c.shown.size(); ++i) {
            ASSERT_TRUE(ui::sim::tap(editor->privacyButton));
            seen.push_back(editor->_waypointPrivacy);
        }
        EXPECT_EQ(seen, c.shown);
        ASSERT_TRUE(tapDone());
        EXPECT_EQ(w->privacy, c.shown.back()) << "a pressed button writes the privacy";
    }
}

TEST_F(WaypointEditorSavingTest, PrivateTripDisablesThePrivacyButtonAndKeepsTheStoredValue) {
    // 2 is the highest level, so there is nothing to cycle to. The stored 0 is more open than the
    // trip, which makes the shown and the stored value differ.
    trip->privacy = 2;
    auto w = storedText();
    w->privacy = 0;
    addToTrip(w);
    open(w);
    EXPECT_EQ(editor->_waypointPrivacy, 2) << "shown as the trip's level";
    EXPECT_FALSE(editor->privacyButton->isEnabled());
    EXPECT_EQ(editor->privacyButton->titleForState(ui::ControlStateNormal).value_or(""),
              core::localized("TRIP_EDIT_PRIVACY_PRIVATE"));
    ASSERT_TRUE(tapDone());
    // Writing the shown level here would turn the stored 0 into 2 without the user having chosen
    // it.
    EXPECT_EQ(w->privacy, 0) << "never pressed: the stored value stays";
}

TEST_F(WaypointEditorSavingTest, CameraPhotoReachesTheAlbumOnceAcrossTheNamingSheet) {
    std::shared_ptr<RecordingScreen> sheet;
    // The recorder takes the naming sheet's place and keeps the two keys it was opened with. It
    // has to be registered before Done, which opens the sheet.
    registerRecorder<kNamingSheet>("RLTripEditCreateViewController", {"trip", "delegate"}, &sheet);
    trip->shouldUpload = false;  // a current trip not named yet
    // The album mark is set while the editor is being opened, as for a photo just taken with the
    // camera.
    open(nullptr, [](OstraWaypointEditingViewController& e) { e.needSavePhotoToAlbum = true; });
    editor->_waypointPhoto = photo();
    editor->hasPhoto = true;
    editor->photoMetadata = Json{{"{Exif}", {{"DateTimeOriginal", "2023:05:01 10:20:30"}}}};
    editor->map->setCoordinate({30.0, 120.0});
    editor->textView->setText("Bridge");
    ASSERT_TRUE(tapDone());
    ASSERT_TRUE(sheet) << "the naming sheet opens";
    EXPECT_EQ(sheet->keys["trip"].object<OstraTrip>(), trip);
    EXPECT_TRUE(trip->points.empty()) << "nothing saved before the trip has a name";
    // The photo goes to the album in the first pass, before the trip has a name, and in the
    // background, so the count is waited for. The second pass must then find the mark used up.
    ASSERT_TRUE(rltest::runUntil([] { return albumCount() == 1; }));

    // The sheet closes with OK: the second pass saves, the album gets nothing more.
    auto delegate = sheet->keys["delegate"].object<RLTripEditCreateViewControllerDelegate>();
    ASSERT_TRUE(delegate);
    // The sheet is taken down before its delegate hears OK, so the second pass can pop the editor
    // with nothing presented over it.
    editor->dismissViewControllerAnimated(false);
    rltest::drain();
    delegate->mgrPopupOK();
    EXPECT_TRUE(trip->shouldUpload);
    ASSERT_EQ(trip->points.size(), 1u);
    EXPECT_EQ(trip->points[0]->note.value_or(""), "Bridge");
    // A second album save would run in the background. Time is moved on, the global queue emptied
    // and the main loop drained, so that it would be counted by now.
    rltest::advance(1);
    core::waitGlobalIdle();
    rltest::drain();
    EXPECT_EQ(albumCount(), 1u);
}

TEST_F(WaypointEditorSavingTest, CancelledNamingSheetKeepsWhatWasTyped) {
    std::shared_ptr<RecordingScreen> sheet;
    registerRecorder<kNamingSheet>("RLTripEditCreateViewController", {"trip", "delegate"}, &sheet);
    trip->shouldUpload = false;
    open(nullptr);
    editor->map->setCoordinate({30.0, 120.0});
    editor->textView->setText("Kept");
    ASSERT_TRUE(tapDone());
    ASSERT_TRUE(sheet);
    // Cancel ends the save started by Done: no point is added, the text stays, and shouldUpload
    // remains false, so the trip still counts as not named.
    sheet->keys["delegate"].object<RLTripEditCreateViewControllerDelegate>()->mgrPopupCancel();
    EXPECT_TRUE(trip->points.empty());
    EXPECT_EQ(editor->textView->text(), "Kept");
    EXPECT_FALSE(trip->shouldUpload);
}

TEST_F(WaypointEditorSavingTest, AStayAboveTwoToTheThirtyFirstIsLinkedExactly) {
    auto w = storedText();
    addToTrip(w);
    auto stay = std::make_shared<OstraSleepInfo>();
    // The id is 2147495993. Held in a signed 32-bit integer it would turn into -2147471303 and
    // link to no stay, so the editor keeps it in 64 bits.
    stay->localTrackId = (uint64_t(1) << 31) + 12345;  // a local id past 2^31 - 1
    trip->sleeps.push_back(stay);
    open(w);
    stay->hotel = std::make_shared<OstraHotelInfo>();
    stay->hotel->type = 10;
    stay->hotel->name = "Lake Inn";
    stay->price = std::string("80");
    // Linking also copies the stay's price into its hotel's fee, so the price has to be set before
    // this call.
    editor->didLinkTo(stay);
    EXPECT_EQ(editor->_waypointLinkSleepId, int64_t((uint64_t(1) << 31) + 12345));
    EXPECT_EQ(stay->hotel->fee.value_or(""), "80");
    ASSERT_TRUE(tapDone());
    // The link reaches the waypoint only with Done; until then it is held in the editor.
    EXPECT_EQ(w->linkedSleepIdentifier, (uint64_t(1) << 31) + 12345);
    EXPECT_FALSE(w->poi() && w->poi()->type != 10) << "a hotel is kept as the stay, not as a place";
}

TEST_F(WaypointEditorSavingTest, PickedDateIsSavedInWholeMinutes) {
    auto w = storedText();
    addToTrip(w);
    open(w);
    // Set before the date is picked, because the label is written in this zone.
    editor->_waypointTimeZone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
    // The date sheet's answer, as its delegate hears it.
    struct Sheet : OstraDatePickerViewBase {
        Sheet() : OstraDatePickerViewBase({0, 0, 320, 400}) {}
        void setSelectTimeZoneName(const std::string&) override {}
        void doClickTimeZoneBtn() override {}
    } sheet;
    editor->datePickerViewPickDate(sheet, core::Date(1700003659.0));
    EXPECT_EQ(editor->dateLabel->text(), "2023-11-15 07:14");
    ASSERT_TRUE(tapDone());
    ASSERT_TRUE(w->date);
    // The 19 seconds over the minute are cut off: 1700003659 becomes 1700003640. A date that was
    // never picked keeps its seconds instead.
    EXPECT_EQ(w->date->timeIntervalSince1970(), 1700003640.0);
}

// ---- Removal --------------------------------------------------------------------

TEST_F(WaypointEditorSavingTest, NeverUploadedWaypointIsRemovedWithoutARequest) {
    auto w = storedText();
    addToTrip(w);
    open(w);
    // One of the two remove buttons shows, by the phone's height.
    ASSERT_TRUE(ui::sim::tap(editor->removeButton->isHidden() ? editor->removeButtonInIphon5 : editor->removeButton));
    auto confirm = lastAlert();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->message.value_or(""), core::localized("REMOVE_WAYPOINT_PROMPT"));
    ASSERT_TRUE(confirm->tapButtonWithTitle(core::localized("CONFIRM")));
    rltest::drain();
    EXPECT_TRUE(trip->points.empty());
    EXPECT_FALSE(editorShown());
    // Time is given for a late request to arrive, so that the count of zero means none was sent.
    rltest::advance(1);
    EXPECT_EQ(api.requestCount("/trips/77/delete_waypoint/"), 0u);
}

TEST_F(WaypointEditorSavingTest, UploadedWaypointRemovalFollowsTheServersAnswer) {
    struct Case {
        const char* name;
        Reply reply;
        bool removed;
        const char* alertMessage;
    };
    // The error code 40054 counts as success although the status is 404, because the waypoint is
    // gone from the server as wanted. Any other failure keeps both the waypoint and the editor, so
    // that nothing disappears here which the server still has.
    const std::vector<Case> cases{
        {"success", Reply::json({{"ok", true}}), true, nullptr},
        {"already deleted", Reply::json({{"error_code", 40054}, {"prompt", "gone"}}, 404), true, nullptr},
        {"refused with a prompt", Reply::json({{"error_code", 40003}, {"prompt", "Not yours"}}, 403), false,
         "Not yours"},
        {"malformed answer", Reply::text("<html>oops", "text/html", 500), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trip->points.clear();
        api.on("POST", "/trips/77/delete_waypoint/", c.reply);
        auto w = storedText();
        // A server id and a sync date make the waypoint an uploaded one, so its removal has to go
        // through the server first.
        w->remoteId = 4242;
        w->syncDate = core::Date(1700000100.0);
        addToTrip(w);
        open(w);
        // Both counters run on through all the cases, so each case compares with the values it
        // started from.
        const size_t before = api.requestCount("/trips/77/delete_waypoint/");
        const int answers = deliveredAnswers[OstraWaypointEditingViewController::kDeleteRequest];
        // Called directly, which passes over the question that the remove button asks first.
        editor->removeWaypoint();
        EXPECT_TRUE(indicatorShown()) << "the progress indicator while the server answers";
        // Waits for the answer to reach the editor. The request count rises earlier, when the
        // indicator may still be showing and the waypoint still be in the trip.
        ASSERT_TRUE(rltest::runUntil(
            [&] { return deliveredAnswers[OstraWaypointEditingViewController::kDeleteRequest] > answers; }));
        EXPECT_EQ(api.requestCount("/trips/77/delete_waypoint/"), before + 1);
        EXPECT_EQ(api.requestsTo("/trips/77/delete_waypoint/").back().formFields, (rltest::Pairs{{"id", "4242"}}));
        EXPECT_FALSE(indicatorShown());
        EXPECT_EQ(trip->points.empty(), c.removed);
        // The editor is popped on the main loop, so the loop is drained before asking whether it
        // still shows.
        rltest::drain();
        EXPECT_EQ(editorShown(), !c.removed);
        if (c.removed) {
            EXPECT_TRUE(trip->changedInServer);
        }
        auto alert = lastAlert();
        if (c.alertMessage) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message.value_or(""), c.alertMessage);
            alert->tapButtonAtIndex(0);
        } else {
            // The two removals and the malformed answer have no message of their own to match.
            // What must not appear is the server's prompt "gone", since that answer counts as a
            // success.
            EXPECT_FALSE(alert && alert->message == std::optional<std::string>("gone"));
        }
        rltest::advance(1);  // the popped editor is gone before the next one
    }
}

// ---- Share links ----------------------------------------------------------------

TEST_F(WaypointEditorSavingTest, ShareLinkAnswerTurnsOffAFlagWhoseNetworkIsNotLinked) {
    // Both switches are set before open(), as a new waypoint copies them only then.
    trip->setConnectToSina(true);
    trip->setConnectToTencent(true);
    open(nullptr);  // a new waypoint copies the trip's switches
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/check_sync/") >= 1; }));
    // The request being counted does not mean that its answer was applied, so the flag itself is
    // waited for.
    ASSERT_TRUE(rltest::runUntil([&] { return !editor->_waypointTencent; }));
    // The linked network keeps its flag, and each button follows its own flag.
    EXPECT_TRUE(editor->_waypointSina);
    EXPECT_TRUE(editor->sinaButton->isSelected());
    EXPECT_FALSE(editor->tencentButton->isSelected());
    EXPECT_FALSE(user->connectedTo("tencent"));
}

TEST_F(WaypointEditorSavingTest, MalformedShareLinkAnswerChangesNothing) {
    // The broken reply is registered before open(), which sends the request by itself.
    api.on("GET", "/accounts/check_sync/", Reply::text("[1,2", "application/json"));
    trip->setConnectToSina(true);
    trip->setConnectToTencent(true);
    open(nullptr);
    // No field changes in this test, so the delivered answer is the only thing to wait for.
    // Checking earlier would pass before the answer was read.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return deliveredAnswers[OstraWaypointEditingViewController::kShareLinksRequest] >= 1; }));
    EXPECT_TRUE(editor->_waypointSina);
    EXPECT_TRUE(editor->_waypointTencent);
    // The user's record already has tencent as not linked, yet the waypoint's flag above stays on:
    // only a readable answer turns a flag off, not the stored record.
    EXPECT_EQ(user->snsSetting, (Json{{"sina", true}, {"tencent", false}}));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "no network message for this request";
}

}  // namespace
