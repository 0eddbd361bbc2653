#pragma once
// The settings screens' stage: the account stage with a signed-in user
// ("demo", id 1) and helpers to push a screen onto the root stack, find
// the screen on top, answer the front alert and read the last toast.
#include <memory>
#include <string>

#include "app/model/OstraUserInfo.h"
#include "platform/ui/Toast.h"
#include "tests/app/account/AccountStage.h"

namespace accounttest {

class SettingsStage : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        me = std::make_shared<OstraUserInfo>();
        me->userId = 1;
        me->userName = "demo";
        OstraModel::sharedInstance()->setCurrentUserInfo(me);
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(screen);
        ASSERT_TRUE(nav->pushViewController(screen, false));
        rltest::advance(0.5);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::ViewController> top() const { return nav->topViewController(); }
    // Taps the front alert's button: the cancel button or the first other one.
    static bool answerAlert(bool confirm) {
        auto alert = ui::AlertView::frontAlert();
        if (!alert) return false;
        const bool tapped = alert->tapButtonAtIndex(confirm ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex);
        rltest::advance(0.5);
        return tapped;
    }
    static std::string lastToast() {
        const auto& shown = ui::Toast::history();
        return shown.empty() ? std::string() : shown.back()->text();
    }
    static size_t toastCount() { return ui::Toast::history().size(); }

    std::shared_ptr<OstraUserInfo> me;
};

}  // namespace accounttest
