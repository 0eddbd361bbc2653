/*
 * Shows a user's trips, and in a derived pane the favourites, as rows of tiles. A load goes from
 * loadData or refresh through loadAfter to loadPage, which the favourites pane replaces; the
 * answer replaces the whole list, and updateUI then redraws title, table and empty state. The
 * table callbacks ask rowCount, heightForRow, reuseIdentifierForRow and dataForRow, so a derived
 * list changes its rows there and keeps the rest. The paduser helpers build tile rows, pane titles
 * and notes from what callers pass in. Row layouts have to be registered before the table asks for
 * cells.
 */
#include "app/pad/RLPadUserTripsViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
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

// The width the trip rows are built at. Tiles are sized from it once and stretch from there when
// the table is wider or narrower.
constexpr double kTripsRowWidth = 884;
constexpr double kTileGap = 10;
// How far right of the waypoint count the favourite count starts.
constexpr double kTileCountsGap = 24;
constexpr double kTopCountsGap = 30;
const gfx::Color kTripTileText = gfx::Color::fromBytes(92, 92, 92);

std::shared_ptr<ui::Button> tripCountButton(ui::View& parent, const ui::Rect& frame) {
    auto button = ui::Button::create(frame);
    button->setTitleColor(kTripTileText);
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
    parent.addSubview(button);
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

}  // namespace

// ---- Shared pieces ----

namespace paduser {

void registerTileRowNib(const char* name, double width, double height, int count,
                        const std::function<ui::Value()>& makeCell,
                        const std::function<std::shared_ptr<RLPadContainerCellCoverView>(const ui::Rect&)>& makeTile) {
    // The first registration of a name stays for good. A later call with another width changes
    // nothing, and the rows then rely on autoresizing.
    if (ui::Nib::exists(name)) return;
    // Everything is captured by value, because the block runs each time a cell is needed, long
    // after this call has returned.
    ui::Nib::registerNib(name, [=](const ui::Value&) -> std::vector<ui::Value> {
        const ui::Value made = makeCell();
        auto cell = made.object<RLPadContainerCell>();
        // A factory that makes some other kind of cell yields no objects at all instead of a
        // half-built row.
        if (!cell) return {};
        cell->setFrame({0, 0, width, height});
        // The content view takes the row's size only at layout: laid out
        // first, the tiles are placed in it and follow it when the table
        // gives the row its own width.
        cell->layoutIfNeeded();
        auto content = cell->contentView();
        // The gaps number one more than the tiles, as both outer edges have one. A width of 884
        // with 3 tiles gives (884 - 40) / 3, about 281.3, with tiles at x 10, 301.3 and 592.7; the
        // last one ends at 874, 10 short of the edge.
        const double tileWidth = (width - kTileGap * (count + 1)) / count;
        for (int i = 0; i < count; ++i) {
            // Half a gap above and half below, so that two rows on top of each other show one full
            // gap of 10 between their tiles.
            auto tile = makeTile(ui::Rect(kTileGap + i * (tileWidth + kTileGap), kTileGap / 2, tileWidth,
                                          height - kTileGap));
            // Tags run upwards from the base in display order, so a tile's place in the row can be
            // told from its tag.
            tile->tag = RLPadContainerCell::kTileTagBase + i;
            tile->accessibilityIdentifier = "tile" + std::to_string(i);
            tile->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleLeftMargin |
                                     ui::ViewAutoresizingFlexibleRightMargin;
            content->addSubview(tile);
        }
        // Runs only after the tiles are in the content view, so that the cell's own setup can find
        // them.
        cell->awakeFromNib();
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->setBackgroundColor(gfx::Color::clear());
        return {made};
    });
}

std::shared_ptr<RLPadContainerCell> tileRow(ui::TableView& table, const std::string& identifier,
                                            const std::shared_ptr<ui::ViewController>& controller,
                                            std::vector<ui::Value> items) {
    // Null when the row dequeued under this identifier is not a container cell, so callers have to
    // check the result.
    return std::dynamic_pointer_cast<RLPadContainerCell>(
        pad::dequeueFilledRow(table, identifier, controller, ui::Value(std::move(items))));
}

std::shared_ptr<RLPadUserDetailsTitleView> addPaneTitle(const std::shared_ptr<ui::View>& root,
                                                        const std::shared_ptr<ui::TableView>& table,
                                                        std::function<void()> onClose) {
    const auto bounds = root->bounds();
    auto title = RLPadUserDetailsTitleView::create(bounds.width());
    title->onClose = std::move(onClose);
    // Starts hidden; the owner shows it when it has something to put there. The table is moved
    // down all the same, so nothing jumps when the title appears.
    title->setHidden(true);
    root->addSubview(title);
    if (table) {
        // The table loses at the top exactly what the title takes, so its bottom edge stays on the
        // root's and follows it when the root is resized.
        table->setFrame(ui::Rect(0, RLPadUserDetailsTitleView::kHeight, bounds.width(),
                                 bounds.height() - RLPadUserDetailsTitleView::kHeight));
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->setBackgroundColor(padlayout::kPanelBackground);
    }
    return title;
}

// True means that a parent was there and was asked, not that it went anywhere. False leaves the
// segue to the caller.
bool forwardToParent(ui::ViewController& list, const std::string& identifier, const ui::Value& sender) {
    auto parent = list.parentViewController();
    if (!parent) return false;
    parent->performSegueWithIdentifier(identifier, sender);
    return true;
}

std::shared_ptr<ui::Label> addPaneNote(const std::shared_ptr<ui::View>& root) {
    constexpr double kMargin = 40;
    const auto bounds = root->bounds();
    // The height of 44 is only a start: showPaneNote fits it to the text. The position and the
    // side margins stay.
    auto note = ui::Label::create(
        ui::Rect(kMargin, RLPadUserDetailsTitleView::kHeight + 40, bounds.width() - 2 * kMargin, 44));
    note->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    note->setFont(gfx::Font::systemFontOfSize(15));
    note->textColor = gfx::Color::gray();
    note->textAlignment = gfx::TextAlignment::Center;
    note->numberOfLines = 0;
    note->setHidden(true);
    root->addSubview(note);
    return note;
}

// An empty text hides the note, so callers can pass their state on every update without a separate
// call to hide it.
void showPaneNote(const std::shared_ptr<ui::Label>& note, const std::string& text) {
    if (!note) return;
    note->setText(text);
    note->setHidden(text.empty());
    if (text.empty()) return;
    auto frame = note->frame();
    // The text is set before this, since the height is measured from it at the current width. A
    // longer translation therefore grows downwards and is not cut.
    note->setFrame({frame.x(), frame.y(), frame.width(), note->sizeThatFits({frame.width(), 0}).height});
    // Raised above its siblings, as a view added to the root after the note would otherwise cover
    // it.
    if (auto root = note->superview()) root->bringSubviewToFront(note);
}

}  // namespace paduser

// ---- Tiles ----

void RLPadUserTripCounts::addCounts(ui::View& info) {
    // Of these frames only the first button's x of 12 and the heights of 18 last. layoutCounts
    // replaces both widths, both y values and the second button's x.
    waypointCount = tripCountButton(info, ui::Rect(12, 78, 80, 18));
    waypointCount->accessibilityIdentifier = "waypointCount";
    favCount = tripCountButton(info, ui::Rect(116, 78, 80, 18));
    favCount->accessibilityIdentifier = "favCount";
}

void RLPadUserTripCounts::fillCounts(const OstraTrip& trip) {
    waypointCount->setTitle(Ostra::localizedCount("N_WAYPOINTS_PLURAL", trip.waypointsCount));
    favCount->setTitle(Ostra::localizedCount("N_BOOKMARKS_PLURAL", trip.recommenCount()));
}

// Widths are fitted first, because the second button starts where the first one ends. With the
// place line ending at 70, a waypoint title 60 wide and a gap of 24, both buttons sit at y 76 and
// the favourite count starts at x 12 + 60 + 24 = 96.
void RLPadUserTripCounts::layoutCounts(const ui::View& placeLine, double gap) {
    fitToTitle(waypointCount);
    fitToTitle(favCount);
    // Under the place, which moves down when the name takes two lines.
    const double top = placeLine.frame().maxY() + 6;
    auto first = waypointCount->frame();
    first.origin.y = top;
    waypointCount->setFrame(first);
    auto second = favCount->frame();
    second.origin = {first.maxX() + gap, top};
    favCount->setFrame(second);
}

std::shared_ptr<RLPadUserTripsContainerCellCoverView> RLPadUserTripsContainerCellCoverView::create(const ui::Rect& frame) {
    auto tile = std::make_shared<RLPadUserTripsContainerCellCoverView>(frame);
    tile->buildWithCounts();
    // Comes after the build, so that the setup it runs finds the subviews and the count buttons in
    // place.
    tile->awakeFromNib();
    return tile;
}

void RLPadUserTripsContainerCellCoverView::buildWithCounts() {
    buildTile(kInfoHeight);
    addCounts(*tripInfoContainerView);
}

void RLPadUserTripsContainerCellCoverView::updateUI() {
    // The counts go in before the inherited update, because layoutCounts measures the titles and
    // needs the new ones. Without a trip the old titles stay.
    if (auto shown = trip()) fillCounts(*shown);
    RLPadTripsContainerCellCoverView::updateUI();
}

void RLPadUserTripsContainerCellCoverView::layoutUI() {
    // The inherited layout has to come first: it settles the place line, whose lower edge the
    // counts are hung from.
    RLPadTripsContainerCellCoverView::layoutUI();
    layoutCounts(*tripLocationLabel, kTileCountsGap);
}

std::shared_ptr<RLPadUserFavCellCoverView> RLPadUserFavCellCoverView::create(const ui::Rect& frame) {
    auto tile = std::make_shared<RLPadUserFavCellCoverView>(frame);
    tile->buildWithCounts();
    // Ends 10 short of the right edge: a tile 281 wide puts it from x 171 to 271. The flexible
    // left margin keeps it at that edge when the tile is stretched.
    auto label = ui::Label::create(ui::Rect(frame.width() - 110, 8, 100, 22));
    label->setFont(gfx::Font::boldSystemFontOfSize(12));
    label->textColor = gfx::Color::white();
    label->setBackgroundColor(gfx::Color(0, 0, 0, 0.45));
    label->textAlignment = gfx::TextAlignment::Center;
    label->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    tile->addSubview(label);
    tile->tripFavoritesLabel = label;
    tile->awakeFromNib();
    return tile;
}

void RLPadUserFavCellCoverView::updateUI() {
    RLPadUserTripsContainerCellCoverView::updateUI();
    // The same number as the count button below, shown again over the picture. Without a trip the
    // label keeps its last text.
    if (auto shown = trip())
        tripFavoritesLabel->setText(Ostra::localizedCount("N_BOOKMARKS_PLURAL", shown->recommenCount()));
}

void RLPadUserTripsTopCell::registerNib(double width) {
    // As with the tile rows, the first width registered is kept and later calls do nothing.
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [width](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadUserTripsTopCell>(ui::TableViewCellStyle::Default, kClassName);
        // In line with the tile rows under it.
        cell->buildLargeTile(width, kRowHeight, RLPadUserTripsContainerCellCoverView::kInfoHeight,
                             {kTileGap / 2, kTileGap, kTileGap / 2, kTileGap});
        // The counts go into the info container, which buildLargeTile has to have made first.
        cell->addCounts(*cell->tripInfoContainerView);
        cell->awakeFromNib();
        cell->setBackgroundColor(gfx::Color::clear());
        return {ui::Value(cell)};
    });
}

void RLPadUserTripsTopCell::updateUI() {
    // Same order as in the tiles: titles first, then the inherited update.
    if (auto shown = trip()) fillCounts(*shown);
    RLPadTripsTopCell::updateUI();
}

void RLPadUserTripsTopCell::layoutUI() {
    RLPadTripsTopCell::layoutUI();
    layoutCounts(*tripLocationLabel, kTopCountsGap);
}

// ---- Rows ----

namespace {

// Cell has to supply kClassName, kRowHeight, kTilesPerRow and a constructor from style and
// identifier; Tile has to supply create(frame). The class name serves as both nib name and reuse
// identifier, so the two cannot drift apart.
template <class Cell, class Tile>
void registerTripRow(double width) {
    paduser::registerTileRowNib(
        Cell::kClassName, width, Cell::kRowHeight, Cell::kTilesPerRow,
        [] { return ui::Value(std::make_shared<Cell>(ui::TableViewCellStyle::Default, Cell::kClassName)); },
        [](const ui::Rect& frame) { return Tile::create(frame); });
}

}  // namespace

void RLPadUserTripsContainerCell::registerNib(double width) {
    registerTripRow<RLPadUserTripsContainerCell, RLPadUserTripsContainerCellCoverView>(width);
}

void RLPadUserFavCell::registerNib(double width) { registerTripRow<RLPadUserFavCell, RLPadUserFavCellCoverView>(width); }

// ---- Trips list ----

std::string RLPadUserTripsViewController::storyboardName() { return pad::kMainStoryboard; }

void RLPadUserTripsViewController::setUser(const std::shared_ptr<OstraUserInfo>& value) {
    // Compares the pointers, not the user ids, so another object for the same person also clears
    // the list. Nothing is loaded here: the list stays empty until loadData or refresh is called.
    if (value == user) return;
    user = value;
    trips.reset();
    tripsTotalCount = 0;
    reachedEnd_ = false;
    answered_ = false;
    if (isViewLoaded()) updateUI();
}

void RLPadUserTripsViewController::loadView() {
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    root->setBackgroundColor(isPane() ? padlayout::kPanelBackground : padlayout::kPageBackground);
    // The title view keeps this block and the controller's view keeps the title, so a strong
    // pointer here would form a cycle and the controller would never be released.
    std::weak_ptr<RLPadUserTripsViewController> weak = sharedAs<RLPadUserTripsViewController>();
    auto title = paduser::addPaneTitle(root, table(), [weak] {
        if (auto self = weak.lock()) self->onDismiss();
    });
    title->closeButton->setHidden(!isPane());
    titleView = title;
    // A pane says it is empty with a plain note. Only the full page goes on to build the empty
    // view with the start button, so emptyView, emptyLabel and startTripButton stay unset in a
    // pane.
    if (isPane()) {
        paneNote = paduser::addPaneNote(root);
        return;
    }
    // addPaneTitle gave the table the panel colour; the page needs its own.
    if (auto t = table()) t->setBackgroundColor(padlayout::kPageBackground);
    const auto bounds = root->bounds();
    auto empty = ui::View::create(ui::Rect(0, RLPadUserDetailsTitleView::kHeight + 40, bounds.width(), 120));
    empty->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    empty->setHidden(true);
    auto word = padlayout::addLabel(*empty, ui::Rect(24, 0, bounds.width() - 48, 44), 16, false, padlayout::kPanelInk);
    word->textAlignment = gfx::TextAlignment::Center;
    word->numberOfLines = 2;
    word->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // Centred with both margins flexible, so it stays in the middle at other widths: in a root 884
    // wide it starts at x 342.
    auto start = ui::Button::create(ui::Rect((bounds.width() - 200) / 2, 60, 200, 40));
    start->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    start->accessibilityIdentifier = "start trip";
    start->setTitle(core::localized("ROOT_TUTORIAL_START"));
    start->setTitleColor(gfx::Color::white());
    start->setBackgroundColor(padlayout::kAccent);
    start->setCornerRadius(4);
    start->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(16));
    start->addTarget(sharedAs<RLPadUserTripsViewController>(), &RLPadUserTripsViewController::onStartTrip,
                     ui::ControlEventTouchUpInside);
    empty->addSubview(start);
    root->addSubview(empty);
    emptyView = empty;
    emptyLabel = word;
    startTripButton = start;
}

void RLPadUserTripsViewController::viewDidLoad() {
    // Laid out for the widths the page and the pane give; rows shown wider
    // or narrower follow.
    RLPadUserTripsTopCell::registerNib(kTripsRowWidth);
    RLPadUserTripsContainerCell::registerNib(kTripsRowWidth);
    RLPadUserFavCell::registerNib(padlayout::kDetailPanelWidth);
    RLLoadMoreTableViewController::viewDidLoad();
    if (auto t = table()) {
        RLTableViewCell::registerTableView<RLPadUserTripsTopCell>(t);
        RLTableViewCell::registerTableView<RLPadUserTripsContainerCell>(t);
        RLTableViewCell::registerTableView<RLPadUserFavCell>(t);
    }
}

// The one step that differs between trips and favourites. The answer has to hold the full list,
// what was shown included, since loadAfter puts it in place of the old one instead of appending
// it.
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
    // An unset list means that nothing was asked for yet, an empty one that a load has begun. The
    // answer is dropped while the list is unset, so it has to exist before the request. Later
    // calls keep the trips and ask for what follows them.
    if (!trips) trips.emplace();
    loadAfter(*trips);
}

void RLPadUserTripsViewController::loadAfter(const Trips& shown) {
    std::weak_ptr<RLPadUserTripsViewController> weak = sharedAs<RLPadUserTripsViewController>();
    // The user and the count are remembered as they are now, because both can change before the
    // answer comes.
    const auto requestedFor = user;
    const size_t shownBefore = shown.size();
    loadPage(
        shown,
        [weak, requestedFor, shownBefore](Trips loaded, int64_t total) {
            auto self = weak.lock();
            // An answer for a list whose user changed (or that started again) is not this list's.
            if (!self || self->user != requestedFor || !self->trips) return;
            self->loadFailed_ = false;
            // An answer no longer than what was shown brought nothing new. With 20 shown, 20 back
            // means the end, while 40 back leaves more to ask for if the total is above 40. After
            // a refresh the count before is 0, so only an empty answer ends the list.
            self->reachedEnd_ = loaded.size() <= shownBefore;
            self->answered_ = true;
            self->tripsTotalCount = total;
            self->trips = std::move(loaded);
            // The title is made only here and when a bookmark changes, so it keeps its old text
            // until an answer arrives.
            self->titleText = core::format(core::localized(self->titleFormatKey()), static_cast<long>(total));
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // The trips already loaded stay; only the failure is noted and passed to the error
            // display.
            self->loadFailed_ = true;
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

void RLPadUserTripsViewController::reloadData() {
    // Unlike refresh, this clears the list at once. answered_ goes back to false so that the
    // emptied list is not taken for a user without trips.
    trips.reset();
    reachedEnd_ = false;
    answered_ = false;
    loadData();
}

void RLPadUserTripsViewController::refresh() {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    // With nothing begun yet there is nothing to keep on show, so this is an ordinary first load.
    if (!trips) {
        loadData();
        return;
    }
    // The first page again, what shows staying until it answers.
    loadAfter(Trips{});
}

bool RLPadUserTripsViewController::hasMoreData() {
    // The total alone is not enough: if it says 25 but the service gives only 24, the next answer
    // is again 24 long, reachedEnd_ becomes true and the asking stops.
    return trips && !reachedEnd_ && static_cast<int64_t>(trips->size()) < tripsTotalCount;
}

void RLPadUserTripsViewController::updateUI() {
    RLLoadMoreTableViewController::updateUI();
    if (auto title = titleView.lock()) {
        // The title appears once a load has begun, before its answer, and goes away again when the
        // list is unset.
        title->setHidden(!trips);
        title->setTitle(titleText);
        title->updateUI();
    }
    if (auto t = table()) t->reloadData();
    updateUIEmpty();
}

void RLPadUserTripsViewController::updateUIEmpty() {
    // Waits for an answer, so a list that is still loading, or whose first load failed, does not
    // claim to be empty.
    const bool none = answered_ && trips && trips->empty();
    const bool own = user && user->isSelf();
    if (isPane()) {
        paduser::showPaneNote(paneNote.lock(), none ? emptyText(own) : std::string());
        return;
    }
    auto empty = emptyView.lock();
    if (!empty) return;
    empty->setHidden(!none);
    if (!none) return;
    if (auto word = emptyLabel.lock()) word->setText(emptyText(own));
    // Only the user's own empty page offers to start a trip; someone else's shows the words alone.
    if (auto start = startTripButton.lock()) start->setHidden(!own);
}

std::string RLPadUserTripsViewController::emptyText(bool own) const {
    return core::localized(own ? "PAD_USER_NO_TRIPS_SELF" : "NO_TRIPS_FRIENDS");
}

void RLPadUserTripsViewController::onStartTrip() {
    // The tab frame starts a trip as its own trip tab does.
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto root = std::dynamic_pointer_cast<RLPadRootTabBarController>(parent)) {
            root->showLocalTrip();
            return;
        }
    }
}

void RLPadUserTripsViewController::performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    // Trip and user links belong to the page around this list, so the parent gets them first.
    // Without a parent, and for other identifiers, the inherited handling applies.
    if ((identifier == pad::kSegueToTrip || identifier == pad::kSegueToUser) &&
        paduser::forwardToParent(*this, identifier, sender)) return;
    RLLoadMoreTableViewController::performSegueWithIdentifier(identifier, sender);
}

void RLPadUserTripsViewController::didReceiveMemoryWarning() {
    std::shared_ptr<OstraTrip> shownTrip;
    // Looks for a trip held by the controller that follows the grandparent, so that the one on
    // show there keeps its points. If a step of the chain is missing, shownTrip stays null and
    // each loaded trip is told to clear.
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
    // The panel belongs to the parent, so the pane asks it to close and does not remove itself.
    if (auto parent = std::dynamic_pointer_cast<RLViewController>(parentViewController())) parent->hideLeftPanel();
}

int RLPadUserTripsViewController::rowCount() const {
    const size_t n = trips ? trips->size() : 0;
    // The first trip has the large row to itself and the others share tile rows. One trip gives
    // the large row plus the rows for none; with 5 trips, 4 are left for the tiles. The empty list
    // is handled apart, as n - 1 would wrap around at 0.
    return n == 0 ? 0 : 1 + static_cast<int>(RLPadContainerCell::rowCount(n - 1, RLPadUserTripsContainerCell::kTilesPerRow));
}

double RLPadUserTripsViewController::heightForRow(int row) const {
    return row == 0 ? RLPadUserTripsTopCell::height() : RLPadUserTripsContainerCell::height();
}

std::string RLPadUserTripsViewController::reuseIdentifierForRow(int row) const {
    return row == 0 ? RLPadUserTripsTopCell::kClassName : RLPadUserTripsContainerCell::kClassName;
}

ui::Value RLPadUserTripsViewController::dataForRow(int row) const {
    // No data for an empty list or a negative row, which would otherwise turn into a huge index in
    // the cast below.
    if (!trips || trips->empty() || row < 0) return {};
    if (row == 0) return ui::Value(trips->front());
    // The large row has used up the first trip, so row 1 is tile row 0 of the rest and begins with
    // the second trip. The copy holds shared pointers, not copies of the trips.
    const Trips rest(trips->begin() + 1, trips->end());
    return ui::Value(
        RLPadContainerCell::rowItems(rest, static_cast<size_t>(row - 1), RLPadUserTripsContainerCell::kTilesPerRow));
}

int RLPadUserTripsViewController::numberOfRowsInSection(ui::TableView&, int) { return rowCount(); }

std::shared_ptr<ui::TableViewCell> RLPadUserTripsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    // Identifier and data have to come from the same row rule: the large cell takes a single trip,
    // a tile row takes a list.
    return pad::dequeueFilledRow(table, reuseIdentifierForRow(indexPath.row), sharedAs<ui::ViewController>(),
                                 dataForRow(indexPath.row));
}

std::optional<double> RLPadUserTripsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    return heightForRow(indexPath.row);
}

void RLPadUserTripsViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Only the large row stands for a single trip. A tile row holds several, and the index path
    // does not tell which one was meant.
    if (indexPath.row != 0 || !trips || trips->empty()) return;
    auto target = std::make_shared<RLPadTripTarget>();
    target->trip = trips->front();
    performSegueWithIdentifier(pad::kSegueToTrip, ui::Value(target));
}

// ---- Favourites pane ----

void RLPadUserFavViewController::loadPage(const Trips& shown, PageBlock success, FailBlock failure) {
    // Same contract as the trips request: what is shown goes in, the full list and the total come
    // back.
    OstraUserInfo::userFavorites(
        user, shown,
        [success = std::move(success)](OstraUserInfo::TripsPage page) { success(std::move(page.trips), page.totalCount); },
        std::move(failure));
}

std::string RLPadUserFavViewController::emptyText(bool own) const {
    return core::localized(own ? "FAVOURITE_TRIPS_EMPTY_OWN" : "FAVOURITE_TRIPS_EMPTY");
}

void RLPadUserFavViewController::viewDidLoad() {
    RLPadUserTripsViewController::viewDidLoad();
    // Observes from here on so that a bookmark set or removed elsewhere shows in this pane without
    // another request.
    core::NotificationCenter::defaultCenter()->addObserver(sharedAs<RLPadUserFavViewController>(),
                                                           &RLPadUserFavViewController::ownBookmarksDidChange,
                                                           VNOTIFICATION_OWN_BOOKMARKED_TRIPS_CHANGED);
}

void RLPadUserFavViewController::ownBookmarksDidChange(const core::Notification& notification) {
    auto me = notification.object.as<OstraUserInfo>();
    auto trip = notification.userInfo.objectAs<OstraTrip>("trip");
    const Json* liked = notification.userInfo.value("liked");
    // Acts only if the pane shows the user whose bookmarks changed, the trip and a boolean are
    // present, and a load has begun. A list still unset gets the change with its first load.
    if (!me || !user || me->userId != user->userId || !trip || !liked || !liked->is_boolean() || !trips) return;
    // Matched by travelId, as the notification may carry another object for a trip already in the
    // list.
    auto at = std::find_if(trips->begin(), trips->end(),
                           [&](const std::shared_ptr<OstraTrip>& shown) { return shown && shown->travelId == trip->travelId; });
    if (liked->get<bool>()) {
        // A trip already listed is not added again, and the total stays as it is, so a repeated
        // notification does no harm.
        if (at != trips->end()) return;
        // A new favourite goes to the front and is counted at once: a total of 3 becomes 4 with no
        // request sent.
        trips->insert(trips->begin(), trip);
        ++tripsTotalCount;
    } else {
        if (at == trips->end()) return;
        trips->erase(at);
        // Held at 0 so that a total lower than the list's real length cannot turn negative in the
        // title.
        tripsTotalCount = std::max<int64_t>(0, tripsTotalCount - 1);
    }
    titleText = core::format(core::localized(titleFormatKey()), static_cast<long>(tripsTotalCount));
    if (isViewLoaded()) updateUI();
}

int RLPadUserFavViewController::rowCount() const {
    // No large first row here: the count covers the whole list, the first favourite included.
    return static_cast<int>(RLPadContainerCell::rowCount(trips ? trips->size() : 0, RLPadUserFavCell::kTilesPerRow));
}

double RLPadUserFavViewController::heightForRow(int) const { return RLPadUserFavCell::height(); }

std::string RLPadUserFavViewController::reuseIdentifierForRow(int) const { return RLPadUserFavCell::kClassName; }

ui::Value RLPadUserFavViewController::dataForRow(int row) const {
    if (!trips || row < 0) return {};
    // The row is used as it is, without the step back by one that the trips list needs for its
    // large row.
    return ui::Value(RLPadContainerCell::rowItems(*trips, static_cast<size_t>(row), RLPadUserFavCell::kTilesPerRow));
}
