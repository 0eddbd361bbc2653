/*
 * Holds the actions and small helpers behind the settings rows. The cache functions hop between
 * the global queue and the main loop, each step queueing the next, and report through a callback
 * at the end. The two questions act only on the confirming button, and the rating and feedback
 * actions each log an analytics event carrying the current user's id and name.
 */
#include "app/account/SettingsSupport.h"

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/http/DownloadCache.h"
#include "platform/outside/Analytics.h"
#include "app/category/UIFont+Gotham.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"

namespace account {

std::string fileSizeString(uint64_t bytes) {
    const double n = static_cast<double>(bytes);
    // The larger unit is tested first and the value is rounded only when printed: 1536 gives "1.5
    // K", 1048576 gives "1.0 M", and 1048575, one byte short, still prints as "1024.0 K".
    if (bytes >= 1048576) return core::format("%.1f M", n / 1024 / 1024);
    if (bytes >= 1024) return core::format("%.1f K", n / 1024);
    return core::format("%.0f B", n);
}

void calculateCacheSize(std::function<void(uint64_t bytes)> done) {
    // The callback is moved through both blocks, which is why the outer one is mutable. It is
    // called without a test, so it must not be empty.
    core::dispatchGlobal([done = std::move(done)]() mutable {
        const uint64_t total = XJImageCache::sharedImageCache()->getSize();
        core::dispatchMain([done = std::move(done), total] { done(total); });
    });
}

void clearCaches(ClearImageViewCache imageViews, std::function<void()> done) {
    // Each stage is queued from inside the one before it, which fixes the order across the two
    // queues. Queueing them side by side would let `done` run before the clearing has finished.
    core::dispatchGlobal([imageViews, done = std::move(done)]() mutable {
        auto images = XJImageCache::sharedImageCache();
        images->clearMemory();
        (void)images->syncClearDisk();  // false only when the folder was already empty
        // The local store is the main loop's.
        core::dispatchMain([imageViews, done = std::move(done)]() mutable {
            // Without a local store this stage is skipped, and a failure is only logged; in both
            // cases the later stages still run.
            if (auto store = OstraModel::sharedInstance()->localCache)
                core::logIfFailed(store->clearUsersNonCurrentTrips(), "settings", "clearing other trips");
            // Back to the global queue, so the download cache's work does not hold up the main
            // loop.
            core::dispatchGlobal([imageViews, done = std::move(done)]() mutable {
                http::DownloadCache::sharedCache()->clearCachedResponsesForStoragePolicy(
                    http::CacheStoragePolicy::kCachePermanently);
                if (imageViews == ClearImageViewCache::Yes) ZQNetworking::clearCachedImages();
                core::dispatchMain(std::move(done));
            });
        });
    });
}

std::string ordersURL() { return core::format("%@/orders/", ostraWebBase()); }

namespace {

Json userParameters() {
    // With no current user the event still carries both keys, with id 0 and an empty name.
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    return Json{{"user_id", user ? user->userId : 0}, {"user_name", user ? user->userName : std::string()}};
}

}  // namespace

void rateTheApp() {
    auto app = ui::Application::sharedApplication();
    // A failed opening is logged, but the analytics event below is sent either way.
    if (!app->openURL(kStorePageURL))
        core::logWarning("settings", std::string("cannot open ") + kStorePageURL);
    outside::Analytics::event("评价", userParameters());
}

void openFeedback() {
    // This user object is filled in locally with just an id and a name; nothing is fetched before
    // the screen opens.
    auto service = std::make_shared<OstraUserInfo>();
    service->userId = kServiceAccountUserId;
    service->userName = core::localized("APP_DISPLAY_NAME");
    auto screen = shell::screenOrPlaceholder("OstraUserFeedViewController",
                                             {{"user", ui::Value(service)}, {"privateMessageAsDefault", ui::Value(true)}},
                                             core::localized("PROFILE_FEEDBACK"));
    (void)shell::showOnVisibleStack(screen);  // logged when no stack shows
    outside::Analytics::event("进入反馈", userParameters());
}

void askToSignOut() {
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("LOGOUT_PROMPT"),
        [](int index, int firstOther) {
            // The alert reports the pressed button's index; only the first button after the
            // cancelling one signs out, and any other answer changes nothing.
            if (index == firstOther) OstraModel::sharedInstance()->userDidLogout();
        },
        nullptr);
}

void askToClearCache(std::function<void()> confirmed) {
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("CLEAR_CACHE_PROMPT"),
        [confirmed = std::move(confirmed)](int index, int firstOther) {
            // An empty callback is allowed here: confirming then just closes the question.
            if (index == firstOther && confirmed) confirmed();
        },
        nullptr);
}

std::shared_ptr<ui::TextField> makeSettingsField(double y, double width, const std::string& placeholderKey) {
    auto field = ui::TextField::create({0, y, width, 44});
    field->setBackgroundColor(gfx::Color::white());
    field->leftViewMode = ui::TextFieldViewMode::Always;
    // An empty view 15 points wide indents the text. The Always mode keeps the indent while the
    // user is typing, too.
    field->setLeftView(ui::View::create({0, 0, 15, 44}));
    // An empty key means no placeholder and skips the lookup.
    field->placeholder = placeholderKey.empty() ? std::string() : core::localized(placeholderKey);
    field->setFont(Gotham::gothamBookWithSize(14, false));
    field->autocapitalizationType = ui::TextAutocapitalizationType::None;
    field->autocorrectionType = ui::TextAutocorrectionType::No;
    return field;
}

}  // namespace account
