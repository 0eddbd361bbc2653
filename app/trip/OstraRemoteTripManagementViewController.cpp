/*
 * Runs a settings form for one trip: its name, its cover picture and a public/private switch.
 * registerNib() builds the three row views and hands them to the screen, and the table's cells
 * then carry them. setTrip() and viewDidLoad() both fill the form from the trip, because either
 * may come first. done() checks the name, remembers what it sends and posts it; the trip object
 * takes the new name and privacy only in succeedCallback(), which then pops the screen. Success,
 * failure and cancel all pass through saveEnded(), which undoes the lock that done() put on the
 * navigation bar. A change of cover goes through the cover chooser, which reports back through the
 * tripCoverSelected methods.
 */
#include "app/trip/OstraRemoteTripManagementViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLLeaveQuestion.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Shared by the row captions and the text of the name field, so the two match.
const ui::Color kDarkText = ui::Color::fromBytes(92, 92, 92);

// `key` is a localization key, not the text to show. The background is clear so that the row
// behind shows through.
std::shared_ptr<ui::Label> caption(const ui::Rect& frame, const char* key) {
    auto l = ui::Label::create(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(Gotham::defaultWithSize(15));
    l->textColor = kDarkText;
    l->setText(core::localized(key));
    return l;
}

}  // namespace

// Needs registerNib() to have run, since the views come from the nib registered under kNibName.
std::shared_ptr<OstraRemoteTripManagementViewController>
OstraRemoteTripManagementViewController::initWithDefaultView() {
    return initWithNibName<OstraRemoteTripManagementViewController>(kNibName);
}

// The nib: a table as tall as its three rows, whose views the nib makes and
// the table's cells carry, and under it, down to the bottom, the button that
// hides the keyboard: a finger reaches it wherever no row lies.
void OstraRemoteTripManagementViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect screen = ui::Screen::mainScreen().bounds();
        const double width = screen.width();
        auto view = ui::View::create({0, 0, width, screen.height() - 64});
        // The table gets the sum of the row heights but never more than the view has, so the
        // button's height below cannot go negative. When the rows fill the view, the button is
        // left with no height.
        const double rows = std::min(kRowHeights[0] + kRowHeights[1] + kRowHeights[2], view->bounds().height());
        auto background = ui::Button::create({0, rows, width, view->bounds().height() - rows});
        background->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        background->setBackgroundColor(ui::Color::clear());
        auto table = ui::TableView::create({0, 0, width, rows});
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        table->setBackgroundColor(ui::Color::clear());
        // The button goes in first and the table second, so the table lies on top wherever the two
        // would overlap.
        view->addSubview(background);
        view->addSubview(table);

        auto nameView = ui::View::create({0, 0, width, kRowHeights[0]});
        nameView->addSubview(caption({15, 13, 70, 25}, "TRIP_NAME_LABEL"));
        // Starts where the caption ends (15 + 70 = 85) and, being width - 100 wide, stops 15 short
        // of the right edge.
        auto field = ui::TextField::create({85, 8, width - 100, 35});
        field->borderStyle = ui::TextBorderStyle::RoundedRect;
        field->setBackgroundColor(ui::Color::white());
        nameView->addSubview(field);

        auto coverView = ui::View::create({0, 0, width, kRowHeights[1]});
        auto coverImage = ui::ImageView::create({15, 10, width - 30, kRowHeights[1] - 20});
        coverImage->setBackgroundColor(ui::Color::fromBytes(230, 226, 215));
        // The label's lower edge meets the image's. In a row 200 high the image spans 10 to 190
        // and the label 166 to 190.
        auto coverLabel = ui::Label::create({15, kRowHeights[1] - 10 - 24, width - 30, 24});
        auto coverButton = ui::Button::create(coverImage->frame());
        coverButton->setBackgroundColor(ui::Color::clear());
        coverView->addSubview(coverImage);
        coverView->addSubview(coverLabel);
        // Added last, with the image's frame, so it lies above both image and label and takes a
        // tap on either.
        coverView->addSubview(coverButton);

        auto privacyView = ui::View::create({0, 0, width, kRowHeights[2]});
        privacyView->addSubview(caption({15, 20, width - 100, 25}, "TRIP_PUBLIC_LABEL"));
        auto privacy = ui::Switch::create({width - 15 - 51, 17, 51, 31});
        privacyView->addSubview(privacy);

        // With an owner of another class the views are still built and returned, but nothing is
        // stored or wired. The fields must be set here because the table's cells later fetch the
        // row views from them.
        if (auto self = nibOwner<OstraRemoteTripManagementViewController>(owner)) {
            self->backgroundButton = background;
            self->table = table;
            self->nameView = nameView;
            self->nameField = field;
            self->photoCoverView = coverView;
            self->cover = coverImage;
            self->changeCoverLabel = coverLabel;
            self->changeCoverButton = coverButton;
            self->privacyView = privacyView;
            self->privacySwitch = privacy;
            auto target = std::static_pointer_cast<OstraRemoteTripManagementViewController>(self);
            background->addTarget(target, &OstraRemoteTripManagementViewController::hideKeyboard,
                                  ui::ControlEventTouchUpInside);
            coverButton->addTarget(target, &OstraRemoteTripManagementViewController::changeCover,
                                   ui::ControlEventTouchUpInside);
            table->setDataSource(target);
            table->setDelegate(target);
        }
        return {ui::Value(view)};
    });
}

void OstraRemoteTripManagementViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (nameField) {
        nameField->setDelegate(sharedAs<OstraRemoteTripManagementViewController>());
        nameField->textColor = kDarkText;
    }
    auto ok = OstraViewFactory::okButton();
    ok->addTarget(sharedAs<OstraRemoteTripManagementViewController>(), &OstraRemoteTripManagementViewController::done,
                  ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    // editTrip may have run before the view was loaded: it sets the form again.
    if (privacySwitch) privacySwitch->setOn(trip ? trip->privacy == 0 : true, false);
    if (nameField && trip) nameField->setText(trip->name().value_or(""));
    setOstraTitle(core::localized("TRIP_SETTING"));
    if (changeCoverLabel) {
        changeCoverLabel->setBackgroundColor(ui::Color::fromBytes(243, 173, 63));
        changeCoverLabel->textColor = ui::Color::white();
        changeCoverLabel->textAlignment = ui::TextAlignment::Center;
        changeCoverLabel->setFont(gfx::Font::systemFontOfSize(12));
        changeCoverLabel->setClipsToBounds(true);
        changeCoverLabel->setText(core::localized("CHANGE_COVER"));
    }
    if (cover) {
        cover->setContentMode(ui::ContentMode::ScaleAspectFill);
        cover->setClipsToBounds(true);
    }
}

void OstraRemoteTripManagementViewController::editTrip(const std::shared_ptr<OstraTrip>& newTrip) {
    RL_ASSERT_MAIN_THREAD();
    showInNavigationStackAnimated(true);
    setTrip(newTrip);
}

// Ignores null and the trip already set. The comparison is by pointer, so calling this again with
// the same object after changing it does not refresh the form.
void OstraRemoteTripManagementViewController::setTrip(const std::shared_ptr<OstraTrip>& newTrip) {
    if (!newTrip || newTrip == trip) return;
    trip = newTrip;
    // Remembered as the starting point for privacyToSend(), which must know whether the user moved
    // the switch. Level 0 alone counts as on; 1 and 2 both show as off.
    privacySwitchInitiallyOn = trip->privacy == 0;
    if (nameField) nameField->setText(trip->name().value_or(""));
    if (privacySwitch) privacySwitch->setOn(privacySwitchInitiallyOn, false);
    // The cover row may exist already (a trip read after the screen showed).
    if (photoCoverView && photoCoverView->superview()) showCover();
}

// An address that exists but is empty counts as no cover, so showCover() falls back to the
// placeholder.
bool OstraRemoteTripManagementViewController::hasCover() const {
    return trip && trip->coverUrl && !trip->coverUrl->absoluteString().empty();
}

// Turns the two-state switch back into a privacy level without losing levels it cannot show. A
// trip at 2 starts off: left alone, or switched on and off again, it sends 2; switched on, it
// sends 0. A trip at 0 that is switched off sends 1.
int OstraRemoteTripManagementViewController::privacyToSend() const {
    const bool on = privacySwitch ? privacySwitch->isOn() : privacySwitchInitiallyOn;
    // An untouched switch keeps the trip's own level (2, private, included).
    if (on == privacySwitchInitiallyOn && trip) return trip->privacy;
    return on ? 0 : 1;
}

// ---- Table ----

int OstraRemoteTripManagementViewController::numberOfRowsInSection(ui::TableView&, int) { return 3; }

// A row outside 0 to 2 gets height 0 rather than a read past the end of kRowHeights.
std::optional<double> OstraRemoteTripManagementViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                       const ui::IndexPath& path) {
    return path.row >= 0 && path.row < 3 ? kRowHeights[path.row] : 0;
}

std::shared_ptr<ui::TableViewCell> OstraRemoteTripManagementViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& path) {
    // Each row has its own identifier ("1", "2", "3"), so a reused cell already holds the right
    // content. There is just one view per row; a shared identifier could bring back a cell
    // carrying another row's view.
    const std::string identifier = std::to_string(path.row + 1);
    if (auto reused = tableView.dequeueReusableCellWithIdentifier(identifier)) return reused;
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(ui::Color::clear());
    cell->contentView()->setBackgroundColor(ui::Color::clear());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setClipsToBounds(true);
    std::shared_ptr<ui::View> content = path.row == 0 ? nameView : path.row == 1 ? photoCoverView : privacyView;
    // Runs only when the cell is first made. Later changes reach the same image view directly,
    // from setTrip() or the cover chooser's callbacks.
    if (path.row == 1) showCover();
    if (content) cell->contentView()->addSubview(content);
    return cell;
}

// ---- Cover ----

void OstraRemoteTripManagementViewController::showCover() {
    if (!cover) return;
    auto placeholder = ui::imageNamed(kPlaceholderImage);
    if (hasCover())
        ImageCache::setImageWithUrlFromImageCache(cover, trip->coverUrl->absoluteString(), placeholder);
    else
        cover->setImage(placeholder);
}

// Does nothing until a trip is set, as the chooser works on the trip's points. The delegate is set
// before the chooser appears, so its choice comes back to this screen.
void OstraRemoteTripManagementViewController::changeCover() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    auto chooser = OstraTripCoverViewController::initWithDefaultView();
    chooser->delegate = sharedAs<OstraRemoteTripManagementViewController>();
    // Onto this screen's own stack, which need not be the one in front (a
    // first-run tutorial may cover it).
    if (auto nav = navigationController()) {
        chooser->prepareWithWaypoints(trip->points, trip);
        nav->pushViewController(chooser, true);
        return;
    }
    chooser->showWithWaypoints(trip->points, trip);
}

// Takes effect at once: the address is written into the trip here and does not wait for done().
void OstraRemoteTripManagementViewController::tripCoverSelectedURL(const std::string& url) {
    if (cover) ImageCache::setImageWithUrlFromImageCache(cover, url, ui::imageNamed(kPlaceholderImage));
    if (trip) trip->coverUrl = core::Url::fromString(url);
}

// Changes the picture on screen only; the trip's cover address stays as it was.
void OstraRemoteTripManagementViewController::tripCoverSelectedImage(const gfx::Image& image) {
    if (!cover) return;
    // An image load still pending for this view could otherwise finish later and replace the
    // picked picture.
    ImageCache::cancelSelf(cover);
    cover->setImage(std::make_shared<gfx::Image>(image));
}

// ---- Name and saving ----

void OstraRemoteTripManagementViewController::hideKeyboard() {
    if (view()) view()->endEditing(true);
}

bool OstraRemoteTripManagementViewController::textFieldShouldReturn(ui::TextField&) {
    hideKeyboard();
    return true;
}

// Shows a toast for the first problem found and returns false. Length is counted in UTF-16 units,
// so "A" is too short while a single emoji that takes two units passes. A name of exactly
// kMaxNameLength units is accepted.
bool OstraRemoteTripManagementViewController::validateTripName(const std::string& name) {
    const char* problem = nullptr;
    const size_t length = core::utf16Length(name);
    if (name.empty() || core::replaceAll(name, " ", "").empty())
        problem = "ERROR_TRIP_NAME_EMPTY";
    else if (length == 1)
        problem = "ERROR_TRIP_NAME_SHORT";
    else if (length > kMaxNameLength)
        problem = "ERROR_TRIP_NAME_LONG";
    if (!problem) return true;
    ui::Toast::show(core::localized(problem), ui::ToastPosition::Top, 2000);
    return false;
}

void OstraRemoteTripManagementViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    // Trimmed before the check, so the length rules apply to what is really sent: " A " becomes
    // "A" and is refused as too short.
    const std::string name = core::trimWhitespace(nameField ? nameField->text() : std::string());
    if (!validateTripName(name)) return;
    hideKeyboard();
    // Both values are kept until the answer arrives, since the user may still change the form
    // while the request runs.
    sentName = name;
    sentPrivacy = privacyToSend();
    auto request = requestWithUrl(ostraAPIBase() + "/trips/update/");
    request->tag = kUpdateRequest;
    request->titleForErrorMsg = core::localized("ERROR_UPDATE_TRIP_FAIL");
    request->setPostValue(trip->travelId, "id");
    request->setPostValue(name, "name");
    request->setPostValue(sentPrivacy, "privacy");
    // The OK button and Back sit in this bar, so neither can start a second save or leave while
    // the request runs. saveEnded() must follow on every outcome to give the touches back.
    if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = false;
    startAsyncRequest(request);
    showWVProgressHUD();
}

// Undoes both things done() put in place, the overlay and the dead navigation bar.
void OstraRemoteTripManagementViewController::saveEnded() {
    hideWVProgressHUD();
    if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = true;
}

void OstraRemoteTripManagementViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                              std::shared_ptr<OstraResponse>) {
    if (!request || request->tag != kUpdateRequest) return;
    // Comes before leave(), while the screen is still on its navigation stack and can reach the
    // bar.
    saveEnded();
    if (trip) {
        // What the server was given, not what the field shows now.
        trip->setName(sentName);
        trip->privacy = sentPrivacy;
        trip->dirty = true;
    }
    leave();
    ui::Toast::show(core::localized("INFO_SETTING"), ui::ToastPosition::Center, 2000);
}

void OstraRemoteTripManagementViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                           std::shared_ptr<OstraResponse>) {
    // The screen stays open with the user's input and the trip object is untouched, so OK can
    // simply be pressed again.
    if (request && request->tag == kUpdateRequest) saveEnded();
}

void OstraRemoteTripManagementViewController::viewDidDisappear(bool animated) {
    // Its requests end unheard with the screen: the bar must not stay dead.
    if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = true;
    OstraViewControllerBase::viewDidDisappear(animated);
}

// A cancelled save ends like a failed one: the bar and overlay are restored and nothing is written
// to the trip.
void OstraRemoteTripManagementViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    if (request && request->tag == kUpdateRequest) saveEnded();
}

// ---- Leaving ----

void OstraRemoteTripManagementViewController::leave() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Without a trip there is nothing to lose, so the answer is false and Back leaves at once. The
// name is compared as typed, untrimmed: "Rome " counts as a change from "Rome", although done()
// would send "Rome".
bool OstraRemoteTripManagementViewController::hasUnsavedInput() const {
    const std::string typed = nameField ? nameField->text() : std::string();
    const bool on = privacySwitch && privacySwitch->isOn();
    return trip && (typed != trip->name().value_or("") || on != (trip->privacy != 1));
}

// Leaves at once when nothing changed, otherwise asks first. Choosing to save runs done(), so a
// refused name or a failed request keeps the screen open, and it is left only when the server
// accepts.
void OstraRemoteTripManagementViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    if (!hasUnsavedInput()) {
        leave();
        return;
    }
    // The question's handlers hold the screen weakly: they do not keep it alive, and an answer
    // given after it is gone does nothing.
    auto weak = weakAs<OstraRemoteTripManagementViewController>();
    leavequestion::askSaveOrDiscard(
        "SAVE_SETTING_OR_NOT",
        [weak] {
            if (auto self = weak.lock()) self->leave();
        },
        [weak] {
            if (auto self = weak.lock()) self->done();
        });
}
