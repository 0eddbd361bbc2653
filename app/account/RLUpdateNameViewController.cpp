/*
 * Puts a card with a name field over the window, posts the typed name and turns the server's
 * answer into a signed-in user. The nib builder creates the views and hands them to the
 * controller's fields, which viewDidLoad then styles. The outcome of a commit arrives in the
 * succeed, fail or cancel callback, and each of them takes down the progress sign the commit put
 * on the field. An answer with a user and the close button both fade the view out and take the
 * waiting action from the services hub: the first runs it, the second discards it.
 */
#include "app/account/RLUpdateNameViewController.h"

#include "app/account/DecorateFormField.h"
#include "app/account/OstraSignIn.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

std::shared_ptr<RLUpdateNameViewController> RLUpdateNameViewController::initWithDefaultView() {
    return initWithNibName<RLUpdateNameViewController>(kNibName);
}

void RLUpdateNameViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width();
        auto view = ui::View::create(bounds);
        // A card below the status bar.
        auto card = ui::View::create({20, 110, w - 40, 220});
        // Both side margins flex and the width does not, so the card keeps its size and stays
        // centred when the parent's width changes.
        card->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
        auto label = ui::Label::create({20, 20, w - 80, 54});
        auto field = ui::TextField::create({35, 90, w - 110, 40});
        auto check = ui::ImageView::create({w - 70, 100, 20, 20});
        auto commit = ui::Button::create({20, 150, w - 80, 44});
        auto close = ui::Button::create({w - 40 - 36, 0, 36, 36});
        // The order matters where frames overlap: on a 320-point screen the label spans x 20 to
        // 260 and the close button x 244 to 280, sharing a corner between y 20 and 36. The button
        // is added last and so lies on top.
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>{label, field, check, commit, close})
            card->addSubview(sub);
        view->addSubview(card);
        // Fields and button targets are connected only when the owner is this controller. For
        // another owner the view is still built and returned, but its buttons do nothing.
        if (auto screen = nibOwner<RLUpdateNameViewController>(owner)) {
            screen->name = field;
            screen->nameCheckImage = check;
            screen->updateNameLabel = label;
            screen->updateNameBtn = commit;
            screen->closeBtn = close;
            const unsigned up = ui::ControlEventTouchUpInside;
            commit->addTarget(screen, &RLUpdateNameViewController::doCommitUpdateName, up);
            close->addTarget(screen, &RLUpdateNameViewController::doCloseUpdateNameView, up);
        }
        card->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
        view->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
        return {ui::Value(view)};
    });
}

void RLUpdateNameViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    showNavigationBar = false;
    // Replaces the half-transparent black that the nib builder gave the view.
    view()->setBackgroundColor(gfx::Color::clear());
    // The fields are filled by the nib builder, so each is tested before use; one left null is
    // skipped here.
    if (updateNameBtn) {
        updateNameBtn->setBackgroundColor(gfx::Color::fromBytes(74, 189, 204));
        updateNameBtn->setTitleColor(gfx::Color::white());
        updateNameBtn->titleLabel()->setFont(Gotham::defaultWithSize(18));
        Localization::setLocalizedTitle(*updateNameBtn, "COMMIT");
    }
    if (updateNameLabel) {
        updateNameLabel->setText(core::localized("ERROR_SINA_NAME_DUPLICATED"));
        updateNameLabel->setFont(gfx::Font::systemFontOfSize(14));
        updateNameLabel->textColor = gfx::Color::fromBytes(153, 153, 153);
        // Zero lifts the line limit, so a long translated prompt can wrap inside the label.
        updateNameLabel->numberOfLines = 0;
    }
    if (name) {
        name->placeholder = core::localized("REGISTER_USERNAME");
        name->autocapitalizationType = ui::TextAutocapitalizationType::None;
        name->autocorrectionType = ui::TextAutocorrectionType::No;
        Shadow::addBottomBorder(name);
        DecorateFormField(name);
    }
    if (closeBtn) {
        // A grey cross on the light card.
        closeBtn->setTitle("\u00d7");
        closeBtn->titleLabel()->setFont(gfx::Font::systemFontOfSize(26));
        closeBtn->setTitleColor(gfx::Color::fromBytes(153, 153, 153));
    }
    navigationItem()->setRightBarButtonItem(nullptr);
    // A step to finish or close: the view covers the whole window, status bar
    // area included, so that nothing under it takes a tap meanwhile.
    view()->setFrame(ui::Screen::mainScreen().bounds());
}

void RLUpdateNameViewController::doCommitUpdateName() {
    auto request = requestWithUrl(ostraAPIBase() + "/accounts/change_username/");
    // The text goes out as typed, and a missing field posts an empty string; no check is made here
    // before sending.
    request->setPostValue(name ? name->text() : std::string(), "username");
    request->titleForErrorMsg = core::localized("ERROR_UPDATE_USERNAME_FAIL");
    startAsyncRequest(request);
    if (name) OstraProgressHUD::showProgressHUD(name);
}

void RLUpdateNameViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                 std::shared_ptr<OstraResponse> response) {
    // Done before the answer is looked at, so the early return below also leaves the field
    // uncovered.
    if (name) OstraProgressHUD::hideProgresssHUD(name);
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // A missing response, an answer that is no dictionary and one without "user" all pass null on,
    // so they end in the same branch as an unusable user.
    auto user = signedInUserFromAnswer(answer ? core::field(*answer, "user") : nullptr);
    if (!user) {
        core::logWarning("RLUpdateNameViewController", "the name change answer holds no user");
        // The view stays up and the waiting action stays in the hub, so another commit can still
        // complete the sign-on.
        showAlert(core::localized("ERROR_UPDATE_USERNAME_FAIL"), core::localized("ERROR_NETWORK_FAIL"));
        return;
    }
    // The user and the request's cookies are stored before the model is told, so whatever
    // userDidLogin sets off runs with both already in place.
    storeSignedInUser(user, request->cookies);
    OstraModel::sharedInstance()->userDidLogin();
    // This only starts the fade; the waiting action below does not wait for the animation to end.
    fadeOut();
    // The social sign-on that needed this name is complete now.
    if (auto loggedIn = OstraServices::sharedInstance()->takeLoggedInAction()) loggedIn();
}

// Only the progress signs go: the view, the typed name and the waiting action remain for another
// try.
void RLUpdateNameViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                              std::shared_ptr<OstraResponse>) {
    hideOverlays();
}

void RLUpdateNameViewController::cancelCallback(std::shared_ptr<OstraRequest>) { hideOverlays(); }

void RLUpdateNameViewController::hideOverlays() {
    if (name) OstraProgressHUD::hideProgresssHUD(name);
    hideWVProgressHUD();
}

void RLUpdateNameViewController::doCloseUpdateNameView() {
    // Ends editing first, so the keyboard does not outlast the fading view.
    view()->endEditing(true);
    fadeOut();
    // Signed out still: the sign-on that asked for the name ends unheard.
    (void)OstraServices::sharedInstance()->takeLoggedInAction();
}

void RLUpdateNameViewController::fadeOut() {
    auto shown = view();
    // Opens the disappearing transition by hand, because the view is removed directly from its
    // superview. The completion block must close it with endAppearanceTransition.
    beginAppearanceTransition(false, true);
    // The blocks hold the view strongly and the controller weakly: the view is removed even if the
    // controller is gone by then, and the animation does not prolong the controller's life.
    std::weak_ptr<RLUpdateNameViewController> weak = sharedAs<RLUpdateNameViewController>();
    ui::View::animate(
        kFadeSeconds, [shown] { shown->setAlpha(0); },
        [shown, weak](bool) {
            // Removal comes before the opacity is restored, otherwise the faded view would flash
            // up again. Full opacity is needed for the view to be visible if it is shown once
            // more.
            shown->removeFromSuperview();
            shown->setAlpha(1);
            if (auto self = weak.lock()) self->endAppearanceTransition();
        });
}
