// The waypoint editor's view: the nib built in code, the appearance steps,
// the rows of the table, drawing the state and the text input.
#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/map/OstraLocationMap.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraThumbailImageView.h"
#include "app/trip/OstraLocationService.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/widgets/DismissKeyboardView.h"
#include "app/widgets/KeyboardInset.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Dark grey marks real content, light grey marks notes and secondary text. setWaypointText and
// textViewDidBeginEditing switch the text view between the two, so a note can be told from words
// the user typed.
const ui::Color kEditorDarkText = ui::Color::colorWithWhite(92.0 / 255);
const ui::Color kEditorLightText = ui::Color::colorWithWhite(0.6);
// Used by renderMap for the zone's text while the map has a valid coordinate and the zone button
// is off.
const ui::Color kDisabledZone = ui::Color::colorWithWhite(0.8);
// Between the note of what to write and the pencil after it.
constexpr double kPencilGap = 4;

// Compared with kSmallScreenHeight in viewDidLoad and sectionCount. Both places need the same
// test, because it decides whether the remove button is a table row or stands fixed below the
// table.
double screenHeight() { return ui::Screen::mainScreen().bounds().height(); }

std::shared_ptr<ui::Label> editorLabel(const ui::Rect& frame) {
    auto l = ui::Label::create(frame);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// Mostly laid over a photo, a label or the map to take its taps, so it has to be added after the
// view it covers.
std::shared_ptr<ui::Button> clearButton(const ui::Rect& frame) {
    auto b = ui::Button::create(frame);
    b->setBackgroundColor(ui::Color::clear());
    return b;
}

// One of the four category buttons of the row without a place.
std::shared_ptr<ui::Button> categoryButton(double x, int tag, const char* title, const char* image) {
    // The callers step x by 73 for a width of 66, which leaves gaps of 7: 15, 88, 161 and 234, the
    // last one ending at 300.
    auto b = ui::Button::create({x, 8, 66, 43});
    // The four buttons share the action onPOI, so the tag is the number that sets them apart
    // there.
    b->tag = tag;
    b->setImage(ui::imageNamed(std::string(image) + ".png"));
    b->setTitle(core::localized(title));
    b->setTitleColor(kEditorDarkText);
    b->setTitleColor(ui::Color::fromBytes(74, 189, 204), ui::ControlStateSelected);
    b->titleLabel()->setFont(Gotham::gothamBookWithSize(11, true));
    b->setBackgroundColor(ui::Color::white());
    return b;
}

}  // namespace

// The nib "OstraWaypointEditingView": one view the size of the screen below
// the bar, holding the tap-to-dismiss background with the table, the rows
// (added to cells as the table asks), and the tall-screen remove button.
struct OstraWaypointEditingNib {
    // Fills the controller's view fields and returns the root view. The fields stay unset if the
    // owner can't be resolved, which is why later methods test table, firstRow or map before they
    // use them.
    static std::vector<ui::Value> build(const ui::Value& owner) {
        // The 64 is the part above the view: a screen 568 high gives a root 504 high.
        const double height = screenHeight() - 64;
        auto root = ui::View::create({0, 0, 320, height});
        root->setBackgroundColor(ui::Color::fromBytes(251, 247, 237));
        auto self = OstraViewControllerBase::nibOwner<OstraWaypointEditingViewController>(owner);
        if (!self) return {ui::Value(root)};
        auto s = self.get();

        s->dismissKeyboardView = std::make_shared<DismissKeyboardView>(root->bounds());
        // Called by hand because this view is made in code and not loaded from an archive.
        s->dismissKeyboardView->awakeFromNib();
        root->addSubview(s->dismissKeyboardView);
        s->table = ui::TableView::create(root->bounds());
        s->table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        s->table->setBackgroundColor(ui::Color::clear());
        // The table goes inside the background view and not beside it, so the background is an
        // ancestor of the rows and of the text view in them.
        s->dismissKeyboardView->addSubview(s->table);

        // Row 0: photo, text, date and zone.
        s->firstRow = ui::View::create({0, 0, 320, 138});
        // The row views are not added to root here. The controller's fields hold them until
        // cellForRowAtIndexPath puts them into cells. Within a row, later subviews lie on top, so
        // the white card comes first and each clear button follows what it covers.
        auto card = ui::View::create({15, 10, 290, 125});
        card->setBackgroundColor(ui::Color::white());
        s->firstRow->addSubview(card);
        s->photo = OstraThumbailImageView::create({25, 20, 80, 80});
        s->firstRow->addSubview(s->photo);
        // Has the same frame as the photo and its own grey background, so when shown it hides the
        // picture under it. The clear photoButton still comes on top and takes the tap.
        s->photoMissingLabel = editorLabel({25, 20, 80, 80});
        s->photoMissingLabel->textAlignment = ui::TextAlignment::Center;
        s->photoMissingLabel->numberOfLines = 2;
        s->photoMissingLabel->setBackgroundColor(ui::Color::colorWithWhite(0.93));
        s->photoMissingLabel->setHidden(true);
        s->firstRow->addSubview(s->photoMissingLabel);
        s->photoButton = clearButton({25, 20, 80, 80});
        s->firstRow->addSubview(s->photoButton);
        // Only a starting frame: viewDidLoad widens it in fast mode and then trims its height to
        // whole lines.
        s->textView = ui::TextView::create({112, 14, 162, 86});
        s->textView->setBackgroundColor(ui::Color::clear());
        s->firstRow->addSubview(s->textView);
        // The position is provisional. setWaypointText moves the icon to the end of the note and
        // keeps only its size from here.
        s->editIcon = ui::ImageView::create({240, 24, 14, 14});
        s->editIcon->setImage(ui::imageNamed("trip_edit_pencil.png"));
        s->firstRow->addSubview(s->editIcon);
        s->textLimitLabel = editorLabel({250, 96, 50, 14});
        s->textLimitLabel->textAlignment = ui::TextAlignment::Right;
        s->textLimitLabel->setHidden(true);
        s->firstRow->addSubview(s->textLimitLabel);
        s->textButton = clearButton({276, 14, 26, 26});
        s->textButton->setImage(ui::imageNamed("trip_edit_text_full.png"));
        s->textButton->accessibilityLabel = "full text";
        s->firstRow->addSubview(s->textButton);
        s->dateLabel = editorLabel({22, 111, 138, 24});
        s->firstRow->addSubview(s->dateLabel);
        // Starts 7 points left of the date's text, at the card's edge, so the tap area covers the
        // left end of the date row too.
        s->dateButton = clearButton({15, 111, 145, 24});
        s->firstRow->addSubview(s->dateButton);
        s->timezoneLabel = editorLabel({165, 111, 130, 24});
        s->timezoneLabel->textAlignment = ui::TextAlignment::Right;
        s->firstRow->addSubview(s->timezoneLabel);
        s->timeZoneButton = clearButton({165, 111, 130, 24});
        s->firstRow->addSubview(s->timeZoneButton);

        // Row 1 without a place: the four categories.
        s->poiCatagoryView = ui::View::create({0, 0, 320, 59});
        s->attractionBtn = categoryButton(15, 100, "POI_ATTRACTION", "trip_edit_poi_attraction");
        s->hotelBtn = categoryButton(88, 101, "POI_HOTEL", "trip_edit_poi_hotel");
        s->resturantBtn = categoryButton(161, 102, "POI_RESTAURANT", "trip_edit_poi_restaurant");
        s->shoppingBtn = categoryButton(234, 103, "POI_SHOPPING", "trip_edit_poi_shopping");
        for (const auto& b : {s->attractionBtn, s->hotelBtn, s->resturantBtn, s->shoppingBtn})
            s->poiCatagoryView->addSubview(b);
        // Row 1 with a place.
        s->poiView = ui::View::create({0, 0, 320, 59});
        // Has to stay the first subview of poiView: it has no field of its own, and connect finds
        // it as the front of the subviews.
        auto poiCard = ui::Button::create({15, 8, 290, 43});
        poiCard->setBackgroundColor(ui::Color::white());
        s->poiView->addSubview(poiCard);
        s->poiIcon = ui::ImageView::create({25, 17, 24, 24});
        s->poiView->addSubview(s->poiIcon);
        s->poiName = editorLabel({57, 17, 205, 24});
        s->poiView->addSubview(s->poiName);
        s->poiRemoveButton = clearButton({265, 12, 36, 36});
        s->poiRemoveButton->setImage(ui::imageNamed("trip_edit_poi_remove.png"));
        s->poiView->addSubview(s->poiRemoveButton);

        // Row 2: the map.
        s->locationView = ui::View::create({0, 0, 320, 101});
        s->map = OstraLocationMap::create({15, 5, 290, 91});
        s->locationView->addSubview(s->map);
        s->mapButton = clearButton({15, 5, 290, 91});
        s->locationView->addSubview(s->mapButton);

        // Row 3: privacy and sharing.
        s->privacyView = ui::View::create({0, 0, 320, 48});
        s->privacyButton = ui::Button::create({15, 6, 160, 36});
        s->privacyButton->setBackgroundColor(ui::Color::white());
        s->privacyButton->setTitleColor(kEditorDarkText);
        s->privacyButton->titleLabel()->setFont(Gotham::gothamBookWithSize(13, true));
        s->privacyView->addSubview(s->privacyButton);
        s->sinaButton = clearButton({223, 6, 36, 36});
        s->sinaButton->setImage(ui::imageNamed("trip_edit_share_sina.png"));
        s->sinaButton->setImage(ui::imageNamed("trip_edit_share_sina_on.png"), ui::ControlStateSelected);
        s->sinaButton->accessibilityLabel = "share to Sina Weibo";
        s->privacyView->addSubview(s->sinaButton);
        s->tencentButton = clearButton({269, 6, 36, 36});
        s->tencentButton->setImage(ui::imageNamed("trip_edit_share_tencent.png"));
        s->tencentButton->setImage(ui::imageNamed("trip_edit_share_tencent_on.png"), ui::ControlStateSelected);
        s->tencentButton->accessibilityLabel = "share to Tencent Weibo";
        s->privacyView->addSubview(s->tencentButton);

        // Row 4 and the tall-screen remove button.
        s->removeView = ui::View::create({0, 0, 320, 61});
        s->removeButton = ui::Button::create({15, 10, 290, 41});
        s->removeView->addSubview(s->removeButton);
        // The sum is the heights of rows 0 to 3 plus a gap of 16, so the button starts at 362,
        // just below the fourth row. If the height of a row changes, this sum has to change with
        // it.
        s->removeButtonInIphon5 = ui::Button::create({15, 138 + 59 + 101 + 48 + 16, 290, 41});
        s->removeButtonInIphon5->setHidden(true);
        // Added to root and not to the table, so it keeps its place when the table scrolls, and it
        // comes after the background so that it lies above it.
        root->addSubview(s->removeButtonInIphon5);

        // Has to come last, because connect dereferences the buttons made above.
        connect(self);
        return {ui::Value(root)};
    }

    // The actions the nib connects.
    static void connect(const std::shared_ptr<OstraWaypointEditingViewController>& s) {
        using E = OstraWaypointEditingViewController;
        const unsigned up = ui::ControlEventTouchUpInside;
        s->photoButton->addTarget(s, &E::doPhoto, up);
        s->textButton->addTarget(s, &E::doText, up);
        s->dateButton->addTarget(s, &E::doDate, up);
        s->timeZoneButton->addTarget(s, &E::doTimeZone, up);
        s->mapButton->addTarget(s, &E::doMap, up);
        for (const auto& b : {s->attractionBtn, s->hotelBtn, s->resturantBtn, s->shoppingBtn})
            b->addTarget(s, &E::onPOI, up);
        // The cast gives null if the first subview is not a button, and then a tap on the place's
        // card does nothing.
        if (auto card = std::dynamic_pointer_cast<ui::Button>(s->poiView->subviews().front()))
            card->addTarget(s, &E::doClickPOI, up);
        s->poiRemoveButton->addTarget(s, &E::doRemovePOI, up);
        s->privacyButton->addTarget(s, &E::onPrivacy, up);
        s->sinaButton->addTarget(s, &E::doSinaSwitch, up);
        s->tencentButton->addTarget(s, &E::doTencentSwitch, up);
        s->removeButton->addTarget(s, &E::doRemove, up);
        // Both remove buttons run the same action; the screen height decides which of them the
        // user gets.
        s->removeButtonInIphon5->addTarget(s, &E::doRemove, up);
    }
};

// Has to run before a controller of this kind loads its view, otherwise viewDidLoad finds no table
// and returns early.
void OstraWaypointEditingViewController::registerNib() {
    ui::Nib::registerNib(kNibName, &OstraWaypointEditingNib::build);
}

// ---- Set-up ------------------------------------------------------------------------

void OstraWaypointEditingViewController::viewDidLoad() {
    // The order below matters: fonts and insets are set first, then the fast mode frames, and only
    // then is the text view's height computed from them.
    OstraViewControllerBase::viewDidLoad();
    if (!table) return;  // the nib was not registered
    auto self = sharedAs<OstraWaypointEditingViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    // On a tall screen the four rows are meant to fit, so scrolling is off there until the
    // keyboard comes up.
    table->scrollEnabled = screenHeight() <= kSmallScreenHeight;
    // While the keyboard is up the list also scrolls on a tall screen, so
    // its last row can be brought above the keyboard.
    std::weak_ptr<OstraWaypointEditingViewController> weak = self;
    // The callback holds the controller weakly, so it doesn't keep it alive by itself. When
    // covered goes back to 0, the rule by screen height applies again.
    KeyboardInset::keepLastRowAboveKeyboard(table, [weak](double covered) {
        auto s = weak.lock();
        if (s && s->table) s->table->scrollEnabled = covered > 0 || screenHeight() <= kSmallScreenHeight;
    });
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    for (const auto& l : {dateLabel, timezoneLabel}) {
        l->setFont(Gotham::gothamBookWithSize(12, false));
        l->textColor = kEditorLightText;
    }
    textView->setFont(Gotham::gothamBookWithSize(15, true));
    textView->textColor = kEditorLightText;
    textView->setTextViewDelegate(self);
    auto ok = OstraViewFactory::okButton();
    ok->addTarget(self, &OstraWaypointEditingViewController::doDone, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    photoMissingLabel->setFont(Gotham::gothamBookWithSize(12, true));
    photoMissingLabel->textColor = kEditorLightText;
    photoMissingLabel->setText(core::localized("PHOTO_MISSING"));
    textLimitLabel->setFont(Gotham::gothamBoldWithSize(12, true));
    textLimitLabel->textColor = kEditorLightText;
    textLimitLabel->setText(std::to_string(kTextLimit));
    // The text keeps off the edges of its view (as the phone's own text
    // views pad their lines); in fast mode, where the view spans the white
    // card, it lines up with the date row under it.
    textView->textContainerInset = {8, kTextPadding, 8, kTextPadding};
    // Fast mode is text only: the photo and its button are hidden, and the text view takes over
    // their space, from 15 to 305 like the white card.
    if (fastMode) {
        photo->setHidden(true);
        photoButton->setHidden(true);
        auto f = textView->frame();
        textView->setFrame({15, f.y(), 290, f.height()});
        textView->textContainerInset = {8, kFastTextPadding, 8, kFastTextPadding};
        textButton->setHidden(true);
        auto d = dateLabel->frame();
        dateLabel->setFrame({22, d.y(), 280, d.height()});
    }
    // The card shows whole lines: the text ends with the last line that fits
    // above the date (more of a long text scrolls into view), never half a line.
    if (auto font = textView->font()) {
        const auto f = textView->frame();
        const double line = font->lineHeight();
        // A line height of zero gives 0 lines instead of a division by zero, and with less than
        // one line the frame stays as it is.
        const double lines = line > 0 ? std::floor((f.height() - textView->textContainerInset.top) / line) : 0;
        if (lines >= 1) textView->setFrame({f.x(), f.y(), f.width(), textView->textContainerInset.top + lines * line});
    }
    // The same constant goes to the text view and to the background, so that the background can
    // recognise the text view; the two must stay equal.
    textView->tag = kTextViewTag;
    dismissKeyboardView->textViewTag = kTextViewTag;
    // The camera picture is shown only if there is neither an image nor a photo known to exist.
    // With hasPhoto set but no image at hand, the view is left without it.
    if (!_waypointPhoto && !hasPhoto) photo->setImage(ui::imageNamed("camera.png"));
    poiName->setFont(Gotham::defaultWithSize(14));
    poiName->textColor = kEditorDarkText;
    // Moves the place's name down by 2 points when the app's language is not Chinese.
    if (!OstraModel::sharedInstance()->chinese) {
        auto f = poiName->frame();
        poiName->setFrame({f.x(), f.y() + 2, f.width(), f.height()});
    }
    // The map holds this callback, so a strong pointer to the map inside it would form a cycle and
    // the map would not be freed.
    std::weak_ptr<OstraLocationMap> weakMap = map;
    // While a track is being recorded, an update of the map ends its following of the user's
    // position, which renderMap may have switched on.
    map->onUpdate = [weakMap] {
        auto m = weakMap.lock();
        if (m && OstraLocationService::sharedInstance()->isTracking()) m->shouldFollowUserlocation = false;
    };
    // The counterpart of the fifth section in sectionCount: for an existing waypoint exactly one
    // of the two remove buttons is offered, and for a new one neither.
    removeButtonInIphon5->setHidden(!(screenHeight() > kSmallScreenHeight && isExistingWaypoint()));
    OstraViewFactory::setRemoveButton(removeButtonInIphon5, core::localized("REMOVE_WAYPOINT"));
    OstraViewFactory::setRemoveButton(removeButton, core::localized("REMOVE_WAYPOINT"));
    // Added last so that it lies over the table and the remove button.
    if (noDateInfoCover) view()->addSubview(noDateInfoCover);
}

void OstraWaypointEditingViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // An existing waypoint takes precedence, so one that has a photo is still titled as an edit.
    // The photo matters only for the title of a new waypoint.
    const char* title = isExistingWaypoint()                   ? "EDIT_WAYPOINT"
                        : (_waypoint && _waypoint->hasPhoto()) ? "ADD_PHOTO"
                                                               : "ADD_WAYPOINT";
    setOstraTitle(core::localized(title));
    // Drawn at each appearance and not just once, so values changed while another screen was in
    // front show up on return.
    render();
    fetchDataSNS();
}

void OstraWaypointEditingViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // The keyboard opens by itself only the first time. On return from another screen,
    // firstAppearanceDone_ is already set and the keyboard stays as it is.
    if (!firstAppearanceDone_ && fastMode && textView) textView->becomeFirstResponder();
    firstAppearanceDone_ = true;
    // The map is not part of render. Drawing it here starts locating again, if it is needed, after
    // viewWillDisappear has stopped it.
    renderMap();
}

void OstraWaypointEditingViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    // Ends what renderMap may have started, so no locating goes on for a map that is out of sight.
    if (map) map->stopLocate();
}

void OstraWaypointEditingViewController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    // Waits until the view is gone, so the prompt doesn't come up during the transition, and runs
    // only after a save.
    if (waypointSaved) promptDelayedShare();
}

void OstraWaypointEditingViewController::unload_and_dealoc() {
    // Stops the map while it can still be reached, before the base class does its part of the
    // teardown.
    if (map) map->stopLocate();
    OstraViewControllerBase::unload_and_dealoc();
}

// ---- Rows --------------------------------------------------------------------------

int OstraWaypointEditingViewController::sectionCount() const {
    // The fifth section is the remove row. It exists only for a waypoint that can be removed, on a
    // screen too short for the fixed button.
    return isExistingWaypoint() && screenHeight() <= kSmallScreenHeight ? 5 : 4;
}

int OstraWaypointEditingViewController::numberOfSectionsInTableView(ui::TableView&) { return sectionCount(); }

int OstraWaypointEditingViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // Each section has exactly one row, so the section number alone picks the row view in
    // cellForRowAtIndexPath.
    return section >= 0 && section < sectionCount() ? 1 : 0;
}

std::optional<double> OstraWaypointEditingViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath& indexPath) {
    const int section = indexPath.section;
    // The check keeps the index inside kRowHeights, which needs five entries even when only four
    // sections are shown.
    return section >= 0 && section < 5 ? kRowHeights[section] : 0;
}

std::shared_ptr<ui::TableViewCell> OstraWaypointEditingViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    std::string identifier;
    std::shared_ptr<ui::View> row;
    switch (indexPath.section) {
    case 0:
        identifier = "1", row = firstRow;
        break;
    case 1:
        // The two forms of row 1 have separate identifiers, so a cell that holds the categories
        // isn't reused for a place, where both row views would end up in it.
        identifier = _waypointPoi ? "2.2" : "2.1";
        row = _waypointPoi ? poiView : poiCatagoryView;
        if (_waypointPoi) {
            // The icon is null both when the place names none and when no image is found under the
            // name; the pin is the fallback in both cases.
            ui::ImagePtr icon = _waypointPoi->iconImage() ? ui::imageNamed(*_waypointPoi->iconImage()) : nullptr;
            // Without the category's own icon, its pin.
            if (!icon)
                icon = ui::imageNamed(OstraMapAnnotationBase::imageNameForPOIType(_waypointPoi->type).value_or(""));
            poiIcon->setImage(icon);
            poiName->setText(_waypointPoi->name);
        }
        break;
    case 2:
        identifier = "3", row = locationView;
        break;
    case 3:
        identifier = "4", row = privacyView;
        break;
    case 4:
        identifier = "5", row = removeView;
        break;
    default:
        return nullptr;
    }
    // Reusing by identifier normally gives back the cell that already holds the row view, and then
    // nothing has to be moved below.
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
        cell->setBackgroundColor(ui::Color::clear());
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->setClipsToBounds(true);
    }
    // A row view lives in one cell at a time: the cell of its kind.
    if (row && row->superview().get() != cell->contentView().get()) {
        // Reached for a new cell, or when the table hands out another cell of the same kind. The
        // row view is then taken out of its old cell first.
        row->removeFromSuperview();
        cell->contentView()->addSubview(row);
    }
    return cell;
}

// ---- Drawing -----------------------------------------------------------------------

core::TimeZone OstraWaypointEditingViewController::shownTimeZone() const {
    // Without a zone of its own, the waypoint is shown in the device's zone. The date and the
    // abbreviation both come through here, so they agree with each other.
    return _waypointTimeZone.value_or(core::TimeZone::systemTimeZone());
}

std::string OstraWaypointEditingViewController::dateRowText() const {
    return DateFormat::stringWithDateFormat(waypointDate, "yyyy-MM-dd HH:mm", shownTimeZone());
}

void OstraWaypointEditingViewController::render() {
    // May be called before the view is loaded. The values stay in the fields, and viewWillAppear
    // draws them later.
    if (!isViewLoaded() || !firstRow) return;
    // The quick text layout has no photo.
    if (!fastMode && _waypointPhoto) photo->showThumbailOfImage(std::make_shared<const gfx::Image>(*_waypointPhoto));
    photoMissingLabel->setHidden(fastMode || !photoMissing);
    // Passes the stored text through the setter to refresh the view, the note and the pencil
    // together.
    setWaypointText(_waypointText);
    dateLabel->setText(dateRowText());
    // Asked for the waypoint's date and not for today, because a zone with summer time has another
    // abbreviation in part of the year.
    timezoneLabel->setText(shownTimeZone().abbreviation(waypointDate));
    // All four are cleared first, so at most one is selected afterwards; a place of another type,
    // or no place, leaves none.
    for (const auto& b : {attractionBtn, hotelBtn, resturantBtn, shoppingBtn}) b->setSelected(false);
    if (_waypointPoi) {
        switch (_waypointPoi->type) {
        case 5:
            resturantBtn->setSelected(true);
            break;
        case 6:
            shoppingBtn->setSelected(true);
            break;
        case 10:
            hotelBtn->setSelected(true);
            break;
        case 11:
            attractionBtn->setSelected(true);
            break;
        default:
            break;
        }
    }
    renderSNS();
    renderPrivacy();
    // Comes last because it reloads the table, which fetches the rows after their contents have
    // been set.
    renderPOI();
}

void OstraWaypointEditingViewController::renderPrivacy() {
    if (!privacyButton) return;
    // Localized once, at the first call, and kept from then on; the order must match the privacy
    // values 0, 1 and 2.
    static const std::string titles[3] = {core::localized("TRIP_EDIT_PRIVACY_PHOTO"),
                                          core::localized("TRIP_EDIT_PRIVACY_FRIEND"),
                                          core::localized("TRIP_EDIT_PRIVACY_PRIVATE")};
    // Keeps the index into titles and the number in the image name valid: -1 is drawn as 0 and 5
    // as 2. The stored value is not changed.
    const int p = std::clamp(_waypointPrivacy, 0, 2);
    // With the trip's own privacy at 2 the waypoint's setting can't be changed here; without a
    // trip the button stays enabled.
    privacyButton->setEnabled(!(_trip && _trip->privacy == 2));
    privacyButton->setTitle(titles[p]);
    privacyButton->setImage(ui::imageNamed(core::format("trip_edit_waypoint_privacy_button_image_%d", p)));
}

void OstraWaypointEditingViewController::renderSNS() {
    if (sinaButton) sinaButton->setSelected(_waypointSina);
    if (tencentButton) tencentButton->setSelected(_waypointTencent);
}

void OstraWaypointEditingViewController::renderPOI() {
    // Reloading is what switches row 1, since cellForRowAtIndexPath picks the categories or the
    // place from _waypointPoi.
    if (table) table->reloadData();
}

void OstraWaypointEditingViewController::renderMap() {
    if (!map) return;
    // The order sets the priority: the waypoint's own coordinate, then that of its place, then the
    // user's position if allowed, and last the button to add one.
    if (geo::CoordinateIsValid(_waypointCoordinate)) {
        map->setCoordinate(_waypointCoordinate);
        map->showAddBtn(false);
    } else if (_waypointPoi && geo::CoordinateIsValid(_waypointPoi->coord)) {
        map->setCoordinate(_waypointPoi->coord);
        map->showAddBtn(false);
    } else if (useUserLocation) {
        map->startLocate();
        map->shouldFollowUserlocation = true;
        map->shouldShowPinAfterLocated = true;
        map->showAddBtn(false);
    } else {
        map->stopLocate();
        map->showAddBtn(true);
    }
    updateMapPinImage();
    // Asks the map and not the fields, so a position the map holds counts as well. A known
    // location locks the zone: the button is disabled and its text turns pale.
    const bool located = geo::CoordinateIsValid(map->coord());
    if (timeZoneButton) timeZoneButton->setEnabled(!located);
    if (timezoneLabel) timezoneLabel->textColor = located ? kDisabledZone : kEditorLightText;
}

void OstraWaypointEditingViewController::updateMapPinImage() {
    if (!map) return;
    if (!_waypointPoi) {
        // Without a place, the pin of an earlier one has to be cleared, or it would stay after the
        // place is removed.
        map->setCustomPinImage(nullptr);
        return;
    }
    const auto name = OstraMapAnnotationBase::imageNameForPOIType(_waypointPoi->type);
    if (!name) return;  // an unknown kind keeps the pin it has
    map->setCustomPinImage(ui::imageNamedUncached(*name));
}

// ---- Text --------------------------------------------------------------------------

void OstraWaypointEditingViewController::setWaypointText(const std::optional<std::string>& text) {
    // Stored before the check for the view, so a text set early isn't lost and render can draw it
    // later.
    _waypointText = text;
    if (!textView) return;
    if (text && !text->empty()) {
        textView->setText(*text);
        textView->textColor = kEditorDarkText;
        editIcon->setHidden(true);
        return;
    }
    // A missing and an empty text are treated alike. The note goes only into the view and not into
    // _waypointText, so it isn't taken for the user's words.
    textView->setText(core::localized(_waypointPhoto ? "ADD_DESCRIPTION" : "ADD_TEXT"));
    textView->textColor = kEditorLightText;
    editIcon->setHidden(false);
    // Just after the note's first line, wherever its words end in this language.
    const auto& note = textView->text();
    // The font must be set by now, since it is dereferenced; viewDidLoad does that before the
    // first drawing.
    const double noteWidth = gfx::TextMeasurer::current().lineWidth(note, *textView->font());
    const auto area = textView->frame();
    const auto inset = textView->textContainerInset;
    const auto f = editIcon->frame();
    // For example, with the area from 112 to 274, insets of 8 and a note 90.3 wide, x is 112 + 8 +
    // 91 + 4 = 215. The limit is 274 - 8 - 14 = 252, which a longer note would get, so the pencil
    // stays inside the text view.
    const double x = std::min(area.x() + inset.left + std::ceil(noteWidth) + kPencilGap,
                              area.maxX() - inset.right - f.width());
    editIcon->setFrame({x, area.y() + inset.top + 2, f.width(), f.height()});
}

void OstraWaypointEditingViewController::textViewDidBeginEditing(ui::TextView& view) {
    // Replaces whatever is shown with the stored text, so the note disappears and typing starts
    // from the real words.
    view.setText(waypointText());
    view.textColor = kEditorDarkText;
    if (editIcon) editIcon->setHidden(true);
}

void OstraWaypointEditingViewController::textViewDidEndEditing(ui::TextView& view) {
    // Stores what was typed. If it is empty, the setter brings back the note and the pencil.
    setWaypointText(view.text());
    if (textLimitLabel) textLimitLabel->setHidden(true);
}

void OstraWaypointEditingViewController::textViewDidChange(ui::TextView& view) {
    // Signed on purpose: unsigned lengths would wrap to a huge number over the limit, and the test
    // for less than zero would fail. Length counts in UTF-16 units, so an emoji usually takes two
    // or more.
    const long left = long(kTextLimit) - long(core::utf16Length(view.text()));
    if (!textLimitLabel) return;
    if (left < 0) {
        // Cut at a character boundary: an emoji across the limit goes whole.
        view.setText(core::utf16Prefix(view.text(), kTextLimit));
        // Set to 0 directly and not counted again: if an emoji was dropped at the limit, the text
        // may be a unit or more shorter than kTextLimit.
        textLimitLabel->setText("0");
        textLimitLabel->setHidden(false);
        ui::Toast::show(core::localized("TEXT_TOO_LONG"), ui::ToastPosition::Center, 2000);
        return;
    }
    textLimitLabel->setText(std::to_string(left));
    // The counter appears only once kTextLimitShownFrom units or fewer are left, and hides again
    // when enough text is deleted.
    textLimitLabel->setHidden(left > kTextLimitShownFrom);
}
