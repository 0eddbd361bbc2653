/*
 * Builds the review form, checks what was entered and hands the outcome to `action`. loadView
 * creates the views, viewDidLoad remembers the opening text and stars, and configUI and updateUI
 * fill the form from `review`, `poi` and `trip`. Input stays in the views until onDone passes its
 * checks and copies it into `review`, which then goes to the current trip's model or to the
 * server. completeSave, removeConfirmed and leave report to `action` before popping the screen. A
 * null `review` marks a new one, and both the title and the "cancel" report depend on that.
 */
#include "app/place/RLReviewEditViewController.h"

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLReview.h"
#include "app/place/PlaceListSupport.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Date.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kReviewEditLog = "RLReviewEditViewController";
constexpr double kReviewEditMargin = 12;
const gfx::Color kReviewTextColor = gfx::Color::colorWithWhite(0.6);
const gfx::Color kReviewPlaceholderColor = gfx::Color::colorWithWhite(0.79);

// The view's frame the first time a keyboard showed in any editor.
std::optional<ui::Rect>& reviewEditRestingFrame() {
    static std::optional<ui::Rect> frame;
    return frame;
}

// Makes a two-state button whose selected flag is the switch's whole state: the images follow it
// and onDone reads it when saving. The tag tells onShare which service was tapped.
std::shared_ptr<ui::Button> reviewShareSwitch(const ui::Rect& frame, const char* off, const char* on, const char* name,
                                              int tag) {
    auto button = ui::Button::create(frame);
    button->setImage(ui::imageNamed(off), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(on), ui::ControlStateSelected);
    button->accessibilityLabel = name;
    button->tag = tag;
    return button;
}

}  // namespace

void RLReviewEditViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    // Dropping an earlier entry first lets registerClass run again under the same name.
    registry.unregisterClass(kClassName);
    registry.registerClass<RLReviewEditViewController, RLViewController>(kClassName, [] {
            return std::make_shared<RLReviewEditViewController>();
        })
        .property("review", &RLReviewEditViewController::review)
        .property("poi", &RLReviewEditViewController::poi)
        .property("trip", &RLReviewEditViewController::trip)
        .property("action", &RLReviewEditViewController::action)
        .anyValue("poiId", [](RLReviewEditViewController& editor, const ui::Value& value) {
            // An id that finds no point leaves `poi` as it was instead of clearing it.
            if (auto keyed = PlaceLists::poiWithId(value)) editor.poi = keyed;
        });
    PlaceLists::defineScene(storyboardName(), kClassName);
}

std::shared_ptr<RLReviewEditViewController> RLReviewEditViewController::create() {
    return RLViewController::create<RLReviewEditViewController>();
}

// ---- View ----

void RLReviewEditViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    setView(root);
    const double width = size.width - 2 * kReviewEditMargin;
    // The actions below are stored in buttons this controller owns, so a strong capture would form
    // a cycle and keep the editor alive after it is popped.
    std::weak_ptr<RLReviewEditViewController> weak = sharedAs<RLReviewEditViewController>();

    poiRow = ui::View::create(ui::Rect(0, 0, size.width, 48));
    poiRow->setBackgroundColor(gfx::Color::white());
    poiRow->accessibilityLabel = "point of interest";
    poiImage = std::make_shared<ui::ImageView>(ui::Rect(kReviewEditMargin, 14, 20, 20));
    poiLabel = ui::Label::create(ui::Rect(kReviewEditMargin + 30, 12, width - 30, 24));
    poiLabel->setFont(gfx::Font::systemFontOfSize(15));
    poiLabel->textColor = gfx::RGB(61, 61, 61);
    poiRow->addSubview(poiImage);
    poiRow->addSubview(poiLabel);
    // Covers the whole row and is added after the icon and label, so a tap anywhere on the row
    // opens the point search.
    auto poiButton = ui::Button::create(poiRow->bounds());
    poiButton->accessibilityLabel = "choose point";
    poiButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onPOI();
        },
        ui::ControlEventTouchUpInside);
    poiRow->addSubview(poiButton);
    root->addSubview(poiRow);

    ratingView = HXFloatRatingView::create(ui::Rect(kReviewEditMargin, 60, 180, 32));
    ratingView->accessibilityLabel = "rating";
    root->addSubview(ratingView);
    // The note takes what is left to the right of the stars. On a screen 320 wide, the stars end
    // at 12 + 180 = 192, the note starts at 200 and is 320 - 12 - 200 = 108 wide.
    const double noteX = ratingView->frame().maxX() + 8;
    starsNote = ui::Label::create(ui::Rect(noteX, 58, size.width - kReviewEditMargin - noteX, 36));
    starsNote->setFont(gfx::Font::systemFontOfSize(12));
    starsNote->textColor = gfx::RGB(230, 80, 60);
    starsNote->numberOfLines = 2;
    starsNote->userInteractionEnabled = false;
    starsNote->setHidden(true);
    root->addSubview(starsNote);

    // The card only draws the white rounded background. The text view is a sibling laid over it
    // with a clear background and an inset of 4 on each side, so the text keeps off the rounded
    // corners.
    auto card = ui::View::create(ui::Rect(kReviewEditMargin, 104, width, 170));
    card->setBackgroundColor(gfx::Color::white());
    card->layer()->cornerRadius = 4;
    root->addSubview(card);
    textView = ui::TextView::create(ui::Rect(kReviewEditMargin + 4, 108, width - 8, 162));
    textView->setBackgroundColor(gfx::Color::clear());
    textView->setFont(gfx::Font::systemFontOfSize(15));
    textView->textColor = kReviewTextColor;
    root->addSubview(textView);
    placeholderLabel = ui::Label::create(ui::Rect(kReviewEditMargin + 9, 114, width - 18, 60));
    placeholderLabel->setFont(gfx::Font::systemFontOfSize(15));
    placeholderLabel->textColor = kReviewPlaceholderColor;
    placeholderLabel->numberOfLines = 3;
    // The label lies on top of the text view, so it must let touches through or a tap on the
    // placeholder would not start editing.
    placeholderLabel->userInteractionEnabled = false;
    root->addSubview(placeholderLabel);

    sinaButton = reviewShareSwitch(ui::Rect(kReviewEditMargin, 286, 44, 44), "trip_edit_share_sina",
                                   "trip_edit_share_sina_on", "Sina Weibo", kSinaTag);
    tencentButton = reviewShareSwitch(ui::Rect(kReviewEditMargin + 54, 286, 44, 44), "trip_edit_share_tencent",
                                      "trip_edit_share_tencent_on", "Tencent Weibo", kTencentTag);
    for (const auto& button : {sinaButton, tencentButton}) {
        // The button stores this action itself, so it is captured weakly too; a strong capture
        // would make the button own itself.
        std::weak_ptr<ui::Button> weakButton = button;
        button->addAction(
            [weak, weakButton](auto&&...) {
                auto self = weak.lock();
                if (auto tapped = weakButton.lock(); self && tapped) self->onShare(tapped);
            },
            ui::ControlEventTouchUpInside);
        root->addSubview(button);
    }

    removeSeparator = ui::View::create(ui::Rect(0, 344, size.width, 1));
    removeSeparator->setBackgroundColor(gfx::RGB(221, 221, 221));
    root->addSubview(removeSeparator);
    removeButton = ui::Button::create(ui::Rect(0, 345, size.width, 44));
    removeButton->setBackgroundColor(gfx::Color::white());
    removeButton->setTitle(core::localized("RLREVIE_REMOVE"), ui::ControlStateNormal);
    removeButton->setTitleColor(gfx::RGB(230, 80, 60), ui::ControlStateNormal);
    removeButton->accessibilityLabel = "remove";
    removeButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onDelete();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(removeButton);
}

void RLReviewEditViewController::viewDidLoad() {
    registerKeyboard();
    // Taken once, while `review` still tells new from existing. onDone and leave may set `review`
    // later, so configUI reads this flag for the title's counterpart, the remove button.
    createReview = !review;
    // The opening text and stars are the baseline for hasUnsavedInput. They must match what
    // updateUI puts in the views, or an untouched editor would ask before leaving.
    openedText_ = review ? review->text.value_or("") : "";
    openedRating_ = review ? static_cast<float>(review->rating) : 0;
    setTitle(core::localized(createReview ? "RLREVIE_ADD_TITLE" : "RLREVIE_EDIT_TITLE"));
    RLViewController::viewDidLoad();
}

void RLReviewEditViewController::configUI() {
    RLViewController::configUI();
    configUINavBack();
    configUINavDone();
    // The editor's own stars when the bundle has them, else the review rows' stars.
    auto star = ui::probeImageNamed("review_edit_star");
    auto starOn = ui::probeImageNamed("review_edit_star_hl");
    ratingView->setEmptySelectedImage(star ? star : ui::imageNamed("dest_review_star"));
    ratingView->setFullSelectedImage(starOn ? starOn : ui::imageNamed("dest_review_star_hl"));
    ratingView->setMaxRating(5);
    ratingView->editable = true;
    ratingView->setHalfRatings(true);
    ratingView->delegate = std::static_pointer_cast<HXFloatRatingViewDelegate>(sharedAs<RLReviewEditViewController>());
    starsNote->setText(core::localized("REVIEW_TAP_STARS"));
    // A new review has nothing to remove, so the button and its line are shown only for an
    // existing one.
    removeButton->setHidden(createReview);
    removeSeparator->setHidden(createReview);
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // The trip's own sharing settings win when there is a trip. Otherwise the signed-in user's
    // linked accounts decide, and with no user both switches start off.
    sinaButton->setSelected(trip ? trip->connectToSina() : (user && user->connectedTo("sina")));
    tencentButton->setSelected(trip ? trip->connectToTencent() : (user && user->connectedTo("tencent")));
    textView->setTextViewDelegate(std::static_pointer_cast<ui::TextViewDelegate>(sharedAs<RLReviewEditViewController>()));
}

// Puts the stored rating and text back into the views, so calling it again replaces whatever has
// been typed or rated since. The switches are set in configUI and are not touched here.
void RLReviewEditViewController::updateUI() {
    RLViewController::updateUI();
    ratingView->setRating(review ? review->rating : 0);
    updatePOIRow();
    textView->setText(review ? review->text.value_or("") : "");
    textView->textColor = kReviewTextColor;
    placeholderLabel->setText(core::localized("RLREVIE_ADD_CONTENT"));
    placeholderLabel->setHidden(!textView->text().empty());
}

// Fills the row for three cases: a point with an icon, a point without one, and no point yet. Each
// branch sets text, image, visibility and frame, because the row is redrawn when another point is
// chosen and must keep nothing from the previous case.
void RLReviewEditViewController::updatePOIRow() {
    const double x = kReviewEditMargin;
    const double width = poiRow->bounds().width() - 2 * kReviewEditMargin;
    auto iconName = poi ? poi->smallGraryIconImage() : std::nullopt;
    auto icon = iconName ? ui::imageNamed(*iconName) : nullptr;
    if (poi && icon) {
        poiLabel->setText(poi->name);
        poiImage->setImage(icon);
        poiImage->setHidden(false);
        // The label gives up 30 on the left for the icon (20) and a gap (10) but keeps its right
        // edge. In a row 320 wide it runs from 42 for 266, or from 12 for 296 without the icon,
        // and ends at 308 both ways.
        poiLabel->setFrame(ui::Rect(x + 20 + 10, 12, width - 30, 24));
    } else if (poi) {
        // A category without an icon in the bundle: the name alone, no gap.
        poiLabel->setText(poi->name);
        poiImage->setImage(nullptr);
        poiImage->setHidden(true);
        poiLabel->setFrame(ui::Rect(x, 12, width, 24));
    } else {
        poiLabel->setText(core::localized("RLREVIE_ADD_POI"));
        poiImage->setImage(nullptr);
        poiImage->setHidden(true);
        poiLabel->setFrame(ui::Rect(x, 12, width, 24));
    }
}

// ---- Text ----

void RLReviewEditViewController::textViewDidBeginEditing(ui::TextView&) {
    textView->textColor = kReviewTextColor;
    placeholderLabel->setHidden(true);
}

void RLReviewEditViewController::textViewDidEndEditing(ui::TextView&) {
    placeholderLabel->setHidden(!textView->text().empty());
}

void RLReviewEditViewController::textViewDidChange(ui::TextView&) {
    // The placeholder returns only when the text is empty and editing is over. Clearing the text
    // while typing keeps it hidden until textViewDidEndEditing.
    placeholderLabel->setHidden(!textView->text().empty() || textView->isEditing());
}

// ---- Point, share switches ----

void RLReviewEditViewController::onPOI() {
    auto search = ScreenByName::make("RLSearchPOIViewController",
                                     {{"trip", ui::Value(trip)},
                                      {"targetTrip", ui::Value(trip)},
                                      {"delegate", ui::Value(std::static_pointer_cast<OstraSearchPOIDelegate>(
                                                       sharedAs<RLReviewEditViewController>()))}},
                                     kReviewEditLog);
    if (auto nav = navigationController(); nav && search) nav->pushViewController(search, true);
}

void RLReviewEditViewController::floatRatingViewContinuousRating(HXFloatRatingView&, float rating) {
    // Hides the note as soon as a drag or tap gives any rating above zero. It never shows the
    // note; only onDone does that.
    if (rating > 0) starsNote->setHidden(true);
}

void RLReviewEditViewController::didSelectPOI(const std::shared_ptr<OstraPOI>& chosen) {
    poi = chosen;
    updatePOIRow();
}

// Takes the hotel of a sleep entry as the reviewed point. The price is written to the same hotel
// object that `poi` now holds, so the fee travels with the point when the review is saved. An
// entry without a hotel changes nothing.
void RLReviewEditViewController::didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) {
    if (!sleep || !sleep->hotel) return;
    didSelectPOI(sleep->hotel);
    sleep->hotel->fee = sleep->price;
}

void RLReviewEditViewController::showSignIn() {
    if (auto login = ScreenByName::make("OstraUserLoginController", {}, kReviewEditLog))
        presentViewController(login, true);
}

// Asks for the service to be connected before its switch changes. Without a signed-in user the
// login screen opens instead, and with no connect hook installed the tap has no further effect
// than the tracked event.
void RLReviewEditViewController::onShare(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        showSignIn();
        return;
    }
    RLViewController::trackEvent("添加点评页点击", button->tag == kTencentTag ? "腾讯分享" : "微博分享", Json());
    auto& hooks = waypointEditing::ShareLinkHooks::shared();
    if (!hooks.connect) return;
    std::weak_ptr<RLReviewEditViewController> weak = sharedAs<RLReviewEditViewController>();
    std::weak_ptr<ui::Button> weakButton = button;
    hooks.connect(
        button->tag,
        [weak](const std::shared_ptr<ui::ViewController>& signIn) {
            auto self = weak.lock();
            if (!self || !signIn) return;
            if (auto nav = self->navigationController()) nav->pushViewController(signIn, true);
        },
        [weakButton] {
            if (auto b = weakButton.lock()) b->setSelected(!b->isSelected());
        },
        nullptr);
}

// ---- Saving ----

std::optional<RLReviewEditViewController::Check> RLReviewEditViewController::firstFailedCheck() const {
    if (!OstraModel::sharedInstance()->currentUserInfo()) return Check::SignIn;
    // Both limits are inclusive: 19 units are too short, 20 and 500 pass, 501 are too long.
    // Characters outside the basic plane, such as most emoji, count as two units, so ten of them
    // already make 20.
    const size_t length = core::utf16Length(textView ? textView->text() : std::string());
    if (length < kMinLength) return Check::TooShort;
    if (length > kMaxLength) return Check::TooLong;
    if (!ratingView || ratingView->rating() <= 0) return Check::Rating;
    if (!poi) return Check::POI;
    return std::nullopt;
}

const char* RLReviewEditViewController::messageOf(Check check) {
    switch (check) {
    case Check::TooShort: return "UPDATE_TIP_CONTENT_SMALL";
    case Check::TooLong: return "UPDATE_TIP_CONTENT_MAX";
    case Check::Rating: return "PLEASE_SELECT_TIP_RATING";
    case Check::POI: return "PLEASE_SELECT_TIP_POI";
    // Signing in has no toast, since onDone opens the login screen before it asks for a message;
    // the case falls out to the empty string.
    case Check::SignIn: break;
    }
    return "";
}

// Runs from the Done button, from the save answer in onBack and again from mgrPopupOK. Each run
// repeats all checks and reads the views afresh, and nothing is written to `review` until they
// have passed.
void RLReviewEditViewController::onDone() {
    RL_ASSERT_MAIN_THREAD();
    const auto failed = firstFailedCheck();
    if (failed == Check::SignIn) {
        showSignIn();
        return;
    }
    // Whatever else is wrong, missing stars are said where the stars are.
    if (failed && ratingView->rating() <= 0) starsNote->setHidden(false);
    // Length failures return before endEditing, so the keyboard stays up and the user can go on
    // typing. The rating and point failures below close it first, as they are put right elsewhere
    // on the form.
    if (failed == Check::TooShort || failed == Check::TooLong) {
        ui::Toast::show(core::localized(messageOf(*failed)), ui::ToastPosition::Center, 2000);
        return;
    }
    view()->endEditing(true);
    if (failed) {
        ui::Toast::show(core::localized(messageOf(*failed)), ui::ToastPosition::Center, 2000);
        return;
    }
    // A current trip not yet set to upload needs the naming sheet first. This run ends here;
    // mgrPopupOK sets shouldUpload and calls onDone again, which then passes this condition.
    // Cancelling the sheet leaves the editor open with its input.
    if (trip && !trip->shouldUpload && trip->isCurrentTrip()) {
        auto self = sharedAs<RLReviewEditViewController>();
        auto sheet = ScreenByName::make(
            "RLTripEditCreateViewController",
            {{"trip", ui::Value(trip)},
             {"delegate", ui::Value(std::static_pointer_cast<RLTripEditCreateViewControllerDelegate>(self))},
             {"showInController", ui::Value(std::static_pointer_cast<ui::ViewController>(self))}},
            kReviewEditLog);
        (void)sheet;  // it shows itself over this editor
        return;
    }
    // Must be read before the next line, after which `review` is set in both cases and "add" could
    // no longer be told from "edit".
    const bool created = !review;
    if (!review) review = std::make_shared<RLReview>();
    review->rating = ratingView->rating();
    review->text = core::trimWhitespace(textView->text());
    review->tripId = trip ? trip->travelId : 0;
    review->poi = poi;
    review->lastModified = core::Date::now();
    review->syncSinaWeibo = sinaButton->isSelected();
    review->syncTencentWeibo = tencentButton->isSelected();
    review->user = OstraModel::sharedInstance()->currentUserInfo();

    auto model = OstraModel::sharedInstance();
    auto current = model->currentTripInfo();
    // Compares the trip objects themselves, not their ids. Another object for the same trip takes
    // the upload path below.
    if (current && trip && trip == current) {
        if (model->currentTripModel) model->currentTripModel->addNewTip(review);
        completeSave(created);
        return;
    }
    showLoadingIndicator();
    std::weak_ptr<RLReviewEditViewController> weak = sharedAs<RLReviewEditViewController>();
    review->syncWith(
        [weak, created](const Json&) {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            self->completeSave(created);
        },
        [weak] {
            // The request stack shows the server's message; the editor stays.
            if (auto self = weak.lock()) self->hideLoadingIndicator();
        });
}

// The common end of both save paths. `action` hears of the review before the screen is popped, and
// since `review` is set by now, leave adds no "cancel" report. Only a new review gets the
// thank-you toast.
void RLReviewEditViewController::completeSave(bool created) {
    if (created) ui::Toast::show(core::localized("THANKS_ADDING_TIP_POINT"), ui::ToastPosition::Center, 2000);
    if (action) action(created ? "add" : "edit", review);
    leave();
}

// The naming sheet's OK. The flag has to be set before onDone runs again, or the same sheet would
// open once more.
void RLReviewEditViewController::mgrPopupOK() {
    if (trip) trip->shouldUpload = true;
    onDone();
}

// ---- Removing, leaving ----

void RLReviewEditViewController::onDelete() {
    std::weak_ptr<RLReviewEditViewController> weak = sharedAs<RLReviewEditViewController>();
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("REMOVE_TIP_CONFIRM"), core::localized("CANCEL"), {core::localized("CONFIRM")},
        [weak](int index, int firstOther) {
            // Confirm is the only button besides Cancel, so its index is firstOther; any other
            // index means the question was dismissed.
            if (index != firstOther) return;
            if (auto self = weak.lock()) self->removeConfirmed();
        },
        nullptr);
}

// Asks the server to remove the review and leaves only on success. On failure the indicator goes
// away and the editor stays open with everything in place. `review` stays set, so leave does not
// report "cancel" after "remove".
void RLReviewEditViewController::removeConfirmed() {
    if (!review) return;
    showLoadingIndicator();
    std::weak_ptr<RLReviewEditViewController> weak = sharedAs<RLReviewEditViewController>();
    review->removeWith(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->hideLoadingIndicator();
            if (self->action) self->action("remove", self->review);
            self->leave();
        },
        [weak] {
            if (auto self = weak.lock()) self->hideLoadingIndicator();
        });
}

// Compares with the opening values, so typing a letter and deleting it again counts as no change.
// The point and the share switches are not part of the comparison.
bool RLReviewEditViewController::hasUnsavedInput() const {
    const bool typed = textView && textView->text() != openedText_;
    const bool rated = ratingView && ratingView->rating() != openedRating_;
    return typed || rated;
}

// With changes present, the answer decides: discard goes to leave, which can still report "cancel"
// for a new review, and save goes to onDone, which keeps the editor open if a check fails.
void RLReviewEditViewController::onBack() {
    if (!hasUnsavedInput()) {
        leave();
        return;
    }
    (void)view()->endEditing(true);
    auto weak = weakAs<RLReviewEditViewController>();
    leavequestion::askSaveOrDiscard(
        "REVIEW_LEAVE_PROMPT",
        [weak] {
            if (auto self = weak.lock()) self->leave();
        },
        [weak] {
            if (auto self = weak.lock()) self->onDone();
        });
}

// The "cancel" report needs a listener, no review and a chosen point; a new review abandoned
// without a point is popped silently.
void RLReviewEditViewController::leave() {
    if (action && !review && poi) {
        auto empty = std::make_shared<RLReview>();
        empty->poi = poi;
        // Setting `review` before the call means that a second leave finds it set and does not
        // report again.
        review = empty;
        action("cancel", empty);
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Keyboard ----

void RLReviewEditViewController::keyboardWillShow(const core::Notification& notification) {
    auto root = view();
    if (!root) return;
    auto& resting = reviewEditRestingFrame();
    // Stored only once, while the view still has its full height. Taking it on every show would
    // pick up an already shortened frame, since this can be called again while the keyboard is up.
    if (!resting) resting = root->frame();
    ui::Rect keyboard;
    if (const Json* end = notification.userInfo.value(core::UIKeyboardFrameEndUserInfoKey))
        keyboard = root->convertRectFromView(ui::Keyboard::rectFromJson(*end), nullptr);
    const double rowY = poiRow ? poiRow->frame().y() : 0;
    // Shortens the view by the keyboard's height and shifts it up by the point row's offset,
    // adding that offset back to the height. With a resting frame at y 64 and 504 high, a row at 0
    // and a keyboard of 216, the view stays at 64 and becomes 288 high.
    keyboardFrame_ = ui::Rect(resting->x(), resting->y() - rowY, resting->width(),
                              resting->height() - keyboard.height() + rowY);
    const ui::Rect target = *keyboardFrame_;
    ui::View::animate(0.25, [root, target] { root->setFrame(target); });
}

void RLReviewEditViewController::keyboardWillHide(const core::Notification&) {
    auto root = view();
    // Cleared before the animation, so that a layout pass during it does not put the shortened
    // frame back.
    keyboardFrame_.reset();
    if (!root || !reviewEditRestingFrame()) return;
    const ui::Rect target = *reviewEditRestingFrame();
    ui::View::animate(0.25, [root, target] { root->setFrame(target); });
}

void RLReviewEditViewController::viewDidLayoutSubviews() {
    RLViewController::viewDidLayoutSubviews();
    // A layout pass can reset the view to its full height while the keyboard is still up, so the
    // shortened frame is applied again as long as the text view has the focus.
    if (keyboardFrame_ && textView && textView->isFirstResponder()) view()->setFrame(*keyboardFrame_);
}

void RLReviewEditViewController::dismissKeyboard() {
    if (auto root = view()) root->endEditing(true);
}
