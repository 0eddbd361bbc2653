/*
 * Shows the app's screen in an SDL window and turns mouse and keyboard input into touches and text
 * edits. Each pass of the loop in runWindow drains SDL's queue, gives the main run loop a turn,
 * then redraws if something may have changed. A left-button press becomes a Finger that lives
 * until release and keeps the window and scroll view it began on. Keys edit the first responder
 * when it is a text field or text view; otherwise a few of them act as runner commands.
 */
#include "tools/roamlight/SdlFrontend.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"

namespace runner {

namespace {

// The screen is redrawn after this long even with no input and no run loop work, so a change that
// neither announces still shows.
constexpr double kRedrawSeconds = 0.25;
// A press that moves less than this many points is a tap.
constexpr double kTapSlop = 6;

// Climbs from the hit view through its superviews, so the innermost scroll view with scrolling
// enabled wins and a disabled one gives way to one around it. Null when none is found.
std::shared_ptr<ui::ScrollView> scrollViewUnder(const std::shared_ptr<ui::Window>& window, ui::Point local) {
    for (auto v = window->hitTest(local, nullptr); v; v = v->superview())
        if (auto s = std::dynamic_pointer_cast<ui::ScrollView>(v); s && s->scrollEnabled) return s;
    return nullptr;
}

// One finger, from press to release.
struct Finger {
    // Fixed at the press: moves and the release go here even if the pointer has since passed over
    // another window.
    std::shared_ptr<ui::Window> window;
    // Null when nothing under the press scrolls; a drag then only sends touches.
    std::shared_ptr<ui::ScrollView> scroll;
    ui::Point start;  // window coordinates
    ui::Point last;
    double startTime = 0;
    // Set once the slop is passed and not cleared before release, so a finger that returns to its
    // start still counts as a drag.
    bool moved = false;
};

ui::Touch touchAt(ui::TouchPhase phase, ui::Point p, ui::Point previous) {
    ui::Touch t;
    t.phase = phase;
    t.windowLocation = p;
    t.previousWindowLocation = previous;
    t.timestamp = core::RunLoop::main().now();
    return t;
}

void send(const std::shared_ptr<ui::Window>& window, ui::Touch touch) {
    ui::Event e;
    e.timestamp = touch.timestamp;
    e.touches = {touch};
    window->sendEvent(e);
}

void typeText(const std::string& text) {
    auto responder = ui::Responder::currentFirstResponder();
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(responder))
        (void)field->insertText(text);
    else if (auto view = std::dynamic_pointer_cast<ui::TextView>(responder))
        (void)view->insertText(text);
}

// Return submits a field but puts a newline into a text view. The caret keys work on fields only;
// other keys do nothing.
void typeKey(SDL_Keycode key) {
    auto responder = ui::Responder::currentFirstResponder();
    auto field = std::dynamic_pointer_cast<ui::TextField>(responder);
    auto view = std::dynamic_pointer_cast<ui::TextView>(responder);
    if (key == SDLK_BACKSPACE) {
        if (field)
            (void)field->deleteBackward();
        else if (view)
            (void)view->deleteBackward();
    } else if (key == SDLK_RETURN) {
        if (field)
            (void)field->pressReturn();
        else if (view)
            (void)view->insertText("\n");
    } else if (field && key == SDLK_HOME) {
        field->moveCaretToStart();
    } else if (field && key == SDLK_END) {
        field->moveCaretToEnd();
    } else if (field && key == SDLK_LEFT) {
        field->moveCaretBackward();
    } else if (field && key == SDLK_RIGHT) {
        field->moveCaretForward();
    }
}

bool typing() {
    auto responder = ui::Responder::currentFirstResponder();
    return std::dynamic_pointer_cast<ui::TextField>(responder) || std::dynamic_pointer_cast<ui::TextView>(responder);
}

Command quitCommand() {
    Command quit;
    quit.kind = Command::Kind::Quit;
    return quit;
}

}  // namespace

core::Status runWindow(Session& session) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return core::Error("runner", 10, std::string("no window: ") + SDL_GetError());
    ui::Rect screen = ui::Screen::mainScreen().bounds();
    // Stays 1 when the display mode cannot be read or no size fits. A 375 x 667 screen on a 1440 x
    // 900 display may take up 1296 x 810: 2x needs a height of 1334 and 1.5x about 1000, so 1x is
    // chosen.
    double scale = 1;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        for (double s : {2.0, 1.5, 1.0}) {
            if (screen.height() * s <= mode.h * 0.9 && screen.width() * s <= mode.w * 0.9) {
                scale = s;
                break;
            }
        }
    }
    int w = static_cast<int>(std::lround(screen.width() * scale)),
        h = static_cast<int>(std::lround(screen.height() * scale));
    SDL_Window* window = SDL_CreateWindow("Roamlight", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!window) {
        // Copied before the cleanup, since later SDL calls may replace the message.
        std::string problem = SDL_GetError();
        SDL_Quit();
        return core::Error("runner", 10, "no window: " + problem);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    // On a little-endian machine this format lies in memory as R, G, B, A bytes, four to a pixel,
    // which the upload below relies on.
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    if (!texture) {
        std::string problem = SDL_GetError();
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return core::Error("runner", 10, "no window: " + problem);
    }
    SDL_StartTextInput();

    auto& loop = core::RunLoop::main();
    auto app = ui::Application::sharedApplication();
    std::unique_ptr<Finger> finger;
    // True at first, so the first pass draws without waiting for input.
    bool dirty = true;
    auto lastDraw = std::chrono::steady_clock::now();
    // Mouse positions come in window pixels: at 1.5x, pixel (300, 150) is point (200, 100).
    auto toPoints = [scale](int x, int y) { return ui::Point(x / scale, y / scale); };

    while (!session.finished()) {
        SDL_Event event;
        // Sleeps up to 15 ms when idle, so the loop neither spins nor keeps the app's own work
        // waiting long; input wakes it sooner.
        bool any = SDL_WaitEventTimeout(&event, 15) == 1;
        // The whole queue is handled before drawing, so a burst of mouse moves costs one redraw.
        while (any) {
            dirty = true;
            switch (event.type) {
            case SDL_QUIT:
                session.run(quitCommand()).ignore();  // quitting cannot fail
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    ui::Point p = toPoints(event.button.x, event.button.y);
                    // A press that finds no window makes no finger, and the moves and release
                    // after it are ignored.
                    if (auto target = touchdownAt(p).window) {
                        finger = std::make_unique<Finger>();
                        finger->window = target;
                        finger->start = finger->last = target->convertPointFromView(p, nullptr);
                        // Looked up before Began is sent, because handling the touch may change
                        // the views under it.
                        finger->scroll = scrollViewUnder(target, finger->start);
                        finger->startTime = loop.now();
                        send(target, touchAt(ui::TouchPhase::Began, finger->start, finger->start));
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                if (finger) {
                    ui::Point p =
                        finger->window->convertPointFromView(toPoints(event.motion.x, event.motion.y), nullptr);
                    // Measured from the start, not the last position: 3 across and 4 down is 5
                    // points and still a tap, 6 and 4 is about 7.2 and a drag.
                    if (std::hypot(p.x - finger->start.x, p.y - finger->start.y) > kTapSlop) finger->moved = true;
                    if (finger->moved && finger->scroll) {
                        // The content follows the finger.
                        ui::Point o = finger->scroll->contentOffset();
                        // The offset runs against the finger: moving from y 200 to 190 adds 10 to
                        // it, within the clamped range. Only the step since the last move counts,
                        // so the distance covered inside the slop is not made up.
                        finger->scroll->setContentOffset(finger->scroll->clampedOffset(
                            ui::Point(o.x - (p.x - finger->last.x), o.y - (p.y - finger->last.y))));
                    }
                    send(finger->window, touchAt(ui::TouchPhase::Moved, p, finger->last));
                    // Updated after sending, as the touch reports the old value as its previous
                    // location.
                    finger->last = p;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (finger && event.button.button == SDL_BUTTON_LEFT) {
                    ui::Point p =
                        finger->window->convertPointFromView(toPoints(event.button.x, event.button.y), nullptr);
                    if (finger->moved && finger->scroll) {
                        // Let go: the scroll view settles (and pages) as after a drag.
                        double seconds = std::max(0.05, loop.now() - finger->startTime);
                        // The average over the whole press: 100 points in 0.5 s gives 200 points a
                        // second. The floor of 0.05 s avoids a division by zero and keeps a very
                        // short flick from giving a huge speed.
                        ui::Point velocity((p.x - finger->start.x) / seconds, (p.y - finger->start.y) / seconds);
                        // The distance is zero because the content has already followed the
                        // finger; only the speed is handed on.
                        finger->scroll->drag(ui::Point(0, 0), velocity);
                    }
                    send(finger->window, touchAt(ui::TouchPhase::Ended, p, finger->last));
                    finger.reset();
                }
                break;
            case SDL_TEXTINPUT:
                // Letters are commands only while no field or text view has the keyboard, so a "q"
                // in a search is just text.
                if (typing())
                    typeText(event.text.text);
                else if (event.text.text[0] == 't' || event.text.text[0] == 'T')
                    std::cout << session.tree() << std::flush;
                else if (event.text.text[0] == 'q' || event.text.text[0] == 'Q')
                    session.run(quitCommand()).ignore();  // quitting cannot fail
                break;
            case SDL_KEYDOWN:
                // While typing, Escape reaches typeKey, which ignores it, so it does not quit.
                if (typing())
                    typeKey(event.key.keysym.sym);
                else if (event.key.keysym.sym == SDLK_ESCAPE)
                    session.run(quitCommand()).ignore();
                break;
            default:
                break;
            }
            any = SDL_PollEvent(&event) == 1;
        }
        if (loop.runOnce()) dirty = true;
        auto now = std::chrono::steady_clock::now();
        if (dirty || std::chrono::duration<double>(now - lastDraw).count() > kRedrawSeconds) {
            gfx::Image image = app->renderScreen(scale);
            // The upload reads h rows of w * 4 bytes, so an image of another size must not reach
            // it.
            if (!image.empty() && image.pixelWidth() == w && image.pixelHeight() == h) {
                SDL_UpdateTexture(texture, nullptr, image.rgba().data(), w * 4);
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
            }
            // Reset even when the image was skipped, so an unusable one is not rendered again on
            // every pass.
            lastDraw = now;
            dirty = false;
        }
    }
    SDL_StopTextInput();
    // Undone in reverse order of creation: the texture belongs to the renderer, and the renderer
    // to the window.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return {};
}

}  // namespace runner
