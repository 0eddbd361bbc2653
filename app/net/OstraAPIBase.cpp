#include "app/net/OstraAPIBase.h"

#include <mutex>

#include "platform/core/Format.h"
#include "platform/core/Reset.h"

namespace {

struct BaseSlot {
    std::mutex mutex;
    std::string base = kOstraDefaultAPIBase;
};

BaseSlot& slot() {
    static BaseSlot* s = [] {
        auto* created = new BaseSlot;
        core::registerResetHook([created] {
            std::lock_guard lock(created->mutex);
            created->base = kOstraDefaultAPIBase;
        });
        return created;
    }();
    return *s;
}

}  // namespace

std::string ostraAPIBase() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    return s.base;
}

void setOstraAPIBase(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.base = std::move(base);
}

std::optional<core::Url> ostraAPIURL(std::string_view path) {
    return core::Url::fromString(core::format("%@/%@", ostraAPIBase(), std::string(path)));
}
