/*
 * Keeps three things in step: the tab bar's selected button, the child controller at selectedIndex
 * and the horizontal offset of the paging scroll view. viewDidLoad embeds the tabs' children
 * through custom segues, sizes the scroll content, connects the delegates and picks the first
 * page. After that a tap arrives through tabBarDidSelectIndex and a swipe through
 * scrollViewDidScroll; both lead to a new selectedIndex and add the child's view if needed.
 * contentFrame supplies the page size for content width, page positions and swipe detection, so an
 * override affects all three.
 */
#include "app/shell/RLTabBarController.h"

#include "app/shell/AppNotifications.h"
#include "app/shell/ShellSupport.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// ---- The embed segue ----

core::Status RLTabBarEmbedSegue::perform() {
    auto source = sourceViewController();
    auto destination = destinationViewController();
    if (!source || !destination) return core::Error("RLTabBarEmbedSegue", 1, "an embed segue needs both controllers");
    source->addChildViewController(destination);
    destination->didMoveToParentViewController(source);
    return {};
}

std::string RLTabBarEmbedSegue::identifier(int index) { return core::format("RLTabBarEmbedSegue_%d", index); }

void RLTabBarEmbedSegue::define(const std::shared_ptr<ui::Storyboard>& storyboard, const std::string& sourceScene,
                                int index, const std::string& destinationScene) {
    ui::SegueDefinition definition(ui::SegueKind::Custom, destinationScene);
    definition.make =
        [](const std::string& identifier, const std::shared_ptr<ui::ViewController>& source,
           const std::shared_ptr<ui::ViewController>& destination) -> std::shared_ptr<ui::StoryboardSegue> {
        return std::make_shared<RLTabBarEmbedSegue>(identifier, source, destination);
    };
    storyboard->registerSegue(sourceScene, identifier(index), definition);
}

// ---- The container ----

RLTabBarController::RLTabBarController() = default;

RLTabBarController::~RLTabBarController() {
    tabBar.reset();
    scrollView.reset();
    core::NotificationCenter::defaultCenter()->removeObserver(this);
}

void RLTabBarController::loadView() {
    OstraViewControllerBase::loadView();
    // Only outlets that are still null are filled in. With both made here in a 320 by 568 root,
    // the tab bar covers y 0 to 40 and the scroll view gets the other 528.
    if (tabBar && scrollView) return;
    auto root = view();
    double width = root->bounds().width();
    if (!tabBar) {
        tabBar = std::make_shared<RLTabBar>(ui::Rect(0, 0, width, 40));
        tabBar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        root->addSubview(tabBar);
    }
    if (!scrollView) {
        double top = tabBar->frame().maxY();
        scrollView = ui::ScrollView::create(ui::Rect(0, top, width, root->bounds().height() - top));
        scrollView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        scrollView->pagingEnabled = true;
        scrollView->showsHorizontalScrollIndicator = false;
        root->addSubview(scrollView);
    }
}

void RLTabBarController::loadTitledTabsView(const std::vector<std::string>& titles, double tabBarHeight) {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    tabBar = std::make_shared<RLTabBar>(ui::Rect(0, 0, size.width, tabBarHeight));
    tabBar->setBackgroundColor(gfx::Color::white());
    // Equal shares of the width: 4 titles on a 320-point screen give 80 each, and the third button
    // starts at 160.
    const double width = titles.empty() ? size.width : size.width / static_cast<double>(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        auto item = ui::Button::create(ui::Rect(width * static_cast<double>(i), 0, width, tabBarHeight));
        item->setTitle(titles[i], ui::ControlStateNormal);
        item->setTitleColor(gfx::RGB(120, 120, 120), ui::ControlStateNormal);
        item->setTitleColor(gfx::RGB(74, 189, 204), ui::ControlStateSelected);
        item->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
        tabBar->addSubview(item);
    }
    // The bar collects its items from its subviews, so this must follow the loop; earlier,
    // itemCount would be 0 and no page would be embedded.
    tabBar->awakeFromNib();
    scrollView = ui::ScrollView::create(ui::Rect(0, tabBarHeight, size.width, root->bounds().height() - tabBarHeight));
    scrollView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    scrollView->pagingEnabled = true;
    scrollView->showsHorizontalScrollIndicator = false;
    root->addSubview(tabBar);
    root->addSubview(scrollView);
    setView(root);
    titledTabs_ = true;
}

// An index outside the children, including the initial -1, gives null, which callers take to mean
// a tab without a page.
std::shared_ptr<ui::ViewController> RLTabBarController::childAt(int index) const {
    const auto& children = childViewControllers();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<size_t>(index)];
}

std::shared_ptr<ui::ViewController> RLTabBarController::selectedViewController() const {
    return childAt(selectedIndex);
}

void RLTabBarController::loadChildViewControllers() {
    RL_ASSERT_MAIN_THREAD();
    if (!tabBar) return;
    auto self = sharedAs<RLTabBarController>();
    auto board = storyboard();
    for (int i = 0; i < tabBar->itemCount(); ++i) {
        std::string identifier = RLTabBarEmbedSegue::identifier(i);
        // A refused segue is skipped before the lookup, so a subclass can leave a tab without a
        // page and no warning is logged.
        if (!shouldPerformSegueWithIdentifier(identifier, ui::Value(self))) continue;
        if (!board || !board->hasSegue(sceneIdentifier(), identifier)) {
            core::logWarning("RLTabBarController",
                             screenClassName() + " has no segue " + identifier + ": its tab has no page");
            continue;
        }
        performSegueWithIdentifier(identifier, ui::Value(self));
    }
}

ui::Rect RLTabBarController::contentFrame() const {
    if (titledTabs_ && scrollView && scrollView->bounds().height() > 0)
        return ui::Rect(0, 0, scrollView->bounds().width(), scrollView->bounds().height());
    // Also reached by a titled pager that has no height yet. A 320 by 568 screen with a 20-point
    // status bar, a 44-point navigation bar and a 40-point tab bar leaves a page of 320 by 464.
    ui::Rect screen = ui::Screen::mainScreen().bounds();
    double statusBar = ui::Application::sharedApplication()->statusBarFrame().height();
    double navigationBar = 0;
    if (auto nav = navigationController()) navigationBar = nav->navigationBar()->frame().height();
    double tabs = tabBar ? tabBar->frame().height() : 0;
    return ui::Rect(screen.x(), screen.y(), screen.width(), screen.height() - statusBar - navigationBar - tabs);
}

void RLTabBarController::resetScrollView() {
    if (!scrollView || !tabBar) return;
    ui::Rect content = contentFrame();
    // Three tabs at 320 points make a content width of 960. The tabs are counted, not the
    // children, so a tab without a child still takes up a page of width.
    scrollView->setContentSize(ui::Size(content.width() * tabBar->itemCount(), content.height() - 50));
    scrollView->setContentInset(ui::EdgeInsets());
}

void RLTabBarController::loadChildViews(int index) { addChildviewWithIndex(index); }

void RLTabBarController::addChildviewWithIndex(int index) {
    if (!tabBar || !scrollView || index >= tabBar->itemCount()) return;
    auto child = childAt(index);
    if (!child) return;
    auto childView = child->view();
    // A view that already has a parent keeps its place, so repeated calls for one index add it
    // once.
    if (childView->superview()) return;
    ui::Rect content = contentFrame();
    childView->setFrame(ui::Rect(index * content.width(), 0, content.width(), content.height()));
    scrollView->addSubview(childView);
}

// After a tap the tab is already switched; a call from code may still have to move it, and
// switchToIndex tells no delegate, so this method is not entered again through the bar.
void RLTabBarController::setSelectedIndex(int index, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    // An index outside the tabs would select nothing that exists.
    if (!tabBar || !tabBar->isValidIndex(index)) return;
    auto child = childAt(index);
    if (tabBar->selectedIndex != index) tabBar->switchToIndex(index);
    if (index != selectedIndex) {
        selectedIndex = index;
        // The view must be added before the jump, because scrollToChild reads the target x from
        // its frame.
        loadChildViews(index);
        scrollToChild(index, animated);
        return;
    }
    shell::tellViewDidShown(child);
}

void RLTabBarController::scrollToChild(int index, bool animated) {
    (void)animated;  // tabs jump to their page
    if (!scrollView) return;
    auto child = childAt(index);
    double x = child && child->isViewLoaded() ? child->view()->frame().x() : 0;
    // A jump by code is no swipe: it selects nothing by itself.
    jumping_ = true;
    scrollView->setContentOffset(ui::Point(x, 0));
    jumping_ = false;
}

void RLTabBarController::tabBarDidSelectIndex(RLTabBar& bar, int index) {
    (void)bar;
    // After a tap selectedIndex is still the old one, so the page is added and jumped to. After a
    // swipe scrollViewDidScroll has already stored the new index, so this call only tells the
    // child it is shown.
    setSelectedIndex(index);
}

void RLTabBarController::scrollViewDidScroll(ui::ScrollView& scroll) {
    if (jumping_) return;
    ui::Rect content = contentFrame();
    if (content.width() <= 0) return;
    double x = scroll.contentOffset().x;
    double page = x / content.width();
    // A pull past the left edge gives a negative offset; converting a value of -1 or below to
    // unsigned would be undefined.
    if (page < 0) return;
    // Only an offset exactly on a page counts.
    auto whole = static_cast<unsigned>(page);
    // With pages 320 wide, an offset of 640 gives 2.0 and selects page 2; 650 gives about 2.03,
    // which truncates to 2, and 640 differs from 650, so nothing changes in mid-swipe.
    if (x != content.width() * whole) return;
    int index = static_cast<int>(whole);
    if (index == selectedIndex || !tabBar || !tabBar->isValidIndex(index)) return;
    selectedIndex = index;
    loadChildViews(index);
    tabBar->switchToIndex(index);
    if (auto delegate = tabBar->delegate()) delegate->tabBarDidSelectIndex(*tabBar, index);
}

void RLTabBarController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    automaticallyAdjustsScrollViewInsets = false;
    // A swipe from the screen's left edge goes back rather than paging.
    if (auto nav = navigationController(); nav && scrollView && core::Device::compareSystemVersion("7.0") >= 0) {
        if (auto edge = nav->interactivePopGestureRecognizer()) {
            for (const auto& recognizer : scrollView->gestureRecognizers())
                if (auto pan = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(recognizer))
                    pan->requireGestureRecognizerToFail(edge);
        }
    }
    loadChildViewControllers();
    resetScrollView();
    if (tabBar) tabBar->setDelegate(sharedAs<RLTabBarController>());
    // A scroll delegate set earlier stays; scrollViewDidScroll then runs only if that delegate
    // passes the calls on.
    if (scrollView && !scrollView->delegate()) scrollView->setDelegate(sharedAs<RLTabBarController>());
    // With -1 the first valid selection counts as a change, so its page is added and scrolled to
    // even if selectedIndex was set before the view loaded.
    selectedIndex = -1;
    setSelectedIndex(firstSelectedIndex());
    loadChildViews(selectedIndex);
}

void RLTabBarController::viewWillLayoutSubviews() {
    OstraViewControllerBase::viewWillLayoutSubviews();
    // The page size can change after the view was added, so the selected page is fitted again on
    // each layout pass; the other pages keep their frames.
    auto child = selectedViewController();
    if (!child || !child->isViewLoaded()) return;
    ui::Rect content = contentFrame();
    child->view()->setFrame(ui::Rect(selectedIndex * content.width(), content.y(), content.width(), content.height()));
}

void RLTabBarController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // One registration at a time: a second would scroll the page up twice per tap.
    auto center = core::NotificationCenter::defaultCenter();
    center->removeObserver(this, V_StatusBar_Tapped_Notification);
    center->addObserver(sharedAs<RLTabBarController>(), &RLTabBarController::statusBarClicked,
                        V_StatusBar_Tapped_Notification);
}

void RLTabBarController::statusBarClicked(const core::Notification& notification) {
    (void)notification;
    // With no selected child, or one that does not adopt the protocol, the cast gives null and the
    // tap is ignored.
    if (auto page = std::dynamic_pointer_cast<RLTabBarStatusBarProtocol>(selectedViewController()))
        page->scrollViewSrollToTop();
}
