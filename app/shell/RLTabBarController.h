#pragma once
// The paged container of the phone's tabbed screens: one child controller
// per tab of its RLTabBar, embedded by the segues "RLTabBarEmbedSegue_<i>"
// of its scene (RLTabBarEmbedSegue), their views side by side in a
// horizontal scroll view. A child's view is added only when its page is
// first shown (by tab or by swiping) and stays. Tab and page follow each
// other: a tap selects the page (the scroll jumps, never animates); a swipe
// that comes to rest exactly on a page selects its tab; choosing the page
// on view again tells it viewDidShown.
//
// Children are in the order of their segues; a tab whose segue is missing
// has no page (its selection moves the tab and the scroll to offset 0; a
// jump by code is never taken for a swipe).
// An index outside the tabs is ignored. A status-bar tap scrolls the
// selected page to the top when it adopts RLTabBarStatusBarProtocol.
//
// Subclasses make the view (a nib or loadView) with the tabBar and
// scrollView outlets set; without them the container makes a 40-point tab
// bar on top and the scroll view below.
//
// Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLTabBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"

// Pages that scroll back to the top when the status bar is tapped.
class RLTabBarStatusBarProtocol {
public:
    virtual ~RLTabBarStatusBarProtocol() = default;
    virtual void scrollViewSrollToTop() = 0;
};

// Embeds the destination as a child of the source (its view is added later,
// by the container).
class RLTabBarEmbedSegue : public ui::StoryboardSegue {
public:
    using ui::StoryboardSegue::StoryboardSegue;
    core::Status perform() override;
    // "RLTabBarEmbedSegue_<index>".
    static std::string identifier(int index);
    // Registers the embed segue of tab `index` from `sourceScene` to `destinationScene`.
    static void define(const std::shared_ptr<ui::Storyboard>& storyboard, const std::string& sourceScene, int index,
                       const std::string& destinationScene);
};

class RLTabBarController : public OstraViewControllerBase, public ui::ScrollViewDelegate, public RLTabBarDelegate {
public:
    RLTabBarController();
    ~RLTabBarController() override;
    std::string className() const override { return "RLTabBarController"; }

    std::shared_ptr<RLTabBar> tabBar;
    std::shared_ptr<ui::ScrollView> scrollView;
    int selectedIndex = -1;
    int defaultSelectedIndex = 0;
    // The child at selectedIndex; nullptr when there is none.
    std::shared_ptr<ui::ViewController> selectedViewController() const;

    // The page shown first (defaultSelectedIndex).
    virtual int firstSelectedIndex() { return defaultSelectedIndex; }
    // Performs each tab's embed segue that exists and is not refused.
    virtual void loadChildViewControllers();
    // The frame of one page: the pager's size for titled tabs (their first
    // page is laid out while the navigation bar may not show yet, and must
    // not be taller than the pager, or its end could never be scrolled into
    // view); else the screen less the status bar, the navigation bar and the
    // tab bar (a subclass may replace it).
    virtual ui::Rect contentFrame() const;
    void resetScrollView();
    void loadChildViews(int index);
    void addChildviewWithIndex(int index);
    void setSelectedIndex(int index) { setSelectedIndex(index, true); }
    void setSelectedIndex(int index, bool animated);
    // Jumps (never animated) to the child's page; offset 0 for a tab without one.
    void scrollToChild(int index, bool animated);
    void statusBarClicked(const core::Notification& notification);

    void tabBarDidSelectIndex(RLTabBar& bar, int index) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

protected:
    void loadView() override;
    // For a subclass's loadView: a cream root of the screen less the bars, a
    // white tab bar `tabBarHeight` high of equal-width buttons titled
    // `titles` (grey, teal when selected) and the paging scroll view below.
    void loadTitledTabsView(const std::vector<std::string>& titles, double tabBarHeight);

private:
    std::shared_ptr<ui::ViewController> childAt(int index) const;
    bool jumping_ = false;
    bool titledTabs_ = false;
};
