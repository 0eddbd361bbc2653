#pragma once
// The in-app browser's test fixture: pages served by the fixture server,
// opened in a browser pushed on the shell's stage, and what the browser shows.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/RLWebViewController.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest::browsertest {

using fakescreens::FakeScreenBase;
using Reply = rltest::ApiFixture::Reply;

inline constexpr double kWait = rltest::kWebEngineWait;

inline std::string html(const std::string& head, const std::string& body = "") {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>function go(u) { location.href = u; }" + head +
           "</script></head><body>" + body + "</body></html>";
}

class Browser : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fakescreens::registerFakeScreens();
        RLWebViewController::registerClass();
    }
    void page(const std::string& path, const std::string& content, rltest::ApiFixture* server = nullptr) {
        (server ? server : &api)->on("GET", path, Reply::text(content, "text/html; charset=utf-8"));
    }
    // A browser on `url`, pushed, its first load ended.
    std::shared_ptr<RLWebViewController> open(const std::string& url) {
        auto browser = RLWebViewController::initWithDefaultView();
        EXPECT_TRUE(browser->setUrl(url));
        push(browser);
        EXPECT_TRUE(shows(browser, url));
        return browser;
    }
    // A browser on `url` in a navigation of its own, presented over the root
    // screen, its first load ended.
    std::shared_ptr<RLWebViewController> present(const std::string& url) {
        auto browser = RLWebViewController::initWithDefaultView();
        EXPECT_TRUE(browser->setUrl(url));
        root->presentViewController(RLNavigationController::create(browser), false);
        rltest::drain();
        EXPECT_TRUE(shows(browser, url));
        return browser;
    }
    // The page at `url` has loaded and the browser has heard of it.
    ::testing::AssertionResult shows(const std::shared_ptr<RLWebViewController>& browser, const std::string& url) {
        auto result = rltest::runUntil(
            [&] {
                auto web = browser->webView;
                return web && !web->isLoading() &&
                       web->stringByEvaluatingJavaScriptFromString("document.readyState + ' ' + location.href") ==
                           "complete " + url;
            },
            kWait, "the page " + url);
        rltest::drain();
        return result;
    }
    // Runs `script` in the page and lets what it asked for happen.
    void run(const std::shared_ptr<RLWebViewController>& browser, const std::string& script) {
        size_t before = browser->webView->navigations().size();
        browser->webView->stringByEvaluatingJavaScriptFromString(script);
        ASSERT_TRUE(rltest::runUntil([&] { return browser->webView->navigations().size() > before; }, kWait,
                                     "the page's navigation"));
        rltest::drain();
        rltest::advance(ui::kNavigationTransitionDuration);
    }
    std::shared_ptr<FakeScreenBase> topFake() {
        return std::dynamic_pointer_cast<FakeScreenBase>(nav->topViewController());
    }
    std::string className(const char* registered) {
        auto made = ui::ClassRegistry::shared().make<ui::ViewController>(registered);
        return made ? made->className() : std::string();
    }
    std::vector<int> rightTags(const std::shared_ptr<RLWebViewController>& browser) {
        std::vector<int> tags;
        for (const auto& item : browser->navigationItem()->rightBarButtonItems()) tags.push_back(item->tag);
        return tags;
    }
    // A finger on the bar's back button (left) or its first right button.
    static bool tapBarButton(const std::shared_ptr<RLWebViewController>& browser, bool right = false) {
        auto item = right ? browser->navigationItem()->rightBarButtonItem() : browser->navigationItem()->leftBarButtonItem();
        return item && ui::sim::tap(item->customView);
    }
    std::shared_ptr<ui::AlertView> alert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    std::string titleLabel(const std::shared_ptr<RLWebViewController>& browser) {
        auto label =
            std::dynamic_pointer_cast<ui::Label>(browser->titleView->viewWithTag(RLWebViewController::kTitleLabelTag));
        return label ? label->text() : std::string();
    }
};

}  // namespace shelltest::browsertest
