/*
 * Shows the destinations home page: a title bar with a search field and a button, over a grid with
 * one section per destination element. loadData fills destinations and ranks, the grid reads the
 * first by section and item, and the search overlay is handed the second. Taps on places and
 * headers go through openSegue, and prepareForSegue gives the new screen its values. Editing the
 * field turns the nearby button into a cancel button and slides the rank overlay in; cancelling,
 * or returning an empty text, undoes both. The button's selected state and rankVC record whether a
 * search is open, so they must change together with what is shown.
 */
#include "app/destination/RLDestinationViewController.h"

#include "app/category/UIView+RLPosition.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kDestinationAnimation = 0.3;
constexpr const char* kDestinationPOIScreen = "RLDestinationPOIViewController";
constexpr const char* kDestinationPlaceScreen = "RLDestinationPlaceViewController";
constexpr const char* kDestinationPlacesScreen = "RLDestinationPlacesViewController";
constexpr const char* kDestinationNearbyScreen = "RLPhoneDestinationNearbyViewController";
constexpr const char* kDestinationRankScreen = "RLDestinationRankViewController";
constexpr const char* kDestinationSearchScreen = "RLDestinationSearchViewController";
const gfx::Color kDestinationBackground = gfx::RGB(251, 247, 237);

bool destinationChinese() { return OstraModel::sharedInstance()->chinese; }

}  // namespace

// While the overlay is up the view also claims points outside its own bounds. The flag is set when
// the overlay has finished sliding in and cleared when it has been taken away.
bool RLDestinationView::pointInside(ui::Point point, const ui::Event* event) const {
    return ui::View::pointInside(point, event) || rankViewVisible;
}

// ---- Making ----

void RLDestinationViewController::registerScene() {
    // The initializer of a function-local static runs once, so repeated calls register nothing
    // twice.
    static const bool done = [] {
        ui::ClassRegistry::shared().registerClass<RLDestinationViewController, RLViewController>(
            kClassName, [] { return RLViewController::create<RLDestinationViewController>(); });
        auto storyboard = ui::Storyboard::define(storyboardName());
        storyboard->registerScene(kClassName, [] { return std::make_shared<RLDestinationViewController>(); });
        // Screens of their own (some of later work), made by class name.
        for (const char* scene : {kDestinationPOIScreen, kDestinationPlaceScreen, kDestinationPlacesScreen,
                                  kDestinationNearbyScreen})
            if (!storyboard->hasScene(scene)) storyboard->registerSceneClass(scene, scene);
        // The identifiers here must match those given to openSegue and tested in prepareForSegue;
        // a segue with another name would be pushed without its values.
        storyboard->registerSegue(kClassName, "RLSeguePOI", ui::SegueDefinition(ui::SegueKind::Push, kDestinationPOIScreen));
        storyboard->registerSegue(kClassName, "RLSeguePlace",
                                  ui::SegueDefinition(ui::SegueKind::Push, kDestinationPlaceScreen));
        storyboard->registerSegue(kClassName, "RLPushSegueHomeToPlaces",
                                  ui::SegueDefinition(ui::SegueKind::Push, kDestinationPlacesScreen));
        storyboard->registerSegue(kClassName, "RLDestinationSegueNearby",
                                  ui::SegueDefinition(ui::SegueKind::Push, kDestinationNearbyScreen));
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLDestinationView> RLDestinationViewController::destinationView() const {
    // Answers null before the view is loaded, since asking view() for it could load it as a side
    // effect.
    if (!isViewLoaded()) return nullptr;
    return std::dynamic_pointer_cast<RLDestinationView>(const_cast<RLDestinationViewController*>(this)->view());
}

// Makes the whole page in code. The field and the button are kept as weak pointers, so it is the
// view tree that owns them; they are added to the bar before the local pointers go.
void RLDestinationViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto root = std::make_shared<RLDestinationView>(screen);
    root->setBackgroundColor(kDestinationBackground);
    setView(root);

    auto bar = ui::View::create(ui::Rect(0, 0, screen.width(), kTitleBarHeight));
    bar->setBackgroundColor(gfx::RGB(74, 189, 204));
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(bar);
    titleBar_ = bar;

    // The field's right edge is 10 + (width - 20 - kNearbyWidth), which is exactly the x where the
    // button starts.
    auto field = ui::TextField::create(ui::Rect(10, 27, screen.width() - 20 - kNearbyWidth, 30));
    field->textColor = gfx::Color::white();
    field->setFont(gfx::Font::systemFontOfSize(14));
    field->setBackgroundColor(gfx::Color(1, 1, 1, 0.2));
    field->layer()->cornerRadius = 4;
    field->returnKeyType = ui::ReturnKeyType::Search;
    field->accessibilityLabel = "search field";
    field->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    bar->addSubview(field);
    searchField = field;

    auto button = ui::Button::create(ui::Rect(screen.width() - 10 - kNearbyWidth, 27, kNearbyWidth, 30));
    button->setImage(ui::imageNamed("dest_baritem_map"), ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::white());
    button->accessibilityLabel = core::localized(kNearbyLabelKey);
    // The left margin gives way when the bar grows, so the button stays at the right edge while
    // the field stretches.
    button->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    // The button is owned through this controller's view, so an action holding the controller
    // strongly would keep both alive for good.
    std::weak_ptr<RLDestinationViewController> weak = sharedAs<RLDestinationViewController>();
    button->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onNearby();
        },
        ui::ControlEventTouchUpInside);
    bar->addSubview(button);
    searchButton = button;

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumLineSpacing(6);
    layout->setMinimumInteritemSpacing(6);
    auto grid = ui::CollectionView::create(
        ui::Rect(0, kTitleBarHeight, screen.width(), screen.height() - kTitleBarHeight), layout);
    grid->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    grid->setBackgroundColor(kDestinationBackground);
    grid->alwaysBounceVertical = true;
    root->addSubview(grid);
    collectionView = grid;
}

void RLDestinationViewController::viewDidLoad() {
    RLCollectionViewController::viewDidLoad();
    // The grid dequeues its cells by class name, so the registration has to be done before the
    // grid asks for its first one.
    RLDestinationPlaceCell::registerOn(collection());
}

void RLDestinationViewController::configUI() {
    RLCollectionViewController::configUI();
    configUISearch();
    if (!destinationChinese())
        if (auto button = searchButton.lock()) RLPosition::setFrameWidth(button, kNearbyWidth);
}

void RLDestinationViewController::configUISearch() {
    auto field = searchField.lock();
    auto button = searchButton.lock();
    // Needs both controls; while either is gone nothing is set up.
    if (!field || !button) return;
    field->layer()->zPosition = 5;
    button->layer()->zPosition = 6;
    gfx::TextRun placeholder;
    placeholder.text = core::localized("DESTINATION_SEARCH_KEY");
    // The same 14-point font as the field's text, so the placeholder and typed text have one size.
    placeholder.font = gfx::Font::systemFontOfSize(14);
    placeholder.color = gfx::Color::white();
    placeholder.baselineOffset = 0;
    field->attributedPlaceholder = gfx::AttributedText{placeholder};
    // An empty view that works as a left margin: it keeps the text 7.5 points off the field's
    // edge.
    field->setLeftView(ui::View::create(ui::Rect(0, 0, 7.5, 7.5)));
    field->leftViewMode = ui::TextFieldViewMode::Always;
    field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<RLDestinationViewController>()));
    // True for 6.0 up to but not including 7.0. Less on the left and as much more on the right
    // moves the icon 1.5 points left without changing the room it has.
    if (core::Device::compareSystemVersion("6.0") >= 0 && core::Device::compareSystemVersion("7.0") < 0)
        button->contentEdgeInsets = ui::EdgeInsets(0, -1.5, 0, 1.5);
}

// Asks for the list once and handles the two outcomes. Both callbacks hold the page weakly, so an
// answer that comes after the page has gone is dropped.
void RLDestinationViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLCollectionViewController::loadData();
    std::weak_ptr<RLDestinationViewController> weak = sharedAs<RLDestinationViewController>();
    RLDestinationList::destinations(
        [weak](RLDestinationHome home) {
            auto self = weak.lock();
            if (!self) return;
            // A good answer clears the failure first: the flag would otherwise make the next
            // appearance load again, and the failure view would stay over the new places.
            self->loadFailed_ = false;
            if (self->loadFailureView) self->loadFailureView->removeFromSuperview();
            self->destinations = std::move(home.destinations);
            self->ranks = std::move(home.searchdata);
            self->updateUI();
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            self->loadFailed_ = true;
            auto grid = self->collection();
            // Places from an earlier load stay on screen and the error is reported over them. The
            // same way is taken when there is no grid to put the failure view over.
            if (!self->destinations.empty() || !grid) {
                // The pointer refers to the callback's own optional and is null when no error came
                // with the message.
                self->updateUIWithError(error ? &*error : nullptr, message);
                return;
            }
            // Nothing shown yet: the page says so where the places would be.
            self->hideLoadingIndicator();
            // Made at the first failure and kept; later failures set the message and show the same
            // view again.
            if (!self->loadFailureView) {
                self->loadFailureView = RLLoadFailureView::create(grid->frame());
                // The page owns this view and the view owns the block, so the block must hold the
                // page weakly.
                self->loadFailureView->retryBlock = [weak] {
                    if (auto page = weak.lock()) page->retryAfterFailure();
                };
            }
            self->loadFailureView->setMessage(core::localized("PAGE_LOAD_FAILED"));
            self->loadFailureView->showOver(grid);
        });
}

// Shared by the failure view's button and by the page's return to the screen. The failure view
// goes at once, and comes back if the new load fails too.
void RLDestinationViewController::retryAfterFailure() {
    if (loadFailureView) loadFailureView->removeFromSuperview();
    // Asked by the user: the network is tried whatever the host's last measure said.
    auto net = RLInterfaceManager::shared();
    net->setIsOnline(true);
    if (net->reachability()) net->reachability()->refresh();
    // Comes after the online flag is set, so that the request starts with the new state.
    loadData();
}

void RLDestinationViewController::viewWillAppear(bool animated) {
    RLCollectionViewController::viewWillAppear(animated);
    // Back from a search's results (or another tab), the overlay's field is for a new
    // search: the results page keeps the old query in its own field, and the suggestions
    // under this one would otherwise read as its results.
    if (auto field = searchField.lock(); field && !field->isFirstResponder()) field->setText("");
    // A page whose last load failed tries again when the user comes back to it; one that loaded
    // well keeps its places.
    if (loadFailed_ && hasStarted()) retryAfterFailure();
}

void RLDestinationViewController::viewDidShown() {
    if (loadFailed_) retryAfterFailure();
}

void RLDestinationViewController::updateUI() {
    RLCollectionViewController::updateUI();
    // The grid holds no copy of the counts in this class, so new destinations show up when it is
    // told to ask again.
    if (auto grid = collection()) grid->reloadData();
}

// ---- Grid ----

const RLDestinationElement* RLDestinationViewController::elementAt(int section) const {
    // The one bounds check for sections, shared by the grid, the taps and the tracking. The
    // pointer leads into destinations, so it must not be kept across a load, which replaces that
    // vector.
    if (section < 0 || static_cast<size_t>(section) >= destinations.size()) return nullptr;
    return &destinations[static_cast<size_t>(section)];
}

int RLDestinationViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    return static_cast<int>(destinations.size());
}

int RLDestinationViewController::numberOfItemsInSection(ui::CollectionView&, int section) {
    const auto* element = elementAt(section);
    return element ? static_cast<int>(element->places.size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> RLDestinationViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    const auto* element = elementAt(indexPath.section);
    auto cell = std::dynamic_pointer_cast<RLDestinationPlaceCell>(
        view.dequeueReusableCellWithReuseIdentifier(RLDestinationPlaceCell::kClassName, indexPath));
    if (!cell) return nullptr;
    // A dequeued cell may have shown another place, so its data is always set; an index outside
    // the list gives an empty value instead of the old place.
    cell->data = element && static_cast<size_t>(indexPath.item()) < element->places.size()
                     ? ui::Value(element->places[static_cast<size_t>(indexPath.item())])
                     : ui::Value();
    // The controller and the data are set before updateUI, which draws from what the cell holds by
    // then.
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->updateUI();
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> RLDestinationViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<RLDestinationPlaceHeader>(
        view.dequeueReusableSupplementaryViewOfKind(kind, RLDestinationPlaceHeader::kClassName, indexPath));
    if (!header) return nullptr;
    const auto* element = elementAt(indexPath.section);
    // The header gets just its title and whether there is more; without an element it gets a null
    // value, which replaces what a reused header held.
    header->data = element ? Json{{"title", element->title}, {"more", element->more}} : Json();
    header->indexPath = indexPath;
    header->setViewController(sharedAs<ui::ViewController>());
    header->updateUI();
    return header;
}

std::optional<ui::Size> RLDestinationViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                             ui::CollectionViewLayout&,
                                                                             const ui::IndexPath&) {
    return RLDestinationPlaceCell::size();
}

std::optional<ui::Size> RLDestinationViewController::referenceSizeForHeaderInSection(ui::CollectionView& view,
                                                                                     ui::CollectionViewLayout&, int) {
    // The width follows the grid's present bounds, so a header spans the whole row; the height
    // alone is fixed by the header class.
    return ui::Size(view.bounds().width(), RLDestinationPlaceHeader::size().height);
}

std::optional<ui::EdgeInsets> RLDestinationViewController::insetForSectionAtIndex(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&, int) {
    // 10 points on each side leave 300 of a 320-point grid for the cells, and the 6 below matches
    // the line spacing set in loadView.
    return ui::EdgeInsets(0, 10, 6, 10);
}

// ---- Taps ----

void RLDestinationViewController::openSegue(const std::string& identifier, const ui::Value& sender,
                                            const std::string& screen, const std::string& title) {
    // Tries the segue when the screen's class is registered. If that class is missing, or the
    // segue fails and is logged, control falls through to the placeholder, so a tap still leads
    // somewhere when there is a navigation controller.
    if (ui::ClassRegistry::shared().isRegistered(screen)) {
        if (auto status = ui::Storyboard::performSegue(sharedAs<RLDestinationViewController>(), identifier, sender); status)
            return;
        else
            core::logWarning(kClassName, status.error().description());
    }
    // Not there yet: its titled placeholder.
    auto nav = navigationController();
    if (nav) nav->pushViewController(RLPlaceholderViewController::forClass(screen, title), true);
}

void RLDestinationViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto* element = elementAt(indexPath.section);
    // The grid may report a tap on an item that a load has since removed. The cast makes a
    // negative item, such as -1, a huge number, so one comparison refuses both ends.
    if (!element || static_cast<size_t>(indexPath.item()) >= element->places.size()) return;
    auto place = element->places[static_cast<size_t>(indexPath.item())];
    // The place itself is the sender, and prepareForSegue hands it on as "poi" or "place"
    // according to the identifier chosen here.
    if (place->isPOI())
        openSegue("RLSeguePOI", ui::Value(place), kDestinationPOIScreen, place->name);
    else
        openSegue("RLSeguePlace", ui::Value(place), kDestinationPlaceScreen, place->name);
    // The tracking gets the index path, not the place, and looks the element up again, so the path
    // must still fit the present destinations.
    trackEvent(static_cast<int>(Event::PlaceTapped), ui::Value(indexPath));
}

void RLDestinationViewController::onSectionHeader(const ui::IndexPath& indexPath) {
    const auto* element = elementAt(indexPath.section);
    // A header whose element has no more places does nothing when tapped and is not counted.
    if (!element || !element->more) return;
    // The sender here is the index path, unlike the place taps: the target needs the element's
    // title and index, which prepareForSegue finds through the section.
    openSegue("RLPushSegueHomeToPlaces", ui::Value(indexPath), kDestinationPlacesScreen, element->title);
    trackEvent(static_cast<int>(Event::HeaderTapped), ui::Value(indexPath));
}

// Fills the target screen before it shows, by key and value, so this code needs no header of the
// screens it opens.
void RLDestinationViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                  const ui::Value& sender) {
    RLCollectionViewController::prepareForSegue(segue, sender);
    auto destination = segue->destinationViewController();
    if (!destination) return;
    const std::string& identifier = segue->identifier();
    auto hand = [&](const std::string& key, const ui::Value& value) {
        // A key the target does not accept is logged and the rest goes on.
        core::logIfFailed(ui::setValueForKey(destination, key, value), kClassName, "handing over " + key);
    };
    if (identifier == "RLSeguePOI") {
        hand("poi", sender);
    } else if (identifier == "RLSeguePlace") {
        hand("place", sender);
    } else if (identifier == "RLPushSegueHomeToPlaces") {
        auto path = sender.get<ui::IndexPath>();
        const auto* element = path ? elementAt(path->section) : nullptr;
        // A sender that is no index path, or a section that is gone, hands over nothing.
        if (!element) return;
        hand("placesTitle", ui::Value(element->title));
        hand("placesIdentifier", ui::Value(element->index));
    }
}

void RLDestinationViewController::trackEvent(int event, const ui::Value& data) {
    // Both events carry an index path; with other data, or a section out of range, nothing is
    // sent.
    auto path = data.get<ui::IndexPath>();
    const auto* element = path ? elementAt(path->section) : nullptr;
    if (!element) return;
    if (event == static_cast<int>(Event::PlaceTapped)) {
        // The place's name is read below, so the item has to be checked here as well as the
        // section.
        if (static_cast<size_t>(path->item()) >= element->places.size()) return;
        RLViewController::trackEvent("目的地页面点击量", element->title,
                                     Json{{"_placeName", element->places[static_cast<size_t>(path->item())]->name}});
    } else if (event == static_cast<int>(Event::HeaderTapped)) {
        RLViewController::trackEvent("更多按钮点击-目的地页", element->title, Json());
    }
}

// ---- Search ----

void RLDestinationViewController::onNearby() {
    auto button = searchButton.lock();
    // The one button has two jobs, and its selected state tells which: showCancelButton sets it
    // and hideCancelButtonAnimated clears it.
    if (button && button->isSelected()) {
        // Back to the nearby look it had before the search: the icon alone (a title beside
        // it would not fit the narrow button).
        hideSearchRankViewAnimated(true);
        return;
    }
    openSegue("RLDestinationSegueNearby", ui::Value(), kDestinationNearbyScreen, core::localized("DEST_MYNEARBY"));
}

// Entering the field is what opens the search; from then until it is cancelled the button says
// cancel.
void RLDestinationViewController::textFieldDidBeginEditing(ui::TextField&) { showSearchRankView(); }

bool RLDestinationViewController::textFieldShouldReturn(ui::TextField& field) {
    // The keyboard goes first, whether or not there is a text to search for.
    if (field.isFirstResponder()) (void)field.resignFirstResponder();
    const std::string text = field.text();
    // Returning nothing counts as cancelling: the button and the overlay go back as if cancel had
    // been tapped.
    if (text.empty()) {
        hideSearchRankViewAnimated(true);
        return true;
    }
    // The overlay stays while the search screen shows.
    if (auto screen = shell::screenOrPlaceholder(kDestinationSearchScreen, {{"search", text}}, text))
        if (auto nav = navigationController()) nav->pushViewController(screen, true);
    return true;
}

void RLDestinationViewController::showSearchRankView() {
    showCancelButton();
    showCityRankViewAnimated(true);
}

// The counterpart of showSearchRankView. The button goes back at once, while the overlay may take
// the length of the slide.
void RLDestinationViewController::hideSearchRankViewAnimated(bool animated) {
    hideCancelButtonAnimated(animated);
    hideCityRankViewAnimated(animated);
}

void RLDestinationViewController::showCancelButton() {
    auto button = searchButton.lock();
    if (!button) return;
    // The selected title shows in this state, and onNearby reads the state to know that the next
    // tap cancels.
    button->setSelected(true);
    button->setTitle(core::localized("CANCEL"), ui::ControlStateSelected);
    // A screen reader says what the button does now.
    button->accessibilityLabel = core::localized("CANCEL");
    if (!destinationChinese()) {
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
        // The right edge stays where it is and the button's width is set from there, so with each
        // call it ends in the same place however often this runs.
        const double right = button->frame().maxX();
        button->setFrame(ui::Rect(right - kCancelWidth, button->frame().y(), kCancelWidth, button->frame().height()));
        button->contentEdgeInsets = ui::EdgeInsets(0, 0, 0, 0);
    }
    // The map icon is taken away to leave the room to the title; hideCancelButtonAnimated sets it
    // again.
    button->setImage(nullptr, ui::ControlStateNormal);
    // Must follow the button's new frame. The field starts at 10, so a width of x - 20 ends it 10
    // points before the button: with the button at 250 it is 230 wide and ends at 240.
    if (auto field = searchField.lock()) RLPosition::setFrameWidth(field, button->frame().x() - 20);
}

void RLDestinationViewController::hideCancelButtonAnimated(bool) {
    auto button = searchButton.lock();
    if (!button) return;
    button->setSelected(false);
    button->accessibilityLabel = core::localized(kNearbyLabelKey);
    // The nearby look comes back with the nearby state.
    button->setImage(ui::imageNamed("dest_baritem_map"), ui::ControlStateNormal);
    // Emptied here so that a cancelled query is not still there when the field is next used.
    if (auto field = searchField.lock()) field->setText("");
    if (!destinationChinese()) {
        // Undoes the change of showCancelButton around the same right edge, again outside the
        // Chinese interface alone, where the width had been changed.
        const double right = button->frame().maxX();
        button->setFrame(ui::Rect(right - kNearbyWidth, button->frame().y(), kNearbyWidth, button->frame().height()));
    }
    button->setEnabled(true);
    if (auto field = searchField.lock()) {
        // Read from the button after its frame is back, so the field takes up the room the cancel
        // title had used.
        RLPosition::setFrameWidth(field, button->frame().x() - 20);
        if (field->isFirstResponder()) (void)field->resignFirstResponder();
    }
}

// Made on first use and kept for later overlays. Its frame is the resting place that the show and
// hide animations start from, so it has to be whole again after each use.
std::shared_ptr<ui::View> RLDestinationViewController::rankContainerView() {
    if (!rankContainer_) {
        ui::Rect frame = ui::Screen::mainScreen().bounds();
        const double top = core::Device::compareSystemVersion("7.0") < 0 ? 44 : 64;
        // On a 568-point screen the height is 504 in both cases: from 64 it reaches 568, and from
        // 44, before system 7.0, it reaches 548.
        frame = ui::Rect(frame.x(), top, frame.width(), frame.height() - 64);
        rankContainer_ = ui::View::create(frame);
        rankContainer_->setBackgroundColor(kDestinationBackground);
        rankContainer_->opaque = true;
        rankContainer_->layer()->zPosition = 6;
    }
    return rankContainer_;
}

void RLDestinationViewController::showCityRankViewAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    auto root = destinationView();
    // rankVC is set for as long as an overlay is open, so focusing the field again does not add a
    // second one.
    if (!root || rankVC) return;
    auto container = rankContainerView();
    root->addSubview(container);
    // The overlay gets the ranks of the last good load, or an empty list when none has come yet.
    rankVC = shell::screenOrPlaceholder(kDestinationRankScreen, {{"data", ranks}, {"showNavbar", false}},
                                        core::localized("DESTINATION_SEARCH_KEY"));
    if (!rankVC) return;
    // The order follows the rules for child controllers: add the child, add its view, and tell it
    // that it has moved once the slide is over.
    addChildViewController(rankVC);
    rankVC->view()->setFrame(container->bounds());
    container->addSubview(rankVC->view());
    std::weak_ptr<RLDestinationViewController> weak = sharedAs<RLDestinationViewController>();
    auto shown = rankVC;
    auto finish = [weak, shown] {
        auto self = weak.lock();
        // If the overlay was hidden while still sliding in, rankVC is now empty or another screen,
        // and this late end must not mark it as shown.
        if (!self || self->rankVC != shown) return;
        shown->didMoveToParentViewController(self);
        if (auto view = self->destinationView()) view->rankViewVisible = true;
    };
    if (!animated) {
        finish();
        return;
    }
    const ui::Rect frame = container->frame();
    // Starts one full height above its place: with y 64 and height 504 it begins at -440 and
    // slides down to 64.
    container->setFrame(ui::Rect(frame.x(), frame.y() - frame.height(), frame.width(), frame.height()));
    ui::View::animate(kDestinationAnimation, [container, frame] { container->setFrame(frame); },
                      [finish](bool) { finish(); });
}

void RLDestinationViewController::hideCityRankViewAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    // Nothing to do without an open overlay, so cancelling twice is harmless.
    if (!rankContainer_ || !rankVC) return;
    auto container = rankContainer_;
    const ui::Rect frame = container->frame();
    auto shown = rankVC;
    // Off at once, so a new overlay does not meet the one going.
    rankVC.reset();
    std::weak_ptr<RLDestinationViewController> weak = sharedAs<RLDestinationViewController>();
    // The block holds the old screen and the container itself, so both last until the slide ends
    // even though rankVC is already empty, and even if the page goes first.
    auto finish = [weak, shown, container, frame] {
        // The reverse of the adding order: the child is told it is leaving, its view goes, and
        // then it is taken from its parent.
        shown->willMoveToParentViewController(nullptr);
        shown->view()->removeFromSuperview();
        shown->removeFromParentViewController();
        auto self = weak.lock();
        if (self && self->rankVC) return;  // a new overlay keeps the container
        container->removeFromSuperview();
        // The slide left the container above the screen. showCityRankViewAnimated takes its
        // present frame as the resting place, so without this the next overlay would come to rest
        // out of sight.
        container->setFrame(frame);
        if (self)
            if (auto view = self->destinationView()) view->rankViewVisible = false;
    };
    // Without animation the cleanup runs before this call returns; otherwise it waits for the end
    // of the slide, and until then the view keeps claiming outside points.
    if (!animated) {
        finish();
        return;
    }
    ui::View::animate(
        kDestinationAnimation,
        [container, frame] { container->setFrame(ui::Rect(frame.x(), frame.y() - frame.height(), frame.width(), frame.height())); },
        [finish](bool) { finish(); });
}
