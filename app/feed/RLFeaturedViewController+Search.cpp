// The featured page's search field and city-rank overlay.
#include "app/category/UIView+RLPosition.h"
#include "app/feed/RLFeaturedViewController.h"
#include "app/model/OstraModel.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace {

// One duration for the logo's fade, the field's shrinking and the overlay's slide, so the parts of
// an opening or closing search move together.
constexpr double kSearchAnimation = 0.3;
constexpr const char* kSearchRankScreen = "RLDestinationRankViewController";
constexpr const char* kSearchScreen = "RLDestinationSearchViewController";
// The button's name while it opens the search; while it cancels, "CANCEL".
constexpr const char* kSearchButtonLabel = "search";

}  // namespace

// Called once the view has loaded. The screen holds only the field strongly; the logo and the
// button are kept as weak references, so later code locks them and gives up if they are gone. The
// field is set up here but not put on the bar, which showSearchField does.
void RLFeaturedViewController::configUISearch() {
    RL_ASSERT_MAIN_THREAD();
    auto logo = ui::ImageView::withImage(ui::imageNamed("featured_logo"));
    logo->setFrame(ui::Rect(0, 0, 126, 30));
    logo->setContentMode(ui::ContentMode::ScaleAspectFit);
    logo->accessibilityLabel = "logo";
    navigationItem()->setTitleView(logo);
    logoView = logo;

    auto button = ui::Button::create(ui::Rect(0, 0, 40, 30));
    button->setImage(ui::imageNamed("featured_magnifier_big"), ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::white());
    // Equal and opposite side insets move the picture 11 points sideways without changing its
    // room: 40 - 11 + 11 is still 40.
    button->contentEdgeInsets = ui::EdgeInsets(0, 11, 0, -11);
    button->accessibilityLabel = kSearchButtonLabel;
    // One above the field's 5, so the button is drawn over the field where the two overlap on the
    // bar.
    button->layer()->zPosition = 6;
    // Applies to system versions from 6.0 up to, but not including, 7.0.
    if (core::Device::compareSystemVersion("6.0") >= 0 && core::Device::compareSystemVersion("7.0") < 0)
        button->contentEdgeInsets = ui::EdgeInsets(0, -1.5, 0, 1.5);
    // A strong reference would close a ring: screen, navigation item, button, action, screen.
    std::weak_ptr<RLFeaturedViewController> weak = sharedAs<RLFeaturedViewController>();
    button->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onSearch();
        },
        ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
    searchButton = button;

    // Held here: off the bar the field would have no other owner.
    searchField = ui::TextField::create(ui::Rect(0, 7, 91, 30));
    searchField->layer()->zPosition = 5;
    searchField->textColor = gfx::Color::white();
    searchField->setFont(gfx::Font::systemFontOfSize(14));
    searchField->setBackgroundColor(gfx::Color(1, 1, 1, 0.2));
    searchField->layer()->cornerRadius = 4;
    gfx::TextRun placeholder;
    placeholder.text = core::localized("DESTINATION_SEARCH_KEY");
    placeholder.font = gfx::Font::systemFontOfSize(14);
    placeholder.color = gfx::Color::white();
    placeholder.baselineOffset = 0;
    searchField->attributedPlaceholder = gfx::AttributedText{placeholder};
    // An empty view used as a margin, keeping the typed text 7.5 points off the field's rounded
    // edge while editing.
    searchField->setLeftView(ui::View::create(ui::Rect(0, 0, 7.5, 7.5)));
    searchField->leftViewMode = ui::TextFieldViewMode::WhileEditing;
    searchField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    searchField->returnKeyType = ui::ReturnKeyType::Search;
    searchField->accessibilityLabel = "search field";
    // The delegate brings the keyboard's return key to textFieldShouldReturn.
    searchField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<RLFeaturedViewController>()));
}

// The button's selected state is the switch: the first tap turns it on and opens, the next turns
// it off and closes. The show and hide methods set that state themselves too, because reopenSearch
// and viewWillDisappear reach them without a tap.
void RLFeaturedViewController::onSearch() {
    auto button = searchButton.lock();
    if (!button) return;
    button->setSelected(!button->isSelected());
    if (button->isSelected())
        showSearchRankView();
    else
        hideSearchRankViewAnimated(true);
}

void RLFeaturedViewController::showSearchRankView() {
    showSearchField();
    showCityRankViewAnimated(true);
}

// May be called with nothing open, as viewWillDisappear does. Each half decides for itself whether
// there is something to take down: the field by searchOpen_, the overlay by rankVC.
void RLFeaturedViewController::hideSearchRankViewAnimated(bool animated) {
    hideSearchFieldAnimated(animated);
    hideCityRankViewAnimated(animated);
}

void RLFeaturedViewController::showSearchField() {
    RL_ASSERT_MAIN_THREAD();
    auto button = searchButton.lock();
    if (!button || !searchField) return;
    // Set before anything moves: a closing animation still under way reads it at its end and then
    // leaves the field on the bar.
    searchOpen_ = true;
    button->setSelected(true);
    button->setEnabled(false);
    setLogoViewHidden(true);
    button->setTitle(core::localized("CANCEL"), ui::ControlStateSelected);
    // A screen reader says what the button does now.
    button->accessibilityLabel = core::localized("CANCEL");
    // The field starts at 15, so on a 320-point screen it is 248 wide and ends at 263, leaving 57
    // for the button. The wider button below takes another 20: 228 wide, ending at 243.
    double width = ui::Screen::mainScreen().bounds().width() - 72;
    if (OstraModel::sharedInstance()->chinese) {
        // Centred where the search picture was: clear of the screen's edge.
        button->contentEdgeInsets = ui::EdgeInsets(0, 0, 0, 0);
    } else {
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(16));
        // Wider to the left: the bar put the button against its right edge.
        RLPosition::setFrameWidth(button, 82, RLFrameAlignment::Right);
        button->contentEdgeInsets = ui::EdgeInsets(0, 18, 0, -18);
        width -= 20;
    }
    // Cleared so the cancel title stands alone; hideSearchFieldAnimated puts the picture back.
    button->setImage(nullptr, ui::ControlStateNormal);
    button->setEnabled(true);
    searchField->setFrame(ui::Rect(15, 5, width, 30));
    // The bar belongs to the navigation controller and outlives this screen's turn on it, so
    // whatever is added here has to be removed again when the search closes.
    if (auto nav = navigationController()) nav->navigationBar()->addSubview(searchField);
    (void)searchField->becomeFirstResponder();
}

// Resets the button and empties the field even when the search is not open; only the removal from
// the bar depends on searchOpen_. Since the text is lost here, a caller that still needs it must
// read it first, as viewWillDisappear does.
void RLFeaturedViewController::hideSearchFieldAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    auto button = searchButton.lock();
    if (!button || !searchField) return;
    button->setSelected(false);
    button->accessibilityLabel = kSearchButtonLabel;
    searchField->setText("");
    button->setImage(ui::imageNamed("featured_magnifier_big"), ui::ControlStateNormal);
    // Undoes the widening to 82 made by showSearchField, keeping the right edge in place. In
    // Chinese the width was never changed.
    if (!OstraModel::sharedInstance()->chinese) RLPosition::setFrameWidth(button, 40, RLFrameAlignment::Right);
    button->contentEdgeInsets = ui::EdgeInsets(0, 11, 0, -11);
    if (!searchOpen_) return;
    searchOpen_ = false;
    std::weak_ptr<RLFeaturedViewController> weak = sharedAs<RLFeaturedViewController>();
    // Shared by both ways of closing. The logo comes back only after the field has left the bar,
    // so the two do not cover each other.
    auto finish = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto b = self->searchButton.lock()) b->setEnabled(true);
        // Reopened meanwhile: the field stays.
        if (self->searchOpen_) return;
        (void)self->searchField->resignFirstResponder();
        self->searchField->removeFromSuperview();
        self->setLogoViewHidden(false);
    };
    // Without animation the field is off the bar before this returns, which matters when another
    // screen is about to use the same bar.
    if (!animated) {
        finish();
        return;
    }
    const double screenWidth = ui::Screen::mainScreen().bounds().width();
    // The animation holds the field itself, not the screen, so it does not keep the screen alive.
    auto field = searchField;
    // Shrinks the field back to its first width, centred: on a 320-point screen x becomes (320 -
    // 91) / 2 = 114.5.
    ui::View::animate(
        kSearchAnimation, [field, screenWidth] { field->setFrame(ui::Rect((screenWidth - 91) / 2, 7, 91, 30)); },
        [finish](bool) { finish(); });
}

// Changes only the alpha; the logo remains the bar's title view throughout. The fade runs even
// when the search itself closes without animation.
void RLFeaturedViewController::setLogoViewHidden(bool hidden) {
    auto logo = logoView.lock();
    if (!logo) return;
    ui::View::animate(kSearchAnimation, [logo, hidden] { logo->setAlpha(hidden ? 0 : 1); });
}

// The container is made once and used again, while the rank screen in it is made anew for each
// opening. A set rankVC is what marks the overlay as shown.
void RLFeaturedViewController::showCityRankViewAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    auto root = featuredView();
    if (!root) return;
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    if (!rankContainerView) {
        rankContainerView = ui::View::create(ui::Rect(screen.x(), 0, screen.width(), screen.height() - 64));
        rankContainerView->setBackgroundColor(gfx::RGB(251, 247, 237));
        rankContainerView->opaque = true;
        rankContainerView->layer()->zPosition = 6;
    }
    if (rankVC) return;  // shown already
    root->addSubview(rankContainerView);
    rankVC = shell::screenOrPlaceholder(kSearchRankScreen, {{"data", ranks}, {"showNavbar", true}},
                                        core::localized("DESTINATION_SEARCH_KEY"));
    if (!rankVC) return;
    addChildViewController(rankVC);
    rankVC->view()->setFrame(rankContainerView->bounds());
    rankContainerView->addSubview(rankVC->view());
    std::weak_ptr<RLFeaturedViewController> weak = sharedAs<RLFeaturedViewController>();
    auto shown = rankVC;
    // If the overlay was closed or replaced during the slide, rankVC no longer equals the captured
    // screen and nothing is done; otherwise the root would go on claiming touches for an overlay
    // that has left.
    auto finish = [weak, shown] {
        auto self = weak.lock();
        if (!self || self->rankVC != shown) return;
        shown->didMoveToParentViewController(self);
        if (auto view = self->featuredView()) view->rankViewVisible = true;
    };
    if (!animated) {
        finish();
        return;
    }
    // Starts one full height above its place and slides down: a container 504 high resting at y 0
    // begins at -504.
    const ui::Rect frame = rankContainerView->frame();
    rankContainerView->setFrame(ui::Rect(frame.x(), frame.y() - frame.height(), frame.width(), frame.height()));
    auto container = rankContainerView;
    ui::View::animate(kSearchAnimation, [container, frame] { container->setFrame(frame); }, [finish](bool) { finish(); });
}

void RLFeaturedViewController::hideCityRankViewAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    if (!rankContainerView || !rankVC) return;
    const ui::Rect frame = rankContainerView->frame();
    auto shown = rankVC;
    // Taken off at once, so a new open does not meet the one going.
    rankVC.reset();
    std::weak_ptr<RLFeaturedViewController> weak = sharedAs<RLFeaturedViewController>();
    auto container = rankContainerView;
    // Holds the rank screen and the container strongly, because rankVC has already been dropped
    // and this screen may be gone by the time the slide ends. The rank screen is detached in any
    // case.
    auto finish = [weak, shown, container, frame] {
        shown->willMoveToParentViewController(nullptr);
        shown->view()->removeFromSuperview();
        shown->removeFromParentViewController();
        auto self = weak.lock();
        // A new overlay meanwhile keeps the container.
        if (self && self->rankVC) return;
        // Put back in its resting place only once off the root, so the next opening finds the
        // frame it slides to and the jump is not seen.
        container->removeFromSuperview();
        container->setFrame(frame);
        if (self)
            if (auto view = self->featuredView()) view->rankViewVisible = false;
    };
    if (!animated) {
        finish();
        return;
    }
    ui::View::animate(
        kSearchAnimation,
        [container, frame] { container->setFrame(ui::Rect(frame.x(), frame.y() - frame.height(), frame.width(), frame.height())); },
        [finish](bool) { finish(); });
}

// Return on an empty field means cancel. With text, the results are pushed and the search is left
// open for viewWillDisappear to close.
bool RLFeaturedViewController::textFieldShouldReturn(ui::TextField& field) {
    if (field.isFirstResponder()) (void)field.resignFirstResponder();
    const std::string text = field.text();
    if (text.empty()) {
        hideSearchRankViewAnimated(true);
        return true;
    }
    // The field and the overlay stay until this screen goes.
    searchOpensResults_ = true;
    pushScreen(shell::screenOrPlaceholder(kSearchScreen, {{"search", text}}, text));
    // Cleared here as well as in viewWillDisappear: pushScreen does nothing without a screen or a
    // navigation controller, and a flag left set would make the next covering screen lose the
    // typed text.
    searchOpensResults_ = false;
    return true;
}

// Used by viewWillAppear with the text saved when the screen was covered. An already open search
// is left alone, so newer typing is not overwritten. The overlay comes without its slide, to be in
// place as the screen appears.
void RLFeaturedViewController::reopenSearch(const std::string& text) {
    RL_ASSERT_MAIN_THREAD();
    if (!searchField || searchOpen_) return;
    showSearchField();
    searchField->setText(text);
    showCityRankViewAnimated(false);
}
