/*
 * Builds the new-trip panel in code, fades it in over a host page, and turns its name and wheel
 * row into a saved trip. loadView makes the controls and viewDidLoad connects them, so both must
 * have run before a control is touched. A tap on Create goes through the segue:
 * shouldPerformSegueWithIdentifier judges the name, then prepareForSegue makes and saves the trip
 * and hands it over. The segue's completion opens the photo picker on the editor and calls onBack,
 * which the back button uses as well.
 */
#include "app/pad/RLPadTripCreateViewController.h"

#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kTripCreateBoxWidth = 420;
constexpr double kTripCreateBoxHeight = 450;
// Between the name and the wheel: why the trip was not made.
constexpr double kTripCreateNoticeTop = 112;
// The name field ends at 60 + 48 = 108, so the notice fills 112 to 134 and the wheel below it
// never has to move when the notice shows.
constexpr double kTripCreateNoticeHeight = 22;
const gfx::Color kTripCreateNoticeInk = gfx::Color::fromBytes(255, 196, 92);
// The panel's own ground, opaque: the clear privacy wheel lies on it, and
// nothing of the page under the panel may show through the wheel's rows.
const gfx::Color kTripCreateGround = gfx::Color(0.09, 0.11, 0.13);

}  // namespace

std::string RLPadTripCreateViewController::storyboardName() { return pad::kTripEditStoryboard; }

void RLPadTripCreateViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    root->setFrame({0, 0, 1024, 768});
    root->setBackgroundColor(kTripCreateGround);
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // (1024 - 420) / 2 = 302 and (768 - 450) / 2 = 159 centre the box in the design size. The four
    // flexible margins keep it centred when addToViewController gives the root the host's size.
    auto box = std::make_shared<ui::View>(ui::Rect((1024 - kTripCreateBoxWidth) / 2, (768 - kTripCreateBoxHeight) / 2,
                                                   kTripCreateBoxWidth, kTripCreateBoxHeight));
    box->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                            ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    root->addSubview(box);
    auto title = padlayout::addLabel(*box, ui::Rect(0, 0, kTripCreateBoxWidth, 36), 24, true, gfx::Color::white());
    title->textAlignment = gfx::TextAlignment::Center;
    title->setText(core::localized("PAD_PLACEHOLDER_TRIP_CREATE"));
    tripNameTextField = ui::TextField::create(ui::Rect(20, 60, kTripCreateBoxWidth - 40, 48));
    tripNameTextField->setFont(gfx::Font::systemFontOfSize(22));
    tripNameTextField->textColor = gfx::Color::white();
    tripNameTextField->textAlignment = gfx::TextAlignment::Center;
    tripNameTextField->placeholder = core::localized("TRIP_NAME_LABEL");
    tripNameTextField->placeholderColor = gfx::Color(1, 1, 1, 0.5);
    tripNameTextField->layer()->borderWidth = 1;
    tripNameTextField->layer()->borderColor = gfx::Color(1, 1, 1, 0.6);
    // A long name scrolls inside the border, the caret never on it.
    tripNameTextField->setLeftView(ui::View::create(ui::Rect(0, 0, 12, 48)));
    tripNameTextField->setRightView(ui::View::create(ui::Rect(0, 0, 12, 48)));
    tripNameTextField->leftViewMode = ui::TextFieldViewMode::Always;
    tripNameTextField->rightViewMode = ui::TextFieldViewMode::Always;
    tripNameTextField->accessibilityIdentifier = "name";
    box->addSubview(tripNameTextField);
    nameNotice = padlayout::addLabel(*box, ui::Rect(20, kTripCreateNoticeTop, kTripCreateBoxWidth - 40, kTripCreateNoticeHeight),
                                     15, false, kTripCreateNoticeInk);
    nameNotice->textAlignment = gfx::TextAlignment::Center;
    nameNotice->accessibilityIdentifier = "nameNotice";
    nameNotice->setHidden(true);
    // The wheel starts at 112 + 22 + 6 = 140 and is 3 * 40 + 80 = 200 high, so it ends at 340.
    // That leaves 34 points before the create button at 450 - 76 = 374; a taller row eats into
    // this gap.
    privacySelector = ui::PickerView::create(ui::Rect(20, kTripCreateNoticeTop + kTripCreateNoticeHeight + 6,
                                                      kTripCreateBoxWidth - 40, 3 * kWheelRowHeight + 80));
    privacySelector->accessibilityIdentifier = "privacy";
    // Only the wheel itself over the panel's background.
    privacySelector->setBackgroundColor(gfx::Color::clear());
    box->addSubview(privacySelector);
    createButton = ui::Button::create(ui::Rect(20, kTripCreateBoxHeight - 76, kTripCreateBoxWidth - 40, 52));
    createButton->setTitle(core::localized("TRIP_CREATE_CONFIRM"));
    createButton->setTitleColor(gfx::Color::white());
    createButton->setBackgroundColor(padlayout::kAccent);
    createButton->setCornerRadius(4);
    createButton->accessibilityIdentifier = "create";
    box->addSubview(createButton);
    // Added to the root, so its place is measured from the panel's corner and not from the centred
    // box.
    backButton = ui::Button::create(ui::Rect(24, 24, 44, 44));
    backButton->setImage(ui::imageNamed("trip_edit_back"));
    backButton->accessibilityIdentifier = "back";
    backButton->accessibilityLabel = core::localized("CANCEL");
    root->addSubview(backButton);
}

void RLPadTripCreateViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    // The order carries meaning: prepareForSegue stores the wheel's row number as the trip's
    // privacy, so these words must stay in the order of the values 0, 1, 2. They are filled before
    // the wheel gets its delegate and reloads, because viewForRow reads them.
    privacyOptions = {core::localized("PUBLIC_PRIVACY"), core::localized("FRIEND_ONLY"), core::localized("PRIVATE")};
    tripNameTextField->tintColor = gfx::Color::white();
    tripNameTextField->returnKeyType = ui::ReturnKeyType::Done;
    auto self = sharedAs<RLPadTripCreateViewController>();
    tripNameTextField->setDelegate(self);
    privacySelector->setDataSource(self);
    privacySelector->setDelegate(self);
    privacySelector->reloadAllComponents();
    createButton->addTarget(self, &RLPadTripCreateViewController::onCreate, ui::ControlEventTouchUpInside);
    tripNameTextField->addTarget(self, &RLPadTripCreateViewController::onNameChanged, ui::ControlEventEditingChanged);
    backButton->addTarget(self, &RLPadTripCreateViewController::onBackButton, ui::ControlEventTouchUpInside);
}

void RLPadTripCreateViewController::addToViewController(const std::shared_ptr<ui::ViewController>& parent) {
    RL_ASSERT_MAIN_THREAD();
    auto host = parent ? parent->view() : nullptr;
    if (!host) return;
    parent->addChildViewController(sharedAs<ui::ViewController>());
    // view() is asked for before the wheel is hidden below, since privacySelector is null until
    // loadView has run.
    view()->setFrame(host->bounds());
    // The clock reads in white on the panel's dark ground.
    ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::LightContent, true);
    privacySelector->setHidden(true);
    // The fade holds the panel and its parent weakly, so it keeps neither alive; if the panel is
    // gone by the time a callback runs, that callback does nothing.
    std::weak_ptr<RLPadTripCreateViewController> weak = sharedAs<RLPadTripCreateViewController>();
    std::weak_ptr<ui::ViewController> weakParent = parent;
    ui::Animation::transitionWithView(
        host, kFadeDuration, ui::AnimationOptionTransitionCrossDissolve,
        [weak, host] {
            if (auto self = weak.lock()) host->addSubview(self->view());
        },
        [weak, weakParent](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->privacySelector->setHidden(false);
            self->didMoveToParentViewController(weakParent.lock());
        });
}

void RLPadTripCreateViewController::onBack() {
    RL_ASSERT_MAIN_THREAD();
    auto parent = parentViewController();
    // Opened as a page (the runner's --open): leave as a page does.
    if (auto stack = navigationController(); stack && parent == stack) {
        stack->popViewControllerAnimated(true);
        return;
    }
    // Leaving mirrors the adding: the child is told first, then its view fades out, and only the
    // fade's completion takes it out of the parent.
    willMoveToParentViewController(nullptr);
    ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::Default, true);
    auto host = parent ? parent->view() : nullptr;
    std::weak_ptr<RLPadTripCreateViewController> weak = sharedAs<RLPadTripCreateViewController>();
    // Without a parent view there is nothing to run the fade in, so the panel goes at once. The
    // isViewLoaded check avoids building a view merely to remove it.
    if (!host) {
        if (isViewLoaded()) view()->removeFromSuperview();
        removeFromParentViewController();
        return;
    }
    ui::Animation::transitionWithView(
        host, kFadeDuration, ui::AnimationOptionTransitionCrossDissolve,
        [weak] {
            if (auto self = weak.lock()) self->view()->removeFromSuperview();
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeFromParentViewController();
        });
}

// Gives an empty name before loadView, when there is no field yet. Both the check and the making
// of the trip read the name here, so they see the same trimmed text.
std::string RLPadTripCreateViewController::tripName() const {
    return tripNameTextField ? core::trimWhitespace(tripNameTextField->text()) : std::string();
}

void RLPadTripCreateViewController::onCreate() {
    (void)ui::Storyboard::triggerSegue(sharedAs<ui::ViewController>(), kSegueToTripEdit, ui::Value(createButton));
}

void RLPadTripCreateViewController::onNameChanged() {
    nameNotice->setHidden(true);
    nameNotice->setText(std::string());
}

// The identifier is not looked at, so any segue that asks here needs a valid name. The words of a
// refusal come back through message; a pass clears whatever an earlier refusal left.
bool RLPadTripCreateViewController::shouldPerformSegueWithIdentifier(const std::string&, const ui::Value&) {
    std::string message;
    const bool valid = OstraTrip::isTripNameValid(tripName(), &message);
    // Said under the name, where the user looks next, and the name takes the focus.
    nameNotice->setText(valid ? std::string() : message);
    nameNotice->setHidden(valid);
    if (!valid) tripNameTextField->becomeFirstResponder();
    return valid;
}

void RLPadTripCreateViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                    const ui::Value&) {
    RL_ASSERT_MAIN_THREAD();
    // The row is used directly as the privacy value. The clamp keeps an odd row within the three
    // values: -1 would become 0, and 5 would become 2.
    const int privacy = std::clamp(privacySelector->selectedRowInComponent(0), 0, 2);
    auto trip = OstraTrip::createWithName(tripName(), privacy);
    auto model = OstraModel::sharedInstance();
    // The trip is made current and saved before the sync check is asked for, so it is already in
    // the model when the service looks.
    model->setCurrentTripInfo(trip);
    model->saveTrip(trip);
    // The sync service creates the trip on the server at this check.
    OstraSyncService::sharedInstance()->timeToCheck();
    // The trip exists and is saved by now; with no destination only the hand-over to an editor is
    // skipped.
    auto destination = segue->destinationViewController();
    if (!destination) return;
    destination->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    destination->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    // The segue leads to a navigation stack, so the trip is given to the controller on top of it
    // and not to the stack itself.
    auto editor = pad::topOf(destination);
    pad::handOver(editor, "trip", ui::Value(trip));
    std::weak_ptr<ui::ViewController> weakEditor = editor;
    std::weak_ptr<RLPadTripCreateViewController> weak = sharedAs<RLPadTripCreateViewController>();
    // The picker is opened from the editor first, then the panel closes beneath it. Weak
    // references keep the stored closure from holding either controller, and the panel still
    // closes when the editor is already gone.
    segue->completion = [weakEditor, weak] {
        if (auto shown = weakEditor.lock())
            shown->performSegueWithIdentifier(kSegueToImagePicker, ui::Value(shown));
        if (auto self = weak.lock()) self->onBack();
    };
}

// Done only puts the keyboard away; making the trip still takes a tap on Create.
bool RLPadTripCreateViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Makes a new label for each request and ignores the view offered for reuse. A row outside
// privacyOptions gets an empty label, not a read past the end of the vector.
std::shared_ptr<ui::View> RLPadTripCreateViewController::viewForRow(ui::PickerView& picker, int row, int,
                                                                    const std::shared_ptr<ui::View>&) {
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, picker.frame().width(), kWheelRowHeight));
    label->textColor = gfx::Color::white();
    label->setBackgroundColor(gfx::Color::clear());
    label->textAlignment = gfx::TextAlignment::Center;
    label->setFont(gfx::Font::systemFontOfSize(27));
    if (row >= 0 && static_cast<size_t>(row) < privacyOptions.size()) label->setText(privacyOptions[static_cast<size_t>(row)]);
    return label;
}

std::optional<double> RLPadTripCreateViewController::widthForComponent(ui::PickerView& picker, int) {
    return picker.frame().width();
}
