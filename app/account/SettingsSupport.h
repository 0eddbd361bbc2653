#pragma once
// What both settings lists share (the newer RLSettingsViewController and
// the older OstraMinePageMoreController): the cache size and its text, the
// cache clearing, the order centre's address, rating the app, the feedback
// conversation with the service account and the sign-out question.
//
// Main loop only, except where a function says it works in the background.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class TextField;
class ViewController;
}

namespace account {

// The service's own account, which feedback is written to (a deployment
// value; the stand-in web API seeds it as its moderator).
inline constexpr uint64_t kServiceAccountUserId = 10;
// The app's page in the store.
inline constexpr const char* kStorePageURL = "itms-apps://itunes.apple.com/app/id723958414";

// 1024-based, one decimal: "1.5 K", "1.0 M", "0 B"; the whole 64-bit count.
std::string fileSizeString(uint64_t bytes);

// The bytes of the shared image cache's folder, measured on the global
// queue; `done` runs on the main loop with the whole 64-bit count.
void calculateCacheSize(std::function<void(uint64_t bytes)> done);

// Whether the memory-aware image-view cache is emptied too (the newer list does).
enum class ClearImageViewCache { No, Yes };

// Clears, in order: the image cache's memory and (waiting) its folder, the
// local store's trips other than the current one, the download cache's
// permanent answers and, when asked, the image-view cache. The file work
// runs on the global queue, the local store's on the main loop; `done` runs
// on the main loop at the end.
void clearCaches(ClearImageViewCache imageViews, std::function<void()> done);

// "<web base>/orders/".
std::string ordersURL();

// Opens the store page, then the analytics event "评价" with the user's id and name.
void rateTheApp();

// The private-message conversation with the service account ("漫光旅行"
// in Chinese, else "Roamlight"), opened on its message tab on the visible
// stack; a placeholder while the conversation screen is not registered.
void openFeedback();

// The sign-out question ("LOGOUT_PROMPT"): the confirming button signs out.
void askToSignOut();
// The clear-cache question ("CLEAR_CACHE_PROMPT"): the confirming button runs `confirmed`.
void askToClearCache(std::function<void()> confirmed);

// A white input row of the password and user-name screens at `y`.
std::shared_ptr<ui::TextField> makeSettingsField(double y, double width, const std::string& placeholderKey);

}  // namespace account
