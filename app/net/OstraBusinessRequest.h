#pragma once
// A small fire-and-forget server action started from a screen, a cell or a
// model method. It registers with the shared OstraBusinessAccessor, which
// keeps it alive until its first callback and runs it on the shared
// executor. Callers may create it, start it and drop their reference.
//
// Make requests with OstraBusinessRequest::create<T>(...) (the documented
// `init`: it sets the holder and registers). A request reused after its first
// callback is no longer registered: its owner keeps it, and stops it by
// letting go (the destructor stops it).
//
// Each request callback runs the subclass hook, then leaves the registry.
// Main loop only.
#include <memory>
#include <optional>
#include <string_view>

#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Url.h"

class OstraBusinessAccessor;
class OstraHTTPAccessor;

class OstraBusinessRequest : public OstraRequestDelegate, public std::enable_shared_from_this<OstraBusinessRequest> {
public:
    OstraBusinessRequest() = default;
    // Stops the request in flight (its delegate, already gone or going, is
    // not told: the request's delegate link is dead by then).
    ~OstraBusinessRequest() override;
    OstraBusinessRequest(const OstraBusinessRequest&) = delete;
    OstraBusinessRequest& operator=(const OstraBusinessRequest&) = delete;

    template <typename T, typename... Args>
    static std::shared_ptr<T> create(Args&&... args) {
        auto request = std::make_shared<T>(std::forward<Args>(args)...);
        request->init();
        return request;
    }
    // Sets the holder to the shared registry and registers there.
    void init();

    // The registry's shared executor; nullptr without a holder.
    std::shared_ptr<OstraHTTPAccessor> httpAccessor() const;
    // Drops the previous request and makes, keeps and returns a new JSON
    // request for `url` with this object as its delegate.
    std::shared_ptr<OstraJsonRequest> requestWithUrl(std::optional<core::Url> url);
    std::shared_ptr<OstraJsonRequest> requestWithPath(std::string_view path);
    // Starts ostraRequest on the shared executor (no tag).
    void startRequest();
    // Cancels ostraRequest on the shared executor; its cancel path runs now.
    void stop();
    // Whether `object` is this request's delegate (as remembered by the
    // subclass's setDelegate); false when it has none.
    bool delegateEqualsTo(const void* object) const { return isDelegateAddress(object); }

    std::weak_ptr<OstraBusinessAccessor> holder;
    std::shared_ptr<OstraJsonRequest> ostraRequest;

    // OstraRequestDelegate
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

protected:
    // Hooks for subclasses; empty in the base.
    virtual void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                                    std::shared_ptr<OstraJsonResponse> response);
    virtual void failWithRequest(std::shared_ptr<OstraJsonRequest> request);
    virtual void cancelWithRequest(std::shared_ptr<OstraJsonRequest> request);

    // Remembers the delegate's addresses (the object's own and its delegate
    // part), so delegateEqualsTo still answers once the delegate is being
    // destroyed and its weak reference no longer locks.
    template <typename D>
    void rememberDelegate(const std::shared_ptr<D>& d) {
        delegateAddress_ = static_cast<const void*>(d.get());
        delegateObjectAddress_ = d ? dynamic_cast<const void*>(d.get()) : nullptr;
    }
    bool isDelegateAddress(const void* object) const {
        return object && (object == delegateAddress_ || object == delegateObjectAddress_);
    }

private:
    const void* delegateAddress_ = nullptr;
    const void* delegateObjectAddress_ = nullptr;
    void leaveHolder();
};
