/*
 * Setting nil erases the entry, so a lookup cannot tell a forgotten key from one never set: both
 * give nil.
 */
#include "app/shell/RLContext.h"
#include "platform/core/ThreadCheck.h"

void RLContext::setObejct(ui::Value object, int32_t key) {
    RL_ASSERT_MAIN_THREAD();
    if (object.isNil()) {
        dic.erase(key);
        return;
    }
    dic[key] = std::move(object);
}

ui::Value RLContext::get(int32_t key) const {
    RL_ASSERT_MAIN_THREAD();
    auto it = dic.find(key);
    return it == dic.end() ? ui::Value() : it->second;
}
