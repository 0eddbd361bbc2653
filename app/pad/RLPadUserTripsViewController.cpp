#include "app/pad/RLPadUserTripsViewController.h"

#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/category/NSDate+DateFormat.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kTripsRowWidth = 884;
constexpr double kTripsPaneWidth = 320;
constexpr double kTileGap = 10;
const gfx::Color kTripTileText = gfx::Color::fromBytes(92, 92, 92);

std::shared_ptr<ui::Label> tripTileLabel(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame, double size,
                                         bool bold) {
    auto label = ui::Label::create(frame);
    label->setFont(bold ? gfx::Font::boldSystemFontOfSize(size) : gfx::Font::systemFontOfSize(size));
    label->textColor = kTripTileText;
    label->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    parent->addSubview(label);
    return label;
}

std::shared_ptr<ui::Button> tripCountButton(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame) {
    auto button = ui::Button::create(frame);
    button->setTitleColor(kTripTileText);
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
    button->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    parent->addSubview(button);
    return button;
}

// Fits a button's width to its title.
void fitToTitle(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    auto frame = button->frame();
    frame.size.width =
        std::ceil(gfx::TextMeasurer::current().lineWidth(button->titleForState(ui::ControlStateNormal).value_or(""),
                                                         *button->titleLabel()->font()));
    button->setFrame(frame);
}

// As the hot-trips tiles: the start date, then the length in days.
std::string tripDates(const OstraTrip& trip) {
    auto start = trip.storedStartDate();
    const int days = const_cast<OstraTrip&>(trip).daysShown();  // worked out once, then kept
    const std::string length = Ostra::localizedCount("PAD_N_DAYS_TRIP_PLURAL", days);
    if (!start) return length;
    return core::format("%@   %@", DateFormat::stringWithDateFormat(*start, "yyyy.MM.dd"), length);
}

}  // namespace

// ---- Shared pieces ----

namespace paduser {

void registerTileRowNib(const char* name, double width, double height, int count,
                        const std::function<ui::Value()>& makeCell,
                        const std::function<std::shared_ptr<RLPadContainerCellCoverView>(const ui::Rect&)>& makeTile) {
    if (ui::Nib::exists(name)) return;
    ui::Nib::registerNib(name, [=](const ui::Value&) -> std::vector<ui::Value> {
        const ui::Value made = makeCell();
        auto cell = made.object<RLPadContainerCell>();
        if (!cell) return {};
        cell->setFrame({0, 0, width, height});
        // The content view takes the row's size only at layout: laid out
        // first, the tiles are placed in it and follow it when the table
        // gives the row its own width.
        cell->layoutIfNeeded();
        auto content = cell->contentView();
        const double tileWidth = (width - kTileGap * (count + 1)) / count;
        for (int i = 0; i < count; ++i) {
            auto tile = makeTile(ui::Rect(kTileGap + i * (tileWidth + kTileGap), kTileGap / 2, tileWidth,
                                          height - kTileGap));
            tile->tag = RLPadContainerCell::kTileTagBase + i;
            tile->accessibilityIdentifier = "tile" + std::to_string(i);
            tile->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleLeftMargin |
                                     ui::ViewAutoresizingFlexibleRightMargin;
            content->addSubview(tile);
        }
        cell->awakeFromNib();
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->setBackgroundColor(gfx::Color::clear());
        return {made};
    });
}

std::shared_ptr<RLPadContainerCell> tileRow(ui::TableView& table, const std::string& identifier,
                                            const std::shared_ptr<ui::ViewController>& controller,
                                            std::vector<ui::Value> items) {
    auto cell = std::dynamic_pointer_cast<RLPadContainerCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) return nullptr;
    cell->setViewController(controller);
    cell->setItems(std::move(items));
    cell->updateUI();
    return cell;
}

std::shared_ptr<RLPadUserDetailsTitleView> addPaneTitle(const std::shared_ptr<ui::View>& root,
                                                        const std::shared_ptr<ui::TableView>& table,
                                                        std::function<void()> onClose) {
    const auto bounds = root->bounds();
    auto title = RLPadUserDetailsTitleView::create(bounds.width());
    title->onClose = std::move(onClose);
    title->setHidden(true);
    root->addSubview(title);
    if (table) {
        table->setFrame(ui::Rect(0, RLPadUserDetailsTitleView::kHeight, bounds.width(),
                                 bounds.height() - RLPadUserDetailsTitleView::kHeight));
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->setBackgroundColor(padlayout::kPanelBackground);
    }
    return title;
}

bool forwardToParent(ui::ViewController& list, const std::string& identifier, const ui::Value& sender) {
    auto parent = list.parentViewController();
    if (!parent) return false;
    parent->performSegueWithIdentifier(identifier, sender);
    return true;
}

}  // namespace paduser

// ---- Tiles ----

void RLPadUserTripTileView::build() {
    const auto bounds = this->bounds();
    setBackgroundColor(gfx::Color::white());
    auto cover = ui::View::create(ui::Rect(0, 0, bounds.width(), bounds.height() - 86));
    cover->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    cover->setClipsToBounds(true);
    addSubview(cover);
    coverContainerView = cover;
    coverImage = ui::ImageView::create(cover->bounds());
    coverImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImage->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    cover->addSubview(coverImage);
    coverImageView = coverImage;
    const double top = bounds.height() - 82;
    ownerButton = ui::Button::create(ui::Rect(10, top, 36, 36));
    ownerButton->accessibilityLabel = "owner";
    ownerButton->layer()->cornerRadius = 18;
    ownerButton->setClipsToBounds(true);
    ownerButton->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    addSubview(ownerButton);
    nameLabel = tripTileLabel(sharedAs<ui::View>(), ui::Rect(54, top, bounds.width() - 64, 20), 15, true);
    dateLabel = tripTileLabel(sharedAs<ui::View>(), ui::Rect(54, top + 20, bounds.width() - 64, 16), 11, false);
    locationLabel = tripTileLabel(sharedAs<ui::View>(), ui::Rect(10, top + 42, bounds.width() - 20, 16), 11, false);
    // A trip's name and places are the owner's: a long one ends in an ellipsis in the tile.
    nameLabel->fit = ui::LabelFit::MayShortenContent;
    locationLabel->fit = ui::LabelFit::MayShortenContent;
    waypointCount = tripCountButton(sharedAs<ui::View>(), ui::Rect(10, top + 60, 80, 18));
    favCount = tripCountButton(sharedAs<ui::View>(), ui::Rect(110, top + 60, 80, 18));
    awakeFromNib();
    ownerButton->addTarget(sharedAs<RLPadUserTripTileView>(), &RLPadUserTripTileView::onOwner,
                           ui::ControlEventTouchUpInside);
}

std::shared_ptr<OstraTrip> RLPadUserTripTileView::trip() const { return data.object<OstraTrip>(); }

void RLPadUserTripTileView::onCover() {
    auto shown = trip();
    auto controller = rowController();
    if (!shown || !controller) return;
    auto target = std::make_shared<RLPadTripTarget>();
    target->trip = shown;
    controller->performSegueWithIdentifier(pad::kSegueToTrip, ui::Value(target));
}

void RLPadUserTripTileView::onOwner() {
    auto shown = trip();
    auto controller = rowController();
    if (!shown || !shown->userInfo || !controller) return;
    controller->performSegueWithIdentifier(pad::kSegueToUser, ui::Value(shown->userInfo));
}

void RLPadUserTripTileView::updateUI() {
    auto shown = trip();
    const auto placeholder = ui::imageNamed("place_holder_big.png");
    const auto avatarPlaceholder = ui::imageNamed("avatar_placeholder.png");
    if (shown) {
        if (shown->coverUrl)
            ZQNetworking::setImageWithURL(coverImage, shown->coverUrl->absoluteString(), placeholder);
        else
            coverImage->setImage(placeholder);
        nameLabel->setText(shown->name().value_or(""));
        dateLabel->setText(tripDates(*shown));
        locationLabel->setText(shown->mainLocationString.value_or(""));
        ownerButton->setImage(avatarPlaceholder);
        if (shown->userInfo && shown->userInfo->avatar_m)
            if (auto image = ownerButton->imageView())
                ZQNetworking::setImageWithURL(image, shown->userInfo->avatar_m->absoluteString(), avatarPlaceholder);
        if (auto b = waypointCount.lock())
            b->setTitle(Ostra::localizedCount("N_WAYPOINTS_PLURAL", shown->waypointsCount));
        if (auto b = favCount.lock())
            b->setTitle(Ostra::localizedCount("N_BOOKMARKS_PLURAL", shown->recommenCount()));
    }
    RLPadContainerCellCoverView::updateUI();
}

void RLPadUserTripTileView::layoutUI() {
    auto waypoints = waypointCount.lock();
    auto favourites = favCount.lock();
    fitToTitle(waypoints);
    fitToTitle(favourites);
    if (waypoints && favourites) {
        auto frame = favourites->frame();
        frame.origin.x = waypoints->frame().maxX() + favCountGap();
        favourites->setFrame(frame);
    }
}

void RLPadUserFavCellCoverView::updateUI() {
    RLPadUserTripTileView::updateUI();
    if (!tripFavoritesLabel) {
        tripFavoritesLabel = ui::Label::create(ui::Rect(bounds().width() - 110, 8, 100, 22));
        tripFavoritesLabel->setFont(gfx::Font::boldSystemFontOfSize(12));
        tripFavoritesLabel->textColor = gfx::Color::white();
        tripFavoritesLabel->setBackgroundColor(gfx::Color(0, 0, 0, 0.45));
        tripFavoritesLabel->textAlignment = gfx::TextAlignment::Center;
        tripFavoritesLabel->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
        addSubview(tripFavoritesLabel);
    }
    if (auto shown = trip())
        tripFavoritesLabel->setText(Ostra::localizedCount("N_BOOKMARKS_PLURAL", shown->recommenCount()));
}

// ---- Rows ----

namespace {

template <class Cell, class Tile>
void registerTripRow(double width, int count) {
    paduser::registerTileRowNib(
        Cell::kClassName, width, Cell::kRowHeight, count,
        [] { return ui::Value(std::make_shared<Cell>(ui::TableViewCellStyle::Default, Cell::kClassName)); },
        [](const ui::Rect& frame) {
            auto tile = std::make_shared<Tile>(frame);
            tile->build();
            return tile;
        });
}

}  // namespace

void RLPadUserTripsTopCell::registerNib() { registerTripRow<RLPadUserTripsTopCell, RLPadUserTripsTopCellCoverView>(kTripsRowWidth, 1); }

void RLPadUserTripsContainerCell::registerNib() {
    registerTripRow<RLPadUserTripsContainerCell, RLPadUserTripsContainerCellCoverView>(kTripsRowWidth, kTilesPerRow);
}

void RLPadUserFavCell::registerNib() {
    registerTripRow<RLPadUserFavCell, RLPadUserFavCellCoverView>(kTripsPaneWidth, kTilesPerRow);
}

// ---- Trips list ----

std::string RLPadUserTripsViewController::storyboardName() { return pad::kMainStoryboard; }

void RLPadUserTripsViewController::setUser(const std::shared_ptr<OstraUserInfo>& value) {
    if (value == user) return;
    user = value;
    trips.reset();
    tripsTotalCount = 0;
    reachedEnd_ = false;
    if (isViewLoaded()) updateUI();
}

void RLPadUserTripsViewController::loadView() {
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    root->setBackgroundColor(isPane() ? padlayout::kPanelBackground : padlayout::kPageBackground);
    std::weak_ptr<RLPadUserTripsViewController> weak = sharedAs<RLPadUserTripsViewController>();
    auto title = paduser::addPaneTitle(root, table(), [weak] {
        if (auto self = weak.lock()) self->onDismiss();
    });
    title->closeButton->setHidden(!isPane());
    titleView = title;
    if (!isPane())
        if (auto t = table()) t->setBackgroundColor(padlayout::kPageBackground);
}

void RLPadUserTripsViewController::viewDidLoad() {
    RLPadUserTripsTopCell::registerNib();
    RLPadUserTripsContainerCell::registerNib();
    RLPadUserFavCell::registerNib();
    RLLoadMoreTableViewController::viewDidLoad();
    if (auto t = table()) {
        RLTableViewCell::registerTableView<RLPadUserTripsTopCell>(t);
        RLTableViewCell::registerTableView<RLPadUserTripsContainerCell>(t);
        RLTableViewCell::registerTableView<RLPadUserFavCell>(t);
    }
}

void RLPadUserTripsViewController::loadPage(const Trips& shown, PageBlock success, FailBlock failure) {
    OstraUserInfo::userTrips(
        user, shown,
        [success = std::move(success)](OstraUserInfo::TripsPage page) { success(std::move(page.trips), page.totalCount); },
        std::move(failure));
}

void RLPadUserTripsViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLLoadMoreTableViewController::loadData();
    if (!trips) trips.emplace();
    std::weak_ptr<RLPadUserTripsViewController> weak = sharedAs<RLPadUserTripsViewController>();
    const auto requestedFor = user;
    const size_t shownBefore = trips->size();
    loadPage(
        *trips,
        [weak, requestedFor, shownBefore](Trips loaded, int64_t total) {
            auto self = weak.lock();
            // An answer for a list whose user changed (or that started again) is not this list's.
            if (!self || self->user != requestedFor || !self->trips) return;
            self->reachedEnd_ = loaded.size() <= shownBefore;
            self->tripsTotalCount = total;
            self->trips = std::move(loaded);
            self->titleText = core::format(core::localized(self->titleFormatKey()), static_cast<long>(total));
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

void RLPadUserTripsViewController::reloadData() {
    trips.reset();
    reachedEnd_ = false;
    loadData();
}

bool RLPadUserTripsViewController::hasMoreData() {
    return trips && !reachedEnd_ && static_cast<int64_t>(trips->size()) < tripsTotalCount;
}

void RLPadUserTripsViewController::updateUI() {
    RLLoadMoreTableViewController::updateUI();
    if (auto title = titleView.lock()) {
        title->setHidden(!trips);
        title->setTitle(titleText);
        title->updateUI();
    }
    if (auto t = table()) t->reloadData();
}

void RLPadUserTripsViewController::performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    if ((identifier == pad::kSegueToTrip || identifier == pad::kSegueToUser) &&
        paduser::forwardToParent(*this, identifier, sender)) return;
    RLLoadMoreTableViewController::performSegueWithIdentifier(identifier, sender);
}

void RLPadUserTripsViewController::didReceiveMemoryWarning() {
    std::shared_ptr<OstraTrip> shownTrip;
    if (auto parent = parentViewController())
        if (auto grand = std::dynamic_pointer_cast<RLViewController>(parent->parentViewController()))
            if (auto next = grand->nextViewController())
                if (auto value = ui::ClassRegistry::shared().valueForKey(next, "trip")) shownTrip = value->object<OstraTrip>();
    if (trips)
        for (auto& trip : *trips)
            if (trip && trip != shownTrip) trip->onMemoryWarningClearPoints();
    RLLoadMoreTableViewController::didReceiveMemoryWarning();
}

void RLPadUserTripsViewController::onDismiss() {
    if (auto parent = std::dynamic_pointer_cast<RLViewController>(parentViewController())) parent->hideLeftPanel();
}

int RLPadUserTripsViewController::rowCount() const {
    const size_t n = trips ? trips->size() : 0;
    return n == 0 ? 0 : 1 + static_cast<int>(RLPadContainerCell::rowCount(n - 1, RLPadUserTripsContainerCell::kTilesPerRow));
}

double RLPadUserTripsViewController::heightForRow(int) const { return RLPadUserTripsTopCell::kRowHeight; }

std::string RLPadUserTripsViewController::reuseIdentifierForRow(int row) const {
    return row == 0 ? RLPadUserTripsTopCell::kClassName : RLPadUserTripsContainerCell::kClassName;
}

std::vector<ui::Value> RLPadUserTripsViewController::dataForRow(int row) const {
    if (!trips || trips->empty() || row < 0) return {};
    if (row == 0) return {ui::Value((*trips)[0])};
    const Trips rest(trips->begin() + 1, trips->end());
    return RLPadContainerCell::rowItems(rest, static_cast<size_t>(row - 1), RLPadUserTripsContainerCell::kTilesPerRow);
}

int RLPadUserTripsViewController::numberOfRowsInSection(ui::TableView&, int) { return rowCount(); }

std::shared_ptr<ui::TableViewCell> RLPadUserTripsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    return paduser::tileRow(table, reuseIdentifierForRow(indexPath.row), sharedAs<ui::ViewController>(),
                            dataForRow(indexPath.row));
}

std::optional<double> RLPadUserTripsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    return heightForRow(indexPath.row);
}

void RLPadUserTripsViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row != 0 || !trips || trips->empty()) return;
    auto target = std::make_shared<RLPadTripTarget>();
    target->trip = trips->front();
    performSegueWithIdentifier(pad::kSegueToTrip, ui::Value(target));
}

// ---- Favourites pane ----

void RLPadUserFavViewController::loadPage(const Trips& shown, PageBlock success, FailBlock failure) {
    OstraUserInfo::userFavorites(
        user, shown,
        [success = std::move(success)](OstraUserInfo::TripsPage page) { success(std::move(page.trips), page.totalCount); },
        std::move(failure));
}

int RLPadUserFavViewController::rowCount() const {
    return static_cast<int>(RLPadContainerCell::rowCount(trips ? trips->size() : 0, RLPadUserFavCell::kTilesPerRow));
}

double RLPadUserFavViewController::heightForRow(int) const { return RLPadUserFavCell::kRowHeight; }

std::string RLPadUserFavViewController::reuseIdentifierForRow(int) const { return RLPadUserFavCell::kClassName; }

std::vector<ui::Value> RLPadUserFavViewController::dataForRow(int row) const {
    if (!trips || row < 0) return {};
    return RLPadContainerCell::rowItems(*trips, static_cast<size_t>(row), RLPadUserFavCell::kTilesPerRow);
}
