/*
 * Defines the trip-edit storyboard: the editor, the new-trip panel, the settings, cover and date
 * screens, the place picker, and the segues that join them. padboard::defineTripEditStoryboard
 * does the work in one pass and lets the helpers above it add segues and a few scenes to the same
 * board. Scene factories run only when a scene is instantiated, so a scene may refer to another by
 * identifier. Segues are tied to a source scene, so the editor must be made from its scene to
 * perform them.
 */
#include "app/pad/PadBoard.h"

#include <string_view>

#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadAddNewPOIViewController.h"
#include "app/pad/RLPadDatePickerViewController.h"
#include "app/pad/RLPadImagePicker.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "app/pad/RLPadTripEditPopovers.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/shell/RLNavigationController.h"
#include "app/widgets/RLModalCompletionSegue.h"

namespace {

constexpr const char* kTripEditNavigationScene = "RLPadTripEditNavigationController";
// The trip editor's photo picker (built by other work).
constexpr const char* kImagePickerScene = "RLPadImagePickerViewController";

// The new-trip panel presents the editor; the editor opens its photo
// picker and its settings and cover screens.
void tripEditSegues(ui::Storyboard& board) {
    // The destination is the navigation scene, not the editor itself. Code that wants to hand
    // something to the editor has to unwrap the target first, as pad::topOf does. The custom
    // `make` supplies an RLModalCompletionSegue for this transition.
    ui::SegueDefinition toEditor(ui::SegueKind::Custom, kTripEditNavigationScene);
    toEditor.make = [](const std::string& identifier, const std::shared_ptr<ui::ViewController>& source,
                       const std::shared_ptr<ui::ViewController>& target) {
        return std::make_shared<RLModalCompletionSegue>(identifier, source, target);
    };
    board.registerSegue(pad::kTripCreateScene, RLPadTripCreateViewController::kSegueToTripEdit, toEditor);
    // The check keeps a picker scene already on the board from being replaced. Even the scene
    // added here yields the real picker if its class has a factory in the registry by the time it
    // is made.
    if (!board.hasScene(kImagePickerScene))
        board.registerScene(kImagePickerScene,
                            padboard::sceneOrPlaceholder(kImagePickerScene, "PAD_PLACEHOLDER_IMAGE_PICKER"));
    board.registerSegue(pad::kTripEditScene, RLPadTripCreateViewController::kSegueToImagePicker,
                        ui::SegueDefinition(ui::SegueKind::ModalInNavigation, kImagePickerScene));
    using Settings = RLPadTripEditSettingPopoverViewController;
    // Two identifiers open the same settings popover, so the source can tell from the identifier
    // which one was performed.
    for (const char* segue : {Settings::kSegueToSetting, Settings::kSegueToSettingFinished})
        board.registerSegue(pad::kTripEditScene, segue,
                            ui::SegueDefinition(ui::SegueKind::Popover, Settings::kClassName));
    board.registerSegue(
        pad::kTripEditScene, RLPadTripEditCoverPickerViewController::kSegueToCoverPicker,
        ui::SegueDefinition(ui::SegueKind::ModalInNavigation, RLPadTripEditCoverPickerViewController::kClassName));
}

// The editor's date popover (the place search's segue is registered with
// its scenes below).
void addTripEditSegues(ui::Storyboard& board) {
    using E = RLPadTripEditViewController;
    board.registerScene(RLPadDatePickerViewController::kClassName,
                        [] { return std::make_shared<RLPadDatePickerViewController>(); });
    // Builds a popover segue that points at the view that triggered it. `view` tests that the
    // sender holds a view pointer and `*view` that this pointer is not null; if either fails, the
    // popover is anchored to the source's whole view.
    auto popover = [](const std::string& destination) {
        ui::SegueDefinition definition(ui::SegueKind::Popover, destination);
        definition.anchorView = [](ui::ViewController& source, const ui::Value& sender) -> std::shared_ptr<ui::View> {
            if (auto view = sender.get<std::shared_ptr<ui::View>>(); view && *view) return *view;
            return source.view();
        };
        return definition;
    };
    board.registerSegue(pad::kTripEditScene, E::kSegueDatePicker, popover(RLPadDatePickerViewController::kClassName));
    // The editor header and the place-search header each spell this identifier, and
    // defineTripEditStoryboard registers the segue under the second. If the texts drift apart the
    // build stops here, instead of the editor performing an unknown segue. string_view makes this
    // a comparison of text rather than of pointers.
    static_assert(std::string_view(E::kSeguePOIPicker) == std::string_view(pad::kSegueToPOIPicker));
}

}  // namespace

namespace padboard {

void defineTripEditStoryboard() {
    auto board = ui::Storyboard::define(pad::kTripEditStoryboard);
    board->registerScene(pad::kTripEditScene, padboard::sceneOrOwn<RLPadTripEditViewController>(pad::kTripEditScene));
    addTripEditSegues(*board);
    padboard::addScene<RLPadTripCreateViewController>(*board);
    padboard::addScene<RLPadTripPrivacyPickerViewController>(*board);
    padboard::addScene<RLPadTripEditSettingPopoverViewController>(*board);
    padboard::addScene<RLPadTripEditCoverPickerViewController>(*board);
    RLPadTripEditCoverPickerViewCell::registerNib();
    // The editor is instantiated through its scene rather than constructed, because only then can
    // it perform the segues registered for kTripEditScene.
    board->registerScene(kTripEditNavigationScene, [] {
        auto editor = ui::Storyboard::define(pad::kTripEditStoryboard)
                          ->instantiateViewControllerWithIdentifier(pad::kTripEditScene);
        return std::static_pointer_cast<ui::ViewController>(RLNavigationController::create(editor));
    });
    // Opening the storyboard without naming a scene thus gives the editor already inside its
    // navigation controller.
    board->setInitialScene(kTripEditNavigationScene);
    tripEditSegues(*board);
    padpick::defineScenes(*board);
    // The place picker and its new-place form.
    board->registerScene(pad::kPOIPickerScene, [] {
        auto search = RLPadSearchPOIViewController::initWithDefaultView();
        return std::static_pointer_cast<ui::ViewController>(RLPadAddPOINavigationController::create(search));
    });
    // The same search screen is also available bare, under its class name; the scene above wraps
    // it in a navigation controller of its own.
    board->registerScene(RLPadSearchPOIViewController::kClassName,
                         [] { return RLPadSearchPOIViewController::initWithDefaultView(); });
    board->registerScene(pad::kNewPOIScene, [] { return RLPadAddNewPOIViewController::initWithDefaultView(); });
    // This is the segue whose identifier the static_assert in addTripEditSegues ties to the
    // editor's constant.
    board->registerSegue(pad::kTripEditScene, pad::kSegueToPOIPicker, pad::poiPickerSegue());
}

}  // namespace padboard
