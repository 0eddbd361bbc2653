#pragma once
// What the offline downloads report to the views that show them and to the
// app delegate (which shows the running total in the status-bar text
// window; reach it as the application's delegate, cast to this). Every call
// is optional: the defaults do nothing. Sizes and counts are 64-bit, so
// totals above 2 GiB stay right. Main loop only.
#include <cstdint>
#include <optional>
#include <string>

class RLDownloadProgressProtocol {
public:
    virtual ~RLDownloadProgressProtocol() = default;
    // One route's bytes received of its total.
    virtual void setReceivedSize(int64_t received, int64_t total) { (void)received, (void)total; }
    // Route bytes received so far of the total, over every route.
    virtual void setAccuReceivedSize(int64_t received, int64_t total) { (void)received, (void)total; }
    // One route's share received, 0 to 1.
    virtual void setProgress(float progress) { (void)progress; }
    // One trip's photo being fetched of its photo count.
    virtual void setProgressCount(int64_t current, int64_t total) { (void)current, (void)total; }
    // The same summed over every trip.
    virtual void setAccuProgressCount(int64_t done, int64_t total) { (void)done, (void)total; }
    // The item's stored status changed (read it from the store).
    virtual void updateStatus() {}
    // The status-bar text (the app delegate).
    virtual void displayTextInStatusBar(const std::optional<std::string>& text) { (void)text; }
    virtual void hideTextInStatusBar() {}
};
