/*
 * Gives tests a view controller that appends its name and a short event word to a log for each
 * callback it overrides. Controllers handed the same shared log interleave their lines in call
 * order, so a single vector comparison can check the order across several of them. appearances()
 * then narrows such a log to the appearance entries.
 */
#pragma once
// Controllers that write their life cycle into a shared log, for tests that
// check the order of appearance callbacks.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace uitest {

using Log = std::vector<std::string>;

class LoggingController : public ui::ViewController {
public:
    // The callbacks dereference the log without a check, so it must not be null.
    LoggingController(std::string name, std::shared_ptr<Log> log) : name(std::move(name)), log(std::move(log)) {}
    static std::shared_ptr<LoggingController> make(const std::string& name, const std::shared_ptr<Log>& log) {
        return std::make_shared<LoggingController>(name, log);
    }
    std::string className() const override { return "LoggingController"; }
    void viewDidLoad() override { log->push_back(name + " load"); }
    void viewWillAppear(bool) override { log->push_back(name + " willAppear"); }
    void viewDidAppear(bool) override { log->push_back(name + " didAppear"); }
    void viewWillDisappear(bool) override { log->push_back(name + " willDisappear"); }
    void viewDidDisappear(bool) override { log->push_back(name + " didDisappear"); }
    void willMoveToParentViewController(const std::shared_ptr<ui::ViewController>& p) override {
        // A null parent means the controller is leaving its container, hence the separate "nil"
        // entry.
        log->push_back(name + (p ? " willMove" : " willMove nil"));
    }
    void didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& p) override {
        log->push_back(name + (p ? " didMove" : " didMove nil"));
    }
    void didReceiveMemoryWarning() override { log->push_back(name + " memoryWarning"); }

    std::string name;
    std::shared_ptr<Log> log;
};

// Only the entries that mention appearance (will/did appear/disappear).
inline Log appearances(const Log& log) {
    // "ppear" is the part that "Appear" and "Disappear" share whatever the case of the first
    // letter; a controller name containing it would let its other entries through too.
    Log out;
    for (auto& e : log)
        if (e.find("ppear") != std::string::npos) out.push_back(e);
    return out;
}

}  // namespace uitest
