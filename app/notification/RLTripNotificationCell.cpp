/*
 * Builds and fills a table row saying that someone started or updated a trip. The layout is
 * registered once and instantiated for each new cell; the height is computed separately from the
 * notification alone. Height and drawing make the same choice: a list of waypoints gives a strip
 * of up to three photos with a count badge, otherwise one waypoint's note and photo are stacked.
 * They share the constants and note helpers below, so a change to one side must be matched in the
 * other. `notification` has to be set before drawCell.
 */
#include "app/notification/RLTripNotificationCell.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/widgets/OstraLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

// The top of 59 leaves 10 points below the action's line, which starts at 34 and is 15 high. The
// note is measured with the same width its label is created with.
constexpr double kTripCellContentX = 72;
constexpr double kTripCellContentTop = 59;
constexpr double kTripCellNoteWidth = 209;
constexpr double kTripCellNoteMaxHeight = 80;
constexpr double kTripCellPhotoSide = 61;

// The waypoint's note when it says something ("", null and "<null>" do not).
std::optional<std::string> tripCellNote(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint || !waypoint->note) return std::nullopt;
    const std::string& note = *waypoint->note;
    if (note.empty() || note == "<null>") return std::nullopt;
    return note;
}

double tripCellNoteHeight(const std::string& text) {
    const auto size = OstraLabel::sizeForText(text, gfx::Font::systemFontOfSize(12), gfx::LineBreakMode::WordWrap,
                                              kTripCellNoteWidth, kTripCellNoteMaxHeight);
    // Rounded up so the last line is not clipped: 43.2 becomes 44. A long note stops at 80, and
    // both the row height and the label's frame use this value.
    return std::ceil(std::min(size.height, kTripCellNoteMaxHeight));
}

std::optional<std::string> tripCellUrl(const core::HeapOptional<core::Url>& url) {
    if (!url) return std::nullopt;
    return url->absoluteString();
}

std::shared_ptr<ui::Label> tripCellLabel(const ui::Rect& frame, const gfx::FontPtr& font, const gfx::Color& color) {
    auto label = ui::Label::create(frame);
    label->setFont(font);
    label->textColor = color;
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

}  // namespace

void RLTripNotificationCell::registerNib() {
    // The static makes the registration happen once however often create() is called. The inner
    // lambda runs for each load and makes a new cell.
    static const bool done = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto cell = std::make_shared<RLTripNotificationCell>(ui::TableViewCellStyle::Default, kClassName);
            cell->setFrame({0, 0, 320, 140});
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            auto content = cell->contentView();
            const auto grey = gfx::RGB(153, 153, 153);
            cell->avatarView = ui::ImageView::create({14, 9.5, 44, 44});
            cell->avatarView->setContentMode(ui::ContentMode::ScaleAspectFill);
            content->addSubview(cell->avatarView);
            cell->usernameLabel = tripCellLabel({74, 14, 158, 17}, gfx::Font::boldSystemFontOfSize(13),
                                                gfx::RGB(74, 189, 204));
            content->addSubview(cell->usernameLabel);
            // The right edge, 222 + 60 = 282, is what drawCell keeps when it fits the width to the
            // text.
            cell->dateLabel = tripCellLabel({222, 16, 60, 15}, Gotham::gothamBookWithSize(12, false), grey);
            cell->dateLabel->textAlignment = ui::TextAlignment::Right;
            content->addSubview(cell->dateLabel);
            cell->descriptionLabel = tripCellLabel({74, 34, 100, 15}, gfx::Font::systemFontOfSize(12), grey);
            content->addSubview(cell->descriptionLabel);
            cell->tripnameLabel =
                tripCellLabel({180, 34, 100, 15}, gfx::Font::systemFontOfSize(12), gfx::RGB(74, 189, 204));
            // The rest of the action's line: a long trip name ends in an ellipsis.
            cell->tripnameLabel->lineBreakMode = gfx::LineBreakMode::TruncateTail;
            cell->tripnameLabel->fit = ui::LabelFit::MayShortenContent;
            content->addSubview(cell->tripnameLabel);
            cell->contentLabel = tripCellLabel({kTripCellContentX, kTripCellContentTop, kTripCellNoteWidth, 15},
                                               gfx::Font::systemFontOfSize(12), gfx::RGB(92, 92, 92));
            cell->contentLabel->numberOfLines = 0;
            cell->contentLabel->lineBreakMode = gfx::LineBreakMode::WordWrap;
            content->addSubview(cell->contentLabel);
            // The 154 x 115 photo sits 5 points in from each side, which leaves a white border.
            // The 125 height plus a gap of 10 is the 135 that heightForNotification adds for a
            // photo.
            cell->singlePhotoContainer = ui::View::create({kTripCellContentX, kTripCellContentTop, 164, 125});
            cell->singlePhotoContainer->setBackgroundColor(gfx::Color::white());
            cell->singlePhotoView = ui::ImageView::create({5, 5, 154, 115});
            cell->singlePhotoView->setContentMode(ui::ContentMode::ScaleAspectFill);
            cell->singlePhotoView->setClipsToBounds(true);
            cell->singlePhotoContainer->addSubview(cell->singlePhotoView);
            content->addSubview(cell->singlePhotoContainer);
            // The height of 75 is a 61-point photo with 7 above and below. Each photo takes one
            // stride, and the extra 7 is the left margin.
            cell->multiplePhotosContainer =
                ui::View::create({kTripCellContentX, kTripCellContentTop, 3 * kPhotoStride + 7, 75});
            cell->multiplePhotosContainer->setBackgroundColor(gfx::Color::white());
            // Pointers to the members let the loop create each view and store it in its own field.
            std::shared_ptr<ui::ImageView>* photos[] = {&cell->multiplePhoto1, &cell->multiplePhoto2,
                                                         &cell->multiplePhoto3};
            for (int i = 0; i < 3; ++i) {
                *photos[i] = ui::ImageView::create({7 + i * kPhotoStride, 7, kTripCellPhotoSide, kTripCellPhotoSide});
                (*photos[i])->setContentMode(ui::ContentMode::ScaleAspectFill);
                (*photos[i])->setClipsToBounds(true);
                cell->multiplePhotosContainer->addSubview(*photos[i]);
            }
            // Added after the photos so that it lies over them, and before its label so that the
            // number lies on top.
            cell->updatedWaypointCountBackground = ui::View::create({150, 50, 30, 18});
            cell->updatedWaypointCountBackground->setBackgroundColor(gfx::Color(0, 0, 0, 0.6));
            cell->multiplePhotosContainer->addSubview(cell->updatedWaypointCountBackground);
            cell->updatedWaypointCountLabel =
                tripCellLabel({150, 50, 30, 18}, gfx::Font::boldSystemFontOfSize(12), gfx::Color::white());
            cell->updatedWaypointCountLabel->textAlignment = ui::TextAlignment::Center;
            cell->multiplePhotosContainer->addSubview(cell->updatedWaypointCountLabel);
            content->addSubview(cell->multiplePhotosContainer);
            return {ui::Value(cell)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLTripNotificationCell> RLTripNotificationCell::create() {
    registerNib();
    auto objects = ui::Nib::loadNibNamed(kClassName);
    if (objects.empty()) return nullptr;
    // The registered layout returns the cell as its single object, so the last one is the cell. An
    // object of another type gives nullptr.
    auto cell = objects.back().object<RLTripNotificationCell>();
    if (!cell) return nullptr;
    Shadow::round(cell->avatarView);
    // An aspect-filled picture can overflow its view, so it is clipped to the avatar's bounds.
    cell->avatarView->setClipsToBounds(true);
    return cell;
}

// The photo strip ends at 59 + 75 = 134, which leaves 6 points of the fixed 140. Otherwise the
// parts add up: a note 30 high with a photo gives 59 + 30 + 10 + 135 = 234, and neither gives 59.
// The sums must follow the positions set in drawSingle and drawMultiple.
double RLTripNotificationCell::heightForNotification(const OstraNotificationInfo& n) {
    if (!n.waypoints.empty()) return 140;
    double height = kTripCellContentTop;
    if (n.waypointInfo) {
        if (auto note = tripCellNote(n.waypointInfo)) height += tripCellNoteHeight(*note) + 10;
        if (n.waypointInfo->hasPhoto()) height += 135;
    }
    return height;
}

void RLTripNotificationCell::drawCell() {
    RL_ASSERT_MAIN_THREAD();
    // Without a notification the cell keeps whatever it showed before.
    if (!notification) return;
    const auto& n = *notification;
    ImageCache::setImageWithUrlFromImageCache(avatarView, n.fromUser ? tripCellUrl(n.fromUser->avatar_m) : std::nullopt,
                                              nullptr);
    usernameLabel->setText(n.fromUser ? n.fromUser->userName : std::string());
    dateLabel->setText(n.date ? DateFormat::stringWithDateFormat(*n.date, "MM-dd HH:mm") : std::string());
    {
        // As wide as the time needs, its right edge kept.
        auto frame = dateLabel->frame();
        const double width = std::ceil(gfx::TextMeasurer::current().lineWidth(dateLabel->text(), *dateLabel->font()));
        // The right edge is read before the width changes. A text 71.3 wide gets 72, so the date
        // starts at 282 - 72 = 210, and a name starting at 74 may be at most 210 - 74 - 6 = 130
        // wide.
        frame.origin.x = frame.maxX() - width;
        frame.size.width = width;
        dateLabel->setFrame(frame);
        auto name = usernameLabel->frame();
        name.size.width = std::min(name.width(), frame.x() - name.x() - 6);
        usernameLabel->setFrame(name);
    }
    // Type 9 alone reads as an update; every other type reads as a new trip.
    descriptionLabel->setText(core::localized(n.type == 9 ? "UPDATE_A_TRIP" : "START_A_NEW_TRIP"));
    if (n.tripInfo)
        tripnameLabel->setText(n.tripInfo->name().value_or(""));
    else if (n.waypointInfo && n.waypointInfo->travelName)
        tripnameLabel->setText(*n.waypointInfo->travelName);
    else
        tripnameLabel->setText("");

    // The action's text is fitted first because the trip name starts 5 points after it: text at 74
    // and 60 wide puts the name at 139. The room is what then remains up to kTripNameRight.
    descriptionLabel->sizeToFit();
    const auto d = descriptionLabel->frame();
    const double room = kTripNameRight - d.x() - d.width() - 5;
    tripnameLabel->sizeToFit();
    auto t = tripnameLabel->frame();
    t.origin = {d.x() + d.width() + 5, d.y()};
    // A name that fits keeps its own width. The lower bound of 0 prevents a negative width when
    // the action's text already reaches past the right limit.
    if (t.width() > room) t.size.width = std::max(0.0, room);
    tripnameLabel->setFrame(t);

    if (!n.waypoints.empty())
        drawMultiple();
    else
        drawSingle();
}

void RLTripNotificationCell::drawSingle() {
    // Both draw methods set the visibility of all three content areas, because a reused cell may
    // last have shown the other layout.
    multiplePhotosContainer->setHidden(true);
    const auto& waypoint = notification->waypointInfo;
    const auto note = tripCellNote(waypoint);
    singlePhotoContainer->setHidden(!waypoint || !waypoint->hasPhoto());
    if (waypoint && waypoint->hasPhoto())
        ImageCache::setImageWithUrlFromImageCache(singlePhotoView, tripCellUrl(waypoint->image_w320()), nullptr);
    contentLabel->setHidden(!note);
    // The photo takes the note's place when there is none. With a note 30 high it starts at 59 +
    // 30 + 10 = 99 and ends at 224, 10 above the row's end.
    double y1 = kTripCellContentTop;
    if (note) {
        contentLabel->setText("\"" + *note + "\"");
        const double height = tripCellNoteHeight(*note);
        contentLabel->setFrame({kTripCellContentX, kTripCellContentTop, contentLabel->frame().width(), height});
        y1 = height + 10 + kTripCellContentTop;
    }
    auto frame = singlePhotoContainer->frame();
    // Only the position changes; the container keeps the size it was created with.
    frame.origin = {kTripCellContentX, y1};
    singlePhotoContainer->setFrame(frame);
}

void RLTripNotificationCell::drawMultiple() {
    const auto& n = *notification;
    contentLabel->setHidden(true);
    singlePhotoContainer->setHidden(true);
    multiplePhotosContainer->setHidden(false);
    auto frame = multiplePhotosContainer->frame();
    frame.origin = {kTripCellContentX, kTripCellContentTop};
    // The white strip is as wide as the list needs: one stride per waypoint plus the 7-point
    // margin, so two waypoints do not leave an empty third slot.
    frame.size.width = kPhotoStride * static_cast<double>(n.waypoints.size()) + 7;
    multiplePhotosContainer->setFrame(frame);
    const std::shared_ptr<ui::ImageView> photos[] = {multiplePhoto1, multiplePhoto2, multiplePhoto3};
    for (size_t i = 0; i < 3; ++i) {
        // Cleared first, so a slot that gets no photo this time does not show one from an earlier
        // use.
        photos[i]->setImage(nullptr);
        // A slot needs the count, the list and the entry itself to cover it: a count of 2 with
        // three waypoints fills only the first two.
        if (n.updatedWaypointsCount > static_cast<int>(i) && i < n.waypoints.size() && n.waypoints[i])
            ImageCache::setImageWithUrlFromImageCache(photos[i], tripCellUrl(n.waypoints[i]->image_m), nullptr);
    }
    const std::string count = std::to_string(n.updatedWaypointsCount);
    updatedWaypointCountLabel->setText(count);
    // Up to three updates can be seen as photos, so the number appears from four on.
    const bool badge = n.updatedWaypointsCount >= 4;
    updatedWaypointCountLabel->setHidden(!badge);
    updatedWaypointCountBackground->setHidden(!badge);
    if (!badge) return;
    const double width = std::ceil(
        gfx::TextMeasurer::current().lineWidth(count, *updatedWaypointCountLabel->font()));
    for (const std::shared_ptr<ui::View>& view :
         {std::static_pointer_cast<ui::View>(updatedWaypointCountLabel), updatedWaypointCountBackground}) {
        auto f = view->frame();
        // The box is 12 wider than the number, which leaves 6 on each side of the centred text. A
        // count 14 wide starts 24 left of kBadgeRight, is 26 wide and so ends 2 past it. Label and
        // background get the same frame to stay aligned.
        f.origin.x = kBadgeRight - width - 10;
        f.size.width = width + 12;
        view->setFrame(f);
    }
    // Comes after the new frame is set, so the ends are shaped for the final width.
    Shadow::roundLeftRight(updatedWaypointCountBackground);
}
