/*
 * Free helpers that the account forms call with their own views and texts: checks on a typed
 * password, changes to the form's scroll position and layout, and the sign-in request. They keep
 * no state between calls. liftOverKeyboard only computes an offset, which the caller has to apply,
 * while the other scroll helpers change the form at once.
 */
#include "app/account/AccountForm.h"

#include <algorithm>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Bundle.h"
#include "platform/core/ControlCharacters.h"
#include "platform/core/Strings.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace account {

bool isLongEnoughPassword(const std::string& password) { return core::utf16Length(password) >= kMinPasswordLength; }

std::optional<std::string> unusablePasswordKey(const std::string& password) {
    if (core::hasControlCharacter(password)) return "PASSWORD_CONTROL_CHARACTERS";
    if (!core::hasVisibleCharacter(password)) return "PASSWORD_NO_VISIBLE_CHARACTER";
    return std::nullopt;
}

void keepFormFromPullingDown(ui::ScrollView& form) {
    const ui::Point offset = form.contentOffset();
    // The second test skips the write when the form already rests at (0, 0). A sideways offset is
    // reset too, but only while y is at or above the top.
    if (offset.y <= 0 && (offset.y != 0 || offset.x != 0)) form.setContentOffset({0, 0});
}

void scrollFormBack(ui::ScrollView& form) {
    form.scrollEnabled = false;
    form.showsVerticalScrollIndicator = false;
    form.setContentOffset({0, 0}, true);
}

void lowerFormOnTallScreen(ui::ScrollView& form, const std::shared_ptr<ui::View>& except) {
    if (ui::Screen::mainScreen().bounds().height() <= 500) return;
    for (const auto& sub : form.subviews()) {
        if (sub == except) continue;
        const auto f = sub->frame();
        // The shift is relative to the present frame, so a second call lowers the controls by
        // another 5 points.
        sub->setFrame({f.x(), f.y() + 5, f.width(), f.height()});
    }
}

double liftOverKeyboard(const ui::ScrollView& form, const ui::View& edited, const ui::View& lowest,
                        const ui::View& highest, double ceiling, double gap) {
    // Where the keyboard's top falls in the unscrolled form.
    const double formTop = form.convertPointToView(form.bounds().origin, nullptr).y;
    // For example, a 568-point screen, a 216-point keyboard and a form starting at 64 give 288.
    const double keyboardTop =
        ui::Screen::mainScreen().bounds().height() - ui::Keyboard::shared().height() - formTop;
    auto lift = [&](const ui::View& view) { return view.frame().maxY() + gap - keyboardTop; };
    // With keyboardTop 288, gap 8 and ceiling 160, a button ending at 330 asks for 50, but a first
    // field starting at 190 allows 30. An edited field ending at 340 needs 60, and that wins
    // below.
    const double wanted = std::min(lift(lowest), highest.frame().minY() - ceiling);
    return std::max({0.0, lift(edited), wanted});
}

std::shared_ptr<OstraJsonRequest> startPasswordSignIn(OstraViewControllerBase& screen, const std::string& username,
                                                      const std::string& password, int tag) {
    auto request = screen.requestWithUrl(ostraAPIBase() + "/accounts/login/");
    request->setPostValue(username, "username");
    request->setPostValue(password, "password");
    request->tag = tag;
    request->titleForErrorMsg = core::localized("ERROR_LOGIN_FAIL");
    screen.startAsyncRequest(request);
    return request;
}

}  // namespace account
