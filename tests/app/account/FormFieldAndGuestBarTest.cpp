// The form fields' plate and strip, and the guest bar's three ways in.
#include "app/account/DecorateFormField.h"
#include "app/account/OstraUserLoginController.h"
#include "app/account/RLLoginBarController.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using accounttest::RecordingScreen;

// Checks the layers that decorate an account form's text field, and the bar that offers a
// signed-out visitor three buttons. The field tests work on a bare view and collect sublayers by
// name, so a repeated layer shows up as a count above one. The bar tests share a fixture that
// pushes a new controller and lets its layout settle; those that tap a button then wait half a
// second and look at what is presented and whether the bar is hidden.
std::vector<std::shared_ptr<ui::Layer>> layersNamed(const std::shared_ptr<ui::View>& view, const std::string& name) {
    std::vector<std::shared_ptr<ui::Layer>> found;
    for (const auto& layer : view->layer()->sublayers())
        if (layer->name == name) found.push_back(layer);
    return found;
}

TEST(FormField, OneLayerPerNameAcrossRunsWithFramesForTheCurrentSize) {
    auto field = ui::TextField::create({41, 190, 238, 40});
    // Clipping starts switched on so that the last two checks prove the decoration turns it off.
    // The layers begin at x -15, outside the field's bounds, and would be cut there.
    field->setClipsToBounds(true);
    Shadow::addBottomBorder(field);  // the callers' order: the border first
    DecorateFormField(field);
    field->setFrame({41, 190, 200, 60});
    DecorateFormField(field);
    auto plates = layersNamed(field, "RLBottomBorderLayer");
    auto strips = layersNamed(field, "RLProjectionLayer");
    ASSERT_EQ(plates.size(), 1u);
    ASSERT_EQ(strips.size(), 1u);
    // Worked out from the second size, 200 by 60: the 15 points to the left make the width 215,
    // and a plate of height 60 starting at -3 ends at 57, where the strip begins.
    EXPECT_EQ(plates[0]->frame(), ui::Rect(-15, -3, 215, 60));
    EXPECT_EQ(plates[0]->backgroundColor, gfx::Color::white());
    // The taller field keeps its strip along the bottom edge, above the plate.
    EXPECT_EQ(strips[0]->frame(), ui::Rect(-15, 57, 215, 3));
    EXPECT_EQ(strips[0]->backgroundColor, gfx::Color::fromBytes(231, 231, 231));
    const auto& all = field->layer()->sublayers();
    EXPECT_LT(std::find(all.begin(), all.end(), plates[0]), std::find(all.begin(), all.end(), strips[0]));
    EXPECT_FALSE(field->clipsToBounds());
    EXPECT_FALSE(field->layer()->masksToBounds);
}

TEST(FormField, NothingHappensWithoutAView) { EXPECT_NO_FATAL_FAILURE(DecorateFormField(nullptr)); }

class GuestBar : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        bar = RLLoginBarController::initWithDefaultView();
        ASSERT_TRUE(nav->pushViewController(bar, false));
        rltest::advance(0.5);
        window->layoutIfNeeded();
    }
    // The Weibo test compares this with exactly 1, so it relies on the request log being empty
    // when it starts.
    static size_t signOns() { return outside::WeiboApp::logInRequests().size(); }
    std::shared_ptr<RLLoginBarController> bar;
};

TEST_F(GuestBar, DrawsThreeButtonsAlongTheBottom) {
    renderWindow("guest_bar.png");
    const ui::Rect frame = bar->guestBar->frame();
    EXPECT_EQ(frame.maxY(), bar->view()->bounds().height());
    EXPECT_EQ(frame.height(), RLLoginBarController::kBarHeight);
    EXPECT_EQ(bar->loginBtn->titleForState(ui::ControlStateNormal).value_or(""), "Sign in");
    EXPECT_EQ(bar->signupBtn->titleForState(ui::ControlStateNormal).value_or(""), "Sign up");
    EXPECT_TRUE(bar->sinaBtn->imageForState(ui::ControlStateNormal));
    EXPECT_LE(bar->loginBtn->frame().maxX(), bar->signupBtn->frame().x());
    EXPECT_LE(bar->signupBtn->frame().maxX(), bar->sinaBtn->frame().x());
    EXPECT_LE(bar->sinaBtn->frame().maxX(), frame.width());
}

TEST_F(GuestBar, ASignedInUserNeverSeesIt) {
    EXPECT_FALSE(bar->guestBar->isHidden()) << "signed out";
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 42;
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    // The bar from SetUp only proves the signed-out state; a second one is pushed after the user
    // is set.
    auto again = RLLoginBarController::initWithDefaultView();
    ASSERT_TRUE(nav->pushViewController(again, false));
    rltest::advance(0.5);
    EXPECT_TRUE(again->guestBar->isHidden());
}

TEST_F(GuestBar, SignInPresentsTheSignInScreenAndHidesTheBar) {
    tap(bar->loginBtn);
    rltest::advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<OstraUserLoginController>(presented()));
    EXPECT_TRUE(bar->guestBar->isHidden());
}

TEST_F(GuestBar, TheBarStaysWhenTheWeiboAppTakesOverAndGoesForTheWebSignIn) {
    outside::WeiboApp::setInstalled(true);
    tap(bar->sinaBtn);
    rltest::advance(0.5);
    EXPECT_EQ(signOns(), 1u);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(bar->guestBar->isHidden());

    outside::WeiboApp::setInstalled(false);
    tap(bar->sinaBtn);
    rltest::advance(0.5);
    // The count still stands at 1 from the first tap, so this tap handed nothing to the app and
    // took the web route instead.
    EXPECT_EQ(signOns(), 1u);
    auto web = presentedAs<RecordingScreen>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->snsName, "sina");
    EXPECT_TRUE(bar->guestBar->isHidden());
}

}  // namespace
