#pragma once
// A user's likes as a paged tab container (RLTabBarController): the liked
// photos ("RLUserLikeViewController"), the bookmarked trips
// ("OstraTravelListController" on users/<id>/recommendations/), the places
// the user wants to go to ("OstraWishListViewController", a placeholder
// while it is not registered) and, for every further tab, the user's
// bookmarked topics in the in-app browser ("RLWebViewController" on
// "<web host>/u/<id>/bookmarks/topics/"). Children are made by class name,
// one per tab item, when the view loads.
//
// The user comes under "data" (the profile's segue) or "userId" (a user
// with only that id). The scene "RLUserLikesTabViewController" of
// "RLUserStoryboard" builds the tab bar from `tabTitleKeys` (localisation
// keys, one tab each). Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLTabBarController.h"

class OstraUserInfo;

class RLUserLikesTabViewController : public RLTabBarController {
public:
    static constexpr const char* kClassName = "RLUserLikesTabViewController";
    static constexpr const char* kStoryboardName = "RLUserStoryboard";
    static constexpr double kTabBarHeight = 40;

    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return kStoryboardName; }
    static void registerClass();

    // One tab per key, in order (set before the view loads).
    std::vector<std::string> tabTitleKeys{"LIKE_TAB_PHOTOS", "LIKE_TAB_TRIPS", "LIKE_TAB_PLACES", "LIKE_TAB_TOPICS"};

    // The user whose likes are shown (`data`).
    std::shared_ptr<OstraUserInfo> user() const;
    // The class name of the child at `index`.
    static std::string classForChildView(int index);
    // The values by key a child at `index` is handed.
    std::vector<std::pair<std::string, ui::Value>> valuesForChildAt(int index) const;
    void setValueForVC(const std::shared_ptr<ui::ViewController>& child, int index);
    void doAddChildViewController();

    void loadChildViewControllers() override;
    // The container adds a page's view when the page is first shown (by
    // tab or by swiping); the page then hears its appearance, and loads.
    void tabBarDidSelectIndex(RLTabBar& bar, int index) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    bool tabBarShouldSelectIndex(RLTabBar& bar, int index) override {
        (void)bar, (void)index;
        return true;
    }
    void viewDidLoad() override;
    // Back on the likes after a topic was bookmarked or let go: the topics'
    // page reads itself again.
    void viewWillAppear(bool animated) override;

protected:
    void loadView() override;

private:
    unsigned topicChangesSeen_ = 0;
};
