/*
 * Shows the loaded featured elements as a grid with one section per element, and turns taps on
 * items, headers and banners into new screens. loadData fills features and ranks, updateUI reloads
 * the grid, and the grid then asks the collection methods for counts, cells, sizes and headers.
 * Those methods find their element through elementAt and its looks and targets through
 * RLFeaturedTypeInfo::forType, so the element's type number steers both drawing and opening. The
 * search follows the screen's life: built in viewDidLoad, closed in viewWillDisappear, and opened
 * again in viewWillAppear if text was saved.
 */
#include "app/feed/RLFeaturedViewController.h"

#include <utility>

#include "app/feed/RLBanner.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLProduct.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// The target of both items and headers for types 1, 4, 6 and 7, and for types not in the table.
constexpr const char* kFeaturedWebScreen = "RLWebViewController";

// The text of an item's own web address.
std::optional<std::string> featuredItemUrl(int type, const ui::Value& item) {
    // A product holds its address as a URL object, which has to be turned into text; topics and
    // clubs hold theirs as optional text already.
    if (type == 4) {
        auto product = item.object<RLProduct>();
        return product && product->url ? std::optional(product->url->absoluteString()) : std::nullopt;
    }
    if (type == 6) {
        auto topic = item.object<RLToppicEvent>();
        return topic ? topic->url : std::nullopt;
    }
    if (type == 7) {
        auto club = item.object<RLClubEvent>();
        return club ? club->url : std::nullopt;
    }
    // Types without an address of their own end here, banners included: a banner's link is opened
    // by onBanners.
    return std::nullopt;
}

}  // namespace

// ---- The root view ----

bool RLFeaturedView::pointInside(ui::Point point, const ui::Event* event) const {
    // The flag only widens the answer. It is set when the overlay has finished opening and cleared
    // when it has finished closing, in the search code.
    return ui::View::pointInside(point, event) || rankViewVisible;
}

// ---- Types ----

RLFeaturedTypeInfo RLFeaturedTypeInfo::forType(int type) {
    // A missing cell class marks a type that is not drawn; drawsSection and dataAtIndexPath test
    // for it. The 0 that typeOfSection gives for a bad section lands in the default too. A new
    // type also needs its case in sizeForItemAtIndexPath, or its items get no size, and one in
    // featuredItemUrl if it opens an address.
    switch (type) {
        case 1: return {RLFeaturedBannerCell::kClassName, kFeaturedWebScreen, kFeaturedWebScreen, true};
        case 2: return {RLFeaturedTripCell::kClassName, "OstraTripViewController", "RLFeaturedTripsViewController", false};
        case 3:
            return {RLFeaturedWaypointCell::kClassName, "RLFeaturedWaypointViewController",
                    "RLFeaturedPhotosViewController", false};
        case 4: return {RLFeaturedProductCell::kClassName, kFeaturedWebScreen, kFeaturedWebScreen, true};
        case 5: return {RLFeaturedUserCell::kClassName, "RLUserViewController", "RLHotUserViewController", false};
        case 6: return {RLFeaturedTopicCell::kClassName, kFeaturedWebScreen, kFeaturedWebScreen, true};
        case 7: return {RLFeaturedClubCell::kClassName, kFeaturedWebScreen, kFeaturedWebScreen, true};
        default: return {nullptr, kFeaturedWebScreen, kFeaturedWebScreen, true};
    }
}

// ---- Making ----

void RLFeaturedViewController::registerScene() {
    // The static local runs the registration once, however often this is called. The class
    // registry's maker goes through RLViewController::create, while the storyboard's scene makes
    // the bare object.
    static const bool done = [] {
        ui::ClassRegistry::shared().registerClass<RLFeaturedViewController, RLViewController>(
            kClassName, [] { return RLViewController::create<RLFeaturedViewController>(); });
        ui::Storyboard::define(storyboardName())->registerScene(kClassName, [] {
            return std::make_shared<RLFeaturedViewController>();
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLFeaturedView> RLFeaturedViewController::featuredView() const {
    // Before the view has loaded the answer is null, so callers such as the overlay code must be
    // ready for that. view() is not const, hence the cast.
    if (!isViewLoaded()) return nullptr;
    return std::dynamic_pointer_cast<RLFeaturedView>(const_cast<RLFeaturedViewController*>(this)->view());
}

// The root has to be an RLFeaturedView: featuredView casts to it, and without it the overlay would
// not open.
void RLFeaturedViewController::loadView() {
    auto root = RLFeaturedView::create(ui::Screen::mainScreen().bounds());
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    setView(root);
    auto grid = ui::CollectionView::create(root->bounds(), RLFeaturedCollectionViewLayout::create());
    grid->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    grid->setBackgroundColor(gfx::RGB(251, 247, 237));
    // Lets the grid be pulled even when its content is shorter than the screen, which
    // pull-to-refresh depends on.
    grid->alwaysBounceVertical = true;
    root->addSubview(grid);
    collectionView = grid;
}

void RLFeaturedViewController::viewDidLoad() {
    RLRefreshCollectionViewController::viewDidLoad();
    // Cells and headers are dequeued by class name, so the grid must know the names in forType
    // before it is asked for one.
    featuredcells::registerOn(collection());
    // Here rather than in configUI: the root screen copies this screen's bar
    // items as soon as the view has loaded.
    configUISearch();
}

void RLFeaturedViewController::viewWillAppear(bool animated) {
    RLRefreshCollectionViewController::viewWillAppear(animated);
    updateUIUser();
    // Taking the text also empties the member, so a saved search is reopened once and not at each
    // later appearance.
    if (auto text = std::exchange(searchToReopen_, std::nullopt)) reopenSearch(*text);
}

void RLFeaturedViewController::viewWillDisappear(bool animated) {
    RLRefreshCollectionViewController::viewWillDisappear(animated);
    // Covered by a screen the user did not ask for here: the text comes back
    // with this screen (another tab leaves the screen on top: no).
    auto nav = navigationController();
    const bool covered = nav && nav->topViewController().get() != this;
    // With "paris" typed, a link that pushes a page saves "paris" here. The search's own return
    // sets searchOpensResults_, so nothing is saved and the search stays closed on the way back.
    // An empty field is not worth reopening.
    if (searchOpen_ && covered && !searchOpensResults_ && searchField && !searchField->text().empty())
        searchToReopen_ = searchField->text();
    searchOpensResults_ = false;
    // Must follow the saving above, as closing empties the field. Not animated, so the shared bar
    // is free before the next screen shows.
    hideSearchRankViewAnimated(false);
}

void RLFeaturedViewController::configUI() {
    RLRefreshCollectionViewController::configUI();
    if (auto grid = collection()) {
        // Adds to the inset already there instead of replacing it. Each call adds another 15, so
        // running configUI twice would give 30.
        auto inset = grid->contentInset();
        inset.bottom += 15;
        grid->setContentInset(inset);
    }
}

void RLFeaturedViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLRefreshCollectionViewController::loadData();
    std::weak_ptr<RLFeaturedViewController> weak = sharedAs<RLFeaturedViewController>();
    RLFeaturedList::features(
        [weak](RLFeaturedPage page) {
            auto self = weak.lock();
            if (!self) return;
            // List and ranks are both replaced before updateUI, so the reloaded grid and the next
            // opened overlay come from the same page. With stored and fresh answers this block may
            // run twice, the later page replacing the earlier one whole.
            self->features = std::move(page.features);
            self->ranks = std::move(page.ranks);
            self->updateUI();
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            // features is not touched, so sections from an earlier load stay. The error pointer
            // points into this callback's argument and is good only during the call.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message);
        },
        // A stored page would end a pull's reload before the fresh one came.
        isReloading ? RLFeaturedList::Answers::FreshOnly : RLFeaturedList::Answers::StoredThenFresh);
}

void RLFeaturedViewController::updateUI() {
    RLRefreshCollectionViewController::updateUI();
    if (auto grid = collection()) grid->reloadData();
}

// ---- Lookups ----

const RLFeaturedElement* RLFeaturedViewController::elementAt(int section) const {
    // The bounds check the other lookups rest on. Negative numbers are refused before the cast,
    // which would turn -1 into a huge index. The returned pointer leads into features and must not
    // be kept across a load, which replaces the list.
    if (!features || section < 0 || static_cast<size_t>(section) >= features->size()) return nullptr;
    return &(*features)[static_cast<size_t>(section)];
}

int RLFeaturedViewController::typeOfSection(int section) const {
    const auto* element = elementAt(section);
    // 0 stands for no such section and matches no case in forType.
    return element ? element->type : 0;
}

// The numbers come out in ascending order; sectionForDecorationViewOfKind relies on that to find
// the last one.
std::vector<int> RLFeaturedViewController::sectionsForType(int type) const {
    std::vector<int> sections;
    if (!features) return sections;
    for (size_t i = 0; i < features->size(); ++i)
        if ((*features)[i].type == type) sections.push_back(static_cast<int>(i));
    return sections;
}

// Null for a section or item out of range and for a type without a cell, even if the element
// carries items. Like elementAt's, the pointer is good only until features is replaced.
const ui::Value* RLFeaturedViewController::dataAtIndexPath(const ui::IndexPath& indexPath) const {
    const auto* element = elementAt(indexPath.section);
    if (!element || !RLFeaturedTypeInfo::forType(element->type).cellClass) return nullptr;
    if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= element->items.size()) return nullptr;
    return &element->items[static_cast<size_t>(indexPath.item())];
}

// ---- Collection ----

int RLFeaturedViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    // Counts undrawn sections too, so that a section number remains an index into features.
    // Leaving them out here would shift the lookups for those after them.
    return features ? static_cast<int>(features->size()) : 0;
}

int RLFeaturedViewController::numberOfItemsInSection(ui::CollectionView&, int section) {
    const auto* element = elementAt(section);
    if (!element || !drawsSection(section)) return 0;
    return static_cast<int>(element->items.size());
}

std::shared_ptr<ui::CollectionViewCell> RLFeaturedViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    const auto* item = dataAtIndexPath(indexPath);
    const char* cellClass = RLFeaturedTypeInfo::forType(typeOfSection(indexPath.section)).cellClass;
    if (!item || !cellClass) return nullptr;
    auto cell = std::dynamic_pointer_cast<RLCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(cellClass, indexPath));
    if (!cell) return nullptr;
    // A reused cell still carries its former item, so data and controller are set before updateUI
    // draws from them.
    cell->data = *item;
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->updateUI();
    // Sent whenever the grid asks for a cell, so an item scrolled back into view or reloaded can
    // be reported again.
    trackFeaturedEvent(Event::CellShown, indexPath);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> RLFeaturedViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<RLFeaturedSectionHeader>(
        view.dequeueReusableSupplementaryViewOfKind(kind, RLFeaturedSectionHeader::kClassName, indexPath));
    if (!header) return nullptr;
    const auto* element = elementAt(indexPath.section);
    // An element without a title sets an empty value on purpose: the header may be a reused one
    // still holding another section's title.
    header->data = element && element->title ? ui::Value(*element->title) : ui::Value();
    header->indexPath = indexPath;
    header->setViewController(sharedAs<ui::ViewController>());
    header->updateUI();
    return header;
}

std::optional<ui::Size> RLFeaturedViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                         const ui::IndexPath& indexPath) {
    const auto* item = dataAtIndexPath(indexPath);
    if (!item) return ui::Size{0, 0};
    // Topics and clubs are measured from their own data; the other types have one size for all
    // their items.
    switch (typeOfSection(indexPath.section)) {
        case 1: return RLFeaturedBannerCell::size();
        case 2: return RLFeaturedTripCell::size();
        case 3: return RLFeaturedWaypointCell::size();
        case 4: return RLFeaturedProductCell::size();
        case 5: return RLFeaturedUserCell::size();
        case 6: return RLFeaturedTopicCell::sizeWithData(*item);
        case 7: return RLFeaturedClubCell::sizeWithData(*item);
        default: return ui::Size{0, 0};
    }
}

std::optional<ui::EdgeInsets> RLFeaturedViewController::insetForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&, int section) {
    // Together with no items and a header of size 0, this makes an undrawn section take no room.
    if (!drawsSection(section)) return ui::EdgeInsets{};
    return RLFeaturedSectionMetrics::forType(typeOfSection(section)).insets;
}

bool RLFeaturedViewController::drawsSection(int section) const {
    // A kind of section this app has no cell for is left out whole: a
    // heading over nothing would promise what never comes.
    return RLFeaturedTypeInfo::forType(typeOfSection(section)).cellClass != nullptr;
}

std::optional<double> RLFeaturedViewController::minimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                    ui::CollectionViewLayout&,
                                                                                    int section) {
    // Needs no drawsSection test: an undrawn section has no items and so no lines to space.
    return RLFeaturedSectionMetrics::forType(typeOfSection(section)).lineSpacing;
}

std::optional<ui::Size> RLFeaturedViewController::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                  ui::CollectionViewLayout&,
                                                                                  int section) {
    if (!drawsSection(section)) return ui::Size{0, 0};
    return ui::Size{0, RLFeaturedSectionMetrics::forType(typeOfSection(section)).headerHeight};
}

int RLFeaturedViewController::sectionForDecorationViewOfKind(ui::CollectionView&, ui::CollectionViewLayout&,
                                                             const std::string&) {
    // The decoration goes to the last product section: with types 1, 4, 2, 4 the sections found
    // are 1 and 3, and 3 is returned. Without products it is kNoSection.
    const auto sections = sectionsForType(4);
    return sections.empty() ? kNoSection : sections.back();
}

// ---- Actions ----

void RLFeaturedViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    // Takes null quietly, so callers may pass on whatever the screen lookup gave them.
    if (!screen) return;
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void RLFeaturedViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    const auto* item = dataAtIndexPath(indexPath);
    const auto* element = elementAt(indexPath.section);
    if (!item || !element) return;
    const int type = element->type;
    const RLFeaturedTypeInfo info = RLFeaturedTypeInfo::forType(type);
    const std::string title = element->title.value_or("");
    std::shared_ptr<ui::ViewController> screen;
    // Each type hands its screen different parameters: a trip its id, a photo the whole item, a
    // user the user object. A trip or user item holding some other object opens nothing.
    if (type == 2) {
        auto trip = item->object<OstraTrip>();
        if (!trip) return;
        screen = shell::screenOrPlaceholder(info.itemScreen, {{"tripId", trip->travelId}}, trip->name().value_or(""));
    } else if (type == 3) {
        screen = shell::screenOrPlaceholder(info.itemScreen, {{"data", *item}}, title);
    } else if (type == 5) {
        auto user = item->object<OstraUserInfo>();
        if (!user) return;
        screen = shell::screenOrPlaceholder(info.itemScreen, {{"userInfo", user}}, user->userName);
    } else if (auto url = featuredItemUrl(type, *item)) {
        screen = shell::screenOrPlaceholder(info.itemScreen, {{"url", *url}}, title);
    } else {
        // An item without an address still opens its type's screen, with only the section's title.
        screen = shell::screenOrPlaceholder(info.itemScreen, {}, title);
    }
    pushScreen(screen);
}

void RLFeaturedViewController::onSectionHeader(const ui::IndexPath& indexPath) {
    collectionViewDidSelectHeaderAtIndexPath(indexPath);
}

// Opens the list or page behind a section's heading. The event is tracked last, so neither the
// sign-in prompt nor a failed opening counts as opened.
void RLFeaturedViewController::collectionViewDidSelectHeaderAtIndexPath(const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    const auto* element = elementAt(indexPath.section);
    if (!element) return;
    auto model = OstraModel::sharedInstance();
    // The recommended users need a signed-in user; without one the prompt takes the place of the
    // list.
    if (element->type == 5 && !model->currentUserInfo()) {
        (void)model->showLoginPrompt();
        return;
    }
    const RLFeaturedTypeInfo info = RLFeaturedTypeInfo::forType(element->type);
    const std::string title = element->title.value_or("");
    // Only the web page takes an address; a list screen has no use for one.
    std::shared_ptr<ui::ViewController> screen;
    // An empty address counts as none. A trip element with an address still opens its list without
    // it, since headerTakesUrl is false for type 2.
    if (info.headerTakesUrl && element->url && !element->url->empty())
        screen = shell::screenOrPlaceholder(info.headerScreen, {{"url", *element->url}}, title);
    else
        screen = shell::screenOrPlaceholder(info.headerScreen, {}, title);
    if (!screen) return;
    pushScreen(screen);
    trackFeaturedEvent(Event::HeaderOpened, indexPath);
}

void RLFeaturedViewController::onBanners(const RLFeaturedCarousel& carousel, int index) {
    if (index < 0 || static_cast<size_t>(index) >= carousel.banners.size()) return;
    const auto& banner = carousel.banners[static_cast<size_t>(index)];
    // A banner without a link opens nothing, but its tap is tracked all the same.
    if (banner->bannerURL) (void)RLWebViewController::openURL(banner->bannerURL->absoluteString(), true);
    // The section 0 is only filler: for a banner tap trackFeaturedEvent sends just the item
    // number, so index 2 is reported as "2".
    trackFeaturedEvent(Event::BannerTapped, ui::IndexPath::forItem(index, 0));
}

void RLFeaturedViewController::onUser(const std::shared_ptr<OstraTrip>& trip) {
    // A trip can come without its author; the tap then does nothing.
    if (!trip || !trip->userInfo) return;
    (void)shell::showUserPage(trip->userInfo->userId);
}

void RLFeaturedViewController::updateUIUser() {
    auto grid = collection();
    if (!grid || !features) return;
    const auto users = sectionsForType(5);
    std::vector<int> reload;
    // Several visible cells share a section, so each section is collected once: visible users in
    // sections 4, 4 and 2 give 4 and 2, sorted to 2 and 4. User sections out of sight are left
    // out, as their cells are filled afresh when they scroll in.
    for (const auto& path : grid->indexPathsForVisibleItems())
        if (std::find(users.begin(), users.end(), path.section) != users.end() &&
            std::find(reload.begin(), reload.end(), path.section) == reload.end())
            reload.push_back(path.section);
    std::sort(reload.begin(), reload.end());
    // Skipped when no user cell is visible, which spares the grid an empty update.
    if (!reload.empty()) grid->reloadSections(reload);
}

void RLFeaturedViewController::trackFeaturedEvent(Event event, const ui::IndexPath& indexPath) {
    const auto* element = elementAt(indexPath.section);
    // A missing element or title is sent as empty text, so the event still goes out.
    const std::string title = element ? element->title.value_or("") : std::string();
    // The strings are event names as sent to analytics, so changing one splits its history. For a
    // shown cell in section 2, item 5, the label is "(section:2,row:5)". The casts to long match
    // %ld.
    switch (event) {
        case Event::CellShown:
            trackEvent("推荐页滑动",
                       core::format("(section:%ld,row:%ld)", static_cast<long>(indexPath.section),
                                    static_cast<long>(indexPath.item())),
                       Json{{"title", title}});
            break;
        case Event::HeaderOpened:
            trackEvent("按钮点击-推荐页面", title, Json());
            break;
        case Event::BannerTapped:
            trackEvent("点击顶部广告", core::format("%ld", static_cast<long>(indexPath.item())), Json());
            break;
    }
}
