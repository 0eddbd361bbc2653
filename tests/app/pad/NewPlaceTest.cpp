// The tablet's new-place form inside the place picker.
#include <memory>
#include <optional>
#include <string>

#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraPOI.h"
#include "app/pad/RLPadAddNewPOIViewController.h"
#include "app/itineraryscreen/PoiSearchCells.h"
#include "app/pad/RLPadPOISearch.h"
#include "platform/core/Bundle.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/geo/TileDrawing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PlaceSearchTestSupport.h"

namespace {

using padtest::Reply;
using placetest::kZurich;


// Drives the form through the picker sheet that PlaceStage puts up. A test opens the form, gives
// it a position by a device fix, by the prompt's manual choice or from the picker's own start,
// taps OK, and reads the recorded POST back. What the opener hears arrives in the stage's chosen
// and finishCount. The location source is shared, so SetUp clears it before each test, and a test
// that opens several forms closes each sheet before the next.
class NewPlaceTest : public placetest::PlaceStage {
protected:
    void SetUp() override {
        PlaceStage::SetUp();
        // With no known position and none delivered on start, a form waits until the test itself
        // pushes a fix or an error.
        device->clearCurrentLocation();
        device->setDeliversCurrentLocationOnStart(false);
        // The answer echoes the posted name, category and address under the id 777, so a test can
        // tell that the opener received the server's place. A category that is sent must be a
        // number, or stoi throws.
        api.on("POST", "/place/pois/", [](const rltest::RecordedRequest& req) {
            return Reply::json({{"id", 777},
                                {"name", req.formValue("name").value_or("")},
                                {"category", std::stoi(req.formValue("category").value_or("0"))},
                                {"address", req.formValue("address").value_or("")}});
        });
    }
    // Pushes the form straight onto the sheet, past the search. The keyword becomes the name and
    // the type is posted as the category, so the default shows up as "5".
    std::shared_ptr<RLPadAddNewPOIViewController> openForm(const std::string& keyword, int type = 5) {
        openPicker(kZurich);
        auto form = RLPadAddNewPOIViewController::initWithDefaultView();
        form->setData({{"addPOIName", keyword}, {"addPOIType", type}});
        sheet->pushViewController(form, false);
        settle();
        return form;
    }
    // A form whose pin shows: the device was found.
    std::shared_ptr<RLPadAddNewPOIViewController> locatedForm(const std::string& keyword = "Cafe") {
        auto form = openForm(keyword);
        device->pushLocation(kZurich);
        EXPECT_TRUE(rltest::runUntil([&] { return form->okEnabled(); }));
        return form;
    }
    // The pin stands over the middle of the map, so the map's centre is the place the form would
    // send.
    geo::Coordinate centre(const RLPadAddNewPOIViewController& form) const {
        return form.map->realMapView()->centerCoordinate();
    }
    std::shared_ptr<ui::AlertView> lastAlert() const {
        return ui::AlertView::shownAlerts().empty() ? nullptr : ui::AlertView::shownAlerts().back();
    }
    // Taps OK; the POST it sent, once answered.
    std::optional<rltest::RecordedRequest> confirm(const std::shared_ptr<RLPadAddNewPOIViewController>& form) {
        // Counted before the tap, so that a POST from an earlier confirm on the same form does not
        // end the wait below.
        const size_t before = postCount();
        if (!ui::sim::tap(form->btnOk)) {
            ADD_FAILURE() << "the OK button takes no finger";
            return std::nullopt;
        }
        // Waits for the request and for the form to finish with its answer; with the request
        // alone, a caller could look at the form while it is still sending.
        if (!rltest::runUntil([&] { return postCount() > before && !form->isSending(); }, 5)) return std::nullopt;
        // Each POST overwrites the one before, which leaves the newest in last.
        for (const auto& r : api.requestsTo("/place/pois/"))
            if (r.method == "POST") last = r;
        return last;
    }
    size_t postCount() const {
        size_t n = 0;
        for (const auto& r : api.requestsTo("/place/pois/")) n += r.method == "POST" ? 1 : 0;
        return n;
    }
    std::shared_ptr<geo::LocationSource> device = geo::LocationSource::shared();
    rltest::RecordedRequest last;
};

TEST_F(NewPlaceTest, TheNameStartsAsTheKeyword) {
    // The empty keyword must give an empty field, not some default name.
    for (const std::string keyword : {"Cafe", ""}) {
        SCOPED_TRACE(keyword);
        auto form = openForm(keyword);
        EXPECT_EQ(form->fieldName->text(), keyword);
        EXPECT_EQ(form->labTitle->text(), core::localized("POI_CREATE_PAGE_TITLE"));
        EXPECT_EQ(form->labName->text(), core::localized("POI_NEW_LABEL_NAME"));
        EXPECT_EQ(form->labAddress->text(), core::localized("POI_NEW_LABEL_ADDRESS"));
        EXPECT_EQ(form->labTel->text(), core::localized("POI_NEW_LABEL_TEL"));
        EXPECT_EQ(form->fieldAddress->placeholder, core::localized("PLACEHOLDER_OPTIONAL"));
        EXPECT_EQ(form->fieldPhone->placeholder, core::localized("PLACEHOLDER_OPTIONAL"));
        EXPECT_EQ(form->btnOk->titleForState(ui::ControlStateNormal).value_or(""),
                  core::localized("AUTH_SIGNUP_AVATAR_BUTTON_DONE"));
        EXPECT_EQ(form->fieldName->returnKeyType, ui::ReturnKeyType::Done);
        // The map fits inside the sheet, the pin over its middle.
        EXPECT_LE(form->map->frame().maxY(), 593);
        // The pin's frame is held against the cover's bounds, not its frame, so both are measured
        // from the cover's own corner.
        EXPECT_EQ(form->pinView->frame().midX(), form->mapcover->bounds().midX());
        if (keyword == "Cafe") renderPng(sheet->view(), "pad_new_place.png");
        base->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(NewPlaceTest, AFixShowsThePinAndCentresTheMapUntilTheUserPans) {
    auto form = openForm("Cafe");
    EXPECT_TRUE(form->pinView->isHidden());
    EXPECT_FALSE(form->okEnabled()) << "no place while the pin is hidden";
    device->pushLocation(kZurich);
    ASSERT_TRUE(rltest::runUntil([&] { return form->okEnabled(); }));
    EXPECT_FALSE(form->pinView->isHidden());
    // The centre is compared with the marker the map shows rather than with the pushed position,
    // so the test does not ask that those two be equal.
    const auto marker = form->map->userLocation()->coordinate();
    EXPECT_NEAR(centre(*form).latitude, marker.latitude, 1e-6);
    // No prompt after a fix.
    const size_t alerts = ui::AlertView::shownAlerts().size();
    // Runs past the moment the prompt would come, to show that the fix ended the wait.
    rltest::advance(RLPadAddNewPOIViewController::kLocateTimeout + 1);
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), alerts);
    ui::GestureRecognizer drag;
    // Tells the form of a drag without moving the map, so the centre must still be at the first
    // marker after the next fix.
    form->userDragged(drag);
    device->pushLocation(geo::Coordinate{46.2, 6.14});
    // The second fix lies at latitude 46.2, so a marker below 46.5 shows that it has arrived.
    // Without this wait the centre check would pass before there was anything to follow.
    ASSERT_TRUE(rltest::runUntil([&] { return form->map->userLocation()->coordinate().latitude < 46.5; }));
    EXPECT_NEAR(centre(*form).latitude, marker.latitude, 1e-6) << "a panned map stays";
}

TEST_F(NewPlaceTest, FailureOrTenSecondsAskAndPlacingByHandShowsThePin) {
    struct Case {
        const char* what;
        bool fails;
    };
    // Both ways of getting no position must lead to the same prompt, so they share every check
    // after the branch.
    for (const Case& c : {Case{"the device fails", true}, Case{"ten seconds pass", false}}) {
        SCOPED_TRACE(c.what);
        auto form = openForm("Cafe");
        const size_t alerts = ui::AlertView::shownAlerts().size();
        if (c.fails) {
            device->pushError(geo::kLocationErrorNetwork);
            rltest::drain();
        } else {
            // Stops half a second short of the limit, where no prompt may show yet; the 0.6 that
            // follows ends 0.1 past it.
            rltest::advance(RLPadAddNewPOIViewController::kLocateTimeout - 0.5);
            EXPECT_EQ(ui::AlertView::shownAlerts().size(), alerts);
            rltest::advance(0.6);
        }
        // Stops the test here if no prompt came, since lastAlert would then give null or an older
        // alert.
        ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1);
        auto prompt = lastAlert();
        EXPECT_EQ(prompt->title.value_or(""), core::localized("ALERT_DEFAULT_TITLE"));
        EXPECT_EQ(prompt->message.value_or(""), core::localized("ERROR_LOCATE_FAIL"));
        EXPECT_EQ(prompt->buttonTitleAtIndex(0), core::localized("RELOCATE"));
        EXPECT_EQ(prompt->buttonTitleAtIndex(1), core::localized("MANU_LOCATE"));
        // Confirming before the pin shows sends nothing: the OK button is off,
        // and its action (called as a guard of its own) does not send either.
        EXPECT_FALSE(form->okEnabled());
        // The tap only proves that the finger lands on the button; that nothing is sent is shown
        // by the count of 0 below.
        ASSERT_TRUE(ui::sim::tap(form->btnOk)) << "the OK button takes the finger";
        form->addPOIButtonClick();
        settle();
        EXPECT_EQ(postCount(), 0u);
        prompt->tapButtonWithTitle(core::localized("MANU_LOCATE"));
        EXPECT_FALSE(form->pinView->isHidden());
        EXPECT_TRUE(form->okEnabled());
        // Trying again hides the pin and waits anew.
        form->getUserCurrentLocation();
        EXPECT_TRUE(form->pinView->isHidden());
        EXPECT_FALSE(form->okEnabled());
        form->skip();
        base->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(NewPlaceTest, ThePlaceIsCreatedUnderThePin) {
    auto form = openForm("Cafe");
    // An error rather than a fix, so that no device position recentres the map after the test has
    // set it.
    device->pushError(geo::kLocationErrorNetwork);
    rltest::drain();
    ASSERT_TRUE(lastAlert());
    lastAlert()->tapButtonWithTitle(core::localized("MANU_LOCATE"));
    // The map is moved under the pin, which itself stays put. The 1e-4 degrees allowed below are
    // about 11 metres of latitude.
    const geo::Coordinate spot{47.3667, 8.55};
    ASSERT_TRUE(form->map->realMapView()->setCenterCoordinate(spot, false).ok());
    auto sent = confirm(form);
    ASSERT_TRUE(sent);
    // A missing field reads as "0" and fails the comparison; an empty string would make stod
    // throw.
    EXPECT_NEAR(std::stod(sent->formValue("latitude").value_or("0")), spot.latitude, 1e-4);
    EXPECT_NEAR(std::stod(sent->formValue("longitude").value_or("0")), spot.longitude, 1e-4);
    EXPECT_EQ(sent->formValue("category"), "5");
    EXPECT_NEAR(form->coordinate.latitude, spot.latitude, 1e-4);
}

TEST_F(NewPlaceTest, BlankNamesAreRefusedAndNamesAreSentAsTyped) {
    struct Case {
        const char* what;
        const char* name;
        bool sent;
    };
    // The row that is sent comes last: all rows share one form, and a created place closes the
    // sheet it is in.
    const Case cases[] = {
        {"three spaces", "   ", false},
        {"empty", "", false},
        {"tab and line break", "\t\n", false},
        {"ideographic space", "\u3000", false},
        {"spaces around a word", " x ", true},
    };
    auto form = locatedForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->fieldName->setText(c.name);
        const size_t alerts = ui::AlertView::shownAlerts().size();
        const size_t posts = postCount();
        ASSERT_TRUE(ui::sim::tap(form->btnOk)) << "the OK button takes the finger";
        // Waits here instead of calling confirm, which expects a POST and would run to its time
        // limit for each refused name.
        if (c.sent) {
            ASSERT_TRUE(rltest::runUntil([&] { return postCount() > posts; }));
            for (const auto& r : api.requestsTo("/place/pois/"))
                if (r.method == "POST") last = r;
            // The spaces around the word stay: the blank check decides only whether to send, not
            // what.
            EXPECT_EQ(last.formValue("name"), c.name);
        } else {
            // Gives a wrongly sent POST the time to show up before the count is compared.
            settle();
            EXPECT_EQ(postCount(), posts);
            ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1);
            EXPECT_EQ(lastAlert()->message.value_or(""), core::localized("ERROR_POI_NAME_EMPTY"));
            // The alert has to go before the next row can tap OK.
            lastAlert()->dismissWithClickedButtonIndex(0, false);
        }
    }
}

TEST_F(NewPlaceTest, UntouchedOptionalFieldsAreLeftOutAndEmptiedOnesSentEmpty) {
    auto form = locatedForm();
    auto sent = confirm(form);
    ASSERT_TRUE(sent);
    // No value means the field was not in the form data at all, which differs from the empty
    // string expected further down.
    EXPECT_FALSE(sent->formValue("address"));
    EXPECT_FALSE(sent->formValue("tel"));
    EXPECT_EQ(sent->formValue("name"), "Cafe");
    // Lets the sheet close after the first place, so that the second form opens in a fresh picker.
    settle(0.5);
    EXPECT_EQ(finishCount, 1);

    form = locatedForm();
    form->fieldAddress->insertText("Gasse 3");
    // The range is counted in UTF-16 units, 0 to 7 for "Gasse 3". Typing and then erasing leaves
    // the field empty but touched, so it is sent.
    form->fieldAddress->replaceText({0, ui::utf16Length(form->fieldAddress->text())}, "");
    form->fieldPhone->insertText("+41 44 000");
    sent = confirm(form);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->formValue("address"), "");
    EXPECT_EQ(sent->formValue("tel"), "+41 44 000");
}

TEST_F(NewPlaceTest, ACreatedPlaceClosesThePickerWithIt) {
    auto form = locatedForm("Kayak club");
    auto sent = confirm(form);
    ASSERT_TRUE(sent);
    // The sheet goes first, then the opener hears of the place.
    settle(0.5);
    ASSERT_TRUE(chosen);
    // Only the server's answer holds 777, so the opener was given the created place and not the
    // form's own input.
    EXPECT_EQ(chosen->id, 777u);
    EXPECT_EQ(chosen->name, "Kayak club");
    EXPECT_EQ(finishCount, 1);
    EXPECT_FALSE(sheet->presentingViewController());
    ASSERT_FALSE(ui::Toast::visibleToasts().empty());
    EXPECT_EQ(ui::Toast::visibleToasts().back()->text(), core::localized("THANKS_ADDING_TIP"));
}

TEST_F(NewPlaceTest, AFailedPostKeepsTheFormWithAToast) {
    struct Case {
        const char* what;
        Reply reply;
    };
    // An error status, JSON that describes no place and a body that is not JSON all end in the
    // same toast; the server's own prompt text is not what it shows.
    const Case cases[] = {
        {"a refusal", Reply::json({{"prompt", "Too close to another place"}}, 400)},
        {"an answer without a place", Reply::json({{"ok", true}})},
        {"no JSON", Reply::text("oops")},
    };
    // One form goes through all three failures, which also shows that OK works again after each.
    auto form = locatedForm();
    form->fieldAddress->insertText("Gasse 3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the place of the answer given in SetUp.
        api.on("POST", "/place/pois/", c.reply);
        // Counts the history, not the visible toasts, so an earlier toast is not taken for the new
        // one.
        const size_t toasts = ui::Toast::history().size();
        ASSERT_TRUE(confirm(form));
        ASSERT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }));
        EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("LOCATION_GOT_FAILED"));
        EXPECT_EQ(sheet->topViewController(), form);
        EXPECT_EQ(form->fieldAddress->text(), "Gasse 3");
        EXPECT_EQ(finishCount, 0);
        // Lets the toast pass and closes open alerts, so that nothing covers the OK button in the
        // next round.
        settle(2.5);
        for (auto alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    }
}

// A photo taken on the Bund gets a new place: the picker opens at the
// photo's position, the search finds nothing, the new-place row's button.
TEST_F(NewPlaceTest, APlaceForAPhotoStartsAtThePhotoAndStaysThereUnlessMovedInSight) {
    const geo::Coordinate photo{31.2336, 121.4906};
    device->pushLocation(kZurich);  // the device is elsewhere, and says so
    struct Case {
        const char* what;
        double panRight;  // points a finger drags the map; 0: not touched
    };
    for (const Case& c : {Case{"left where it opened", 0}, Case{"dragged by a finger", 80}}) {
        SCOPED_TRACE(c.what);
        // The picker opens at the photo while the device reports Zurich, so a form that followed
        // the device would show at once in the centre checks.
        auto search = openPicker(photo);
        ASSERT_TRUE(search);
        search->txtSearchBar->setText("Lao Zhengxing");
        search->startSearch("Lao Zhengxing");
        ASSERT_TRUE(waitKey(0, "Lao Zhengxing"));
        ASSERT_TRUE(waitRows(0, 1)) << "nothing found: only the new-place row";
        auto list = search->lists()[0];
        auto row = std::dynamic_pointer_cast<RLNewPOICellTableViewCell>(list->table->cellForRowAtIndexPath(placetest::at(0)));
        ASSERT_TRUE(row);
        window->layoutIfNeeded();
        ASSERT_TRUE(ui::sim::tap(row->addBtn)) << "the row's add button takes the finger";
        settle(0.5);
        auto form = std::dynamic_pointer_cast<RLPadAddNewPOIViewController>(sheet->topViewController());
        ASSERT_TRUE(form);

        // The map shows the photo's place, the pin on it, confirming on at once.
        EXPECT_NEAR(centre(*form).latitude, photo.latitude, 1e-6);
        EXPECT_NEAR(centre(*form).longitude, photo.longitude, 1e-6);
        EXPECT_FALSE(form->pinView->isHidden());
        EXPECT_TRUE(form->okEnabled());
        // Beside the pin the name as typed, within the map; on the map the
        // city the pin stands in.
        ASSERT_TRUE(form->pinNameLabel);
        EXPECT_FALSE(form->pinNameLabel->isHidden());
        EXPECT_EQ(form->pinNameLabel->text(), "Lao Zhengxing");
        // The overlap of the two equals the label's frame only if no part of the label sticks out
        // of the cover.
        EXPECT_EQ(form->mapcover->bounds().intersection(form->pinNameLabel->frame()), form->pinNameLabel->frame())
            << "inside the map";
        EXPECT_GE(form->pinNameLabel->frame().minY(), form->pinView->frame().maxY());
        ASSERT_TRUE(form->fieldName->insertText(" 1862"));
        EXPECT_EQ(form->pinNameLabel->text(), "Lao Zhengxing 1862");
        auto map = form->map->realMapView();
        bool cityNamed = false;
        // Works out the labels for the map's present projection and the area it keeps clear, so a
        // city name dropped to make room for the pin would fail here.
        for (const auto& label : geo::placeLabels(*geo::worldBasemapOutlines(), map->projection(), map->labelKeepClear()))
            cityNamed = cityNamed || label.name == "Shanghai";
        EXPECT_TRUE(cityNamed) << "the map names the city around the pin";

        if (c.panRight > 0) {
            // Through the pin's cover, as a finger would.
            const auto mid = form->map->bounds().center();
            // Dragging right pulls the western part of the map under the pin, so the longitude
            // must fall.
            ASSERT_TRUE(ui::sim::pan(form->map, mid, {mid.x + c.panRight, mid.y}));
            settle();
        }
        const geo::Coordinate underPin = centre(*form);
        auto sent = confirm(form);
        ASSERT_TRUE(sent);
        const double lat = std::stod(sent->formValue("latitude").value_or("0"));
        const double lng = std::stod(sent->formValue("longitude").value_or("0"));
        if (c.panRight > 0) {
            EXPECT_LT(underPin.longitude, photo.longitude - 1e-4) << "the drag moved the map";
            EXPECT_NEAR(lat, underPin.latitude, 1e-5);
            EXPECT_NEAR(lng, underPin.longitude, 1e-5);
        } else {
            // Much tighter than the 1e-6 allowed for the map's centre: an untouched form must send
            // the photo's own position, not one read back from the map with such an error.
            EXPECT_NEAR(lat, photo.latitude, 1e-9);
            EXPECT_NEAR(lng, photo.longitude, 1e-9);
        }
        // The created place closes the sheet; the next round opens its own.
        settle(0.5);
    }
}

TEST_F(NewPlaceTest, TheBackButtonReturnsToTheSearch) {
    auto form = openForm("Cafe");
    ASSERT_TRUE(ui::sim::tap(form->btnClose)) << "the back button takes the finger";
    settle(0.5);
    // The search is still below the form on the sheet, and the opener has heard nothing.
    EXPECT_TRUE(std::dynamic_pointer_cast<RLPadSearchPOIViewController>(sheet->topViewController()));
    EXPECT_EQ(postCount(), 0u);
    EXPECT_EQ(finishCount, 0);
}

}  // namespace

namespace {

TEST_F(NewPlaceTest, BothScreensDrawInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the picker and form are built, so that both are made in this language;
        // localized then gives the expected texts in it too.
        core::setPreferredLanguages({language});
        auto form = locatedForm("Cafe");
        // The form was pushed on top, so the search is the first on the sheet's stack.
        auto search = std::dynamic_pointer_cast<RLPadSearchPOIViewController>(sheet->viewControllers().front());
        ASSERT_TRUE(search);
        EXPECT_EQ(search->titleView->text(), core::localized("POI_SELECT_PAGE_TITLE"));
        EXPECT_EQ(search->btnTraffic->titleForState(ui::ControlStateNormal).value_or(""),
                  core::localized("DESTINATION_FILTER_TRAFFIC"));
        EXPECT_EQ(form->labTitle->text(), core::localized("POI_CREATE_PAGE_TITLE"));
        // Two empty texts would pass the comparison above, so the title must also hold something.
        EXPECT_FALSE(form->labTitle->text().empty());
        renderPng(window, std::string("pad_new_place_") + language + ".png");
        sheet->popViewControllerAnimated(false);
        settle(0.5);
        // The list the form covered searches again as it shows.
        ASSERT_TRUE(waitRows(0, 5 + 1));
        renderPng(window, std::string("pad_place_search_") + language + ".png");
        base->dismissViewControllerAnimated(false);
        settle();
    }
    // Puts English back, as the preference is not tied to this fixture and would carry over to
    // later tests.
    core::setPreferredLanguages({"en"});
}

}  // namespace
