/*
 * Builds one table row for a waypoint and refills the same views each time a waypoint is set.
 * Making it takes two steps, the object first and then its views, and a waypoint may be set only
 * after both. The refill runs in a fixed order: whether there is a photo picks the left edge and
 * the widths, whether there is a place picks the room for the text, and where the text ends
 * decides where the time and the place go. Upload progress, the extra view and photo taps then
 * work on the views and the waypoint kept by that refill.
 */
#include "app/trip/OstraWaypointEditingCell.h"

#include <algorithm>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+Rotation.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraWindowPhoto.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/widgets/OstraImageLabel.h"
#include "app/widgets/OstraLabel.h"
#include "app/widgets/RLProgressBar.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

// The dark grey is for a waypoint's own note, the light one for the text shown when it has none. A
// reused row switches between them, so both branches of setWaypoint set the colour.
const ui::Color kEditingCellDarkText = ui::Color::colorWithWhite(92.0 / 255);
const ui::Color kEditingCellLightText = ui::Color::colorWithWhite(0.6);

}  // namespace

OstraWaypointEditingCell::OstraWaypointEditingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

// build() is called after make_shared because it passes a shared pointer to the cell as the
// button's target, which cannot be had inside the constructor.
std::shared_ptr<OstraWaypointEditingCell> OstraWaypointEditingCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraWaypointEditingCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

void OstraWaypointEditingCell::build() {
    background = ui::View::create({15, 0, 290, kCardHeight});
    background->setBackgroundColor(ui::Color::white());
    content = OstraLabel::create({116, 10, 148, 55});
    content->setBackgroundColor(ui::Color::clear());
    content->setFont(Gotham::gothamBookWithSize(14, true));
    content->setTextColor(kEditingCellDarkText);
    content->label()->lineBreakMode = ui::LineBreakMode::TruncateTail;
    // A note of up to 500 characters in a card of fixed height: the row shows
    // its beginning, the trip page all of it.
    content->label()->fit = ui::LabelFit::MayShortenContent;
    timeLabel = OstraImageLabel::create<OstraTimeLabel>({116, 67, 150, 15});
    timeLabel->removeButton();
    photo = ui::ImageView::create({15, 0, kCardHeight, kCardHeight});
    photo->setBackgroundColor(ui::Color::clear());
    photo->setClipsToBounds(true);
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    // The icon spans x 5 to 25, across the photo's left edge at 15, and its middle at y 46 is half
    // of the 92-point card.
    syncIdentifier = ui::ImageView::create({5, 36, 20, 20});
    syncIdentifier->setBackgroundColor(ui::Color::clear());
    // The photo's frame is {15, 0, 92, 92}, so the bar lies at y 89 and fills the photo's last 3
    // points. The button takes the same frame.
    const ui::Rect p = photo->frame();
    syncBar = RLProgressBar::create({p.x(), p.maxY() - 3, p.width(), 3});
    syncBar->setHidden(true);
    photoButton = ui::Button::create(p);
    photoButton->setBackgroundColor(ui::Color::clear());
    photoButton->addTarget(sharedAs<OstraWaypointEditingCell>(), &OstraWaypointEditingCell::clickPhoto,
                           ui::ControlEventTouchUpInside);
    poiView = RLLocationLabel::create();
    shadow = ui::ImageView::create({0, kCardHeight, 320, 15});
    shadow->setImage(ui::imageNamed("waypoint_cell_shadow.png"));
    auto root = contentView();
    // Views added later lie on top: the clear button must follow the photo to get its taps, and
    // the icon and the bar must follow it to be seen.
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             background, photo, photoButton, content, timeLabel, syncIdentifier, syncBar, poiView, shadow})
        root->addSubview(v);
    // The shadow starts at y 92, so a row of 92 cuts it off completely, while a row of 106 shows
    // 14 of its 15 points.
    setClipsToBounds(true);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void OstraWaypointEditingCell::setWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    // A null waypoint is kept too, but the views go on showing the earlier one. clickPhoto and
    // renderPoiViewAtX then do nothing.
    waypoint_ = waypoint;
    if (!waypoint_) return;
    auto& w = *waypoint_;
    // 1. The photo.
    double x = 25, width = 236, poiWidth = 250;
    const bool withPhoto = w.hasPhoto();
    photo->setHidden(!withPhoto);
    photoButton->setHidden(!withPhoto);
    if (withPhoto) {
        // A picture already held is preferred, the small one first, and the network is asked only
        // when there is neither. Without an address the loader gets an empty string and the
        // placeholder.
        if (auto small = w.smallImage())
            photo->setImage(std::make_shared<const gfx::Image>(*small));
        else if (auto full = w.image())
            photo->setImage(std::make_shared<const gfx::Image>(*full));
        else
            ZQNetworking::setImageWithURL(photo, w.image_s ? w.image_s->absoluteString() : std::string(),
                                          ui::imageNamed("photo_placeholder"));
        // The text moves right of the photo, which ends at 107. The place ends at x 275 either
        // way: 116 + 159 or 25 + 250.
        x = 116, width = 148, poiWidth = 159;
    }
    // 2. The place.
    const auto poi = w.poi();
    if (poi) {
        // Two lines of the text, then the time and the place under it.
        content->label()->numberOfLines = 2;
        content->setFrame({x, 10, width, kTextWithPlaceHeight});
    } else {
        content->label()->numberOfLines = 0;
        content->setFrame({x, 10, width, 55});
        timeLabel->setFrame({x, 67, 150, 15});
        // A reused row may still show the place of its former waypoint, so it has to be hidden
        // here.
        poiView->setHidden(true);
    }
    // 3. The text.
    const ui::Rect c = content->frame();
    if (!w.hasText()) {
        content->setTextColor(kEditingCellLightText);
        content->displayText(core::localized("NO_PHOTO_DESCRIPTION"), c.width(), c.height());
    } else {
        content->setTextColor(kEditingCellDarkText);
        content->displayText(*w.note, c.width(), c.height());
    }
    if (poi) {
        // The frame is read again, after the text is set. Text ending at 46 puts the time at 52
        // and the place at 52 + 15 + 4 = 71. Text ending at 27 puts the time at 33, and the place
        // stays at its minimum of 59, not 52.
        const double timeTop = std::max(30.0, content->frame().maxY() + 6);
        timeLabel->setFrame({x, timeTop, 150, 15});
        poiView->setHidden(false);
        renderPoiViewAtX(x, std::max(59.0, timeTop + 15 + 4), poiWidth);
    }
    // 4. The time in the waypoint's zone.
    timeLabel->setText(w.date ? DateFormat::stringWithDateFormat(*w.date, "yyyy-MM-dd HH:mm",
                                                                 w.timezone.value_or(core::TimeZone::systemTimeZone()))
                              : std::string());
    // 5. The upload state.
    Rotation::stopRotate(syncIdentifier);
    syncBar->setHidden(!(w.syncing && withPhoto));
    if (w.syncing) {
        syncIdentifier->setImage(ui::imageNamed("syncing.png"));
        Rotation::startRotate(syncIdentifier);
        syncBar->setProgress(w.uploadProgress);
    } else {
        // A null image clears the icon a reused row may still carry, so a waypoint waiting for
        // upload shows none.
        syncIdentifier->setImage(w.needSyncToServer() ? nullptr : ui::imageNamed("synced.png"));
    }
}

// Moves the bar but does not reveal it: setWaypoint shows it only for a waypoint that has a photo
// and is syncing.
void OstraWaypointEditingCell::setUploadProgress(float progress) { syncBar->setProgress(progress); }

// Replaces the view shown before, and null just removes it. The view keeps its size: one 30 high
// is placed at y (92 - 30) / 2 = 31.
void OstraWaypointEditingCell::showView(const std::shared_ptr<ui::View>& view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (!view) return;
    const ui::Rect f = view->frame();
    view->setFrame({287, (kCardHeight - f.height()) / 2, f.width(), f.height()});
    contentView()->addSubview(view);
}

void OstraWaypointEditingCell::renderPoiViewAtX(double x, double y, double width) {
    if (!waypoint_) return;
    // The place is filled in first, because the next line takes the view's height from its frame.
    poiView->showPOI(waypoint_->poi(), width);
    poiView->setFrame({x, y, width, poiView->frame().height()});
}

// The full picture, when held, replaces the small one in the row and is enlarged from there.
// Otherwise the viewer gets the address of the medium picture, or an empty string.
void OstraWaypointEditingCell::clickPhoto() {
    if (!waypoint_) return;
    if (auto image = waypoint_->image()) {
        photo->setImage(std::make_shared<const gfx::Image>(*image));
        OstraWindowPhoto::showImageView(photo);
    } else {
        OstraWindowPhoto::showImageView(photo,
                                        waypoint_->image_m ? waypoint_->image_m->absoluteString() : std::string());
    }
}
