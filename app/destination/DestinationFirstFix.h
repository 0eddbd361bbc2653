#pragma once
// Waits for the shared location source's first answer on behalf of a list
// that filters by position: the first fix, converted to the offset datum,
// or the invalid coordinate when the source fails. The waiter leaves the
// source before it answers, answers once, and is dropped by its owner
// (dropping it early stops the wait). Main loop only.
#include <functional>
#include <memory>

#include "app/map/RoamlightLocationManager.h"
#include "platform/geo/Coordinate.h"

namespace destination {

class FirstFix : public RoamlightLocationManagerListener, public std::enable_shared_from_this<FirstFix> {
public:
    using Answer = std::function<void(geo::Coordinate)>;
    // Registers with the shared source; `answer` runs once.
    static std::shared_ptr<FirstFix> wait(Answer answer);
    ~FirstFix() override;
    void locationManager(RoamlightLocationManager& manager, const geo::Location& updateLocation) override;
    void locationManagerUpdateFailed(RoamlightLocationManager& manager) override;
    // It has answered (a fresh cached fix answers inside wait()).
    bool done() const { return done_; }

private:
    void finish(geo::Coordinate coord);
    Answer answer_;
    bool done_ = false;
};

// Runs the screen's `load` at once when its `coord` is valid; otherwise
// once the first fix (stored in `coord`) or its failure has come. `slot`
// holds the wait (a second ask while waiting adds nothing); the wait holds
// the screen weakly.
template <class Screen>
void loadAtPosition(const std::shared_ptr<Screen>& screen, geo::Coordinate Screen::*coord,
                    std::shared_ptr<FirstFix> Screen::*slot, void (Screen::*load)()) {
    Screen& self = *screen;
    if (geo::CoordinateIsValid(self.*coord)) {
        (self.*load)();
        return;
    }
    if (self.*slot) return;
    std::weak_ptr<Screen> weak = screen;
    auto wait = FirstFix::wait([weak, coord, slot, load](geo::Coordinate fix) {
        auto held = weak.lock();
        if (!held) return;
        (*held).*slot = nullptr;
        (*held).*coord = fix;
        ((*held).*load)();
    });
    if (!wait->done()) self.*slot = std::move(wait);
}

}  // namespace destination

class OstraViewControllerBase;
class RLPaginator;

namespace destination {
// After a failed page: the indicator hidden, the paginator stopped, the
// network toast shown; the rows stay.
void showPageFailure(OstraViewControllerBase& screen, RLPaginator* paginator);
}  // namespace destination
