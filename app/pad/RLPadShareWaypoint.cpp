// The tablet's waypoint share in a popover over the trip page (see
// RLPadShareTripViewControllers.h).
#include "app/model/OstraWaypoint.h"
#include "app/pad/PadLayout.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// The photo and the gap under it push the input down by 180 + 10 = 190 points in loadView.
// updateUI takes the same distance back when there is no photo.
constexpr double kWaypointShareImageHeight = 180;
constexpr double kWaypointShareImageGap = 10;

// An empty string stands for both a missing waypoint and one without a travel name, so callers can
// format the result without checking.
std::string travelNameOf(const std::shared_ptr<OstraWaypoint>& waypoint) {
    return waypoint && waypoint->travelName ? std::string(*waypoint->travelName) : std::string();
}

}  // namespace

namespace padshare {

// The delegate is locked before the dismissal, so the page is still held when its cover has to go.
// A null popover ends the call with the cover untouched, and a delegate that is no
// RLViewController gets no cover call.
void closeSharePopover(const std::shared_ptr<ui::PopoverController>& popover) {
    if (!popover) return;
    auto delegate = popover->delegate.lock();
    popover->dismissPopoverAnimated(true);
    if (auto page = std::dynamic_pointer_cast<RLViewController>(delegate)) page->hideCoverView();
}

}  // namespace padshare

// ---- Target choice ----

RLShareObject RLPadWaypointShareSelectViewController::shareObject() const {
    // A null pointer would still select the waypoint alternative of the variant, so a missing
    // waypoint is given as the empty alternative.
    if (!waypoint) return std::monostate{};
    return waypoint;
}

std::string RLPadWaypointShareSelectViewController::titleSubject() const { return travelNameOf(waypoint); }

void RLPadWaypointShareSelectViewController::onDismiss() { padshare::closeSharePopover(parentPopoverController.lock()); }

void RLPadWaypointShareSelectViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                             const ui::Value& sender) {
    // The base prepares whatever screen the segue leads to. Only a waypoint composer gets the
    // rest, including the popover, without which its own onDismiss would have nothing to close.
    RLPadTripShareSelectViewController::prepareForSegue(segue, sender);
    auto composer = std::dynamic_pointer_cast<RLPadWaypointShareComposeViewController>(segue->destinationViewController());
    if (!composer) return;
    composer->setWaypoint(waypoint);
    composer->parentPopoverController = parentPopoverController;
}

// ---- Composer ----

void RLPadWaypointShareComposeViewController::loadView() {
    RLPadTripShareComposeViewController::loadView();
    auto scroll = scrollView.lock();
    auto input = inputView.lock();
    auto row = buttonContainerView.lock();
    // If one of the three views is missing, the base layout stays as it is and imageView stays
    // empty, which updateUI allows for.
    if (!scroll || !input || !row) return;
    // The photo above the text; the input and the buttons move below it.
    auto image = ui::ImageView::create(
        ui::Rect(input->frame().minX(), input->frame().minY(), input->frame().width(), kWaypointShareImageHeight));
    // Aspect fill can draw beyond the frame when the photo has other proportions, so clipping
    // keeps it off the text below.
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->accessibilityIdentifier = "waypointPhoto";
    scroll->addSubview(image);
    imageView = image;
    const double down = kWaypointShareImageHeight + kWaypointShareImageGap;
    // With the input at y = 50, the photo covers 50 to 230 and the input moves to 240.
    auto inputFrame = input->frame();
    inputFrame.origin.y += down;
    input->setFrame(inputFrame);
    // The row sits kButtonRowOffset under the input's top until the input is sized.
    auto rowFrame = row->frame();
    // Computed from the moved input frame, not added to the row's old position, so inputFrame must
    // be shifted first.
    rowFrame.origin.y = inputFrame.minY() + kButtonRowOffset + 10;
    row->setFrame(rowFrame);
}

void RLPadWaypointShareComposeViewController::configInputView() {
    const bool photo = waypoint && waypoint->hasPhoto();
    configInput(kMinLines, photo ? kMaxLinesWithPhoto : kMaxLinesWithoutPhoto, kButtonRowOffset);
}

void RLPadWaypointShareComposeViewController::updateUI() {
    RLPadTripShareComposeViewController::updateUI();
    if (auto title = titleLabel.lock())
        title->setText(core::format("%@ %@", core::localized("SHARE"), travelNameOf(waypoint)));
    auto image = imageView.lock();
    if (waypoint && waypoint->hasPhoto()) {
        // The null trip asks for a text about the waypoint alone, and no result leaves the input
        // empty.
        setInputText(RLShareService::textForSNSShareTrip(nullptr, waypoint).value_or(""));
        if (image) {
            const auto placeholder = ui::imageNamed("place_holder_big.png");
            if (waypoint->image_m)
                ZQNetworking::setImageWithURL(image, waypoint->image_m->absoluteString(), placeholder);
            else
                image->setImage(placeholder);
        }
        return;
    }
    setInputText(core::localizedFormat("SHARE_WAYPOINT_TEXT", travelNameOf(waypoint)));
    if (!image) return;
    image->setHidden(true);
    // Once: the text and the buttons take the photo's place.
    if (textMoved_) return;
    // updateUI can run again, and a second shift would lift the text above the photo's place.
    textMoved_ = true;
    auto input = inputView.lock();
    if (!input) return;
    // Measured from the frames: an input at 240 under a photo at 50 gives 190. Input and row move
    // by the same amount, so the distance between them stays.
    const double up = input->frame().minY() - image->frame().minY();
    for (auto view : {std::static_pointer_cast<ui::View>(input), buttonContainerView.lock()}) {
        if (!view) continue;
        auto frame = view->frame();
        frame.origin.y -= up;
        view->setFrame(frame);
    }
    updateScrollViewContentSize();
}

void RLPadWaypointShareComposeViewController::onSend() {
    RLShareData data;
    data.waypoint = waypoint;
    postShare(data);
}

void RLPadWaypointShareComposeViewController::onDismiss() { padshare::closeSharePopover(parentPopoverController.lock()); }

void RLPadWaypointShareComposeViewController::viewDidAppear(bool animated) {
    RLPadTripShareComposeViewController::viewDidAppear(animated);
    // The content size is refreshed before scrolling, so the bottom is that of the current layout.
    updateScrollViewContentSize();
    scrollToBottom(false);
}

void RLPadWaypointShareComposeViewController::keyboardDidShow(const core::Notification&) {
    updateScrollViewContentSize();
    scrollToBottom(true);
}

void RLPadWaypointShareComposeViewController::keyboardWillHide(const core::Notification&) {
    updateScrollViewContentSize();
    scrollToBottom(true);
}
