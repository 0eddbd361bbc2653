#pragma once
// Web view tests: a delegate that records every call in order, and a
// fixture with pages served by the HTTP fixture. The engine is real and
// needs a display (the test command runs under a virtual X server; without
// one the web view starts its own).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/WebView.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace webtest {

struct Call {
    enum Kind { ShouldStart, Started, Finished, Failed } kind;
    ui::WebRequest request;
    ui::WebViewNavigationType type = ui::WebViewNavigationType::Other;
    ui::WebNavigationSource source;
    core::Error error;
};

class RecordingDelegate : public ui::WebViewDelegate {
public:
    std::vector<Call> calls;
    // Answer to should-start; allows everything when unset.
    std::function<bool(const ui::WebRequest&)> answer;

    bool webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request, ui::WebViewNavigationType type,
                                           const ui::WebNavigationSource& source) override {
        calls.push_back({Call::ShouldStart, request, type, source, {}});
        return answer ? answer(request) : true;
    }
    void webViewDidStartLoad(ui::WebView&) override { calls.push_back({Call::Started, {}, {}, {}, {}}); }
    void webViewDidFinishLoad(ui::WebView&) override { calls.push_back({Call::Finished, {}, {}, {}, {}}); }
    void webViewDidFailLoadWithError(ui::WebView&, const core::Error& error) override {
        calls.push_back({Call::Failed, {}, {}, {}, error});
    }

    int count(Call::Kind kind) const {
        int n = 0;
        for (auto& c : calls) n += c.kind == kind;
        return n;
    }
    // Loads ended (finished or failed).
    int ended() const { return count(Call::Finished) + count(Call::Failed); }
    const Call* lastOf(Call::Kind kind) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
    // The last failure's message, to tell an engine that did not start from a page that failed.
    std::string lastFailure() const {
        const Call* failed = lastOf(Call::Failed);
        return failed ? failed->error.message : std::string();
    }
    // The kinds in order, as "should start fail ..." for readable failures.
    std::string kinds() const {
        static const char* names[] = {"should", "start", "finish", "fail"};
        std::string out;
        for (auto& c : calls) out += std::string(out.empty() ? "" : " ") + names[c.kind];
        return out;
    }
};

inline std::string html(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body + "</body></html>";
}

class WebViewTest : public ::testing::Test {
protected:
    static constexpr double kLoadWait = rltest::kWebEngineWait;

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::WebView> web = ui::WebView::create({0, 0, 320, 480});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override {
        web->setDelegate(delegate);
        ui::WebView::registerAppScheme("rlbridge");
    }

    void page(const std::string& path, const std::string& content) {
        api.on("GET", path, rltest::ApiFixture::Reply::text(content, "text/html; charset=utf-8"));
    }

    // Loads `url` and waits until one more load has ended.
    ::testing::AssertionResult load(const std::string& url, double timeoutInterval = ui::WebRequest::kDefaultTimeout) {
        int before = delegate->ended();
        web->loadRequest(ui::WebRequest::requestWithURL(url, ui::URLRequestCachePolicy::UseProtocolCachePolicy, timeoutInterval));
        return rltest::runUntil([&] { return delegate->ended() > before; }, kLoadWait, "the load of " + url + " to end");
    }
    ::testing::AssertionResult loadPath(const std::string& path) { return load(api.url(path)); }

    // Waits for a should-start with `url`.
    ::testing::AssertionResult waitForNavigation(const std::string& url) {
        return rltest::runUntil(
            [&] {
                for (auto& c : delegate->calls)
                    if (c.kind == Call::ShouldStart && c.request.url == url) return true;
                return false;
            },
            kLoadWait, "a should-start for " + url);
    }
};

}  // namespace webtest
