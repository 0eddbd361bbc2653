/*
 * Holds two screens that work together: one shares a trip or a single waypoint, the other is a
 * grid for picking the trip's photos. setTrip() or setWaypoint() prepares title and text before
 * the view loads, and viewDidLoad() puts them on screen. Each appearance asks for the link
 * settings, and the answer sets the toggles. The grid hands its choice back through
 * waypointsSelected(), which stores it for the post and starts renderPhoto(). That method reads
 * and blurs the pictures on a background queue and returns to the main thread to show them.
 */
#include "app/notification/OstraShareTripViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+ImageBlur.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/notification/RLShareService.h"
#include "app/photo/OstraWindowPhoto.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/widgets/OstraShareTripViewControllerDelegate.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

// ---- The photo grid ----

std::shared_ptr<OstraSelectSharePhotoViewController> OstraSelectSharePhotoViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraSelectSharePhotoViewController>(kNibName);
    screen->maxPhotos = 10;
    // The column count also sets which photos imagesOrUrlsForRow() gives for a row.
    screen->numberOfColumns = 3;
    return screen;
}

void OstraSelectSharePhotoViewController::setWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
                                                       const std::vector<std::shared_ptr<OstraWaypoint>>& selected) {
    // Both are cleared together because selectedStatus is keyed by position in pointsWithPhoto;
    // old keys would mark the wrong photos in a new list.
    pointsWithPhoto.clear();
    selectedStatus.clear();
    for (const auto& w : waypoints)
        if (w && w->hasPhoto()) pointsWithPhoto.push_back(w);
    // Positions count only the waypoints with a photo. From A, B without a photo, and C, the list
    // is A, C, so a selected C is marked at 1, not 2. The match is by pointer: a different object
    // for the same waypoint is not marked.
    for (size_t i = 0; i < pointsWithPhoto.size(); ++i)
        if (std::find(selected.begin(), selected.end(), pointsWithPhoto[i]) != selected.end())
            selectedStatus[static_cast<int>(i)] = true;
}

void OstraSelectSharePhotoViewController::showWithWaypoints(
    const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
    const std::vector<std::shared_ptr<OstraWaypoint>>& selected) {
    setWaypoints(waypoints, selected);
    showInNavigationStackAnimated(true);
}

std::vector<OstraGridPhoto> OstraSelectSharePhotoViewController::imagesOrUrlsForRow(int row) {
    std::vector<OstraGridPhoto> photos;
    const int first = row * numberOfColumns;
    // The last row may be short: with 8 photos in 3 columns, row 2 starts at 6 and ends at min(9,
    // 8) = 8, giving two cells. A row past the end gives an empty list.
    const int end = std::min((row + 1) * numberOfColumns, imageCount());
    for (int i = first; i < end; ++i) {
        const auto& w = pointsWithPhoto[static_cast<size_t>(i)];
        // Prefers the picture the waypoint already holds, then the address of its small image.
        // With neither, an empty entry is still added, so that the cells after it keep their
        // positions.
        if (auto small = w->smallImage())
            photos.emplace_back(ui::ImagePtr(std::make_shared<gfx::Image>(*small)));
        else if (w->image_s)
            photos.emplace_back(w->image_s->absoluteString());
        else
            photos.emplace_back(std::monostate{});
    }
    return photos;
}

void OstraSelectSharePhotoViewController::doDone() {
    // The delegate is held weakly; if it has gone, the choice is dropped and the grid just closes.
    if (auto d = delegate.lock()) {
        std::vector<std::shared_ptr<OstraWaypoint>> chosen;
        for (int index : selectedIndex())
            if (index >= 0 && index < imageCount()) chosen.push_back(pointsWithPhoto[static_cast<size_t>(index)]);
        // An empty choice is reported too, which lets the user take back an earlier selection.
        d->waypointsSelected(chosen);
    }
    vBack();
}

// ---- The share screen ----

void OstraShareTripViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const double w = ui::Screen::mainScreen().bounds().width();
        auto view = ui::View::create({0, 0, w, 400});
        auto card = ui::View::create({0, 0, w, 200});
        card->setBackgroundColor(gfx::Color::white());
        // Text on the left, photo on the right: on a screen 320 wide the text runs from 10 to 210
        // and the photo from 220 to 310.
        auto text = ui::TextView::create({10, 10, w - 120, 130});
        auto photo = ui::ImageView::create({w - 100, 10, 90, 130});
        photo->setBackgroundColor(gfx::RGB(230, 230, 230));
        auto photoTap = ui::Button::create(photo->frame());
        photoTap->accessibilityLabel = "photos";
        auto sina = RLWeiboToggles::makeToggle(RLWeiboToggles::Network::Sina, {10, 150, 40, 40});
        auto tencent = RLWeiboToggles::makeToggle(RLWeiboToggles::Network::Tencent, {60, 150, 40, 40});
        // The order matters: photoTap shares the photo's frame and must come after it to lie on
        // top and get the taps.
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>{text, photo, photoTap, sina, tencent})
            card->addSubview(sub);
        view->addSubview(card);
        if (auto screen = nibOwner<OstraShareTripViewController>(owner)) {
            screen->textView = text;
            screen->photoView = photo;
            screen->toggles.sinaButton = sina;
            screen->toggles.tencentButton = tencent;
            const unsigned up = ui::ControlEventTouchUpInside;
            sina->addTarget(screen, &OstraShareTripViewController::doSinaSwitchChanged, up);
            tencent->addTarget(screen, &OstraShareTripViewController::doTencentSwichChanged, up);
            photoTap->addTarget(screen, &OstraShareTripViewController::doChangePhoto, up);
        }
        return {ui::Value(view)};
    });
}

void OstraShareTripViewController::setTrip(const std::shared_ptr<OstraTrip>& sharedTrip) {
    // A null trip is stored too, but title and text then stay as they were. Once trip is set, the
    // screen acts as a trip share, as send(), doSend() and doChangePhoto() test it first.
    trip = sharedTrip;
    if (!trip) return;
    text_ = RLShareService::textForSNSShareTrip(trip, nullptr).value_or("");
    title_ = core::localizedFormat("SHARE_TRIP_TITLE_FORMAT", core::localized("SHARE"), trip->name().value_or(""));
    // It holds the trip's name, as long as its author made it.
    navigationItem()->setTitleFit(ui::LabelFit::MayShortenContent);
}

void OstraShareTripViewController::setWaypoint(const std::shared_ptr<OstraWaypoint>& sharedWaypoint) {
    waypoint = sharedWaypoint;
    if (!waypoint) return;
    const bool chinese = OstraModel::sharedInstance()->chinese;
    // Chinese joins the two words directly, other languages put a space between them.
    title_ = core::format(chinese ? "%@%@" : "%@ %@", core::localized("SHARE"), core::localized("FOOTPRINT"));
    navigationItem()->setTitleFit(ui::LabelFit::Whole);
    // Only a waypoint with a photo gets its text from the share service. Without one the text is
    // built here from the travel name, or an empty string if there is none.
    if (waypoint->hasPhoto())
        text_ = RLShareService::textForSNSShareTrip(nullptr, waypoint).value_or("");
    else
        text_ = core::localizedFormat(kTextWaypointText, waypoint->travelName ? *waypoint->travelName : std::string());
}

void OstraShareTripViewController::showWithTrip(const std::shared_ptr<OstraTrip>& sharedTrip) {
    setTrip(sharedTrip);
    showInNavigationStackAnimated(true);
}

void OstraShareTripViewController::showWithWaypoint(const std::shared_ptr<OstraWaypoint>& sharedWaypoint) {
    setWaypoint(sharedWaypoint);
    // vBack() reads this flag to choose between popping and dismissing, so it must match the way
    // the screen is shown.
    isModal = false;
    showInNavigationStackAnimated(true);
}

void OstraShareTripViewController::presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                                const std::shared_ptr<OstraWaypoint>& sharedWaypoint) {
    setWaypoint(sharedWaypoint);
    isModal = true;
    if (!presenter) return;
    // Presented on its own, the screen would have no navigation bar for its title and OK button,
    // so it becomes the root of a new stack.
    auto stack = RLNavigationController::create(sharedAs<ui::ViewController>());
    stack->navigationBar()->translucent = false;
    presenter->presentViewController(stack, true);
}

void OstraShareTripViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (!title_.empty()) setOstraTitle(title_);
    std::weak_ptr<OstraShareTripViewController> weak = sharedAs<OstraShareTripViewController>();
    toggles.installOkButton(*this, [weak] {
        if (auto self = weak.lock()) self->send();
    });
    if (textView) {
        RLWeiboToggles::styleEditor(*textView);
        textView->setTextViewDelegate(sharedAs<OstraShareTripViewController>());
        textView->setText(text_);
    }
    if (photoView) {
        photoView->setContentMode(ui::ContentMode::ScaleAspectFill);
        photoView->setClipsToBounds(true);
    }
    // Photos chosen before the view existed are drawn now, since renderPhoto() returns at once
    // without a photoView. Otherwise a waypoint shows its small image, and a trip with nothing
    // chosen leaves the view's plain background.
    if (!selectedWaypoints.empty()) {
        renderPhoto();
    } else if (waypoint && waypoint->image_s && photoView) {
        ImageCache::setImageWithUrlFromImageCache(photoView, waypoint->image_s->absoluteString(), nullptr);
    }
}

// The settings are asked again at each appearance, including the return from the photo grid.
void OstraShareTripViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    askLinks();
}

void OstraShareTripViewController::askLinks() {
    auto request = requestWithUrl(ostraAPIBase() + "/accounts/check_sync/");
    request->tag = kTagLinks;
    request->networkErrorMessage = std::nullopt;
    startAsyncRequest(request);
}

void OstraShareTripViewController::doSinaSwitchChanged() { toggled(RLWeiboToggles::Network::Sina); }
void OstraShareTripViewController::doTencentSwichChanged() { toggled(RLWeiboToggles::Network::Tencent); }

// Shared by both buttons. The callback refreshes the OK button and holds the screen weakly, so it
// does no harm to a screen that has closed.
void OstraShareTripViewController::toggled(RLWeiboToggles::Network network) {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraShareTripViewController> weak = sharedAs<OstraShareTripViewController>();
    toggles.toggle(network, *this, RLWeiboToggles::SignOnAnswer::FollowLink, [weak] {
        if (auto self = weak.lock()) self->toggles.updateOk();
    });
}

void OstraShareTripViewController::send() {
    RL_ASSERT_MAIN_THREAD();
    // The question is put only for a trip with a network chosen and no photos picked. It is asked
    // on each such send, as no answer is remembered.
    if (trip && toggles.selectedCount() > 0 && selectedWaypoints.empty()) {
        std::weak_ptr<OstraShareTripViewController> weak = sharedAs<OstraShareTripViewController>();
        // "No thanks" sends without photos; "Try now" leaves the user to pick some.
        RLAlertView::showWithTitle(std::nullopt, core::localized("ASK_FOR_PICK_PHOTOS"),
                                   core::localized("NO_THANKS_FOR_PICK_PHOTOS"), {core::localized("TRY_NOW")}, nullptr,
                                   [weak] {
                                       if (auto self = weak.lock()) self->doSend();
                                   });
        return;
    }
    doSend();
}

// Gives the ids in the order of selection. Null entries and waypoints whose remoteId is 0 are left
// out: ids 12, 0 and 34 give "12,34", and no usable id gives an empty string.
std::string OstraShareTripViewController::chosenPhotoIds() const {
    std::vector<std::string> ids;
    for (const auto& w : selectedWaypoints)
        if (w && w->remoteId != 0) ids.push_back(core::format("%llu", w->remoteId));
    return core::join(ids, ",");
}

void OstraShareTripViewController::doSend() {
    RL_ASSERT_MAIN_THREAD();
    // The HUD goes up before the request starts; the share post's success, failure and cancel
    // callbacks take it down.
    showWVProgressHUD();
    // The path and the id field below both depend on trip, so they must change together: a trip
    // sends "trip_id", a waypoint "waypoint_id".
    const std::string path = trip ? "/accounts/share_to_sns/trip/" : "/accounts/share_to_sns/waypoint/";
    auto request = requestWithUrl(ostraAPIBase() + path);
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    request->tag = kTagShare;
    request->setPostValue(toggles.shareToPair(), "share_to");
    if (trip)
        request->setPostValue(trip->travelId, "trip_id");
    else if (waypoint)
        request->setPostValue(waypoint->remoteId, "waypoint_id");
    request->setPostValue(textView ? textView->text() : text_, "text");
    // Sent in both cases, as an empty string when no photos were chosen.
    request->setPostValue(chosenPhotoIds(), "waypoints");
    startAsyncRequest(request);
}

void OstraShareTripViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                   std::shared_ptr<OstraResponse> response) {
    auto keep = sharedAs<OstraShareTripViewController>();  // closing may drop the last owner
    if (request->tag == kTagLinks) {
        RLWeiboToggles::storeLinkSettings(response ? response->responseDictionary() : nullptr);
        // The flag is cleared here and not on appearance: if the first link check fails, the next
        // answer that arrives still runs selectLinked(). After that, answers only run
        // keepLinked().
        if (firstLoad_) {
            toggles.selectLinked();
            firstLoad_ = false;
        } else {
            toggles.keepLinked();
        }
        return;
    }
    hideWVProgressHUD();
    // The toggles are read for the events and the delegate before vBack(), while the screen is
    // still in place.
    for (const auto& label : toggles.selectedLabels()) trackEvent(trip ? "分享旅程" : "分享足迹", label, Json::object());
    // Success is told to the delegate only for a waypoint share, with the number of chosen
    // networks; failCallback() reports a failed post for both kinds, with 0.
    if (!trip)
        if (auto d = delegate.lock()) d->shareTripViewControllerFinishedShare(*this, true, toggles.selectedCount());
    vBack();
}

void OstraShareTripViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                std::shared_ptr<OstraResponse>) {
    if (request->tag != kTagShare) return;  // the held link settings stay
    hideWVProgressHUD();
    if (auto d = delegate.lock()) d->shareTripViewControllerFinishedShare(*this, false, 0);
}

void OstraShareTripViewController::cancelCallback(std::shared_ptr<OstraRequest>) { hideWVProgressHUD(); }

// Closes the screen the way it was opened: a modal one dismisses its whole stack, a pushed one is
// left to the base class. The flag is cleared before the dismissal, so a second call would not
// dismiss again.
void OstraShareTripViewController::vBack() {
    if (isModal) {
        isModal = false;
        dismissPresentedStack();
        return;
    }
    OstraViewControllerBase::vBack();
}

void OstraShareTripViewController::doChangePhoto() {
    RL_ASSERT_MAIN_THREAD();
    if (trip) {
        // The grid gets all of the trip's points and drops those without a photo itself. The
        // current selection goes along so that it appears already marked.
        auto grid = OstraSelectSharePhotoViewController::initWithDefaultView();
        grid->delegate = std::static_pointer_cast<OstraSelectSharePhotoDelegate>(
            sharedAs<OstraShareTripViewController>());
        std::vector<std::shared_ptr<OstraWaypoint>> all(trip->points.begin(), trip->points.end());
        grid->showWithWaypoints(all, selectedWaypoints);
        toggles.updateOk();
    } else if (waypoint && waypoint->hasPhoto() && photoView) {
        // For a single waypoint the tap opens its picture instead of a grid, with the address of
        // the medium image, or an empty string if it has none.
        OstraWindowPhoto::showImageView(photoView, waypoint->image_m ? waypoint->image_m->absoluteString() : "");
    }
}

void OstraShareTripViewController::waypointsSelected(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints) {
    // The new choice replaces the old one entirely; chosenPhotoIds() later reads the ids from this
    // list.
    selectedWaypoints = waypoints;
    if (!selectedWaypoints.empty()) renderPhoto();
}

void OstraShareTripViewController::renderPhoto() {
    RL_ASSERT_MAIN_THREAD();
    if (!photoView) return;
    // The old picture goes at once and a spinner takes its place until the new one is ready.
    photoView->setImage(nullptr);
    auto spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame({5, 5, spinner->frame().width(), spinner->frame().height()});
    spinner->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    photoView->addSubview(spinner);
    spinner->startAnimating();
    // The cache keys are worked out here on the main thread, so the background job carries plain
    // strings and does not touch the waypoints.
    std::vector<std::string> keys;
    for (const auto& w : selectedWaypoints)
        if (w && w->image_s) keys.push_back(http::ImageDownloader::cacheKeyForURL(w->image_s->absoluteString()));
    // Numbers each render so that a late result can be recognised. If a second choice is made
    // while render 1 is still running, the counter is 2 when result 1 arrives, and that result is
    // dropped.
    const unsigned generation = ++renderGeneration_;
    std::weak_ptr<OstraShareTripViewController> weak = sharedAs<OstraShareTripViewController>();
    auto cache = XJImageCache::sharedImageCache();
    // Disk reads, joining and blurring happen off the main thread. The job holds the screen
    // weakly, and views and renderGeneration_ are touched only after the hop back to the main
    // thread.
    OstraModel::sharedInstance()->operationQueue->async([weak, keys, cache, generation] {
        std::vector<ui::ImagePtr> found;
        for (const auto& key : keys)
            if (auto image = cache->diskImageForKey(key)) found.push_back(image);  // missing ones are left out
        auto joined = OstraViewFactory::imageContaints(found);
        auto blurred = ImageBlur::imageWithGaussianBlur(joined);
        core::dispatchMain([weak, blurred, generation] {
            auto self = weak.lock();
            if (!self || !self->photoView || generation != self->renderGeneration_) return;
            const auto subviews = self->photoView->subviews();  // a copy: removing changes the list
            // Removes every subview and not just one spinner: a dropped render returns above
            // without removing its own, so several may have piled up.
            for (const auto& sub : subviews) sub->removeFromSuperview();
            self->photoView->setImage(blurred);
        });
    });
}

// Return only closes the keyboard on this screen; sending is left to the OK button. The newline is
// refused, so it does not enter the text.
bool OstraShareTripViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange, const std::string& text) {
    if (text != "\n") return true;
    view.resignFirstResponder();
    return false;
}
