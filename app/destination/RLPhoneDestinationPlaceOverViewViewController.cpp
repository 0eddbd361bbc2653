/*
 * Shows a place's introduction: photos on top, been-here and wish buttons with their counters, and
 * a web page below, all inside one scroll view. viewDidLoad lets the base class set up the web
 * view, then moves it into that container, which stays hidden until the place's details arrive and
 * showView reveals it. State lives on the shared place object: a button asks it to change a mark,
 * and on success marked() redraws from it through showPlace. The web page reports its height
 * through "app:" addresses caught before loading, or is measured when it finishes, and
 * updateUIWithWebView then resizes both the page and the scroll area.
 */
#include "app/destination/RLPhoneDestinationPlaceOverViewViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/destination/RLDestinationList.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace {
// Performed on the parent container, not on this screen.
constexpr const char* kOverviewMapSegue = "ToPlaceMapView";
// One screen serves both counters; the "tab" value picks the list it opens with, 0 for been-here
// and 1 for wishes.
constexpr const char* kOverviewWishes = "RLPlaceWishesListViewController";
const gfx::Color kOverviewMarked = gfx::RGB(252, 93, 123);
const gfx::Color kOverviewUnmarked = gfx::RGB(75, 189, 204);
// Between a counter and the mark or title beside it.
constexpr double kCounterGap = 4;

// The leading number of a text ("80.5" -> 80.5); nullopt when it has none.
std::optional<double> overviewHeightOf(const std::string& text) {
    // from_chars skips no leading blanks, so the text is trimmed first. It stops at the first
    // character that is not part of the number, so "80.5px" also gives 80.5, while "px" or a
    // number out of range gives nullopt.
    const std::string trimmed = core::trimWhitespace(text);
    double value = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end == trimmed.data()) return std::nullopt;
    return value;
}

// Splits at each colon and keeps empty parts, so the position of a part can be relied on:
// "app:ready:resetheight:80.5" gives four parts and "a::b" gives "a", "" and "b". The result has
// at least one part, even for an empty text.
std::vector<std::string> overviewSplit(const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(':', from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}
}  // namespace

// Uses the base web screen's nib; everything specific to this screen is added in code by
// buildContainer.
std::shared_ptr<RLPhoneDestinationPlaceOverViewViewController> RLPhoneDestinationPlaceOverViewViewController::create() {
    registerClass();
    return initWithNibName<RLPhoneDestinationPlaceOverViewViewController>(RLWebViewController::kNibName);
}

void RLPhoneDestinationPlaceOverViewViewController::registerClass() {
    RLWebViewController::registerClass();
    using Self = RLPhoneDestinationPlaceOverViewViewController;
    // Again every time: a test may have put a stand-in under the name.
    ui::ClassRegistry::shared().unregisterClass(kClassName);
    ui::ClassRegistry::shared()
        .registerClass<Self, RLWebViewController>(kClassName, [] { return create(); })
        .receive<std::shared_ptr<OstraPlace>>("place", [](Self& self, std::shared_ptr<OstraPlace> p) { self.setPlace(p); });
    ui::Storyboard::define(storyboardName())->registerSceneClass(kClassName, kClassName);
}

// Large counts are cut, not rounded: in Chinese 99999 stays whole and 123456 becomes "12万";
// elsewhere 9999 stays whole and 12999 becomes " 12k". The leading space of the second form keeps
// the number off the button title it follows; in Chinese layoutCounters makes the gap instead.
std::string RLPhoneDestinationPlaceOverViewViewController::countText(int count, bool chinese) {
    if (chinese) return count < 100000 ? core::format("%d", count) : core::format("%d万", count / 10000);
    return count < 10000 ? core::format(" %d", count) : core::format(" %dk", count / 1000);
}

// Empty when there is no place or it has no path; viewDidLoad then sets no address.
std::string RLPhoneDestinationPlaceOverViewViewController::pageURL() const {
    if (!place) return "";
    auto path = RLDestinationList::placePath(*place);
    if (!path) return "";
    // The prefix is dropped by length alone, so the path must begin with it. No slash is added
    // before "intro/" either: "destination/place/42/" would end up as
    // "/mobile/destination/42/intro/".
    const std::string rest = path->substr(std::string("destination/place/").size());
    return core::format("%@/mobile/destination/%@intro/", ostraWebBase(), rest);
}

// ---- Set-up ----

void RLPhoneDestinationPlaceOverViewViewController::buildContainer() {
    auto root = view();
    const double width = root->bounds().width();
    containerView = ui::ScrollView::create(root->bounds());
    containerView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    containerView->setBackgroundColor(gfx::RGB(251, 247, 237));
    // Hidden until showView, so counters and photos are not seen before the details are in.
    containerView->setHidden(true);
    root->addSubview(containerView);

    // The gallery and the empty picture cover the same area; showPlace shows exactly one of them.
    photogallery = RLPhotoGallery::create(ui::Rect(0, 0, width, 180));
    containerView->addSubview(photogallery);
    emptyImageView = ui::ImageView::withImage(ui::imageNamed("destination_place_explore_photo_empty"));
    emptyImageView->setFrame(ui::Rect(0, 0, width, 180));
    emptyImageView->setContentMode(ui::ContentMode::Center);
    emptyImageView->setHidden(true);
    containerView->addSubview(emptyImageView);

    // These frames are only a starting point: layoutCounters places buttons and counters anew once
    // titles and counts are known.
    auto makeButton = [&](double x) {
        auto button = ui::Button::create(ui::Rect(x, 190, width / 2 - 30, 40));
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(15));
        // Mark and title from the left, the count after them (showPlace).
        button->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
        containerView->addSubview(button);
        return button;
    };
    auto makeLabel = [&](double x) {
        auto label = ui::Label::create(ui::Rect(x, 190, 60, 40));
        label->setFont(gfx::Font::systemFontOfSize(15));
        label->textColor = gfx::RGB(120, 120, 120);
        label->setBackgroundColor(gfx::Color::clear());
        containerView->addSubview(label);
        return label;
    };
    beenButton = makeButton(10);
    beenLabel = makeLabel(width / 2 - 30);
    wishButton = makeButton(width / 2 + 10);
    wishLabel = makeLabel(width - 50);
    auto self = sharedAs<RLPhoneDestinationPlaceOverViewViewController>();
    beenButton->addTarget(self, &RLPhoneDestinationPlaceOverViewViewController::clickBeenHereButton,
                          ui::ControlEventTouchUpInside);
    wishButton->addTarget(self, &RLPhoneDestinationPlaceOverViewViewController::clickWishButton,
                          ui::ControlEventTouchUpInside);
    // The counters take taps of their own: the number opens the list of people, while the button
    // beside it switches the user's mark.
    beenLabel->userInteractionEnabled = true;
    wishLabel->userInteractionEnabled = true;
    // The screen holds the labels, and they hold their recognizers, so a strong pointer in these
    // blocks would keep the screen alive for good.
    std::weak_ptr<RLPhoneDestinationPlaceOverViewViewController> weak = self;
    beenLabel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto screen = weak.lock()) screen->doJumpToGoneView();
    }));
    wishLabel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto screen = weak.lock()) screen->doJumpToWishView();
    }));

    // Moved out of the base class's layout so that it scrolls together with the photos and
    // buttons. The height given here is provisional; viewDidLoad sets it again after choosing
    // webHeight.
    if (webView) {
        webView->removeFromSuperview();
        webView->setFrame(ui::Rect(0, kWebTop, width, webHeight));
        containerView->addSubview(webView);
    }
    // Only created here; showStaticCloud puts it on the web view when a load starts.
    progressIndicator = ui::ImageView::withImage(ui::imageNamed("place_holder_cell"));
    // Lies where the web page would be; setupUI shows either the page or this label.
    noIntroductionLabel = ui::Label::create(ui::Rect(20, kWebTop + 20, width - 40, 40));
    noIntroductionLabel->setFont(gfx::Font::systemFontOfSize(14));
    noIntroductionLabel->textColor = gfx::RGB(120, 120, 120);
    noIntroductionLabel->textAlignment = ui::TextAlignment::Center;
    noIntroductionLabel->numberOfLines = 0;
    noIntroductionLabel->setText(core::localized("PLACE_NO_INTRODUCTION"));
    noIntroductionLabel->setHidden(true);
    containerView->addSubview(noIntroductionLabel);
}

// The order matters: the base class's set-up has to run before buildContainer, which takes over
// webView, and buildContainer before showPlace, which returns at once while the labels do not
// exist, and before the gallery gets its tap block.
void RLPhoneDestinationPlaceOverViewViewController::viewDidLoad() {
    const std::string address = pageURL();
    if (!address.empty()) (void)setUrl(address);
    RLWebViewController::viewDidLoad();
    buildContainer();
    showPlace();
    std::weak_ptr<RLPhoneDestinationPlaceOverViewViewController> weak =
        sharedAs<RLPhoneDestinationPlaceOverViewViewController>();
    photogallery->setClickPhotoBlock([weak](int page) {
        if (auto self = weak.lock()) self->jumpToPlace(page);
    });
    // Allows modelDidLoad one automatic move to the next tab.
    switchToNext = true;
    // A first guess by screen size, replaced as soon as the page reports its height.
    webHeight = ui::Screen::mainScreen().bounds().height() > 500 ? 226 : kMinimumWebHeight;
    if (webView) {
        auto frame = webView->frame();
        // Fills at least the rest of the view below the buttons, so a short first guess leaves no
        // bare strip under the page.
        frame.size.height = std::max(webHeight, view()->bounds().height() - kWebTop);
        webView->setFrame(frame);
        // Until the page tells its height, the container scrolls to the end of the view as it is.
        containerView->setContentSize(ui::Size(view()->bounds().width(), frame.maxY()));
    }
}

// ---- Details and display ----

bool RLPhoneDestinationPlaceOverViewViewController::isModelLoaded() { return place && place->detailsLoaded(); }

// Asks the place itself to load; the block holds the screen weakly, so an answer arriving after
// the screen has gone is dropped.
void RLPhoneDestinationPlaceOverViewViewController::loadModel() {
    if (!place) return;
    std::weak_ptr<RLPhoneDestinationPlaceOverViewViewController> weak =
        sharedAs<RLPhoneDestinationPlaceOverViewViewController>();
    place->loadDetailsSucceedBlock(
        [weak] {
            if (auto self = weak.lock()) self->modelDidLoad();
        },
        [] {});
}

// A place with a description is shown at once. One without is of little use on this tab, so the
// container is moved to its second tab after kSwitchDelay and this page is revealed after
// kShowDelay.
void RLPhoneDestinationPlaceOverViewViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (!place || place->hasDescription || !switchToNext) {
        showView();
        return;
    }
    // Cleared before the delays start, so a later load shows this page directly and does not pull
    // the user away from it again.
    switchToNext = false;
    std::weak_ptr<RLPhoneDestinationPlaceOverViewViewController> weak =
        sharedAs<RLPhoneDestinationPlaceOverViewViewController>();
    core::dispatchAfter(kSwitchDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Looked up when the delay ends, as the screen may have left its container by then.
        // Without a tab container or a second tab nothing is switched, and the page is still
        // revealed below.
        auto container = std::dynamic_pointer_cast<RLTabBarController>(self->parentViewController());
        if (container && container->tabBar && container->tabBar->isValidIndex(1))
            container->tabBarDidSelectIndex(*container->tabBar, 1);
    });
    core::dispatchAfter(kShowDelay, [weak] {
        if (auto self = weak.lock()) self->showView();
    });
}

void RLPhoneDestinationPlaceOverViewViewController::showView() {
    if (containerView) containerView->setHidden(false);
    // setupUI comes first: it blanks the counters and sets the titles, and showPlace then fills in
    // the counts and measures the titles for the layout.
    setupUI();
    showPlace();
}

void RLPhoneDestinationPlaceOverViewViewController::setupUI() {
    // beenLabel stands for the whole container here: without it buildContainer has not run and the
    // other views are missing too.
    if (!beenLabel) return;
    beenLabel->setText("");
    wishLabel->setText("");
    beenButton->setTitle(core::localized("PHONE_DEST_BEEN_THERE"), ui::ControlStateNormal);
    wishButton->setTitle(core::localized("PHONE_DEST_WANT_TO_GO"), ui::ControlStateNormal);
    // The web view is stretched to the full height of its page and the container does the
    // scrolling; two nested scrollers would compete for the same drag.
    if (webView) {
        webView->scrollView()->showsVerticalScrollIndicator = false;
        webView->scrollView()->scrollEnabled = false;
    }
    // Without an introduction the host has no page to show (its error would read as one).
    const bool introduced = !place || !place->detailsLoaded() || place->hasDescription;
    if (webView) webView->setHidden(!introduced);
    if (noIntroductionLabel) {
        noIntroductionLabel->setHidden(introduced);
        // The scroll area ends 20 below the label. updateUIWithWebView leaves it alone, because it
        // ignores a hidden web view.
        if (!introduced && containerView)
            containerView->setContentSize(ui::Size(view()->bounds().width(), noIntroductionLabel->frame().maxY() + 20));
    }
}

// Each half of the row: the button as wide as its picture and title, its counter beside the
// title, both within the half (a counter laid over the button's title would read as one word).
// In Chinese the number comes first, as on the place page ("0 人去过"): between the mark and
// the title, which moves aside for it; elsewhere it follows the title.
void RLPhoneDestinationPlaceOverViewViewController::layoutCounters() {
    // Called at the end of showPlace, after texts, pictures and titles have changed, since all of
    // them affect the widths measured here.
    if (!containerView || !beenButton || !wishButton) return;
    const bool numberFirst = OstraModel::sharedInstance()->chinese;
    const double half = containerView->bounds().width() / 2;
    const std::pair<std::shared_ptr<ui::Button>, std::shared_ptr<ui::Label>> pairs[] = {{beenButton, beenLabel},
                                                                                         {wishButton, wishLabel}};
    double left = 0;
    for (const auto& [button, label] : pairs) {
        const double counter = label->text().empty() ? 0 : std::ceil(label->sizeThatFits({0, 0}).width);
        // Space opened inside the button between mark and title: the number plus the gap, or
        // nothing when the number follows the title.
        const double inside = numberFirst && counter > 0 ? counter + kCounterGap : 0;
        const double after = numberFirst ? 0 : counter;
        // Equal and opposite insets shift the title to the right without narrowing it.
        button->titleEdgeInsets = ui::EdgeInsets{0, inside, 0, -inside};
        // Button and counter together stay at least 20 narrower than their half. With a half of
        // 160, a counter of 30 after the title and a button measuring 80, room is 110, width 88
        // and x 21; the counter then runs from 109 to 139.
        const double room = std::max(0.0, half - 20 - after);
        const double width = std::min(std::ceil(button->sizeThatFits({0, 0}).width) + 8 + inside, room);
        const double x = left + std::floor((half - width - after) / 2);
        button->setFrame(ui::Rect(x, 190, width, 40));
        if (numberFirst) {
            // Must follow setFrame, because the mark's position is computed from the button's new
            // bounds. The number starts half a gap after the mark, which leaves the other half
            // before the title.
            const ui::Rect mark = button->imageRectForContentRect(button->contentRectForBounds(button->bounds()));
            label->setFrame(ui::Rect(x + mark.maxX() + kCounterGap / 2, 190, counter, 40));
        } else {
            label->setFrame(ui::Rect(x + width, 190, counter, 40));
        }
        left += half;
    }
}

// Redraws everything that depends on the place and can be called repeatedly: before the details
// load, after they load and after each change of a mark.
void RLPhoneDestinationPlaceOverViewViewController::showPlace() {
    if (!place || !beenLabel) return;
    const bool chinese = OstraModel::sharedInstance()->chinese;
    beenLabel->setText(countText(place->visitedCount, chinese));
    wishLabel->setText(countText(place->wishCount, chinese));
    wishButton->setImage(ui::imageNamed(place->inMyWishList ? "phone_dest_wannabe_hl.png" : "phone_dest_wannabe.png"),
                         ui::ControlStateNormal);
    wishButton->setTitleColor(place->inMyWishList ? kOverviewMarked : kOverviewUnmarked, ui::ControlStateNormal);
    beenButton->setImage(ui::imageNamed(place->beenHere ? "phone_dest_been_there_hl.png" : "phone_dest_been_there"),
                         ui::ControlStateNormal);
    beenButton->setTitleColor(place->beenHere ? kOverviewMarked : kOverviewUnmarked, ui::ControlStateNormal);
    layoutCounters();

    // The hot list mixes places, waypoints and plain picture addresses. An entry without a picture
    // still adds an empty photo, as skipping it would shift the index that jumpToPlace receives.
    std::vector<RLGalleryPhoto> photos;
    if (place->hotPlaceList)
        for (const auto& entry : *place->hotPlaceList) {
            // Each entry keeps its place, so a tap's index is the hot list's.
            if (auto* hot = std::get_if<std::shared_ptr<OstraPlace>>(&entry))
                photos.emplace_back(*hot && (*hot)->coverUrl ? RLGalleryPhoto(*(*hot)->coverUrl) : RLGalleryPhoto(std::string()));
            else if (auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&entry))
                photos.emplace_back(*waypoint && (*waypoint)->image_m ? RLGalleryPhoto(*(*waypoint)->image_m)
                                                                      : RLGalleryPhoto(std::string()));
            else
                photos.emplace_back(std::get<core::Url>(entry));
        }
    // Reached only when the hot list is missing or empty, since each of its entries adds a photo.
    // A tap on this cover does nothing, because jumpToPlace finds no entry for it.
    if (photos.empty() && place->coverUrl && !place->coverUrl->absoluteString().empty())
        photos.emplace_back(*place->coverUrl);
    photogallery->setHidden(photos.empty());
    emptyImageView->setHidden(!photos.empty());
    if (!photos.empty()) photogallery->showImages(photos, {});
}

// The index comes from the gallery and is checked against the list as it is now. A place entry
// opens its own screen, a waypoint opens its trip at that point, and a plain picture address leads
// nowhere.
void RLPhoneDestinationPlaceOverViewViewController::jumpToPlace(int index) {
    if (!place || !place->hotPlaceList || index < 0 || static_cast<size_t>(index) >= place->hotPlaceList->size()) return;
    const auto& entry = (*place->hotPlaceList)[static_cast<size_t>(index)];
    if (auto* hot = std::get_if<std::shared_ptr<OstraPlace>>(&entry)) {
        auto page = shell::screenOrPlaceholder("RLDestinationPlaceViewController", {{"place", ui::Value(*hot)}},
                                               *hot ? (*hot)->name : std::string());
        if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
    } else if (auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&entry)) {
        if (*waypoint) shell::showTripPage((*waypoint)->travelId, (*waypoint)->remoteId);
    }
}

// ---- Marks ----

void RLPhoneDestinationPlaceOverViewViewController::clickBeenHereButton() {
    RL_ASSERT_MAIN_THREAD();
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        showLoginPrompt();
        return;
    }
    if (!place) return;
    // A visit backed by a waypoint here cannot be taken back with the button; the user is told so
    // and no request is sent.
    if (place->beenHere && place->hasWaypointHere) {
        ui::AlertView::create(std::nullopt, core::localized("CANNOT_CANCEL_BEEN_HERE"), nullptr, core::localized("CANCEL"))
            ->show();
        return;
    }
    std::weak_ptr<RLPhoneDestinationPlaceOverViewViewController> weak =
        sharedAs<RLPhoneDestinationPlaceOverViewViewController>();
    // Fixed at the moment of the tap, so the message shown later matches the request that was
    // sent, whatever the flag says by then.
    const bool adding = !place->beenHere;
    auto done = [weak, adding] {
        if (auto self = weak.lock()) self->marked(true, adding);
    };
    if (adding)
        place->markBeenHereSucceedBlock(done, [] {});
    else
        place->cancelkBeenHereSucceedBlock(done, [] {});
}

// Works like the been-here button, but a wish can be withdrawn without a further condition.
void RLPhoneDestinationPlaceOverViewViewController::clickWishButton() {
    RL_ASSERT_MAIN_THREAD();
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        showLoginPrompt();
        return;
    }
    if (!place) return;
    std::weak_ptr<RLPhoneDestinationPlaceOverViewViewController> weak =
        sharedAs<RLPhoneDestinationPlaceOverViewViewController>();
    const bool adding = !place->inMyWishList;
    auto done = [weak, adding] {
        if (auto self = weak.lock()) self->marked(false, adding);
    };
    if (adding)
        place->markWishToGoSucceedBlock(done, [] {});
    else
        place->cancelWishToGoSucceedBlock(done, [] {});
}

// Runs only after a request has succeeded. `beenHere` tells which of the two marks changed, not
// its new value; `added` gives the direction, and together they choose one of four messages, into
// which the place's name is inserted.
void RLPhoneDestinationPlaceOverViewViewController::marked(bool beenHere, bool added) {
    showPlace();
    outside::Analytics::event(beenHere ? "我去过" : "我想去", added ? "打开" : "关闭");
    const char* key = beenHere ? (added ? "ADDED_TO_BEENLIST" : "REMOVED_FROM_BEENLIST")
                               : (added ? "ADDED_TO_WISHLIST" : "REMOVED_FROM_WISHLIST");
    ui::Toast::show(core::format(core::localized(key), place ? place->name : std::string()), ui::ToastPosition::Center,
                    2000);
}

void RLPhoneDestinationPlaceOverViewViewController::doJumpToGoneView() {
    auto list = shell::screenOrPlaceholder(kOverviewWishes, {{"place", ui::Value(place)}, {"tab", ui::Value(0)}},
                                           place ? place->name : std::string());
    if (auto nav = navigationController(); nav && list) nav->pushViewController(list, true);
}

void RLPhoneDestinationPlaceOverViewViewController::doJumpToWishView() {
    auto list = shell::screenOrPlaceholder(kOverviewWishes, {{"place", ui::Value(place)}, {"tab", ui::Value(1)}},
                                           place ? place->name : std::string());
    if (auto nav = navigationController(); nav && list) nav->pushViewController(list, true);
}

// ---- The page ----

void RLPhoneDestinationPlaceOverViewViewController::updateUIWithWebView(double offsetHeight) {
    webHeight = std::max(kMinimumWebHeight, offsetHeight);
    // A hidden page (a place without an introduction) sizes nothing.
    if (!webView || !containerView || webView->isHidden()) return;
    auto frame = webView->frame();
    frame.size.height = webHeight;
    webView->setFrame(frame);
    // The scroll area ends exactly at the bottom of the web page, so it shrinks as well when a
    // page reports less than before.
    containerView->setContentSize(ui::Size(view()->bounds().width(), frame.y() + webHeight));
}

void RLPhoneDestinationPlaceOverViewViewController::showStaticCloud() {
    // Already on screen means nothing to do, so several load starts in a row add the picture once.
    if (!webView || !progressIndicator || progressIndicator->superview()) return;
    webView->addSubview(progressIndicator);
    auto frame = progressIndicator->frame();
    frame.origin.x = (webView->bounds().width() - frame.width()) / 2;
    // Centred in the part of the screen below kWebTop, not in the web view, which may be much
    // taller than what can be seen. With 300 visible and a picture 100 high, y is 100.
    frame.origin.y = (view()->bounds().height() - kWebTop) / 2 - frame.height() / 2;
    progressIndicator->setFrame(frame);
}

void RLPhoneDestinationPlaceOverViewViewController::hideStaticCloud() {
    // Taking it off its parent is also what lets showStaticCloud add it again for the next load.
    if (progressIndicator) progressIndicator->removeFromSuperview();
}

void RLPhoneDestinationPlaceOverViewViewController::scrollViewSrollToTop() {
    if (containerView) containerView->setContentOffset(ui::Point(0, 0), true);
}

bool RLPhoneDestinationPlaceOverViewViewController::webViewShouldStartLoadWithRequest(
    ui::WebView& page, const ui::WebRequest& request, ui::WebViewNavigationType navigationType,
    const ui::WebNavigationSource& source) {
    const auto parts = overviewSplit(request.url);
    // Answered before the base class is asked, so it does not see this request.
    if (parts.size() == 5 && parts[0] == "app" && parts[1] == "jump" && parts[2] == "place" && parts[4] == "map") {
        // The container's place, whatever id the page names.
        if (auto container = parentViewController())
            container->performSegueWithIdentifier(kOverviewMapSegue, ui::Value(sharedAs<ui::ViewController>()));
        return false;
    }
    const bool answer = RLWebViewController::webViewShouldStartLoadWithRequest(page, request, navigationType, source);
    // The base class has seen this request by now, but its answer is dropped. A height that cannot
    // be read leaves the size unchanged, yet the waiting picture still goes, because the message
    // itself says the page is ready.
    if (parts.size() == 4 && parts[0] == "app" && parts[1] == "ready" && parts[2] == "resetheight") {
        if (auto height = overviewHeightOf(parts[3])) updateUIWithWebView(*height);
        hideStaticCloud();
        return false;
    }
    return answer;
}

void RLPhoneDestinationPlaceOverViewViewController::webViewDidStartLoad(ui::WebView& page) {
    RLWebViewController::webViewDidStartLoad(page);
    showStaticCloud();
}

// Measures the page itself, so one that sends no height message is sized too. The two scripts then
// turn off text selection and the long-press menu, which would feel out of place in a page that
// forms part of a screen.
void RLPhoneDestinationPlaceOverViewViewController::webViewDidFinishLoad(ui::WebView& page) {
    RLWebViewController::webViewDidFinishLoad(page);
    hideStaticCloud();
    const std::string height = page.stringByEvaluatingJavaScriptFromString("document.body.scrollHeight");
    if (auto value = overviewHeightOf(height)) updateUIWithWebView(*value);
    (void)page.stringByEvaluatingJavaScriptFromString("document.documentElement.style.webkitUserSelect='none';");
    (void)page.stringByEvaluatingJavaScriptFromString("document.documentElement.style.webkitTouchCallout='none';");
}

// The waiting picture has to go on failure as well, otherwise it would stay over the web view.
void RLPhoneDestinationPlaceOverViewViewController::webViewDidFailLoadWithError(ui::WebView& page,
                                                                              const core::Error& error) {
    RLWebViewController::webViewDidFailLoadWithError(page, error);
    hideStaticCloud();
}
