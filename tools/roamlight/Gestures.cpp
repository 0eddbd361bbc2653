// The runner's gestures besides taps and typing: the keyboard's Return key,
// a long press, a drag and a pinch, each through hit testing and the
// gesture recognisers as a finger's would go (see Script.h for the lines).
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Format.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/MapView.h"
#include "platform/geo/TileMapView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"

namespace runner {

namespace {

constexpr const char* kGestureDomain = "runner";
// Held past a long press recogniser's half second.
constexpr double kLongPressSeconds = 0.8;
// A drag rests this long before it moves, so what a long press picks up goes along.
constexpr double kDragHoldSeconds = 0.7;
constexpr double kDragSeconds = 0.5;
constexpr int kDragSteps = 10;
// A swipe on a view: a short quick stroke, as across a list row.
constexpr double kSwipeDistance = 120;

core::Error gestureError(int code, const std::string& message) { return core::Error(kGestureDomain, code, message); }

// A point of the view in screen coordinates.
ui::Point screenCentre(const std::shared_ptr<ui::View>& view) {
    ui::Rect b = view->bounds();
    ui::Point p = view->convertPointToView(ui::Point(b.midX(), b.midY()), nullptr);
    if (auto window = view->window()) p = ui::Point(p.x + window->frame().x(), p.y + window->frame().y());
    return p;
}

std::optional<ui::Point> parsePoint(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    return ui::Point(std::strtod(text.substr(0, comma).c_str(), nullptr),
                     std::strtod(text.substr(comma + 1).c_str(), nullptr));
}

std::string pointText(ui::Point p) { return core::format("%g,%g", p.x, p.y); }

// The zoom a pinch changes, as a number that grows as the view zooms in: a
// map's zoom level (the world 256 points wide at 0), a scroll view's scale.
std::optional<double> zoomOf(const std::shared_ptr<ui::View>& view) {
    if (auto tiles = std::dynamic_pointer_cast<geo::TileMapView>(view)) return tiles->zoom();
    if (auto map = std::dynamic_pointer_cast<geo::MapView>(view)) {
        const double shown = map->visibleMapRect().size.width;
        if (!(shown > 0)) return std::nullopt;
        return std::log2(geo::kMapWorldSize / shown * map->bounds().width() / 256);
    }
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view)) return scroll->zoomScale();
    return std::nullopt;
}

// The view a pinch at the touch zooms: the nearest holding a pinch recogniser.
std::shared_ptr<ui::View> pinchableAt(const Touchdown& touch) {
    for (auto v = touch.view; v; v = v->superview()) {
        if (!v->userInteractionEnabled) continue;
        for (const auto& base : v->gestureRecognizers()) {
            auto pinch = std::dynamic_pointer_cast<ui::PinchGestureRecognizer>(base);
            if (pinch && pinch->enabled) return v;
        }
    }
    return nullptr;
}

}  // namespace

core::Status Session::pressKey(const std::string& key) {
    auto responder = ui::Responder::currentFirstResponder();
    auto field = std::dynamic_pointer_cast<ui::TextField>(responder);
    auto text = std::dynamic_pointer_cast<ui::TextView>(responder);
    if (!field && !text) return gestureError(8, "key " + key + ": nothing on screen has the keyboard (tap a field first)");
    if (key == "return" && field && field->enablesReturnKeyAutomatically && field->text().empty())
        // The keyboard greys its Return key out while such a field is empty.
        return gestureError(8, "key return: the Return key is off while " + describeView(field) + " is empty");
    out_ << "key " << key << ": " << describeView(field ? std::static_pointer_cast<ui::View>(field) : text)
         << " took it\n"
         << std::flush;
    if (key == "return") {
        // In a text view the key types a new line (a delegate may send on it).
        if (field)
            (void)field->pressReturn();
        else
            (void)text->insertText("\n");
    } else if (key == "delete") {
        (void)(field ? field->deleteBackward() : text->deleteBackward());
    } else if (field) {
        if (key == "home") field->moveCaretToStart();
        if (key == "end") field->moveCaretToEnd();
        if (key == "left") field->moveCaretBackward();
        if (key == "right") field->moveCaretForward();
    } else {
        // A text view's caret: its text's start or end, a character either way.
        const std::string& all = text->text();
        auto stops = ui::caretStops(all);
        const size_t at = text->selectedRange.location;
        size_t to = at;
        if (key == "home") to = 0;
        if (key == "end") to = stops.back();
        if (key == "left" && at > 0) to = *std::prev(std::lower_bound(stops.begin(), stops.end(), at));
        if (key == "right") {
            auto next = std::upper_bound(stops.begin(), stops.end(), at);
            if (next != stops.end()) to = *next;
        }
        text->setSelectedRange({to, 0});
    }
    settle();
    return {};
}

// Where a finger comes down: at a point, or on the view named as a tap would.
core::Status Session::fingerDown(const Command& command, const char* verb, Touchdown& touch) const {
    if (!command.isPoint) {
        std::shared_ptr<ui::View> view;
        return fingerOn(command.argument, command.isPath, verb, view, touch);
    }
    touch = touchdownAt(*parsePoint(command.argument));
    if (touch.keyboard)
        return gestureError(
            7, core::format("%@ %@ refused: the keyboard lies there (end the typing first)", verb, command.argument));
    if (!touch.view)
        return gestureError(7, core::format("%@ %@: nothing on screen takes a touch there", verb, command.argument));
    return {};
}

core::Status Session::longPress(const Command& command) {
    Touchdown touch;
    if (auto status = fingerDown(command, "longpress", touch); !status) return status;
    out_ << "longpress " << (command.isPath || command.isPoint ? command.argument : quotedText(command.argument))
         << ": " << describeView(touch.view) << " took it\n"
         << std::flush;
    (void)ui::sim::longPress(touch.window, kLongPressSeconds, touch.local);
    settle();
    return {};
}

core::Status Session::drag(const Command& command) {
    const std::string from = command.isPath || command.isPoint ? command.argument : quotedText(command.argument);
    const std::string to = command.toIsPath || command.toIsPoint ? command.to : quotedText(command.to);
    Touchdown touch;
    if (auto status = fingerDown(command, "drag", touch); !status) return status;
    ui::Point end;
    if (command.toIsPoint) {
        end = *parsePoint(command.to);
    } else {
        std::string problem;
        auto target = find(command.to, command.toIsPath, problem);
        if (!target) return gestureError(7, "drag to " + to + ": " + problem);
        end = screenCentre(target);
    }
    // The finger stays on the window it came down on, wherever it moves.
    const ui::Point local(end.x - touch.window->frame().x(), end.y - touch.window->frame().y());
    out_ << "drag " << from << " to " << to << ": " << describeView(touch.view) << " took it, lifted at "
         << pointText(end) << "\n"
         << std::flush;
    (void)ui::sim::drag(touch.window, touch.local, local, kDragHoldSeconds, kDragSeconds, kDragSteps);
    settle();
    return {};
}

core::Status Session::swipeOn(const Command& command) {
    const std::string verb = "swipe " + command.direction;
    Touchdown touch;
    if (auto status = fingerDown(command, verb.c_str(), touch); !status) return status;
    const bool horizontal = command.direction == "left" || command.direction == "right";
    const unsigned direction = command.direction == "left"    ? ui::SwipeDirectionLeft
                               : command.direction == "right" ? ui::SwipeDirectionRight
                               : command.direction == "up"    ? ui::SwipeDirectionUp
                                                              : ui::SwipeDirectionDown;
    const double sign = command.direction == "left" || command.direction == "up" ? -1 : 1;
    // The stroke starts where the finger came down: its middle lies half its length on.
    const ui::Point middle(touch.local.x + (horizontal ? sign * kSwipeDistance / 2 : 0),
                           touch.local.y + (horizontal ? 0 : sign * kSwipeDistance / 2));
    out_ << verb << " " << (command.isPath || command.isPoint ? command.argument : quotedText(command.argument))
         << ": " << describeView(touch.view) << " took it\n"
         << std::flush;
    (void)ui::sim::swipe(touch.window, direction, kSwipeDistance, middle);
    settle();
    return {};
}

core::Status Session::pinch(const Command& command) {
    const char* way = command.scale > 1 ? "pinch out" : "pinch in";
    Touchdown touch;
    if (command.argument.empty()) {
        const ui::Rect screen = ui::Screen::mainScreen().bounds();
        touch = touchdownAt(ui::Point(screen.midX(), screen.midY()));
        if (touch.keyboard)
            return gestureError(7, std::string(way) + " refused: the keyboard lies at the screen's centre");
        if (!touch.view) return gestureError(7, std::string(way) + ": nothing takes a touch at the screen's centre");
    } else if (auto status = fingerDown(command, way, touch); !status) {
        return status;
    }
    auto zooming = pinchableAt(touch);
    if (!zooming)
        return gestureError(7, core::format("%@: nothing there zooms (%@ lies there)", way, describeView(touch.view)));
    const auto before = zoomOf(zooming);
    out_ << way << ": " << describeView(zooming) << " took it";
    (void)ui::sim::pinch(touch.window, command.scale, 0.3, 6, touch.local);
    settle();
    if (const auto after = zoomOf(zooming); before && after)
        out_ << core::format(", zoom %.2f -> %.2f", *before, *after);
    out_ << "\n" << std::flush;
    return {};
}

}  // namespace runner
