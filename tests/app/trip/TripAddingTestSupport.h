#pragma once
// A stand-in for the current-trip editor as the adding flow sees it: a plain
// older screen that records what the flow asks of it.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/model/OstraTrip.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/RLPhoneTripEditAdding.h"

namespace addingtest {

class HostScreen : public OstraViewControllerBase, public RLPhoneTripEditAddingHost {
public:
    std::shared_ptr<OstraTrip> trip;
    std::vector<std::string> overlays;
    int hides = 0, reloads = 0;
    std::vector<std::shared_ptr<OstraWaypoint>> scrolled;
    std::vector<std::pair<int, Json>> events;
    // Runs after each scroll is recorded (a test acting at an exact step).
    std::function<void()> onScrolled;

    std::string className() const override { return "HostScreen"; }
    bool isModelLoaded() override { return true; }
    std::shared_ptr<OstraViewControllerBase> addingViewController() override { return sharedAs<HostScreen>(); }
    std::shared_ptr<OstraTrip> addingTrip() override { return trip; }
    void addingShowOverlay(const std::string& text) override { overlays.push_back(text); }
    void addingHideOverlay() override { ++hides; }
    void addingReload() override { ++reloads; }
    void addingScrollToWaypoint(const std::shared_ptr<OstraWaypoint>& w) override {
        scrolled.push_back(w);
        if (onScrolled) onScrolled();
    }
    void addingTrackEvent(int code, const Json& parameters) override { events.emplace_back(code, parameters); }
};

}  // namespace addingtest
