/*
 * Builds the page of one place, fills it from the place-details answer and moves its cover and
 * toolbar with the grid's scrolling. The state shared by the methods is `place`, `placeArray` and
 * `loaded_`: loadData and refreshCounts write the first two from an answer, and updateUI redraws
 * cover, want-to-go button and grid from them. The place has to be set, through a registered key
 * or setData, before loadData asks for its details. loadView has to run before the other view
 * hooks, because they use its constraints without a null check. Each scroll event goes through
 * scrollViewDidScroll, whose three helpers read the grid's offset themselves.
 */
#include "app/destination/RLDestinationPlaceViewController.h"

#include <algorithm>

#include "app/destination/RLDestinationSections.h"
#include "app/feed/RLFeaturedCells.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kPlacePOIScreen = "RLDestinationPOIViewController";
const gfx::Color kPlacePageBackground = gfx::RGB(251, 247, 237);

// True from 6.0 up to but not including 7.0, so 6.1 passes while 5.1 and 7.0 do not. The other
// versions get 20 points more at the top, since from iOS 7 on the status bar is drawn over the
// page.
bool placePageIOS6() {
    return core::Device::compareSystemVersion("6.0") >= 0 && core::Device::compareSystemVersion("7.0") < 0;
}

// Builds the place of a runner's keys: type and id (a country's code).
void placePageKeyedPlace(RLDestinationPlaceViewController& page, int type, const ui::Value& id) {
    Json dict = {{"type", type}};
    // A number is tried before a text. A value that is neither returns early and leaves the page's
    // place as it was.
    if (auto number = id.get<uint64_t>()) dict["id"] = *number;
    else if (auto text = id.get<std::string>()) dict["id"] = *text;
    else return;
    // A dictionary that yields no place also leaves the earlier one standing, so a bad key never
    // clears `page.place`.
    if (auto place = OstraPlace::placeFromDict(dict)) page.place = place;
}

}  // namespace

// ---- Making ----

void RLDestinationPlaceViewController::registerClass() {
    // Again every time: a test may have put a stand-in under the name.
    auto& registry = ui::ClassRegistry::shared();
    registry.unregisterClass(kClassName);
    registry.registerClass<RLDestinationPlaceViewController, RLViewController>(kClassName, [] {
            return std::make_shared<RLDestinationPlaceViewController>();
        })
        .property("place", &RLDestinationPlaceViewController::place)
        .key("data", &RLDestinationPlaceViewController::setData)
        .anyValue("placeType",
                  [](RLDestinationPlaceViewController& page, const ui::Value& value) {
                      // A value that holds no unsigned number counts as 3, the same default the
                      // member starts with. The "placeId" handler reads this member when it runs,
                      // so a type handed over after the id does not change the place already
                      // built.
                      page.keyedPlaceType = static_cast<int>(value.get<uint64_t>().value_or(3));
                  })
        .anyValue("placeId", [](RLDestinationPlaceViewController& page, const ui::Value& value) {
            placePageKeyedPlace(page, page.keyedPlaceType, value);
        });
    // Made by class name, also from the storyboard (the tab's segue).
    static const bool defined = [] {
        // Unlike the class registration above, this runs once per process, as a function's static
        // is initialised only on the first call. The hasScene check leaves a scene already defined
        // under the name alone.
        auto storyboard = ui::Storyboard::define(storyboardName());
        if (!storyboard->hasScene(kClassName)) storyboard->registerSceneClass(kClassName, kClassName);
        return true;
    }();
    (void)defined;
}

std::shared_ptr<RLDestinationPlaceViewController> RLDestinationPlaceViewController::create() {
    return RLViewController::create<RLDestinationPlaceViewController>();
}

std::optional<std::string> RLDestinationPlaceViewController::classForType(int pageType) {
    return RLDestinationPlaceClassForType(pageType);
}

std::shared_ptr<ui::ViewController> RLDestinationPlaceViewController::showWithPlace(
    const std::shared_ptr<OstraPlace>& place, const std::shared_ptr<ui::ViewController>& from) {
    // The checks come before any screen is made, so a missing place or stack costs nothing and
    // pushes nothing.
    RL_ASSERT_MAIN_THREAD();
    if (!place || !from) return nullptr;
    auto nav = from->navigationController();
    if (!nav) return nullptr;
    // Both kinds of screen are made by class name and receive the place under "data", which this
    // class takes through setData. The place's name serves as the title if a placeholder has to
    // stand in.
    auto screen = shell::screenOrPlaceholder(place->isPOI() ? kPlacePOIScreen : kClassName, {{"data", ui::Value(place)}},
                                             place->name);
    if (!screen) return nullptr;
    nav->pushViewController(screen, true);
    return screen;
}

// ---- View ----

void RLDestinationPlaceViewController::loadView() {
    // The order of the addSubview calls on `root` is the stacking order: cover, grid, bar, title,
    // then the buttons. Moving the grid later would put it over the toolbar and its buttons.
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create(screen);
    root->setBackgroundColor(kPlacePageBackground);
    root->setClipsToBounds(true);
    setView(root);

    // The cover lies under the grid, whose header leaves it visible.
    auto cover = ui::View::create(ui::Rect(0, 0, screen.width(), kCoverHeight));
    cover->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    cover->setClipsToBounds(true);
    root->addSubview(cover);
    // The view members are weak and the view tree owns the views. That is why the other methods
    // lock them and give up when one is gone.
    coverView = cover;
    auto coverScroll = ui::ScrollView::create(cover->bounds());
    coverScroll->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // Touches never scroll the cover; its offset is set by code alone, here and in layoutCover.
    coverScroll->userInteractionEnabled = false;
    coverScroll->setContentSize(ui::Size(screen.width(), kCoverHeight));
    cover->addSubview(coverScroll);
    coverScrollView = coverScroll;
    auto image = featuredcells::picture(coverScroll->bounds());
    image->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    image->setImage(ui::imageNamed("trip_edit_cover_default.png"));
    image->accessibilityLabel = "cover";
    coverScroll->addSubview(image);
    imgPlaceCover = image;
    // The constraint's constant also serves as the stored cover height: layoutCover changes it and
    // then copies it into the frame by hand.
    coverViewHeightConstraint = featuredcells::constant(cover, ui::LayoutAttribute::Height, kCoverHeight);
    const double shift = placePageIOS6() ? 0 : 20;
    // These are the values layoutCover(0) gives, so the first scroll event causes no jump. With a
    // shift of 20 the photo is 243 high and starts at -20; the offset of -20 lines its top up with
    // the cover's, which clips the last 20 points.
    image->setFrame(ui::Rect(0, -shift, screen.width(), kCoverHeight + shift));
    coverScroll->setContentOffset(ui::Point(0, -shift));

    auto layout = RLDestinationPlaceViewLayout::create();
    auto grid = ui::CollectionView::create(screen, layout);
    grid->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // A coloured grid would hide the cover lying beneath it.
    grid->setBackgroundColor(gfx::Color::clear());
    // Even a page shorter than the screen has to be pullable, or its cover could not stretch and
    // the pull that opens the photo wall could not happen.
    grid->alwaysBounceVertical = true;
    root->addSubview(grid);
    collectionView = grid;

    // The floating toolbar: background, back, title, share and want-to-go.
    const double barTop = placePageIOS6() ? 0 : 20;
    // The bar is 64 high with the status bar strip and 44 without it. It starts clear, and
    // updateToolbarBackgroundViewOffsets fades it in.
    auto bar = ui::View::create(ui::Rect(0, 0, screen.width(), barTop + 44));
    bar->setBackgroundColor(gfx::RGB(74, 189, 204));
    bar->setAlpha(0);
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // The bar is only a background; the buttons are its siblings on `root`, not its children, so
    // they still take touches.
    bar->userInteractionEnabled = false;
    root->addSubview(bar);
    bgToolbar = bar;
    titleViewTopConstraint = featuredcells::constant(bar, ui::LayoutAttribute::Top, 0);
    scrollViewTopConstraint = featuredcells::constant(grid, ui::LayoutAttribute::Top, 0);

    auto title = featuredcells::label(ui::Rect(60, barTop, screen.width() - 120, 44), gfx::Font::boldSystemFontOfSize(17),
                                      gfx::Color::white());
    title->textAlignment = ui::TextAlignment::Center;
    title->setAlpha(0);
    title->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(title);
    lblTitle = title;

    // The button actions hold the page weakly. A strong pointer would let the page's own views
    // keep it alive in a cycle.
    std::weak_ptr<RLDestinationPlaceViewController> weak = sharedAs<RLDestinationPlaceViewController>();
    auto back = ui::Button::create(ui::Rect(0, barTop, 44, 44));
    back->setImage(ui::imageNamed("navbar_back"), ui::ControlStateNormal);
    back->accessibilityLabel = "back";
    back->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onBack();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(back);
    btnBack = back;

    // The toolbar's share button has no action on this page: it stays hidden.
    auto share = ui::Button::create(ui::Rect(screen.width() - 88, barTop, 44, 44));
    share->setImage(ui::imageNamed("navbar_share"), ui::ControlStateNormal);
    share->accessibilityLabel = "share";
    share->setHidden(true);
    share->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    root->addSubview(share);
    btnShare = share;

    auto bookmark = ui::Button::create(ui::Rect(screen.width() - 44, barTop, 44, 44));
    bookmark->setImage(ui::imageNamed("dest_place_like"), ui::ControlStateNormal);
    bookmark->setImage(ui::imageNamed("dest_place_like_hl"), ui::ControlStateHighlighted);
    // The selected image shows an existing mark; updateBookmarkButtonUI sets that state from
    // `inMyWishList`.
    bookmark->setImage(ui::imageNamed("dest_place_liked"), ui::ControlStateSelected);
    bookmark->accessibilityLabel = "want to go";
    bookmark->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    // Hidden until an answer has arrived, as the mark is not known before; updateBookmarkButtonUI
    // shows it once `loaded_` is true.
    bookmark->setHidden(true);
    bookmark->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onBookmark();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(bookmark);
    btnBookmark = bookmark;
}

void RLDestinationPlaceViewController::viewDidLoad() {
    RLCollectionViewController::viewDidLoad();
    // The cell classes have to be known to the grid before it asks for its first cell.
    registerPlacePageCells(collection());
    // The 10 points at the bottom lengthen the scroll range, and
    // updateToolbarBackgroundViewOffsets counts them when it works out where the fade ends.
    if (auto grid = collection()) grid->setContentInset(ui::EdgeInsets(0, 0, 10, 0));
    if (placePageIOS6()) {
        if (auto bar = bgToolbar.lock()) bar->setBackgroundColor(gfx::RGB(77, 201, 213));
        titleViewTopConstraint->setConstant(-20);
        scrollViewTopConstraint->setConstant(0);
    }
}

void RLDestinationPlaceViewController::viewWillAppear(bool animated) {
    RLCollectionViewController::viewWillAppear(animated);
    // The page draws its own toolbar.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    if (placePageIOS6()) titleViewTopConstraint->setConstant(-20);
    // Back from a screen above: what the user did there (a been-here mark,
    // a review) shows at once from the objects it changed, then as the
    // service counts it now.
    if (loaded_ && shownBefore_) {
        updateUI();
        refreshCounts();
    }
    shownBefore_ = true;
}

void RLDestinationPlaceViewController::refreshCounts() {
    std::weak_ptr<RLDestinationPlaceViewController> weak = sharedAs<RLDestinationPlaceViewController>();
    // Unlike loadData, this leaves `loaded_` alone, since its caller runs it only when that is
    // already true.
    RLDestinationList::destinationPlaceDetail(
        place,
        [weak](RLDestinationPlaceDetail detail) {
            auto self = weak.lock();
            if (!self || !detail.place) return;
            // Sections and place are replaced together before updateUI, so the grid never reloads
            // with the sections of one answer and the place of another.
            self->placeArray = std::move(detail.result);
            self->place = std::move(detail.place);
            self->updateUI();
        },
        // The page already shows the place: a failed refresh keeps it without a word.
        nullptr, RLDestinationList::Source::FreshOnly);
}

void RLDestinationPlaceViewController::viewWillDisappear(bool animated) {
    RLCollectionViewController::viewWillDisappear(animated);
    // The jump to the top is not animated, so on return the page starts with its header and full
    // cover.
    if (auto grid = collection()) grid->setContentOffset(ui::Point(0, 0), false);
}

void RLDestinationPlaceViewController::configUI() {
    RLCollectionViewController::configUI();
    // A new setup counts as not loaded: the next updateBookmarkButtonUI hides the button until
    // loadData gets an answer with a place.
    loaded_ = false;
    if (placePageIOS6()) {
        if (auto bar = bgToolbar.lock()) bar->setBackgroundColor(gfx::RGB(77, 201, 213));
        titleViewTopConstraint->setConstant(-20);
        scrollViewTopConstraint->setConstant(0);
    }
}

// ---- Data ----

void RLDestinationPlaceViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLCollectionViewController::loadData();
    std::weak_ptr<RLDestinationPlaceViewController> weak = sharedAs<RLDestinationPlaceViewController>();
    // The success callback may run twice, for the stored and then the fresh answer, so it replaces
    // state and never adds to it.
    RLDestinationList::destinationPlaceDetail(
        place,
        [weak](RLDestinationPlaceDetail detail) {
            auto self = weak.lock();
            if (!self) return;
            // An answer without a place keeps the page as it is.
            if (!detail.place) {
                self->hideLoadingIndicator();
                return;
            }
            self->placeArray = std::move(detail.result);
            self->place = std::move(detail.place);
            // Set before updateUI, because updateBookmarkButtonUI reads it to decide whether the
            // button shows.
            self->loaded_ = true;
            self->updateUI();
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            // The pointer leads into the callback's own argument, so updateUIWithError can rely on
            // it only during this call.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message);
        });
}

// Also used without a new answer, when the page comes back to the front, so it has to be
// repeatable: it draws only what the members hold now.
void RLDestinationPlaceViewController::updateUI() {
    RLCollectionViewController::updateUI();
    updateCoverUI();
    updateBookmarkButtonUI();
    if (auto grid = collection()) grid->reloadData();
    hideLoadingIndicator();
}

// The photo comes from the first hot entry alone, whichever of three kinds it is: a place gives
// its cover address, a waypoint its `image_m`, and a bare address is used directly. If that entry
// has no address, later ones are not tried and the picture stays as it is.
void RLDestinationPlaceViewController::updateCoverUI() {
    auto image = imgPlaceCover.lock();
    if (!image || !place || !place->hotPlaceList || place->hotPlaceList->empty()) return;
    std::optional<std::string> address;
    const auto& first = place->hotPlaceList->front();
    if (auto hot = std::get_if<std::shared_ptr<OstraPlace>>(&first)) {
        if (*hot && (*hot)->coverUrl) address = (*hot)->coverUrl->absoluteString();
    } else if (auto waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&first)) {
        if (*waypoint && (*waypoint)->image_m) address = (*waypoint)->image_m->absoluteString();
    } else if (auto url = std::get_if<core::Url>(&first)) {
        address = url->absoluteString();
    }
    if (address) featuredcells::loadImage(image, address, "trip_edit_cover_default.png");
}

void RLDestinationPlaceViewController::updateBookmarkButtonUI() {
    auto button = btnBookmark.lock();
    if (!button) return;
    button->setHidden(!loaded_);
    button->setSelected(place && place->inMyWishList);
}

void RLDestinationPlaceViewController::onBookmark() {
    // This check comes first, so a signed-out tap leads to the sign-in prompt and no request is
    // sent.
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        OstraModel::sharedInstance()->showLoginPrompt();
        return;
    }
    if (!place) return;
    // Fixed at the time of the tap, so the message and the analytics event tell what was asked
    // for, whatever the flag says when the answer comes.
    const bool removing = place->inMyWishList;
    std::weak_ptr<RLDestinationPlaceViewController> weak = sharedAs<RLDestinationPlaceViewController>();
    // Holds the tapped place for the callback: a refresh may replace `place` meanwhile, and the
    // message still needs the name of the one that was tapped.
    auto marked = place;
    auto done = [weak, marked, removing] {
        auto self = weak.lock();
        if (!self) return;
        self->updateBookmarkButtonUI();
        // The header's want-to-go count moves with the mark.
        if (auto header = self->visibleHeader()) {
            // The text fade is worked out again after the header has redrawn itself.
            header->updateUI();
            self->keepHeaderClearOfBar();
        }
        // The class name in front is needed: this class declares its own trackEvent(int, ...),
        // which hides the base's version taking texts.
        self->RLViewController::trackEvent("我想去", removing ? "关闭" : "打开", Json());
        ui::Toast::show(core::localizedFormat(removing ? "REMOVED_FROM_WISHLIST" : "ADDED_TO_WISHLIST", marked->name),
                        ui::ToastPosition::Center, 2000);
    };
    // A failure keeps the button as it was.
    if (removing)
        place->cancelWishToGoSucceedBlock(done, nullptr);
    else
        place->markWishToGoSucceedBlock(done, nullptr);
}

// ---- Scrolling ----

void RLDestinationPlaceViewController::scrollViewDidScroll(ui::ScrollView&) {
    updateToolbarBackgroundViewOffsets();
    updateCoverView();
    keepHeaderClearOfBar();
}

std::shared_ptr<RLDestinationPlaceHeaderCell> RLDestinationPlaceViewController::visibleHeader() const {
    auto grid = collection();
    const auto* first = sectionAt(0);
    // The header is looked up only if the first section has type 0. The result is also null when
    // the grid has no cell for it at the moment, so callers must check.
    if (!grid || !first || first->type != 0) return nullptr;
    return std::dynamic_pointer_cast<RLDestinationPlaceHeaderCell>(
        grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
}

void RLDestinationPlaceViewController::keepHeaderClearOfBar(std::shared_ptr<RLDestinationPlaceHeaderCell> header) {
    if (!header) header = visibleHeader();
    auto grid = collection();
    auto bar = bgToolbar.lock();
    // Without a superview the bar's frame could not be converted into the grid's coordinates.
    if (!header || !grid || !bar || !bar->superview()) return;
    // The header's position is taken from the layout, not from the cell, which may have been
    // handed in by the caller.
    auto attributes = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    if (!attributes) return;
    // The bar's lower edge in the grid's content, then in the header's own coordinates.
    const double barBottom = grid->convertPointFromView(ui::Point(0, bar->frame().maxY()), bar->superview()).y;
    // With a bar 64 high, the grid at the top of the page and an offset of 100, the bar's edge
    // lies at 164 in the content. For a header starting at 0 the texts must then stay clear of its
    // upper 164 points.
    header->keepTextsClearOf(barBottom - attributes->frame.minY());
}

void RLDestinationPlaceViewController::updateToolbarBackgroundViewOffsets() {
    auto grid = collection();
    auto bar = bgToolbar.lock();
    auto title = lblTitle.lock();
    if (!grid || !bar || !title) return;
    const double y = grid->contentOffset().y;
    const std::string name = place ? place->name : std::string();
    // A page too short to scroll through the whole fade ends it where it
    // ends: scrolled to its end, the bar is never left half see-through.
    const double end = grid->contentSize().height + grid->contentInset().bottom - grid->bounds().height();
    // On a long page the fade runs from 159 to 223. If scrolling ends at 142, it runs from 78 to
    // 142, and an offset of 110 gives (110 - 78) / 64 = 0.5. If it ends at 40, the start is held
    // at 0 and the fade is shortened to 40 points.
    const double fadeEnd = std::min(kTitleFadeStart + kTitleFadeLength, end);
    const double fadeStart = std::max(0.0, fadeEnd - kTitleFadeLength);
    // The second condition keeps the division below from having a zero or negative divisor, which
    // a page that cannot scroll would give.
    if (y > fadeStart && fadeEnd > fadeStart) {
        title->setText(name);
        const double alpha = std::clamp((y - fadeStart) / (fadeEnd - fadeStart), 0.0, 1.0);
        bar->setAlpha(alpha);
        title->setAlpha(alpha);
    }
    // Runs after the fade and overrides it at both ends, so a fast scroll that skips the steps
    // between still leaves the bar fully opaque or fully clear.
    if (y >= kCoverHeight) {
        title->setText(name);
        bar->setAlpha(1);
    } else if (y <= 0) {
        title->setText("");
        bar->setAlpha(0);
    }
}

void RLDestinationPlaceViewController::layoutCover(double y) {
    const double shift = placePageIOS6() ? 0 : 20;
    // Only a pull changes the height: at -50 the constant becomes 273, and the frame takes the
    // same height at once.
    if (y <= 0) {
        coverViewHeightConstraint->setConstant(kCoverHeight - y);
        if (auto cover = coverView.lock()) {
            ui::Rect frame = cover->frame();
            cover->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), coverViewHeightConstraint->constant()));
        }
    }
    auto scroll = coverScrollView.lock();
    if (!scroll) return;
    // Upwards the photo moves with the grid: at 100 with a shift of 20 the offset is 80, which
    // puts the photo's top, at -20, 100 points above the cover's.
    scroll->setContentOffset(ui::Point(0, y - shift));
    // The photo fills what the cover shows: pulled down it stretches.
    if (auto image = imgPlaceCover.lock()) {
        // For a pull to -50 with a shift of 20 the photo's top is -70, equal to the scroll offset,
        // so no gap opens above it. Its height is 223 + 20 + 50 = 293, enough for the 273 the
        // cover shows. For offsets above 0 both values stay as at rest.
        const double top = std::min(y, 0.0) - shift;
        image->setFrame(ui::Rect(0, top, scroll->bounds().width(), kCoverHeight + shift - std::min(y, 0.0)));
    }
}

void RLDestinationPlaceViewController::updateCoverView() {
    auto grid = collection();
    if (!grid) return;
    layoutCover(grid->contentOffset().y);
}

void RLDestinationPlaceViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    auto grid = collection();
    if (!grid) return;
    // Read once, before the cover is laid out, and used for both decisions below. The limit is
    // strict: a release at exactly -80 opens nothing, one at -81 does.
    const double y = grid->contentOffset().y;
    // Without deceleration the drag ends here, so the cover is set for the final offset; otherwise
    // the scroll events that follow do it.
    if (!willDecelerate) layoutCover(y);
    // Pulled down far enough: the photo wall.
    if (y < kPhotoWallPull) openSegue("RLSeguePlaceToPhotos", ui::Value(place), "RLDestinationPlaceExplorePhotoViewController",
                                    place ? place->name : "");
}
