/*
 * Builds one child screen per tab for the user held in `data`. Each tab index is mapped to a class
 * name and to a list of keyed values; the child is made by that name, given the values through the
 * class registry, and only then added to the container. Selecting a tab or scrolling first runs
 * the base container's handling and then refreshes the children's appearance. A count of topic
 * bookmark changes, remembered between appearances, decides whether the web pages are reloaded.
 */
#include "app/people/RLUserLikesTabViewController.h"

#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/people/OstraTravelListController.h"
#include "app/people/PeopleListSupport.h"
#include "app/people/RLUserLikeViewController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/WebBookmarks.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kLikesPhotosClass = "RLUserLikeViewController";
constexpr const char* kLikesTripsClass = "OstraTravelListController";
constexpr const char* kLikesWishesClass = "OstraWishListViewController";
constexpr const char* kLikesWebClass = "RLWebViewController";
}  // namespace

void RLUserLikesTabViewController::registerClass() {
    // The static initialiser runs on the first call only, so calling this again registers nothing
    // twice.
    static const bool done = [] {
        ui::ClassRegistry::shared()
            .registerClass<RLUserLikesTabViewController, OstraViewControllerBase>(
                kClassName,
                [] {
                    auto tab = std::make_shared<RLUserLikesTabViewController>();
                    tab->prepareSetting();
                    return tab;
                })
            .receive<uint64_t>("userId", [](RLUserLikesTabViewController& self, uint64_t id) {
                // The id is wrapped in a user object and stored in `data`, the one place user()
                // reads, so setting it replaces a user given earlier.
                self.data = ui::Value(PeopleList::userWithId(id));
            });
        ui::Storyboard::define(kStoryboardName)->registerSceneClass(kClassName, kClassName);
        return true;
    }();
    (void)done;
}

std::shared_ptr<OstraUserInfo> RLUserLikesTabViewController::user() const { return data.object<OstraUserInfo>(); }

void RLUserLikesTabViewController::loadView() {
    std::vector<std::string> titles;
    for (const auto& key : tabTitleKeys) titles.push_back(core::localized(key));
    loadTitledTabsView(titles, kTabBarHeight);
}

void RLUserLikesTabViewController::viewDidLoad() {
    RLTabBarController::viewDidLoad();
    setOstraTitle(core::localized("LIKE"));
    // The starting mark: changes made before the view loaded do not cause a reload when it first
    // appears.
    topicChangesSeen_ = webbookmarks::topicChanges();
}

void RLUserLikesTabViewController::viewWillAppear(bool animated) {
    RLTabBarController::viewWillAppear(animated);
    if (topicChangesSeen_ == webbookmarks::topicChanges()) return;
    // Stored before the reloads, so one change leads to one round of them and not to another at
    // each later appearance.
    topicChangesSeen_ = webbookmarks::topicChanges();
    // A web page without a web view or with an empty URL has nothing to read again and is passed
    // over.
    for (const auto& child : childViewControllers())
        if (auto page = std::dynamic_pointer_cast<RLWebViewController>(child); page && page->webView && !page->webView->currentUrl().empty())
            page->webView->reload();
}

std::string RLUserLikesTabViewController::classForChildView(int index) {
    switch (index) {
    case 0:
        return kLikesPhotosClass;
    case 1:
        return kLikesTripsClass;
    case 2:
        return kLikesWishesClass;
    // Every index other than 0, 1 and 2 lands here, so further title keys add more web pages.
    default:
        return kLikesWebClass;
    }
}

std::vector<std::pair<std::string, ui::Value>> RLUserLikesTabViewController::valuesForChildAt(int index) const {
    auto who = user();
    // With no user the id is 0 and the paths are still built, as "users/0/recommendations/". With
    // id 42 the trips come from "users/42/recommendations/".
    const auto id = static_cast<unsigned long long>(who ? who->userId : 0);
    switch (index) {
    case 0:
        return {{"userinfo", ui::Value(who)}};
    case 1:
        // The image and the note for an empty list differ between the signed-in user and others; a
        // missing user gets the wording for others.
        return {{"url", ui::Value(core::format("users/%llu/recommendations/", id))},
                {"noTripImageName",
                 ui::Value(std::string(who && who->isSelf() ? "userinfo_nobookmarks" : "userinfo_nobookmarks_other"))},
                {"emptyNote", ui::Value(core::localized(who && who->isSelf() ? "LIKED_TRIPS_EMPTY_OWN" : "LIKED_TRIPS_EMPTY"))},
                {"ostraTitle", ui::Value(core::localized("BOOKMARK_LIST"))}};
    case 2:
        return {{"user", ui::Value(who)}};
    default:
        return {{"data", ui::Value(core::format("%s/u/%llu/bookmarks/topics/", ostraWebBase().c_str(), id))}};
    }
}

void RLUserLikesTabViewController::setValueForVC(const std::shared_ptr<ui::ViewController>& child, int index) {
    // A placeholder standing in for a screen still to come takes no values.
    if (std::dynamic_pointer_cast<RLPlaceholderViewController>(child)) return;
    // A value the child's class does not accept is logged, and the remaining ones are still set.
    for (const auto& [key, value] : valuesForChildAt(index))
        if (auto status = ui::ClassRegistry::shared().setValueForKey(child, key, value); !status)
            core::logWarning(kClassName, status.error().description());
}

void RLUserLikesTabViewController::doAddChildViewController() {
    RL_ASSERT_MAIN_THREAD();
    auto self = sharedAs<RLUserLikesTabViewController>();
    // Children are added in tab order, so a child's position equals its tab's index. Without a tab
    // bar none are made.
    for (int i = 0; tabBar && i < tabBar->itemCount(); ++i) {
        const std::string name = classForChildView(i);
        const size_t at = static_cast<size_t>(i);
        // The tab bar may hold more items than there are keys; those beyond the last key take the
        // general title.
        const std::string title = core::localized(at < tabTitleKeys.size() ? tabTitleKeys[at] : "LIKE");
        auto child = shell::screenOrPlaceholder(name, {}, title);
        // A page keeps its tab's place even when its screen makes nothing.
        if (!child) child = RLPlaceholderViewController::forClass(name, title);
        // Set before the child joins the container, so the values are in place when its page is
        // first shown.
        setValueForVC(child, i);
        addChildViewController(child);
        child->didMoveToParentViewController(self);
    }
}

void RLUserLikesTabViewController::loadChildViewControllers() { doAddChildViewController(); }

void RLUserLikesTabViewController::tabBarDidSelectIndex(RLTabBar& bar, int index) {
    RLTabBarController::tabBarDidSelectIndex(bar, index);
    updateChildAppearance();
}

void RLUserLikesTabViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
    RLTabBarController::scrollViewDidScroll(scroll);
    updateChildAppearance();
}
