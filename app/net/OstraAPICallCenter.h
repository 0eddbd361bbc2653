#pragma once
// Keeps every live background command alive: a command joins the list when
// it is made and leaves it when it finishes. One shared instance, made on
// first use (thread-safe) and forgotten with the process state.
// hold and release are for the main loop.
#include <memory>
#include <vector>

class OstraAPICall;

class OstraAPICallCenter {
public:
    static std::shared_ptr<OstraAPICallCenter> center();

    // Appends the command (a command already held is not added twice).
    void hold(std::shared_ptr<OstraAPICall> call);
    // Removes the command. The center's reference is handed to the main loop
    // and dropped on its next turn, so the code that called finish may still
    // use the command.
    void release(const std::shared_ptr<OstraAPICall>& call);
    bool isHolding(const OstraAPICall* call) const;

    // The live commands, oldest first.
    const std::vector<std::shared_ptr<OstraAPICall>>& list() const { return list_; }

private:
    std::vector<std::shared_ptr<OstraAPICall>> list_;
};
