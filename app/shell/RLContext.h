#pragma once
// A small store of values under integer keys. Every older screen is made
// with one (OstraViewControllerBase::context), and a screen that opens
// another may hand its context on, so values travel along a chain of
// screens. Keys in use: 0 the waypoint's date handed to the place search
// (read by the hotel screens as the check-in date), 1 the photo-to-place
// binding's result.
//
// Lives as long as the screens that share it. Main thread only.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/ui/ClassRegistry.h"

class RLContext {
public:
    static std::shared_ptr<RLContext> create() { return std::make_shared<RLContext>(); }

    // Stores `object` under `key`, replacing what was there (a nil value
    // forgets the key).
    void setObejct(ui::Value object, int32_t key);
    // The value under `key`; nil when none was set.
    ui::Value get(int32_t key) const;

private:
    std::map<int32_t, ui::Value> dic;
};
