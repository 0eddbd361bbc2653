// The comments screen's first row: the waypoint's photo (for a photo), its
// note, local time and place line, rebuilt from the waypoint at every load.
//
//   detailView 320 wide
//     photoWaypoint   (photos only) at its nib origin, the waypoint's imageSize
//     textWaypoint    320 wide, right under the photo (or 12 from the top)
//       textContainer the note at (10, 5) (texts: (10, 10)), 270 wide; the
//                     time under it; the place pill right-aligned at 279.5
//                     (texts: 280), 2.5 above the time; 18.5 below the time
//     separator       3 high under everything, as wide as the text container
#include <cfloat>

#include "app/category/UIImage+NoCache.h"
#include "app/feed/OstraCommentsViewController.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraPhotoView.h"
#include "app/widgets/OstraLabel.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/Button.h"

namespace {

constexpr double kNoteWidth = 270;
constexpr double kTextWaypointTop = 12;
constexpr double kSeparatorHeight = 3;
constexpr double kBelowTime = 18.5;

}  // namespace

void OstraCommentsViewController::buildDetailView() {
    if (!waypoint_ || !textWaypoint || !textContainer) return;
    detailView_ = ui::View::create({0, 0, kHeaderWidth, 100});
    detailView_->setBackgroundColor(gfx::Color::clear());

    // The text part's labels are made anew; nothing of an earlier build stays.
    for (auto subviews = textContainer->subviews(); const auto& view : subviews) view->removeFromSuperview();
    noteLabel = OstraLabel::create();
    noteLabel->setFont(gfx::Font::systemFontOfSize(14));
    noteLabel->setTextColor(gfx::RGB(92, 92, 92));
    timeLabel = OstraImageLabel::create<OstraTimeLabel>();
    timeLabel->delegate = std::static_pointer_cast<OstraImageLabelDelegate>(self());
    placeLabel = RLLocationLabel::create();
    placeButton = ui::Button::create();
    placeButton->accessibilityLabel = "place";
    std::weak_ptr<OstraCommentsViewController> weak = self();
    placeButton->addAction(
        [weak](auto&&...) {
            if (auto screen = weak.lock()) screen->doClickLocation();
        },
        ui::ControlEventTouchUpInside);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{noteLabel, timeLabel, placeLabel, placeButton})
        textContainer->addSubview(view);

    if (waypoint_->hasPhoto() && photoWaypoint && photo) {
        photo->waypoint = waypoint_;
        if (auto local = waypoint_->bigImage()) {
            photo->setImage(std::make_shared<gfx::Image>(*local));
        } else {
            std::optional<std::string> url;
            if (waypoint_->image_m) url = waypoint_->image_m->absoluteString();
            photo->photoUrl = url;
            photo->setImageWithURL(url, NoCache::imageNamedWithoutCache("avatar_placeholder.png"));
        }
        const auto size = waypoint_->imageSize;
        const auto origin = photoWaypoint->frame().origin;
        photoWaypoint->setFrame({origin.x, origin.y, size.width, size.height});
        photo->setFrame(photoWaypoint->bounds());
        noteLabel->displayAt(10, 5);
        placeTextPart(photoWaypoint->frame().maxY(), 279.5);
        detailView_->addSubview(photoWaypoint);
        detailView_->addSubview(textWaypoint);
        detailView_->setFrame({0, 0, kHeaderWidth, textWaypoint->frame().maxY()});
    } else {
        if (photoWaypoint) photoWaypoint->removeFromSuperview();
        noteLabel->displayAt(10, 10);
        placeTextPart(kTextWaypointTop, 280);
        detailView_->addSubview(textWaypoint);
        detailView_->setFrame({0, 0, kHeaderWidth, textWaypoint->frame().height() + kTextWaypointTop});
    }

    const auto container = textContainer->frame();
    const double height = detailView_->frame().height();
    separator_ = ui::View::create({container.x(), height - kSeparatorHeight, container.width(), kSeparatorHeight});
    separator_->setBackgroundColor(gfx::RGB(231, 231, 231));
    detailView_->addSubview(separator_);
}

// The note, the time and the place line in the text container, and the
// text part at `top`; the place pill's right edge at `placeRight`.
void OstraCommentsViewController::placeTextPart(double top, double placeRight) {
    noteLabel->displayText(waypoint_->note.value_or(""), kNoteWidth, DBL_MAX);
    const auto note = noteLabel->frame();
    // Under a photo without text the time sits closer to the (empty) note.
    const double gap = waypoint_->hasPhoto() && !waypoint_->hasText() ? 4 : 11;
    timeLabel->setText(waypoint_->localTime());
    const auto timeSize = timeLabel->frame().size;
    timeLabel->setFrame({10, note.maxY() + gap, timeSize.width, timeSize.height});
    const auto time = timeLabel->frame();

    const double maxWidth = textContainer->frame().width() - time.x() - time.width() - 20;
    bool shown = true;
    if (auto poi = waypoint_->poi()) {
        if (poi->shouldShowFee())
            placeLabel->showPOI(poi, poi->fee.value_or(""), poi->currency.value_or(""), maxWidth);
        else
            placeLabel->showPOI(poi, maxWidth);
    } else if (auto address = waypoint_->formattedAddress();
               geo::CoordinateIsValid(waypoint_->coordinate()) && address && !address->empty()) {
        placeLabel->showAddress(*address, maxWidth);
    } else {
        shown = false;
    }
    placeLabel->setHidden(!shown);
    placeButton->setHidden(!shown);
    if (shown) {
        const auto pill = placeLabel->frame().size;
        placeLabel->setFrame({placeRight - pill.width, time.y() - 2.5, pill.width, pill.height});
        placeButton->setFrame(placeLabel->frame());
    }

    auto container = textContainer->frame();
    textContainer->setFrame({container.x(), container.y(), container.width(), time.maxY() + kBelowTime});
    textWaypoint->setFrame({0, top, kHeaderWidth, textContainer->frame().maxY()});
}
