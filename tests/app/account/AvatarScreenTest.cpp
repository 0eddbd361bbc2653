// The avatar screen: the stored avatar, the photo source sheet, a pick that
// shows at once and is uploaded, and the stored avatar again after a failed
// upload.
#include "app/account/OstraLogic.h"
#include "app/account/OstraUploadAvatar.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using rltest::ApiFixture;

// A plain picture of one colour.
gfx::Image picture(int w, int h, uint8_t red) {
    gfx::Image image(w, h);
    // Steps through the buffer one RGBA pixel at a time: byte 0 of each gets the red value and
    // byte 3 gets alpha 255, so the picture is opaque. Green and blue stay as the constructor left
    // them.
    for (size_t i = 0; i < image.rgba().size(); i += 4) {
        image.rgba()[i] = red;
        image.rgba()[i + 3] = 255;
    }
    return image;
}

// Starts each test with the avatar screen pushed and the stored picture, 60 pixels wide, already
// loaded from the fixture server. That width is how the tests tell the stored avatar from a picked
// one.
class AvatarScreen : public AccountStage {
protected:
    void SetUp() override {
        // Comes first because it starts the app and creates the navigation controller that the
        // screen is pushed on below.
        AccountStage::SetUp();
        auto png = picture(60, 60, 200).pngData();
        ASSERT_TRUE(png.ok());
        // The picture's reply and the current user are in place before the screen is created, so
        // its first load already finds both.
        api.on("GET", "/avatars/old_l.png",
               ApiFixture::Reply::text(std::string(png->begin(), png->end()), "image/png"));
        user = std::make_shared<OstraUserInfo>();
        user->userId = 77;
        user->avatar_l = core::Url::fromString(api.url("/avatars/old_l.png"));
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
        screen = OstraUploadAvatar::initWithDefaultView();
        ASSERT_TRUE(nav->pushViewController(screen, false));
        rltest::drain();
        // The picture arrives through the run loop, so the wait keeps a test from reading a null
        // image.
        ASSERT_TRUE(rltest::runUntil([&] { return static_cast<bool>(screen->avatar_photo->image()); }));
        window->layoutIfNeeded();
    }
    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<OstraUploadAvatar> screen;
};

TEST_F(AvatarScreen, ShowsTheStoredAvatarAndItsButton) {
    renderWindow("avatar.png");
    EXPECT_EQ(screen->avatar_photo->image()->pixelWidth(), 60);
    EXPECT_EQ(screen->avatar_photo->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_EQ(screen->avatar_upload->titleForState(ui::ControlStateNormal).value_or(""), "Add your photo");
    EXPECT_EQ(screen->ostraTitle(), "Add your photo");
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
    // The photo ends at or above the button's top edge, and the button's right edge stays within
    // the view's width.
    EXPECT_LE(screen->avatar_photo->frame().maxY(), screen->avatar_upload->frame().y());
    EXPECT_LE(screen->avatar_upload->frame().maxX(), screen->view()->bounds().width());
}

TEST_F(AvatarScreen, TheButtonOffersCameraAndLibrary) {
    // Compares with an earlier count, so sheets already in the list do not matter.
    const size_t before = ui::ActionSheet::shownSheets().size();
    tap(screen->avatar_upload);
    ASSERT_EQ(ui::ActionSheet::shownSheets().size(), before + 1);
    auto sheet = ui::ActionSheet::shownSheets().back();
    EXPECT_EQ(sheet->title.value_or(""), "Profile photo");
    EXPECT_EQ(sheet->actionSheetStyle, ui::ActionSheetStyle::BlackTranslucent);
    std::vector<std::string> titles;
    for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
    // Titles are looked up by their localized text and anywhere in the sheet, so their order is
    // not checked.
    EXPECT_NE(std::find(titles.begin(), titles.end(), core::localized("TAKE_PHOTO")), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), core::localized("CHOOSE_PHOTO_FROM_LIBRARY")), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), core::localized("CANCEL")), titles.end());
}

TEST_F(AvatarScreen, APickShowsAtOnceIsUploadedAndAFailureShowsTheStoredAvatarAgain) {
    // The 0.2 second delay leaves time to check the picked photo before the failure replaces it.
    api.on("POST", "/accounts/upload_avatar/",
           ApiFixture::Reply::json({{"error_code", 40000}, {"prompt", "No"}}, 400).after(0.2));
    auto photo = std::make_shared<gfx::Image>(picture(300, 200, 10));
    screen->photo_taken(photo, std::nullopt, {}, false, std::nullopt);
    // Compares pointers, not pixels: the screen must show this very object before the run loop
    // turns again.
    EXPECT_EQ(screen->avatar_photo->image(), photo);
    auto events = outside::Analytics::events("更新个人头像");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().label.value_or(""), "相册");
    EXPECT_EQ(core::stringValue(events.back().parameters, "view_controller"), "OstraUploadAvatar");
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/upload_avatar/") == 1; }));
    ASSERT_TRUE(rltest::runUntil([&] { return !OstraLogic::sharedInstance()->uploadAvatarOp()->isWorking(); }));
    // The width goes from 300 back to 60 once the stored avatar is shown again.
    ASSERT_TRUE(rltest::runUntil([&] {
        auto shown = screen->avatar_photo->image();
        return shown && shown->pixelWidth() == 60;
    }));
    EXPECT_EQ(user->avatar_l->absoluteString(), api.url("/avatars/old_l.png"));
}

}  // namespace
