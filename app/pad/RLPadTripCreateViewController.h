#pragma once
// The tablet's new-trip panel: a trip name and a three-row privacy wheel
// (0 public, 1 friends only, 2 private). It is not pushed or presented: the
// root adds it over its whole view (addToViewController, a 0.25 s fade,
// the wheel hidden until the fade ends) and onBack fades it out again.
//
// Creating: the create button fires the segue kSegueToTripEdit, which runs
// only for a valid name (trimmed; else the check's words under the name
// field, which takes the focus). Its preparation
// makes the trip with the trimmed name and the wheel's row, makes it the
// current trip, asks the sync service to check (which creates it on the
// server), and hands it to the editor; once the editor is up it opens its
// photo picker (kSegueToImagePicker) and the panel removes itself.
// The panel sends no request itself.
//
// Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLViewController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
}

class RLPadTripCreateViewController : public RLViewController,
                                      public ui::TextFieldDelegate,
                                      public ui::PickerViewDataSource,
                                      public ui::PickerViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadTripCreateViewController";
    // The create button's segue: modal, to the editor's navigation stack.
    static constexpr const char* kSegueToTripEdit = "RLPadModalSegueToTripEdit";
    // The editor's photo picker, performed by the editor.
    static constexpr const char* kSegueToImagePicker = "RLPadModalSegueToImagePicker";
    static constexpr double kWheelRowHeight = 40;
    static constexpr double kFadeDuration = 0.25;
    static std::string storyboardName();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::TextField> tripNameTextField;
    // Under the name: why no trip was made; hidden while there is nothing to say.
    std::shared_ptr<ui::Label> nameNotice;
    std::shared_ptr<ui::PickerView> privacySelector;
    std::shared_ptr<ui::Button> createButton, backButton;
    // The localised "PUBLIC_PRIVACY", "FRIEND_ONLY", "PRIVATE".
    std::vector<std::string> privacyOptions;

    // Adds the panel over `parent`'s whole view.
    void addToViewController(const std::shared_ptr<ui::ViewController>& parent);
    // Fades the panel out and removes it from its parent.
    void onBack() override;
    // Nothing to load (no indicator).
    void loadData() override {}
    // The name field's text, trimmed of white space and line breaks.
    std::string tripName() const;

    void loadView() override;
    void viewDidLoad() override;
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;
    // The wheel: one component of three 40-point rows, white 27-point labels.
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override { return 3; }
    std::shared_ptr<ui::View> viewForRow(ui::PickerView& picker, int row, int component,
                                         const std::shared_ptr<ui::View>& reusing) override;
    std::optional<double> rowHeightForComponent(ui::PickerView&, int) override { return kWheelRowHeight; }
    std::optional<double> widthForComponent(ui::PickerView& picker, int) override;

private:
    void onCreate();
    // Typing answers the notice: it goes until the next tap on Create.
    void onNameChanged();
    void onBackButton() { onBack(); }
};

// The plain scene of the privacy wheel's popover: no behaviour of its own.
class RLPadTripPrivacyPickerViewController : public ui::ViewController {
public:
    static constexpr const char* kClassName = "RLPadTripPrivacyPickerViewController";
    std::string className() const override { return kClassName; }
};
