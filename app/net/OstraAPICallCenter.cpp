/*
 * Owns the running commands through list_, so they outlive the screens that made them. A command
 * enters through OstraAPICall::init and leaves through finish.
 */
#include "app/net/OstraAPICallCenter.h"

#include <algorithm>

#include "app/net/OstraAPICall.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"

std::shared_ptr<OstraAPICallCenter> OstraAPICallCenter::center() {
    static core::SharedInstance<OstraAPICallCenter> instance;
    return instance.get([] { return std::make_shared<OstraAPICallCenter>(); });
}

void OstraAPICallCenter::hold(std::shared_ptr<OstraAPICall> call) {
    // A second entry would outlive release, which removes one, and keep the command alive for
    // good.
    if (!call || isHolding(call.get())) return;
    list_.push_back(std::move(call));
}

void OstraAPICallCenter::release(const std::shared_ptr<OstraAPICall>& call) {
    auto it = std::find(list_.begin(), list_.end(), call);
    if (it == list_.end()) return;
    // Moved out before the erase, so that removing the entry cannot destroy the command.
    std::shared_ptr<OstraAPICall> kept = std::move(*it);
    list_.erase(it);
    // Freed on the next turn, never inside the finish that released it.
    core::dispatchMain([kept = std::move(kept)]() mutable { kept.reset(); });
}

bool OstraAPICallCenter::isHolding(const OstraAPICall* call) const {
    return std::any_of(list_.begin(), list_.end(), [&](const auto& c) { return c.get() == call; });
}
