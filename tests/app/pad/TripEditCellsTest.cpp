// The tablet trip editor's header and rows: text limits and commits, the
// name check, privacy, upload state, times and hit areas, and the pictures
// they and the photo binder's place rows name.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/category/NSDate+DateFormat.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/pad/RLPadImagePOIBinder.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/pad/RLPadTripEditCells.h"
#include "app/pad/RLPadTripEditHeader.h"
#include "app/pad/RLPadTripEditTypes.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"

namespace {

// The first width belongs to the place list and the second to the trip table. Cells, header and
// page are all built at the table's width, so heights worked out for 624 fit the views that are
// laid out.
constexpr double kPlaceListWidth = 300;
constexpr double kTableWidth = 624;

// The editor as the rows see it: records what they commit.
class RecordingTripEditor : public ui::ViewController, public RLPadTripEditDelegate {
public:
    std::vector<RLPadTripUpdate> tripUpdates;
    std::vector<std::pair<std::shared_ptr<OstraWaypoint>, std::string>> texts;
    std::vector<std::string> taps;
    void updateTrip(const RLPadTripUpdate& update) override { tripUpdates.push_back(update); }
    void updateWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const OstraTrip::WaypointData& data) override {
        texts.emplace_back(waypoint, data.text.value_or("<none>"));
    }
    // The cell passed in is ignored. Only the kind of tap is kept, so tests compare the order of
    // taps and not which row sent them.
    void onWaypointPrivacy(RLPadTripEditWaypointCell&) override { taps.push_back("privacy"); }
    void onWaypointDate(RLPadTripEditWaypointCell&) override { taps.push_back("date"); }
    void onWaypointLocation(RLPadTripEditWaypointCell&) override { taps.push_back("location"); }
};

// Builds the server's form of a waypoint. Without a photo or a place the key is left out
// altogether, which is how the tests get a text waypoint or one with no place. Place ids start at
// 9000, so waypoint 4 has place 9004 and the two kinds of id stay apart. The photo address points
// at this machine, so no test depends on an outside server.
Json pointJson(uint64_t id, bool photo, const std::string& text, const std::string& place) {
    Json json = {{"id", id}, {"text", text}, {"date_added", 1388711100}};
    if (photo) json["photo"] = "http://127.0.0.1:1/p" + std::to_string(id) + ".jpg";
    if (!place.empty()) json["poi"] = {{"id", 9000 + id}, {"name", place}, {"type", 5}};
    return json;
}

// Each test gets a fresh recording editor. The helpers build a row or header the way a screen
// would, attach that editor to it and put it in the window, and the test then types or taps and
// reads what the editor received.
class TripEditCellsTest : public padtest::PadTest {
protected:
    void SetUp() override {
        padtest::PadTest::SetUp();
        // Done before a test can call cellFor, which loads its cell by class name, and with the
        // same table width that cellFor uses for the frame.
        padtripedit::registerCellNibs(kPlaceListWidth, kTableWidth);
        editor = std::make_shared<RecordingTripEditor>();
    }

    // Builds a row in a fixed order: frame, controller and data first, then the two update passes,
    // then the window and a layout pass. Frames read afterwards are therefore final. Rows are all
    // placed at the window's origin, so a later row covers an earlier one until it is removed.
    template <class Cell>
    std::shared_ptr<Cell> cellFor(const std::shared_ptr<OstraWaypoint>& waypoint, int tripPrivacy = 0) {
        auto cell = ui::Nib::loadObject<Cell>(Cell::kClassName);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A failed load
        // gives null, which is why callers assert on the result.
        EXPECT_TRUE(cell);
        if (!cell) return nullptr;
        // The height comes from the cell class's own calculation for this waypoint, so the layout
        // is tested at the height the class asks for.
        cell->setFrame({0, 0, kTableWidth, Cell::heightWithData(waypoint, kTableWidth)});
        cell->setViewController(editor);
        cell->data = ui::Value(waypoint);
        cell->updateUI();
        // Privacy has its own pass because the cell's data is the waypoint alone. The trip's level
        // has to be passed in, and can later be changed without repeating updateUI.
        cell->updateUIPrivacy(tripPrivacy);
        window->addSubview(cell);
        cell->layoutIfNeeded();
        return cell;
    }
    // A row for waypoint 1, which has no photo. An empty place gives a waypoint without one.
    std::shared_ptr<RLPadTripEditWaypointTextCell> textCell(const std::string& text, const std::string& place = "") {
        return cellFor<RLPadTripEditWaypointTextCell>(OstraWaypoint::waypointFromDict(pointJson(1, false, text, place)));
    }
    // The trip and the editor are set before updateUI, which draws from them. The window keeps the
    // header, so a test that builds several removes each before the next.
    std::shared_ptr<RLPadTripEditHeaderView> headerFor(const std::shared_ptr<OstraTrip>& trip) {
        auto header = RLPadTripEditHeaderView::create(kTableWidth);
        header->setTrip(trip);
        header->viewController = editor;
        window->addSubview(header);
        header->updateUI();
        return header;
    }
    std::shared_ptr<OstraTrip> tripNamed(const std::string& name, int privacy = 0) {
        // The start date is fixed so that the header's date label has a known day to show.
        auto trip = OstraTrip::createWithName(name, privacy);
        trip->setStartDate(core::Date(1388711100));
        return trip;
    }

    std::shared_ptr<RecordingTripEditor> editor;
};

// Each case starts editing, makes one change and checks both the text and the number of toasts. A
// change that goes too far is dropped entirely and not cut to fit: 501 units pasted over "short"
// leave "short", not the first 500 units.
TEST_F(TripEditCellsTest, TextChangesPastFiveHundredUnitsAreRefusedWhole) {
    struct Case {
        const char* name;
        std::string start;
        std::string added;  // typed at the end, or pasted over everything
        bool paste;
        bool allowed;
    };
    const Case cases[] = {
        {"typing to exactly 500", std::string(499, 'a'), "b", false, true},
        {"typing the 501st unit", std::string(500, 'a'), "b", false, false},
        {"pasting 501 over the text", "short", std::string(501, 'x'), true, false},
        {"pasting 500 over 500", std::string(500, 'a'), std::string(500, 'x'), true, true},
        // An emoji is two UTF-16 units: 499 + 2 passes the limit.
        {"an emoji past the limit", std::string(499, 'a'), "\xF0\x9F\x98\x80", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = textCell(c.start);
        ASSERT_TRUE(cell);
        cell->editText(true);
        // The toast history keeps growing from case to case, so the check is on the difference:
        // one more after a refusal, none after an accepted change.
        const size_t before = ui::Toast::history().size();
        // The range covers the whole text. The string's size counts bytes while the limit counts
        // UTF-16 units, but the starting texts are plain ASCII, where the two are equal.
        if (c.paste)
            cell->textView->replaceText({0, cell->textView->text().size()}, c.added);
        else
            cell->textView->insertText(c.added);
        // An accepted paste leaves only the pasted text, and accepted typing leaves both parts, as
        // 499 + 1 = 500. A refusal leaves the starting text untouched.
        const std::string expected = c.allowed ? (c.paste ? c.added : c.start + c.added) : c.start;
        EXPECT_EQ(cell->textView->text(), expected);
        EXPECT_EQ(ui::Toast::history().size(), before + (c.allowed ? 0 : 1));
        if (!c.allowed) {
            EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("TEXT_TOO_LONG"));
        }
        // The rows are never removed here, so editing is ended before the next case starts it on
        // another row. Older rows lying underneath do no harm, since this test does not tap.
        cell->editText(false);
    }
}

// Follows one edit from start to commit. Nothing is sent while typing, and ending the edit sends
// exactly one update for the row's waypoint.
TEST_F(TripEditCellsTest, EndingEditingCommitsTheTextWithLongLineBreakRunsCut) {
    auto cell = textCell("old");
    ASSERT_TRUE(cell);
    cell->editText(true);
    EXPECT_TRUE(cell->isEditingText());
    EXPECT_TRUE(cell->timeButton->userInteractionEnabled) << "the buttons answer while typing";
    // The range 0 to 3 is all of "old". The new text has four line breaks in a row, which come
    // back as two, and blanks at both ends, which must survive.
    cell->textView->replaceText({0, 3}, "  a\n\n\n\nb  ");
    cell->editText(false);
    EXPECT_FALSE(cell->isEditingText());
    EXPECT_TRUE(cell->timeButton->userInteractionEnabled);
    ASSERT_EQ(editor->texts.size(), 1u);
    // Compares pointers: the update must name the very waypoint object the row shows, not an equal
    // copy.
    EXPECT_EQ(editor->texts[0].first, cell->waypoint());
    // Only the line-break run changes; other white space stays as typed.
    EXPECT_EQ(editor->texts[0].second, "  a\n\nb  ");
    // The text view has to show the shortened text as well, otherwise the row would differ from
    // what was committed.
    EXPECT_EQ(cell->textView->text(), "  a\n\nb  ");
}

// A text waypoint that had a text or a place may not be left blank, because its row would lose
// what it was made for. One that was blank from the start may stay so, and a photo waypoint still
// has its photo.
TEST_F(TripEditCellsTest, ClearingAWaypointTextIsRefusedOnlyWhenTheTextWaypointHadContent) {
    struct Case {
        const char* name;
        bool photo;
        std::string text;
        std::string place;
        bool refused;
    };
    const Case cases[] = {
        {"text waypoint with a text", false, "note", "", true},
        {"text waypoint with only a place", false, "", "West Lake", true},
        {"new text waypoint without text and place", false, "", "", false},
        {"photo waypoint", true, "caption", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->texts.clear();
        auto waypoint = OstraWaypoint::waypointFromDict(pointJson(7, c.photo, c.text, c.place));
        // Held by the base class so that photo and text rows go through the very same steps below.
        std::shared_ptr<RLPadTripEditWaypointCell> cell;
        if (c.photo)
            cell = cellFor<RLPadTripEditWaypointImageCell>(waypoint);
        else
            cell = cellFor<RLPadTripEditWaypointTextCell>(waypoint);
        ASSERT_TRUE(cell);
        cell->editText(true);
        // White space alone counts as blank for the refusal. Where it is accepted it is committed
        // as typed, and its single line break is too short a run to be cut.
        cell->textView->replaceText({0, cell->textView->text().size()}, " \n ");
        const size_t alerts = ui::AlertView::shownAlerts().size();
        cell->editText(false);
        EXPECT_EQ(cell->isEditingText(), c.refused) << "the keyboard stays up when refused";
        EXPECT_EQ(ui::AlertView::shownAlerts().size(), alerts + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(ui::AlertView::shownAlerts().back()->title.value_or(""),
                      core::localized("ERROR_WAYPOINT_TEXT_EMPTY"));
            EXPECT_TRUE(editor->texts.empty());
            // The alert is closed without animation so that it does not stay over the next case's
            // row.
            for (const auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        } else {
            ASSERT_EQ(editor->texts.size(), 1u);
            EXPECT_EQ(editor->texts[0].second, " \n ");
        }
        // A refused row is still editing at this point, so its focus is dropped before the row
        // leaves the window.
        cell->textView->resignFirstResponder();
        cell->removeFromSuperview();
    }
}

// The level shown is the higher of the trip's and the waypoint's, where 0 is public, 1 friends
// only and 2 private. Trip 1 with waypoint 0 shows 1, and trip 0 with waypoint 2 shows 2. Only a
// private trip leaves no choice, so only there does a tap do nothing.
TEST_F(TripEditCellsTest, PrivacyShownIsNeverMoreVisibleThanTheTrip) {
    struct Case {
        int trip;
        int waypoint;
        int shown;
        bool tappable;
    };
    const Case cases[] = {{0, 0, 0, true}, {1, 0, 1, true}, {0, 2, 2, true}, {1, 2, 2, true}, {2, 0, 2, false}};
    // Indexed by the level shown, so the order must stay public, friends only, private.
    const char* keys[] = {"PUBLIC_PRIVACY", "FRIEND_ONLY", "PRIVATE"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trip " << c.trip << " waypoint " << c.waypoint);
        auto waypoint = OstraWaypoint::waypointFromDict(pointJson(3, false, "x", ""));
        // Set on the object because pointJson writes no privacy key.
        waypoint->privacy = c.waypoint;
        auto cell = cellFor<RLPadTripEditWaypointTextCell>(waypoint, c.trip);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->shownPrivacy(), c.shown);
        EXPECT_EQ(cell->privacyButton->titleForState(ui::ControlStateNormal).value_or(""), core::localized(keys[c.shown]));
        EXPECT_EQ(cell->privacyImageName(), "trip_edit_waypoint_privacy_" + std::to_string(c.shown));
        editor->taps.clear();
        // The tap must land on the button even in the case that may not change privacy. The row
        // swallows it there, so what is tested is the editor staying silent and not a button that
        // cannot be hit.
        ASSERT_TRUE(ui::sim::tap(cell->privacyButton)) << "the privacy button takes the finger";
        EXPECT_EQ(editor->taps, c.tappable ? std::vector<std::string>{"privacy"} : std::vector<std::string>{});
    }
}

// Two rows with the same instant, one with a zone and a place and one with neither, show what each
// button falls back to. The taps then check that the buttons are wired to the editor.
TEST_F(TripEditCellsTest, RowButtonsShowTimePlaceAndReachTheEditor) {
    // This zone is 14 hours ahead of UTC, so a row that wrongly used the device's zone would
    // almost surely show another time.
    auto zone = core::TimeZone::timeZoneWithName("Pacific/Kiritimati");
    ASSERT_TRUE(zone);
    auto zoned = OstraWaypoint::waypointFromDict(pointJson(4, false, "x", "West Lake"));
    zoned->timezone = *zone;
    auto bare = OstraWaypoint::waypointFromDict(pointJson(5, false, "x", ""));
    // Cleared explicitly, so the fallback is tested whatever zone the parser may have filled in.
    bare->timezone = std::nullopt;
    auto zonedCell = cellFor<RLPadTripEditWaypointTextCell>(zoned);
    auto bareCell = cellFor<RLPadTripEditWaypointTextCell>(bare);
    ASSERT_TRUE(zonedCell && bareCell);
    // The same instant that pointJson writes as date_added, so the expected titles can be
    // formatted here independently of the cell.
    const core::Date when(1388711100);
    EXPECT_EQ(zonedCell->timeButton->titleForState(ui::ControlStateNormal).value_or(""),
              DateFormat::stringWithDateFormat(when, "yyyy.MM.dd HH:mm", *zone));
    // Without a zone the device's zone shows.
    EXPECT_EQ(bareCell->timeButton->titleForState(ui::ControlStateNormal).value_or(""),
              DateFormat::stringWithDateFormat(when, "yyyy.MM.dd HH:mm", core::TimeZone::defaultTimeZone()));
    EXPECT_EQ(zonedCell->locationButton->titleForState(ui::ControlStateNormal).value_or(""), "West Lake");
    EXPECT_EQ(zonedCell->locationImageName(), "trip_edit_waypoint_location");
    EXPECT_EQ(bareCell->locationButton->titleForState(ui::ControlStateNormal).value_or(""),
              core::localized("TRIP_EDIT_ADD_PLACE"));
    // The location picture has a second form for a row that still lacks a place, matching the
    // title that asks for one.
    EXPECT_EQ(bareCell->locationImageName(), "trip_edit_waypoint_location_hl");
    bareCell->removeFromSuperview();  // added last, it lies over the zoned row
    ASSERT_TRUE(ui::sim::tap(zonedCell->timeButton));
    ASSERT_TRUE(ui::sim::tap(zonedCell->locationButton));
    EXPECT_EQ(editor->taps, (std::vector<std::string>{"date", "location"}));
    // The delete control makes the content inert.
    zonedCell->setEditing(true);
    // This is the table's editing mode, not text editing: editText leaves the row's buttons
    // working, while this mode switches the whole content view off and must switch it on again
    // afterwards.
    EXPECT_FALSE(zonedCell->contentView()->userInteractionEnabled);
    zonedCell->setEditing(false);
    EXPECT_TRUE(zonedCell->contentView()->userInteractionEnabled);
}

// Takes a photo row through its upload: waiting shows nothing, running shows overlay and
// percentage, and finished shows only the mark. A second row starts out uploaded and must reach
// the finished look without any progress call.
TEST_F(TripEditCellsTest, PhotoRowShowsUploadProgressAndState) {
    auto waypoint = OstraWaypoint::waypointFromDict(pointJson(6, true, "", ""));
    // Not uploaded yet.
    waypoint->remoteId = 0;
    // The parsed waypoint has a server id and would count as uploaded, as the one at the end of
    // the test does. Id and sync date are both cleared so that it needs a sync.
    waypoint->syncDate.reset();
    ASSERT_TRUE(waypoint->needSyncToServer());
    auto cell = cellFor<RLPadTripEditWaypointImageCell>(waypoint);
    ASSERT_TRUE(cell);
    // The overlay is measured against the photo's height, read once the row has been laid out.
    const double photo = cell->photoView->frame().height();
    // Not started: neither overlay nor mark.
    EXPECT_TRUE(cell->uploadProgressView->isHidden());
    EXPECT_TRUE(cell->uploadProgressLabel->isHidden());
    EXPECT_TRUE(cell->uploadedImageView->isHidden());

    // The syncing flag and the progress are set separately, and updateUIUploadStatus then reads
    // the state and shows the overlay.
    waypoint->syncing = true;
    cell->setUploadProgress(0.254f);
    cell->updateUIUploadStatus();
    EXPECT_FALSE(cell->uploadProgressView->isHidden());
    // 0.254 is 25.4 percent and shows as a whole number.
    EXPECT_EQ(cell->uploadProgressLabel->text(), "25%");
    // The overlay covers the share still to be sent, so it shrinks as the upload advances: for a
    // photo 200 points high it would be about 149 high here. The float constant is repeated
    // because the same value in double precision would differ by more than this comparison allows.
    EXPECT_DOUBLE_EQ(cell->uploadProgressView->frame().height(), photo * (1 - 0.254f));
    EXPECT_TRUE(cell->uploadedImageView->isHidden());

    // Full progress alone must switch to the finished look. The status update is not called again,
    // and the waypoint is still flagged as syncing.
    cell->setUploadProgress(1);
    EXPECT_TRUE(cell->uploadProgressView->isHidden());
    EXPECT_TRUE(cell->uploadProgressLabel->isHidden());
    EXPECT_FALSE(cell->uploadedImageView->isHidden());

    // Uploaded (a server id, nothing changed since): the mark only.
    auto uploaded = OstraWaypoint::waypointFromDict(pointJson(8, true, "", ""));
    auto done = cellFor<RLPadTripEditWaypointImageCell>(uploaded);
    ASSERT_TRUE(done);
    // Checks the premise first: a parsed waypoint with an id needs no sync. Without that, the
    // marks below would prove nothing.
    ASSERT_FALSE(uploaded->needSyncToServer());
    EXPECT_FALSE(done->uploadedImageView->isHidden());
    EXPECT_TRUE(done->uploadProgressView->isHidden());
}

// The name is checked after trimming, so "  a " counts as one character and is too short, while
// four spaces count as empty. Pressing Return either commits and leaves the field or shows a toast
// and stays in it.
TEST_F(TripEditCellsTest, HeaderRefusesBadNamesAndCommitsGoodOnesTrimmed) {
    struct Case {
        const char* name;
        std::string typed;
        const char* errorKey;  // nullptr: accepted
    };
    const Case cases[] = {
        {"one character", "a", "ERROR_TRIP_NAME_SHORT"},
        {"one character between blanks", "  a ", "ERROR_TRIP_NAME_SHORT"},
        {"only spaces", "    ", "ERROR_TRIP_NAME_EMPTY"},
        {"51 characters", std::string(51, 'n'), "ERROR_TRIP_NAME_LONG"},
        {"padded good name", "  Kyoto in spring \n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->tripUpdates.clear();
        // A new trip for each case, so the name to fall back to is the same every time.
        auto trip = tripNamed("Old name");
        auto header = headerFor(trip);
        ASSERT_TRUE(header->titleField->becomeFirstResponder());
        // Set after the field has focus, so the typed name is part of the edit that Return tries
        // to end.
        header->titleField->setText(c.typed);
        const size_t toasts = ui::Toast::history().size();
        header->titleField->pressReturn();
        if (c.errorKey) {
            EXPECT_TRUE(header->titleField->isFirstResponder()) << "keeps editing";
            ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
            EXPECT_EQ(ui::Toast::history().back()->text(), core::localized(c.errorKey));
            // Ending by other means puts the trip's name back.
            header->titleField->resignFirstResponder();
            EXPECT_EQ(header->titleField->text(), "Old name");
            EXPECT_TRUE(editor->tripUpdates.empty());
        } else {
            EXPECT_FALSE(header->titleField->isFirstResponder());
            ASSERT_EQ(editor->tripUpdates.size(), 1u);
            EXPECT_EQ(editor->tripUpdates[0].name.value_or(""), "Kyoto in spring");
            // Renaming sends the name alone. A privacy value here would make the editor change
            // something the user did not touch.
            EXPECT_FALSE(editor->tripUpdates[0].privacy);
        }
        header->removeFromSuperview();
    }
}

// The first half follows the title box as the name grows and shrinks, the second half the three
// looks: without a cover, with a cover, and with a cover while the name is edited.
TEST_F(TripEditCellsTest, HeaderTitleBoxFollowsTheNameAndTheLookFollowsTheCover) {
    auto trip = tripNamed("");
    auto header = headerFor(trip);
    EXPECT_EQ(header->look(), RLPadTripEditHeaderView::Look::Empty);
    EXPECT_TRUE(header->coverButton->isHidden());
    EXPECT_DOUBLE_EQ(header->titleFieldWidthConstraint->constant(), RLPadTripEditHeaderView::kEmptyTitleWidth);
    // The constraint holds the wanted width and the frame the one in effect. Checking both shows
    // that updateUI also lays the header out, since the test asks for no layout itself.
    EXPECT_DOUBLE_EQ(header->titleField->frame().width(), 20);
    EXPECT_EQ(header->dateLabel->text(),
              DateFormat::stringWithDateFormat(core::Date(1388711100), "yyyy.MM.dd", trip->datesTimeZone()));

    header->titleField->becomeFirstResponder();
    header->titleField->insertText("A long trip name");
    const double wide = header->titleField->frame().width();
    // A loose lower bound, because the exact width depends on the font. The checks after it
    // compare with this measured width instead of a fixed one.
    EXPECT_GT(wide, 60);
    // The border stays 24 points wider than the field in total, so it must be resized with each
    // change of the name.
    EXPECT_DOUBLE_EQ(header->inputBorderView->frame().width(), wide + 24);
    header->titleField->deleteBackward();
    EXPECT_LT(header->titleField->frame().width(), wide) << "the box shrinks with the name";
    header->titleField->resignFirstResponder();

    // The look depends on the trip having a cover address, not on a loaded picture, so an address
    // that delivers nothing is enough.
    trip->coverUrl = core::Url::fromString("http://127.0.0.1:1/cover.jpg");
    header->updateUI();
    EXPECT_EQ(header->look(), RLPadTripEditHeaderView::Look::Cover);
    EXPECT_FALSE(header->coverButton->isHidden());
    EXPECT_EQ(header->titleField->textColor, gfx::Color::white());
    header->titleField->becomeFirstResponder();
    header->updateUI();
    EXPECT_EQ(header->look(), RLPadTripEditHeaderView::Look::CoverEditing);
    EXPECT_FALSE(header->coverButton->userInteractionEnabled) << "the cover button rests while the name is edited";
    header->titleField->resignFirstResponder();
    // Ending the edit must wake the cover button by itself, as no updateUI follows here.
    EXPECT_TRUE(header->coverButton->userInteractionEnabled);
}

// The same section header and place row are given new data or a new selection in turn, as a table
// does with reused cells, so nothing of the earlier state may remain.
TEST_F(TripEditCellsTest, SectionHeaderAndPlaceRowTexts) {
    auto place = std::make_shared<OstraPOI>();
    place->name = "West Lake";
    place->type = 5;
    // The section's waypoint list stays empty because the header's text needs only the day number
    // and the place.
    OstraWaypointSection withPlace{{}, 2, place};
    OstraWaypointSection without{{}, 3, nullptr};
    auto header = ui::Nib::loadObject<RLPadTripEditWaypointSectionHeader>(RLPadTripEditWaypointSectionHeader::kClassName);
    ASSERT_TRUE(header);
    header->data = ui::Value(withPlace);
    header->updateUI();
    EXPECT_EQ(header->titleLabel->text(), core::format(core::localized("TripDateHeader"), 2, "West Lake"));
    header->data = ui::Value(without);
    header->updateUI();
    EXPECT_EQ(header->titleLabel->text(), core::format(core::localized("TRIP_DAY_ORDINAL"), 3));

    // One list writes a day one way, with a place or without, in both languages.
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        header->data = ui::Value(OstraWaypointSection{{}, 3, place});
        header->updateUI();
        const std::string placed = header->titleLabel->text();
        header->data = ui::Value(OstraWaypointSection{{}, 3, nullptr});
        header->updateUI();
        const std::string bare = header->titleLabel->text();
        // Searching backwards from position 0 can only match at the very start, so this says that
        // the title with a place begins with the title without one.
        EXPECT_EQ(placed.rfind(bare, 0), 0u) << "\"" << placed << "\" beside \"" << bare << "\"";
    }
    // The language setting outlives the test, so it is set back to English for those that follow.
    core::setPreferredLanguages({"en"});

    auto row = ui::Nib::loadObject<RLPadTripEditPOICell>(RLPadTripEditPOICell::kClassName);
    ASSERT_TRUE(row);
    // After the place and one more number come the total count and the count of photos, here 3 of
    // 3, so the label speaks of photos.
    row->data = ui::Value(OstraTrip::SectionPlace{place, 2, 3, 3});
    row->updateUI();
    EXPECT_EQ(row->titleLabel->text(), "West Lake");
    EXPECT_EQ(row->countLabel->text(), "3 photos");
    EXPECT_EQ(row->typeImageName(), "image_binder_poi_5");
    EXPECT_EQ(row->titleLabel->textColor, gfx::Color::fromBytes(92, 92, 92));
    // Selecting must recolour the row and change its picture by itself, since updateUI is not
    // called in between. Deselecting below must bring the old background back.
    row->setSelected(true);
    EXPECT_EQ(row->typeImageName(), "image_binder_poi_5_sl");
    EXPECT_EQ(row->titleLabel->textColor, gfx::Color::white());
    EXPECT_EQ(row->containerView->backgroundColor(), gfx::Color::fromBytes(74, 189, 204));
    EXPECT_EQ(row->countLabel->textColor, gfx::Color::fromBytes(22, 131, 145));
    row->setSelected(false);
    EXPECT_EQ(row->containerView->backgroundColor(), gfx::Color::fromBytes(251, 247, 237));
}

// Every picture the editor's header and rows and the binder's place rows ask
// the bundle for exists: a missing one leaves an empty cover or a button
// without its mark. Place types are those the app has map pins for, and the
// place search's tabs.
TEST_F(TripEditCellsTest, EveryPictureTheEditorAndBinderNameIsInTheBundle) {
    auto header = headerFor(tripNamed("No cover yet"));
    EXPECT_TRUE(header->coverImageView->image()) << "trip_edit_empty_cover";
    header->removeFromSuperview();

    // A row with a place and one without ask for different location pictures, so both are built.
    for (const bool withPlace : {true, false}) {
        auto cell = textCell("x", withPlace ? "West Lake" : "");
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->locationButton->imageForState(ui::ControlStateNormal)) << cell->locationImageName();
        // The waypoint's own level is the lowest, so raising the trip's level step by step makes
        // the row ask for each of the three privacy pictures.
        for (int privacy = 0; privacy <= 2; ++privacy) {
            cell->updateUIPrivacy(privacy);
            EXPECT_TRUE(cell->privacyButton->imageForState(ui::ControlStateNormal)) << cell->privacyImageName();
        }
        cell->removeFromSuperview();
    }

    // A set, because a type may have both a map pin and a search tab and needs checking only once.
    std::set<int> types;
    // Tries each number and keeps those with a pin, so a new type up to 1000 is covered without
    // changing this test. A higher one would need a wider range.
    for (int type = 0; type <= 1000; ++type)
        if (OstraMapAnnotationBase::imageNameForPOIType(type)) types.insert(type);
    for (const auto& tab : RLPadSearchPOIViewController::tabs()) types.insert(tab.type);
    // Without any types the loop below would not run and the test would pass without checking a
    // picture.
    ASSERT_FALSE(types.empty());
    auto row = ui::Nib::loadObject<RLPadTripEditPOICell>(RLPadTripEditPOICell::kClassName);
    auto binderRow = std::make_shared<RLPadImagePOIBinderPOICell>(ui::TableViewCellStyle::Default,
                                                                  RLPadImagePOIBinderPOICell::kClassName);
    ASSERT_TRUE(row);
    for (const int type : types) {
        SCOPED_TRACE(testing::Message() << "place type " << type);
        auto place = std::make_shared<OstraPOI>();
        place->name = "West Lake";
        place->type = type;
        row->data = ui::Value(OstraTrip::SectionPlace{place, 1, 2});
        binderRow->data = ui::Value(std::make_shared<RLPadBinderPlaceRow>(RLPadBinderPlaceRow{place, 2}));
        row->updateUI();
        binderRow->updateUI();
        // Both rows are reused for each type and end the previous round selected, so this starts
        // with the unselected state and then checks the selected one.
        for (const bool selected : {false, true}) {
            row->setSelected(selected);
            binderRow->setSelected(selected);
            EXPECT_TRUE(row->typeImageView->image()) << row->typeImageName();
            EXPECT_TRUE(binderRow->typeImageView->image()) << "binder row, selected " << selected;
        }
    }
}

// The rows follow the interface language even when it changes while the app
// runs: the place rows' count (of photos, else of texts) and the waypoint
// rows' privacy titles.
TEST_F(TripEditCellsTest, PlaceCountAndPrivacyTitlesFollowTheLanguage) {
    // The photo count wins whenever there is one: 2 photos and 3 texts read "2 photos". Texts are
    // counted only when there are no photos, and English needs its own singular.
    struct Case {
        const char* language;
        int photos, texts;
        const char* countText;
        const char* privacyTitles[3];
    };
    // Twice over, so a title kept from the first language would show.
    const Case cases[] = {
        {"en", 1, 0, "1 photo", {"Public", "Friends only", "Private"}},
        {"zh-Hans", 3, 0, "3张", {"公开", "仅好友可见", "私密"}},
        {"en", 12, 0, "12 photos", {"Public", "Friends only", "Private"}},
        {"zh-Hans", 1, 0, "1张", {"公开", "仅好友可见", "私密"}},
        {"en", 0, 1, "1 text", {"Public", "Friends only", "Private"}},
        {"zh-Hans", 0, 2, "2段文字", {"公开", "仅好友可见", "私密"}},
        {"en", 2, 3, "2 photos", {"Public", "Friends only", "Private"}},
        {"zh-Hans", 0, 1, "1段文字", {"公开", "仅好友可见", "私密"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.photos << " " << c.texts);
        core::setPreferredLanguages({c.language});
        auto place = std::make_shared<OstraPOI>();
        // A name this long competes with the count for space, which gives the frame checks below
        // something to catch.
        place->name = "A place whose name is longer than the row has room for";
        place->type = 5;
        auto row = ui::Nib::loadObject<RLPadTripEditPOICell>(RLPadTripEditPOICell::kClassName);
        ASSERT_TRUE(row);
        // The third value is the total and the last two are its parts, so 2 photos and 3 texts
        // give 5, 2, 3.
        row->data = ui::Value(OstraTrip::SectionPlace{place, 1, c.photos + c.texts, c.photos, c.texts});
        row->updateUI();
        EXPECT_EQ(row->countLabel->text(), c.countText);
        // The count shows whole beside the name, inside the row.
        EXPECT_GE(row->countLabel->frame().width(), row->countLabel->sizeThatFits({1e4, 1e4}).width);
        EXPECT_LE(row->titleLabel->frame().maxX(), row->countLabel->frame().minX());
        EXPECT_LE(row->countLabel->frame().maxX(), row->containerView->bounds().width());
        // A lower bound for the name, since the other checks would also pass if the name were
        // squeezed to nothing.
        EXPECT_GT(row->titleLabel->frame().width(), 60);

        auto cell = textCell("x");
        ASSERT_TRUE(cell);
        for (int privacy = 0; privacy <= 2; ++privacy) {
            cell->updateUIPrivacy(privacy);
            EXPECT_EQ(cell->privacyButton->titleForState(ui::ControlStateNormal).value_or(""), c.privacyTitles[privacy]);
        }
        cell->removeFromSuperview();
    }
    core::setPreferredLanguages({"en"});
}

// Stacks a header, a section header, a text row and a photo row on one page as the table would,
// checks that their parts do not overlap, and writes a picture for each language to be looked at.
TEST_F(TripEditCellsTest, HeaderAndRowsDrawnInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        auto page = std::make_shared<ui::View>(ui::Rect(0, 0, kTableWidth, 768));
        page->setBackgroundColor(gfx::Color::fromBytes(241, 239, 234));
        window->addSubview(page);
        auto trip = tripNamed("West Lake in the rain");
        auto header = headerFor(trip);
        // headerFor has already put the header in the window. Adding it to the page moves it
        // there, since a view has one parent, and the rows below are moved the same way.
        page->addSubview(header);
        auto place = std::make_shared<OstraPOI>();
        place->name = "西湖 断桥";
        auto section = ui::Nib::loadObject<RLPadTripEditWaypointSectionHeader>(RLPadTripEditWaypointSectionHeader::kClassName);
        ASSERT_TRUE(section);
        section->data = ui::Value(OstraWaypointSection{{}, 1, place});
        section->updateUI();
        // The running bottom edge: each part is placed here and then pushes it down by its own
        // height.
        double y = header->frame().maxY();
        section->setFrame({0, y, kTableWidth, RLPadTripEditWaypointSectionHeader::kHeight});
        page->addSubview(section);
        y = section->frame().maxY();
        auto text = textCell("Tea by the lake, then a long walk along the causeway.", "西湖 断桥");
        auto photo = cellFor<RLPadTripEditWaypointImageCell>(
            OstraWaypoint::waypointFromDict(pointJson(9, true, "Morning light.", "")));
        ASSERT_TRUE(text && photo);
        for (const std::shared_ptr<RLPadTripEditWaypointCell>& row : {std::shared_ptr<RLPadTripEditWaypointCell>(text),
                                                                      std::shared_ptr<RLPadTripEditWaypointCell>(photo)}) {
            // Copied before the row is moved, so the width and height that cellFor worked out are
            // kept and only the position changes.
            auto frame = row->frame();
            row->setFrame({0, y, frame.width(), frame.height()});
            page->addSubview(row);
            row->layoutIfNeeded();
            y += frame.height();
            // The three buttons sit side by side under the text, inside the row.
            EXPECT_LE(row->textView->frame().maxY(), row->timeButton->frame().minY());
            EXPECT_LE(row->timeButton->frame().maxX(), row->locationButton->frame().minX());
            EXPECT_LE(row->locationButton->frame().maxX(), row->privacyButton->frame().minX());
            EXPECT_LE(row->privacyButton->frame().maxX(), kTableWidth);
            EXPECT_LE(row->privacyButton->frame().maxY(), frame.height());
        }
        EXPECT_LE(photo->photoView->frame().maxX(), photo->textView->frame().minX());
        EXPECT_FALSE(section->titleLabel->text().empty());
        EXPECT_EQ(text->locationButton->titleForState(ui::ControlStateNormal).value_or(""), "西湖 断桥");
        renderPng(page, std::string("trip_edit_rows_") + language + ".png");
        // Takes the header and rows along with it, so the second language starts with an empty
        // window.
        page->removeFromSuperview();
    }
    core::setPreferredLanguages({"en"});
}

// A touch reaches a subview only if each view above it also claims the point. The cover sticks out
// above both header and table, so both have to widen their hit area, but no further than the cover
// itself.
TEST_F(TripEditCellsTest, HeaderTakesTouchesWhereItReachesOutsideTheTable) {
    auto table = std::make_shared<RLPadTripEditWaypointTableView>(ui::Rect(0, 100, kTableWidth, 500));
    auto header = RLPadTripEditHeaderView::create(kTableWidth);
    // The cover reaches 60 points above the header.
    header->coverContainerView->setFrame({0, -60, kTableWidth, RLPadTripEditHeaderView::kHeight + 60});
    table->setTableHeaderView(header);
    window->addSubview(table);
    table->layoutIfNeeded();
    // In the header's coordinates the cover begins at -60, so -30 is on it and -90 is above it.
    EXPECT_TRUE(header->pointInside({10, -30}, nullptr));
    EXPECT_FALSE(header->pointInside({10, -90}, nullptr));
    // The header sits at the top of the table, so the same heights apply in the table's
    // coordinates.
    EXPECT_TRUE(table->pointInside({10, -30}, nullptr)) << "above the table, on the cover";
    EXPECT_FALSE(table->pointInside({10, -90}, nullptr));
    EXPECT_TRUE(table->pointInside({10, 300}, nullptr));
}

}  // namespace
