/*
 * Draws one waypoint as a table row: a white card with an optional photo, note, time, place and
 * counters, and acts on taps there. The views are made once by initWithStyle; setWaypoint then
 * fills and places them, and runs again when the cell takes another waypoint. It stacks the parts
 * downward from a running offset, while heightForWaypoint adds up the same spacings without a
 * cell, so a spacing changed in one must change in the other. Tap handlers read the waypoint held
 * at that moment, and the preview flag influences both the layout and the taps.
 */
#include "app/trip/OstraWaypointCell.h"

#include <cfloat>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Hierarchy.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraBusinessAccessor.h"
#include "app/net/OstraBusinessRequest.h"
#include "app/photo/OstraPhotoView.h"
#include "app/widgets/OstraLabel.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"

namespace {

const gfx::Color kWaypointCellGrey = gfx::RGB(92, 92, 92);

// Shared by the note's label and textHeight: a different font in either would make the measured
// row height disagree with the drawn text.
gfx::FontPtr textFont() { return gfx::Font::systemFontOfSize(14); }

// A missing note and an empty one count the same, so both get the layout without text.
bool hasText(const OstraWaypoint& waypoint) { return waypoint.note && !waypoint.note->empty(); }

}  // namespace

OstraWaypointCell::OstraWaypointCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

OstraWaypointCell::~OstraWaypointCell() {
    // The like request may outlive the row; it must not call a freed delegate.
    OstraBusinessAccessor::sharedInstance()->removeDelegate(static_cast<const void*>(this));
}

// Setup is a second step because it needs shared_from_this, which does not work until a shared_ptr
// owns the cell. A cell built by the constructor alone has no subviews, and setWaypoint would
// dereference null pointers.
std::shared_ptr<OstraWaypointCell> OstraWaypointCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraWaypointCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->initWithStyle();
    return cell;
}

void OstraWaypointCell::initWithStyle() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    auto self = std::static_pointer_cast<OstraWaypointCell>(shared_from_this());
    std::weak_ptr<OstraWaypointCell> weak = self;
    // Wraps a member function as a button action that ignores whatever arguments the button
    // passes. The capture is weak because the cell holds its buttons: a strong one would form a
    // cycle and keep the cell alive.
    auto bind = [weak](void (OstraWaypointCell::*action)()) {
        return [weak, action](auto&&...) {
            if (auto cell = weak.lock()) ((*cell).*action)();
        };
    };

    // Back to front: card, text, time, shadow, hidden button, photo, photo
    // cover, counters, place label, place button, rule.
    backgroundView_ = ui::View::create({15, 0, 290, 100});
    backgroundView_->setBackgroundColor(gfx::Color::white());
    content->addSubview(backgroundView_);
    label_ = OstraLabel::create({25, 0, kTextWidth, 0});
    label_->setFont(textFont());
    label_->setTextColor(kWaypointCellGrey);
    content->addSubview(label_);
    dateLabel_ = OstraImageLabel::create<OstraTimeLabel>({24, 0, 150, 15});
    dateLabel_->delegate = std::static_pointer_cast<OstraImageLabelDelegate>(self);
    content->addSubview(dateLabel_);
    shadow_ = ui::ImageView::create({0, 0, kWidth, kShadowHeight});
    shadow_->setImage(NoCache::imageNamedWithoutCache("waypoint_cell_shadow.png"));
    content->addSubview(shadow_);
    // Added after the text but before the photo, counters and place button, so it lies beneath
    // those three and they can take their own taps; a tap elsewhere on the card opens the
    // comments.
    hiddenButton_ = ui::Button::create();
    hiddenButton_->setBackgroundColor(gfx::Color::clear());
    hiddenButton_->addAction(bind(&OstraWaypointCell::commentButtonClicked2), ui::ControlEventTouchUpInside);
    content->addSubview(hiddenButton_);
    photo_ = OstraPhotoView::create();
    photo_->showProgressBar = true;
    photo_->setIsClickable(true);
    content->addSubview(photo_);
    photoCover_ = ui::ImageView::create();
    photoCover_->setImage(NoCache::imageNamedWithoutCache("waypointcell_photocover.png"));
    // The cover lies over the photo, so it has to let touches through or the photo's lower part
    // could not be tapped.
    photoCover_->userInteractionEnabled = false;
    content->addSubview(photoCover_);
    likeCommentView_ = OstraLikeCommentView::create();
    likeCommentView_->delegate = std::static_pointer_cast<OstraLikeCommentViewDelegate>(self);
    content->addSubview(likeCommentView_);
    locationLabel_ = RLLocationLabel::create();
    content->addSubview(locationLabel_);
    locationLabelButton_ = ui::Button::create();
    locationLabelButton_->accessibilityLabel = "place";
    locationLabelButton_->addAction(bind(&OstraWaypointCell::showLocationOnMap), ui::ControlEventTouchUpInside);
    content->addSubview(locationLabelButton_);
    shadowBar_ = ui::View::create({15, 0, 290, 3});
    shadowBar_->setBackgroundColor(gfx::RGB(231, 231, 231));
    content->addSubview(shadowBar_);
}

double OstraWaypointCell::textHeight(const std::string& text) {
    if (text.empty()) return 0;
    return OstraLabel::sizeForText(text, textFont(), gfx::LineBreakMode::WordWrap, kTextWidth, DBL_MAX).height;
}

// Works from the waypoint alone, so a row can be measured before a cell exists. With a photo it
// relies on imageSize, which must already hold the size to be shown; nullptr gives 0.
double OstraWaypointCell::heightForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint) return 0;
    const std::string text = hasText(*waypoint) ? *waypoint->note : "";
    if (waypoint->hasPhoto()) {
        // Without a note the time moves up 3 points instead of leaving a gap. A photo 200 high
        // gives -3 + 200 + 63 = 260; with a note 34 high, 38 + 200 + 63 = 301.
        const double t = text.empty() ? -3 : textHeight(text) + 4;
        return t + waypoint->imageSize.height + 12 + 15 + 18 + 18;
    }
    // The last 6 is the top margin that replaces the photo, the starting p of setWaypoint. A note
    // 34 high gives 34 + 73 = 107.
    return textHeight(text) + 4 + 12 + 15 + 18 + 18 + 6;
}

void OstraWaypointCell::setClickPhotoGoToGalleryMode(bool mode) {
    clickPhotoGoToGalleryMode_ = mode;
    photo_->clickedGoToGalleryMode = mode;
}

// Hides the shadow image alone; the row keeps its height and the card still ends kShadowHeight
// above the bottom.
void OstraWaypointCell::hasTimeLine(bool show) { shadow_->setHidden(!show); }

void OstraWaypointCell::setWaypoint(std::shared_ptr<OstraWaypoint> waypoint) {
    waypoint_ = std::move(waypoint);
    // With nullptr the views keep their earlier content, but the cell's own tap handlers then
    // return at once.
    if (!waypoint_) return;
    photo_->waypoint = waypoint_;

    // The running offset: the bottom of the photo, or a 6 point margin when there is none.
    double p = 6;
    if (waypoint_->hasPhoto()) {
        if (auto local = waypoint_->bigImage()) {
            auto picture = std::make_shared<gfx::Image>(*local);
            // In preview the size comes from the picture itself, at half its dimensions: 580 by
            // 400 becomes 290 by 200. This writes to the shared waypoint and must come before the
            // frames and heightForWaypoint below, which read imageSize. The preview flag therefore
            // has to be set before the waypoint.
            if (localPreviewMode_) waypoint_->imageSize = {picture->width() / 2, picture->height() / 2};
            photo_->setImage(picture);
        } else {
            photo_->showProgressBar = true;
            std::optional<std::string> url;
            if (waypoint_->image_m) url = waypoint_->image_m->absoluteString();
            photo_->photoUrl = url;
            photo_->setImageWithURL(url, NoCache::imageNamedWithoutCache("place_holder_big.png"));
        }
        const auto size = waypoint_->imageSize;
        photo_->setFrame({(kWidth - size.width) / 2, 0, size.width, size.height});
        photo_->setHidden(false);
        // If the cover image could not be loaded, the cover gets height 0 and the rest of the
        // layout is unaffected.
        const double coverHeight = photoCover_->image() ? photoCover_->image()->height() : 0;
        photoCover_->setFrame({photo_->frame().origin.x, size.height - coverHeight, size.width, coverHeight});
        photoCover_->setHidden(false);
        p = size.height;
    } else {
        photo_->setHidden(true);
        photoCover_->setHidden(true);
    }
    const double h = heightForWaypoint(waypoint_);

    label_->displayAt(25, p + 4);
    label_->displayText(waypoint_->note.value_or(""), kTextWidth, DBL_MAX);
    // The height the note takes up, with the same +4 and -3 as heightForWaypoint. Under a photo
    // 200 high the time sits at 200 - 3 + 12 = 209 without a note, and at 200 + 38 + 12 = 250 with
    // one 34 high.
    const double d = hasText(*waypoint_) ? label_->frame().height() + 4 : -3;

    auto date = dateLabel_->frame();
    dateLabel_->setFrame({24, p + d + 12, date.size.width, date.size.height});
    std::string when;
    if (waypoint_->date) {
        // The waypoint's own time zone is used when known, so the row shows local time at the
        // place.
        when = waypoint_->timezone
                   ? DateFormat::stringWithDateFormat(*waypoint_->date, "yyyy-MM-dd HH:mm", *waypoint_->timezone)
                   : DateFormat::stringWithDateFormat(*waypoint_->date, "yyyy-MM-dd HH:mm");
    }
    // Set even when there is no date: the empty text clears the time of the waypoint the cell
    // showed before.
    dateLabel_->setText(when);

    backgroundView_->setFrame({15, 0, 290, h - kShadowHeight});
    shadow_->setFrame({0, h - kShadowHeight, kWidth, kShadowHeight});
    const double rule = shadowBar_->frame().height();
    // The rule lies inside the card, its lower edge on the card's lower edge, where the shadow
    // begins.
    shadowBar_->setFrame({15, h - kShadowHeight - rule, 290, rule});

    // Counters need a waypoint with a server id, and a photo to sit on, since renderFloatButton
    // places them from the photo's frame; that frame is already set here.
    const bool counters = waypoint_->remoteId != 0 && waypoint_->hasPhoto();
    likeCommentView_->setHidden(!counters);
    if (counters) renderFloatButton();

    auto poi = waypoint_->poi();
    // A first test only: a valid coordinate without a POI still needs a non-empty address, or
    // place turns false again below. An address without a valid coordinate or POI is not shown.
    bool place = geo::CoordinateIsValid(waypoint_->coordinate()) || poi;
    if (place) {
        const double width = kWidth - dateLabel_->frame().maxX() - 10 - 10 - 15;
        if (poi) {
            if (poi->shouldShowFee())
                locationLabel_->showPOI(poi, poi->fee.value_or(""), poi->currency.value_or(""), width);
            else
                locationLabel_->showPOI(poi, width);
        } else if (auto address = waypoint_->formattedAddress(); address && !address->empty()) {
            locationLabel_->showAddress(*address, width);
        } else {
            place = false;
        }
    }
    locationLabel_->setHidden(!place);
    locationLabelButton_->setHidden(!place);
    if (place) {
        auto frame = locationLabel_->frame();
        // Aligned by its right edge at 295, using the width the label has after its text was set:
        // 80 wide starts at 215. The invisible button then copies this frame, so it must come
        // second.
        locationLabel_->setFrame(
            {295 - frame.width(), dateLabel_->frame().origin.y - 3, frame.width(), frame.height()});
        locationLabelButton_->setFrame(locationLabel_->frame());
    }
    hiddenButton_->setFrame({0, 0, kWidth, shadowBar_->frame().maxY()});
    auto own = frame();
    setFrame({own.origin.x, own.origin.y, kWidth, h});
}

// Also runs when a like request ends, by which time the cell may hold another waypoint or none. It
// leaves the hidden state alone, so counters hidden by setWaypoint stay hidden.
void OstraWaypointCell::renderFloatButton() {
    if (!waypoint_) return;
    likeCommentView_->setCommentCount(waypoint_->replyCount());
    likeCommentView_->setLikeCount(waypoint_->likeCount());
    likeCommentView_->setIsRecommended(waypoint_->isRecommended());
    const auto size = likeCommentView_->frame().size;
    const double pad = OstraLikeCommentView::padding();
    // The frame is pushed right and down by the padding, so that the content inside that rim, not
    // the frame, ends at 295.5 across and 16.5 above the photo's bottom.
    likeCommentView_->setFrame(
        {295.5 - size.width + pad, photo_->frame().maxY() - size.height - 16.5 + pad, size.width, size.height});
}

// ---- Taps ----

void OstraWaypointCell::likeButtonClicked() {
    if (localPreviewMode_ || !waypoint_) return;
    // Made at the first like and kept, so one request object serves the cell for later likes too.
    if (!likeWaypointBR_) {
        likeWaypointBR_ = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
        likeWaypointBR_->setDelegate(std::static_pointer_cast<OstraLikeWaypointBusinessRequestDelegate>(
            std::static_pointer_cast<OstraWaypointCell>(shared_from_this())));
    }
    // Toggles: the second argument is the state wanted, so a waypoint already liked is sent false.
    likeWaypointBR_->likeWayponit(waypoint_, !waypoint_->isRecommended());
}

void OstraWaypointCell::likeWaypointBusinessRequestFinished(std::shared_ptr<OstraLikeWaypointBusinessRequest>,
                                                            bool succeed) {
    // Redrawn after a failure as well, so the counters match what the waypoint now holds.
    renderFloatButton();
    if (!succeed) ui::Toast::show(core::localized("ERROR_NETWORK_FAIL"));
}

void OstraWaypointCell::openComments(bool commentsFirst) {
    auto screen =
        ScreenByName::make("OstraCommentsViewController",
                           {{"showCommentsAtBegining", ui::Value(commentsFirst)}, {"waypoint", ui::Value(waypoint_)}},
                           "OstraWaypointCell");
    if (!screen) return;
    // The stack of the page showing this row; the visible one only for a row
    // outside any screen. (The visible one alone misses a page presented
    // over another presented screen.)
    auto page = Hierarchy::ancestorViewController(sharedAs<ui::View>());
    auto nav = page ? page->navigationController() : nullptr;
    if (!nav) {
        auto visible = OstraModel::sharedInstance()->visibleViewController();
        nav = visible ? visible->navigationController() : nullptr;
        // The visible controller may itself be a navigation controller, which is then the stack to
        // push on. If no stack is found, the new screen is dropped without a message.
        if (!nav) nav = std::dynamic_pointer_cast<ui::NavigationController>(visible);
    }
    if (nav) nav->pushViewController(screen, true);
}

// Comments need a server id, so a waypoint with remoteId 0 opens nothing. This entry asks for the
// comments first; commentButtonClicked2, for the rest of the card, does not.
void OstraWaypointCell::commentButtonClicked() {
    if (!waypoint_ || waypoint_->remoteId == 0 || localPreviewMode_) return;
    openComments(true);
}

void OstraWaypointCell::commentButtonClicked2() {
    if (!waypoint_ || waypoint_->remoteId == 0 || localPreviewMode_) return;
    openComments(false);
}

void OstraWaypointCell::imageLabelClicked(OstraImageLabel&) {
    if (!waypoint_ || waypoint_->remoteId == 0) return;
    openComments(true);
}

void OstraWaypointCell::showLocationOnMap() {
    if (localPreviewMode_ || !waypoint_) return;
    waypoint_->showLocation();
}
