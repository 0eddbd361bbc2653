// The photo editor in the app's look: from 7.0 on its screens hide the
// status bar and its pack cells are dark grey, installed once.
#include <gtest/gtest.h>

#include "app/photo/PhotoEditorSkin.h"
#include "platform/core/Device.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/Application.h"
#include "tests/support/TempHome.h"

namespace {

TEST(PhotoEditorSkin, FromSevenOnEditorScreensHideTheStatusBarAndPackCellsAreDarkGrey) {
    const struct {
        const char* version;
        size_t steps;
        bool hidden, grey;
    } cases[] = {{"6.1.3", 0, false, false}, {"7.0", 1, true, true}, {"8.4", 1, true, true}};
    for (const auto& c : cases) {
        rltest::TempHome home;
        core::Device::setSystemVersion(c.version);
        ZQViewControllerSkin::initialize();
        ZQViewControllerSkin::initialize();  // several editor classes used: still once
        ZQEffectContentPackUnifiedSelectionViewCellSkin::setup();
        EXPECT_EQ(outside::PhotoEditor::appearanceStepCount(), c.steps) << c.version;
        EXPECT_EQ(outside::PhotoEditor::packCellBackgroundColor() == gfx::Color::darkGray(), c.grey) << c.version;
        auto app = ui::Application::sharedApplication();
        EXPECT_FALSE(app->isStatusBarHidden());
        outside::PhotoEditor::create(gfx::Image(4, 4), "effects")->present();
        EXPECT_EQ(app->isStatusBarHidden(), c.hidden) << c.version;
        EXPECT_TRUE(ZQViewControllerSkin::prefersStatusBarHidden());
    }
}

}  // namespace
