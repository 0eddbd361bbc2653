#pragma once
// The share screens' stage: the tablet root started, a signed-in user with
// chosen link settings, the share screens placed in the root's side panel
// as the runner and the tablet pages place them, and what the screens show.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/pad/RLPadNavigationController.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/Renderer.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTestSupport.h"

namespace padtest {

class SharePanelStage : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        startRoot();
    }
    std::shared_ptr<OstraUserInfo> signIn(const Json& links, uint64_t id = 1) {
        auto user = PadTest::signIn(id);
        user->snsSetting = links;
        return user;
    }
    using PadTest::signIn;
    // `screen` as the first of the root's panel stack, the panel shown.
    void openInPanel(const std::shared_ptr<ui::ViewController>& screen) {
        if (root->isLeftPanelShown()) {
            root->hideLeftPanel(false);
            settle();
        }
        ASSERT_TRUE(pad::openInLeftPanel(root, screen));
        settle(0.5);
        window->layoutIfNeeded();
    }
    std::shared_ptr<RLPadNavigationController> panel() const {
        return std::dynamic_pointer_cast<RLPadNavigationController>(root->leftPanelContentViewController.lock());
    }
    // A finger on the target choice's row titled by `titleKey` (the choice
    // shows its targets as buttons titled by their names).
    [[nodiscard]] static ::testing::AssertionResult tapTarget(const std::shared_ptr<ui::ViewController>& select,
                                                              const char* titleKey) {
        return tapButton(select->view(), core::localized(titleKey));
    }
    // Whether the shared loading indicator is up.
    static bool indicatorShown(const std::shared_ptr<ui::ViewController>&) {
        auto indicator = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
        return indicator && indicator->superview();
    }
    // Opens the screens afresh (`open`) in English and in Chinese, draws the
    // window and keeps the pictures where RL_KEEP_PNG says.
    void renderPanel(const std::string& name, const std::function<void()>& open) {
        for (const char* language : {"en", "zh-Hans"}) {
            core::setPreferredLanguages({language});
            open();
            window->layoutIfNeeded();
            const std::string file = std::string(language) + "_" + name;
            const auto png = home.root() / file;
            ASSERT_TRUE(ui::renderToPng(window, png).ok());
            EXPECT_GT(std::filesystem::file_size(png), 1000u);
            if (const char* keep = std::getenv("RL_KEEP_PNG"))
                std::filesystem::copy_file(png, std::filesystem::path(keep) / file,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        core::setPreferredLanguages({"en"});
    }
};

}  // namespace padtest
