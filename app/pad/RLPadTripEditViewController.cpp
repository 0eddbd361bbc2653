// The tablet trip editor's screen: place list, waypoint table, bars,
// popovers, privacy sheet, keyboard and tutorial (the edits are in
// RLPadTripEditModel.cpp).
#include "app/pad/RLPadTripEditViewController.h"

#include <algorithm>

#include "app/category/NSDate+DateFormat.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadDatePickerViewController.h"
#include "app/pad/RLPadTripEditCells.h"
#include "app/pad/RLPadTripEditHeader.h"
#include "app/pad/RLPadTripEditPopovers.h"
#include "app/shell/RLTutorialManager.h"
#include "app/widgets/KeyboardInset.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewCell.h"

namespace {

const gfx::Color kEditBackground(251 / 255.0, 247 / 255.0, 237 / 255.0);
const gfx::Color kEditSeparator(0.85, 0.82, 0.76);
// Indexed by the privacy value itself, 0 to 2. privacyChoices clamps to that range, which keeps
// the lookup inside the array.
constexpr const char* kEditPrivacyKeys[] = {"PUBLIC_PRIVACY", "FRIEND_ONLY", "PRIVATE"};

// A plain strip in the editor's background colour. It fills the place list's section header and
// also serves when the waypoint section header cannot be dequeued.
std::shared_ptr<ui::View> emptyHeader(double height) {
    auto view = ui::View::create({{0, 0}, {10, height}});
    view->setBackgroundColor(kEditBackground);
    return view;
}

}  // namespace

std::string RLPadTripEditViewController::storyboardName() { return pad::kTripEditStoryboard; }

// --- Views ---------------------------------------------------------------------------------

void RLPadTripEditViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    root->setBackgroundColor(kEditBackground);
    auto me = self();
    // Both tables get this controller as data source and delegate, so each callback has to tell
    // them apart by comparing the table's address with placeTableView. The frames are provisional;
    // viewDidLayoutSubviews sets the real columns.
    auto makeTable = [&](std::shared_ptr<ui::TableView> table) {
        table->setFrame(root->bounds());
        table->setBackgroundColor(kEditBackground);
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
        root->addSubview(table);
        return table;
    };
    auto places = makeTable(ui::TableView::create(root->bounds(), ui::TableViewStyle::Plain));
    places->setSectionHeaderHeight(kPlaceHeaderHeight);
    // The view members are weak: the view tree owns the views, and the other methods lock a member
    // and check it before use.
    placeTableView = places;
    // Lives inside the place table, so it scrolls with the list. It starts two header heights
    // down, which leaves the strip of the section header free.
    auto noPlace = padlayout::addLabel(*places, {{16, 2 * kPlaceHeaderHeight}, {kPlaceListWidth - 32, 40}}, 14, false,
                                       gfx::Color(0.55, 0.55, 0.55));
    noPlace->setText(core::localized("PAD_EDIT_NO_PLACES"));
    noPlace->numberOfLines = 0;
    noPlace->setHidden(true);
    noPlaceLabel = noPlace;
    auto waypoints = makeTable(std::make_shared<RLPadTripEditWaypointTableView>(root->bounds()));
    waypointTableView = waypoints;
    KeyboardInset::keepLastRowAboveKeyboard(places);
    KeyboardInset::keepLastRowAboveKeyboard(waypoints);
    auto header = RLPadTripEditHeaderView::create(kWaypointTableWidth);
    // The header sends its edits through this delegate: a new name arrives in updateTrip, its
    // cover button in onTripCover.
    header->viewController = std::static_pointer_cast<RLPadTripEditDelegate>(me);
    waypoints->setTableHeaderView(header);
    tripHeaderView = header;
    auto separator = ui::View::create();
    separator->setBackgroundColor(kEditSeparator);
    root->addSubview(separator);
    tableSeparator = separator;
    auto empty = ui::Label::create();
    empty->setText(core::localized("PAD_EDIT_EMPTY"));
    empty->textAlignment = ui::TextAlignment::Center;
    empty->setHidden(true);
    root->addSubview(empty);
    emptyContentView = empty;
    auto tutorial = ui::ImageView::create();
    tutorial->setImage(ui::imageNamed("trip_edit_tutorial_bubble"));
    tutorial->setHidden(true);
    root->addSubview(tutorial);
    tutorialImageView = tutorial;
    // A fallback for onSettings to point the popover at when the bar has no view for its settings
    // item. With interaction off it takes no touches from the views below.
    auto anchor = ui::Button::create();
    anchor->userInteractionEnabled = false;
    root->addSubview(anchor);
    popoverAnchorButton = anchor;
    // Takes the handler as a member pointer, so both add buttons share one look. They are added
    // after the tutorial picture and therefore lie above it.
    auto addButton = [&](const char* key, void (RLPadTripEditViewController::*action)()) {
        auto button = ui::Button::create();
        button->setTitle(core::localized(key));
        button->setTitleColor(gfx::Color(0.2, 0.2, 0.2));
        button->setBackgroundColor(gfx::Color::white());
        button->addTarget(me, action, ui::ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    addTextButton = addButton("PAD_EDIT_ADD_TEXT", &RLPadTripEditViewController::onTextWP);
    addImageButton = addButton("PAD_EDIT_ADD_PHOTO", &RLPadTripEditViewController::onImageWP);
}

void RLPadTripEditViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    // The nibs are registered with both column widths before the tables register the cell classes
    // that cellForRowAtIndexPath and viewForHeaderInSection dequeue by kClassName.
    padtripedit::registerCellNibs(kPlaceListWidth, kWaypointTableWidth);
    if (auto t = placeTableView.lock()) RLTableViewCell::registerTableView<RLPadTripEditPOICell>(t);
    if (auto t = waypointTableView.lock()) {
        RLTableViewCell::registerTableView<RLPadTripEditWaypointSectionHeader>(t);
        RLTableViewCell::registerTableView<RLPadTripEditWaypointTextCell>(t);
        RLTableViewCell::registerTableView<RLPadTripEditWaypointImageCell>(t);
    }
    auto item = navigationItem();
    // The bar items belong to this controller's own navigation item, so a strong capture in their
    // actions would keep the editor alive through itself.
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    item->setLeftBarButtonItem(ui::BarButtonItem::withTitle(core::localized("PAD_EDIT_BACK"), ui::BarButtonItemStyle::Plain,
                                                            [weak](ui::BarButtonItem&) {
                                                                auto me = weak.lock();
                                                                // Leaving waits for the typing to end. A text that
                                                                // refuses to end keeps the editor open, and onBack
                                                                // does not run.
                                                                if (me && me->endTyping()) me->onBack();
                                                            }));
    item->setRightBarButtonItem(ui::BarButtonItem::withTitle(core::localized("TRIP_SETTING"), ui::BarButtonItemStyle::Plain,
                                                             [weak](ui::BarButtonItem&) {
                                                                 // No typing check is needed here, as onSettings
                                                                 // makes its own.
                                                                 if (auto me = weak.lock()) me->onSettings();
                                                             }));
}

void RLPadTripEditViewController::configUI() {
    RLViewController::configUI();
    registerKeyboard();
}

void RLPadTripEditViewController::viewWillAppear(bool animated) {
    // Not the base's step: the tablet strategy would hide the bar with the editor's buttons.
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    reRegisterKeyboard();
    // The sync service shows its notices through the screen registered here. It is taken again on
    // each appearance because viewDidDisappear gives it up.
    OstraSyncService::sharedInstance()->presentViewController =
        std::static_pointer_cast<OstraSyncServicePresentViewController>(self());
    registerListeners();
}

void RLPadTripEditViewController::viewDidAppear(bool animated) {
    RLViewController::viewDidAppear(animated);
    // Notices held back are delivered only now, when the view is on screen and viewWillAppear has
    // already made this editor the presenter.
    OstraSyncService::sharedInstance()->deliverWaitingNotices();
}

void RLPadTripEditViewController::viewDidDisappear(bool animated) {
    RLViewController::viewDidDisappear(animated);
    auto service = OstraSyncService::sharedInstance();
    // The next screen may have registered itself in its viewWillAppear, which can come before this
    // call. The presenter is cleared only while it is still this editor, or the newcomer would
    // lose its notices. The cast gives the same base pointer the weak reference holds.
    if (service->presentViewController.lock().get() == static_cast<OstraSyncServicePresentViewController*>(this))
        service->presentViewController.reset();
    // Undoes the registerListeners of viewWillAppear, so a hidden editor gets no notifications.
    OstraNotificationCenter::sharedInstance()->removeListener(this);
}

// Redraws each part from trip_, sectionedPoints_ and places_. Those must be up to date before the
// call, since nothing is computed here.
void RLPadTripEditViewController::updateUI() {
    RLViewController::updateUI();
    updateUIHeader();
    updateUIEmptyContent();
    updateUIWaypoints();
    updateUIPlaces();
    view()->setNeedsLayout();
}

void RLPadTripEditViewController::updateUIHeader() {
    auto header = std::dynamic_pointer_cast<RLPadTripEditHeaderView>(tripHeaderView.lock());
    if (!header || !trip_) return;
    header->setTrip(trip_);
    header->updateUI();
}

void RLPadTripEditViewController::updateUIEmptyContent() {
    const bool empty = !sectionedPoints_ || sectionedPoints_->empty();
    // places_ has no value until the places are worked out. Until then the empty message stays
    // hidden, so it does not flash up while the trip is still loading; an empty trip with known
    // places shows the message and hides the separator.
    const bool known = places_.has_value();
    if (auto v = emptyContentView.lock()) v->setHidden(!(known && empty));
    if (auto s = tableSeparator.lock()) s->setHidden(known && empty);
}

void RLPadTripEditViewController::updateUIWaypoints() {
    if (auto table = waypointTableView.lock()) table->reloadData();
}

void RLPadTripEditViewController::updateUIPlaces() {
    auto table = placeTableView.lock();
    if (!table) return;
    // The list stays hidden until the places are known, which is different from a known but empty
    // list.
    table->setHidden(!places_);
    table->reloadData();
    if (auto label = noPlaceLabel.lock()) {
        const bool hasWaypoints = sectionedPoints_ && !sectionedPoints_->empty();
        // The hint needs all three: places known, none found, and at least one waypoint. A trip
        // with no waypoints has the general empty message instead.
        label->setHidden(!(places_ && places_->empty() && hasWaypoints));
        auto frame = label->frame();
        // Measures the wrapped text at the label's fixed width; 1e6 stands for no height limit.
        // The frame then follows the length of the translated text.
        frame.size.height = label->sizeThatFits({frame.width(), 1e6}).height;
        label->setFrame(frame);
    }
}

// The two columns, the separator, the add buttons above the tables.
void RLPadTripEditViewController::viewDidLayoutSubviews() {
    RLViewController::viewDidLayoutSubviews();
    const auto b = view()->bounds();
    const double top = kToolbarHeight;
    if (auto places = placeTableView.lock()) places->setFrame({{0, top}, {kPlaceListWidth, b.size.height - top}});
    // The waypoint table starts one point further right to leave room for the separator, and gives
    // up the same point in width.
    if (auto table = waypointTableView.lock())
        table->setFrame({{kPlaceListWidth + 1, top}, {b.size.width - kPlaceListWidth - 1, b.size.height - top}});
    if (auto s = tableSeparator.lock()) s->setFrame({{kPlaceListWidth, top}, {1, b.size.height - top}});
    // Starts below the trip header, so the header stays visible and usable above the message.
    if (auto e = emptyContentView.lock())
        e->setFrame({{kPlaceListWidth, top + RLPadTripEditHeaderView::kHeight}, {b.size.width - kPlaceListWidth, 80}});
    if (auto t = tutorialImageView.lock()) t->setFrame({{b.size.width - 300, top}, {280, 150}});
    // The text button ends 250 - 110 = 140 points from the right edge and the photo button starts
    // at 130, which leaves 10 between them and 20 at the edge. Both keep 8 points above and below
    // inside the toolbar strip.
    if (auto a = addTextButton.lock()) a->setFrame({{b.size.width - 250, 8}, {110, kToolbarHeight - 16}});
    if (auto a = addImageButton.lock()) a->setFrame({{b.size.width - 130, 8}, {110, kToolbarHeight - 16}});
}

// --- Tables ----------------------------------------------------------------------------------

int RLPadTripEditViewController::numberOfSectionsInTableView(ui::TableView& table) {
    // If the place table is gone the lock gives null, which equals no table's address, and the
    // call is answered for the waypoint table.
    if (&table == placeTableView.lock().get()) return 1;
    return sectionedPoints_ ? static_cast<int>(sectionedPoints_->count()) : 0;
}

int RLPadTripEditViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    if (&table == placeTableView.lock().get()) return places_ ? static_cast<int>(places_->size()) : 0;
    // Guards against a section the table still remembers from before sectionedPoints_ changed or
    // was dropped.
    if (!sectionedPoints_ || section < 0 || static_cast<size_t>(section) >= sectionedPoints_->count()) return 0;
    return static_cast<int>(sectionedPoints_->objectAtIndex(static_cast<size_t>(section)).waypoints.size());
}

std::shared_ptr<ui::TableViewCell> RLPadTripEditViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath) {
    auto me = std::static_pointer_cast<ui::ViewController>(self());
    if (&table == placeTableView.lock().get()) {
        auto cell = std::dynamic_pointer_cast<RLTableViewCell>(
            table.dequeueReusableCellWithIdentifier(RLPadTripEditPOICell::kClassName));
        // A table needs a cell for every row it asks about, so a failed dequeue gives an empty
        // default cell instead of null.
        if (!cell) return ui::TableViewCell::create(ui::TableViewCellStyle::Default, "RLPadTripEditEmptyCell");
        if (places_ && static_cast<size_t>(indexPath.row) < places_->size())
            cell->data = ui::Value((*places_)[static_cast<size_t>(indexPath.row)]);
        cell->setViewController(me);
        cell->setBackgroundColor(kEditBackground);
        cell->updateUI();
        return cell;
    }
    auto waypoint = waypointAtIndexPath(indexPath);
    // The photo and text cells have separate classes and identifiers, so the waypoint is looked up
    // before dequeuing. Without a waypoint the cell is null and the empty default below takes
    // over.
    auto cell = waypoint ? std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(table.dequeueReusableCellWithIdentifier(
                               waypoint->hasPhoto() ? RLPadTripEditWaypointImageCell::kClassName
                                                    : RLPadTripEditWaypointTextCell::kClassName))
                         : nullptr;
    if (!cell) return ui::TableViewCell::create(ui::TableViewCellStyle::Default, "RLPadTripEditEmptyCell");
    cell->data = ui::Value(waypoint);
    cell->setViewController(me);
    cell->setBackgroundColor(kEditBackground);
    cell->updateUI();
    // Runs after updateUI, because the mark depends on the trip's privacy, which the waypoint
    // alone does not carry. Without a trip 0 is used.
    cell->updateUIPrivacy(trip_ ? trip_->privacy : 0);
    cell->updateUIUploadStatus();
    return cell;
}

std::optional<double> RLPadTripEditViewController::heightForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& indexPath) {
    if (&table == placeTableView.lock().get()) {
        if (!places_ || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= places_->size())
            return RLPadTripEditPOICell::kHeight;
        const auto& row = (*places_)[static_cast<size_t>(indexPath.row)];
        // Before the first layout the table can have no width, and wrapping text to zero would
        // give a useless height. The constant column width is used until then.
        const double width = table.bounds().size.width > 0 ? table.bounds().size.width : kPlaceListWidth;
        // Measures the same row of places_ that the cell is given as data, so the height follows
        // its name and its photo and text counts.
        return RLPadTripEditPOICell::heightWithData(row.place ? row.place->name : std::string(),
                                                    RLPadTripEditPOICell::countText(row.photos, row.texts), width);
    }
    auto waypoint = waypointAtIndexPath(indexPath);
    const double width = table.bounds().size.width > 0 ? table.bounds().size.width : kWaypointTableWidth;
    // The path matches no waypoint; the row is then the empty default cell, and the plain text
    // height will do.
    if (!waypoint) return kTextRowHeight;
    // This choice must match the one in cellForRowAtIndexPath, or a row would be measured as one
    // class and shown as the other.
    return waypoint->hasPhoto() ? RLPadTripEditWaypointImageCell::heightWithData(waypoint, width)
                                : RLPadTripEditWaypointTextCell::heightWithData(waypoint, width);
}

std::shared_ptr<ui::View> RLPadTripEditViewController::viewForHeaderInSection(ui::TableView& table, int section) {
    if (&table == placeTableView.lock().get()) return emptyHeader(kPlaceHeaderHeight);
    auto header = std::dynamic_pointer_cast<RLTableViewCell>(
        table.dequeueReusableCellWithIdentifier(RLPadTripEditWaypointSectionHeader::kClassName));
    if (!header) return emptyHeader(RLPadTripEditWaypointSectionHeader::kHeight);
    // A negative section becomes a huge size_t and fails this test as well. The header is then
    // updated without new data.
    if (sectionedPoints_ && static_cast<size_t>(section) < sectionedPoints_->count())
        header->data = ui::Value(sectionedPoints_->objectAtIndex(static_cast<size_t>(section)));
    header->updateUI();
    return header;
}

std::optional<double> RLPadTripEditViewController::heightForHeaderInSection(ui::TableView& table, int) {
    // The same heights are used for the emptyHeader strips, so a fallback header fills its space
    // exactly.
    return &table == placeTableView.lock().get() ? kPlaceHeaderHeight : RLPadTripEditWaypointSectionHeader::kHeight;
}

void RLPadTripEditViewController::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                     const ui::IndexPath& indexPath) {
    // Only the waypoint table can lose rows. The places are derived from the waypoints and have
    // nothing of their own to delete.
    if (&table != waypointTableView.lock().get() || style != ui::TableViewCellEditingStyle::Delete) return;
    deleteWaypointAtIndexPath(indexPath);
}

ui::TableViewCellEditingStyle RLPadTripEditViewController::editingStyleForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath) {
    if (&table != waypointTableView.lock().get()) return ui::TableViewCellEditingStyle::None;
    // The row whose text is being typed, however the typing began.
    auto row = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(table.cellForRowAtIndexPath(indexPath));
    // Returning None keeps the delete control off a row that still holds the keyboard; the check
    // uses the cell's own state, so it needs no record of which row is edited.
    if (row && row->isEditingText()) return ui::TableViewCellEditingStyle::None;
    return ui::TableViewCellEditingStyle::Delete;
}

void RLPadTripEditViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto places = placeTableView.lock();
    auto waypoints = waypointTableView.lock();
    // A waypoint row has no action of its own on selection, so only the highlight is taken away.
    if (&table != places.get()) {
        table.deselectRowAtIndexPath(indexPath, false);
        return;
    }
    if (!places_ || static_cast<size_t>(indexPath.row) >= places_->size() || !waypoints) return;
    places->scrollToRowAtIndexPath(indexPath, ui::TableViewScrollPosition::Top, true);
    // Looks up where the place occurs among the days. Only the section is used: the scroll below
    // goes to that day's first row, not to the waypoint itself.
    const auto path = OstraTrip::indexPathForPlace((*places_)[static_cast<size_t>(indexPath.row)], sectionedPoints_);
    // A negative section means the place was not found, and the waypoint table stays where it is.
    if (path.section < 0) return;
    waypoints->scrollToRowAtIndexPath(ui::IndexPath::forRow(0, static_cast<int>(path.section)),
                                      ui::TableViewScrollPosition::Top, true);
}

// The place list follows the waypoint table while the header shows, and the other way round.
void RLPadTripEditViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto places = placeTableView.lock();
    auto waypoints = waypointTableView.lock();
    if (!places || !waypoints) return;
    const bool fromPlaces = &scrollView == places.get();
    // The place list moves the waypoints only under a finger: a reload that
    // clamps the short list back to its top is no scroll of the user's, and
    // followed, it pulled the waypoints back to the top under a row just added.
    const bool follow = !fromPlaces || places->isDragging() || places->isDecelerating();
    if (follow) {
        auto* scrolled = static_cast<ui::ScrollView*>(fromPlaces ? places.get() : waypoints.get());
        auto other = fromPlaces ? std::static_pointer_cast<ui::TableView>(waypoints) : places;
        // The offset at which the trip header has just scrolled out of sight, less the table's top
        // inset. Offsets below it are the range in which the two tables move together.
        const double a = RLPadTripEditHeaderView::kHeight - scrolled->contentInset().top;
        const double y = scrolled->contentOffset().y;
        auto mirror = [&](double offset) {
            // This controller is the delegate of both tables, so setting the offset would call
            // scrollViewDidScroll again for the other one. The delegate is taken off for the move
            // and put back afterwards.
            auto delegate = other->tableDelegate();
            other->setDelegate(nullptr);  // no echo back
            other->setContentOffset({other->contentOffset().x, offset}, false);
            other->setDelegate(delegate);
        };
        // A short place column lives in the header range: dragged there it
        // takes along moments that show the header too, or that it has just
        // come down to from below it, never moments scrolled into their days.
        const bool takesOther = !fromPlaces || other->contentOffset().y <= a || placesOffsetBefore_ >= a;
        // Suppose a is 200. Waypoints scrolled to 120 put the places at 120. Places dragged from
        // 50 to 40 leave waypoints at 900 alone, but places dragged from 210 to 190 bring them to
        // 190, because the places have just come back into the header range.
        if (y < a) {
            if (takesOther) mirror(y);
        } else if (other->contentOffset().y < a) {
            // The header has left one table while the other still shows part of it. The other is
            // moved just far enough to hide it, and past that point each table keeps its own
            // position.
            mirror(a);
        }
    }
    // Recorded on each call, whichever table moved, so the next call can tell whether the places
    // came from below the header range. It must follow the mirroring, which may have moved the
    // places with their delegate off.
    placesOffsetBefore_ = places->contentOffset().y;
    if (auto s = tableSeparator.lock()) {
        // Negative only while the place list is pulled down past its top. With no inset and an
        // offset of -30 the separator starts 30 points lower and follows the list; otherwise it
        // sits right below the toolbar.
        const double pull = std::min(0.0, places->contentOffset().y + places->contentInset().top);
        auto f = s->frame();
        f.origin.y = kToolbarHeight - pull;
        s->setFrame(f);
    }
}

// --- Actions ---------------------------------------------------------------------------------

bool RLPadTripEditViewController::isEditingText() { return isViewLoaded() && view()->findFirstResponder() != nullptr; }

// True when nothing is being typed afterwards. Callers go on only then, so an action never runs
// over a text still in the editor.
bool RLPadTripEditViewController::endTyping() {
    if (!isEditingText()) return true;
    // A text that may not end so (emptied) keeps the keyboard and says why itself.
    (void)view()->endEditing(false);
    // Asks for the first responder again instead of using the result of endEditing, since what
    // matters is whether something still has the keyboard.
    return !isEditingText();
}

void RLPadTripEditViewController::onSettings() {
    // The typing has to end before the tutorial is stopped, so a refused text leaves everything as
    // it was.
    if (!trip_ || !endTyping()) return;
    stopTutorial();
    // The popover points at the bar's settings button.
    std::shared_ptr<ui::View> anchor;
    if (auto nav = navigationController(); nav && nav->navigationBar())
        anchor = nav->navigationBar()->viewForItem(navigationItem()->rightBarButtonItem());
    // The bar may be missing or have no view for the item; the invisible button then gives the
    // popover something to point at.
    if (!anchor) anchor = popoverAnchorButton.lock();
    // An ended trip uses the segue variant without a finish button. The anchor travels as the
    // segue's sender.
    performSegueWithIdentifier(trip_->endDate ? kSegueSettingFinished : kSegueSetting, ui::Value(anchor));
}

void RLPadTripEditViewController::onTextWP() {
    // Unlike in onSettings the bubble goes first, so it disappears even when the text being typed
    // refuses to end.
    stopTutorial();
    if (!endTyping()) return;
    addTextWaypoint();
}

void RLPadTripEditViewController::onImageWP() {
    stopTutorial();
    if (!endTyping()) return;
    // Nothing is added yet. The picked photos come back through the finish block that
    // prepareForSegue hands to the picker.
    performSegueWithIdentifier(kSegueImagePicker, ui::Value());
}

std::optional<ui::IndexPath> RLPadTripEditViewController::indexPathForView(const std::shared_ptr<ui::View>& view) const {
    auto table = waypointTableView.lock();
    if (!table || !view) return std::nullopt;
    // The row is found by position: the view's top left corner is converted into the table and the
    // row under it is taken. The answer holds only while the table is not reloaded or scrolled, so
    // callers use it at once.
    const auto origin = view->convertPointToView({0, 0}, table);
    return table->indexPathForRowAtPoint(origin);
}

std::shared_ptr<OstraWaypoint> RLPadTripEditViewController::waypointForView(const std::shared_ptr<ui::View>& view) const {
    auto path = indexPathForView(view);
    return path ? waypointAtIndexPath(*path) : nullptr;
}

void RLPadTripEditViewController::onWaypointDate(const std::shared_ptr<ui::View>& sender) {
    // The sender is the tapped view. prepareForSegue uses it to find the waypoint and to scroll
    // the row so that the picker has room.
    performSegueWithIdentifier(kSegueDatePicker, ui::Value(sender));
}

void RLPadTripEditViewController::onWaypointPlace(const std::shared_ptr<ui::View>& sender) {
    performSegueWithIdentifier(kSeguePOIPicker, ui::Value(sender));
}

bool RLPadTripEditViewController::endTypingFor(RLPadTripEditWaypointCell& cell) {
    // The first tap on a row's button acts while a text is typed: the typing
    // ends first. A text left empty takes its new row away: nothing to act on.
    const auto shown = cell.waypoint();
    if (!endTyping() || !shown) return false;
    // Both checks are needed: the cell must still hold the same waypoint, and the table must still
    // show that waypoint in this very cell. Otherwise the tap would act on a row the user did not
    // touch.
    return cell.waypoint() == shown && cellForWaypoint(shown).get() == &cell;
}

void RLPadTripEditViewController::onWaypointDate(RLPadTripEditWaypointCell& cell) {
    if (!endTypingFor(cell)) return;
    // The content view serves when the row has no time button; its corner still lies in the same
    // row, so the waypoint lookup works either way.
    onWaypointDate(cell.timeButton ? std::static_pointer_cast<ui::View>(cell.timeButton) : cell.contentView());
}

void RLPadTripEditViewController::onWaypointLocation(RLPadTripEditWaypointCell& cell) {
    if (!endTypingFor(cell)) return;
    onWaypointPlace(cell.locationButton ? std::static_pointer_cast<ui::View>(cell.locationButton) : cell.contentView());
}

void RLPadTripEditViewController::onWaypointPrivacy(RLPadTripEditWaypointCell& cell) {
    if (!endTypingFor(cell)) return;
    // There is no fallback here: the action sheet is placed at the button's frame, so without a
    // button nothing is shown.
    if (cell.privacyButton) onWaypointPrivacy(std::static_pointer_cast<ui::View>(cell.privacyButton));
}

void RLPadTripEditViewController::onTripCover() { performSegueWithIdentifier(kSegueCoverPicker, ui::Value()); }

std::vector<int> RLPadTripEditViewController::privacyChoices(int tripPrivacy) {
    std::vector<int> out;
    // Offers the trip's own privacy and the stricter values after it, so a waypoint cannot be made
    // more open than its trip. A trip at 1 gives 1 and 2, a trip at 2 only 2; values outside 0 to
    // 2 are clamped first.
    for (int value = std::clamp(tripPrivacy, 0, 2); value <= 2; ++value) out.push_back(value);
    return out;
}

void RLPadTripEditViewController::onWaypointPrivacy(const std::shared_ptr<ui::View>& sender) {
    auto waypoint = waypointForView(sender);
    if (!waypoint || !trip_ || !sender) return;
    const auto choices = privacyChoices(trip_->privacy);
    std::vector<std::string> titles;
    // The titles are built in the order of the choices, so the sheet's index can be used on the
    // choices directly.
    for (int value : choices) titles.push_back(core::localized(kEditPrivacyKeys[value]));
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    RLActionSheet::showWithTitle(
        std::nullopt, sender->frame(), sender->superview(), std::nullopt, std::nullopt, titles,
        [weak, waypoint, choices](int index, RLActionSheet&) {
            auto me = weak.lock();
            // The choices were copied when the sheet opened, so the index keeps its meaning even
            // if the trip's privacy changes meanwhile. With a trip at 1, index 0 means privacy 1.
            // An index outside the list changes nothing.
            if (!me || index < 0 || static_cast<size_t>(index) >= choices.size()) return;
            WaypointChange change;
            change.privacy = choices[static_cast<size_t>(index)];
            me->updateWaypoint(waypoint, change);
        },
        nullptr);
}

// Runs before the new screen is shown and gives it its data and the way back to the editor. The
// blocks hold the editor weakly, so a screen that outlives it finds nothing to change.
void RLPadTripEditViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                  const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    auto destination = segue->destinationViewController();
    auto top = pad::topOf(destination);
    const auto& id = segue->identifier();
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    auto hand = [](const std::shared_ptr<ui::ViewController>& to, const std::string& key, const ui::Value& value) {
        if (to) pad::handOver(to, key, value);
    };
    // The strong member keeps the popover alive while it is open. The delegate set here lifts the
    // dimming cover and releases the popover again when it is dismissed.
    if (auto popover = segue->popoverController()) {
        popover->delegate = std::static_pointer_cast<ui::PopoverControllerDelegate>(self());
        popoverController = popover;
        showCoverView(false);
    }
    if (id == kSegueSetting || id == kSegueSettingFinished) {
        if (auto settings = std::dynamic_pointer_cast<RLPadTripEditSettingPopoverViewController>(top)) {
            // Also settles the popover's preferred size, which depends on whether the trip has
            // ended.
            settings->setTrip(trip_);
            // The settings screen needs its popover to close itself after a tap.
            if (auto popover = segue->popoverController()) settings->setParentPopoverController(popover);
            settings->actionBlock = [weak](const RLPadTripUpdate& change) {
                if (auto me = weak.lock()) me->updateTrip(change);
            };
        }
    } else if (id == kSegueCoverPicker) {
        if (auto cover = std::dynamic_pointer_cast<RLPadTripEditCoverPickerViewController>(top)) {
            cover->setTrip(trip_);
            cover->actionBlock = [weak](const std::shared_ptr<OstraWaypoint>& waypoint) {
                auto me = weak.lock();
                if (!me || !waypoint) return;
                me->updateTrip(RLPadTripUpdate::withCover(waypoint));
                // The header is redrawn at once, so the new cover shows as soon as it has been
                // chosen.
                me->updateUIHeader();
            };
        }
    } else if (id == kSegueImagePicker) {
        padedit::PickedAssetsBlock finish = [weak](std::vector<std::shared_ptr<media::Asset>> assets) {
            auto me = weak.lock();
            if (!me) return;
            // The tutorial ends with the first photos as well, in case it was started while the
            // picker was open.
            me->stopTutorial();
            me->addImageWaypoints(assets);
        };
        hand(top, padedit::kKeyFinishBlock, ui::Value(finish));
        hand(top, padedit::kKeyLibrary, ui::Value(assetsLibrary()));
        // Handed over weakly, so the picker does not keep the editor alive.
        hand(top, padedit::kKeyEditor, ui::Value(std::weak_ptr<RLPadTripEditHost>(self())));
    } else if (id == kSeguePOIPicker) {
        auto view = sender.get<std::shared_ptr<ui::View>>();
        // The row is resolved to its waypoint now, while the tapped view is still in place. The
        // finish block keeps the waypoint itself, because the table may look different by the time
        // a place is chosen.
        auto waypoint = view ? waypointForView(*view) : nullptr;
        hand(top, padedit::kKeyTrip, ui::Value(trip_));
        // An invalid coordinate opens the search without a centre.
        if (waypoint && geo::CoordinateIsValid(waypoint->coordinate()))
            hand(top, padedit::kKeyCoordinate, ui::Value(waypoint->coordinate()));
        padedit::ChosenPlaceBlock finish = [weak, waypoint](std::shared_ptr<OstraPOI> place) {
            auto me = weak.lock();
            // Without a known row or a chosen place there is nothing to change.
            if (!me || !waypoint || !place) return;
            WaypointChange change;
            change.location = place;
            me->updateWaypoint(waypoint, change);
        };
        hand(destination, padedit::kKeyFinishBlock, ui::Value(finish));
    } else if (id == kSegueDatePicker) {
        auto view = sender.get<std::shared_ptr<ui::View>>();
        auto waypoint = view ? waypointForView(*view) : nullptr;
        if (auto picker = std::dynamic_pointer_cast<RLPadDatePickerViewController>(top)) {
            // A waypoint without a date, or no waypoint at all, passes no date to the picker.
            picker->setDate(waypoint ? waypoint->date : std::nullopt);
            // The wheels show the time the row shows: the waypoint's zone.
            if (waypoint) picker->timeZone = waypoint->timezone;
            picker->finishBlock = [weak, waypoint](core::Date date) {
                auto me = weak.lock();
                if (!me || !waypoint) return;
                WaypointChange change;
                change.date = date;
                me->updateWaypoint(waypoint, change);
            };
        }
        if (auto popover = segue->popoverController())
            popover->setPopoverContentSize({RLPadDatePickerViewController::kWidth, RLPadDatePickerViewController::kHeight});
        if (view && *view) {
            if (auto table = waypointTableView.lock()) {
                // Asks the table to show the button together with the area the picker will cover
                // above it: its height, 20 spare points and the arrow, and half its width to the
                // left. The scroll is not animated, so the button is already at its final place
                // when this method returns.
                const auto r = (*view)->convertRectToView((*view)->bounds(), table);
                table->scrollRectToVisible(
                    {{r.origin.x - RLPadDatePickerViewController::kWidth / 2,
                      r.origin.y - RLPadDatePickerViewController::kHeight - 20 - ui::PopoverController::kArrowLength},
                     {r.size.width + RLPadDatePickerViewController::kWidth / 2,
                      r.size.height + RLPadDatePickerViewController::kHeight + 20 + ui::PopoverController::kArrowLength}},
                    false);
            }
        }
    }
}

bool RLPadTripEditViewController::popoverControllerShouldDismissPopover(ui::PopoverController&) {
    // Lifts the cover that prepareForSegue put up. The answer is always yes, so a tap outside
    // closes any of the editor's popovers.
    hideCoverView();
    return true;
}

void RLPadTripEditViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
    // Released only if it is still the one held, so the late end of an old popover does not drop a
    // newer one.
    if (popoverController.get() == &popover) popoverController.reset();
}

// --- Keyboard -------------------------------------------------------------------------------

void RLPadTripEditViewController::keyboardWillShow(const core::Notification& notification) {
    // The row being typed in moves up above the keyboard.
    auto table = waypointTableView.lock();
    auto responder = isViewLoaded() ? view()->findFirstResponder() : nullptr;
    const Json* end = notification.userInfo.value(core::UIKeyboardFrameEndUserInfoKey);
    // Climbs from the view being typed in to the table cell around it. If there is none, the
    // search ends in null and the table is not moved.
    std::shared_ptr<ui::View> cell = responder;
    while (cell && !std::dynamic_pointer_cast<ui::TableViewCell>(cell)) cell = cell->superview();
    if (table && cell && end) {
        // The notification gives the keyboard's frame in window coordinates, which is what the
        // null source view means. Both rectangles must be in this view's coordinates to be
        // compared.
        const auto keyboard = view()->convertRectFromView(ui::Keyboard::rectFromJson(*end), nullptr);
        const auto row = cell->convertRectToView(cell->bounds(), view());
        // Covers a row partly or wholly behind the keyboard and one lying entirely below it. A row
        // already above the keyboard is left in place.
        if (row.intersects(keyboard) || row.minY() >= keyboard.maxY()) {
            auto offset = table->contentOffset();
            // Brings the row's bottom to the keyboard's top: a row ending at 700 with the keyboard
            // starting at 600 adds 100 to the offset.
            offset.y += row.maxY() - keyboard.minY();
            table->setContentOffset(offset, true);
        }
    }
    // The bar keeps its touches: its buttons end the typing first (endTyping).
    for (auto& weak : {placeTableView, waypointTableView})
        if (auto t = weak.lock()) t->scrollsToTop = false;
}

void RLPadTripEditViewController::keyboardWillHide(const core::Notification&) {
    // Gives both tables back the tap that scrolls to the top, which keyboardWillShow turned off
    // for the time of the typing.
    for (auto& weak : {placeTableView, waypointTableView})
        if (auto t = weak.lock()) t->scrollsToTop = true;
}

void RLPadTripEditViewController::dismissKeyboard() {
    // A polite request that a text may refuse. Actions that depend on the outcome use endTyping
    // instead.
    if (isViewLoaded()) view()->endEditing(false);
}

bool RLPadTripEditViewController::shouldDismissKeyboard(const ui::Touch& touch) {
    // A row's buttons end the typing themselves before they act
    // (endTypingFor): a text that refuses to end says why once.
    const auto hit = touch.view.lock();
    // Climbs from the touched view to the waypoint row around it, if any. A touch outside the
    // rows, or without a view, ends the typing in the ordinary way.
    for (auto v = hit; v; v = v->superview()) {
        auto row = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(v);
        if (!row) continue;
        // The touch may land on a view inside the button, such as its label, so descendants count
        // too. Only these three buttons hold the keyboard back; elsewhere in the row a touch
        // dismisses it.
        for (const auto& button : {row->timeButton, row->locationButton, row->privacyButton})
            if (button && hit->isDescendantOfView(button)) return false;
        return true;
    }
    return true;
}

// --- Tutorial ---------------------------------------------------------------------------------

void RLPadTripEditViewController::startTutorial() {
    auto picture = tutorialImageView.lock();
    if (!picture || !trip_) return;
    // The bubble is meant for a trip with no waypoints yet; with content there is nothing left to
    // introduce.
    if (sectionedPoints_ && !sectionedPoints_->empty()) return;
    if (RLTutorialManager::shared()->hasDisplayed(0, self())) return;
    // Made transparent before it is unhidden, so the fade starts from nothing instead of from a
    // full picture.
    picture->setAlpha(0);
    picture->setHidden(false);
    // The trip's name and date move down below the bubble while it shows.
    if (auto header = std::dynamic_pointer_cast<RLPadTripEditHeaderView>(tripHeaderView.lock())) {
        // The bubble's frame is set in viewDidLayoutSubviews, so the layout must run before its
        // bottom edge is converted into the header's coordinates. Otherwise the header would clear
        // the wrong height.
        view()->layoutIfNeeded();
        header->setClearTop(picture->convertRectToView(picture->bounds(), header).maxY());
    }
    ui::View::animate(0.5, [picture] { picture->setAlpha(1); });
}

void RLPadTripEditViewController::stopTutorial() {
    auto picture = tutorialImageView.lock();
    if (picture) picture->setHidden(true);
    // Moves the name and date back up only if startTutorial had moved them down.
    if (auto header = std::dynamic_pointer_cast<RLPadTripEditHeaderView>(tripHeaderView.lock()); header && header->clearTop() > 0)
        header->setClearTop(0);
    // Marks the page as seen even if the bubble never showed: someone who already added a waypoint
    // or opened the settings is not given the tutorial later.
    if (!RLTutorialManager::shared()->hasDisplayed(0, self())) RLTutorialManager::shared()->pageDisplayed(0, self());
}

bool RLPadTripEditViewController::isTutorialShown() const {
    auto picture = tutorialImageView.lock();
    return picture && !picture->isHidden();
}

// --- Registration ------------------------------------------------------------------------------

void RLPadTripEditViewController::registerClass() {
    using E = RLPadTripEditViewController;
    auto& registry = ui::ClassRegistry::shared();
    registry
        .registerClass<E, RLViewController>(
            kClassName,
            []() -> std::shared_ptr<E> {
                auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
                // Null when the storyboard is not found or its controller is of another class.
                return std::dynamic_pointer_cast<E>(board ? board->instantiateViewControllerWithIdentifier(kClassName)
                                                          : nullptr);
            })
        .template receive<std::shared_ptr<OstraTrip>>("trip", [](E& self, std::shared_ptr<OstraTrip> trip) { self.setTrip(trip); })
        .template receive<uint64_t>("tripId", [](E& self, uint64_t id) { self.setTripId(id); })
        .anyValue("exitAction", [](E& self, const ui::Value& value) {
            // The exit action may come in either of two forms. One that takes text is wrapped
            // here, and a reason that is not text reaches it as an empty string; a value of
            // neither type leaves exitAction_ unchanged.
            if (auto block = value.get<std::function<void(const std::string&)>>()) {
                // Copied out, because block only points into the value that was passed in, while
                // the stored action has to last as long as the editor.
                auto text = *block;
                self.exitAction_ = [text](const ui::Value& reason) {
                    auto s = reason.get<std::string>();
                    text(s ? *s : std::string());
                };
            } else if (auto any = value.get<std::function<void(const ui::Value&)>>()) {
                self.exitAction_ = *any;
            }
        });
}
