/*
 * Adjusts the look of the outside photo editor from system version 7.0 on: the status bar is
 * hidden as the editor appears, and pack cells get a dark gray background. Both entry points leave
 * older systems alone.
 */
#include "app/photo/PhotoEditorSkin.h"

#include "platform/core/Device.h"
#include "platform/core/ResettableValue.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/Application.h"

namespace {

bool skinBeforeSeven() { return core::Device::compareSystemVersion("7.0") < 0; }

}  // namespace

namespace ZQViewControllerSkin {

void initialize() {
    // Once per process, as a class is initialised once, whatever the system.
    static auto& done = *new core::ResettableValue<bool>(false);
    if (done.get()) return;
    // Marked before the version test, so an older system counts as done too. A second call returns
    // early and cannot add the appearance step twice.
    done.set(true);
    if (skinBeforeSeven()) return;
    outside::PhotoEditor::addAppearanceStep(
        [](outside::PhotoEditor& editor, bool animated) { rl_viewWillAppear(editor, animated); });
}

void rl_viewWillAppear(outside::PhotoEditor&, bool animated) {
    ui::Application::sharedApplication()->setStatusBarHidden(
        true, animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
}

}  // namespace ZQViewControllerSkin

namespace ZQEffectContentPackUnifiedSelectionViewCellSkin {

void setup() {
    if (skinBeforeSeven()) return;
    outside::PhotoEditor::setPackCellBackgroundColor(gfx::Color::darkGray());
}

}  // namespace ZQEffectContentPackUnifiedSelectionViewCellSkin
