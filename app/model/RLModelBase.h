#pragma once
// Base of model objects that start their own requests on the older request
// stack (users, places, place sub-lists, nearby points of interest). It owns
// one accessor, made on first use, and clears that accessor's requests when
// the object goes away, so no answer reaches a released model.
//
// Threads: main loop only. Make objects with std::make_shared: requests and
// blocks hold the model through shared_from_this while they run.
#include <memory>

#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraRequestDelegate.h"
#include "platform/core/HeapOptional.h"

// The request half of a model: one accessor, made on first use, whose
// requests are cleared when the owner goes away. Sync items that start
// requests of their own (reviews) take it beside OstraSyncModel; the others
// (a trip's points, by the ten thousand) do without its 16 bytes.
class RLRequestOwner : public OstraRequestDelegate {
public:
    RLRequestOwner() = default;
    // Copies share nothing: a copy makes its own accessor when it needs one.
    RLRequestOwner(const RLRequestOwner&) : RLRequestOwner() {}
    RLRequestOwner& operator=(const RLRequestOwner&) { return *this; }
    // Clears every request of the accessor (no callbacks), then drops it.
    ~RLRequestOwner() override;

    // The executor of this object's requests; made on the first call.
    std::shared_ptr<OstraHTTPAccessor> accessor();
    void setAccessor(std::shared_ptr<OstraHTTPAccessor> accessor);

    // Request callbacks: the base does nothing. Subclasses that start
    // requests with themselves as delegate override them.
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

private:
    // On the heap: most models never make one.
    core::HeapOptional<std::shared_ptr<OstraHTTPAccessor>> accessor_;
};

class RLModelBase : public RLRequestOwner, public std::enable_shared_from_this<RLModelBase> {
protected:
    // shared_from_this() as the subclass's own type.
    template <typename T>
    std::shared_ptr<T> sharedAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};
