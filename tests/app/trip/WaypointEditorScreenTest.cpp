// The waypoint editor's screen: rows by screen height, the 500-unit text
// with its counter, the time-zone buttons of a located map, the pin of a
// place, removing a place, the stay link, and the drawn screen.
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/photo/OstraThumbailImageView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

using namespace wptest;

namespace {

// The date sheet, as the nib "OstraDatePickerView" would make it.
class SheetDouble : public OstraDatePickerViewBase {
public:
    // Makes in code the parts a nib would supply. Tests read the picker's mode and the zone
    // button's enabled state, so both must exist before the editor is handed the sheet.
    SheetDouble() : OstraDatePickerViewBase({0, 0, 320, 400}) {
        picker = ui::DatePicker::create();
        timeZoneBtn = ui::Button::create({0, 0, 80, 30});
        timezonePickerView = ui::View::create({0, 0, 320, 200});
    }
    std::vector<std::string> selectedZones;
    // Counts requests for the zone list, so a test can tell that the list was asked for exactly
    // once, and not merely that a sheet appeared.
    int zoneListOpened = 0;
    void setSelectTimeZoneName(const std::string& name) override { selectedZones.push_back(name); }
    void doClickTimeZoneBtn() override { ++zoneListOpened; }
};

// Left at their defaults, the place has no valid position and id 0. The kinds the tests below rely
// on are 10 for a hotel, 5 for food, 11 for a sight and 6 for a shop.
std::shared_ptr<OstraPOI> place(int type, const char* name, geo::Coordinate at = kOstraInvalidCoordinate,
                                uint64_t id = 0) {
    auto poi = std::make_shared<OstraPOI>();
    poi->type = type;
    poi->name = name;
    poi->coord = at;
    poi->id = id;
    return poi;
}

// Uses the base fixture's default, the tall phone, and adds the sheet double and typing. A test
// that needs the sheet calls registerSheet() itself.
class WaypointEditorScreenTest : public WaypointEditorTest {
protected:
    // Empty until the nib is first loaded, so an empty pointer proves that no sheet was made. Each
    // later load replaces it.
    std::shared_ptr<SheetDouble> sheet;
    // Call this before the step that opens the sheet. The factory writes to this fixture's
    // `sheet`, which is how a test gets hold of the object the editor loaded.
    void registerSheet() {
        ui::Nib::registerNib("OstraDatePickerView", [this](const ui::Value&) -> std::vector<ui::Value> {
            sheet = std::make_shared<SheetDouble>();
            return {ui::Value(sheet)};
        });
    }
    // Types `text` as the keyboard would: the text view changes, then tells its delegate.
    void type(const std::string& text) {
        // The text is set directly and the editor's handler called by hand, so the limit and the
        // counter can be tested with exact lengths, without focus or a keyboard.
        editor->textView->setText(text);
        editor->textViewDidChange(*editor->textView);
    }
};

class WaypointEditorShortScreenTest : public WaypointEditorTest {
protected:
    // The phone has to be chosen in the base constructor, before open() builds the editor, because
    // the number of rows depends on the screen height.
    WaypointEditorShortScreenTest() : WaypointEditorTest(false) {}
};

TEST_F(WaypointEditorScreenTest, TallScreenShowsFourRowsAndTheSeparateRemoveButton) {
    auto w = storedText();
    addToTrip(w);
    open(w);
    EXPECT_EQ(editor->table->numberOfSections(), 4);
    EXPECT_FALSE(editor->removeButtonInIphon5->isHidden());
    EXPECT_FALSE(editor->table->scrollEnabled);
    EXPECT_EQ(editor->ostraTitle(), core::localized("EDIT_WAYPOINT"));
    // One height per section, each holding a single row at index 0. They add up to 346, the same
    // sum the drawn-screen test uses as the upper limit of the remove button's place.
    const double heights[] = {138, 59, 101, 48};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(editor->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, s)).height(), heights[s]) << s;
}

TEST_F(WaypointEditorShortScreenTest, ShortScreenShowsFiveRowsAndScrolls) {
    auto w = storedText();
    addToTrip(w);
    open(w);
    EXPECT_EQ(editor->table->numberOfSections(), 5);
    EXPECT_TRUE(editor->removeButtonInIphon5->isHidden());
    EXPECT_TRUE(editor->table->scrollEnabled);
    EXPECT_EQ(editor->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 4)).height(), 61);
    // The fifth row exists only on the short screen, where it takes over from the separate button
    // that is hidden there.
    auto cell = editor->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 4));
    ASSERT_TRUE(cell);
    // Checks the actual parent: the remove view has to be moved into this cell, or the row would
    // be 61 high and empty.
    EXPECT_EQ(editor->removeView->superview(), cell->contentView());
    EXPECT_EQ(editor->removeButton->titleForState(ui::ControlStateNormal).value_or(""),
              core::localized("REMOVE_WAYPOINT"));
}

TEST_F(WaypointEditorScreenTest, NewTextHasFourRowsWithoutARemoveButton) {
    // With nullptr, open() prepares a new waypoint and turns on fastMode and useUserLocation.
    // There is nothing stored to remove yet, so neither form of the remove button is expected.
    open(nullptr);
    EXPECT_EQ(editor->table->numberOfSections(), 4);
    EXPECT_TRUE(editor->removeButtonInIphon5->isHidden());
    EXPECT_EQ(editor->ostraTitle(), core::localized("ADD_WAYPOINT"));
    EXPECT_TRUE(editor->photo->isHidden()) << "the quick text layout has no photo";
    EXPECT_EQ(editor->textView->frame().x(), 15);
    EXPECT_EQ(editor->textView->frame().width(), 290);
    // The view spans the white card: its text starts off the card's edge,
    // where the date row's does.
    const auto text = editor->textView->convertRectToView(
        editor->textView->bounds().inset(editor->textView->textContainerInset), editor->view());
    // The text and the date label have different parents, so both rectangles are converted to the
    // editor's view before their edges are compared.
    const auto date = editor->dateLabel->convertRectToView(editor->dateLabel->bounds(), editor->view());
    EXPECT_EQ(text.x(), date.x());
    // As both start at the same x, this says that the text area is wider than 270. The view is 290
    // wide, so the left and right insets together may take less than 20.
    EXPECT_GT(text.maxX(), date.x() + 270) << "and keeps as far from the right edge";
}

// A long text shows whole lines in the card, in both languages' fonts: the
// text view ends where a line ends, above the date.
TEST_F(WaypointEditorScreenTest, ALongTextShowsWholeLinesAboveTheDate) {
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        model->chinese = chinese;
        // The language is switched before open(), so that the editor of this pass is built with
        // it. Each pass makes a new waypoint and a new editor.
        core::setPreferredLanguages({chinese ? "zh-Hans" : "en"});
        auto w = storedText(std::string(chinese ? "湖上的房间，阳台对着少女峰，小火车整天从下面经过。" : "Rooms above the lake. ") +
                            "The balcony faces the Jungfrau, the little trains pass below all day, and the bakery on "
                            "the corner opens at six with warm bread and coffee for the walk up the valley.");
        addToTrip(w);
        open(w);
        const auto text = editor->textView;
        const double line = text->font()->lineHeight();
        // Only the top inset is taken off, so the last line has to end at the view's bottom edge.
        // With a line height of 20 and a top inset of 8, a height of 68 gives 3 lines and passes,
        // while 70 gives 3.1 and fails.
        const double shown = text->bounds().height() - text->textContainerInset.top;
        const double lines = shown / line;
        EXPECT_NEAR(lines, std::round(lines), 1e-6) << "whole lines, not " << lines;
        EXPECT_GE(lines, 3);
        // Guards the test itself: if the whole text fitted, the checks on whole lines would say
        // nothing about a text that is cut off.
        EXPECT_GT(text->sizeThatFits({text->bounds().width(), 0}).height, text->bounds().height()) << "a long text";
        const auto textFrame = text->convertRectToView(text->bounds(), editor->view());
        const auto date = editor->dateLabel->convertRectToView(editor->dateLabel->bounds(), editor->view());
        EXPECT_LE(textFrame.maxY(), date.minY());
    }
    // The loop's last pass leaves zh-Hans as the preferred language, so English is put back before
    // the test ends.
    core::setPreferredLanguages({"en"});
}

// While the keyboard is up the list scrolls, also on a tall screen, and its
// last row can come above the keyboard; once the keyboard goes the list is
// as before.
TEST_F(WaypointEditorScreenTest, WhileTheKeyboardIsUpTheLastRowScrollsAboveIt) {
    // A new text starts with the keyboard up; a tap on the text keeps it.
    open(nullptr);
    ASSERT_TRUE(ui::sim::tap(editor->textView));
    // Lets the keyboard finish coming up; its frame and the list's inset are read only after that.
    rltest::advance(1);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(editor->table->scrollEnabled);
    const int lastSection = editor->table->numberOfSections() - 1;
    const ui::Rect lastRow = editor->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, lastSection));
    // The test does not scroll the list. It takes the farthest offset the list allows and works
    // out where the last row would end there.
    const ui::Point farthest = editor->table->maximumContentOffset();
    // In window coordinates, to be compared with the keyboard's frame. For example, with the
    // list's top at 64, the current offset 0, the last row ending at 346 and a farthest offset of
    // 100, the row would end at 64 + 346 - 100 = 310.
    const ui::Rect table = editor->table->convertRectToView(editor->table->bounds(), nullptr);
    // Scrolled as far as it goes, the last row ends above the keyboard's top.
    const double rowEnd = table.minY() - editor->table->contentOffset().y + lastRow.maxY() - farthest.y;
    EXPECT_LE(rowEnd, ui::Keyboard::shared().frame().minY() + 0.5);
    // The bottom inset is what gives the list room to scroll past its normal end.
    EXPECT_GT(editor->table->contentInset().bottom, 0);

    // The editing ends (as when the screen goes): the keyboard with it.
    editor->view()->endEditing(true);
    rltest::advance(1);
    ASSERT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(editor->table->scrollEnabled);
    EXPECT_EQ(editor->table->contentInset().bottom, 0);
    // The offset has to return to 0 as well: with scrolling off again, a finger could not bring
    // back rows left above the top edge.
    EXPECT_EQ(editor->table->contentOffset().y, 0);
}

TEST_F(WaypointEditorScreenTest, TheCounterShowsFromFiftyLeftAndTheTextStopsAtFiveHundred) {
    open(nullptr);
    // The history may already hold toasts, so the test compares against this count instead of
    // expecting an empty list.
    const size_t toasts = ui::Toast::history().size();
    // 449 units leave 51, one more than the counter's threshold, so it stays hidden; 450 leave 50
    // and it appears.
    type(std::string(449, 'a'));
    EXPECT_TRUE(editor->textLimitLabel->isHidden());
    type(std::string(450, 'a'));
    EXPECT_FALSE(editor->textLimitLabel->isHidden());
    EXPECT_EQ(editor->textLimitLabel->text(), "50");
    EXPECT_EQ(ui::Toast::history().size(), toasts);
    // One unit over: the text is cut back to 500, the counter reads 0, and exactly one toast tells
    // of it.
    type(std::string(501, 'a'));
    EXPECT_EQ(editor->textView->text(), std::string(500, 'a'));
    EXPECT_EQ(editor->textLimitLabel->text(), "0");
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("TEXT_TOO_LONG"));
}

TEST_F(WaypointEditorScreenTest, AnEmojiAcrossTheLimitIsNeverSplit) {
    open(nullptr);
    const std::string emoji = "\xF0\x9F\x8C\x8A";  // U+1F30A, two UTF-16 units
    // The limit counts UTF-16 units: 499 + 2 = 501 is too long. Counted as characters it would be
    // 500 and the emoji would wrongly stay.
    type(std::string(499, 'a') + emoji);  // units 499 and 500 of 501
    EXPECT_EQ(editor->textView->text(), std::string(499, 'a')) << "the whole emoji goes";
    EXPECT_TRUE(core::isValidUtf8(editor->textView->text()));
    // The opposite check: 498 + 2 = 500 fits. Counted as UTF-8 bytes it would be 502 and the emoji
    // would be lost.
    type(std::string(498, 'a') + emoji);  // exactly 500 units: kept
    EXPECT_EQ(editor->textView->text(), std::string(498, 'a') + emoji);
    EXPECT_EQ(editor->textLimitLabel->text(), "0");
}

TEST_F(WaypointEditorScreenTest, ALocatedMapDisablesBothTimeZoneButtons) {
    registerSheet();
    auto w = storedText();
    addToTrip(w);
    open(w);
    // storedText() gives the waypoint a valid position, and that alone is what locks the zone
    // here.
    EXPECT_FALSE(editor->timeZoneButton->isEnabled());
    (void)ui::sim::tap(editor->timeZoneButton);  // greyed: whatever takes the touch
    editor->doTimeZone();                         // and a call past the greyed button
    EXPECT_FALSE(sheet) << "no zone list while the map holds a position";
    ASSERT_TRUE(ui::sim::tap(editor->dateButton));
    ASSERT_TRUE(sheet);
    // The sheet still opens for the date, but its own zone button must be locked too, or the zone
    // could be changed by that way.
    EXPECT_FALSE(sheet->timeZoneBtn->isEnabled());
    EXPECT_EQ(sheet->superview(), editor->view());
    EXPECT_EQ(sheet->picker->datePickerMode(), ui::DatePickerMode::DateAndTime);
}

TEST_F(WaypointEditorScreenTest, WithoutALocationTheZoneCanBePickedAndReachesTheWaypointAtOnce) {
    registerSheet();
    auto w = storedText();
    // The position is removed before open(), so the editor starts without one and leaves the zone
    // to the user.
    w->setCoordinate(kOstraInvalidCoordinate);
    addToTrip(w);
    open(w);
    EXPECT_TRUE(editor->timeZoneButton->isEnabled());
    ASSERT_TRUE(ui::sim::tap(editor->timeZoneButton));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->zoneListOpened, 1);
    auto tokyo = core::TimeZone::timeZoneWithName("Asia/Tokyo");
    ASSERT_TRUE(tokyo);
    // The double does not report a choice by itself, so the test makes the delegate call that a
    // pick in the zone list would cause.
    editor->datePickerViewPickTimezone(*sheet, *tokyo);
    ASSERT_TRUE(w->timezone);
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo") << "written before Done";
    // The abbreviation is taken for the waypoint's date, because a zone with daylight saving time
    // has different ones in summer and winter.
    EXPECT_EQ(editor->timezoneLabel->text(), tokyo->abbreviation(editor->waypointDate));
    rltest::advance(1);
    EXPECT_FALSE(sheet->superview()) << "the sheet fades out and goes";
}

TEST_F(WaypointEditorScreenTest, APlaceOfAnUnknownKindKeepsThePin) {
    open(nullptr);
    // A known kind comes first, to give the pin an image that the unknown kind can then be seen to
    // keep.
    editor->didSelectPOI(place(10, "Lake Inn", {30.1, 120.1}));
    auto hotelPin = editor->map->pin()->image();
    ASSERT_TRUE(hotelPin);
    EXPECT_TRUE(editor->hotelBtn->isSelected());
    editor->didSelectPOI(place(8, "Somewhere", {30.1, 120.1}));
    // Draws the map again before comparing, so the image is kept through a redraw and not just
    // because nothing was redrawn.
    editor->renderMap();
    EXPECT_EQ(editor->map->pin()->image(), hotelPin);
    EXPECT_FALSE(editor->hotelBtn->isSelected());
    // Shows that a known kind does change the pin; without this, a pin that never changes would
    // pass the check above.
    editor->didSelectPOI(place(5, "Noodles", {30.1, 120.1}));
    editor->renderMap();
    EXPECT_NE(editor->map->pin()->image(), hotelPin);
    EXPECT_TRUE(editor->resturantBtn->isSelected());
}

TEST_F(WaypointEditorScreenTest, RemovingThePlaceThatWasTheOnlyLocationAsksAndNoLeavesNone) {
    auto w = storedText();
    w->setCoordinate(kOstraInvalidCoordinate);
    addToTrip(w);
    open(w);
    editor->photoHasCoordinate = false;
    editor->didSelectPOI(place(11, "Old Tower", {30.25, 120.15}, 31));
    editor->_waypointCoordinate = kOstraInvalidCoordinate;  // only the place is located
    ASSERT_TRUE(ui::sim::tap(editor->poiRemoveButton));
    auto confirm = lastAlert();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->message.value_or(""), core::localized("REMOVE_ATTRACTION_PROMPT"));
    ASSERT_TRUE(confirm->tapButtonWithTitle(core::localized("CONFIRM")));
    // The second question is put up by work still queued after the first answer, so the queue is
    // run before the newest alert is read.
    rltest::drain();
    auto keep = lastAlert();
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->message.value_or(""), "Keep the location of this moment?");
    ASSERT_TRUE(keep->tapButtonWithTitle(core::localized("NO")));
    rltest::drain();
    // The editor's own state is checked first; the waypoint is checked only after Done, which
    // writes that state to it.
    EXPECT_FALSE(editor->_waypointPoi);
    EXPECT_FALSE(geo::CoordinateIsValid(editor->_waypointCoordinate));
    ASSERT_TRUE(tapDone());
    EXPECT_FALSE(w->poi());
    EXPECT_FALSE(geo::CoordinateIsValid(w->coordinate())) << "saved without a location";
}

TEST_F(WaypointEditorScreenTest, AnotherPlaceAfterAStayLinkClearsTheLink) {
    auto w = storedText();
    addToTrip(w);
    open(w);
    auto stay = std::make_shared<OstraSleepInfo>();
    stay->localTrackId = 7;
    stay->hotel = std::make_shared<OstraHotelInfo>();
    stay->hotel->type = 10;
    stay->hotel->name = "Lake Inn";
    // The link id comes from the stay's localTrackId, 7 here; 0 stands for no link, both in the
    // editor and in the saved waypoint.
    editor->didLinkTo(stay);
    EXPECT_EQ(editor->_waypointLinkSleepId, 7);
    editor->didSelectPOI(place(5, "Noodles", {31.2304, 121.4737}, 88));
    EXPECT_EQ(editor->_waypointLinkSleepId, 0);
    ASSERT_TRUE(tapDone());
    EXPECT_EQ(w->linkedSleepIdentifier, 0u);
    ASSERT_TRUE(w->poi());
    EXPECT_EQ(w->poi()->name, "Noodles");
    // A missing latest place is read as id 0, so the test fails on the comparison with 88 instead
    // of following a null pointer.
    EXPECT_EQ(trip->latestAddedPOI() ? trip->latestAddedPOI()->id : 0, 88u) << "a new place is the trip's latest";
}

TEST_F(WaypointEditorScreenTest, PlacePickersOpenByNameAndAnswerThroughTheirDelegates) {
    // Filled by the recorders when the editor makes each screen by name, so an empty pointer means
    // that the screen was never asked for.
    std::shared_ptr<RecordingScreen> picker, search;
    registerRecorder<kLocationPicker>(
        "OstraLocationPickController",
        {"poi", "coordinate", "defaultCoordinate", "alwaysShowPin", "shouldFollowUserLocation", "delegate"}, &picker);
    registerRecorder<kPlaceSearch>("RLSearchPOIViewController",
                                   {"type", "trip", "targetTrip", "centerCoord", "waypointDate", "delegate"}, &search);
    auto w = storedText();
    addToTrip(w);
    open(w);
    ASSERT_TRUE(ui::sim::tap(editor->mapButton));
    ASSERT_TRUE(picker);
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), picker);
    ASSERT_TRUE(picker->keys["coordinate"].get<geo::Coordinate>());
    // Allows for rounding on the way; 1e-5 of a degree of latitude is about a metre.
    EXPECT_NEAR(picker->keys["coordinate"].get<geo::Coordinate>()->latitude, 31.2304, 1e-5);
    // The answer goes through the delegate the editor handed over, as a picker would send it, so
    // the test also covers that the right object was passed.
    auto located = picker->keys["delegate"].object<OstraLocationPickerDelegate>();
    ASSERT_TRUE(located);
    located->locationPickerGetCoordinate({35.68, 139.76});
    EXPECT_TRUE(editor->photoHasCoordinate);
    ASSERT_TRUE(editor->_waypointTimeZone);
    EXPECT_EQ(editor->_waypointTimeZone->name(), "Asia/Tokyo") << "the zone follows the place";

    // The picker has to go first, so that the editor is on top again and its hotel button can take
    // the finger.
    nav->popViewControllerAnimated(false);
    rltest::advance(1);
    ASSERT_TRUE(ui::sim::tap(editor->hotelBtn));
    ASSERT_TRUE(search);
    // Compared as an optional, so a missing or differently typed value fails the check without
    // being dereferenced.
    EXPECT_EQ(search->keys["type"].get<int>(), std::optional<int>(10)) << "Hotel searches hotels";
    EXPECT_EQ(search->keys["targetTrip"].object<OstraTrip>(), trip);
    auto searchDelegate = search->keys["delegate"].object<OstraSearchPOIDelegate>();
    ASSERT_TRUE(searchDelegate);
    searchDelegate->didSelectPOI(place(11, "Old Tower", {35.7, 139.8}, 12));
    EXPECT_EQ(editor->_waypointPoi->name, "Old Tower");
}

// While a text is typed, one tap on a category both ends the typing (the
// text kept) and opens the search of that category.
TEST_F(WaypointEditorScreenTest, OneTapOnACategoryWhileTypingOpensItsSearch) {
    std::shared_ptr<RecordingScreen> search;
    registerRecorder<kPlaceSearch>("RLSearchPOIViewController",
                                   {"type", "trip", "targetTrip", "centerCoord", "waypointDate", "delegate"}, &search);
    // The button is held as a pointer to a member, because open() makes a new editor for each
    // case; it is looked up in the current editor only at the tap.
    struct Case {
        const char* name;
        std::shared_ptr<ui::Button> OstraWaypointEditingViewController::*button;
        int category;
    };
    for (const auto& c : {Case{"Sight", &OstraWaypointEditingViewController::attractionBtn, 11},
                          Case{"Hotel", &OstraWaypointEditingViewController::hotelBtn, 10},
                          Case{"Food", &OstraWaypointEditingViewController::resturantBtn, 5},
                          Case{"Shop", &OstraWaypointEditingViewController::shoppingBtn, 6}}) {
        SCOPED_TRACE(c.name);
        // Clears the screen recorded by the case before, which would otherwise satisfy the check
        // that this tap opened a search.
        search.reset();
        open(nullptr);
        ASSERT_TRUE(ui::sim::tap(editor->textView));
        rltest::advance(1);
        ASSERT_TRUE(editor->textView->isFirstResponder());
        ASSERT_TRUE(editor->textView->insertText("Lunch by the lake"));
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        // Exactly one tap is sent. If the first touch only closed the keyboard, no search would be
        // made and the case would fail below.
        ASSERT_TRUE(ui::sim::tap((*editor).*c.button)) << "the button lies under the finger";
        rltest::advance(1);
        ASSERT_TRUE(search) << "one tap opened the search";
        EXPECT_EQ(nav->topViewController(), search);
        EXPECT_EQ(search->keys["type"].get<int>(), std::optional<int>(c.category));
        EXPECT_FALSE(editor->textView->isFirstResponder()) << "and ended the typing";
        // The typed text must have reached the editor's own copy, not only the text view, by the
        // time the search covers the screen.
        EXPECT_EQ(editor->_waypointText, std::optional<std::string>("Lunch by the lake"));
    }
}

TEST_F(WaypointEditorScreenTest, TheDrawnEditorShowsItsRowsTextsAndPrivacy) {
    // Set before open(), as the editor shows the trip's privacy; value 1 gives the friends title
    // and the button image ending in 1.
    trip->privacy = 1;
    auto w = storedText("Sunset over the harbour");
    w->setPoi(place(5, "Harbour Noodles", {31.2304, 121.4737}, 3));
    addToTrip(w);
    open(w);
    window->layoutIfNeeded();
    EXPECT_EQ(editor->textView->text(), "Sunset over the harbour");
    EXPECT_TRUE(editor->editIcon->isHidden());
    // storedText() sets no time zone, so the system's is expected. The seconds are dropped:
    // 1700000037 is 22:13:57 UTC on 2023-11-14 and shows as 22:13 in that zone.
    EXPECT_EQ(editor->dateLabel->text(), DateFormat::stringWithDateFormat(core::Date(1700000037.0), "yyyy-MM-dd HH:mm",
                                                                          core::TimeZone::systemTimeZone()));
    EXPECT_EQ(editor->poiName->text(), "Harbour Noodles");
    EXPECT_EQ(editor->poiView->superview(),
              editor->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1))->contentView());
    EXPECT_EQ(editor->privacyButton->titleForState(ui::ControlStateNormal).value_or(""),
              core::localized("TRIP_EDIT_PRIVACY_FRIEND"));
    EXPECT_EQ(editor->privacyButton->imageForState(ui::ControlStateNormal),
              ui::imageNamed("trip_edit_waypoint_privacy_button_image_1"));
    EXPECT_TRUE(editor->textLimitLabel->isHidden());
    // Frames: the remove button sits below the four rows, inside the screen.
    const ui::Rect remove = editor->removeButtonInIphon5->frame();
    EXPECT_GE(remove.y(), 138 + 59 + 101 + 48);
    EXPECT_LE(remove.maxY(), editor->view()->bounds().height());
    auto png = home.root() / "waypoint_editor.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // Only a rough check that something was drawn; the pixels are not compared.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // The picture lies in the test's temporary home. To look at it afterwards, set RL_KEEP_PNG to
    // a folder that already exists: copy_file does not create one and throws if it cannot copy. A
    // picture from an earlier run is replaced.
    if (const char* keep = std::getenv("RL_KEEP_PNG"))
        std::filesystem::copy_file(png, std::string(keep) + "/waypoint_editor.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
