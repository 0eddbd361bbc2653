/*
 * Lays out a fixed 320-point cell, fills it from one place and toggles that place's two marks.
 * create builds the subviews, ties the buttons to the click handlers and runs setupUI, so fonts
 * and language offsets are settled before a place arrives. showPlace copies the place's state into
 * the views. The click handlers leave the views alone, ask the place to change its mark, and run
 * showPlace again on success, so the place stays the source of what is displayed.
 */
#include "app/destination/RLDestinationPlaceOverviewHeaderCell.h"

#include "app/category/UIFont+Gotham.h"
#include "app/feed/RLFeaturedCells.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/RLPhotoGallery.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Toast.h"

namespace {

const gfx::Color kOverviewText = gfx::RGB(92, 92, 92);

// Moves a view without resizing it; an absent coordinate keeps its present value. With x 243 and
// no y, the want-to-go count goes from (244, 168) to (243, 168).
void overviewMove(const std::shared_ptr<ui::View>& view, std::optional<double> x, std::optional<double> y) {
    ui::Rect frame = view->frame();
    view->setFrame(ui::Rect(x.value_or(frame.x()), y.value_or(frame.y()), frame.width(), frame.height()));
}

// The pressed picture is found by suffix: "dest_wish_togo" pairs with "dest_wish_togo_hl". Both
// states are set together so that a toggled button does not show the former mark while pressed.
void overviewImages(const std::shared_ptr<ui::Button>& button, const std::string& base) {
    button->setImage(ui::imageNamed(base), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(base + "_hl"), ui::ControlStateHighlighted);
}

// Signed in, or asked to sign in (false).
bool overviewSignedIn() {
    if (OstraModel::sharedInstance()->currentUserInfo()) return true;
    // The prompt's outcome is not waited for. The caller drops the tap, so after signing in the
    // user has to tap again.
    OstraModel::sharedInstance()->showLoginPrompt();
    return false;
}

}  // namespace

// Integer division drops the remainder instead of rounding: 99999 stays "99999", 100000 becomes
// "10万" and 129999 becomes "12万".
std::string RLDestinationPlaceOverviewHeaderCell::countText(int count) {
    if (count < 100000) return core::format("%d", count);
    return core::format("%d万", count / 10000);
}

// The frames given here are the Chinese layout; setupUI shifts them for other languages. All
// labels and buttons must exist before setupUI runs, because it uses them without null checks.
std::shared_ptr<RLDestinationPlaceOverviewHeaderCell> RLDestinationPlaceOverviewHeaderCell::create() {
    auto cell = std::make_shared<RLDestinationPlaceOverviewHeaderCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame(ui::Rect(0, 0, 320, height()));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = cell->contentView();
    cell->photogallery = RLPhotoGallery::create(ui::Rect(0, 0, 320, 160));
    // Shares the gallery's rectangle; showPlace hides whichever of the two is not wanted.
    cell->emptyImageView = ui::ImageView::withImage(ui::imageNamed("trip_edit_cover_default.png"));
    cell->emptyImageView->setFrame(ui::Rect(0, 0, 320, 160));
    cell->emptyImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill can draw past the frame, and the buttons begin just 6 points below it, so the
    // overflow is cut off.
    cell->emptyImageView->setClipsToBounds(true);
    cell->beenButton = ui::Button::create(ui::Rect(40, 166, 44, 44));
    cell->beenButton->accessibilityLabel = "been here";
    cell->wishButton = ui::Button::create(ui::Rect(196, 166, 44, 44));
    cell->wishButton->accessibilityLabel = "want to go";
    cell->beenLabel = featuredcells::label(ui::Rect(88, 190, 70, 16), gfx::Font::systemFontOfSize(11), kOverviewText);
    cell->beenCountLabel = featuredcells::label(ui::Rect(88, 168, 70, 22), gfx::Font::systemFontOfSize(11), kOverviewText);
    cell->wishLabel = featuredcells::label(ui::Rect(244, 190, 70, 16), gfx::Font::systemFontOfSize(11), kOverviewText);
    cell->wishCountLabel = featuredcells::label(ui::Rect(244, 168, 70, 22), gfx::Font::systemFontOfSize(11), kOverviewText);
    // The element type is spelled out because the members are pointers to different view classes,
    // from which a bare braced list could not deduce one type.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->photogallery, cell->emptyImageView,
                                                                  cell->beenButton, cell->wishButton, cell->beenLabel,
                                                                  cell->beenCountLabel, cell->wishLabel,
                                                                  cell->wishCountLabel})
        content->addSubview(view);
    // The cell owns the buttons and the buttons own their actions. A strong capture would close
    // that circle and keep the cell alive for good.
    std::weak_ptr<RLDestinationPlaceOverviewHeaderCell> weak = cell;
    cell->beenButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->clickBeenHereButton();
        },
        ui::ControlEventTouchUpInside);
    cell->wishButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->clickWishButton();
        },
        ui::ControlEventTouchUpInside);
    cell->setupUI();
    return cell;
}

void RLDestinationPlaceOverviewHeaderCell::setupUI() {
    for (const auto& label : {beenLabel, wishLabel}) {
        label->setFont(Gotham::defaultWithSize(11));
        label->textColor = kOverviewText;
    }
    for (const auto& label : {beenCountLabel, wishCountLabel}) {
        label->setFont(Gotham::gothamBookWithSize(18, OstraModel::sharedInstance()->chinese));
        label->textColor = kOverviewText;
        // Counts stay blank, rather than showing 0, until showPlace has real numbers.
        label->setText("");
    }
    beenLabel->setText(core::localized("BEEN_HERE"));
    wishLabel->setText(core::localized("WANT_TO_GO"));
    // Other languages move both buttons 30 points left, the captions up from 190 to 179 and the
    // labels 1 point left. The targets are absolute, so running setupUI twice gives the same
    // layout.
    if (!OstraModel::sharedInstance()->chinese) {
        overviewMove(wishLabel, 243, 179);
        overviewMove(wishCountLabel, 243, std::nullopt);
        overviewMove(beenLabel, 87, 179);
        overviewMove(beenCountLabel, 87, std::nullopt);
        overviewMove(wishButton, 166, std::nullopt);
        overviewMove(beenButton, 10, std::nullopt);
    }
}

// A null place just clears the field: the views keep their last content, and both click handlers
// return early.
void RLDestinationPlaceOverviewHeaderCell::showPlace(const std::shared_ptr<OstraPlace>& shown) {
    place = shown;
    if (!place) return;
    beenCountLabel->setText(countText(place->visitedCount));
    wishCountLabel->setText(countText(place->wishCount));
    overviewImages(wishButton, place->inMyWishList ? "dest_wish_togo_selected" : "dest_wish_togo");
    overviewImages(beenButton, place->beenHere ? "dest_been_there_selected" : "dest_been_there");
    std::vector<RLGalleryPhoto> photos;
    // A non-empty hot list wins over the place's own cover. Entries without a picture are skipped
    // and the order is kept, so five entries of which two lack covers give three photos.
    if (place->hotPlaceList && !place->hotPlaceList->empty()) {
        for (const auto& item : *place->hotPlaceList) {
            // get_if yields null unless the variant holds that type, so one branch at most runs
            // per entry. The inner tests cover a null pointer and a missing address.
            if (auto hot = std::get_if<std::shared_ptr<OstraPlace>>(&item)) {
                if (*hot && (*hot)->coverUrl) photos.emplace_back(*(*hot)->coverUrl);
            } else if (auto waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&item)) {
                if (*waypoint && (*waypoint)->image_m) photos.emplace_back(*(*waypoint)->image_m);
            } else if (auto url = std::get_if<core::Url>(&item)) {
                photos.emplace_back(*url);
            }
        }
        photogallery->setHidden(false);
        emptyImageView->setHidden(true);
        photogallery->showImages(photos, {});
    } else if (place->coverUrl) {
        photogallery->setHidden(false);
        emptyImageView->setHidden(true);
        photogallery->showImages({RLGalleryPhoto(*place->coverUrl)}, {});
    } else {
        // Each branch sets both hidden flags, since the cell may still be arranged for a previous
        // place.
        photogallery->setHidden(true);
        emptyImageView->setHidden(false);
    }
}

void RLDestinationPlaceOverviewHeaderCell::clickBeenHereButton() {
    if (!place || !overviewSignedIn()) return;
    // This stops removal alone. A place with a waypoint but no mark can still be marked.
    if (place->beenHere && place->hasWaypointHere) {
        // A recorded waypoint keeps the mark: nothing is sent.
        auto alert = ui::AlertView::create(std::nullopt, core::localized("CANNOT_CANCEL_BEEN_HERE"), nullptr,
                                           core::localized("CANCEL"), {});
        alert->show();
        return;
    }
    // Read before the call, because beenHere may have changed by the time done runs, and the event
    // and toast must describe the change that was asked for.
    const bool removing = place->beenHere;
    std::weak_ptr<RLDestinationPlaceOverviewHeaderCell> weak = sharedAs<RLDestinationPlaceOverviewHeaderCell>();
    auto marked = place;
    // If the cell is gone when the answer comes, the redraw is skipped, but the event and toast
    // still run: they need just the captured place and flag.
    auto done = [weak, marked, removing] {
        if (auto self = weak.lock()) self->showPlace(marked);
        outside::Analytics::event("我去过", removing ? "关闭" : "打开", Json());
        ui::Toast::show(core::localizedFormat(removing ? "REMOVED_FROM_BEENLIST" : "ADDED_TO_BEENLIST", marked->name),
                        ui::ToastPosition::Center, 2000);
    };
    if (removing)
        place->cancelkBeenHereSucceedBlock(done, nullptr);
    else
        place->markBeenHereSucceedBlock(done, nullptr);
}

// Follows the same path as clickBeenHereButton but has no waypoint rule, so a wish can be
// withdrawn even where a waypoint was recorded.
void RLDestinationPlaceOverviewHeaderCell::clickWishButton() {
    if (!place || !overviewSignedIn()) return;
    const bool removing = place->inMyWishList;
    std::weak_ptr<RLDestinationPlaceOverviewHeaderCell> weak = sharedAs<RLDestinationPlaceOverviewHeaderCell>();
    auto marked = place;
    auto done = [weak, marked, removing] {
        if (auto self = weak.lock()) self->showPlace(marked);
        outside::Analytics::event("我想去", removing ? "关闭" : "打开", Json());
        ui::Toast::show(core::localizedFormat(removing ? "REMOVED_FROM_WISHLIST" : "ADDED_TO_WISHLIST", marked->name),
                        ui::ToastPosition::Center, 2000);
    };
    if (removing)
        place->cancelWishToGoSucceedBlock(done, nullptr);
    else
        place->markWishToGoSucceedBlock(done, nullptr);
}
