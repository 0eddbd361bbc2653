/*
 * Turns the location source's callbacks into one answer: both listener methods end in finish(),
 * which lets the first through and drops the rest. showPageFailure is separate and only resets a
 * screen's loading signs and shows the toast.
 */
#include "app/destination/DestinationFirstFix.h"

#include "app/map/MarsCoordinate.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLPaginator.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Toast.h"
#include "platform/core/ThreadCheck.h"

namespace destination {

std::shared_ptr<FirstFix> FirstFix::wait(Answer answer) {
    RL_ASSERT_MAIN_THREAD();
    auto fix = std::make_shared<FirstFix>();
    // Stored before addListener, which may deliver a cached fix at once and so run finish() inside
    // wait().
    fix->answer_ = std::move(answer);
    RoamlightLocationManager::sharedInstance()->addListener(fix);
    return fix;
}

FirstFix::~FirstFix() = default;

void FirstFix::locationManager(RoamlightLocationManager&, const geo::Location& updateLocation) {
    finish(MarsCoordinateFromWGS84(updateLocation.coordinate));
}

void FirstFix::locationManagerUpdateFailed(RoamlightLocationManager&) { finish(geo::kCoordinateInvalid); }

void FirstFix::finish(geo::Coordinate coord) {
    if (done_) return;
    done_ = true;
    // Held until the answer ran: the owner may drop it from inside.
    auto keep = shared_from_this();
    RoamlightLocationManager::sharedInstance()->removeListener(keep);
    // Moved out first, so the callback and what it captured are released when finish() returns.
    auto answer = std::move(answer_);
    if (answer) answer(coord);
}

void showPageFailure(OstraViewControllerBase& screen, RLPaginator* paginator) {
    screen.hideWVProgressHUD();
    if (paginator) paginator->endLoading();
    ui::Toast::show(core::localized("ERROR_NETWORK_FAIL"), ui::ToastPosition::Center);
}

}  // namespace destination
