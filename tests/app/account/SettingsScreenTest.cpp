// The settings screen: its rows and where each leads, the cache size and
// clearing, the order centre's new badge, signing out, the version check,
// and the older settings list with the about screen.
#include <filesystem>
#include <fstream>

#include "app/account/OstraAboutUs.h"
#include "app/account/OstraMinePageMoreController.h"
#include "app/account/RLSettingsViewController.h"
#include "app/account/SettingsSupport.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/DownloadCache.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/account/SettingsStage.h"

namespace {

using accounttest::RecordingScreen;
using accounttest::SettingsStage;
using rltest::ApiFixture;

// Drives the settings screens as a finger would, against canned server replies and real files in
// the cache folders. A test first sets up files, replies and language, then pushes a screen onto
// the navigation stack, taps it and reads the views, the alerts, the toasts and the analytics
// events. Opening the screen starts work that ends later, such as measuring the cache, so results
// are awaited with runUntil before they are compared. The model, the image cache and the toast and
// alert histories are shared objects, which is why tests compare counts taken before and after a
// step.
void writeBytes(const std::filesystem::path& path, size_t count) {
    // An output stream makes no folders; without this the write would fail silently and the
    // measured size would come out too small.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk when the
    // function returns. An existing file is replaced, not appended to.
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

// Adds to the stage what is particular to the settings screen: opening it, reading its cache and
// badge rows, and tapping its rows and its bar button.
class SettingsScreen : public SettingsStage {
protected:
    // Makes the screen by its class name, with the stage's user under "userInfo", and pushes it.
    // The result is null if another class or nothing came back, so callers check it with
    // ASSERT_TRUE before use.
    std::shared_ptr<RLSettingsViewController> open() {
        auto screen = std::dynamic_pointer_cast<RLSettingsViewController>(
            shell::makeScreen(RLSettingsViewController::kClassName, {{"userInfo", ui::Value(me)}}));
        // An ASSERT returns without a value and so can't stand in a function that returns a
        // pointer; the failure is recorded here and null returned below.
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        push(screen);
        return screen;
    }
    static std::string infoText(const std::shared_ptr<RLSettingsViewController>& screen) {
        auto info = screen->cacheButton->infoLabel.lock();
        return info ? info->text() : "<none>";
    }
    static bool badgeShown(const std::shared_ptr<RLSettingsViewController>& screen) {
        auto badge = screen->orderCenterButton->imgNewBadge.lock();
        // A badge that was removed and one that is only hidden both count as not shown.
        return badge && !badge->isHidden();
    }
    static void tapRow(const std::shared_ptr<RLCompositeButton>& row) {
        // The settings scroll: a row further down is brought into view first.
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(row->superview()))
            scroll->scrollRectToVisible(row->frame(), false);
        EXPECT_TRUE(ui::sim::tap(row)) << "the row takes the finger";
        // Gives the push time to end, so that top() then returns the opened screen.
        rltest::advance(0.5);
    }
    // The sign-out button in the bar.
    static void tapSignOut(const std::shared_ptr<RLSettingsViewController>& screen) {
        // The bar item wraps a custom button, so the tap goes to that view. No time passes here:
        // the tests answer the alert directly afterwards.
        auto item = screen->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(item);
        EXPECT_TRUE(ui::sim::tap(item->customView)) << "the sign-out button takes the finger";
    }
    // Asked of the shared cache itself, so the test's files lie in the very folder that the screen
    // measures and clears.
    std::filesystem::path imageFolder() const { return XJImageCache::sharedImageCache()->diskCachePath; }
};

// The unit is chosen before rounding: 1048575 is still below 1024 * 1024, so it is divided by 1024
// once, and 1023.999 prints as "1024.0 K". 5 << 30 is 5368709120, more than 32 bits hold, and
// stays in M as 5120.0.
TEST(SettingsSizeText, CountsIn1024StepsOverTheWhole64Bits) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0 B"},          {1023, "1023 B"},         {1536, "1.5 K"},
                 {1048575, "1024.0 K"}, {1048576, "1.0 M"},   {5ull << 30, "5120.0 M"}};
    for (const auto& c : cases) EXPECT_EQ(account::fileSizeString(c.bytes), c.text) << c.bytes;
}

TEST_F(SettingsScreen, ShowsTheSignedInNameTheCacheSizeAndEveryRowInBothLanguages) {
    writeBytes(imageFolder() / "a", 1024);
    // Two files show that the folder is summed: 1024 + 512 = 1536 bytes, which reads "1.5 K".
    writeBytes(imageFolder() / "b", 512);
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The preferred language and the model's own flag are separate settings. Both are switched
        // before open(), so the new screen is built under them.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open();
        ASSERT_TRUE(screen);
        // The size arrives after the screen has opened; only then must the activity indicator be
        // hidden.
        ASSERT_TRUE(rltest::runUntil([&] { return infoText(screen) == "1.5 K"; }));
        EXPECT_TRUE(screen->indicator->isHidden());
        renderWindow(std::string("settings_") + language + ".png");
        EXPECT_EQ(screen->title(), core::localized("PROFILE_SETTINGS_TITLE"));
        EXPECT_EQ(screen->userNameLabel->text(), "demo");
        // Fatal on a wrong count, as the loop below walks the rows by index.
        ASSERT_EQ(screen->rows.size(), 12u);
        // Rows one under the other, inside the screen's width, the content scrolls to the last.
        for (size_t i = 1; i < screen->rows.size(); ++i) {
            // Starting from 1, each row is compared with the one before it; touching edges are
            // allowed.
            EXPECT_LE(screen->rows[i - 1]->frame().maxY(), screen->rows[i]->frame().y()) << i;
            EXPECT_LE(screen->rows[i]->frame().maxX(), screen->view()->bounds().width());
        }
        EXPECT_GE(screen->scrollView->contentSize().height, screen->rows.back()->frame().maxY());
        auto right = screen->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(right && right->customView);
        auto logout = std::dynamic_pointer_cast<ui::Button>(right->customView);
        ASSERT_TRUE(logout);
        EXPECT_EQ(logout->titleForState(ui::ControlStateNormal).value_or(""), core::localized("PROFILE_LOGOUT"));
        // Readable on the bar: white, as the bar's title.
        EXPECT_EQ(logout->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
        // The inset follows the model's flag: 18 in Chinese, 10 in English.
        EXPECT_DOUBLE_EQ(logout->titleEdgeInsets.left, OstraModel::sharedInstance()->chinese ? 18 : 10);
        // Its shifted title is still whole on the screen.
        auto titleFrame = logout->titleLabel()->convertRectToView(logout->titleLabel()->bounds(), nullptr);
        EXPECT_LE(titleFrame.maxX(), screen->view()->window()->bounds().width()) << language;
        (void)nav->popToRootViewControllerAnimated(false);
        // The pop must be over before the next language pushes a new screen onto the root.
        rltest::advance(0.5);
    }
}

// The header's picture: the user's own, or the placeholder for a user
// without one (a new account), never an empty ring.
TEST_F(SettingsScreen, TheHeaderShowsTheUsersPictureOrThePlaceholder) {
    const auto placeholder = ui::imageNamed("avatar_placeholder");
    ASSERT_TRUE(placeholder);
    // The 40 pixel width is how the test recognises the downloaded picture.
    auto png = gfx::Image::fromColor({0.9, 0.2, 0.1, 1}, 40, 40).pngData();
    ASSERT_TRUE(png.ok());
    api.on("GET", "/avatars/me_l.png", ApiFixture::Reply::text(std::string(png->begin(), png->end()), "image/png"));
    const struct {
        const char* what;
        std::optional<std::string> url;
        int width;  // of the picture shown
    } cases[] = {
        {"no picture", std::nullopt, placeholder->pixelWidth()},
        {"a picture of the user", api.url("/avatars/me_l.png"), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before open(), which hands this same user object to the screen.
        me->avatar_l = c.url ? core::Url::fromString(*c.url) : std::nullopt;
        auto screen = open();
        ASSERT_TRUE(screen);
        // The user's own picture comes over the network, so the width is polled; a view still
        // without an image just keeps the wait going.
        ASSERT_TRUE(rltest::runUntil([&] {
            auto shown = screen->avatarView->image();
            return shown && shown->pixelWidth() == c.width;
        }));
        if (!c.url) {
            // Equal width doesn't prove it is the same picture, so the placeholder is compared
            // pixel by pixel as well.
            EXPECT_EQ(screen->avatarView->image()->rgba(), placeholder->rgba());
        }
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(0.5);
    }
}

// Each row leads to its screen (the browser and the conversation by name).
TEST_F(SettingsScreen, EachRowOpensItsScreen) {
    // Pairs an index into the screen's rows with the class expected on top after the tap.
    const struct {
        size_t row;
        const char* screen;
    } cases[] = {{0, "OstraUploadAvatar"},
                 {1, "RLSettingsPasswordViewController"},
                 {2, "RLSettingsUsernameViewController"},
                 {3, "OstraNotificationManageViewController"},
                 {4, "OstraSNSSettingViewController"},
                 {5, "RecordingScreen"},
                 {7, "OstraFeatureTravelAppViewController"},
                 {8, "OstraAboutUs"},
                 {10, "RLPlaceholderViewController"}};
    // In place before the first tap, so that a screen which asks the server while opening gets an
    // answer.
    api.on("GET", "/accounts/change_password/", ApiFixture::Reply::json({{"has_usable_password", true}}));
    api.on("GET", "/accounts/push_notifications/", ApiFixture::Reply::json(Json::object()));
    api.on("GET", "/accounts/check_sync/", ApiFixture::Reply::json(Json::object()));
    auto screen = open();
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        if (std::string(c.screen) == "OstraFeatureTravelAppViewController") continue;  // the web engine's test program
        tapRow(screen->rows[c.row]);
        auto shown = top();
        // If the tap opened nothing, the settings screen itself would still be on top.
        ASSERT_NE(shown, screen);
        if (std::string(c.screen) == "RecordingScreen") {
            auto browser = std::dynamic_pointer_cast<RecordingScreen>(shown);
            ASSERT_TRUE(browser);
            // The class name alone doesn't tell where the browser was sent, so the recorded
            // address is checked too.
            EXPECT_EQ(browser->url, api.baseUrl() + "/orders/");
        } else if (std::string(c.screen) == "RLPlaceholderViewController") {
            // A placeholder screen has no class of its own to check; its title shows that the
            // feedback row opened it.
            EXPECT_EQ(shown->title(), core::localized("PROFILE_FEEDBACK"));
        } else {
            EXPECT_EQ(shown->className(), c.screen);
        }
        (void)nav->popToViewController(screen, false);
        rltest::advance(0.5);
    }
    // Eight rows were tapped, but only the first three leave an event of this name, in the order
    // of the taps. The count is fatal because the labels are read by index.
    const auto events = outside::Analytics::events(RLSettingsViewController::kAnalyticsTap);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].label.value_or(""), "更改头像");
    EXPECT_EQ(events[1].label.value_or(""), "更改密码");
    EXPECT_EQ(events[2].label.value_or(""), "更改用户名");
}

TEST_F(SettingsScreen, TheOrderBadgeShowsUntilTheOrderCentreIsOpenedAlsoAcrossLaunches) {
    auto screen = open();
    ASSERT_TRUE(screen);
    // Nothing has been stored yet, and a row without a stored visit shows its badge.
    EXPECT_TRUE(badgeShown(screen));
    tapRow(screen->orderCenterButton);
    (void)nav->popToViewController(screen, false);
    rltest::advance(0.5);
    // The screen that was open all along must drop its badge on return, not just a newly made one.
    EXPECT_FALSE(badgeShown(screen));
    // The visit is on disk, so a later launch reads it.
    ASSERT_TRUE(core::UserDefaults::standardUserDefaults()->synchronize().ok());
    std::ifstream file(home.root() / "Library/Preferences/roamlight.json");
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of a string.
    const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("kSettingsButtonNewBadge"), std::string::npos);
    EXPECT_NE(stored.find("kSettingsButtonOrderCenter"), std::string::npos);
    (void)nav->popToRootViewControllerAnimated(false);
    rltest::advance(0.5);
    // A new screen object can't know of the visit from its own fields; it has to come from the
    // stored defaults.
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_FALSE(badgeShown(again));
    EXPECT_FALSE(RLSettingsViewController::shouldShowNewBadgeWithName(RLSettingsViewController::kOrderCenterRow));
    // Visits are kept by row name, so a name never opened still gets the badge.
    EXPECT_TRUE(RLSettingsViewController::shouldShowNewBadgeWithName("another"));
}

TEST_F(SettingsScreen, CancellingEitherQuestionChangesNothing) {
    writeBytes(imageFolder() / "kept", 2048);
    auto screen = open();
    ASSERT_TRUE(screen);
    // Waits for the first measurement, so that a late result can't be mistaken for a change made
    // by cancelling.
    ASSERT_TRUE(rltest::runUntil([&] { return infoText(screen) == "2.0 K"; }));
    const size_t toasts = toastCount();
    tapRow(screen->cacheButton);
    ASSERT_TRUE(answerAlert(false));
    tapSignOut(screen);
    ASSERT_TRUE(answerAlert(false));
    // Runs whatever is still queued, so a clear or sign-out started by mistake would show in the
    // checks below.
    rltest::drain();
    EXPECT_TRUE(std::filesystem::exists(imageFolder() / "kept"));
    EXPECT_EQ(infoText(screen), "2.0 K");
    EXPECT_EQ(toastCount(), toasts);
    // Compares pointers: the user must be the same object, neither dropped nor replaced.
    EXPECT_EQ(OstraModel::sharedInstance()->currentUserInfo(), me);
}

TEST_F(SettingsScreen, ClearingEmptiesTheCachesAndLeavesTheSizeEmpty) {
    writeBytes(imageFolder() / "old", 4096);
    auto cache = XJImageCache::sharedImageCache();
    // The last argument keeps this picture out of the disk folder, so it doesn't add to the size
    // expected below.
    cache->storeImage(std::make_shared<gfx::Image>(4, 4), "memory-key", false);
    const auto permanent = http::DownloadCache::sharedCache()->permanentFolder();
    // These bytes must be cleared but not counted: 4096 + 100 would read "4.1 K", while the row is
    // expected to say "4.0 K".
    writeBytes(permanent / "answer", 100);
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return infoText(screen) == "4.0 K"; }));
    tapRow(screen->cacheButton);
    ASSERT_TRUE(answerAlert(true));
    // The clear ends after the alert has closed, and its toast is the sign that the folders can be
    // checked.
    ASSERT_TRUE(rltest::runUntil([&] { return lastToast() == core::localized("CLEAR_CACHE_SUCCESS"); }));
    // The row goes blank and is not measured again, which would give "0 B".
    EXPECT_EQ(infoText(screen), "");
    EXPECT_FALSE(std::filesystem::exists(imageFolder() / "old"));
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey("memory-key"));
    EXPECT_FALSE(std::filesystem::exists(permanent / "answer"));
    EXPECT_EQ(outside::Analytics::events("清除缓存").size(), 1u);
    // A measurement that ends after a clear began shows nothing.
    screen->calculateCacheSize();
    rltest::drain();
    rltest::advance(1);
    EXPECT_NE(infoText(screen), "0 B");
}

TEST_F(SettingsScreen, ConfirmingTheSignOutSignsOut) {
    auto screen = open();
    ASSERT_TRUE(screen);
    tapSignOut(screen);
    ASSERT_TRUE(answerAlert(true));
    // The half second that answerAlert lets pass is enough; signing out waits for no server
    // answer.
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo());
}

// The hub's alert stands for the answer: no alert, the toast; an alert, nothing more.
TEST_F(SettingsScreen, TheVersionCheckToastsOnlyWhenTheHubShowsNoAlert) {
    auto screen = open();
    ASSERT_TRUE(screen);
    for (bool newer : {false, true}) {
        SCOPED_TRACE(newer);
        // Registered anew each round: a duration of 0 brings no alert, while 24 with a prompt
        // does.
        api.on("GET", "/check_version/",
               ApiFixture::Reply::json(newer ? Json{{"duration", 24}, {"prompt", "A newer one."}} : Json{{"duration", 0}}));
        // Taken in each round, because the first round's toast stays in the history.
        const size_t toasts = toastCount(), alerts = alertCount();
        screen->doCheckUpdate();
        // Waits for either outcome, so the wrong one also ends the wait and is reported by the
        // checks below.
        ASSERT_TRUE(rltest::runUntil([&] { return toastCount() > toasts || alertCount() > alerts; }));
        rltest::drain();
        if (newer) {
            EXPECT_EQ(toastCount(), toasts);
            EXPECT_GT(alertCount(), alerts);
        } else {
            EXPECT_EQ(lastToast(), core::localized("PROFILE_NO_NEED_UPDATE"));
            EXPECT_EQ(alertCount(), alerts);
        }
    }
}

// ---- The older list and the about screen ----

TEST_F(SettingsScreen, TheOlderListUsesBoldRowsByLanguage) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        const bool chinese = std::string(language) == "zh-Hans";
        OstraModel::sharedInstance()->chinese = chinese;
        auto list = OstraMinePageMoreController::initWithDefaultView();
        push(list);
        renderWindow(std::string("settings_more_") + language + ".png");
        EXPECT_EQ(list->accountSetting->text(), core::localized("PROFILE_SETTING"));
        for (const auto& label : list->rowLabels()) {
            ASSERT_TRUE(label);
            EXPECT_DOUBLE_EQ(label->font()->pointSize(), chinese ? 18 : 14);
            EXPECT_TRUE(label->font()->isBold());
            // In Chinese the labels start at the top of their row; the smaller English text starts
            // kEnglishRowDrop lower.
            EXPECT_DOUBLE_EQ(label->frame().y(), chinese ? 0 : OstraMinePageMoreController::kEnglishRowDrop);
        }
        EXPECT_EQ(list->orderLabel->text(), core::localized("PROFILE_PUSH_ORDERCENTER"));
        EXPECT_EQ(list->logoutButton->titleForState(ui::ControlStateNormal).value_or(""),
                  core::localized("PROFILE_LOGOUT"));
        // The scrolling area is exactly as high as the content view, with no blank stretch below
        // it and nothing cut off.
        EXPECT_DOUBLE_EQ(list->sv->contentSize().height, list->content->frame().height());
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(0.5);
    }
}

TEST_F(SettingsScreen, TheOlderListClearsWithoutTheSizeRow) {
    writeBytes(imageFolder() / "old", 10);
    auto list = OstraMinePageMoreController::initWithDefaultView();
    // This list has no size to wait for, so the clear can be started as soon as the push is over.
    push(list);
    // The row the label names takes the finger (the label itself takes none).
    ASSERT_TRUE(ui::sim::tap(list->clearCache->superview()));
    ASSERT_TRUE(answerAlert(true));
    ASSERT_TRUE(rltest::runUntil([&] { return lastToast() == core::localized("CLEAR_CACHE_SUCCESS"); }));
    EXPECT_FALSE(std::filesystem::exists(imageFolder() / "old"));
}

TEST_F(SettingsScreen, TheAboutScreenShowsTheShortVersion) {
    auto about = OstraAboutUs::initWithDefaultView();
    push(about);
    renderWindow("settings_about.png");
    // Checked on its own first, so a failure tells a wrong bundle version from a wrongly composed
    // label.
    EXPECT_EQ(core::Bundle::shortVersion(), "3.1");
    EXPECT_EQ(about->label->text(), "V 3.1");
    EXPECT_DOUBLE_EQ(about->label->font()->pointSize(), 11);
    EXPECT_EQ(about->ostraTitle(), core::localized("PROFILE_ABOUT_US"));
}

}  // namespace
