#pragma once
// The app runner: starts the app in this process as the phone (or tablet)
// would, over a home folder and a web API, and drives it with the script
// commands of Script.h. Views are found by their accessibility label or
// text, or by a path of subview indexes; `tree` lists what is on screen;
// `shot` writes the screen as PNG.
//
// A tap lands as a finger would: at the centre of the view named, on
// whatever the front-most window shows there. It counts when the view that
// takes it is the one named, lies inside it or holds it (a row holding its
// label), or is a button laid over it in the same container; anything else
// lying over it (an alert, a sheet, an overlay, the keyboard) refuses the
// tap with an error naming what lies there; so does a long press, or the
// start of a drag or swipe. The runner prints which view took each tap.
//
// After every command that touches the app the runner lets the main loop
// run until nothing moves, or for a push or presentation's time at most
// (settle()).
//
// Main thread only (it runs the app's main loop).
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/ui/View.h"
#include "tools/roamlight/Script.h"

namespace ui {
class Window;
class WebView;
}  // namespace ui

namespace runner {

class CheckLog;
class ScreenCheck;

struct Options {
    bool pad = false;
    std::filesystem::path home;
    std::string api;  // empty: the app's default host
    std::filesystem::path gpx;
    std::filesystem::path script;
    std::filesystem::path shots = ".";
    std::string openClass;
    // --list: print the screens --open takes and end; --dry-run: check the
    // options, the script and --open's screen and end without launching.
    bool list = false;
    bool dryRun = false;
    // --check: the screen check (ScreenCheck.h) after every step;
    // --check-exceptions: the findings it lets through (CheckExceptions.h).
    bool checkEachStep = false;
    std::filesystem::path checkExceptions;
    // Keys handed to the opened screen (--set KEY=VALUE), in order.
    std::vector<std::pair<std::string, std::string>> openKeys;
    // How stand-ins that wait for a person answer (--answer NAME=CHOICE,
    // Answers.h), in order, over their defaults.
    std::vector<std::pair<std::string, std::string>> answers;
    // Unset: a window when DISPLAY or WAYLAND_DISPLAY is set, else headless.
    std::optional<bool> window;
    bool help = false;
    // Benchmarks: print "launched" once the root screen has appeared and
    // end (--time-launch); with --bare an empty application launches instead.
    bool timeLaunch = false;
    bool bare = false;
    // Benchmarks: after each command of the script, "timed line <n> <seconds>"
    // with the wall time it took (--time-lines).
    bool timeLines = false;
    // --screens-seen FILE: the class of every screen that appeared, once a
    // line, appended as it appears (the tours' coverage).
    std::filesystem::path screensSeen;
    // --service-control FD: the line on which `service stop` and `service
    // start` reach whoever runs the web service (ServiceControl.h); -1: none.
    int serviceControl = -1;
    // --time-zone NAME: the device's zone instead of the host's; --clock
    // YYYY-MM-DDTHH:MM: the app's clock starts at that wall time (in the
    // device's zone) and runs on in real time from there, as seconds since
    // 1970. A day's late hour or a trip's dates hold whatever day it is.
    std::string timeZone;
    std::optional<double> clock;
};

// Asks every session to finish (from any thread, also a signal's).
void requestStop();

// What a finger at `point` (screen coordinates) touches: the front-most
// shown window that takes a touch there, the view it hands the touch to and
// the point in that window; window and view null when nothing takes it, or
// when the keyboard lies there (drawn over every window below the status
// bar's level), which `keyboard` says.
struct Touchdown {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> view;
    ui::Point local;
    bool keyboard = false;
};
Touchdown touchdownAt(ui::Point point);
// Whether the touch counts as a tap on `view`, as a tap line counts it.
bool touchReaches(const Touchdown& touch, const std::shared_ptr<ui::View>& view);
// A view as `tree` prints it: class, path, label and text.
std::string describeView(const std::shared_ptr<ui::View>& view);
// Its path and the text it shows, as `tree` prints them.
std::string viewPath(const std::shared_ptr<ui::View>& view);
std::string shownText(const std::shared_ptr<ui::View>& view);
// A text as scripts write it: in double quotes, with \" and \\ (and \n).
std::string quotedText(const std::string& text);

// Errors name the option.
core::Result<Options> parseArguments(const std::vector<std::string>& arguments);
std::string usage();
// $XDG_DATA_HOME/roamlight/home, else ~/.local/share/roamlight/home.
std::filesystem::path defaultHome();

class Session {
public:
    explicit Session(Options options, std::ostream& out);
    ~Session();

    // The home, the log (stderr and <home>/Library/Logs/roamlight.log), the
    // device, the web API, the launch, the GPX replay and --open. Errors
    // (a GPX file that cannot be read, an unknown class) stop the run.
    core::Status start();

    // Runs one command; a target that is not there is an error naming it.
    // Quit sets finished().
    core::Status run(const Command& command);
    // Runs commands in order; the first error stops them.
    core::Status runAll(const std::vector<Command>& commands);
    // After quit, or once a stop was asked for (Ctrl-C, termination).
    bool finished() const;

    // The views on screen, windows back to front: path, class, frame in the
    // window, accessibility label and text.
    std::string tree() const;
    core::Status shot(const std::string& name) const;

    // The view `target` names (label, text or path): of the views on screen
    // that match, the front-most a finger reaches, else the front-most;
    // nullptr and a message when there is none.
    std::shared_ptr<ui::View> find(const std::string& target, bool isPath, std::string& problem) const;

    // Lets the main loop run until nothing moves (no animation, push,
    // presentation, request, page load or background work under way, and no
    // timer due within the fixed wait), at most for a transition's time.
    void settle();

    // The screen check: its findings and, at the end, its summary. A
    // failing finding fails the run.
    void checkScreen(const std::string& when, bool printAll);
    void endChecks();
    bool checkFailed() const;

    const Options& options() const { return options_; }

private:
    core::Status perform(const Command& command);
    // The view `target` names and where a finger at its centre lands; an
    // error naming what lies over it when the finger would not reach it.
    core::Status fingerOn(const std::string& target, bool isPath, const char* verb, std::shared_ptr<ui::View>& view,
                          Touchdown& touch) const;
    core::Status tap(const Command& command);
    // Gestures.cpp: what a finger does besides tapping and typing.
    core::Status fingerDown(const Command& command, const char* verb, Touchdown& touch) const;
    core::Status pressKey(const std::string& key);
    core::Status longPress(const Command& command);
    core::Status drag(const Command& command);
    core::Status pinch(const Command& command);
    // A swipe by a finger put down on the view or point the command names.
    core::Status swipeOn(const Command& command);
    core::Status tapInPage(const std::shared_ptr<ui::WebView>& web, const std::string& text);
    core::Status type(const std::string& text);
    core::Status clear();
    core::Status swipe(const Command& command);
    core::Status waitFor(const std::string& label, double timeoutSeconds);
    core::Status openScreen(const std::string& className);
    void removeLaunchCovers();
    core::Status openAddress(const std::string& address);
    void noteScreensSeen();
    // Lets the pages on screen finish loading (or fail), in real time.
    void letPagesLoad();

    Options options_;
    std::ostream& out_;
    bool finished_ = false;
    std::set<std::string> screenNames_, seen_;  // --screens-seen: every screen, those noted
    std::unique_ptr<ScreenCheck> check_;
    std::unique_ptr<CheckLog> checkLog_;
};

}  // namespace runner
