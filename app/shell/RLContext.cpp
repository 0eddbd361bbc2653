#include "app/shell/RLContext.h"

void RLContext::setObejct(ui::Value object, int32_t key) {
    if (object.isNil()) {
        dic.erase(key);
        return;
    }
    dic[key] = std::move(object);
}

ui::Value RLContext::get(int32_t key) const {
    auto it = dic.find(key);
    return it == dic.end() ? ui::Value() : it->second;
}
