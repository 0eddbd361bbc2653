// The new-place editor and the location picker against the fixture server:
// what OK sends and to whom the stored place goes back, the category field,
// the checks before sending, the hotel pool update; the picker's start
// states, its time-out prompt, removal and drag.
#include <gtest/gtest.h>

#include "app/itineraryscreen/OstraLocationPickController.h"
#include "app/itineraryscreen/OstraNewPOIViewController.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/OstraLocationMap.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/widgets/RLTextField.h"
#include "platform/core/Bundle.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"
#include "tests/support/Fingers.h"

namespace itinerarytest {
namespace {

using Reply = rltest::ApiFixture::Reply;

// Both fixtures share this point as the place's location. The device fixes pushed below lie at
// least 0.4 degrees of latitude away, for example 47.3769 against 46.948, so a map that wrongly
// moved would miss the 1e-5 tolerance by a wide margin.
const geo::Coordinate kCentre{47.3769, 8.5417};

// The screen that wanted a place.
class Asker : public ui::ViewController, public OstraSearchPOIDelegate, public OstraLocationPickerDelegate {
public:
    // Callbacks are appended, not overwritten, so a test can tell one answer from two and can also
    // prove that none came.
    void didSelectPOI(const std::shared_ptr<OstraPOI>& poi) override { picked.push_back(poi); }
    void didLinkTo(const std::shared_ptr<OstraSleepInfo>&) override {}
    void locationPickerGetCoordinate(geo::Coordinate c) override { coordinates.push_back(c); }
    // Counted apart from the coordinates because the picker answers a removal in one of two ways:
    // this call when it holds a place, or an invalid coordinate through the other callback when it
    // does not.
    void locationPickerRemoveCoordiateWithPOI() override { ++removals; }
    std::vector<std::shared_ptr<OstraPOI>> picked;
    std::vector<geo::Coordinate> coordinates;
    int removals = 0;
};

// A missing field is parsed as "nan", and a NaN difference fails EXPECT_NEAR, so an absent number
// shows up as an ordinary test failure. A field that is present but not numeric makes std::stod
// throw instead.
double formNumber(const rltest::RecordedRequest& request, const char* name) {
    return std::stod(request.formValue(name).value_or("nan"));
}

// The asker is pushed first so that a screen waits beneath the editor. Tests read what was handed
// back from it and recognise a finished flow by its being on top again.
class NewPoiEditor : public ItineraryStage {
protected:
    void SetUp() override {
        ItineraryStage::SetUp();
        signIn(7);
        asker = std::make_shared<Asker>();
        push(asker);
        // The answer echoes the posted name, so a stored place with the right name shows the name
        // survived the whole round trip. The id 501 exists only in this answer, so finding it on a
        // place proves that place came from the server. Tests needing another answer register
        // their own for the same path.
        api.on("POST", "/place/pois/", [](const rltest::RecordedRequest& r) {
            return Reply::json({{"id", 501}, {"name", r.formValue("name").value_or("")}, {"type", 5}});
        });
    }
    // A search over the asker that found nothing for `keyword`; its add row chosen.
    template <class Search>
    std::shared_ptr<OstraNewPOIViewController> editorFromSearch(int type, const std::string& keyword) {
        // Both the keyword search and the nearby search must come back empty, since any hit would
        // add rows and the row tapped below would no longer be the add row.
        api.on("GET", "/place/pois/", Reply::json({{"items", Json::array()}, {"more", false}}));
        api.on("GET", "/place/pois/nearby/", Reply::json({{"items", Json::array()}, {"more", false}}));
        auto search = Search::initWithDefaultView();
        search->type = type;
        search->setCenterCoord(kCentre);
        push(search);
        // The first result has to be in before the keyword is typed. Otherwise the later wait
        // could not tell the opening list from the keyword's answer.
        EXPECT_TRUE(rltest::runUntil([&] { return search->result().has_value(); }));
        typeInBarField(search->field, keyword);
        EXPECT_TRUE(rltest::runUntil([&] { return search->hasKeyword() && api.requestCount("/place/pois/") >= 1; }));
        settle();
        EXPECT_EQ(search->numberOfRowsInSection(*search->table, 0), 1) << "the add row alone";
        EXPECT_TRUE(rltest::tapRow(search->table, {0, 0}));
        settle();
        // The cast gives null when another screen is on top, which is why callers assert the
        // result before using it.
        return std::dynamic_pointer_cast<OstraNewPOIViewController>(nav->topViewController());
    }
    // Waits for the first request with this method on the path. The method has to be compared
    // because the searches send GET to the same path that a new place is posted to. The checks
    // inside are EXPECT, since gtest's ASSERT macros need a void function; after a time-out the
    // caller goes on with an empty request.
    rltest::RecordedRequest sent(const std::string& method, const std::string& path) {
        EXPECT_TRUE(rltest::runUntil([&] {
            for (const auto& r : api.requestsTo(path))
                if (r.method == method) return true;
            return false;
        }));
        for (const auto& r : api.requestsTo(path))
            if (r.method == method) return r;
        return {};
    }
    std::shared_ptr<Asker> asker;
};

TEST_F(NewPoiEditor, FromACategorySearchItPostsTheKeywordCategoryAndCentreAndHandsThePlaceBack) {
    // The ampersand is deliberate: sent unescaped in a form body, it would end the name at
    // "Lindenhof a" and begin another field, and the name check below would fail.
    auto editor = editorFromSearch<OstraSearchPOIViewController>(11, "Lindenhof a&b");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameField->text(), "Lindenhof a&b");
    EXPECT_EQ(editor->ostraTitle(), core::localized("POI_NEW_PAGE_TITLE"));
    EXPECT_TRUE(editor->typeField->text().empty()) << "the opener's category is not shown";
    EXPECT_NEAR(editor->map->coord().latitude, kCentre.latitude, 1e-4);
    EXPECT_NEAR(editor->map->coord().longitude, kCentre.longitude, 1e-4);
    EXPECT_TRUE(editor->map->addLocationBtn()->isHidden());
    ui::renderToPng(editor->view(), pngPath("new_poi.png")).ignore();  // for a look only
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    const auto post = sent("POST", "/place/pois/");
    EXPECT_EQ(post.formValue("name"), "Lindenhof a&b");
    // The category comes from the search's type, carried along although the text field stayed
    // empty. The visible text is therefore no measure of what will be sent.
    EXPECT_EQ(post.formValue("category"), "11");
    // The offset coordinate as the map holds it: no conversion either way.
    EXPECT_NEAR(formNumber(post, "latitude"), kCentre.latitude, 1e-4);
    EXPECT_NEAR(formNumber(post, "longitude"), kCentre.longitude, 1e-4);
    ASSERT_TRUE(rltest::runUntil([&] { return !asker->picked.empty(); }));
    settle();
    EXPECT_EQ(asker->picked[0]->id, 501u);
    EXPECT_EQ(asker->picked[0]->name, "Lindenhof a&b");
    // Success removes two screens, the editor and the search under it. Popping only one would
    // leave the user on the search.
    EXPECT_EQ(nav->topViewController(), asker) << "back past the search";
}

TEST_F(NewPoiEditor, FromTheWaypointSearchAnUntouchedCategoryIsZero) {
    // Type 0 is the waypoint search's case, where no category was chosen. The sight category, 11,
    // is filled in only when the field is first edited, so an untouched field must send 0 and not
    // 11.
    auto editor = editorFromSearch<RLSearchPOIViewController>(0, "Kiosk");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    EXPECT_EQ(sent("POST", "/place/pois/").formValue("category"), "0");
}

TEST_F(NewPoiEditor, TheCategoryFieldStartsAsASightAndFollowsThePicker) {
    auto editor = OstraNewPOIViewController::initWithDefaultView();
    // Starts from 5 so that the change to 11 is visible: an empty field that begins editing takes
    // the picker's first row, replacing whatever type the opener set.
    editor->type = 5;
    push(editor);
    EXPECT_EQ(editor->categories().size(), 13u);
    EXPECT_EQ(editor->typeField->inputView, editor->categoryPicker);
    EXPECT_EQ(editor->categoryPicker->tag, OstraNewPOIViewController::kCategoryPickerTag);
    EXPECT_TRUE(editor->textFieldShouldBeginEditing(*editor->typeField));
    EXPECT_EQ(editor->typeField->text(), core::localized("POI_ATTRACTION"));
    EXPECT_EQ(editor->type, 11);
    // Tapped again with text: nothing changes.
    editor->type = 6;
    EXPECT_TRUE(editor->textFieldShouldBeginEditing(*editor->typeField));
    EXPECT_EQ(editor->type, 6);
    // Row, title key and category code are separate things: row 1 stands for code 10 and row 2 for
    // code 5. Row 12 is the last of the 13 categories and catches an error at the end of the list.
    const std::vector<std::tuple<int, const char*, int>> rows{{1, "POI_HOTEL", 10}, {2, "POI_RESTARAUNT", 5},
                                                              {12, "POI_OTHERS", 1000}};
    for (const auto& [row, key, code] : rows) {
        editor->didSelectRow(*editor->categoryPicker, row, 0);
        EXPECT_EQ(editor->typeField->text(), core::localized(key));
        EXPECT_EQ(editor->type, code);
        EXPECT_EQ(editor->titleForRow(*editor->categoryPicker, row, 0), core::localized(key));
    }
}

TEST_F(NewPoiEditor, TheLocationIsCheckedBeforeTheNameAndNothingIsSent) {
    struct Case {
        const char* name;
        bool located;
        const char* typed;
        const char* message;
    };
    // The first case lacks both values and expects the location message, which fixes the order of
    // the checks. The third has a location and a name of three spaces, so it passes only if the
    // name is trimmed before the empty test.
    for (const auto& c : std::vector<Case>{{"neither", false, "", "ERROR_LOCATION_INFORMATION_EMPTY"},
                                           {"no location", false, "Kiosk", "ERROR_LOCATION_INFORMATION_EMPTY"},
                                           {"only spaces", true, "   ", "ERROR_POI_NAME_EMPTY"},
                                           {"empty name", true, "", "ERROR_POI_NAME_EMPTY"}}) {
        SCOPED_TRACE(c.name);
        auto editor = OstraNewPOIViewController::initWithDefaultView();
        if (c.located) editor->setSearchCoord(kCentre);
        push(editor);
        EXPECT_EQ(editor->map->addLocationBtn()->isHidden(), c.located);
        editor->nameField->setText(c.typed);
        // The list of shown alerts keeps growing over the cases, so each one compares with its own
        // starting count. Exactly one more also rules out a second message for the name.
        const size_t before = ui::AlertView::shownAlerts().size();
        ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
        settle();
        ASSERT_EQ(ui::AlertView::shownAlerts().size(), before + 1);
        EXPECT_EQ(ui::AlertView::shownAlerts().back()->message.value_or(""), core::localized(c.message));
        // The alert and the editor are both cleared away so that the next case starts with the
        // asker on top and its bar button tap reaches the new editor.
        ui::AlertView::shownAlerts().back()->dismissWithClickedButtonIndex(0, false);
        nav->popToViewController(asker, false);
        settle();
    }
    // Checked once after the loop, so a request from any of the four cases would be caught.
    EXPECT_EQ(api.requestCount("/place/pois/"), 0u);
}

TEST_F(NewPoiEditor, AnAnswerWithoutAnIdIsAFailureAndRewritesNoHotel) {
    api.on("POST", "/place/pois/", Reply::json({{"name", "No id"}}));
    auto trip = std::make_shared<OstraTrip>();
    // This stay's hotel has id 0. If an answer without an id were read as id 0 and matched against
    // the trip, this unrelated hotel would be renamed to "No id".
    auto anonymous = OstraSleepInfo::sleepFromDict(stayJson(0, hotelJson(0, "Kept as it was", false)));
    anonymous->isActive = true;
    trip->sleeps = {anonymous};
    auto editor = OstraNewPOIViewController::initWithDefaultView();
    editor->type = 10;
    editor->targetTrip = trip;
    editor->setSearchCoord(kCentre);
    push(editor);
    editor->nameField->setText("Somewhere");
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    // A failure changes no screen, so the end of sending is the signal to wait for before checking
    // that nothing moved.
    ASSERT_TRUE(rltest::runUntil([&] { return !editor->isSending(); }));
    settle();
    EXPECT_EQ(nav->topViewController(), editor) << "nothing handed back";
    EXPECT_TRUE(asker->picked.empty());
    EXPECT_EQ(anonymous->hotel->name, "Kept as it was");
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message.value_or(""), core::localized("ERROR_POI_SAVE_FAILED"));
}

TEST_F(NewPoiEditor, ChangingAUsersHotelFromTheStayEditorPutsItAndUpdatesTheTripsStaysAndWaypoints) {
    // The answer carries no address, so the new address expected on the stay below can come only
    // from what was typed in the editor.
    api.on("PUT", "/place/pois/77/", Reply::json({{"id", 77}, {"name", "Pension Alpenblick"}, {"type", 5}}));
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = 42;
    trip->setIsCreatedInServer(true);
    Json hotel = hotelJson(77, "Pension Alpenblik", false);
    // The hotel needs a location of its own, because the editor refuses to send without one and
    // this test does not pick any.
    hotel["location"] = {{"lat", 46.6863}, {"lng", 7.8632}};
    auto stay = OstraSleepInfo::sleepFromDict(stayJson(31, hotel));
    stay->isActive = true;
    trip->sleeps = {stay};
    auto waypoint = std::make_shared<OstraWaypoint>();
    // Built separately from the same data, so the waypoint's place and the stay's hotel are two
    // objects sharing only id 77. The rename reaches both only if the update looks through the
    // trip by id; changing one object would not be enough.
    waypoint->setPoi(OstraPOI::poiFromDict(hotel));
    trip->points = {waypoint};
    auto stayEditor = RLRemoteSleepViewController::initWithDefaultView();
    stayEditor->targetTrip = trip;
    stayEditor->originalSleep = stay;
    push(stayEditor);
    auto hotelBox = findAll<ui::Button>(stayEditor->view(), [](const ui::Button& b) { return b.accessibilityLabel == "hotel"; });
    ASSERT_EQ(1u, hotelBox.size());
    ASSERT_TRUE(ui::sim::tap(hotelBox[0]));
    settle();
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    sheets[0]->tapButtonWithTitle(core::localized("MODIFY_HOTEL"));
    settle();
    auto editor = std::dynamic_pointer_cast<OstraNewPOIViewController>(nav->topViewController());
    ASSERT_TRUE(editor) << "the editor itself, not a placeholder";
    EXPECT_EQ(editor->ostraTitle(), core::localized("POI_EDIT_PAGE_TITLE"));
    EXPECT_EQ(editor->nameField->text(), "Pension Alpenblik");
    EXPECT_EQ(editor->type, 10);
    editor->nameField->setText("Pension Alpenblick");
    editor->addressField->setText("Dorfstrasse 3");
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    const auto put = sent("PUT", "/place/pois/77/");
    EXPECT_EQ(put.formValue("name"), "Pension Alpenblick");
    EXPECT_EQ(put.formValue("category"), "10");
    // The count is for the exact path, so the PUT to /place/pois/77/ does not add to it.
    EXPECT_EQ(api.requestCount("/place/pois/"), 0u) << "a change is not a new place";
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() == stayEditor; }));
    settle();
    // The label is checked besides the model, since the stay editor was already open underneath
    // and has to redraw when the changed hotel comes back.
    EXPECT_EQ(stayEditor->hotelNameLabel->text(), "Pension Alpenblick");
    EXPECT_EQ(stay->hotel->name, "Pension Alpenblick");
    EXPECT_EQ(stay->hotel->address.value_or(""), "Dorfstrasse 3");
    ASSERT_TRUE(waypoint->poi());
    EXPECT_EQ(waypoint->poi()->name, "Pension Alpenblick");
}

TEST_F(NewPoiEditor, APointWithoutAnIdIsPostedNotPutToPathZero) {
    // Holds a name and a coordinate but no server id. It is still given as the original place, so
    // having an original is not enough to choose PUT; the id decides. Nothing is typed, which also
    // shows that both values are taken over from it.
    auto unsent = std::make_shared<OstraPOI>();
    unsent->name = "Not on the server";
    unsent->coord = kCentre;
    auto editor = OstraNewPOIViewController::initWithDefaultView();
    editor->setOriginalPoi(unsent);
    push(editor);
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    EXPECT_EQ(sent("POST", "/place/pois/").formValue("name"), "Not on the server");
    // This is the path that would be built if the missing id were used as the number zero.
    EXPECT_EQ(api.requestCount("/place/pois/0/"), 0u);
}

TEST_F(NewPoiEditor, ANewHotelFromAWaypointSearchStartsAStay) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = 42;
    trip->setIsCreatedInServer(true);
    api.on("GET", "/place/pois/", Reply::json({{"items", Json::array()}, {"more", false}}));
    auto editor = editorFromSearch<RLSearchPOIViewController>(0, "Hostel");
    ASSERT_TRUE(editor);
    // The trip is set after the editor opened and before OK, so it has to be read at the time of
    // sending or later, not when the view loads.
    editor->targetTrip = trip;
    // Row 1 is the hotel category. That choice sends the flow forward into a new stay instead of
    // back to the asker, which is where other categories end.
    editor->didSelectRow(*editor->categoryPicker, 1, 0);
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    ASSERT_TRUE(rltest::runUntil([&] { return std::dynamic_pointer_cast<OstraNewSleepViewController>(nav->topViewController()) != nullptr; }));
    auto stayEditor = std::dynamic_pointer_cast<OstraNewSleepViewController>(nav->topViewController());
    ASSERT_TRUE(stayEditor->editingSleep && stayEditor->editingSleep->hotel);
    EXPECT_EQ(stayEditor->editingSleep->hotel->name, "Hostel");
    EXPECT_EQ(stayEditor->editingSleep->hotel->id, 501u);
}

// ---- Location picker ----

class LocationPicker : public ItineraryStage {
protected:
    // The location source is one shared object, so a position left by an earlier test would count
    // as a fix here. It is cleared, and delivery on start is switched off, so that a fix arrives
    // only when a test pushes one.
    void SetUp() override {
        ItineraryStage::SetUp();
        device->clearCurrentLocation();
        device->setDeliversCurrentLocationOnStart(false);
        asker = std::make_shared<Asker>();
        push(asker);
    }
    // Everything is set before the push because the start state is worked out from these values
    // when the view appears. Without a coordinate the picker keeps its own defaults: it follows
    // the device and hides the pin.
    std::shared_ptr<OstraLocationPickController> open(std::optional<geo::Coordinate> at,
                                                      std::shared_ptr<OstraPOI> poi = nullptr) {
        auto picker = OstraLocationPickController::initWithDefaultView();
        // As the waypoint editor opens it for a located waypoint.
        if (at) {
            picker->setCoordinate(*at);
            picker->alwaysShowPin = true;
            picker->shouldFollowUserLocation = false;
        }
        picker->poi = std::move(poi);
        // The picker holds its delegate weakly, so the fixture's own pointer is what keeps the
        // asker alive until the answer arrives.
        picker->delegate = std::static_pointer_cast<OstraLocationPickerDelegate>(asker);
        push(picker);
        return picker;
    }
    geo::Coordinate centre(const OstraLocationPickController& picker) const {
        return picker.map->realMapView()->centerCoordinate();
    }
    std::shared_ptr<geo::LocationSource> device = geo::LocationSource::shared();
    std::shared_ptr<Asker> asker;
};

TEST_F(LocationPicker, WithACoordinateItShowsItAtOnceWithARemoveButtonAndNeverJumps) {
    auto picker = open(kCentre);
    EXPECT_TRUE(picker->okEnabled());
    ASSERT_TRUE(picker->removeButton);
    EXPECT_EQ(picker->removeButton->frame().x(), 15);
    EXPECT_EQ(picker->removeButton->frame().y(), picker->map->frame().maxY() + 15);
    EXPECT_FALSE(picker->pinView->isHidden());
    EXPECT_NEAR(centre(*picker).latitude, kCentre.latitude, 1e-5);
    EXPECT_EQ(picker->ostraTitle(), core::localized("EDIT_LOCATION"));
    ui::renderToPng(picker->view(), pngPath("location_picker.png")).ignore();  // for a look only
    device->pushLocation(geo::Coordinate{46.948, 7.447});
    // Lets the pushed position be processed first; without it the centre could look unmoved merely
    // because the fix had not yet been handled.
    rltest::drain();
    EXPECT_NEAR(centre(*picker).latitude, kCentre.latitude, 1e-5) << "the device does not move it";
    ASSERT_TRUE(rltest::tapBarButton(picker, rltest::BarSide::Right));
    settle();
    ASSERT_EQ(asker->coordinates.size(), 1u);
    EXPECT_NEAR(asker->coordinates[0].latitude, kCentre.latitude, 1e-4);
    EXPECT_NEAR(asker->coordinates[0].longitude, kCentre.longitude, 1e-4);
    EXPECT_EQ(nav->topViewController(), asker);
}

TEST_F(LocationPicker, WithoutOneThePinHidesAndOkWaitsForAFixOrTheTimeOutPrompt) {
    auto picker = open(std::nullopt);
    EXPECT_FALSE(picker->removeButton);
    EXPECT_TRUE(picker->pinView->isHidden());
    EXPECT_FALSE(picker->okEnabled());
    EXPECT_TRUE(picker->isLocating());
    const size_t before = ui::AlertView::shownAlerts().size();
    // Just past the limit, so the prompt is due but there is no room for a second one. The count
    // below expects exactly one.
    rltest::advance(OstraLocationPickController::kLocateTimeout + 0.1);
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), before + 1);
    auto prompt = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(prompt->message.value_or(""), core::localized("ERROR_LOCATE_FAIL"));
    EXPECT_EQ(prompt->buttonTitleAtIndex(0), core::localized("RELOCATE"));
    EXPECT_EQ(prompt->buttonTitleAtIndex(1), core::localized("MANU_LOCATE"));
    // Choosing by hand stands in for a fix: OK is enabled and the pin shown though no position
    // ever came, and locating stops.
    prompt->tapButtonWithTitle(core::localized("MANU_LOCATE"));
    EXPECT_TRUE(picker->okEnabled());
    EXPECT_FALSE(picker->pinView->isHidden());
    EXPECT_FALSE(picker->isLocating());
}

TEST_F(LocationPicker, AFixEnablesOkAndCentresUntilTheUserDrags) {
    auto picker = open(std::nullopt);
    const geo::Coordinate first{46.948, 7.447};
    device->pushLocation(first);
    ASSERT_TRUE(rltest::runUntil([&] { return picker->okEnabled(); }));
    EXPECT_FALSE(picker->pinView->isHidden());
    // The centre is compared with the marker on the map rather than with the pushed value, so the
    // test holds even if the map shows the position slightly shifted.
    const auto marker = picker->map->userLocation()->coordinate();
    EXPECT_NEAR(centre(*picker).latitude, marker.latitude, 1e-6);
    // No prompt once a fix came.
    const size_t before = ui::AlertView::shownAlerts().size();
    // Runs beyond the limit after the fix has come; a timer left running would raise the prompt
    // here.
    rltest::advance(OstraLocationPickController::kLocateTimeout + 1);
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), before);
    ui::GestureRecognizer drag;
    // Called directly with a blank recognizer, since only the fact of a drag matters: it ends
    // following for good in this picker.
    picker->userDragged(drag);
    EXPECT_FALSE(picker->shouldFollowUserLocation);
    device->pushLocation(geo::Coordinate{46.2, 6.14});
    // The marker goes from about 46.95 to about 46.2, so falling below 46.5 shows the second fix
    // has arrived. Only then does an unmoved centre mean anything.
    ASSERT_TRUE(rltest::runUntil([&] { return picker->map->userLocation()->coordinate().latitude < 46.5; }));
    EXPECT_NEAR(centre(*picker).latitude, marker.latitude, 1e-6) << "a dragged map stays";
}

TEST_F(LocationPicker, RemovalNamesThePlacesKindAndTellsTheDelegateWhatWentAway) {
    struct Case {
        int type;
        const char* word;
    };
    // Type 7 has no word of its own, so an empty string goes into the message. The place still
    // counts as connected and the longer message is kept.
    for (const auto& c : std::vector<Case>{{5, "restaurant"}, {6, "shop"}, {10, "hotel"}, {11, "sight"}, {7, ""}}) {
        SCOPED_TRACE(c.type);
        auto poi = std::make_shared<OstraPOI>();
        poi->type = c.type;
        auto picker = open(kCentre, poi);
        picker->removeLocation();
        auto alert = ui::AlertView::shownAlerts().back();
        EXPECT_EQ(alert->message.value_or(""),
                  core::format(core::localized("REMOVE_LOCATION_CONNECTED_MESSAGE"), std::string(c.word)));
        const int removals = asker->removals;
        alert->tapButtonWithTitle(core::localized("CONFIRM"));
        settle();
        EXPECT_EQ(asker->removals, removals + 1);
        EXPECT_EQ(nav->topViewController(), asker);
    }
    // In all five rounds the answer was the removal call alone. A coordinate here would mean the
    // delegate had been told twice.
    EXPECT_TRUE(asker->coordinates.empty());
    // Without a place: the invalid marker; cancel changes nothing.
    auto picker = open(kCentre);
    // The same picker is used for cancel and then for confirm, which shows that a cancelled
    // removal leaves it open and still able to remove.
    picker->removeLocation();
    ui::AlertView::shownAlerts().back()->tapButtonWithTitle(core::localized("CANCEL"));
    settle();
    EXPECT_EQ(nav->topViewController(), picker);
    picker->removeLocation();
    EXPECT_EQ(ui::AlertView::shownAlerts().back()->message.value_or(""), core::localized("REMOVE_LOCATION_MESSAGE"));
    ui::AlertView::shownAlerts().back()->tapButtonWithTitle(core::localized("CONFIRM"));
    settle();
    ASSERT_EQ(asker->coordinates.size(), 1u);
    // The largest 32-bit signed integer, far outside the 90 and 180 degree limits, so it cannot be
    // mistaken for a real position. Receivers have to test validity before using a coordinate from
    // the picker.
    EXPECT_EQ(asker->coordinates[0].latitude, 2147483647.0);
    EXPECT_EQ(asker->coordinates[0].longitude, 2147483647.0);
}

TEST_F(LocationPicker, TheNewPlaceEditorOpensItAtItsMapsCoordinateAndTakesThePickBack) {
    auto editor = OstraNewPOIViewController::initWithDefaultView();
    editor->setSearchCoord(kCentre);
    push(editor);
    editor->nameField->setText("Bürkliplatz");
    ASSERT_TRUE(ui::sim::tap(editor->mapCoverButton));
    settle();
    auto picker = std::dynamic_pointer_cast<OstraLocationPickController>(nav->topViewController());
    ASSERT_TRUE(picker);
    // The name typed in the editor is passed on as the picker's search text.
    EXPECT_EQ(picker->searchField->text(), "Bürkliplatz");
    EXPECT_TRUE(picker->okEnabled());
    // The new place is not stored yet, so the editor must accept the removal as a lost location:
    // its coordinate becomes invalid and the add button, hidden while there was one, returns.
    picker->removeLocation();
    ui::AlertView::shownAlerts().back()->tapButtonWithTitle(core::localized("CONFIRM"));
    settle();
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_FALSE(editor->map->addLocationBtn()->isHidden()) << "no location: the add button";
    EXPECT_FALSE(geo::CoordinateIsValid(editor->map->coord()));
}


TEST_F(LocationPicker, TheWaypointEditorsKeysAndTheStayEditorsKeysReachTheRealScreens) {
    auto& registry = ui::ClassRegistry::shared();
    auto poi = std::make_shared<OstraPOI>();
    poi->name = "Café Odeon";
    auto picker = std::dynamic_pointer_cast<OstraLocationPickController>(
        registry.make<ui::ViewController>(OstraLocationPickController::kClassName));
    ASSERT_TRUE(picker) << "made by name, not a placeholder";
    // These are the key strings other screens use to fill a picker they create by class name. A
    // renamed key would not be caught by the compiler, so each one is checked for acceptance and
    // the result is then read back.
    const std::vector<std::pair<std::string, ui::Value>> keys{
        {"poi", ui::Value(poi)},
        {"defaultCoordinate", ui::Value(kCentre)},
        {"alwaysShowPin", ui::Value(true)},
        {"shouldFollowUserLocation", ui::Value(false)},
        {"delegate", ui::Value(std::static_pointer_cast<OstraLocationPickerDelegate>(asker))}};
    for (const auto& [key, value] : keys) EXPECT_TRUE(registry.setValueForKey(picker, key, value).ok()) << key;
    EXPECT_EQ(picker->poi, poi);
    EXPECT_EQ(picker->delegate.lock(), std::static_pointer_cast<OstraLocationPickerDelegate>(asker));
    push(picker);
    EXPECT_EQ(picker->searchField->text(), "Café Odeon");
    // Unlike setCoordinate in the tests above, defaultCoordinate only places the map. The item has
    // no location yet, so there is nothing to remove.
    EXPECT_FALSE(picker->removeButton) << "a default centre is no location of the item";
    EXPECT_NEAR(centre(*picker).latitude, kCentre.latitude, 1e-5);
    EXPECT_FALSE(picker->pinView->isHidden());

    auto hotel = OstraPOI::poiFromDict(hotelJson(77, "Pension", false));
    auto editor = std::dynamic_pointer_cast<OstraNewPOIViewController>(
        registry.make<ui::ViewController>(OstraNewPOIViewController::kClassName));
    ASSERT_TRUE(editor);
    for (const auto& [key, value] : std::vector<std::pair<std::string, ui::Value>>{
             {"trip", ui::Value(std::make_shared<OstraTrip>())}, {"poiType", ui::Value(10)}, {"originalPoi", ui::Value(hotel)}})
        EXPECT_TRUE(registry.setValueForKey(editor, key, value).ok()) << key;
    EXPECT_EQ(editor->type, 10);
    EXPECT_EQ(editor->originalPoi(), hotel);
    ASSERT_TRUE(editor->editingPoi);
    // Editing works on a separate object, so unfinished changes do not show in the trip's hotel.
    // The copy must keep id 77, because the id is what makes OK change the stored place rather
    // than post a new one.
    EXPECT_NE(editor->editingPoi, hotel) << "a copy is edited";
    EXPECT_EQ(editor->editingPoi->id, 77u);
}

}  // namespace
}  // namespace itinerarytest
