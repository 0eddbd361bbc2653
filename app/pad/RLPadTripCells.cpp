/*
 * Builds the views of the tablet's trip page in code: the header with its folding map, the date
 * rows and the waypoint rows. The registered builders make empty cells, updateUI fills them from
 * their data, and layoutUI places the parts by measuring the texts just set, so it has to run
 * after the filling. A waypoint row comes in three classes, picked by cellClassWithData. Its
 * height is computed by heightWithData without a cell, from the same photoSize and textHeight that
 * layoutUI uses, so a change to the spacing in one must be made in the other.
 */
#include "app/pad/RLPadTripCells.h"

#include <algorithm>
#include <cmath>

#include "app/category/RLMileageText.h"
#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+Ostra.h"
#include "app/category/UILabel+Multiline.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/TripDates.h"
#include "app/pad/PadLayout.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {

// Used both when a note is measured and when the text row lifts its label, so that the two cancel
// out at the top.
constexpr double kTripCellTextPadding = 5;
const gfx::Color kTripCellGrey = gfx::Color::fromBytes(153, 153, 153);
const gfx::Color kTripCellText = gfx::Color::fromBytes(92, 92, 92);
const gfx::Color kTripCellDash = gfx::Color::fromBytes(201, 201, 201);

std::string tripCellDateText(const std::optional<core::Date>& date) {
    return date ? DateFormat::stringWithDateFormat(*date, "yyyy.MM.dd") : std::string();
}

// Zero gives an empty title, which layoutUIButton takes as a sign to leave out the gap between
// icon and number.
std::string tripCellCountTitle(int count) { return count == 0 ? std::string() : std::to_string(count); }

void tripCellMoveTop(const std::shared_ptr<ui::View>& view, double top) {
    auto frame = view->frame();
    frame.origin.y = top;
    view->setFrame(frame);
}

}  // namespace

// ---- Header ----

std::shared_ptr<RLPadTripInfoHeader> RLPadTripInfoHeader::create(double width) {
    // Starts folded: the map strip on top and the info area directly below it. The expanding and
    // folding methods keep this stacking and only change the map's height.
    auto header = std::make_shared<RLPadTripInfoHeader>(ui::Rect(0, 0, width, kMapHeight + kInfoHeight));
    header->setBackgroundColor(padlayout::kPageBackground);
    header->tripInfoContainerView = std::make_shared<ui::View>(ui::Rect(0, kMapHeight, width, kInfoHeight));
    header->addSubview(header->tripInfoContainerView);
    auto& info = *header->tripInfoContainerView;
    // The border is a circle of radius 40 and the picture one of radius 36 set 4 points further
    // in, which leaves a white ring 4 points wide.
    header->avatarBorderView = std::make_shared<ui::View>(ui::Rect(width / 2 - 40, 10, 80, 80));
    header->avatarBorderView->setCornerRadius(40);
    header->avatarBorderView->setBackgroundColor(gfx::Color::white());
    info.addSubview(header->avatarBorderView);
    header->avatarImageView = ui::ImageView::create(ui::Rect(width / 2 - 36, 14, 72, 72));
    header->avatarImageView->setCornerRadius(36);
    header->avatarImageView->setClipsToBounds(true);
    info.addSubview(header->avatarImageView);
    header->userNameContainerView = std::make_shared<ui::View>(ui::Rect(width / 2 - 60, 94, 120, 22));
    info.addSubview(header->userNameContainerView);
    header->userNameLabel = padlayout::addLabel(*header->userNameContainerView, ui::Rect(0, 0, 120, 22), 15, true,
                                          padlayout::kAccent);
    header->userNameLabel->textAlignment = gfx::TextAlignment::Center;
    header->tripNameLabel = padlayout::addLabel(info, ui::Rect(40, 120, width - 80, 30), 24, true,
                                          gfx::Color::fromBytes(51, 51, 51));
    header->tripNameLabel->textAlignment = gfx::TextAlignment::Center;
    // Five equal columns between margins of 40. At a width of 840 each is 152 wide, and the third
    // starts at 40 + 2 * 152 = 344.
    const double column = (width - 80) / 5;
    int i = 0;
    for (auto* slot : {&header->tripStartDateLabel, &header->tripDurationLabel, &header->tripMileageLabel,
                       &header->tripViewCountLabel, &header->tripFavoriteCountLabel}) {
        *slot = padlayout::addLabel(info, ui::Rect(40 + column * i++, 160, column, 20), 14, false, kTripCellGrey);
        (*slot)->textAlignment = gfx::TextAlignment::Center;
    }
    header->mapContainerView = std::make_shared<ui::View>(ui::Rect(0, 0, width, kMapHeight));
    header->mapContainerView->setClipsToBounds(true);
    header->mapContainerView->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    // Index 0 puts the map behind the info area. expandingMapView brings it to the front and
    // foldingMapView sends it back here.
    header->insertSubview(header->mapContainerView, 0);
    header->mapEmbedView = std::make_shared<ui::View>(ui::Rect(0, 0, width, kMapHeight));
    header->mapEmbedView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // The folded map takes no touches. The map added by addMapView lies inside this view, so this
    // one switch covers it too.
    header->mapEmbedView->userInteractionEnabled = false;
    header->mapContainerView->addSubview(header->mapEmbedView);
    header->mapCover = std::make_shared<ui::View>(ui::Rect(0, 0, width, kMapHeight));
    header->mapCover->setBackgroundColor(gfx::Color(1, 1, 1, 0.15));
    header->mapCover->userInteractionEnabled = false;
    header->mapContainerView->addSubview(header->mapCover);
    header->mapShadow = std::make_shared<ui::View>(ui::Rect(0, kMapHeight - 2, width, 2));
    header->mapShadow->setBackgroundColor(gfx::Color(0, 0, 0, 0.1));
    header->mapContainerView->addSubview(header->mapShadow);
    header->expandButton = ui::Button::create(ui::Rect(width - 60, kMapHeight - 56, 44, 44));
    header->expandButton->setImage(ui::imageNamed("journey_expand_down"));
    header->expandButton->accessibilityIdentifier = "expand";
    header->expandButton->accessibilityLabel = core::localized("MAP_EXPAND");
    header->addSubview(header->expandButton);
    header->editButton = ui::Button::create(ui::Rect(width - 120, kMapHeight + 12, 100, 32));
    header->editButton->setTitle(core::localized("PAD_TRIP_EDIT"));
    header->editButton->setTitleColor(padlayout::kAccent);
    header->editButton->accessibilityIdentifier = "edit";
    header->addSubview(header->editButton);
    return header;
}

// True only for a trip whose owner is known and is the user. It is asked again on folding, since
// expanding hides the button for everybody.
bool RLPadTripInfoHeader::showsEditButton() const { return trip && trip->userInfo && trip->userInfo->isSelf(); }

void RLPadTripInfoHeader::updateUI() {
    // No owner (a trip known by its id, or an answer without one): nothing to show.
    if (!trip || !trip->userInfo || trip->userInfo->userId == 0) {
        setHidden(true);
        return;
    }
    // Undoes an earlier hiding, as the same header may first get a trip without an owner and later
    // the complete one.
    setHidden(false);
    static const auto placeholder = ui::imageNamed("avatar_placeholder.png");
    const auto& owner = *trip->userInfo;
    if (owner.avatar_m)
        ZQNetworking::setImageWithURL(avatarImageView, owner.avatar_m->absoluteString(), placeholder);
    else
        avatarImageView->setImage(placeholder);
    userNameLabel->setText(owner.userName);
    tripNameLabel->setText(trip->name().value_or(""));
    tripStartDateLabel->setText(TripDates::rowStartText(*trip));
    tripDurationLabel->setText(Ostra::pluralStringForNumber(static_cast<uint64_t>(trip->daysShown()),
                                                            core::localized("N_DAYS_PLURAL")));
    tripMileageLabel->setText(RLMileageText::withUnit(trip->mileage, RLMileageText::interfaceLanguage()));
    // Bare numbers beside the date, days and distance would say nothing.
    tripViewCountLabel->setText(Ostra::localizedCount("N_VIEWS_PLURAL", trip->viewCount()));
    // The heart keeps the trip among the reader's favourites: worded as Me's tile and pane word it.
    tripFavoriteCountLabel->setText(Ostra::localizedCount("N_BOOKMARKS_PLURAL", trip->recommenCount()));
    // An update that arrives while the map is expanded must not bring the button back over it.
    editButton->setHidden(!showsEditButton() || expanded_);
    layoutUI();
}

void RLPadTripInfoHeader::layoutUI() {
    // The result is a change in width, not a width. It can be added to the container because the
    // label is kept exactly as wide as its container, which the last line of this method restores.
    const double change = Multiline::adjustedWidthThatFits(userNameLabel);
    auto container = userNameContainerView->frame();
    container.size.width += change;
    auto superFrame = userNameContainerView->superview() ? userNameContainerView->superview()->bounds() : bounds();
    // Centres on whole points: a container 151 wide in 700 gives 274.5 and starts at 274.
    container.origin.x = std::floor((superFrame.width() - container.width()) / 2);
    userNameContainerView->setFrame(container);
    userNameLabel->setFrame(ui::Rect(0, 0, container.width(), container.height()));
}

void RLPadTripInfoHeader::addMapView(const std::shared_ptr<ui::View>& mapView) {
    if (!mapView) return;
    mapView->setFrame(mapEmbedView->bounds());
    // The map then follows mapEmbedView when expanding or folding gives that view a new frame.
    mapView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    mapEmbedView->addSubview(mapView);
}

void RLPadTripInfoHeader::expandingMapView() {
    auto parent = superview();
    const double full = parent ? parent->bounds().height() : frame().height();
    auto f = frame();
    // The part below the map keeps its height: total minus map is kInfoHeight when folded, so the
    // header becomes full + kInfoHeight high. This is worked out before setFrame, because the map
    // container has a flexible height and may be resized along with the header.
    f.size.height = full + (f.height() - mapContainerView->frame().height());
    if (parent) f.size.width = parent->bounds().width();
    setFrame(f);
    auto map = mapContainerView->frame();
    map.size = {f.width(), full};
    // Set outright after the header's own frame, so the result does not depend on what
    // autoresizing made of the container.
    mapContainerView->setFrame(map);
    mapEmbedView->setFrame(ui::Rect(0, 0, map.width(), full));
    // The info area now begins where the map ends, a full superview height down.
    tripCellMoveTop(tripInfoContainerView, full);
    mapCover->setAlpha(0);
    // The fold's line belongs to the folded map's lower edge, not across the replay.
    mapShadow->setHidden(true);
    expandButton->setHidden(true);
    editButton->setHidden(true);
    // Only the expanded map can be moved and touched; foldingMapView takes this away again.
    mapEmbedView->userInteractionEnabled = true;
    bringSubviewToFront(mapContainerView);
    // Read by updateUI, which keeps the edit button hidden while this is set.
    expanded_ = true;
}

void RLPadTripInfoHeader::foldingMapView() {
    auto parent = superview();
    // Without a superview the map's present height stands in, which is the value expandingMapView
    // gave it.
    const double full = parent ? parent->bounds().height() : mapContainerView->frame().height();
    auto f = frame();
    // Reverses the expansion: from full + kInfoHeight, taking off full and adding kMapHeight
    // leaves kMapHeight + kInfoHeight, the height set by create.
    f.size.height = f.height() - full + kMapHeight;
    if (parent) f.size.width = parent->bounds().width();
    setFrame(f);
    auto map = mapContainerView->frame();
    map.size = {f.width(), kMapHeight};
    mapContainerView->setFrame(map);
    mapEmbedView->setFrame(ui::Rect(0, 0, map.width(), kMapHeight));
    tripCellMoveTop(tripInfoContainerView, kMapHeight);
    mapCover->setAlpha(1);
    mapShadow->setHidden(false);
    expandButton->setHidden(false);
    editButton->setHidden(!showsEditButton());
    mapEmbedView->userInteractionEnabled = false;
    sendSubviewToBack(mapContainerView);
    expanded_ = false;
}

// ---- Date row ----

void RLPadTripDateCell::registerNib(double width) {
    // The first call fixes the width for the builder. Later calls return here, even with another
    // width.
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [width](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripDateCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, width, kHeight});
        cell->dateLabel = padlayout::addLabel(*cell->contentView(), ui::Rect(0, 40, width, 28), 20, true, kTripCellText);
        cell->dateLabel->textAlignment = gfx::TextAlignment::Center;
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

std::string RLPadTripDateCell::textFor(const RLPadTripDateRow& row) {
    // A row without a date still gets the separator, so its text ends after the dash.
    return core::format("%@ - %@", core::format(core::localized("TRIP_DAY_ORDINAL"), row.dayIndex), tripCellDateText(row.date));
}

void RLPadTripDateCell::updateUI() {
    auto row = data.object<RLPadTripDateRow>();
    // A cell without a row is emptied, so a reused one does not keep the date of its former row.
    dateLabel->setText(row ? textFor(*row) : std::string());
    RLTableViewCell::updateUI();
}

// ---- Place strip ----

void RLPadTripWaypointLocationContainerView::drawRect(gfx::Canvas& canvas, const ui::Rect&) {
    const auto b = bounds();
    canvas.save();
    // Saved and restored around the drawing so that the dash pattern and line width do not stay
    // set on the canvas.
    canvas.setLineDash({1, 1}, 0);
    canvas.setLineWidth(1);
    canvas.drawLine({b.minX(), b.maxY() - 0.5}, {b.maxX(), b.maxY() - 0.5}, kTripCellDash);
    canvas.drawLine({b.minX(), b.minY() + 0.5}, {b.maxX(), b.minY() + 0.5}, kTripCellDash);
    canvas.restore();
}

// ---- Waypoint rows ----

RLPadTripWaypointCell::~RLPadTripWaypointCell() { OstraNotificationCenter::sharedInstance()->removeListener(this); }

std::shared_ptr<OstraWaypoint> RLPadTripWaypointCell::waypoint() const { return data.object<OstraWaypoint>(); }

std::string RLPadTripWaypointCell::cellClassWithData(const std::shared_ptr<OstraWaypoint>& waypoint) {
    // Photo and text give the base class, a photo alone the image row. Everything else is a text
    // row, a missing waypoint included.
    if (waypoint && waypoint->hasPhoto()) return waypoint->hasText() ? kClassName : RLPadTripWaypointImageCell::kClassName;
    return RLPadTripWaypointTextCell::kClassName;
}

gfx::Size RLPadTripWaypointCell::photoSize(const std::shared_ptr<OstraWaypoint>& waypoint) {
    // Without a waypoint the whole square box is assumed, so the layout still has a size to work
    // with.
    if (!waypoint) return {kPhotoBox, kPhotoBox};
    return waypoint->imageSizeThatFits({kPhotoBox, kPhotoBox}, OstraWaypoint::ScaleAspectFit);
}

double RLPadTripWaypointCell::textHeight(const std::string& text, double size, double width) {
    // The height of 1e7 leaves the text practically unlimited, so only the width decides where it
    // wraps. The result includes the padding above and below.
    return Multiline::strictSizeForText(text, gfx::Font::systemFontOfSize(size), gfx::LineBreakMode::TruncateTail,
                                        ui::Rect(0, 0, width, 1e7), {0, kTripCellTextPadding}, 0)
        .height;
}

double RLPadTripWaypointCell::heightWithData(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint) return 0;
    // Makes up for the place strip, which layoutUI shrinks from 42 points to 1 when there is no
    // place to name.
    const double location = waypoint->locationString().value_or("").empty() ? kNoLocationChange : 0;
    const std::string note = waypoint->note ? std::string(*waypoint->note) : std::string();
    const auto kind = cellClassWithData(waypoint);
    const auto photo = photoSize(waypoint);
    double height = 0;
    // Mirrors the stacking in layoutUI. With a place, a photo row uses photo + 19 + text + 16 + 42
    // + 60, which is photo + text + 137, while the formula gives photo + text + 204: 67 points
    // stay free at the bottom. The other two kinds come out with the same 67. The font sizes 18
    // and 36 must match textFontSize() of the classes, or the row and its label disagree.
    if (kind == kClassName)
        height = photo.height + 232 + (textHeight(note, 18, photo.width) - 28) + location;
    else if (kind == RLPadTripWaypointImageCell::kClassName)
        height = photo.height + 193 + location;
    else
        height = textHeight(note, 36, kPhotoBox) + 180 + location;
    return std::floor(height);
}

void RLPadTripWaypointCell::registerNibs(double width) {
    // The pointer argument is not used; it only tells the template which cell class to build. As
    // with the date row, the first registration of a name fixes its width.
    auto registerOne = [width]<class T>(const char* name, T*) {
        if (ui::Nib::exists(name)) return;
        ui::Nib::registerNib(name, [width, name](const ui::Value&) -> std::vector<ui::Value> {
            auto cell = std::make_shared<T>(ui::TableViewCellStyle::Default, name);
            cell->setFrame({0, 0, width, 400});
            auto content = cell->contentView();
            // The height of 400 is provisional, like the tops of the views inside; layoutUI sets
            // the real values from the waypoint.
            cell->containerView = std::make_shared<ui::View>(ui::Rect((width - kPhotoBox) / 2, 0, kPhotoBox, 400));
            cell->containerView->setBackgroundColor(gfx::Color::white());
            // Sized by layoutUI alone: the row's height is its waypoint's.
            cell->containerView->autoresizingMask = ui::ViewAutoresizingNone;
            content->addSubview(cell->containerView);
            auto& box = *cell->containerView;
            cell->waypointImageView = ui::ImageView::create(ui::Rect(0, 0, kPhotoBox, kPhotoBox));
            cell->waypointImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
            box.addSubview(cell->waypointImageView);
            // The size comes from the cell's own class, and layoutUI measures with the same call,
            // so the measured text is the drawn text.
            cell->waypointTextLabel = padlayout::addLabel(box, ui::Rect(20, 0, kPhotoBox - 40, 30), cell->textFontSize(),
                                                    false, kTripCellText);
            cell->waypointTextLabel->numberOfLines = 0;
            cell->locationContainerView =
                std::make_shared<RLPadTripWaypointLocationContainerView>(ui::Rect(0, 0, kPhotoBox, 42));
            cell->locationContainerView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            box.addSubview(cell->locationContainerView);
            cell->locationLabel = padlayout::addLabel(*cell->locationContainerView, ui::Rect(20, 11, kPhotoBox - 40, 20), 14,
                                                false, kTripCellGrey);
            cell->locationLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            cell->actionContainerView = std::make_shared<ui::View>(ui::Rect(0, 0, kPhotoBox, 60));
            cell->actionContainerView->autoresizingMask = ui::ViewAutoresizingNone;
            box.addSubview(cell->actionContainerView);
            cell->timeLabel = padlayout::addLabel(*cell->actionContainerView, ui::Rect(20, 20, 120, 20), 13, false, kTripCellGrey);
            auto button = [&](const char* image, const char* id) {
                // The left edge and width are provisional: layoutUIButton sizes the buttons and
                // lines them up from the right.
                auto b = ui::Button::create(ui::Rect(0, 14, kMinButtonWidth, 32));
                b->setImage(ui::imageNamed(image));
                b->setTitleColor(kTripCellGrey);
                b->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
                b->accessibilityIdentifier = id;
                b->accessibilityLabel = id;
                cell->actionContainerView->addSubview(b);
                return b;
            };
            cell->likeButton = button("feed_like", "like");
            cell->likeButton->setImage(ui::imageNamed("feed_like_selected"), ui::ControlStateSelected);
            cell->commentButton = button("feed_comment", "comment");
            cell->shareButton = button("gallery_share", "share");
            // Drawn white for the photo browser's dark bar; the row is white.
            cell->shareButton->setImage(padlayout::inkedImage("gallery_share", kTripCellGrey));
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            // Called by hand because the cell is built in code. It has to come after the buttons
            // are made, since it attaches their actions.
            cell->awakeFromNib();
            return {ui::Value(cell)};
        });
    };
    registerOne(kClassName, static_cast<RLPadTripWaypointCell*>(nullptr));
    registerOne(RLPadTripWaypointImageCell::kClassName, static_cast<RLPadTripWaypointImageCell*>(nullptr));
    registerOne(RLPadTripWaypointTextCell::kClassName, static_cast<RLPadTripWaypointTextCell*>(nullptr));
}

void RLPadTripWaypointCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    // The destructor removes this listener again.
    OstraNotificationCenter::sharedInstance()->addListener(sharedAs<RLPadTripWaypointCell>(),
                                                           VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED,
                                                           &RLPadTripWaypointCell::updateCommentsCount);
    // The buttons act on the page that shows the row.
    std::weak_ptr<RLPadTripWaypointCell> weak = sharedAs<RLPadTripWaypointCell>();
    auto wire = [weak](const std::shared_ptr<ui::Button>& button,
                       void (RLPadTripViewController::*action)(const std::shared_ptr<ui::View>&)) {
        // The action holds the cell weakly. The cell owns the button and the button its action, so
        // a strong pointer would close a circle and the cell would not be freed.
        button->addAction(
            [weak, action](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
                auto self = weak.lock();
                if (!self || !sender) return;
                // The page is looked up at the tap, not when the cell is made, when it is not yet
                // in a page. Under another kind of controller the tap does nothing.
                if (auto page = std::dynamic_pointer_cast<RLPadTripViewController>(self->viewController()))
                    ((*page).*action)(sender);
            },
            ui::ControlEventTouchUpInside);
    };
    wire(likeButton, &RLPadTripViewController::onLikeWaypoint);
    wire(commentButton, &RLPadTripViewController::onCommentWaypoint);
    wire(shareButton, &RLPadTripViewController::onShareWaypoint);
}

void RLPadTripWaypointCell::updateCommentsCount(const core::Notification& notification) {
    if (notification.name != VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED) return;
    auto shown = waypoint();
    // Compares the waypoint objects themselves, so a different object for the same place does not
    // count. Refreshing the buttons is enough, because the row's height does not depend on the
    // counts.
    if (shown && notification.object.as<OstraWaypoint>() == shown) updateUIButton();
}

void RLPadTripWaypointCell::updateUI() {
    static const auto placeholder = ui::imageNamed("photo_placeholder");
    auto shown = waypoint();
    if (shown) {
        const auto& pad = shown->image_pad();
        // The tablet's picture comes first and the medium one stands in for it. With neither, a
        // row that has a photo shows the placeholder.
        const auto& medium = pad ? pad : shown->image_m;
        // A text alone has no picture to wait for: no placeholder behind it.
        if (!shown->hasPhoto())
            waypointImageView->setImage(nullptr);
        else if (medium)
            ZQNetworking::setImageWithURL(waypointImageView, medium->absoluteString(), placeholder);
        else
            waypointImageView->setImage(placeholder);
        waypointTextLabel->setText(shown->note ? std::string(*shown->note) : std::string());
        locationLabel->setText(shown->locationString().value_or(""));
        timeLabel->setText(shown->localTime());
    }
    updateUIButton();
    RLTableViewCell::updateUI();
}

void RLPadTripWaypointCell::updateUIButton() {
    auto shown = waypoint();
    likeButton->setTitle(tripCellCountTitle(shown ? shown->likeCount() : 0));
    likeButton->setSelected(shown && shown->isRecommended());
    commentButton->setTitle(tripCellCountTitle(shown ? shown->replyCount() : 0));
    // The titles set above decide how wide the buttons are, so they have to be placed again after
    // each change.
    layoutUIButton();
}

void RLPadTripWaypointCell::layoutUI() {
    auto shown = waypoint();
    const auto photo = photoSize(shown);
    const auto contentWidth = bounds().width();
    // A narrow photo does not narrow the white box below the minimum; the photo is then centred in
    // it, with its left edge rounded down to a whole point.
    const double width = std::max(kMinContainerWidth, photo.width);
    auto container = containerView->frame();
    container.size.width = width;
    container.origin.x = std::floor((contentWidth - width) / 2);
    // The same function that gives the row's height, so the white box and the row end together.
    container.size.height = heightWithData(shown);
    containerView->setFrame(container);
    waypointImageView->setFrame(ui::Rect(std::floor((width - photo.width) / 2), 0, photo.width, photo.height));
    // The text: as wide as the photo, as high as it needs with 5 points above and below.
    const double textWidth = photo.width;
    const double textHeightNeeded =
        textHeight(waypointTextLabel->text(), textFontSize(), textWidth);
    waypointTextLabel->setFrame(ui::Rect((width - textWidth) / 2, waypointImageView->frame().maxY() + 19, textWidth,
                                         textHeightNeeded));
    // Taken from the label, not from the waypoint, so updateUI must have set the text first.
    const bool located = !locationLabel->text().empty();
    locationContainerView->setFrame(
        ui::Rect(0, waypointTextLabel->frame().maxY() + 16, width, located ? 42 : 1));
    locationLabel->setHidden(!located);
    // The dashed lines are drawn from the strip's bounds and have to be drawn again for the new
    // size.
    locationContainerView->setNeedsDisplay();
    actionContainerView->setFrame(ui::Rect(0, locationContainerView->frame().maxY(), width, 60));
    // Comes last, since the buttons are placed from the right edge of the action area, whose width
    // was set just above.
    layoutUIButton();
}

void RLPadTripWaypointCell::layoutSubviews() {
    RLTableViewCell::layoutSubviews();
    // Centred in the row as the table sized it.
    auto container = containerView->frame();
    // The base has run first, so the content view's width is the current one; layoutUI could only
    // use the cell's own bounds. Only the left edge moves, the size stays as layoutUI left it.
    container.origin.x = std::floor((contentView()->bounds().width() - container.width()) / 2);
    containerView->setFrame(container);
}

void RLPadTripWaypointCell::layoutUIButton() {
    for (const auto& button : {likeButton, commentButton}) {
        const bool counted = !button->currentTitle().value_or("").empty();
        // Room between icon and number is needed only where a number is shown. Cleared otherwise,
        // so a count that falls to zero does not leave the icon off centre.
        button->imageEdgeInsets = counted ? ui::EdgeInsets{0, 0, 0, 5} : ui::EdgeInsets{};
        button->titleEdgeInsets = counted ? ui::EdgeInsets{0, 5, 0, 0} : ui::EdgeInsets{};
    }
    // The widths must be final before the frames are read below.
    for (const auto& button : {likeButton, commentButton, shareButton}) resizeActionButton(button);
    // From the right edge: share, comment, like, 10 points apart.
    const double right = actionContainerView->bounds().width() - 20;
    auto share = shareButton->frame();
    auto comment = commentButton->frame();
    auto like = likeButton->frame();
    // The 20 is the two gaps of 10. With an action area 500 wide and buttons of 60, 70 and 60,
    // right is 480 and total 210: like starts at 270, comment at 340 and share at 420, ending at
    // 480.
    const double total = like.width() + comment.width() + share.width() + 20;
    like.origin.x = right - total;
    likeButton->setFrame(like);
    comment.origin.x = like.maxX() + 10;
    commentButton->setFrame(comment);
    share.origin.x = comment.maxX() + 10;
    shareButton->setFrame(share);
}

void RLPadTripWaypointCell::resizeActionButton(const std::shared_ptr<ui::Button>& button) {
    const std::string title = button->currentTitle().value_or("");
    const double titleWidth =
        title.empty() ? 0 : gfx::TextMeasurer::current().lineWidth(title, *button->titleLabel()->font());
    auto image = button->currentImage();
    const double imageWidth = image ? image->width() : 0;
    auto frame = button->frame();
    // A title 14 wide with an icon 20 wide asks for 73 points; the minimum applies when that is
    // larger. Only the width changes, the left edge is set by layoutUIButton.
    frame.size.width = std::max(kMinButtonWidth, titleWidth + imageWidth + 39);
    button->setFrame(frame);
}

void RLPadTripWaypointImageCell::layoutUI() {
    RLPadTripWaypointCell::layoutUI();
    // The base has left room for a note between photo and strip. This row has none, so the strip
    // moves up to 24 points below the photo. The action area has to follow after it, as it is
    // placed from the strip's lower edge.
    tripCellMoveTop(locationContainerView, waypointImageView->frame().maxY() + 24);
    tripCellMoveTop(actionContainerView, locationContainerView->frame().maxY());
}

void RLPadTripWaypointTextCell::layoutUI() {
    RLPadTripWaypointCell::layoutUI();
    // A text has no photo: its box only sets the text's width.
    waypointImageView->setHidden(true);
    waypointImageView->setFrame(ui::Rect(0, 0, 0, 0));
    // Lifts the label by its own top padding, so the text itself begins at the top of the box.
    // Width and height stay as the base measured them.
    tripCellMoveTop(waypointTextLabel, -kTripCellTextPadding);
    // Each part is placed from the one above it, so the order matters. For a label 60 high and a
    // place to show, the label ends at 55, the strip runs from 71 to 113 and the action area to
    // 173; with the 67 free points this is the 60 + 180 of heightWithData.
    tripCellMoveTop(locationContainerView, waypointTextLabel->frame().maxY() + 16);
    tripCellMoveTop(actionContainerView, locationContainerView->frame().maxY());
}
