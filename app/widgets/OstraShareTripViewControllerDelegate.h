#pragma once
// What a share screen tells the screen it shares for once the share ended:
// whether it worked and to how many networks it went. Kept weakly by the
// share screen. Main loop only.
namespace ui {
class ViewController;
}

class OstraShareTripViewControllerDelegate {
public:
    virtual ~OstraShareTripViewControllerDelegate() = default;
    virtual void shareTripViewControllerFinishedShare(ui::ViewController& shareScreen, bool success,
                                                      unsigned shareTargetCount) = 0;
};
