#pragma once
// How the offline downloads report their running total to the app delegate
// (which shows it in the status-bar text window): reach it as the
// application's delegate, cast to this. Sizes and counts are 64-bit, so
// totals above 2 GiB stay right. Main loop only.
#include <cstdint>

class RLDownloadProgressProtocol {
public:
    virtual ~RLDownloadProgressProtocol() = default;
    // Trips downloaded so far of the total.
    virtual void setAccuProgressCount(int64_t done, int64_t total) = 0;
    // Route bytes received so far of the total.
    virtual void setAccuReceivedSize(int64_t received, int64_t total) = 0;
};
