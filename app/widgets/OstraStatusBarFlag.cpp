/*
 * Both accessors ask holder first and turn to standIn when it gives null, so a read finds what was
 * last set as long as the delegate stays the same.
 */
#include "app/widgets/OstraStatusBarFlag.h"

#include "platform/core/ResettableValue.h"
#include "platform/ui/Application.h"

namespace OstraStatusBarFlag {

namespace {

OstraStatusBarFlagHolder* holder() {
    auto delegate = ui::Application::sharedApplication()->delegate();
    return dynamic_cast<OstraStatusBarFlagHolder*>(delegate.get());
}

core::ResettableValue<bool>& standIn() {
    // Never deleted, so it outlasts the destruction of other statics at exit.
    static auto& flag = *new core::ResettableValue<bool>(false);
    return flag;
}

}  // namespace

bool statusBarNeedsHidden() {
    if (auto* h = holder()) return h->statusBarNeedsHidden();
    return standIn().get();
}

void setStatusBarNeedsHidden(bool hidden) {
    if (auto* h = holder()) return h->setStatusBarNeedsHidden(hidden);
    standIn().set(hidden);
}

}  // namespace OstraStatusBarFlag
