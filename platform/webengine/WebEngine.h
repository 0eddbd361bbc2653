#pragma once
// The web engine behind ui::WebView. It lives in a module of its own that is
// loaded on first need, so programs that never show a page neither link nor
// load the engine's libraries (loading them costs far more than starting a
// program). Only standard types cross this boundary; the module calls
// nothing of ours but the clients handed to it.
//
// Main thread only, except Engine::wake(). Every callback of a Page arrives
// from inside Engine::dispatch() or Engine::wait(); clients keep that short
// (they post to the main loop) so the engine is never re-entered.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace webengine {

// Changes whenever anything below changes shape.
inline constexpr int kInterfaceVersion = 3;
inline constexpr const char* kEntryPointName = "rl_webengine_entry";

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Which frame a navigation would replace. The engine tells it only once an
// answer arrives; navigations to pages are decided before that, so theirs is
// Unknown unless the view itself started them (loads, reloads, history). A
// server's redirect to an app scheme is refused before any answer: Unknown.
enum class Frame { Main, Inner, Unknown };

struct Navigation {
    // Pass to Page::decide(); 0 when there is nothing to decide (navigations
    // to the app's own schemes are never loaded).
    uint64_t id = 0;
    std::string url;  // as the engine has it, percent-encoded
    std::string mainDocumentUrl;
    NavigationType type = NavigationType::Other;
    Frame frame = Frame::Unknown;
    // "scheme://host[:port]" of the document that asked for it; empty when
    // no document did or the page withholds it.
    std::string documentOrigin;
};

enum class FailureKind { Cancelled, CannotConnect, TimedOut, NotLoadable, Other };

struct Failure {
    FailureKind kind = FailureKind::Other;
    std::string url;
    std::string message;
};

// Straight-alpha RGBA rows without padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Events of one page's main frame, each load ending in exactly one of
// finished or failed after its start (failed too when the page's process
// dies meanwhile).
class PageClient {
public:
    virtual void navigationRequested(const Navigation& navigation) = 0;
    virtual void loadStarted() = 0;
    virtual void loadFinished() = 0;
    virtual void loadFailed(const Failure& failure) = 0;

protected:
    ~PageClient() = default;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A cookie the app hands to its pages (Engine::setAppCookies). The engine
// keeps it for the session only.
struct AppCookie {
    std::string name;
    std::string value;
    // A host: the cookie goes to that host only; with a leading "." to the
    // domain and its subdomains. Cookies know no ports.
    std::string domain;
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;

    bool operator==(const AppCookie&) const = default;
};

// One offscreen page. Destroying it refuses its undecided navigations and
// drops the callbacks of its unfinished scripts and snapshots.
class Page {
public:
    virtual ~Page() = default;
    virtual void setSize(int width, int height) = 0;
    virtual void load(const std::string& url, const HeaderList& headers) = 0;
    // Answers a navigation (each id once; unknown ids are ignored).
    virtual void decide(uint64_t id, bool allow) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;  // from the server, never a cached copy
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // To the first page of the history; nothing when it is shown already.
    virtual void goToFirst() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual bool isLoading() const = 0;
    virtual std::string url() const = 0;
    virtual std::string userAgent() const = 0;
    virtual void setUserAgent(const std::string& agent) = 0;  // empty: the engine's own
    virtual void setOpaque(bool opaque) = 0;                   // false: no page background
    // The script's value as text when it is a string, number or boolean, ""
    // for any other value; nullopt when it threw or could not run.
    virtual void evaluate(const std::string& script, std::function<void(std::optional<std::string>)> done) = 0;
    // What the page shows at its size; empty pixels when it failed.
    virtual void snapshot(std::function<void(Pixels)> done) = 0;
};

class Engine {
public:
    // The engine's own user agent, known without starting it; empty when
    // the display cannot be opened.
    virtual std::string defaultUserAgent() = 0;
    // Opens the display (DISPLAY must name one) and makes the ephemeral
    // context: cookies, caches and storage live in memory only and end
    // with the process. Later calls answer the first call's outcome.
    virtual bool start(std::string& error) = 0;
    // Navigations to these schemes (lower case, no ":") reach the client
    // with their frame and are never loaded. May be called before start.
    // "*" stands for every scheme the engine does not load itself (http,
    // https, file, data, about, blob, javascript, ws, wss): each is taken
    // on the first navigation that asks for it.
    virtual void registerAppScheme(const std::string& scheme) = 0;
    // The languages pages are asked in, best first ("zh-CN", "en"): the
    // Accept-Language header and navigator.languages. May be called before start.
    virtual void setPreferredLanguages(const std::vector<std::string>& languages) = 0;
    // The cookies of the app among the store's: afterwards the store holds
    // exactly these of the app's, those of the last call missing from this
    // one (same name, domain and path) deleted, whatever value a page gave
    // them since. A page's own cookies of other names stay. Changes reach
    // the store in order, asynchronously: cookiesSettled() tells when a load
    // started now carries them. May be called before start.
    virtual void setAppCookies(const std::vector<AppCookie>& cookies) = 0;
    virtual bool cookiesSettled() const = 0;
    // After a successful start.
    virtual std::unique_ptr<Page> createPage(PageClient& client, int width, int height) = 0;

    // The engine's event loop: handle what is ready; block at most
    // `seconds` for more and handle it; end such a wait (any thread).
    virtual void dispatch() = 0;
    virtual void wait(double seconds) = 0;
    virtual void wake() = 0;

protected:
    ~Engine() = default;
};

// The module's only export: its engine when the interface versions agree.
using EntryPoint = Engine* (*)(int interfaceVersion);

}  // namespace webengine
