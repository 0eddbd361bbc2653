#pragma once
// What commands and business requests ask of the app-services hub's sharing
// operations, which live with the hub. The hub installs its own slots when
// it is built; until then sharing does nothing (shareImage says so in the
// log). Tests install recorders.
// Main loop only; reset with the process state.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}
class OstraTrip;

// Where shareImage sends, by the hub's numbers (only e-mail is used yet).
enum class OstraShareTarget : int { Email = 1 };

struct OstraServicesHooks {
    // Share the new mileage of an ended trip.
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareNewMilageWithTrip;
    // Share an ended trip (its points).
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareFinishedTrip;
    // Share a picture (or none) with a title and a link; `isPath` says the
    // link is the page's address to put into the message.
    std::function<void(const std::shared_ptr<const gfx::Image>& image, const std::string& title, const std::string& url,
                       OstraShareTarget target, bool isPath)>
        shareImage;

    static OstraServicesHooks& shared();
    static OstraServicesHooks defaults();
};
