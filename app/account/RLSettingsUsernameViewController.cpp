/*
 * Shows the current user name, takes a new one and sends it to the server with a PUT request.
 * onSaveBtn rejects an empty or unchanged name locally, then hands the request to an executor held
 * for the whole process. On success the model's current user gets the new name and the screen goes
 * back; on failure a toast appears and the screen stays open with the typed text. viewDidLoad puts
 * a new executor in the shared holder each time the screen loads.
 */
#include "app/account/RLSettingsUsernameViewController.h"

#include "app/account/SettingsSupport.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ResettableValue.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Held by the process and not by a screen, so closing the screen does not itself release the
// executor. It is empty until a screen loads or a save fills it.
core::ResettableValue<std::shared_ptr<OstraHTTPAccessor>>& usernameExecutor() {
    static auto& executor = *new core::ResettableValue<std::shared_ptr<OstraHTTPAccessor>>(nullptr);
    return executor;
}

void usernameToast(const std::string& text) {
    if (!text.empty()) ui::Toast::show(text, ui::ToastPosition::Center, 2000);
}

}  // namespace

std::shared_ptr<OstraHTTPAccessor> RLSettingsUsernameViewController::requestExecutor() {
    return usernameExecutor().get();
}

void RLSettingsUsernameViewController::loadView() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    const double w = bounds.width();
    auto root = ui::View::create({0, 0, w, bounds.height() - 64});
    root->setBackgroundColor(gfx::Color::fromBytes(240, 238, 232));
    auto caption = ui::Label::create({15, 16, w - 30, 20});
    caption->setText(core::localized("USER_SETTING_CURRENT_USERNAME"));
    caption->setFont(gfx::Font::systemFontOfSize(12));
    caption->textColor = gfx::Color::fromBytes(153, 153, 153);
    root->addSubview(caption);
    // Left blank here; loadData fills in the name.
    userName = ui::Label::create({15, 38, w - 30, 30});
    userName->setFont(gfx::Font::boldSystemFontOfSize(17));
    userName->textColor = gfx::Color::fromBytes(92, 92, 92);
    root->addSubview(userName);
    userNewName = account::makeSettingsField(80, w, "");
    root->addSubview(userNewName);
    setView(root);
}

void RLSettingsUsernameViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLSettingsUsernameViewController>();
    setTitle(core::localized("USER_SETTING_EDIT_USERNAME"));
    // Weak because the navigation item owns the button and its handler; a strong pointer would
    // keep the screen alive through its own button.
    std::weak_ptr<RLSettingsUsernameViewController> weak = self;
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle(core::localized("SAVE"), ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->onSaveBtn();
        }));
    auto back = OstraViewFactory::backButton();
    back->addTarget(self, &RLSettingsUsernameViewController::onBack, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    userNewName->placeholder = core::localized("USER_SETTING_NEW_USERNAME");
    userNewName->setDelegate(self);
    usernameExecutor().set(std::make_shared<OstraHTTPAccessor>());
}

void RLSettingsUsernameViewController::loadData() {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // With no signed-in user the label is emptied, so no earlier name stays on show.
    if (userName) userName->setText(user ? user->userName : std::string());
}

void RLSettingsUsernameViewController::onSaveBtn() {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (!user) return;
    const std::string name = userNewName ? userNewName->text() : std::string();
    if (name.empty()) return usernameToast(core::localized("USER_SETTING_MISS_NEWUSERNAME"));
    // The comparison is exact, so a change of case alone, such as "anna" to "Anna", counts as a
    // new name and is sent.
    if (name == user->userName) return usernameToast(core::localized("USER_SETTING_TWO_NAME_SAME"));
    // The format supplies the slash between base and path, which is why the path starts without
    // one.
    auto request = OstraJsonRequest::requestWithURL(core::Url::fromString(core::format("%@/%@", ostraAPIBase(), "accounts/username/")));
    request->httpMethod = "PUT";
    request->setPostValue(name, "username");
    std::weak_ptr<RLSettingsUsernameViewController> weak = sharedAs<RLSettingsUsernameViewController>();
    // The name is captured by value, so the model gets what was sent even if the field has been
    // edited since.
    request->setSucceedBlock([weak, name](std::shared_ptr<OstraJsonResponse>) {
        usernameToast(core::localized("USER_SETTING_EDIT_USERNAME_OK"));
        // The user is looked up again when the reply arrives, because a sign-out may have happened
        // in the meantime; then there is nothing to rename.
        if (auto me = OstraModel::sharedInstance()->currentUserInfo()) me->userName = name;
        if (auto screen = weak.lock()) screen->onBack();
    });
    request->setFailedBlock([](const core::Error*, std::shared_ptr<OstraJsonResponse> response) {
        // Both the response and its dictionary can be null. In either case, or when the answer has
        // no "prompt", the toast falls back to the text for ERROR_NETWORK_FAIL.
        const Json* answer = response ? response->responseDictionary() : nullptr;
        auto prompt = answer ? core::optionalString(*answer, "prompt") : std::nullopt;
        usernameToast(core::localized(prompt.value_or("ERROR_NETWORK_FAIL")));
    });
    // Normally viewDidLoad has filled the holder. If it is empty, a new executor is stored there
    // as well as used, so requestExecutor returns the one that runs this request.
    auto executor = usernameExecutor().get();
    if (!executor) {
        executor = std::make_shared<OstraHTTPAccessor>();
        usernameExecutor().set(executor);
    }
    executor->startAsyncRequest(request);
}

bool RLSettingsUsernameViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// The limit applies to the text that the edit would produce, so a full field still accepts
// deletions and replacements of equal length. An edit that goes over kMaxLength is refused whole,
// not cut to fit.
bool RLSettingsUsernameViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                     const std::string& replacement) {
    return ui::utf16Length(ui::replacingCharacters(field.text(), range, replacement)) <= kMaxLength;
}
