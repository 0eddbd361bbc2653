#pragma once
// Shared by the photo tests: a fresh app home and fixture server, the app's
// image cache and downloader on them, and helpers to serve and wait for
// images. The destructor lets the cache's disk work end before the home goes.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/graphics/Image.h"
#include "platform/http/Reachability.h"
#include "platform/http/Transport.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace phototest {

using Reply = rltest::ApiFixture::Reply;

class PhotoTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    rltest::ApiFixture api;

    PhotoTest() { prepare(); }
    ~PhotoTest() override { settle(); }

    void prepare() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    }
    // Disk work of the shared cache and background decodes end.
    void settle() {
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
    }
    // A new process on the same home.
    void relaunch() {
        settle();
        core::resetProcessState();
        core::AppHome::setRoot(home.root());
        prepare();
    }
    // Serves a JPEG of w x h at `path` and answers its URL.
    std::string serveJpeg(const std::string& path, int w = 120, int h = 80, double delay = 0) {
        api.on("GET", path, Reply::text(rltest::sampleJpeg(w, h), "image/jpeg").after(delay));
        return api.url(path);
    }
    static std::shared_ptr<const gfx::Image> image(int w, int h, double scale = 1) {
        auto img = std::make_shared<gfx::Image>(gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, w, h));
        img->setScale(scale);
        return img;
    }
    static core::Data bytes(const std::string& s) { return core::Data(s.begin(), s.end()); }
    // A white phone window (320 x 568), shown: the application's first window.
    static std::shared_ptr<ui::Window> phoneWindow() {
        ui::Screen::mainScreen().usePhone(true);
        auto window = ui::Window::create();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        return window;
    }
};

// A photo test with the app's navigation controller in a phone window, as
// the app state's root: screens are shown as the app shows them.
class PhotoScreenTest : public PhotoTest {
protected:
    std::shared_ptr<ui::Window> window = phoneWindow();
    std::shared_ptr<RLNavigationController> nav;

    void showRoot(const std::shared_ptr<ui::ViewController>& screen) {
        nav = RLNavigationController::create(screen);
        window->setRootViewController(nav);
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
        window->layoutIfNeeded();
    }
};

}  // namespace phototest
