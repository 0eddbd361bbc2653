/*
 * Lists the featured trips in a table that grows as the user scrolls. loadData hands the current
 * trips to the loader and takes back a complete list, then reloads the table; the end is
 * recognised by a list that did not grow. For a row, the screen puts the trip into the cell's
 * `data`, gives the cell a link back to itself and calls updateUI, in which the cell fills its
 * views. A tap on the author travels the other way: from the cell through that link to the screen,
 * which does the navigation.
 */
#include "app/feed/RLFeaturedTripsViewController.h"

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/TripDates.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr const char* kFeaturedTripScreen = "OstraTripViewController";
const ui::Rect kCoverFrame{10, 10, 300, 170};

// Builds an equal-to constraint with multiplier 1 and constant 0; updateUI sets the real constants
// later. A width stands alone, so it has no second attribute and is called with a null cover,
// while the other attributes tie the icon's edge to the same edge of the cover.
std::shared_ptr<ui::LayoutConstraint> iconConstraint(const std::shared_ptr<ui::View>& icon, ui::LayoutAttribute attribute,
                                                     const std::shared_ptr<ui::View>& cover) {
    return ui::LayoutConstraint::constraintWithItem(icon, attribute, ui::LayoutRelation::Equal, cover,
                                                    attribute == ui::LayoutAttribute::Width
                                                        ? ui::LayoutAttribute::NotAnAttribute
                                                        : attribute,
                                                    1, 0);
}

}  // namespace

// ---- The row ----

std::shared_ptr<RLFeaturedTripTableCell> RLFeaturedTripTableCell::create() {
    auto cell = std::make_shared<RLFeaturedTripTableCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame(ui::Rect(0, 0, 320, kHeight));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::RGB(251, 247, 237));
    cell->tripCoverImageView = ui::ImageView::create(kCoverFrame);
    cell->tripCoverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    cell->tripCoverImageView->setClipsToBounds(true);
    // The author's name stays readable over a bright cover.
    auto shade = ui::ImageView::withImage(ui::imageNamed("photo_gallery_cover"));
    // Covers the bottom 60 points of the cover, y 120 to 180, where the avatar and the author's
    // name lie.
    shade->setFrame(ui::Rect(kCoverFrame.x(), kCoverFrame.maxY() - 60, kCoverFrame.width(), 60));
    // Starts with no size in the cover's top right corner; layoutSubviews gives it its real frame.
    cell->iconImage = ui::ImageView::create(ui::Rect(kCoverFrame.maxX(), kCoverFrame.y(), 0, 0));
    cell->userImageView = ui::ImageView::create(ui::Rect(20, 144, 28, 28));
    // Half of the 28-point side, which makes the avatar a circle.
    cell->userImageView->layer()->cornerRadius = 14;
    cell->userImageView->layer()->borderWidth = 1.5;
    cell->userImageView->layer()->borderColor = gfx::Color::white();
    cell->userImageView->setClipsToBounds(true);
    // Image views ignore touches by default; without this the tap recognizer added in awakeFromNib
    // would not fire.
    cell->userImageView->userInteractionEnabled = true;
    cell->userImageView->accessibilityLabel = "author";
    cell->userNameLabel = ui::Label::create(ui::Rect(56, 148, 240, 20));
    cell->userNameLabel->setFont(gfx::Font::boldSystemFontOfSize(12));
    cell->userNameLabel->textColor = gfx::Color::white();
    cell->tripnameLabel = ui::Label::create(ui::Rect(10, 188, 300, 22));
    cell->tripnameLabel->setFont(gfx::Font::boldSystemFontOfSize(16));
    cell->tripnameLabel->textColor = gfx::RGB(51, 51, 51);
    cell->timeLabel = ui::Label::create(ui::Rect(10, 212, 300, 16));
    cell->timeLabel->setFont(gfx::Font::systemFontOfSize(12));
    cell->timeLabel->textColor = gfx::RGB(136, 136, 136);
    cell->cityLabel = ui::Label::create(ui::Rect(10, 230, 300, 16));
    cell->cityLabel->setFont(gfx::Font::systemFontOfSize(12));
    cell->cityLabel->textColor = gfx::RGB(74, 189, 204);
    // The order is the stacking order: the shade must follow the cover and precede the mark,
    // avatar and name, or it would be hidden or would darken them.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->tripCoverImageView, shade, cell->iconImage,
                                                                  cell->userImageView, cell->userNameLabel,
                                                                  cell->tripnameLabel, cell->timeLabel, cell->cityLabel})
        content->addSubview(view);
    cell->icontop = iconConstraint(cell->iconImage, ui::LayoutAttribute::Top, cell->tripCoverImageView);
    cell->iconright = iconConstraint(cell->iconImage, ui::LayoutAttribute::Trailing, cell->tripCoverImageView);
    cell->iconWidthConstraint = iconConstraint(cell->iconImage, ui::LayoutAttribute::Width, nullptr);
    // The edge constraints join two sibling views, so they belong to their common parent; the
    // width concerns the icon alone and is added to it.
    content->addConstraint(cell->icontop);
    content->addConstraint(cell->iconright);
    cell->iconImage->addConstraint(cell->iconWidthConstraint);
    return cell;
}

void RLFeaturedTripTableCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    // The cell owns the avatar view and with it the recognizer, so a strong capture would form a
    // cycle and the cell would not be freed.
    std::weak_ptr<RLFeaturedTripTableCell> weak = sharedAs<RLFeaturedTripTableCell>();
    userImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->onUser();
    }));
}

std::shared_ptr<OstraTrip> RLFeaturedTripTableCell::trip() const { return data.object<OstraTrip>(); }

// Fills the row from `data`, which must be set beforehand. Rows are reused, so each branch also
// resets what an earlier trip may have left: the mark, its constants, the pictures and any
// download still running.
void RLFeaturedTripTableCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto current = trip();
    // 1. The mark: ongoing before featured.
    if (current && !current->endDate) {
        // A missing end date is what makes a trip ongoing. A trip that is both ongoing and
        // featured gets this mark alone.
        iconImage->setImage(ui::imageNamed("trip_cell_ongoing.png"));
        icontop->setConstant(3);
        iconright->setConstant(-7);
        iconWidthConstraint->setConstant(42);
    } else if (current && current->isFeaturedTrip) {
        iconImage->setImage(ui::imageNamed("trip_list_best_icon_cn"));
        icontop->setConstant(10);
        iconright->setConstant(-15);
        iconWidthConstraint->setConstant(39);
    } else {
        // With a width of 0 the mark takes no space, and a reused row loses the mark of its former
        // trip.
        iconImage->setImage(nullptr);
        icontop->setConstant(0);
        iconright->setConstant(0);
        iconWidthConstraint->setConstant(0);
    }
    // 2.
    setNeedsLayout();
    // Runs layoutSubviews at once, so the mark is placed with the constants just set and the
    // title's width read next is up to date.
    layoutIfNeeded();
    tripnameLabel->preferredMaxLayoutWidth = tripnameLabel->frame().width();
    tripnameLabel->setText(current ? current->name().value_or("") : std::string());
    // The lines below read the trip, so a row without one ends here with no mark and an empty
    // name.
    if (!current) return;
    // 3, 4.
    const std::string date = TripDates::rowStartText(*current);
    const std::string days = Ostra::pluralStringForNumber(static_cast<uint64_t>(current->daysShown()),
                                                          core::localized("N_DAYS_TRIP_PLURAL"));
    // The exact count is passed next to its abbreviated text, so the wording can follow the number
    // while the row shows the short form.
    const std::string views = Ostra::localizedCount("N_VIEWS_PLURAL", current->viewTripCount,
                                                    RLNumberFormatter::abbreviationStringWithNumber(current->viewTripCount));
    timeLabel->setText(core::format("%@   %@   %@", date, days, views));
    cityLabel->setText(current->mainLocationString.value_or(""));
    // 5. The cover; the loaded picture goes to this row's cover.
    auto placeholder = ui::imageNamed("trip_list_cell_bg");
    if (current->coverUrl) {
        // Held weakly, so a download in progress does not keep a discarded row alive.
        std::weak_ptr<RLFeaturedTripTableCell> weak = sharedAs<RLFeaturedTripTableCell>();
        ZQNetworking::setImageWithURL(tripCoverImageView, current->coverUrl->absoluteString(), placeholder,
                                      [weak](const auto&, const auto&, ZQNetworking::ImagePtr image) {
                                          if (auto self = weak.lock()) self->tripCoverImageView->setImage(image);
                                      });
    } else {
        // Cancelled first: a cover still loading for the row's former trip could otherwise arrive
        // later and replace the placeholder.
        ZQNetworking::cancelImageRequestOperation(tripCoverImageView);
        tripCoverImageView->setImage(placeholder);
    }
    // 6.
    auto user = current->userInfo;
    auto avatar = ui::imageNamed("avatar_placeholder.png");
    // Follows the cover's pattern: without an avatar address, the former user's download is
    // stopped before the placeholder is set.
    if (user && user->avatar_m)
        ZQNetworking::setImageWithURL(userImageView, user->avatar_m->absoluteString(), avatar);
    else {
        ZQNetworking::cancelImageRequestOperation(userImageView);
        userImageView->setImage(avatar);
    }
    // A trip without a user still gets the phrase, with an empty name in it.
    userNameLabel->setText(core::localizedFormat("TRIP_BY_USER", user ? user->userName : std::string()));
    RLTableViewCell::updateUI();
}

// Places the mark by hand from the constants of the three constraints, so changing a constant
// takes effect at the next layout.
void RLFeaturedTripTableCell::layoutSubviews() {
    RLTableViewCell::layoutSubviews();
    const ui::Rect cover = tripCoverImageView->frame();
    const double width = iconWidthConstraint->constant();
    const auto image = iconImage->image();
    // Keeps the picture's proportions: an 84 by 60 image at width 42 becomes 30 high. No image, or
    // one without width, gives height 0 and avoids dividing by zero.
    const double height = image && image->width() > 0 ? width * image->height() / image->width() : 0;
    // The trailing constant is negative and moves the mark inwards. With the cover's right edge at
    // 310, the ongoing mark starts at x 310 - 7 - 42 = 261 and y 13, the featured one at x 310 -
    // 15 - 39 = 256 and y 20.
    iconImage->setFrame(ui::Rect(cover.maxX() + iconright->constant() - width, cover.y() + icontop->constant(), width,
                                 height));
}

void RLFeaturedTripTableCell::onUser() {
    // The tap has an effect just while the row belongs to this kind of screen; in another
    // controller the cast gives null and nothing happens.
    auto screen = std::dynamic_pointer_cast<RLFeaturedTripsViewController>(viewController());
    if (screen) screen->onUser(trip());
}

// ---- The screen ----

void RLFeaturedTripsViewController::registerScene() {
    // Runs once per process; later calls find `done` already set.
    static const bool done = [] {
        // Made by name (the runner, the featured tab) it is still its
        // storyboard's scene, whose prototype row the table finds.
        ui::ClassRegistry::shared().registerClass<RLFeaturedTripsViewController, RLViewController>(
            kClassName, [] { return RLViewController::create<RLFeaturedTripsViewController>(); });
        auto storyboard = ui::Storyboard::define(storyboardName());
        storyboard->registerScene(kClassName, [] { return std::make_shared<RLFeaturedTripsViewController>(); });
        storyboard
            ->registerPrototypeCell(kClassName, RLFeaturedTripTableCell::kClassName, []() -> std::shared_ptr<ui::View> {
                auto cell = RLFeaturedTripTableCell::create();
                // The row is built in code, so this call is what attaches the author's tap
                // recognizer.
                cell->awakeFromNib();
                return cell;
            });
        return true;
    }();
    (void)done;
}

void RLFeaturedTripsViewController::viewDidLoad() {
    RLLoadMoreTableViewController::viewDidLoad();
    setTitle(core::localized("FEATURED_TRIPS_EDITOR_CHOICE"));
    auto button = OstraViewFactory::backButton();
    // Versions before 7.0 get a left inset of 1.5; on newer ones the factory's own inset stays.
    if (core::Device::compareSystemVersion("7.0") < 0) button->contentEdgeInsets.left = 1.5;
    button->addTarget(sharedAs<RLFeaturedTripsViewController>(), &RLFeaturedTripsViewController::back,
                      ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
    // A weak reference, since the bar button item owns the button.
    backButton = button;
    if (auto t = table()) {
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        t->setBackgroundColor(gfx::RGB(251, 247, 237));
    }
}

void RLFeaturedTripsViewController::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// False before the first load has begun, as `trips` is empty until then, and false again once a
// page has brought nothing new.
bool RLFeaturedTripsViewController::hasMoreData() { return trips.has_value() && !reachedEnd_; }

void RLFeaturedTripsViewController::loadMoreData() { loadData(); }

void RLFeaturedTripsViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreTableViewController::loadData();
    // Creating the list here also makes hasMoreData depend on reachedEnd_ alone from now on.
    if (!trips) trips.emplace();
    // The length at the time of asking. The answer is measured against this number and not against
    // `trips`, which may have changed by then.
    const size_t shown = trips->size();
    std::weak_ptr<RLFeaturedTripsViewController> weak = sharedAs<RLFeaturedTripsViewController>();
    OstraTrip::loadTrips(
        *trips,
        [weak, shown](std::vector<std::shared_ptr<OstraTrip>> list) {
            auto self = weak.lock();
            // The screen may have been closed while the request ran; the answer is then dropped.
            if (!self) return;
            // A page that brings nothing is the end of the list.
            self->reachedEnd_ = list.size() <= shown;
            // The answer takes the place of the whole list and is not appended. With 20 trips
            // shown, a list of 40 means more may follow and a list of 20 means the end; an empty
            // first answer is the end as well, because 0 <= 0.
            self->trips = std::move(list);
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // The pointer leads into this block's own argument, so it is valid just for the
            // duration of the call. The trips already shown are left as they are.
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

void RLFeaturedTripsViewController::updateUI() {
    RLLoadMoreTableViewController::updateUI();
    if (auto t = table()) t->reloadData();
}

void RLFeaturedTripsViewController::onUser(const std::shared_ptr<OstraTrip>& trip) {
    if (!trip || !trip->userInfo) return;
    // The profile screen gets a new user object carrying the id alone, so it does not share the
    // list's object and has to fetch the rest itself. The name goes along separately as the title
    // argument.
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = trip->userInfo->userId;
    auto screen = shell::screenOrPlaceholder("RLUserViewController", {{"userInfo", user}}, trip->userInfo->userName);
    if (auto nav = navigationController(); nav && screen) nav->pushViewController(screen, true);
}

void RLFeaturedTripsViewController::clearCacheWithIndexPath(const ui::IndexPath& indexPath) {
    // Reuses the screen's memory warning handling as a periodic cleanup while scrolling. Row 0
    // counts too, so the cleanup also runs whenever the top row is filled.
    if (indexPath.row % kCacheClearingInterval == 0) didReceiveMemoryWarning();
}

int RLFeaturedTripsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return trips ? static_cast<int>(trips->size()) : 0;
}

std::optional<double> RLFeaturedTripsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return RLFeaturedTripTableCell::kHeight;
}

std::shared_ptr<ui::TableViewCell> RLFeaturedTripsViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // Checked before the periodic cleanup, so a row outside the list has no side effects.
    if (!trips || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= trips->size()) return nullptr;
    clearCacheWithIndexPath(indexPath);
    auto cell = std::dynamic_pointer_cast<RLFeaturedTripTableCell>(
        table.dequeueReusableCellWithIdentifier(RLTableViewCell::reuseIdentifierOf<RLFeaturedTripTableCell>(), indexPath));
    if (!cell) return nullptr;
    // Must come before updateUI, which reads the trip back out of `data`.
    cell->data = ui::Value((*trips)[static_cast<size_t>(indexPath.row)]);
    // Passed weakly, because the screen's table holds the cell. onUser needs this link to find the
    // screen.
    cell->setViewController(weakAs<ui::ViewController>());
    cell->updateUI();
    return cell;
}

void RLFeaturedTripsViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (!trips || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= trips->size()) return;
    const auto& trip = (*trips)[static_cast<size_t>(indexPath.row)];
    // The trip's screen receives the id and not the object; the name is passed as the title, empty
    // if the trip has none.
    auto screen = shell::screenOrPlaceholder(kFeaturedTripScreen, {{"tripId", trip->travelId}}, trip->name().value_or(""));
    if (auto nav = navigationController(); nav && screen) nav->pushViewController(screen, true);
}
