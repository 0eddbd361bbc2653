// The splash ad: fetched for the next launch, shown over the launch image at
// launch, and its link opened when tapped.
#include <string>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraCustomTabbar.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ShellHooks.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/ImageDownloader.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// Keeps one splash picture between launches, as a file in the documents folder and a few user
// defaults. fetchSplashImage stores the ad's fields and then loads its picture; only when that is
// on disk is its URL recorded as saved, and showSplashImage goes ahead only while the two URLs
// agree. On screen, the fade-in, the hold and the fade-out follow one another through weak
// references, and a tap in between goes to jumpHandler. The container and the button are siblings
// in the window, so both must be removed.
constexpr const char* kSplashLog = "OstraServices";

core::fs::path splashPhotoPath() { return core::AppHome::documents() / OstraServices::kSplashPhotoFile; }

std::shared_ptr<ui::Window> mainWindow() {
    auto app = ui::Application::sharedApplication();
    auto delegate = app->delegate();
    return delegate ? delegate->window() : nullptr;
}

// Stores a text field of the answer under `key`; a missing or null value removes it.
void storeOrRemove(core::UserDefaults& defaults, const Json& answer, const char* field, const char* key) {
    const Json* value = core::field(answer, field);
    if (core::isMissing(value))
        defaults.removeObjectForKey(key);
    else
        defaults.setObject(*value, key);
}

}  // namespace

void OstraServices::fetchSplashImage() {
    RL_ASSERT_MAIN_THREAD();
    const auto screen = core::Device::screenSize();
    const double scale = core::Device::screenScale();
    // In pixels, with fractions cut off: a screen of 320 by 568 points at scale 2 asks for
    // "640x1136".
    const std::string size =
        core::format("%dx%d", static_cast<int>(screen.width * scale), static_cast<int>(screen.height * scale));
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("splash_screen/?size=" + size));
    // A newer fetch cancels an older one still under way: only the latest answer may set the ad.
    request->tag = kTagSplash;
    request->setSucceedBlock([](std::shared_ptr<OstraJsonResponse> response) {
        const Json* answer = response ? response->responseJSON() : nullptr;
        if (!answer || !answer->is_object()) return;
        auto defaults = core::UserDefaults::standardUserDefaults();
        storeOrRemove(*defaults, *answer, "photo", kSplashPhotoURLKey);
        storeOrRemove(*defaults, *answer, "time", kSplashPhotoTimeKey);
        // An ad without a link or name must not open or report the last one's.
        storeOrRemove(*defaults, *answer, "url", kSplashJumpToKey);
        storeOrRemove(*defaults, *answer, "name", kSplashAdNameKey);
        defaults->synchronizeOrLog();
        auto photo = defaults->stringForKey(kSplashPhotoURLKey);
        // Nothing to load when the ad has no picture or its picture is already on disk. From here
        // until the download ends the two URLs differ, so the old picture is not shown with the
        // new ad's link.
        if (!photo || photo->empty() || photo == defaults->stringForKey(kSavedSplashPhotoURLKey)) return;
        const std::string url = *photo;
        http::ImageDownloader::shared()->download(
            url, 0, nullptr,
            [url](http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
                // Each early return below leaves the saved URL unchanged, so the next fetch tries
                // the download again.
                if (!image) {
                    core::logInfo(kSplashLog, "the splash picture did not come: " + (error ? error->message : url));
                    return;
                }
                auto png = image->pngData();
                if (!png.ok()) {
                    core::logWarning(kSplashLog, "the splash picture could not be made PNG: " + png.error().message);
                    return;
                }
                if (auto written = core::writeAtomically(splashPhotoPath(), *png); !written.ok()) {
                    core::logWarning(kSplashLog, "the splash picture was not saved: " + written.error().message);
                    return;
                }
                // Only now does the stored key name a picture that is on disk.
                auto defaults = core::UserDefaults::standardUserDefaults();
                // The URL asked for, not the one stored by now: if a later answer has changed the
                // ad, the two keys still differ and this picture is not shown.
                defaults->setObject(url, kSavedSplashPhotoURLKey);
                defaults->synchronizeOrLog();
            });
    });
    start(request);
}

void OstraServices::showSplashImage() {
    RL_ASSERT_MAIN_THREAD();
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto photo = defaults->stringForKey(kSplashPhotoURLKey);
    auto saved = defaults->stringForKey(kSavedSplashPhotoURLKey);
    if (!photo || photo->empty() || !saved || *saved != *photo) return;
    outside::Analytics::event("闪屏曝光次数");
    auto picture = gfx::Image::load(splashPhotoPath());
    if (!picture.ok()) {
        core::logWarning(kSplashLog, "the stored splash picture cannot be read: " + picture.error().message);
        return;
    }
    auto window = mainWindow();
    if (!window) return;

    const auto screen = core::Device::screenSize();
    const ui::Rect bounds(0, 0, screen.width, screen.height);
    auto container = ui::View::create(bounds);
    // Lifts the splash above the window's ordinary views; the button needs 1001 to lie over its
    // sibling and get the tap.
    container->layer()->zPosition = 1000;
    container->tag = kSplashContainerTag;
    auto launchImage = ui::ImageView::create(bounds);
    // The launch image lies under the ad, so the screen seems unchanged until the ad fades in over
    // it.
    launchImage->setImage(NoCache::imageNamedWithoutCache("Default.png"));
    auto ad = ui::ImageView::create(bounds);
    ad->setImage(std::make_shared<const gfx::Image>(std::move(*picture)));
    ad->setContentMode(gfx::ContentMode::ScaleAspectFill);
    ad->setAlpha(0);
    container->addSubview(launchImage);
    container->addSubview(ad);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(ad->frame());
    button->layer()->zPosition = 1001;
    button->tag = kSplashButtonTag;
    button->adjustsImageWhenHighlighted = false;
    button->accessibilityLabel = "splash";
    button->addTarget(shared_from_this(), &OstraServices::jumpHandler, ui::ControlEventTouchUpInside);
    window->addSubview(container);
    window->addSubview(button);
    // Weak members: the window owns the views, and they go once it lets them go. hideSplash finds
    // them by tag instead.
    splashContainer_ = container;
    splashButton_ = button;
    splashLaunchImage_ = launchImage;

    std::weak_ptr<OstraServices> weak = weak_from_this();
    ui::View::animate(
        1.0, [ad] { ad->setAlpha(1); },
        [weak](bool finished) {
            if (auto self = weak.lock()) self->splashFadeInEnded(finished);
        });
}

void OstraServices::splashFadeInEnded(bool finished) {
    if (auto launchImage = splashLaunchImage_.lock()) launchImage->removeFromSuperview();
    auto container = splashContainer_.lock();
    auto button = splashButton_.lock();
    // An interrupted fade-in takes the splash down at once; the posted block below then finds no
    // superview and stops.
    if (!finished) {
        if (container) container->removeFromSuperview();
        if (button) button->removeFromSuperview();
    }
    // The stored time is in milliseconds: 3000 holds the ad for 3 seconds. A negative value is
    // raised to 0 below.
    const double hold = core::UserDefaults::standardUserDefaults()->doubleForKey(kSplashPhotoTimeKey) / 1000.0;
    std::weak_ptr<ui::View> weakContainer = container;
    std::weak_ptr<ui::Button> weakButton = button;
    core::RunLoop::main().postAfter(std::max(0.0, hold), [weakContainer, weakButton] {
        auto container = weakContainer.lock();
        // A tap may have removed the splash during the hold.
        if (!container || !container->superview()) return;
        ui::View::animate(
            1.0, 0, ui::AnimationOptionAllowUserInteraction | ui::AnimationOptionLayoutSubviews,
            [container] { container->setAlpha(0); },
            [weakContainer, weakButton](bool done) {
                // Not done means that something cut the fade short, such as hideSplash, whose own
                // completion removes both views.
                if (!done) return;
                if (auto c = weakContainer.lock()) c->removeFromSuperview();
                if (auto b = weakButton.lock()) b->removeFromSuperview();
            });
    });
}

void OstraServices::hideSplash(double duration) {
    auto window = mainWindow();
    if (!window) return;
    auto container = window->viewWithTag(kSplashContainerTag);
    auto button = window->viewWithTag(kSplashButtonTag);
    // The button can be left without its container, and would go on catching taps unseen.
    if (!container) {
        if (button) button->removeFromSuperview();
        return;
    }
    // Starts from the alpha a running fade has reached, so the ad does not jump back to full. The
    // completion holds both views and ignores its flag, so they go even if this animation is cut
    // short.
    ui::View::animate(
        duration, 0, ui::AnimationOptionBeginFromCurrentState, [container] { container->setAlpha(0); },
        [container, button](bool) {
            container->removeFromSuperview();
            if (button) button->removeFromSuperview();
        });
}

void OstraServices::jumpHandler(const std::shared_ptr<ui::Button>& sender) {
    RL_ASSERT_MAIN_THREAD();
    // A second tap during the short fade would open the link twice.
    if (sender) sender->userInteractionEnabled = false;
    hideSplash(0.1);
    auto defaults = core::UserDefaults::standardUserDefaults();
    const std::string link = defaults->stringForKey(kSplashJumpToKey).value_or("");
    // The splash is already being hidden, so a tap on an ad without a link just dismisses it.
    if (link.empty()) return;
    outside::Analytics::event("闪屏点击次数", defaults->stringForKey(kSplashAdNameKey).value_or(""),
                              Json{{"url", link}});
    if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0) {
        ShellHooks::shared().openWebPage(link);
        return;
    }
    // rfind with position 0 is a test of the prefix; a link of any other kind does nothing more
    // than close the splash.
    if (link.rfind("roamlight://main", 0) != 0) return;
    const auto tab = Ostra::getValueStringFromUrl(link, "tab");
    const int index = tab == std::optional<std::string>("vacation") ? 4 : 0;
    auto nav = OstraModel::sharedInstance()->rootNavigationController;
    if (!nav || nav->viewControllers().empty()) return;
    // The tab bar belongs to the first controller of the stack; if that is of another class,
    // nothing is selected.
    auto root = std::dynamic_pointer_cast<RootViewController>(nav->viewControllers().front());
    if (root && root->bar) (void)root->bar->setSelectedIndex(index, false);
}
