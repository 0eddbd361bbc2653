// The tablet's trip share: target choice, composer, photo chooser and its
// rows (see RLPadShareTripViewControllers.h).
#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIScrollView+TopShadow.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadContainerCell.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/TableView.h"

namespace {

// Lets a trip be shared: a target choice and a composer that put the trip in place of the page
// data, and a chooser for the photos to send along. The target choice passes its trip to the
// composer, and the composer passes the trip and its list of chosen waypoints to the chooser. That
// list is one shared object: taps in the chooser change it in place, and Done has the composer
// redraw its preview. The photo cells hold no choice of their own; their rows are built anew from
// the list.
constexpr double kTripShareMargin = 16;
// Added under the 44-pt buttons: 8 above the thumbnail, 93 for it and 19 below.
constexpr double kTripSharePhotoAreaHeight = 120;
constexpr double kTripShareThumbSide = 93;
constexpr double kTripShareHeaderHeight = 76;
constexpr double kTripShareLargeImageHeight = 180;

// Gives an empty string both for no trip and for a trip without a name.
std::string tripNameOf(const std::shared_ptr<OstraTrip>& trip) {
    return trip ? trip->name().value_or("") : std::string();
}

// The waypoint's middle-size photo over the large placeholder.
void showLargePhoto(const std::shared_ptr<ui::ImageView>& view, const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!view) return;
    const auto placeholder = ui::imageNamed("place_holder_big.png");
    if (waypoint && waypoint->image_m)
        ZQNetworking::setImageWithURL(view, waypoint->image_m->absoluteString(), placeholder);
    else {
        // A load still running for an earlier waypoint would otherwise finish later and put its
        // photo over the placeholder.
        ZQNetworking::cancelImageRequestOperation(view);
        view->setImage(placeholder);
    }
}

std::string chosenCountText(size_t count) {
    return core::format(core::localized("SHARE_COMPOSE_PHOTO_SELECT_COUNT"), static_cast<int>(count));
}

}  // namespace

namespace padshare {

// Starts from an empty trip that has just its id and server mark, set before the load because the
// loader is given nothing else to go by. The callback can run more than once, and gets null on
// failure.
void loadTrip(uint64_t tripId, std::function<void(std::shared_ptr<OstraTrip>)> done) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = tripId;
    trip->setIsCreatedInServer(true);
    // A cached answer and the fresh one may both come: each fills the same trip.
    OstraTrip::loadTripWaypoints(
        trip, [done](std::shared_ptr<OstraTrip> loaded) { if (done) done(std::move(loaded)); },
        [done](const auto&...) {
            if (done) done(nullptr);
        });
}

}  // namespace padshare

// ---- Target choice ----

void RLPadTripShareSelectViewController::setTrip(const std::shared_ptr<OstraTrip>& value) {
    trip = value;
    // Before the view is loaded there are no labels to fill, so the trip is just stored.
    if (isViewLoaded()) updateUI();
}

// Loads in the background and goes through setTrip for each answer, so the title follows a later
// one too. On failure a toast appears and the present trip stays. The weak reference lets the
// panel close during the load.
void RLPadTripShareSelectViewController::setTripId(uint64_t tripId) {
    std::weak_ptr<RLPadTripShareSelectViewController> weak = sharedAs<RLPadTripShareSelectViewController>();
    padshare::loadTrip(tripId, [weak](std::shared_ptr<OstraTrip> loaded) {
        auto self = weak.lock();
        if (!self) return;
        if (loaded)
            self->setTrip(loaded);
        else
            self->showToastWithMessage(core::localized("ERROR_NETWORK_FAIL"));
    });
}

// Without a trip, for example while setTripId is still loading, this gives the empty alternative
// and not a null trip pointer.
RLShareObject RLPadTripShareSelectViewController::shareObject() const {
    if (!trip) return std::monostate{};
    return trip;
}

std::string RLPadTripShareSelectViewController::titleSubject() const { return tripNameOf(trip); }

// The base class sets the network and page data first; the trip is added for a trip composer. It
// may still be null if the load has not ended.
void RLPadTripShareSelectViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                         const ui::Value& sender) {
    RLPadShareSelectViewController::prepareForSegue(segue, sender);
    if (auto composer = std::dynamic_pointer_cast<RLPadTripShareComposeViewController>(segue->destinationViewController()))
        composer->setTrip(trip);
}

// ---- Composer ----

void RLPadTripShareComposeViewController::setSelectedWaypoints(const RLPadSharedWaypointList& list) {
    // Takes over the caller's list object itself, so later changes to it are seen here; a null
    // list becomes a new empty one.
    selectedWaypoints = list ? list : std::make_shared<RLPadShareWaypoints>();
    if (isViewLoaded()) updateUIPhoto();
}

// Adds the photo area to the base class's view. It must be done before viewDidLoad, where
// configInput computes the content size from the row's bottom edge. Without a photo area the
// members for it stay empty, and updateUIPhoto then does nothing.
void RLPadTripShareComposeViewController::loadView() {
    RLPadShareComposeViewController::loadView();
    auto row = buttonContainerView.lock();
    if (!row || !hasPhotoArea()) return;
    // The photo area joins the button row, so that it follows the input.
    row->setFrame(ui::Rect(row->frame().origin, ui::Size(row->bounds().width(), row->bounds().height() + kTripSharePhotoAreaHeight)));
    // The row is 44 + 120 = 164 high by now, so the area's content starts at 164 - 120 + 8 = 52,
    // which is 8 under the buttons.
    const double top = row->bounds().height() - kTripSharePhotoAreaHeight + 8;
    auto add = ui::Button::create(ui::Rect(0, top, kTripShareThumbSide, kTripShareThumbSide));
    add->setTitle(core::localized("PAD_SHARE_ADD_PHOTO"));
    add->accessibilityLabel = core::localized("PAD_SHARE_ADD_PHOTO");
    add->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    add->setTitleColor(padlayout::kAccent);
    add->setBackgroundColor(gfx::Color::white());
    add->layer()->borderColor = padlayout::kAccent;
    add->layer()->borderWidth = 1;
    add->addTarget(sharedAs<RLPadTripShareComposeViewController>(), &RLPadTripShareComposeViewController::onPhoto,
                   ui::ControlEventTouchUpInside);
    row->addSubview(add);
    addPhotoButton = add;

    // Lies in the same place as the add button; updateUIPhoto shows one of the two, and both open
    // the chooser.
    auto change = ui::Button::create(ui::Rect(0, top, kTripShareThumbSide, kTripShareThumbSide));
    change->accessibilityLabel = "changePhoto";
    change->addTarget(sharedAs<RLPadTripShareComposeViewController>(), &RLPadTripShareComposeViewController::onPhoto,
                      ui::ControlEventTouchUpInside);
    auto picture = ui::ImageView::create(change->bounds());
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    // Lets touches through to the button that the picture covers.
    picture->userInteractionEnabled = false;
    change->addSubview(picture);
    row->addSubview(change);
    changePhotoButton = change;
    changePhotoImageView = picture;

    // Holds the count to the right of the thumbnail, starting at 93 + 12 = 105, and is hidden as a
    // unit while nothing is chosen.
    auto info = ui::View::create(ui::Rect(kTripShareThumbSide + 12, top, row->bounds().width() - kTripShareThumbSide - 12, 24));
    auto count = ui::Label::create(info->bounds());
    count->setFont(gfx::Font::systemFontOfSize(13));
    count->textColor = padlayout::kPanelInk;
    info->addSubview(count);
    row->addSubview(info);
    selectionInfoView = info;
    selectionCountLabel = count;
}

void RLPadTripShareComposeViewController::viewDidLoad() {
    RLPadShareComposeViewController::viewDidLoad();
    // Begins with an empty list, in place of one set before the view was loaded, so that the
    // chooser has an object to share with this screen.
    selectedWaypoints = std::make_shared<RLPadShareWaypoints>();
    updateUIPhoto();
}

// The base class fills the title and text from the page data and sets the toggles; the title and
// text are then replaced by the trip's, so the base call has to come first.
void RLPadTripShareComposeViewController::updateUI() {
    RLPadShareComposeViewController::updateUI();
    if (auto title = titleLabel.lock())
        title->setText(core::format("%@ %@", core::localized("SHARE"), tripNameOf(trip)));
    setInputText(RLShareService::textForSNSShareTrip(trip, nullptr).value_or(""));
}

void RLPadTripShareComposeViewController::updateUIPhoto() {
    auto add = addPhotoButton.lock();
    auto change = changePhotoButton.lock();
    auto info = selectionInfoView.lock();
    if (!add || !change || !info) return;
    const bool any = selectedWaypoints && !selectedWaypoints->empty();
    add->setHidden(any);
    change->setHidden(!any);
    info->setHidden(!any);
    if (!any) return;
    // The photo chosen last stands for the whole choice, as it does in the chooser.
    showLargePhoto(changePhotoImageView.lock(), selectedWaypoints->back());
    if (auto count = selectionCountLabel.lock()) count->setText(chosenCountText(selectedWaypoints->size()));
}

// Sends the trip and its chosen waypoints where the base class sends a picture address. An empty
// choice does not hold the share back.
void RLPadTripShareComposeViewController::onSend() {
    RLShareData data;
    data.trip = trip;
    if (selectedWaypoints) data.waypoints = *selectedWaypoints;
    postShare(data);
}

// Prepares the photo chooser for segues whose identifier ends in "Photo".
void RLPadTripShareComposeViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                          const ui::Value& sender) {
    RLPadShareComposeViewController::prepareForSegue(segue, sender);
    if (!segue->identifier().ends_with("Photo")) return;
    auto chooser = std::dynamic_pointer_cast<RLPadTripShareComposePhotoViewController>(segue->destinationViewController());
    if (!chooser) return;
    chooser->setTrip(trip);
    // Hands over the list itself and not a copy, so a tap in the chooser already changes what
    // onSend will post, even before Done.
    chooser->setSelectedWaypoints(selectedWaypoints);
    std::weak_ptr<RLPadTripShareComposeViewController> weak = sharedAs<RLPadTripShareComposeViewController>();
    // Held weakly because the chooser keeps this block, and the composer may go first.
    chooser->setSelectedBlock([weak](const RLPadSharedWaypointList& list) {
        auto self = weak.lock();
        if (!self) return;
        self->selectedWaypoints = list;
        self->updateUIPhoto();
    });
}

// ---- Photo row ----

void RLPadTripShareComposePhotoCell::registerNib() {
    // The builder is registered once under the class name; later calls find it and leave it in
    // place.
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripShareComposePhotoCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, padlayout::kLeftPanelWidth, kRowHeight});
        auto content = cell->contentView();
        // Equal gaps between the photos and at both ends. For example, 3 photos of 93 in 319
        // points would leave 40 for 4 gaps of 10, with photos at 10, 113 and 216.
        const double gap = (padlayout::kLeftPanelWidth - kPhotosPerRow * kTripShareThumbSide) / (kPhotosPerRow + 1);
        for (int i = 0; i < kPhotosPerRow; ++i) {
            const ui::Rect box(gap + i * (kTripShareThumbSide + gap), 3, kTripShareThumbSide, kTripShareThumbSide);
            auto image = ui::ImageView::create(box);
            // The tags are how awakeFromNib finds these views again, so the image and button
            // ranges must not overlap.
            image->tag = kImageTagBase + i;
            image->setContentMode(ui::ContentMode::ScaleAspectFill);
            image->setClipsToBounds(true);
            content->addSubview(image);
            // The button lies over its photo: a frame when chosen.
            auto button = ui::Button::create(box);
            button->tag = kButtonTagBase + i;
            button->accessibilityLabel = "photo" + std::to_string(i);
            button->setBackgroundColor(gfx::Color::clear());
            button->setImage(ui::imageNamed("trip_edit_check_on"), ui::ControlStateSelected);
            content->addSubview(button);
        }
        cell->setBackgroundColor(padlayout::kPanelBackground);
        cell->contentView()->setBackgroundColor(padlayout::kPanelBackground);
        // The nib's loader sends awakeFromNib, which collects the views above.
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        return {ui::Value(cell)};
    });
}

// Collects the views by tag and connects the buttons. The lists are cleared first so that they do
// not grow on a second call.
void RLPadTripShareComposePhotoCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    imageButtons.clear();
    imageViews.clear();
    auto content = contentView();
    for (int i = 0; i < kPhotosPerRow; ++i) {
        auto button = std::dynamic_pointer_cast<ui::Button>(content->viewWithTag(kButtonTagBase + i));
        // Stored even when null, so that index i means the same photo in both lists.
        imageButtons.push_back(button);
        imageViews.push_back(std::dynamic_pointer_cast<ui::ImageView>(content->viewWithTag(kImageTagBase + i)));
        if (!button) continue;
        std::weak_ptr<RLPadTripShareComposePhotoCell> weak = sharedAs<RLPadTripShareComposePhotoCell>();
        button->addAction(
            [weak](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
                auto self = weak.lock();
                auto pressed = std::dynamic_pointer_cast<ui::Button>(sender);
                if (self && pressed) self->onImageButton(pressed);
            },
            ui::ControlEventTouchUpInside);
    }
}

// Sets each slot anew, hidden or shown, because a reused cell still carries the photos, selection
// and borders of its former row. Without a row the slots are all hidden.
void RLPadTripShareComposePhotoCell::updateUI() {
    const auto placeholder = ui::imageNamed("photo_placeholder.png");
    const Row* shown = row();
    for (size_t i = 0; i < static_cast<size_t>(kPhotosPerRow); ++i) {
        auto image = i < imageViews.size() ? imageViews[i].lock() : nullptr;
        auto button = i < imageButtons.size() ? imageButtons[i].lock() : nullptr;
        // False for the free slots at the end of the last row and for a null waypoint.
        const bool present = shown && i < shown->waypoints.size() && shown->waypoints[i];
        if (image) {
            image->setHidden(!present);
            if (present && shown->waypoints[i]->image_s)
                ZQNetworking::setImageWithURL(image, shown->waypoints[i]->image_s->absoluteString(), placeholder);
            else if (present)
                image->setImage(placeholder);
        }
        if (button) {
            button->setHidden(!present);
            button->setSelected(present && i < shown->selected.size() && shown->selected[i]);
            button->layer()->borderWidth = button->isSelected() ? 3 : 0;
            button->layer()->borderColor = padlayout::kAccent;
        }
    }
    RLTableViewCell::updateUI();
}

// Flips the button before calling onSelectWaypoint, since the chooser reads the new state from it
// and may turn it back. The row's own selected flags are not changed; the next
// cellForRowAtIndexPath computes them from the chooser's list.
void RLPadTripShareComposePhotoCell::onImageButton(const std::shared_ptr<ui::Button>& button) {
    const Row* shown = row();
    const int index = button->tag - kButtonTagBase;
    // The tag gives the slot, which must lie within the row's waypoints: with 2 photos in the row,
    // slot 2 is ignored.
    if (!shown || index < 0 || static_cast<size_t>(index) >= shown->waypoints.size()) return;
    button->setSelected(!button->isSelected());
    button->layer()->borderWidth = button->isSelected() ? 3 : 0;
    if (onSelectWaypoint) onSelectWaypoint(shown->waypoints[static_cast<size_t>(index)], button);
}

// ---- Photo chooser ----

std::string RLPadTripShareComposePhotoViewController::storyboardName() { return pad::kMainStoryboard; }

RLPadTripShareComposePhotoViewController::~RLPadTripShareComposePhotoViewController() {
    if (auto t = tableView.lock()) TopShadow::setTopShadowEnabled(t, false);
}

void RLPadTripShareComposePhotoViewController::setSelectedWaypoints(const RLPadSharedWaypointList& list) {
    // Keeps the caller's list object, which didSelectWaypoint then changes in place.
    selectedWaypoints = list ? list : std::make_shared<RLPadShareWaypoints>();
}

void RLPadTripShareComposePhotoViewController::loadView() {
    titleLabel = padlayout::makePanelView(*this, 76);
    auto root = view();
    const double width = root->bounds().width();

    auto done = ui::Button::create(ui::Rect(width - 68, 28, 60, 36));
    done->setTitle(core::localized("DONE"));
    done->accessibilityLabel = "Done";
    done->setTitleColor(padlayout::kAccent);
    done->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    done->addTarget(sharedAs<RLPadTripShareComposePhotoViewController>(),
                    &RLPadTripShareComposePhotoViewController::onDone, ui::ControlEventTouchUpInside);
    root->addSubview(done);

    auto large = ui::ImageView::create(
        ui::Rect(kTripShareMargin, kTripShareHeaderHeight, width - 2 * kTripShareMargin, kTripShareLargeImageHeight));
    large->setContentMode(ui::ContentMode::ScaleAspectFill);
    large->setClipsToBounds(true);
    large->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(large);
    selectedImageView = large;

    // The picture covers 76 to 256, so the count starts at 262 and is 22 high, and the table
    // follows at 290.
    const double countTop = kTripShareHeaderHeight + kTripShareLargeImageHeight + 6;
    auto count = ui::Label::create(ui::Rect(kTripShareMargin, countTop, width - 2 * kTripShareMargin, 22));
    count->setFont(gfx::Font::systemFontOfSize(13));
    count->textColor = padlayout::kPanelInk;
    root->addSubview(count);
    selectionCountLabel = count;

    const double tableTop = countTop + 28;
    auto table = ui::TableView::create(ui::Rect(0, tableTop, width, root->bounds().height() - tableTop));
    table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    table->setBackgroundColor(padlayout::kPanelBackground);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    root->addSubview(table);
    tableView = table;
}

void RLPadTripShareComposePhotoViewController::viewDidLoad() {
    RLTableViewController::viewDidLoad();
    if (auto t = table()) {
        t->setRowHeight(RLPadTripShareComposePhotoCell::kRowHeight);
        RLTableViewCell::registerTableView<RLPadTripShareComposePhotoCell>(t);
        TopShadow::setTopShadowEnabled(t, true);
    }
    // Taken once, so the trip must be set before the view loads, as the composer's prepareForSegue
    // does; updateUI does not read the photos from the trip again.
    photoWaypoints = trip ? trip->photoPoints() : RLPadShareWaypoints{};
}

void RLPadTripShareComposePhotoViewController::updateUI() {
    RLTableViewController::updateUI();
    if (auto title = titleLabel.lock())
        title->setText(core::format("%@ %@", core::localized("SHARE"), tripNameOf(trip)));
    updateUISelectionInfo();
    if (auto t = table()) t->reloadData();
}

// Shows the photo chosen last and the count; an empty or missing list gives the placeholder and a
// count of 0.
void RLPadTripShareComposePhotoViewController::updateUISelectionInfo() {
    showLargePhoto(selectedImageView.lock(),
                   selectedWaypoints && !selectedWaypoints->empty() ? selectedWaypoints->back() : nullptr);
    if (auto count = selectionCountLabel.lock())
        count->setText(chosenCountText(selectedWaypoints ? selectedWaypoints->size() : 0));
}

// Brings the list in line with a button that has already been flipped: a selected button means the
// photo was just added, an unselected one that it was just removed.
void RLPadTripShareComposePhotoViewController::didSelectWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                                 const std::shared_ptr<ui::Button>& button) {
    if (!waypoint || !button || !selectedWaypoints) return;
    auto& chosen = *selectedWaypoints;
    if (button->isSelected()) {
        // Checked before adding, so the list can reach kMaxChosenPhotos but a tap does not take it
        // further.
        if (chosen.size() >= static_cast<size_t>(padshare::kMaxChosenPhotos)) {
            showAlertTitle("", Ostra::localizedCount(padshare::kTooManyPhotosFormat, padshare::kMaxChosenPhotos));
            // The cell has already marked the photo, so both the state and the border have to be
            // taken back here.
            button->setSelected(false);
            button->layer()->borderWidth = 0;
            return;
        }
        // Goes to the end, which makes this photo the one in the preview.
        chosen.push_back(waypoint);
    } else {
        // The others keep their order, so after choosing A, B and C and removing C the preview
        // goes back to B.
        std::erase(chosen, waypoint);
    }
    updateUISelectionInfo();
}

// Returns to the composer and reports the list, whose receiver there redraws the thumbnail and
// count.
void RLPadTripShareComposePhotoViewController::onDone() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    if (selectedBlock) selectedBlock(selectedWaypoints);
}

// Closes the whole panel, without a call to selectedBlock.
void RLPadTripShareComposePhotoViewController::onDismiss() {
    padshare::closeSharePanelOf(sharedAs<ui::ViewController>());
}

// Must count with the same kPhotosPerRow by which cellForRowAtIndexPath cuts the photos into rows.
int RLPadTripShareComposePhotoViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(
        RLPadContainerCell::rowCount(photoWaypoints.size(), RLPadTripShareComposePhotoCell::kPhotosPerRow));
}

std::shared_ptr<ui::TableViewCell> RLPadTripShareComposePhotoViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLPadTripShareComposePhotoCell>(table.dequeueReusableCellWithIdentifier(
        RLTableViewCell::reuseIdentifierOf<RLPadTripShareComposePhotoCell>()));
    if (!cell) return nullptr;
    auto row = std::make_shared<RLPadTripShareComposePhotoCell::Row>();
    // Index of the row's first photo. With 3 to a row, for example, row 2 starts at 6, and of 8
    // photos it would take 6 and 7.
    const size_t first = static_cast<size_t>(indexPath.row) * RLPadTripShareComposePhotoCell::kPhotosPerRow;
    for (size_t i = first; i < std::min(first + RLPadTripShareComposePhotoCell::kPhotosPerRow, photoWaypoints.size()); ++i)
        row->waypoints.push_back(photoWaypoints[i]);
    for (size_t i = 0; i < static_cast<size_t>(RLPadTripShareComposePhotoCell::kPhotosPerRow); ++i) {
        // Compares pointers, so a photo counts as chosen when the list holds the same waypoint
        // object, not one with equal content.
        const bool chosen = i < row->waypoints.size() && selectedWaypoints &&
                            std::find(selectedWaypoints->begin(), selectedWaypoints->end(), row->waypoints[i]) !=
                                selectedWaypoints->end();
        // One flag per slot, false for the empty ones, so this list is full length even when the
        // row has fewer photos.
        row->selected.push_back(chosen);
    }
    // Data and view controller are set before updateUI, which draws from the row.
    cell->data = ui::Value(std::shared_ptr<RLPadTripShareComposePhotoCell::Row>(row));
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->updateUI();
    // The row refers to the chooser without owning it.
    std::weak_ptr<RLPadTripShareComposePhotoViewController> weak =
        sharedAs<RLPadTripShareComposePhotoViewController>();
    cell->onSelectWaypoint = [weak](const std::shared_ptr<OstraWaypoint>& waypoint,
                                    const std::shared_ptr<ui::Button>& button) {
        if (auto self = weak.lock()) self->didSelectWaypoint(waypoint, button);
    };
    return cell;
}

std::optional<double> RLPadTripShareComposePhotoViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                      const ui::IndexPath&) {
    // The same height that viewDidLoad sets on the table and that the cell is built with.
    return RLPadTripShareComposePhotoCell::kRowHeight;
}
