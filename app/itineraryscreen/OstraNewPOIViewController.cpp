/*
 * Lets the user enter a place's name, address, telephone, category and location, saves it to the
 * service and returns it to the screen that asked. The opener's values arrive through the setters
 * and viewDidLoad shows them. While the form is open the chosen category lives in type and the
 * location in the map; done() gathers both with the texts into editingPoi and sends them. The
 * answer supplies the id, and handBack then finds the screen that gets the point.
 */
#include "app/itineraryscreen/OstraNewPOIViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/itineraryscreen/OstraLocationPickController.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/map/OstraLocationMap.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/RLContext.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLTextField.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// The layout is registered and loaded under this name, so registerClasses has to run before
// initWithDefaultView.
constexpr const char* kNewPoiNib = "OstraNewPOIViewController";

std::shared_ptr<ui::Label> newPoiCaption(const ui::Rect& frame, int tag) {
    auto label = ui::Label::create(frame);
    label->tag = tag;
    label->setBackgroundColor(gfx::Color::clear());
    label->textColor = gfx::Color::fromBytes(102, 102, 102);
    return label;
}

// A template, so that the category field keeps its own type, which the typeField outlet needs, and
// still gets the common look.
template <class F>
std::shared_ptr<F> newPoiField(const ui::Rect& frame, const char* name) {
    auto field = F::create(frame);
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->setBackgroundColor(gfx::Color::white());
    field->accessibilityLabel = name;
    return field;
}

void registerNewPoiNib() {
    ui::Nib::registerNib(kNewPoiNib, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create({0, 0, size.width, size.height - 64});
        // A background button: a tap outside the fields closes the keyboard.
        auto background = ui::Button::create(view->bounds());
        background->accessibilityLabel = "background";
        // Added first so that it lies under the fields and gets just the taps they leave.
        view->addSubview(background);
        // Captions on the left, fields on the right, the map below.
        const double captionX = 15, captionW = 85, fieldX = 105, fieldW = size.width - fieldX - 15;
        // Rows are 40 apart. On a screen 320 wide a field is 320 - 105 - 15 = 200 wide. The tags
        // 101 to 104 let viewDidLoad find the captions.
        view->addSubview(newPoiCaption({captionX, 15, captionW, 30}, 101));
        auto name = newPoiField<ui::TextField>({fieldX, 15, fieldW, 30}, "name");
        view->addSubview(name);
        view->addSubview(newPoiCaption({captionX, 55, captionW, 30}, 102));
        auto address = newPoiField<ui::TextField>({fieldX, 55, fieldW, 30}, "address");
        view->addSubview(address);
        view->addSubview(newPoiCaption({captionX, 95, captionW, 30}, 103));
        auto tel = newPoiField<ui::TextField>({fieldX, 95, fieldW, 30}, "telephone");
        tel->keyboardType = ui::KeyboardType::PhonePad;
        view->addSubview(tel);
        view->addSubview(newPoiCaption({captionX, 135, captionW, 30}, 104));
        auto category = newPoiField<RLTextField>({fieldX, 135, fieldW, 30}, "category");
        view->addSubview(category);
        auto map = OstraLocationMap::create({15, 180, size.width - 30, 150});
        view->addSubview(map);
        // Lies over the map with the same frame, so a tap there opens the location picker instead
        // of reaching the map.
        auto cover = ui::Button::create(map->frame());
        cover->accessibilityLabel = "map";
        view->addSubview(cover);
        if (auto screen = OstraViewControllerBase::nibOwner<OstraNewPOIViewController>(owner)) {
            screen->nameField = name;
            screen->addressField = address;
            screen->telField = tel;
            screen->typeField = category;
            screen->map = map;
            screen->mapCoverButton = cover;
            background->addTarget(screen, &OstraNewPOIViewController::onClickbtnBG, ui::ControlEventTouchUpInside);
            cover->addTarget(screen, &OstraNewPOIViewController::doClickMap, ui::ControlEventTouchUpInside);
            map->addLocationBtn()->addTarget(screen, &OstraNewPOIViewController::doClickMap,
                                             ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

std::string newPoiText(const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : ""; }

}  // namespace

// The order matters: a picker row is an index into this table, and textFieldShouldBeginEditing
// takes the first entry as its start value. An entry pairs a text key with the code sent as
// "category".
const std::vector<OstraNewPOIViewController::Category>& OstraNewPOIViewController::categories() {
    // Experience (13) is not offered here.
    static const std::vector<Category> table{
        {"POI_ATTRACTION", 11}, {"POI_HOTEL", 10},    {"POI_RESTARAUNT", 5}, {"POI_TRAFFIC", 15}, {"POI_ACTIVITY", 21},
        {"POI_MALL", 6},        {"POI_CAR_RENTAL", 1}, {"POI_SERVICE", 7},   {"POI_EDUCATION", 14}, {"POI_STREETS", 19},
        {"POI_BUSINESS", 12},   {"POI_HOSPITAL", 9},   {"POI_OTHERS", 1000}};
    return table;
}

std::shared_ptr<OstraNewPOIViewController> OstraNewPOIViewController::initWithDefaultView() {
    return initWithNibName<OstraNewPOIViewController>(kNewPoiNib);
}

void OstraNewPOIViewController::registerClasses() {
    registerNewPoiNib();
    using S = OstraNewPOIViewController;
    using Trip = std::shared_ptr<OstraTrip>;
    // The trip and the type can each arrive under two names. The type may come after
    // "searchCoord", since done() writes it into the point again before sending.
    shell::registerOlderScreen<S>(kClassName)
        .receive<Trip>("targetTrip", [](S& s, Trip v) { s.targetTrip = std::move(v); })
        .receive<Trip>("trip", [](S& s, Trip v) { s.targetTrip = std::move(v); })
        .receive<int>("type", [](S& s, int v) { s.type = v; })
        .receive<int>("poiType", [](S& s, int v) { s.type = v; })
        .receive<std::shared_ptr<OstraPOI>>("originalPoi",
                                            [](S& s, std::shared_ptr<OstraPOI> v) { s.setOriginalPoi(std::move(v)); })
        .receive<geo::Coordinate>("searchCoord", [](S& s, geo::Coordinate c) { s.setSearchCoord(c); })
        .receive<std::string>("name", [](S& s, std::string v) { s.setName(v); })
        .receive<std::shared_ptr<RLContext>>("context", [](S& s, std::shared_ptr<RLContext> v) {
            // An empty context is ignored, so one set before is not lost.
            if (v) s.context = std::move(v);
        });
}

// ---- Set by the opener ----

void OstraNewPOIViewController::setOriginalPoi(std::shared_ptr<OstraPOI> poi) {
    // The copy is made anew even when the same point is set again, which drops edits made so far.
    // An empty pointer clears the copy, and viewDidLoad then starts a new point.
    if (poi != originalPoi_) originalPoi_ = std::move(poi);
    editingPoi = originalPoi_ ? originalPoi_->copy() : nullptr;
}

void OstraNewPOIViewController::setSearchCoord(geo::Coordinate coordinate) {
    // A copy that is already there wins and keeps its own location. Without one, this starts the
    // new point that viewDidLoad would otherwise make.
    if (editingPoi) return;
    editingPoi = std::make_shared<OstraPOI>();
    editingPoi->type = type;
    editingPoi->coord = coordinate;
}

void OstraNewPOIViewController::setName(const std::string& name) {
    // Before the view is loaded the name waits in pendingName_; viewDidLoad writes it after the
    // copy's name, so it replaces that one in the field.
    if (isViewLoaded() && nameField) {
        nameField->setText(name);
        return;
    }
    pendingName_ = name;
}

// ---- Building ----

void OstraNewPOIViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (!editingPoi) {
        editingPoi = std::make_shared<OstraPOI>();
        editingPoi->type = type;
    }
    auto self = sharedAs<OstraNewPOIViewController>();
    auto ok = OstraViewFactory::okButton();
    ok->accessibilityLabel = "OK";
    ok->addTarget(self, &OstraNewPOIViewController::done, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    if (map) {
        if (geo::CoordinateIsValid(editingPoi->coord)) {
            map->showAddBtn(false);
            map->setCoordinate(editingPoi->coord);
        } else {
            map->showAddBtn(true);
        }
    }
    static const std::pair<int, const char*> captions[] = {
        {101, "POI_NAME"}, {102, "POI_ADDRESS"}, {103, "POI_TEL"}, {104, "POI_TYPE"}};
    for (const auto& [tag, key] : captions) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view()->viewWithTag(tag))) {
            label->setFont(tag == 104 ? Gotham::defaultBoldWithSize(16) : Gotham::defaultWithSize(16));
            label->setText(core::localized(key));
        }
    }
    // The texts come from the copy, where viewDidUnload saves the fields, so a view that is loaded
    // again shows what was typed.
    const std::pair<std::shared_ptr<ui::TextField>, std::optional<std::string>> texts[] = {
        {nameField, editingPoi->name}, {addressField, editingPoi->address}, {telField, editingPoi->tel}};
    for (const auto& [field, text] : texts) {
        if (!field) continue;
        field->setText(text.value_or(""));
        field->setFont(Gotham::defaultWithSize(16));
        field->setDelegate(self);
    }
    // Used once and cleared, so a later load shows the name kept in the copy instead of this older
    // one.
    if (pendingName_ && nameField) nameField->setText(*std::exchange(pendingName_, std::nullopt));
    if (typeField) {
        typeField->setFont(Gotham::defaultWithSize(16));
        // Empty text means that no category has been picked in this view yet;
        // textFieldShouldBeginEditing tests for it.
        typeField->setText("");
        typeField->setDelegate(self);
        categoryPicker = ui::PickerView::create({0, 0, view()->bounds().width(), 216});
        categoryPicker->setBackgroundColor(gfx::Color::white());
        categoryPicker->tag = kCategoryPickerTag;
        categoryPicker->setDataSource(self);
        categoryPicker->setDelegate(self);
        typeField->inputView = categoryPicker;
        typeField->clearButtonMode = ui::TextFieldViewMode::Never;
        // No visible caret in a field that only shows a choice.
        typeField->tintColor = gfx::Color::clear();
    }
    setOstraTitle(core::localized(originalPoi_ ? "POI_EDIT_PAGE_TITLE" : "POI_NEW_PAGE_TITLE"));
    if (mapCoverButton) {
        if (auto cover = ui::imageNamed("map_cover.png")) {
            // The caps are half the image, cut to whole numbers: an image 41 wide gets a left cap
            // of 20. The corners keep their shape while the middle stretches to the button.
            const int left = static_cast<int>(cover->width() / 2);
            const int top = static_cast<int>(cover->height() / 2);
            mapCoverButton->setBackgroundImage(std::make_shared<const gfx::Image>(cover->stretchableWithCaps(left, top)));
        }
    }
}

void OstraNewPOIViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    if (nameField && nameField->text().empty()) nameField->becomeFirstResponder();
}

// Saves the texts and the map's location in the copy before the outlets go; afterwards newPoiText
// would give empty texts. The category needs no saving, since type is kept apart from its field.
void OstraNewPOIViewController::viewDidUnload() {
    if (editingPoi) {
        editingPoi->name = newPoiText(nameField);
        editingPoi->address = newPoiText(addressField);
        editingPoi->tel = newPoiText(telField);
        if (map) editingPoi->coord = map->coord();
    }
    nameField = addressField = telField = nullptr;
    typeField = nullptr;
    map = nullptr;
    mapCoverButton = nullptr;
    OstraViewControllerBase::viewDidUnload();
}

void OstraNewPOIViewController::onClickbtnBG() {
    for (const auto& field : {nameField, telField, addressField, std::static_pointer_cast<ui::TextField>(typeField)})
        if (field && field->isFirstResponder()) field->resignFirstResponder();
}

// ---- Category ----

int OstraNewPOIViewController::numberOfRowsInComponent(ui::PickerView&, int) {
    return static_cast<int>(categories().size());
}

std::optional<std::string> OstraNewPOIViewController::titleForRow(ui::PickerView&, int row, int) {
    if (row < 0 || row >= static_cast<int>(categories().size())) return std::nullopt;
    return core::localized(categories()[static_cast<size_t>(row)].key);
}

// Sets type and not the copy; done() carries it over. A row outside the table changes nothing.
void OstraNewPOIViewController::didSelectRow(ui::PickerView&, int row, int) {
    if (row < 0 || row >= static_cast<int>(categories().size())) return;
    const auto& category = categories()[static_cast<size_t>(row)];
    if (typeField) typeField->setText(core::localized(category.key));
    type = category.code;
}

// A first tap into the empty category field takes the table's first entry, code 11, at once, so a
// category is set even if the user closes the picker without turning it.
bool OstraNewPOIViewController::textFieldShouldBeginEditing(ui::TextField& field) {
    if (typeField && &field == typeField.get() && field.text().empty()) {
        field.setText(core::localized(categories().front().key));
        type = categories().front().code;
    }
    return true;
}

bool OstraNewPOIViewController::textFieldShouldReturn(ui::TextField&) {
    if (isViewLoaded()) (void)view()->endEditing(true);
    return true;
}

// ---- Location ----

void OstraNewPOIViewController::showOnMap(geo::Coordinate coordinate) {
    if (!map) return;
    if (geo::CoordinateIsValid(coordinate)) {
        map->showAddBtn(false);
        map->setCoordinate(coordinate);
    } else {
        // The invalid coordinate goes to the map as well, because done() reads the location from
        // there and has to see that it was removed.
        map->setCoordinate(coordinate);
        map->showAddBtn(true);
    }
}

// The picker gets a coordinate just when the map has a valid one; otherwise it opens as for a
// place without a location. No poi is passed, so a confirmed removal also comes back through
// locationPickerGetCoordinate.
void OstraNewPOIViewController::doClickMap() {
    auto picker = OstraLocationPickController::initWithDefaultView();
    if (map && geo::CoordinateIsValid(map->coord())) picker->setCoordinate(map->coord());
    picker->delegate = std::static_pointer_cast<OstraLocationPickerDelegate>(sharedAs<OstraNewPOIViewController>());
    picker->poiName = newPoiText(nameField);
    if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

// After a removal the value is the marker (2147483647, 2147483647). It lies outside the range of
// latitude and longitude, so showOnMap brings the add button back and done() refuses to save.
void OstraNewPOIViewController::locationPickerGetCoordinate(geo::Coordinate coordinate) {
    if (editingPoi) editingPoi->coord = coordinate;
    showOnMap(coordinate);
}

// ---- Saving ----

void OstraNewPOIViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!editingPoi) return;
    const std::string name = newPoiText(nameField);
    // The copy takes the entries before they are checked, so it holds them even when an alert
    // stops the save. The original is not touched.
    editingPoi->name = name;
    editingPoi->type = type;
    editingPoi->address = newPoiText(addressField);
    editingPoi->tel = newPoiText(telField);
    // The map holds the newest location; the copy's own serves when there is no map, as after
    // viewDidUnload.
    editingPoi->coord = map ? map->coord() : editingPoi->coord;
    // The location is checked before the name.
    if (!geo::CoordinateIsValid(editingPoi->coord)) {
        showAlert("", core::localized("ERROR_LOCATION_INFORMATION_EMPTY"));
        return;
    }
    // True for empty text too, so both "" and "   " are refused.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; })) {
        showAlert("", core::localized("ERROR_POI_NAME_EMPTY"));
        return;
    }
    showWVProgressHUD();
    // A point without an id has no path of its own: it is made, not changed.
    const bool change = originalPoi_ && originalPoi_->id > 0;
    // A point with id 42 goes to "place/pois/42/" by PUT, a new one to "place/pois/".
    const std::string path =
        change ? core::format("place/pois/%llu/", static_cast<unsigned long long>(originalPoi_->id)) : "place/pois/";
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), path));
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    request->setPostValue(name, "name");
    request->setPostValue(editingPoi->address.value_or(""), "address");
    request->setPostValue(editingPoi->tel.value_or(""), "tel");
    request->setPostValue(type, "category");
    request->setPostValue(editingPoi->coord.latitude, "latitude");
    request->setPostValue(editingPoi->coord.longitude, "longitude");
    if (change) request->httpMethod = "PUT";
    // The success, failure and cancel callbacks each clear this and hide the progress display; a
    // new way for the request to end must do both too.
    sending_ = true;
    startAsyncRequest(request);
}

// The form stays open with its entries, so OK can send them again.
void OstraNewPOIViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                             std::shared_ptr<OstraResponse>) {
    sending_ = false;
    hideWVProgressHUD();
}

void OstraNewPOIViewController::cancelCallback(std::shared_ptr<OstraRequest>) {
    sending_ = false;
    hideWVProgressHUD();
}

void OstraNewPOIViewController::succeedCallback(std::shared_ptr<OstraRequest>, std::shared_ptr<OstraResponse> response) {
    sending_ = false;
    hideWVProgressHUD();
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    // An answer of another kind, one without JSON and one that is not an object all leave stored
    // empty, and so end in the same alert as an id of 0.
    const Json* answer = json ? json->responseJSON() : nullptr;
    auto stored = answer && answer->is_object() ? OstraPOI::poiFromDict(*answer) : nullptr;
    // Without an id the point is not known to the service, and a hotel pool
    // update would rewrite every hotel without one.
    if (!stored || stored->id == 0) {
        showAlert(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_POI_SAVE_FAILED"));
        return;
    }
    // Just the id and the place type are taken from the answer; the other values stay as entered.
    // Both must be set before handBack passes the point on.
    editingPoi->id = stored->id;
    editingPoi->setPlaceType(stored->placeType());
    handBack();
}

// Brings the trip's hotels up to date with the entered values. It passes the id from the answer,
// so it has to run after the save. Without a trip nothing happens.
void OstraNewPOIViewController::updatePool() {
    if (!targetTrip || !editingPoi) return;
    targetTrip->sleepPool()->editHotel(editingPoi->id, editingPoi->name, editingPoi->address, editingPoi->tel,
                                       editingPoi->coord);
}

// Looks for the screen that asked, nearest first, gives it the point and pops back to it. A hotel
// (type 10) goes to a stay editor at p1 or p2, or starts a stay when neither is one. Another place
// goes to p2 if that takes points. Unless p2 was served, the search goes on below p1's container.
void OstraNewPOIViewController::handBack() {
    auto nav = navigationController();
    auto p1 = parentController();
    auto p1Base = std::dynamic_pointer_cast<OstraViewControllerBase>(p1);
    // If p1 is of another class, p2 is empty; the casts of p2 below then give an empty pointer too
    // and their branches are passed over.
    auto p2 = p1Base ? p1Base->parentController() : nullptr;
    const auto poi = editingPoi;
    bool containerCase = false;
    if (type == 10) {
        if (auto stay = std::dynamic_pointer_cast<OstraNewSleepViewController>(p1)) {
            stay->didSelectPOI(poi);
            if (nav) nav->popToViewController(p1, true);
            updatePool();
            containerCase = true;
        } else if (auto stay2 = std::dynamic_pointer_cast<OstraNewSleepViewController>(p2)) {
            stay2->didSelectPOI(poi);
            if (nav) nav->popToViewController(p2, true);
            return;
        } else {
            // No stay editor is waiting, so one is made here and given the trip, the point and the
            // context before checkInHotel uses them. A false result brings the alert.
            auto starter = RLRemoteSleepViewController::initWithDefaultView();
            starter->targetTrip = targetTrip;
            starter->poi = poi;
            starter->context = context;
            if (!starter->checkInHotel(0)) showAlert("", core::localized("HOTEL_ALERT_SELECT_HOTEL"));
            updatePool();
            containerCase = true;
        }
    } else {
        if (auto asker = std::dynamic_pointer_cast<OstraSearchPOIDelegate>(p2)) {
            asker->didSelectPOI(poi);
            if (nav) nav->popToViewController(p2, true);
            return;
        }
        containerCase = true;
    }
    if (!containerCase || !p1) return;
    // A list inside a container: the screen below the container asked.
    auto container = std::dynamic_pointer_cast<OstraViewControllerBase>(p1->parentViewController());
    if (!container) return;
    auto below = container->parentController();
    if (auto asker = std::dynamic_pointer_cast<OstraSearchPOIDelegate>(below)) {
        // The point is handed over before the pop, so the screen already has it when it comes back
        // into view.
        asker->didSelectPOI(poi);
        if (nav) nav->popToViewController(below, true);
    }
}
