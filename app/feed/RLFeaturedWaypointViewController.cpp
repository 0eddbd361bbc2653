/*
 * Shows one waypoint on the comments screen under a strip that names its author and trip, and
 * turns taps into page openings. The waypoint arrives through the inherited setWaypoint, directly
 * or from setData, and viewDidLoad builds the strip, makes it the table header and hands it the
 * waypoint. From then on the strip works from its own pointer: updateUI draws from it, and the tap
 * handlers read it when the tap comes. The strip refers to its screen weakly, because the screen
 * owns the strip.
 */
#include "app/feed/RLFeaturedWaypointViewController.h"

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraPhotoView.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {

const gfx::Color kWaypointHeaderGrey = gfx::RGB(92, 92, 92);

// Does nothing when the owner is gone, the screen is null or the owner sits in no navigation
// controller, so the tap handlers need not check these cases themselves.
void pushFromHeader(const std::weak_ptr<ui::ViewController>& owner, const std::shared_ptr<ui::ViewController>& screen) {
    auto controller = owner.lock();
    if (!controller || !screen) return;
    if (auto nav = controller->navigationController()) nav->pushViewController(screen, true);
}

}  // namespace

// ---- The strip ----

std::shared_ptr<RLFeaturedWaypointHeader> RLFeaturedWaypointHeader::create(const std::shared_ptr<ui::ViewController>& owner) {
    auto header = std::make_shared<RLFeaturedWaypointHeader>(ui::Rect(0, 0, 320, kHeight));
    header->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    header->setBackgroundColor(gfx::Color::white());
    header->viewController = owner;
    header->imgAvatar = ui::ImageView::create(ui::Rect(12, 10, 40, 40));
    header->imgAvatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    header->imgAvatar->setClipsToBounds(true);
    // Half of the 40 point side, which makes the square avatar a circle; the clipping above is
    // what cuts the picture to that shape.
    header->imgAvatar->layer()->cornerRadius = 20;
    // The tap recognizer added further down gets no touches unless the image view accepts them.
    header->imgAvatar->userInteractionEnabled = true;
    header->imgAvatar->accessibilityLabel = "author";
    header->lblName = ui::Label::create(ui::Rect(62, 10, 210, 20));
    header->lblName->setFont(gfx::Font::boldSystemFontOfSize(14));
    header->lblName->textColor = gfx::RGB(51, 51, 51);
    header->lblTripName = ui::Label::create(ui::Rect(62, 32, 210, 18));
    header->lblTripName->setFont(gfx::Font::systemFontOfSize(13));
    header->lblTripName->textColor = kWaypointHeaderGrey;
    // The header's two lines have a fixed height: a long name or trip name ends in an ellipsis.
    header->lblName->fit = ui::LabelFit::MayShortenContent;
    header->lblTripName->fit = ui::LabelFit::MayShortenContent;
    header->infoButton = ui::Button::create(ui::Rect(272, 10, 40, 40));
    header->infoButton->setImage(ui::imageNamed("grayArrow"), ui::ControlStateNormal);
    header->infoButton->accessibilityLabel = "trip info";
    // Half a point high, from 60.5 to 61, so it ends exactly at the strip's bottom edge. The
    // flexible top margin keeps it there if the height changes.
    auto rule = ui::View::create(ui::Rect(0, kHeight - 0.5, 320, 0.5));
    rule->setBackgroundColor(gfx::RGB(220, 220, 220));
    rule->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{header->imgAvatar, header->lblName,
                                                                  header->lblTripName, header->infoButton, rule})
        header->addSubview(view);
    // The strip owns the avatar and the button, and these own the closures. Capturing the strip
    // strongly would form a cycle that keeps it alive.
    std::weak_ptr<RLFeaturedWaypointHeader> weak = header;
    header->imgAvatar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->onAvatar();
    }));
    header->infoButton->addAction(
        [weak](auto&&...) {
            // A null sender picks the branch that opens the trip without a scroll target.
            if (auto self = weak.lock()) self->onInfoView(nullptr);
        },
        ui::ControlEventTouchUpInside);
    return header;
}

void RLFeaturedWaypointHeader::setWayPoint(std::shared_ptr<OstraWaypoint> waypoint) {
    wayPoint = std::move(waypoint);
    updateUI();
}

// Copes with a missing waypoint or author: the name becomes empty and the avatar falls back to the
// placeholder.
void RLFeaturedWaypointHeader::updateUI() {
    auto author = wayPoint ? wayPoint->userInfo : nullptr;
    lblName->setText(author ? author->userName : std::string());
    auto placeholder = ui::imageNamed("avatar_placeholder_26");
    if (author && author->avatar_m)
        ZQNetworking::setImageWithURL(imgAvatar, author->avatar_m->absoluteString(), placeholder);
    else {
        // Without the cancel, a picture still loading for an earlier author could arrive later and
        // replace the placeholder.
        ZQNetworking::cancelImageRequestOperation(imgAvatar);
        imgAvatar->setImage(placeholder);
    }
    const std::string trip = wayPoint ? std::string(wayPoint->travelName.value_or("")) : std::string();
    if (trip.empty()) return;
    // Three runs, so that just the trip name gets the accent colour and the Gotham font. The
    // separating spaces belong to the outer runs: for a trip "Iceland" they are the localized AT
    // plus a space, "Iceland", and a space plus the localized ON_THE_WAY.
    gfx::AttributedText line(3);
    line[0].text = core::format("%@ ", core::localized("AT"));
    line[0].font = gfx::Font::systemFontOfSize(13);
    line[0].color = kWaypointHeaderGrey;
    line[1].text = trip;
    line[1].font = Gotham::gothamBookWithSize(13);
    line[1].color = gfx::RGB(74, 189, 204);
    line[2].text = core::format(" %@", core::localized("ON_THE_WAY"));
    line[2].font = gfx::Font::systemFontOfSize(13);
    line[2].color = kWaypointHeaderGrey;
    lblTripName->setAttributedText(line);
}

void RLFeaturedWaypointHeader::onAvatar() {
    auto author = wayPoint ? wayPoint->userInfo : nullptr;
    if (!author) return;
    pushFromHeader(viewController, shell::screenOrPlaceholder("RLUserViewController", {{"userInfo", author}},
                                                              author->userName));
}

// Only whether sender is null matters. Its contents are not read; the trip id, the title and the
// scroll target come from wayPoint.
void RLFeaturedWaypointHeader::onInfoView(const std::shared_ptr<OstraWaypoint>& sender) {
    if (!wayPoint) return;
    const std::string title = wayPoint->travelName.value_or("");
    if (sender)
        pushFromHeader(viewController,
                       shell::screenOrPlaceholder("OstraTripViewController",
                                                  {{"waypointScrollTo", wayPoint}, {"tripId", wayPoint->travelId}}, title));
    else
        pushFromHeader(viewController,
                       shell::screenOrPlaceholder("OstraTripViewController", {{"tripId", wayPoint->travelId}}, title));
}

// ---- The screen ----

std::shared_ptr<RLFeaturedWaypointViewController> RLFeaturedWaypointViewController::initWithDefaultView() {
    auto screen = initWithNibName<RLFeaturedWaypointViewController>(kNibName);
    screen->prepareDefaultView();
    return screen;
}

// The base class registers first, then this screen with its two opening keys. "waypoint" is typed
// and goes straight to setWaypoint, while "data" takes any value and leaves the sorting out to
// setData.
void RLFeaturedWaypointViewController::registerClass() {
    OstraCommentsViewController::registerClass();
    shell::registerOlderScreen<RLFeaturedWaypointViewController>(kClassName)
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypoint", [](RLFeaturedWaypointViewController& screen,
                           std::shared_ptr<OstraWaypoint> waypoint) { screen.setWaypoint(std::move(waypoint)); })
        .anyValue("data", [](RLFeaturedWaypointViewController& screen, const ui::Value& value) { screen.setData(value); });
}

void RLFeaturedWaypointViewController::setData(const ui::Value& value) {
    data = value;
    // A value of another kind is stored in data but leaves the current waypoint as it is.
    if (auto waypoint = value.object<OstraWaypoint>()) setWaypoint(waypoint);
}

void RLFeaturedWaypointViewController::viewDidLoad() {
    // Has to run before the code below, which tests the inherited table and photo and skips the
    // parts that are missing.
    OstraCommentsViewController::viewDidLoad();
    auto container = ui::View::create(ui::Rect(0, 0, 320, RLFeaturedWaypointHeader::kHeight));
    header = RLFeaturedWaypointHeader::create(sharedAs<ui::ViewController>());
    header->setFrame(ui::Rect(0, 0, view()->frame().width(), RLFeaturedWaypointHeader::kHeight));
    container->addSubview(header);
    if (table) table->setTableHeaderView(container);
    // The strip draws itself here, so a waypoint set before the view loads is shown at once.
    header->setWayPoint(waypoint());
    if (photo) {
        std::weak_ptr<RLFeaturedWaypointViewController> weak = sharedAs<RLFeaturedWaypointViewController>();
        photo->onPhotoClicked = [weak] {
            // The work is queued on the main loop, and the screen may be gone by the time it runs.
            // Hence the weak pointer is locked inside the queued block and not at the tap.
            core::dispatchMain([weak] {
                auto self = weak.lock();
                // Passing the waypoint makes sender non-null, which selects the branch that
                // scrolls to it.
                if (self && self->header) self->header->onInfoView(self->waypoint());
            });
        };
    }
}

void RLFeaturedWaypointViewController::viewWillAppear(bool animated) {
    OstraCommentsViewController::viewWillAppear(animated);
    // Set after the base call, so this title stands even if the base sets one of its own.
    setOstraTitle(core::localized("FEATURED_PHOTOS_EDITOR_CHOICE"));
}
