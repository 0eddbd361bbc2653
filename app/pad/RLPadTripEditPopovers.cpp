/*
 * Builds the settings popover and the cover picker in code and turns a tap into one call of the
 * screen's actionBlock, made before the screen closes. Both screens create their views in loadView
 * and wire them in viewDidLoad; a missing trip is replaced by the model's current one when the
 * data is first needed. In the popover the End trip button decides both where Delete trip sits and
 * how tall the box is, so updateUI changes the two together. In the picker loadData fills
 * waypointsWithPhoto, and the cells and the selection both index into that list.
 */
#include "app/pad/RLPadTripEditPopovers.h"

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/PadLayout.h"
#include "app/pad/RLPadGridLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Storyboard.h"

namespace {

// The distance from one button's top to the next. A button is 8 points shorter, 52 - 8 = 44, which
// leaves the gap between rows.
constexpr double kTripSettingRowHeight = 52;
constexpr double kTripSettingMargin = 16;
const gfx::Color kTripSettingInk = gfx::Color::fromBytes(92, 92, 92);
constexpr double kCoverGridSpacing = 12;

// Makes one outlined button across the box, 320 - 2 * 16 = 288 points wide, and adds it to the
// parent. The caller keeps the returned pointer to wire and restyle the button later.
std::shared_ptr<ui::Button> tripSettingButton(ui::View& parent, double y, const std::string& title,
                                              const char* identifier, gfx::Color ink) {
    auto button = ui::Button::create(ui::Rect(kTripSettingMargin, y, RLPadTripEditSettingPopoverViewController::kWidth -
                                                                          2 * kTripSettingMargin,
                                              kTripSettingRowHeight - 8));
    button->setTitle(title);
    button->setTitleColor(ink);
    // updateUI fills the selected privacy button with the accent colour, so its title turns white
    // to stay readable.
    button->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
    button->setCornerRadius(4);
    button->layer()->borderWidth = 1;
    button->layer()->borderColor = gfx::Color::fromBytes(201, 201, 201);
    button->accessibilityIdentifier = identifier;
    parent.addSubview(button);
    return button;
}

}  // namespace

// ---- Settings popover ----------------------------------------------------------

std::string RLPadTripEditSettingPopoverViewController::storyboardName() { return pad::kTripEditStoryboard; }

// With End trip the height is 16 + 30 + 5 * 52 + 16 = 322, without it 270. The row positions in
// loadView and updateUI must add up to the same figures, or the last button loses its 16-point
// margin.
ui::Size RLPadTripEditSettingPopoverViewController::contentSize(bool withFinish) {
    // The title, three privacy rows, an 8-point gap, then End trip (while it shows) and Delete
    // trip; the gap stands for the last row's own 8 points below its button.
    const int rows = withFinish ? 5 : 4;
    return {kWidth, kTripSettingMargin + 30 + rows * kTripSettingRowHeight + kTripSettingMargin};
}

// Lays out all five buttons at the larger size, whatever the trip. updateUI later hides End trip,
// moves Delete trip up and shrinks the box when the trip has ended.
void RLPadTripEditSettingPopoverViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    const auto size = contentSize(true);
    root->setFrame({0, 0, size.width, size.height});
    root->setBackgroundColor(padlayout::kPanelBackground);
    auto title = padlayout::addLabel(*root, ui::Rect(kTripSettingMargin, kTripSettingMargin, kWidth - 32, 22), 15, true,
                                     kTripSettingInk);
    title->setText(core::localized("TRIP_SETTINGS_PRIVACY"));
    double y = kTripSettingMargin + 30;
    privacyPublicBtn = tripSettingButton(*root, y, core::localized("PUBLIC_PRIVACY"), "public", kTripSettingInk);
    // The += inside the argument advances y for this button and keeps the sum for the next one:
    // the tops run 46, 98, 150, then 210 and 262.
    privacyFriendOnlyBtn =
        tripSettingButton(*root, y += kTripSettingRowHeight, core::localized("FRIEND_ONLY"), "friends", kTripSettingInk);
    privacyPrivateBtn =
        tripSettingButton(*root, y += kTripSettingRowHeight, core::localized("PRIVATE"), "private", kTripSettingInk);
    // The extra 8 points set the two trip actions apart from the privacy choices. contentSize
    // counts on exactly this gap.
    finishTripBtn = tripSettingButton(*root, y += kTripSettingRowHeight + 8, core::localized("END_TRIP"), "finish",
                                      padlayout::kAccent);
    removeTripBtn = tripSettingButton(*root, y += kTripSettingRowHeight, core::localized("REMOVE_TRIP"), "remove",
                                      gfx::Color::fromBytes(214, 69, 65));
}

void RLPadTripEditSettingPopoverViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLPadTripEditSettingPopoverViewController>();
    using Popover = RLPadTripEditSettingPopoverViewController;
    privacyPublicBtn->addTarget(self, &Popover::onPrivacyPublic, ui::ControlEventTouchUpInside);
    privacyFriendOnlyBtn->addTarget(self, &Popover::onPrivacyFriendOnly, ui::ControlEventTouchUpInside);
    privacyPrivateBtn->addTarget(self, &Popover::onPrivacyPrivate, ui::ControlEventTouchUpInside);
    finishTripBtn->addTarget(self, &Popover::onFinishTrip, ui::ControlEventTouchUpInside);
    removeTripBtn->addTarget(self, &Popover::onRemoveTrip, ui::ControlEventTouchUpInside);
}

void RLPadTripEditSettingPopoverViewController::updateUI() {
    RLViewController::updateUI();
    // The buttons exist only after loadView, so an earlier call has nothing to update.
    if (!isViewLoaded()) return;
    // Opened without the editor (the runner): the current trip.
    if (!trip) trip = OstraModel::sharedInstance()->currentTripInfo();
    // Without a trip the value is -1, which matches none of the choices, so no privacy button is
    // selected.
    const int privacy = trip ? trip->privacy : -1;
    // The numbers must agree with those the three onPrivacy handlers send, or a tap would mark a
    // different button from the one pressed.
    const std::pair<std::shared_ptr<ui::Button>*, int> choices[] = {
        {&privacyPublicBtn, 0}, {&privacyFriendOnlyBtn, 1}, {&privacyPrivateBtn, 2}};
    for (const auto& [button, value] : choices) {
        (*button)->setSelected(privacy == value);
        (*button)->setBackgroundColor(privacy == value ? padlayout::kAccent : gfx::Color::clear());
    }
    // A missing trip counts as one still running, the same rule setTrip uses for the size.
    const bool withFinish = !trip || !trip->endDate.has_value();
    finishTripBtn->setHidden(!withFinish);
    // Delete trip takes End trip's place once the trip has ended, and the box ends under it.
    auto remove = removeTripBtn->frame();
    // With End trip shown its bottom is 210 + 44 = 254, so Delete trip starts at 262. Without it
    // the private button ends at 194, and the two gaps of 8 put Delete trip at 210.
    remove.origin.y = (withFinish ? finishTripBtn->frame().maxY() : privacyPrivateBtn->frame().maxY() + 8) + 8;
    removeTripBtn->setFrame(remove);
    const auto size = contentSize(withFinish);
    // The size was usually settled by setTrip. It differs, for instance, when no trip was set and
    // the current trip turns out to have ended: 322 becomes 270.
    if (preferredContentSize == size) return;
    preferredContentSize = size;
    // Only a popover already on screen is resized here; one still to be presented takes its size
    // from preferredContentSize.
    if (auto popover = parentPopoverController.lock(); popover && popover->isPopoverVisible())
        popover->setPopoverContentSize(size);
}

// Hands the change over first and looks the popover up afterwards, so the weak pointer reflects
// whatever the block did to it.
void RLPadTripEditSettingPopoverViewController::act(const RLPadTripUpdate& update) {
    RL_ASSERT_MAIN_THREAD();
    if (actionBlock) actionBlock(update);
    padshare::closeSharePopover(parentPopoverController.lock());
}

// ---- Cover picker cell -----------------------------------------------------------

void RLPadTripEditCoverPickerViewCell::registerNib() {
    // Each call of the factory builds a new cell with its own two image views. The name must stay
    // the one the picker registers and dequeues with.
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripEditCoverPickerViewCell>(ui::Rect(0, 0, kSide, kSide));
        cell->imageView = ui::ImageView::create(ui::Rect(0, 0, kSide, kSide));
        cell->imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        cell->imageView->setClipsToBounds(true);
        cell->contentView()->addSubview(cell->imageView);
        // Puts the mark in the top right corner: 150 - 34 + 28 = 144 leaves 6 points on the right,
        // the same as above it.
        cell->selectedCoverView = ui::ImageView::create(ui::Rect(kSide - 34, 6, 28, 28));
        cell->selectedCoverView->setImage(ui::imageNamed("cover_select"));
        cell->contentView()->addSubview(cell->selectedCoverView);
        // Comes last so that the cell wakes with both image views in place, as after loading a
        // real nib.
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

std::shared_ptr<OstraWaypoint> RLPadTripEditCoverPickerViewCell::waypoint() const { return data.object<OstraWaypoint>(); }

void RLPadTripEditCoverPickerViewCell::updateUI() {
    auto w = waypoint();
    if (!w || !imageView) return;
    // Loaded once and shared by all cells.
    static const auto placeholder = ui::imageNamed("photo_placeholder");
    if (auto small = w->smallImage())
        imageView->setImage(std::make_shared<const gfx::Image>(*small));
    else if (w->image_s)
        ZQNetworking::setImageWithURL(imageView, w->image_s->absoluteString(), placeholder);
    else
        imageView->setImage(placeholder);
    // Set both ways on each update, because a reused cell may still carry the mark of another
    // waypoint.
    selectedCoverView->setHidden(!w->cover);
}

// ---- Cover picker ------------------------------------------------------------------

std::string RLPadTripEditCoverPickerViewController::storyboardName() { return pad::kTripEditStoryboard; }

void RLPadTripEditCoverPickerViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    root->setFrame({0, 0, 540, 620});
    root->setBackgroundColor(padlayout::kPageBackground);
    const auto bounds = root->bounds();
    // A short last line keeps the columns of the full ones.
    auto layout = RLPadGridLayout::create();
    layout->setItemSize(RLPadTripEditCoverPickerViewCell::size());
    layout->setMinimumInteritemSpacing(kCoverGridSpacing);
    layout->setMinimumLineSpacing(kCoverGridSpacing);
    // The side insets leave 540 - 48 = 492 points, room for three cells and their gaps: 3 * 150 +
    // 2 * 12 = 474.
    layout->setSectionInset({kCoverGridSpacing, 24, kCoverGridSpacing, 24});
    collectionView = ui::CollectionView::create(bounds, layout);
    collectionView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    collectionView->setBackgroundColor(gfx::Color::clear());
    collectionView->registerNib(RLPadTripEditCoverPickerViewCell::kClassName, RLPadTripEditCoverPickerViewCell::kClassName);
    root->addSubview(collectionView);
    // Added after the grid, so it lies on top of it. The grid fills the whole view and its
    // pictures scroll beneath this strip.
    headerView = std::make_shared<ui::View>(ui::Rect(0, 0, bounds.width(), kHeaderHeight));
    headerView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    headerView->setBackgroundColor(padlayout::kPanelBackground);
    auto hint = padlayout::addLabel(*headerView, ui::Rect(24, 0, bounds.width() - 48, kHeaderHeight), 15, false,
                                    padlayout::kPanelInk);
    hint->setText(core::localized("CHANGE_COVER"));
    root->addSubview(headerView);
}

void RLPadTripEditCoverPickerViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLPadTripEditCoverPickerViewController>();
    collectionView->setDataSource(self);
    collectionView->setDelegate(self);
    auto inset = collectionView->contentInset();
    // Reserves the header's height at the top of the grid, so the first row can be scrolled clear
    // of it. The scroll indicators get the same inset.
    inset.top = headerView->frame().height();
    collectionView->setContentInset(inset);
    collectionView->scrollIndicatorInsets = collectionView->contentInset();
    // The first row starts below the header, not under it.
    collectionView->setContentOffset({0, -inset.top});
    auto back = ui::Button::create(ui::Rect(0, 0, 80, 44));
    back->setTitle(core::localized("CANCEL"));
    // White on the stack's coloured bar, as the bar's other texts.
    back->setTitleColor(gfx::Color::white());
    // The title sits 6 points right of the bar's edge.
    back->titleEdgeInsets = {0, 6, 0, -6};
    back->accessibilityIdentifier = "back";
    back->addTarget(self, &RLPadTripEditCoverPickerViewController::onBack, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    navigationItem()->setTitle(core::localized("CHANGE_COVER"));
}

void RLPadTripEditCoverPickerViewController::loadData() {
    RLViewController::loadData();
    // Starts from an empty list, so loading again does not double the photos.
    waypointsWithPhoto.clear();
    if (!trip) trip = OstraModel::sharedInstance()->currentTripInfo();
    if (trip) {
        const auto& points = trip->points;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto type = points.typeAt(i);
            // A point without a type is skipped like one of another type.
            if (type && *type == OstraWaypointType::Photo) waypointsWithPhoto.push_back(points[i]);
        }
        if (trip->coverUrl) {
            const std::string cover = trip->coverUrl->absoluteString();
            // A waypoint with no image_m gets false, so flags left from an earlier cover are
            // cleared too.
            for (const auto& w : waypointsWithPhoto) w->cover = w->image_m && w->image_m->absoluteString() == cover;
        }
    }
    updateUI();
}

void RLPadTripEditCoverPickerViewController::updateUI() {
    RLViewController::updateUI();
    // Data may be loaded before the view is, when there is no grid to reload yet.
    if (collectionView) collectionView->reloadData();
}

void RLPadTripEditCoverPickerViewController::onBack() { dismissViewControllerAnimated(true); }

void RLPadTripEditCoverPickerViewController::onSelectCover(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (actionBlock) actionBlock(waypoint);
    dismissViewControllerAnimated(true);
}

std::shared_ptr<ui::CollectionViewCell> RLPadTripEditCoverPickerViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLPadTripEditCoverPickerViewCell>(view.dequeueReusableCellWithReuseIdentifier(
        RLPadTripEditCoverPickerViewCell::kClassName, indexPath));
    if (!cell) return nullptr;
    const auto item = static_cast<size_t>(indexPath.item());
    // A negative item becomes a huge size_t and fails the same test as one past the end; such a
    // cell gets an empty value and updateUI leaves it alone.
    cell->data = item < waypointsWithPhoto.size() ? ui::Value(waypointsWithPhoto[item]) : ui::Value();
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->updateUI();
    return cell;
}

void RLPadTripEditCoverPickerViewController::didSelectItemAtIndexPath(ui::CollectionView&,
                                                                      const ui::IndexPath& indexPath) {
    const auto item = static_cast<size_t>(indexPath.item());
    if (item >= waypointsWithPhoto.size()) return;
    // The flags change before the block runs, so the editor already sees the new cover. Tapping
    // the second of three photos gives false, true, false.
    for (size_t i = 0; i < waypointsWithPhoto.size(); ++i) waypointsWithPhoto[i]->cover = i == item;
    onSelectCover(waypointsWithPhoto[item]);
}
