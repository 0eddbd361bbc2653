#pragma once
// The registry of one-shot business requests: it keeps every request alive
// from its creation to its first callback, runs all of them on one shared
// executor, and stops the requests of a delegate that goes away (a screen or
// cell calls removeDelegate from its tear-down, before it lets go of
// anything). One shared instance, made on first use (thread-safe), living
// for the process (forgotten with the process state in tests).
// Main loop only, except sharedInstance.
#include <memory>
#include <vector>

class OstraBusinessRequest;
class OstraHTTPAccessor;

class OstraBusinessAccessor {
public:
    OstraBusinessAccessor();

    static std::shared_ptr<OstraBusinessAccessor> sharedInstance();

    // Appends the request to the list.
    void businessRequestCreated(std::shared_ptr<OstraBusinessRequest> request);
    // Removes the request; its memory goes when its last other owner lets go
    // (never in the middle of this call: the list's reference is dropped on
    // the next turn of the main loop).
    void businessRequestComplete(const std::shared_ptr<OstraBusinessRequest>& request);
    // Stops every live request whose delegate is `delegate` (an object's
    // address): each tells its delegate it ended without success during this
    // call, and leaves the registry.
    void removeDelegate(const void* delegate);

    // The executor shared by all business requests.
    const std::shared_ptr<OstraHTTPAccessor>& httpAccessor() const { return httpAccessor_; }
    const std::vector<std::shared_ptr<OstraBusinessRequest>>& requests() const { return requests_; }

private:
    std::vector<std::shared_ptr<OstraBusinessRequest>> requests_;
    std::shared_ptr<OstraHTTPAccessor> httpAccessor_;
};
