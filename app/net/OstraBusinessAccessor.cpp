/*
 * Keeps business requests alive while they run and supplies the executor they share. A request
 * registers itself from its init and reports back after its callback; removeDelegate ends early
 * those that belong to one receiver.
 */
#include "app/net/OstraBusinessAccessor.h"

#include <algorithm>

#include "app/net/OstraBusinessRequest.h"
#include "app/net/OstraHTTPAccessor.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/ThreadCheck.h"

OstraBusinessAccessor::OstraBusinessAccessor() : httpAccessor_(std::make_shared<OstraHTTPAccessor>()) {}

std::shared_ptr<OstraBusinessAccessor> OstraBusinessAccessor::sharedInstance() {
    static core::SharedInstance<OstraBusinessAccessor> instance;
    return instance.get([] { return std::make_shared<OstraBusinessAccessor>(); });
}

// Does not look for duplicates: OstraBusinessRequest::init guards against registering twice.
void OstraBusinessAccessor::businessRequestCreated(std::shared_ptr<OstraBusinessRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    if (!request) return;
    requests_.push_back(std::move(request));
}

void OstraBusinessAccessor::businessRequestComplete(const std::shared_ptr<OstraBusinessRequest>& request) {
    RL_ASSERT_MAIN_THREAD();
    auto it = std::find(requests_.begin(), requests_.end(), request);
    // A request that has already left is ignored, so a repeated completion does no harm.
    if (it == requests_.end()) return;
    std::shared_ptr<OstraBusinessRequest> kept = std::move(*it);
    requests_.erase(it);
    // The request is usually inside its own callback here: free it later.
    core::dispatchMain([kept = std::move(kept)]() mutable { kept.reset(); });
}

void OstraBusinessAccessor::removeDelegate(const void* delegate) {
    RL_ASSERT_MAIN_THREAD();
    if (!delegate) return;
    // Collected first: stopping a request takes it out of the list.
    std::vector<std::shared_ptr<OstraBusinessRequest>> matching;
    for (const auto& r : requests_)
        if (r->delegateEqualsTo(delegate)) matching.push_back(r);
    // The copies in matching keep the requests alive while stop runs their cancel hooks and
    // businessRequestComplete erases them from requests_.
    for (const auto& r : matching) r->stop();
}
