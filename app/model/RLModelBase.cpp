/*
 * Keeps a model's request accessor in a slot that stays empty until accessor() is first called.
 */
#include "app/model/RLModelBase.h"

#include "platform/core/ThreadCheck.h"

RLRequestOwner::~RLRequestOwner() {
    // Others may share the accessor, so dropping our pointer alone might not end its requests;
    // they are cleared first.
    if (accessor_ && *accessor_) (*accessor_)->clearAllRequests();
    accessor_.reset();
}

std::shared_ptr<OstraHTTPAccessor> RLRequestOwner::accessor() {
    RL_ASSERT_MAIN_THREAD();
    if (!accessor_ || !*accessor_) accessor_ = std::make_shared<OstraHTTPAccessor>();
    return *accessor_;
}

void RLRequestOwner::setAccessor(std::shared_ptr<OstraHTTPAccessor> accessor) {
    RL_ASSERT_MAIN_THREAD();
    // Null empties the slot, and the next accessor() call makes a new one.
    if (accessor)
        accessor_ = std::move(accessor);
    else
        accessor_.reset();
}

void RLRequestOwner::requestDidSucceed(std::shared_ptr<OstraRequest>, std::shared_ptr<OstraResponse>) {}

void RLRequestOwner::requestDidFail(std::shared_ptr<OstraRequest>, const core::Error*, std::shared_ptr<OstraResponse>) {}

void RLRequestOwner::requestDidCancel(std::shared_ptr<OstraRequest>) {}
