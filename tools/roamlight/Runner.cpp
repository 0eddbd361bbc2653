#include "tools/roamlight/Runner.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/map/OstraGeo.h"
#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/pad/PadStoryboards.h"
#include "app/shell/OstraAppDelegate.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/geo/LocationSource.h"
#include "platform/http/Transport.h"
#include "platform/outside/PhotoUploader.h"
#include "platform/outside/PushService.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/CheckExceptions.h"
#include "tools/roamlight/DeviceClock.h"
#include "tools/roamlight/ScreenCheck.h"
#include "tools/roamlight/ScreenLanguage.h"
#include "tools/roamlight/Answers.h"
#include "tools/roamlight/ScreenList.h"
#include "tools/roamlight/ServiceControl.h"

namespace runner {

namespace {

constexpr const char* kDomain = "runner";
// Long enough for a push, a pop or a presentation to end: the most a step
// waits when something keeps moving.
constexpr double kSettleSeconds = 0.45;
// Screens coming or going one after another (a sheet dismissed, then the
// screen under it popped) are waited for up to this, on a busy machine too:
// a check never judges a screen half on its way out.
constexpr double kSettleTransitionsSeconds = 5;
// How often a settle looks whether anything moves; it ends after two still looks.
constexpr double kStillLookSeconds = 0.015;
// A wait ends as soon as its label shows; a busy machine (the tours run side by
// side on two cores) may take a while to bring a searched list.
constexpr double kWaitForSeconds = 20;
// A stand-in starting again copies nothing: seconds suffice, a loaded machine aside.
constexpr double kServiceAnswerSeconds = 60;
constexpr double kWaitSliceSeconds = 0.05;  // of real time, then as much of the loop's clock, while a label is awaited
constexpr double kNoFixSeconds = 3;  // without a track: until a start with no position hears there is none

core::Error runnerError(int code, const std::string& message) { return core::Error(kDomain, code, message); }

bool isShown(const std::shared_ptr<ui::View>& view) { return view && !view->isHidden() && view->alpha() > 0.01; }

// Whether any of the view shows in its window: inside the window and every
// clipping ancestor (scroll views clip their content).
bool isOnScreen(const std::shared_ptr<ui::View>& view) {
    auto window = view->window();
    if (!window) return false;
    ui::Rect rect = view->convertRectToView(view->bounds(), window);
    rect = rect.intersection(window->bounds());
    for (auto a = view->superview(); a && a != window; a = a->superview()) {
        if (!a->clipsToBounds() && !std::dynamic_pointer_cast<ui::ScrollView>(a)) continue;
        rect = rect.intersection(a->convertRectToView(a->bounds(), window));
    }
    return !rect.isEmpty() || (view->bounds().isEmpty() && window->bounds().contains(rect.origin));
}

std::string textOf(const std::shared_ptr<ui::View>& view) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) return label->text();
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) return button->currentTitle().value_or("");
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(view))
        return field->text().empty() ? field->placeholder : field->text();
    if (auto text = std::dynamic_pointer_cast<ui::TextView>(view)) return text->text();
    // Alerts, sheets, bar titles and toasts are drawn by the system's chrome.
    if (auto chrome = std::dynamic_pointer_cast<ui::ChromeLabel>(view)) return chrome->text;
    return "";
}

std::string frameText(const ui::Rect& r) {
    return core::format("(%g,%g %gx%g)", std::round(r.x() * 10) / 10, std::round(r.y() * 10) / 10,
                        std::round(r.width() * 10) / 10, std::round(r.height() * 10) / 10);
}

std::vector<std::shared_ptr<ui::Window>> shownWindows() { return ui::Application::sharedApplication()->windows(); }

// The phone lays its windows out before it draws each frame; headless, the
// runner does it before it looks at them or touches them, or rows moved by a
// scroll would keep the frames they had before.
void layOutWindows() {
    for (const auto& window : shownWindows()) window->layoutIfNeeded();
}

// The window paths are relative to: the key window, else the front one.
std::shared_ptr<ui::Window> pathRoot() {
    auto app = ui::Application::sharedApplication();
    if (auto key = app->keyWindow(); key && key->isVisible()) return key;
    auto windows = shownWindows();
    return windows.empty() ? nullptr : windows.back();
}

void printTree(std::ostringstream& out, const std::shared_ptr<ui::View>& view,
               const std::shared_ptr<ui::Window>& window, const std::string& path, int depth) {
    if (!isShown(view)) return;
    if (isOnScreen(view)) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << path << " " << view->className() << " "
            << frameText(view->convertRectToView(view->bounds(), window));
        if (!view->accessibilityLabel.empty()) out << " label=" << quotedText(view->accessibilityLabel);
        if (std::string text = textOf(view); !text.empty()) out << " text=" << quotedText(text);
        if (auto web = std::dynamic_pointer_cast<ui::WebView>(view)) out << " url=" << quotedText(web->currentUrl());
        out << "\n";
    }
    const auto& subviews = view->subviews();
    for (size_t i = 0; i < subviews.size(); ++i)
        printTree(out, subviews[i], window, path + (path.empty() || path.back() == ':' ? "" : "/") + std::to_string(i),
                  depth + 1);
}

// The view's path as `tree` prints it ("@1:" before it for a window other
// than the one paths start from); "" for a view in no shown window.
std::string pathOf(const std::shared_ptr<ui::View>& view) {
    auto window = view ? view->window() : nullptr;
    if (!window) return "";
    std::vector<size_t> indexes;
    for (auto v = view; v && v != window; v = v->superview()) {
        auto parent = v->superview();
        if (!parent) return "";
        const auto& siblings = parent->subviews();
        auto it = std::find(siblings.begin(), siblings.end(), v);
        if (it == siblings.end()) return "";
        indexes.push_back(static_cast<size_t>(it - siblings.begin()));
    }
    std::string path;
    if (window != pathRoot()) {
        auto windows = shownWindows();
        auto it = std::find(windows.begin(), windows.end(), window);
        if (it == windows.end()) return "";
        path = "@" + std::to_string(it - windows.begin()) + ":";
    }
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        path += (path.empty() || path.back() == ':' ? "" : "/") + std::to_string(*it);
    return path;
}

// A point of the view in screen coordinates (windows are placed by their frames).
ui::Point screenPoint(const std::shared_ptr<ui::View>& view, ui::Point point) {
    ui::Point p = view->convertPointToView(point, nullptr);
    if (auto window = view->window()) p = ui::Point(p.x + window->frame().x(), p.y + window->frame().y());
    return p;
}

// Whether a view acts on touches itself (a control, or a view with its own
// recognisers); a touch that passes it by to a view holding it is lost to it.
bool takesTouches(const std::shared_ptr<ui::View>& view) {
    return view->userInteractionEnabled &&
           (std::dynamic_pointer_cast<ui::Control>(view) || !view->gestureRecognizers().empty());
}

// The view that acts on a touch landing on `view`: it or its nearest holder
// that takes touches (a touch goes up the views that hold it).
std::shared_ptr<ui::View> touchHandlerOf(std::shared_ptr<ui::View> view) {
    while (view && !takesTouches(view)) view = view->superview();
    return view;
}

// Whether a finger at the view's centre reaches it: the view taking the
// touch is the view or lies inside it; or it is a button laid over the view
// in the same container (a clear button over a caption or a picture takes
// the taps meant for them); or the view takes no touches itself and the
// touch ends where its own would (a row's caption over or under its content
// view: with the row; a button's title: with the button, unless a view that
// takes touches holds the button and keeps the touch, as a view that closes
// the keyboard does).
bool reachedBy(const Touchdown& touch, const std::shared_ptr<ui::View>& view) {
    const auto& taker = touch.view;
    if (!taker) return false;
    if (taker->isDescendantOfView(view)) return true;
    auto container = taker->superview();
    if (std::dynamic_pointer_cast<ui::Control>(taker) && container && container != touch.window &&
        view->isDescendantOfView(container))
        return true;
    if (takesTouches(view)) return false;
    auto handler = touchHandlerOf(view);
    return handler && handler == touchHandlerOf(taker);
}

Touchdown touchdownAtCentre(const std::shared_ptr<ui::View>& view) {
    ui::Rect b = view->bounds();
    return touchdownAt(screenPoint(view, ui::Point(b.midX(), b.midY())));
}

// A text as a person reads it: the blanks around it are not seen (a
// comment's text is indented past its author's name by blanks).
bool readsAs(const std::string& shown, const std::string& label) {
    return shown == label || (!shown.empty() && core::trimWhitespace(shown) == core::trimWhitespace(label));
}

// Front-most first: later subviews lie over earlier ones.
void collectMatches(const std::shared_ptr<ui::View>& view, const std::string& label,
                    std::vector<std::shared_ptr<ui::View>>& found) {
    if (!isShown(view)) return;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) collectMatches(*it, label, found);
    if ((view->accessibilityLabel == label || readsAs(textOf(view), label)) && isOnScreen(view)) found.push_back(view);
}

// Web pages on screen, front-most first: their links and buttons are found
// by their shown text when no view has it.
void collectWebViews(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::WebView>>& found) {
    if (!isShown(view)) return;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) collectWebViews(*it, found);
    if (auto web = std::dynamic_pointer_cast<ui::WebView>(view); web && isOnScreen(web)) found.push_back(web);
}

std::shared_ptr<ui::WebView> webViewShowing(const std::string& text) {
    std::vector<std::shared_ptr<ui::WebView>> webViews;
    auto windows = shownWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) collectWebViews(*it, webViews);
    for (const auto& web : webViews)
        if (web->showsElementWithText(text)) return web;
    return nullptr;
}

// The scroll view a swipe at the screen's centre moves, if any.
std::shared_ptr<ui::ScrollView> scrollViewAt(const std::shared_ptr<ui::Window>& window, ui::Point point,
                                             bool horizontal) {
    auto hit = window->hitTest(point, nullptr);
    for (auto v = hit; v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v);
        if (!scroll || !scroll->scrollEnabled) continue;
        ui::Point max = scroll->maximumContentOffset(), min = scroll->minimumContentOffset();
        bool movable = horizontal ? max.x > min.x : max.y > min.y;
        if (movable) return scroll;
    }
    return nullptr;
}

// A --set value as the screen's keys take it: a number, a flag or a text.
ui::Value keyValue(const std::string& text) {
    if (!text.empty() && text.size() < 20 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return ui::Value(static_cast<uint64_t>(std::stoull(text)));
    if (text == "true" || text == "false") return ui::Value(text == "true");
    return ui::Value(text);
}

}  // namespace

std::string quotedText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
    return out + "\"";
}

Touchdown touchdownAt(ui::Point point) {
    auto windows = shownWindows();
    const auto& keyboard = ui::Keyboard::shared();
    const bool onKeyboard = keyboard.isVisible() && keyboard.frame().contains(point);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& window = *it;
        // The keyboard lies over the windows under the status bar's level.
        if (onKeyboard && window->windowLevel < ui::WindowLevelStatusBar) return {nullptr, nullptr, {}, true};
        if (!window->userInteractionEnabled || !window->frame().contains(point)) continue;
        ui::Point local(point.x - window->frame().x(), point.y - window->frame().y());
        if (auto view = window->hitTest(local, nullptr)) return {window, view, local};
    }
    if (onKeyboard) return {nullptr, nullptr, {}, true};
    return {};
}

bool touchReaches(const Touchdown& touch, const std::shared_ptr<ui::View>& view) { return reachedBy(touch, view); }

std::string viewPath(const std::shared_ptr<ui::View>& view) { return pathOf(view); }

std::string shownText(const std::shared_ptr<ui::View>& view) { return textOf(view); }

std::string describeView(const std::shared_ptr<ui::View>& view) {
    if (!view) return "nothing";
    std::string out = view->className();
    if (std::string path = pathOf(view); !path.empty()) out += " " + path;
    if (!view->accessibilityLabel.empty()) out += " label=" + quotedText(view->accessibilityLabel);
    if (std::string text = textOf(view); !text.empty()) out += " text=" + quotedText(text);
    return out;
}

// ---- Options ----

std::string usage() {
    return "usage: roamlight [--phone | --pad] [--home DIR] [--api URL] [--gpx FILE] [--script FILE]\n"
           "                 [--shots DIR] [--open CLASS [--set KEY=VALUE]...] [--answer NAME=CHOICE]...\n"
           "                 [--window | --headless] [--check] [--check-exceptions FILE] [--screens-seen FILE]\n"
           "                 [--service-control FD] [--time-zone NAME] [--clock YYYY-MM-DDTHH:MM] [--time-lines]\n"
           "       roamlight --list | --dry-run [options]\n"
           "Runs the app. With a display it shows a phone-sized window (clicks tap, drags pan, keys type,\n"
           "T prints the view tree, Q quits); headless it reads script lines from --script or stdin:\n"
           "  tap \"label\" | tap 0/2/1 | type \"text\" | clear | key return|delete|home|end|left|right | swipe left|right|up|down [\"label\"]\n"
           "  longpress \"label\" | drag \"from\" \"to\" (labels, paths or points 120,300) | pinch in|out [\"label\"]\n"
           "  wait 1.5 | wait \"label\" | tree | shot NAME.png | open URL | check | service stop|start | quit\n"
           "--set hands the opened screen a key: digits as a number, true/false as a flag, else text\n"
           "(--open OstraMapShowViewController --set userId=1 shows a user's places).\n"
           "--answer sets how an outside app that waits for a person answers, half a second after it is\n"
           "asked (the first choice is the default; wait: never):\n" +
           answersUsage() +
           "--list prints the screens --open takes with their keys; --dry-run checks the options, the\n"
           "script and the screen of --open, and ends without starting the app.\n"
           "--check audits the screen after every step, as the line check does; its findings fail the\n"
           "run at the end, but those --check-exceptions FILE lists (RULE SCREEN VIEW # why).\n"
           "--screens-seen appends the class of every screen that appears to FILE, once each.\n"
           "--service-control FD: the socket on which service stop and service start ask whoever runs the\n"
           "web service to stop it or start it again on the same address and data.\n"
           "--time-zone NAME sets the device's zone (Europe/Zurich); --clock YYYY-MM-DDTHH:MM starts the\n"
           "app's clock at that wall time in the device's zone, running on from there.\n"
           "--time-lines prints \"timed line N SECONDS\" after each script line, with the wall time it took.\n";
}

std::filesystem::path defaultHome() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "roamlight" / "home";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/roamlight/home";
    return std::filesystem::path("roamlight-home");
}

core::Result<Options> parseArguments(const std::vector<std::string>& arguments) {
    Options options;
    options.home = defaultHome();
    std::string clockText;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto value = [&](const char* name) -> core::Result<std::string> {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return runnerError(2, std::string(name) + " needs a value");
            return arguments[++i];
        };
        if (a == "--phone")
            options.pad = false;
        else if (a == "--pad")
            options.pad = true;
        else if (a == "--window")
            options.window = true;
        else if (a == "--headless")
            options.window = false;
        else if (a == "--help" || a == "-h")
            options.help = true;
        else if (a == "--time-launch")
            options.timeLaunch = true;
        else if (a == "--bare")
            options.bare = true;
        else if (a == "--time-lines")
            options.timeLines = true;
        else if (a == "--list")
            options.list = true;
        else if (a == "--dry-run")
            options.dryRun = true;
        else if (a == "--check")
            options.checkEachStep = true;
        else if (a == "--set") {
            auto v = value("--set");
            if (!v) return v.error();
            const size_t equals = v->find('=');
            if (equals == 0 || equals == std::string::npos) return runnerError(2, "--set wants KEY=VALUE");
            options.openKeys.emplace_back(v->substr(0, equals), v->substr(equals + 1));
        } else if (a == "--service-control") {
            auto v = value("--service-control");
            if (!v) return v.error();
            char* end = nullptr;
            const long fd = std::strtol(v->c_str(), &end, 10);
            // Kept from whatever the app starts: only the runner speaks on it.
            if (end != v->c_str() + v->size() || fd < 0 || fd > 65535 || ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0)
                return runnerError(2, "--service-control wants the number of an open descriptor");
            options.serviceControl = static_cast<int>(fd);
        } else if (a == "--answer") {
            auto v = value("--answer");
            if (!v) return v.error();
            const size_t equals = v->find('=');
            if (equals == std::string::npos) return runnerError(2, "--answer wants NAME=CHOICE");
            if (auto status = checkAnswer(v->substr(0, equals), v->substr(equals + 1)); !status) return status.error();
            options.answers.emplace_back(v->substr(0, equals), v->substr(equals + 1));
        } else if (a == "--time-zone") {
            auto v = value("--time-zone");
            if (!v) return v.error();
            if (!knownTimeZone(*v)) return runnerError(2, "--time-zone: no zone is named " + *v);
            options.timeZone = *v;
        } else if (a == "--clock") {
            auto v = value("--clock");
            if (!v) return v.error();
            clockText = *v;
        } else if (a == "--home" || a == "--api" || a == "--gpx" || a == "--script" || a == "--shots" ||
                   a == "--open" || a == "--check-exceptions" || a == "--screens-seen") {
            auto v = value(a.c_str());
            if (!v) return v.error();
            if (a == "--home")
                options.home = *v;
            else if (a == "--api") {
                std::string api = *v;
                while (!api.empty() && api.back() == '/') api.pop_back();
                if (api.rfind("http://", 0) != 0 && api.rfind("https://", 0) != 0)
                    return runnerError(2, "--api wants an http:// or https:// address");
                options.api = api;
            } else if (a == "--gpx")
                options.gpx = *v;
            else if (a == "--script")
                options.script = *v;
            else if (a == "--shots")
                options.shots = *v;
            else if (a == "--check-exceptions")
                options.checkExceptions = *v;
            else if (a == "--screens-seen")
                options.screensSeen = *v;
            else
                options.openClass = *v;
        } else {
            return runnerError(2, "unknown option " + a);
        }
    }
    if (!options.openKeys.empty() && options.openClass.empty()) return runnerError(2, "--set needs --open");
    // Read in the zone the device will have, whichever option came first.
    if (!clockText.empty()) {
        auto instant = wallClockInstant(clockText, options.timeZone);
        if (!instant) return instant.error();
        options.clock = *instant;
    }
    return options;
}

// ---- The session ----

namespace {
std::atomic<bool> gStopRequested{false};
}  // namespace

void requestStop() { gStopRequested = true; }

bool Session::finished() const { return finished_ || gStopRequested; }

Session::Session(Options options, std::ostream& out)
    : options_(std::move(options)), out_(out), check_(std::make_unique<ScreenCheck>()),
      checkLog_(std::make_unique<CheckLog>()) {}

Session::~Session() = default;

core::Status Session::start() {
    std::error_code error;
    std::filesystem::create_directories(options_.home, error);
    if (error) return runnerError(3, "cannot make the home " + options_.home.string() + ": " + error.message());
    core::AppHome::setRoot(options_.home);
    // Before anything reads the time: the log's stamps aside, the app's dates are the device's.
    applyDeviceClock(options_.timeZone, options_.clock);
    std::filesystem::create_directories(core::AppHome::library() / "Logs", error);
    auto logFile = core::fileLogSink(core::AppHome::library() / "Logs" / "roamlight.log");
    if (logFile)
        core::setLogSink(core::teeLogSinks(core::stderrLogSink(), *logFile));
    else
        core::logWarning("runner", "no log file: " + logFile.error().message);

    if (options_.pad)
        ui::Screen::mainScreen().usePad();
    else
        ui::Screen::mainScreen().usePhone();
    if (!options_.api.empty()) {
        setOstraAPIBase(options_.api);
        // The stand-in serves the trip pages the app links to as well.
        setOstraWebBase(options_.api);
        outside::PhotoUploader::setUploadHost(options_.api + "/upload");
        OstraGeo::setGeocoderBase(options_.api);
    }

    // No GPS here: without a track to replay, a screen waiting for a
    // position hears after a few seconds that none can be found, as on a
    // phone without a signal, instead of waiting for ever.
    if (options_.gpx.empty()) geo::LocationSource::shared()->setReportsNoFixAfter(kNoFixSeconds);

    if (!options_.checkExceptions.empty()) {
        auto exceptions = readCheckExceptions(options_.checkExceptions);
        if (!exceptions) return exceptions.error();
        checkLog_->setExceptions(std::move(*exceptions));
    }
    // What the service says is content, in whatever language.
    check_->content().listenToTransport();
    // So are the names of the photo library's albums.
    check_->content().listenToPhotoLibrary();
    // Nobody is there to answer the outside apps.
    applyAnswers(options_.answers);

    auto app = ui::Application::sharedApplication();
    app->setDelegate(std::make_shared<OstraAppDelegate>());
    // The push service hands out a token, as the phone's would.
    app->setRemoteNotificationToken(core::Data(32, 0x5a));
    Json launchOptions = Json::object();
    if (auto payload = outside::PushService::launchPayload())
        launchOptions[ui::UIApplicationLaunchOptionsRemoteNotificationKey] = *payload;
    app->launch(launchOptions);
    if (options_.timeLaunch) return {};
    settle();

    if (!options_.gpx.empty()) {
        auto replay = geo::LocationSource::shared()->replayGpx(options_.gpx);
        if (!replay) return runnerError(4, "cannot replay " + options_.gpx.string() + ": " + replay.error().message);
    }
    if (!options_.openClass.empty()) {
        if (auto status = openScreen(options_.openClass); !status) return status;
    }
    if (options_.checkEachStep) checkScreen("after the launch", false);
    return {};
}

core::Status Session::openScreen(const std::string& className) {
    if (auto why = whyNotOpenable(className)) return runnerError(5, *why);
    auto screen = shell::makeScreen(className);
    if (!screen) return runnerError(5, className + " made no screen on its own");
    for (const auto& [key, text] : options_.openKeys) {
        if (auto status = ui::setValueForKey(screen, key, keyValue(text)); !status)
            return runnerError(5,
                               core::format("%@ did not take the key %@: %@", className, key, status.error().message));
    }
    auto model = OstraModel::sharedInstance();
    removeLaunchCovers();
    auto visible = model->visibleViewController();
    std::shared_ptr<ui::NavigationController> nav = visible ? visible->navigationController() : nullptr;
    if (!nav) nav = std::dynamic_pointer_cast<ui::NavigationController>(visible);
    // The tablet's panel screens open in the frame's side panel, as their callers show them.
    if (ui::Screen::mainScreen().isPad() && pad::opensInLeftPanel(*screen) && pad::openInLeftPanel(visible, screen)) {
        settle();
        return {};
    }
    // A tablet screen that presents itself in a sheet of its own (the place picker) does so.
    if (auto modal = std::dynamic_pointer_cast<RLModalPresentable>(screen);
        modal && visible && ui::Screen::mainScreen().isPad() && className.starts_with("RLPad")) {
        modal->presentModalByViewController(visible);
        settle();
        return {};
    }
    // A navigation controller (a picker) is presented, as the app shows one.
    if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(screen); stack && visible) {
        visible->presentViewController(stack, false);
    } else if (nav) {
        nav->pushViewController(screen, false);
    } else if (visible) {
        visible->presentViewController(RLNavigationController::create(screen), false);
    } else {
        return runnerError(5, "nothing is on screen to open " + className + " from");
    }
    settle();
    return {};
}

// What a launch lays over the window of a home that ran before (the stored
// splash picture, the tabs' overlay tutorial) would hide the opened screen;
// they are taken away as a user's tap would.
void Session::removeLaunchCovers() {
    auto delegate = ui::Application::sharedApplication()->delegate();
    if (auto window = delegate ? delegate->window() : nullptr) {
        for (int tag : {OstraServices::kSplashContainerTag, OstraServices::kSplashButtonTag})
            if (auto cover = window->viewWithTag(tag)) cover->removeFromSuperview();
    }
    auto rootNav = OstraModel::sharedInstance()->rootNavigationController;
    if (!rootNav || rootNav->viewControllers().empty()) return;
    auto root = std::dynamic_pointer_cast<RootViewController>(rootNav->viewControllers().front());
    if (root && root->tutorialView && root->tutorialView->superview()) {
        root->tutorialView->removeFromSuperview();
        RLTutorialManager::shared()->setIsPlaying(false);
    }
}

namespace {

bool anyShownPageLoading() {
    for (const auto& window : shownWindows())
        if (pageLoadsIn(window)) return true;
    return false;
}

// Whether the app is still until `until`: nothing queued or running that the
// fixed wait would have let run. Pushes, presentations, popovers and view
// animations end by a timer, so a timer due before `until` is motion; an
// endless animation (a spinner) has none and never counts.
bool isStill(double until) {
    auto& loop = core::RunLoop::main();
    if (auto due = loop.nextTimerDue(); due && *due <= until) return false;
    if (http::Transport::shared().activeTransfers() > 0 || core::backgroundWorkPending()) return false;
    return !anyShownPageLoading();
}

// Whether a screen is on its way in or out (a push, a pop, a presentation).
bool screenInTransition() {
    for (const auto& controller : ui::ViewController::liveControllers()) {
        const auto state = controller->appearanceState();
        if (state == ui::AppearanceState::Appearing || state == ui::AppearanceState::Disappearing) return true;
    }
    return false;
}

}  // namespace

void Session::settle() {
    auto& loop = core::RunLoop::main();
    (void)loop.runOnce();
    const double start = loop.now();
    double until = start + kSettleSeconds;
    // Two still looks in a row: a request's answer may be on its way to the
    // loop between its end and its completion.
    for (int still = 0; still < 2;) {
        if (loop.now() >= until) {
            if (!screenInTransition() || until >= start + kSettleTransitionsSeconds) break;
            until = std::min(until + kSettleSeconds, start + kSettleTransitionsSeconds);
        }
        loop.advance(std::min(kStillLookSeconds, until - loop.now()));
        // A screen on its way ends by a timer that may lie beyond `until`.
        still = isStill(until) && !screenInTransition() ? still + 1 : 0;
    }
    layOutWindows();
    noteScreensSeen();
}

void Session::letPagesLoad() {
    // The engine loads pages in real time while the loop's clock moves only
    // by steps: a person who waits sees the page that was on its way.
    const bool loaded = core::RunLoop::main().runUntil([] { return !anyShownPageLoading(); }, kWaitForSeconds);
    if (!loaded) out_ << "wait: a page still loads after " << kWaitForSeconds << " s\n" << std::flush;
}

void Session::noteScreensSeen() {
    if (options_.screensSeen.empty()) return;
    if (screenNames_.empty())
        for (const auto& screen : openableScreens()) screenNames_.insert(screen.name);
    std::string added;
    for (const auto& controller : ui::ViewController::liveControllers()) {
        if (!controller->isVisible()) continue;
        std::string name = controller->className();
        if (!screenNames_.contains(name) || !seen_.insert(name).second) continue;
        added += name + "\n";
    }
    if (added.empty()) return;
    std::ofstream out(options_.screensSeen, std::ios::app);
    out << added;
    if (!out.flush()) core::logWarning("runner", "cannot note the screens seen in " + options_.screensSeen.string());
}

core::Status Session::runAll(const std::vector<Command>& commands) {
    for (const auto& command : commands) {
        const auto start = std::chrono::steady_clock::now();
        if (auto status = run(command); !status) return status;
        if (options_.timeLines)
            out_ << "timed line " << command.line << " "
                 << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << "\n"
                 << std::flush;
        if (finished_) break;
    }
    return {};
}

core::Status Session::run(const Command& command) {
    auto status = perform(command);
    const bool looks = command.kind == Command::Kind::Tree || command.kind == Command::Kind::Shot ||
                       command.kind == Command::Kind::Check || command.kind == Command::Kind::Quit;
    if (status && options_.checkEachStep && !looks && !finished())
        checkScreen(core::format("after line %d (%@)", command.line, command.source), false);
    return status;
}

void Session::checkScreen(const std::string& when, bool printAll) {
    layOutWindows();
    auto findings = check_->examine();
    (void)checkLog_->report(findings, frontScreenName(), when, printAll, out_);
}

void Session::endChecks() { checkLog_->summarize(out_); }

bool Session::checkFailed() const { return checkLog_->failed(); }

core::Status Session::perform(const Command& command) {
    layOutWindows();
    switch (command.kind) {
    case Command::Kind::Tap:
        return tap(command);
    case Command::Kind::Type:
        return type(command.argument);
    case Command::Kind::Clear:
        return clear();
    case Command::Kind::Swipe:
        return swipe(command);
    case Command::Kind::Wait:
        core::RunLoop::main().advance(command.seconds);
        letPagesLoad();
        noteScreensSeen();
        return {};
    case Command::Kind::WaitFor:
        return waitFor(command.argument, kWaitForSeconds);
    case Command::Kind::Tree:
        out_ << tree() << std::flush;
        return {};
    case Command::Kind::Shot:
        return shot(command.argument);
    case Command::Kind::Open:
        return openAddress(command.argument);
    case Command::Kind::Quit:
        finished_ = true;
        return {};
    case Command::Kind::Check:
        checkScreen(core::format("line %d", command.line), true);
        return {};
    case Command::Kind::Key:
        return pressKey(command.argument);
    case Command::Kind::LongPress:
        return longPress(command);
    case Command::Kind::Drag:
        return drag(command);
    case Command::Kind::Pinch:
        return pinch(command);
    case Command::Kind::Service:
        // The app is not told: it finds out as it would, by its requests failing.
        return askService(options_.serviceControl, command.argument, kServiceAnswerSeconds);
    }
    return {};
}

std::string Session::tree() const {
    std::ostringstream out;
    auto windows = shownWindows();
    auto root = pathRoot();
    for (size_t i = 0; i < windows.size(); ++i) {
        const auto& window = windows[i];
        bool isRoot = window == root;
        out << "window @" << i << (isRoot ? " (key)" : "") << " " << frameText(window->frame()) << "\n";
        const auto& subviews = window->subviews();
        std::string prefix = isRoot ? "" : "@" + std::to_string(i) + ":";
        for (size_t j = 0; j < subviews.size(); ++j) printTree(out, subviews[j], window, prefix + std::to_string(j), 1);
    }
    return out.str();
}

core::Status Session::openAddress(const std::string& address) {
    // A path is a page of the service's web host.
    std::string url = address.front() == '/' ? ostraWebBase() + address : address;
    if (!RLWebViewController::openURL(url, true)) return runnerError(10, "nothing opened " + url);
    settle();
    return {};
}

core::Status Session::shot(const std::string& name) const {
    std::error_code error;
    std::filesystem::create_directories(options_.shots, error);
    auto path = options_.shots / name;
    auto status = ui::Application::sharedApplication()->renderScreenToPng(path);
    if (!status) return runnerError(6, "cannot write " + path.string() + ": " + status.error().message);
    out_ << "shot " << path.string() << "\n" << std::flush;
    return {};
}

std::shared_ptr<ui::View> Session::find(const std::string& target, bool isPath, std::string& problem) const {
    layOutWindows();
    if (isPath) {
        std::shared_ptr<ui::View> view;
        std::string rest = target;
        if (!rest.empty() && rest[0] == '@') {
            size_t colon = rest.find(':');
            size_t index = std::strtoul(rest.substr(1, colon - 1).c_str(), nullptr, 10);
            auto windows = shownWindows();
            if (index >= windows.size()) {
                problem = "no window @" + std::to_string(index);
                return nullptr;
            }
            view = windows[index];
            rest = rest.substr(colon + 1);
        } else {
            view = pathRoot();
        }
        if (!view) {
            problem = "no window is shown";
            return nullptr;
        }
        for (const auto& piece : core::split(rest, "/")) {
            if (piece.empty()) continue;
            size_t index = std::strtoul(piece.c_str(), nullptr, 10);
            if (index >= view->subviews().size()) {
                problem = "no view at " + target;
                return nullptr;
            }
            view = view->subviews()[index];
        }
        return view;
    }
    std::vector<std::shared_ptr<ui::View>> found;
    auto windows = shownWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) collectMatches(*it, target, found);
    if (found.empty()) {
        problem = "no view " + quotedText(target) + " is on screen";
        return nullptr;
    }
    for (const auto& view : found)
        if (reachedBy(touchdownAtCentre(view), view)) return view;
    return found.front();
}

core::Status Session::fingerOn(const std::string& argument, bool isPath, const char* verb,
                               std::shared_ptr<ui::View>& view, Touchdown& touch) const {
    std::string problem;
    view = find(argument, isPath, problem);
    if (!view) return runnerError(7, problem);
    const std::string target = isPath ? argument : quotedText(argument);
    touch = touchdownAtCentre(view);
    if (touch.keyboard)
        return runnerError(7, core::format("%@ %@ refused: the keyboard lies over %@ (end the typing first)", verb,
                                           target, describeView(view)));
    if (!touch.view)
        return runnerError(
            7, core::format("%@ %@: nothing on screen takes a touch where %@ is", verb, target, describeView(view)));
    if (!reachedBy(touch, view)) {
        std::string cover = describeView(touch.view);
        if (touch.window != view->window())
            cover +=
                touch.window->windowLevel >= ui::WindowLevelAlert ? " (an alert in front)" : " (a window in front)";
        return runnerError(7,
                           core::format("%@ %@ refused: %@ lies over %@", verb, target, cover, describeView(view)));
    }
    return {};
}

core::Status Session::tap(const Command& command) {
    std::string problem;
    if (!command.isPath && !command.isPoint && !find(command.argument, false, problem)) {
        if (auto web = webViewShowing(command.argument)) return tapInPage(web, command.argument);
    }
    // At a point: what lies there that no label names (a map's pin).
    Touchdown touch;
    if (auto status = fingerDown(command, "tap", touch); !status) return status;
    const std::string target = command.isPath || command.isPoint ? command.argument : quotedText(command.argument);
    out_ << "tap " << target << ": " << describeView(touch.view) << " took it\n" << std::flush;
    const ui::Rect place = touch.window->frame();
    check_->noteTap({touch.local.x + place.x(), touch.local.y + place.y()}, touch.view);
    ui::sim::tap(touch.window, touch.local);
    settle();
    return {};
}

core::Status Session::type(const std::string& text) {
    auto responder = ui::Responder::currentFirstResponder();
    // What the user typed is content, in whatever language.
    check_->content().add(text);
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(responder)) {
        (void)field->insertText(text);
    } else if (auto view = std::dynamic_pointer_cast<ui::TextView>(responder)) {
        (void)view->insertText(text);
    } else {
        return runnerError(8, "nothing on screen takes typed text (tap a field first)");
    }
    settle();
    return {};
}

core::Status Session::clear() {
    auto responder = ui::Responder::currentFirstResponder();
    // The whole text at once, asked of the delegate as a keyboard's delete would.
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(responder)) {
        if (!field->text().empty()) (void)field->replaceText(ui::TextRange{0, ui::utf16Length(field->text())}, "");
    } else if (auto view = std::dynamic_pointer_cast<ui::TextView>(responder)) {
        if (!view->text().empty()) (void)view->replaceText(ui::TextRange{0, ui::utf16Length(view->text())}, "");
    } else {
        return runnerError(8, "nothing on screen takes typed text (tap a field first)");
    }
    settle();
    return {};
}

core::Status Session::swipe(const Command& command) {
    if (!command.argument.empty()) return swipeOn(command);
    const std::string& direction = command.direction;
    auto window = pathRoot();
    if (!window) return runnerError(7, "no window is shown");
    ui::Rect b = window->bounds();
    ui::Point centre(b.midX(), b.midY());
    // The finger comes down at the window's centre.
    if (touchdownAt(ui::Point(centre.x + window->frame().x(), centre.y + window->frame().y())).keyboard)
        return runnerError(7, "swipe " + direction + " refused: the keyboard lies at the screen's centre (end the "
                                                     "typing first)");
    bool horizontal = direction == "left" || direction == "right";
    // A finger moving left shows what lies to the right.
    double distance = horizontal ? b.width() * 0.6 : b.height() * 0.4;
    ui::Point translation(direction == "left"    ? -distance
                          : direction == "right" ? distance
                                                 : 0,
                          direction == "up"     ? -distance
                          : direction == "down" ? distance
                                                : 0);
    if (auto scroll = scrollViewAt(window, centre, horizontal)) {
        scroll->drag(translation, ui::Point(translation.x * 4, translation.y * 4));
        scroll->finishDecelerating();
    } else {
        unsigned d = direction == "left"    ? ui::SwipeDirectionLeft
                     : direction == "right" ? ui::SwipeDirectionRight
                     : direction == "up"    ? ui::SwipeDirectionUp
                                            : ui::SwipeDirectionDown;
        ui::sim::swipe(window, d, distance);
    }
    settle();
    return {};
}

// A link or button of a page, by its text: the page clicks it, unless
// something lies over the page where a finger would land.
core::Status Session::tapInPage(const std::shared_ptr<ui::WebView>& web, const std::string& text) {
    const std::string target = quotedText(text);
    Touchdown touch = touchdownAtCentre(web);
    if (!reachedBy(touch, web))
        return runnerError(7, core::format("tap %@ refused: %@ lies over the page in %@", target,
                                           touch.view ? describeView(touch.view) : std::string("nothing"),
                                           describeView(web)));
    // Described first: what the click starts may close the page at once.
    const std::string page = describeView(web);
    const size_t asked = web->navigations().size();
    const ui::WebView::Clicked clicked = web->clickElementWithText(text);
    if (clicked == ui::WebView::Clicked::None) return runnerError(7, "no view " + target + " is on screen");
    out_ << "tap " << target << ": a link of the page in " << page << " took it\n" << std::flush;
    // The engine asks about a link's address from its own processes, in real
    // time: the next step waits until the app has heard it.
    if (clicked == ui::WebView::Clicked::Link &&
        !core::RunLoop::main().runUntil([&] { return web->navigations().size() > asked; }, kWaitForSeconds))
        out_ << "tap " << target << ": the page did not follow the link within " << kWaitForSeconds << " s\n"
             << std::flush;
    settle();
    return {};
}

core::Status Session::waitFor(const std::string& label, double timeoutSeconds) {
    std::string problem;
    auto shows = [&] { return find(label, false, problem) != nullptr || webViewShowing(label) != nullptr; };
    // A person who waits sees both clocks move: the network's and the web
    // engine's real time, and the app's own timers on the loop's clock (a
    // list's refresh ends by a timer once its answer came), never faster.
    auto& loop = core::RunLoop::main();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool found = shows();
    while (!found && std::chrono::steady_clock::now() < deadline) {
        found = loop.runUntil(shows, kWaitSliceSeconds);
        if (found) break;
        loop.advance(kWaitSliceSeconds);
        found = shows();
    }
    if (!found) return runnerError(9, core::format("%@ did not show within %g s", quotedText(label), timeoutSeconds));
    settle();
    return {};
}

}  // namespace runner
