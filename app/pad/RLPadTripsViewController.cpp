/*
 * Shows a feed of trips as a table: the first trip fills row 0 as a large tile, the rest follow as
 * smaller tiles, two or three to a row. loadData asks for the next page with the trips already
 * held; the answer is the whole longer list, which replaces the held one and reloads the table.
 * The row count and the row contents are both worked out from that list and from tilesPerRow, so
 * the two must agree on the orientation. Both kinds of tile share RLPadTripTileOutlets, whose
 * build must run before fill or layout. Taps go through openTrip and openUser to the controller's
 * performSegueWithIdentifier, which hands push segues to the parent controller.
 */
#include "app/pad/RLPadTripsViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UILabel+Multiline.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/TripDates.h"
#include "app/net/RLInterfaceManager.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/widgets/KeyboardInset.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kTripsGridGap = 16;
constexpr double kTripsTopCoverWidthShare = 0.62;
constexpr const char* kTripsCoverPlaceholder = "place_holder_big.png";
constexpr const char* kTripsAvatarPlaceholder = "avatar_placeholder.png";

// The width the grid's rows get: the window less the tab bar.
double tripsRowWidth() {
    // A window narrower than the tab bar plus 320 still gives 320, so the tile widths worked out
    // from it stay positive: floor((320 - 64) / 3) = 85.
    return std::max(320.0, ui::Screen::mainScreen().bounds().width() - padlayout::kTabBarWidth);
}

// The page a pull asks for, as OstraTrip::loadTrips asks it, but from the
// network only: a stored page would end the pull before the fresh one came.
void loadFreshTrips(const std::vector<std::shared_ptr<OstraTrip>>& shown, OstraTrip::TripsBlock success,
                    OstraTrip::FailureBlock failure) {
    // The first page asks for one more than the later ones, for the large tile: 19 is 1 + 18, and
    // 18 fills whole rows at three tiles (6 rows) and at two (9 rows). With 19 shown the next
    // request starts at 19 and asks for 18, which keeps the rows whole.
    const Json parameters = {{"start", shown.size()}, {"count", shown.empty() ? 19 : 18}, {"is_ipad", true}};
    RLInterfaceManager::shared()->get(
        "trips/hot/", parameters, false,
        [shown, success = std::move(success)](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            // The answer is added to a copy of the list as it was when the request left, so
            // success receives the old trips and the new ones together, not the page alone. Its
            // caller can replace its list outright.
            auto trips = shown;
            // Elements that are not objects are skipped, so a page may add fewer trips than it was
            // asked for, or none.
            for (const Json& element : core::arrayValue(json, "trips"))
                if (element.is_object()) trips.push_back(OstraTrip::travelInfoFromDict(element));
            if (success) success(std::move(trips));
        },
        [failure = std::move(failure)](const std::optional<std::string>& message,
                                       const std::optional<core::Error>& error) {
            if (failure) failure(message, error);
        });
}

void addAvatarTap(const std::shared_ptr<ui::ImageView>& avatar, std::function<void()> action) {
    if (!avatar) return;
    avatar->userInteractionEnabled = true;
    // The avatar holds the recognizer and the recognizer holds the action. An action that held the
    // avatar's cell strongly would keep the cell alive for good, so callers pass one that holds it
    // weakly.
    avatar->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([action = std::move(action)](ui::GestureRecognizer&) { action(); }));
}

}  // namespace

// ---- Tile views ----

void RLPadTripTileOutlets::build(ui::View& tile, gfx::Size size, double coverHeight) {
    const double w = size.width;
    // The owner's white name lies on the cover; while the cover loads (or
    // after it failed) its container is hidden and this dark ground shows.
    // Everything follows the tile's width: a list may show its rows wider
    // than their nib.
    const auto widthFollows = ui::ViewAutoresizingFlexibleWidth;
    // The order of the addSubview calls is the stacking order: dark ground, cover, owner's strip,
    // then the white info block under the cover.
    auto coverGround = std::make_shared<ui::View>(ui::Rect(0, 0, w, coverHeight));
    coverGround->setBackgroundColor(gfx::Color::fromBytes(86, 86, 86));
    coverGround->autoresizingMask = widthFollows;
    tile.addSubview(coverGround);
    tripCoverContainerView = std::make_shared<ui::View>(ui::Rect(0, 0, w, coverHeight));
    tripCoverContainerView->setClipsToBounds(true);
    tripCoverContainerView->autoresizingMask = widthFollows;
    tile.addSubview(tripCoverContainerView);
    tripCoverImageView = ui::ImageView::create(ui::Rect(0, 0, w, coverHeight));
    tripCoverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    tripCoverImageView->autoresizingMask = widthFollows;
    tripCoverContainerView->addSubview(tripCoverImageView);

    // The strip is a child of the tile, not of the cover's container, so the owner stays visible
    // while that container is hidden. It is 40 high and ends 4 points above the cover's lower
    // edge. The name starts at 48, right of the 40-point avatar, and its width of w - 68 ends it
    // exactly at the strip's right edge, w - 20.
    userInfoContainerView = std::make_shared<ui::View>(ui::Rect(10, coverHeight - 44, w - 20, 40));
    userInfoContainerView->autoresizingMask = widthFollows;
    tile.addSubview(userInfoContainerView);
    userAvatarImageView = ui::ImageView::create(ui::Rect(0, 0, 40, 40));
    userAvatarImageView->setCornerRadius(20);
    userAvatarImageView->setClipsToBounds(true);
    userAvatarImageView->accessibilityIdentifier = "avatar";
    userInfoContainerView->addSubview(userAvatarImageView);
    userNameLabel = padlayout::addLabel(*userInfoContainerView, ui::Rect(48, 12, w - 68, 18), 14, true, gfx::Color::white());
    userNameLabel->autoresizingMask = widthFollows;

    tripInfoContainerView = std::make_shared<ui::View>(ui::Rect(0, coverHeight, w, size.height - coverHeight));
    tripInfoContainerView->setBackgroundColor(gfx::Color::white());
    tripInfoContainerView->autoresizingMask = widthFollows;
    tile.addSubview(tripInfoContainerView);
    tripNameLabel = padlayout::addLabel(*tripInfoContainerView, ui::Rect(12, 10, w - 24, 20), 16, true,
                               gfx::Color::fromBytes(51, 51, 51));
    tripNameLabel->numberOfLines = 2;
    tripNameLabel->autoresizingMask = widthFollows;
    tripNameLabel->fit = ui::LabelFit::MayShortenContent;
    // The tight fit then leaves room for the second line's descenders, so a
    // two-line name shows both lines from the same top as a one-line name.
    Multiline::setDefaultVerticalPadding(tripNameLabel, 0);
    const gfx::Color grey = gfx::Color::fromBytes(153, 153, 153);
    // Date and duration share one line and keep fixed widths: the date runs from 12 to 102 and the
    // duration starts at 104. They have no autoresizing mask, so a wider tile does not pull them
    // apart.
    tripDateLabel = padlayout::addLabel(*tripInfoContainerView, ui::Rect(12, 36, 90, 16), 12, false, grey);
    tripDurationLabel = padlayout::addLabel(*tripInfoContainerView, ui::Rect(104, 36, 90, 16), 12, false, grey);
    tripLocationLabel = padlayout::addLabel(*tripInfoContainerView, ui::Rect(12, 56, w - 24, 16), 12, false, grey);
    tripLocationLabel->autoresizingMask = widthFollows;
    // The trip's places are the owner's: a long list ends in an ellipsis.
    tripLocationLabel->fit = ui::LabelFit::MayShortenContent;
}

// Tiles are reused for other trips, so each branch sets the cover, the avatar and all five labels;
// a field left out would go on showing the previous trip's value. The holder is the cell or tile
// that owns these outlets.
void RLPadTripTileOutlets::fill(const std::shared_ptr<OstraTrip>& trip, const std::weak_ptr<ui::View>& holder) {
    static const auto coverPlaceholder = ui::imageNamed(kTripsCoverPlaceholder);
    static const auto avatarPlaceholder = ui::imageNamed(kTripsAvatarPlaceholder);
    if (!trip) {
        tripCoverImageView->setImage(coverPlaceholder);
        tripCoverContainerView->setHidden(false);
        for (auto& label : {tripNameLabel, tripDateLabel, tripDurationLabel, tripLocationLabel, userNameLabel})
            label->setText("");
        userAvatarImageView->setImage(avatarPlaceholder);
        return;
    }
    if (trip->coverUrl) {
        // Hidden until the cover arrives; a failure leaves it hidden over the placeholder.
        tripCoverContainerView->setHidden(true);
        // The load may end after the tile is gone. The block therefore holds the holder and both
        // views weakly, captures no pointer to the outlets themselves, and does nothing once one
        // of the three has died.
        auto container = std::weak_ptr<ui::View>(tripCoverContainerView);
        auto image = std::weak_ptr<ui::ImageView>(tripCoverImageView);
        ZQNetworking::setImageWithURL(
            tripCoverImageView, trip->coverUrl->absoluteString(), coverPlaceholder,
            [holder, container, image](const auto&, const auto&, ui::ImagePtr arrived) {
                auto tile = holder.lock();
                auto shownContainer = container.lock();
                auto shownImage = image.lock();
                if (!tile || !shownContainer || !shownImage) return;
                shownContainer->setHidden(false);
                shownImage->setImage(arrived);
            });
    } else {
        tripCoverImageView->setImage(coverPlaceholder);
        tripCoverContainerView->setHidden(false);
    }
    tripNameLabel->setText(trip->name().value_or(""));
    tripDateLabel->setText(TripDates::rowStartText(*trip));
    tripDurationLabel->setText(Ostra::pluralStringForNumber(static_cast<uint64_t>(trip->daysShown()),
                                                            core::localized("PAD_N_DAYS_TRIP_PLURAL")));
    tripLocationLabel->setText(trip->mainLocationString.value_or(""));
    // A trip may come without an owner, or an owner without an avatar: the placeholder picture
    // then stands in, and a missing owner also empties the name.
    auto owner = trip->userInfo;
    if (owner && owner->avatar_m)
        ZQNetworking::setImageWithURL(userAvatarImageView, owner->avatar_m->absoluteString(), avatarPlaceholder);
    else
        userAvatarImageView->setImage(avatarPlaceholder);
    userNameLabel->setText(owner ? owner->userName : std::string());
}

void RLPadTripTileOutlets::layout() {
    // The change is what the name label must gain or lose in height, and the three labels below
    // move by the same amount, which keeps the 6-point gap between name and date. With a change of
    // 20 the name goes from 10..30 to 10..50, the date from 36 to 56 and the location from 56 to
    // 76. It is applied to the frames as they stand, not to the built positions.
    const double change = Multiline::adjustedHeightThatTightlyFits(tripNameLabel);
    auto nameFrame = tripNameLabel->frame();
    nameFrame.size.height += change;
    tripNameLabel->setFrame(nameFrame);
    // The info block keeps filling the tile under the cover: grown with a
    // two-line name it would lie over the next row. Its texts have room for
    // the second line.
    for (auto& below : {tripDateLabel, tripDurationLabel, tripLocationLabel}) {
        auto frame = below->frame();
        frame.origin.y += change;
        below->setFrame(frame);
    }
}

// ---- Large tile ----

void RLPadTripsTopCell::buildLargeTile(double width, double height, double infoHeight, const ui::EdgeInsets& margins) {
    setFrame({0, 0, width, height});
    // The content view takes the row's size at layout: laid out first, the
    // tile follows it when a list shows the row at another width.
    layoutIfNeeded();
    auto content = contentView();
    const double tileWidth = width - margins.left - margins.right;
    const double tileHeight = height - margins.top - margins.bottom;
    auto tile = std::make_shared<ui::View>(ui::Rect(margins.left, margins.top, tileWidth, tileHeight));
    tile->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    content->addSubview(tile);
    // The info block keeps its given height and the cover takes what is left of the tile.
    build(*tile, {tileWidth, tileHeight}, tileHeight - infoHeight);
    // The summary bubble sits at the cover's right, its right edge fixed.
    const double right = tileWidth * kTripsTopCoverWidthShare + 260;
    tripSummaryContainerView = std::make_shared<ui::View>(ui::Rect(right - 240, 40, 240, 120));
    // Both side margins flex and the width does not, so a resized tile moves the bubble but leaves
    // it the width that layoutUI gave it.
    tripSummaryContainerView->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    tile->addSubview(tripSummaryContainerView);
    tripSummaryBGImageView = ui::ImageView::create(ui::Rect(0, 0, 240, 120));
    tripSummaryBGImageView->setBackgroundColor(gfx::Color(0, 0, 0, 0.55));
    tripSummaryBGImageView->setCornerRadius(6);
    tripSummaryContainerView->addSubview(tripSummaryBGImageView);
    // The label sits 8 points inside the bubble on all sides: 224 is 240 - 16 and 104 is 120 - 16.
    // layoutUI changes both widths by the same amount, which keeps this inset.
    tripSummaryLabel = padlayout::addLabel(*tripSummaryContainerView, ui::Rect(8, 8, 224, 104), 15, false,
                                           gfx::Color::white());
    tripSummaryLabel->numberOfLines = 5;
    tripSummaryLabel->accessibilityIdentifier = "summary";
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void RLPadTripsTopCell::registerNib(double width) {
    // The first registration wins, and its width is the one the cells are built with. A later call
    // with another width changes nothing; the autoresizing masks fit the cell to the row instead.
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [width](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripsTopCell>(ui::TableViewCellStyle::Default, kClassName);
        // The bottom margin is 0 because a row carries the gap above itself; the small tiles below
        // also start one gap down in their row. The tile must be built before awakeFromNib, which
        // hangs the tap on the avatar: addAvatarTap quietly skips an avatar that does not exist
        // yet.
        cell->buildLargeTile(width, kHeight, kInfoHeight, {kTripsGridGap, kTripsGridGap, 0, kTripsGridGap});
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

std::shared_ptr<OstraTrip> RLPadTripsTopCell::trip() const { return data.object<OstraTrip>(); }

void RLPadTripsTopCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    // Held weakly because the cell owns the avatar, which owns the recognizer and this block; a
    // strong pointer would close the circle.
    std::weak_ptr<RLPadTripsTopCell> weak = sharedAs<RLPadTripsTopCell>();
    addAvatarTap(userAvatarImageView, [weak] {
        if (auto self = weak.lock()) self->onUser();
    });
}

void RLPadTripsTopCell::onUser() {
    // A cell that is in no controller at the moment has nowhere to push from, so the tap does
    // nothing. A missing trip or owner is caught in openUser.
    if (auto controller = viewController()) RLPadTripsViewController::openUser(*controller, trip());
}

void RLPadTripsTopCell::updateUI() {
    auto shown = trip();
    fill(shown, sharedAs<ui::View>());
    const std::string summary = shown ? shown->summary.value_or("") : std::string();
    tripSummaryLabel->setText(summary);
    // Without a summary the whole bubble goes, or an empty dark box would lie on the cover.
    tripSummaryContainerView->setHidden(summary.empty());
    RLTableViewCell::updateUI();
}

void RLPadTripsTopCell::layoutUI() {
    layout();
    // The bubble fits its text within 50 to 800 points, growing leftwards.
    const auto font = tripSummaryLabel->font();
    // The text is measured as a single line, with one font size added as slack. At 15 points a
    // text 300 wide needs 315: the label grows from 224 by 91, the bubble from 240 to 331, and its
    // left edge moves 91 to the left. A text that needs more than 800 stays at 800 and wraps, up
    // to five lines.
    const double needed = gfx::TextMeasurer::current().lineWidth(tripSummaryLabel->text(), *font) + font->pointSize();
    const double width = std::clamp(needed, kSummaryMinWidth, kSummaryMaxWidth);
    // Measured against the label's present width, so a second layout with the same text gives a
    // change of 0 and moves nothing. Label, bubble and background must be updated together, or the
    // next change would be worked out from a width the other two do not match.
    const double change = width - tripSummaryLabel->frame().width();
    auto bubble = tripSummaryContainerView->frame();
    bubble.origin.x -= change;
    bubble.size.width += change;
    tripSummaryContainerView->setFrame(bubble);
    auto label = tripSummaryLabel->frame();
    label.size.width = width;
    tripSummaryLabel->setFrame(label);
    auto background = tripSummaryBGImageView->frame();
    background.size.width += change;
    tripSummaryBGImageView->setFrame(background);
}

// ---- Tile ----

void RLPadTripsContainerCellCoverView::buildTile(double infoHeight) {
    const auto size = frame().size;
    // A frame shorter than the info block gives a cover of height 0 instead of a negative one.
    build(*this, size, std::max(0.0, size.height - infoHeight));
}

std::shared_ptr<RLPadTripsContainerCellCoverView> RLPadTripsContainerCellCoverView::create(const ui::Rect& frame) {
    // Building and waking come after make_shared, not in the constructor: awakeFromNib asks for a
    // shared pointer to the tile, which exists only once something owns it.
    auto tile = std::make_shared<RLPadTripsContainerCellCoverView>(frame);
    tile->buildTile(kInfoHeight);
    tile->awakeFromNib();
    return tile;
}

std::shared_ptr<OstraTrip> RLPadTripsContainerCellCoverView::trip() const { return data.object<OstraTrip>(); }

void RLPadTripsContainerCellCoverView::awakeFromNib() {
    RLPadContainerCellCoverView::awakeFromNib();
    std::weak_ptr<RLPadTripsContainerCellCoverView> weak = sharedAs<RLPadTripsContainerCellCoverView>();
    addAvatarTap(userAvatarImageView, [weak] {
        if (auto self = weak.lock()) self->onUser();
    });
}

void RLPadTripsContainerCellCoverView::onCover() {
    if (auto controller = rowController()) RLPadTripsViewController::openTrip(*controller, trip());
}

void RLPadTripsContainerCellCoverView::onUser() {
    if (auto controller = rowController()) RLPadTripsViewController::openUser(*controller, trip());
}

void RLPadTripsContainerCellCoverView::updateUI() {
    fill(trip(), sharedAs<ui::View>());
    RLPadContainerCellCoverView::updateUI();
}

void RLPadTripsContainerCellCoverView::layoutUI() { layout(); }

// ---- Row ----

int RLPadTripsContainerCell::tilesPerRow() {
    // Landscape gives three tiles. Portrait gives two, unless the screen is wider than high: 1024
    // x 768 reported as portrait still gives three. Upside down or an unknown orientation gives
    // two.
    const auto orientation = ui::Application::sharedApplication()->statusBarOrientation();
    if (orientation == ui::InterfaceOrientation::LandscapeLeft || orientation == ui::InterfaceOrientation::LandscapeRight)
        return 3;
    // A headless window reports no rotation before one happens: its shape tells.
    const auto screen = ui::Screen::mainScreen().bounds();
    return orientation == ui::InterfaceOrientation::Portrait && screen.width() > screen.height() ? 3 : 2;
}

void RLPadTripsContainerCell::registerNib(double width) {
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [width](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripsContainerCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, width, kHeight});
        auto content = cell->contentView();
        // Three tiles are built whatever the orientation, because the nib is registered once while
        // the device can turn later; a row in portrait is given data for two.
        const int perRow = 3;
        // Four gaps surround three tiles, and rounding down keeps the last one inside the row. At
        // a width of 944 a tile is floor((944 - 64) / 3) = 293 wide, the tiles start at 16, 325
        // and 634, and the last ends at 927, leaving 17 at the right.
        const double tileWidth = std::floor((width - (perRow + 1) * kTripsGridGap) / perRow);
        for (int i = 0; i < perRow; ++i) {
            auto tile = RLPadTripsContainerCellCoverView::create(
                ui::Rect(kTripsGridGap + i * (tileWidth + kTripsGridGap), kTripsGridGap, tileWidth, kHeight - kTripsGridGap));
            tile->tag = kTileTagBase + i;
            tile->accessibilityIdentifier = "tile" + std::to_string(i);
            content->addSubview(tile);
        }
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

// ---- Grid ----

std::string RLPadTripsViewController::storyboardName() { return pad::kMainStoryboard; }

void RLPadTripsViewController::viewDidLoad() {
    // Both nibs are built for the same row width and are registered before the table is told about
    // their cell classes.
    const double width = tripsRowWidth();
    RLPadTripsTopCell::registerNib(width);
    RLPadTripsContainerCell::registerNib(width);
    RLRefreshLoadMoreTableViewController::viewDidLoad();
    view()->setBackgroundColor(padlayout::kPageBackground);
    if (auto t = table()) {
        t->setBackgroundColor(padlayout::kPageBackground);
        RLTableViewCell::registerTableView<RLPadTripsTopCell>(t);
        RLTableViewCell::registerTableView<RLPadTripsContainerCell>(t);
        KeyboardInset::keepLastRowAboveKeyboard(t);
    }
}

void RLPadTripsViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLRefreshLoadMoreTableViewController::loadData();
    // No list at all means nothing was asked for yet; from here on there is a list, perhaps empty,
    // that the request can start from.
    if (!trips) trips.emplace();
    // Taken now because the list may have changed by the time an answer comes. If 19 were shown,
    // an answer of 37 means there may be more, and one of 19 means the end.
    const size_t shownCount = trips->size();
    std::weak_ptr<RLPadTripsViewController> weak = sharedAs<RLPadTripsViewController>();
    (isReloading ? loadFreshTrips : OstraTrip::loadTrips)(
        *trips,
        [weak, shownCount](std::vector<std::shared_ptr<OstraTrip>> answered) {
            auto self = weak.lock();
            if (!self) return;
            // A page that adds nothing is the end; a later page that does opens the footer again.
            self->moreData = answered.size() > shownCount;
            self->trips = std::move(answered);
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // A failure leaves the trips as they are. The error is passed as a pointer into this
            // block's own argument, so it is valid only during the call.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

void RLPadTripsViewController::updateUI() {
    RLRefreshLoadMoreTableViewController::updateUI();
    if (auto t = table()) t->reloadData();
}

int RLPadTripsViewController::rowCount() const {
    const size_t n = trips ? trips->size() : 0;
    // Returning early also keeps n - 1 from wrapping round to a huge unsigned number. With 19
    // trips there are 1 + 6 rows at three tiles and 1 + 9 at two.
    if (n == 0) return 0;
    return 1 + static_cast<int>(RLPadContainerCell::rowCount(n - 1, static_cast<size_t>(RLPadTripsContainerCell::tilesPerRow())));
}

double RLPadTripsViewController::heightForRow(int row) const {
    return row == 0 ? RLPadTripsTopCell::height() : RLPadTripsContainerCell::height();
}

std::string RLPadTripsViewController::reuseIdentifierForRow(int row) const {
    return row == 0 ? RLTableViewCell::reuseIdentifierOf<RLPadTripsTopCell>()
                    : RLTableViewCell::reuseIdentifierOf<RLPadTripsContainerCell>();
}

ui::Value RLPadTripsViewController::dataForRow(int row) const {
    // A row outside the present list gives an empty value instead of reading past the end, for
    // instance when the list is not loaded.
    if (!trips || row < 0 || row >= rowCount()) return {};
    if (row == 0) return ui::Value(trips->front());
    // Row r holds the trips after the first, k at a time.
    const std::vector<std::shared_ptr<OstraTrip>> rest(trips->begin() + 1, trips->end());
    // At three tiles, row 2 takes the second group of the rest, which is trips 4 to 6 counted from
    // 0. The group size must be the one rowCount used, so a change of orientation needs a table
    // reload before rows are asked for again.
    return ui::Value(RLPadContainerCell::rowItems(rest, static_cast<size_t>(row - 1),
                                                  static_cast<size_t>(RLPadTripsContainerCell::tilesPerRow())));
}

std::shared_ptr<ui::ViewController> RLPadTripsViewController::nextViewController() const {
    // The navigation stack holds the parent, not this grid, so the search is for the parent and
    // the answer is the page pushed right above it. It is null when the parent is on top, is not
    // in the stack, or has no navigation controller. Pages pushed further up do not change the
    // answer.
    auto parent = parentViewController();
    auto nav = parent ? parent->navigationController() : nullptr;
    if (!nav) return nullptr;
    const auto stack = nav->viewControllers();
    auto at = std::find(stack.begin(), stack.end(), parent);
    if (at == stack.end() || at + 1 == stack.end()) return nullptr;
    return *(at + 1);
}

void RLPadTripsViewController::didReceiveMemoryWarning() {
    // The trip of the page opened from here keeps what it shows.
    std::shared_ptr<OstraTrip> open;
    if (auto page = std::dynamic_pointer_cast<RLPadTripViewController>(nextViewController())) open = page->trip;
    if (trips)
        for (auto& trip : *trips)
            if (trip && trip != open && !(open && open->travelId != 0 && open->travelId == trip->travelId))
                trip->onMemoryWarningClearPoints();
    RLRefreshLoadMoreTableViewController::didReceiveMemoryWarning();
}

void RLPadTripsViewController::performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    // rfind with position 0 tests whether the identifier starts with the push prefix. Such segues
    // are performed by the parent, so tiles can call this on the grid without knowing how it is
    // embedded; other segues, or a push while there is no parent, go to the base class.
    if (identifier.rfind(pad::kSeguePushPrefix, 0) == 0)
        if (auto parent = parentViewController()) {
            parent->performSegueWithIdentifier(identifier, sender);
            return;
        }
    RLRefreshLoadMoreTableViewController::performSegueWithIdentifier(identifier, sender);
}

void RLPadTripsViewController::openTrip(ui::ViewController& controller, const std::shared_ptr<OstraTrip>& trip) {
    if (!trip) return;
    // The trip travels inside a target object, with only its trip set here, while openUser sends
    // the user itself. Whatever receives these segues must expect the two different kinds of
    // sender.
    auto target = std::make_shared<RLPadTripTarget>();
    target->trip = trip;
    controller.performSegueWithIdentifier(pad::kSegueToTrip, ui::Value(target));
}

void RLPadTripsViewController::openUser(ui::ViewController& controller, const std::shared_ptr<OstraTrip>& trip) {
    if (!trip || !trip->userInfo) return;
    controller.performSegueWithIdentifier(pad::kSegueToUser, ui::Value(trip->userInfo));
}

void RLPadTripsViewController::openTrip(const std::shared_ptr<OstraTrip>& trip) { openTrip(*this, trip); }

void RLPadTripsViewController::openUser(const std::shared_ptr<OstraTrip>& trip) { openUser(*this, trip); }

int RLPadTripsViewController::numberOfRowsInSection(ui::TableView&, int) { return rowCount(); }

std::shared_ptr<ui::TableViewCell> RLPadTripsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
    // The identifier and the data come from the same row number, so the large cell is given a
    // single trip and a container cell a group of trips.
    return pad::dequeueFilledRow(table, reuseIdentifierForRow(indexPath.row), sharedAs<ui::ViewController>(),
                                 dataForRow(indexPath.row));
}

std::optional<double> RLPadTripsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    return heightForRow(indexPath.row);
}

void RLPadTripsViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Selecting a row opens a trip only for the large tile. The other rows hold several trips, and
    // there the tile itself opens its own through onCover.
    if (indexPath.row == 0 && trips && !trips->empty()) openTrip(trips->front());
}
