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

private:
    void finish(geo::Coordinate coord);
    Answer answer_;
    bool done_ = false;
};

}  // namespace destination
