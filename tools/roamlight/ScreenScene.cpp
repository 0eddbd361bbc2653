#include "tools/roamlight/ScreenScene.h"

#include <algorithm>

#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace runner {

namespace {

// Far beyond any screen: the clip of what lies inside a scroll view.
const gfx::Rect kUnclipped(-1e7, -1e7, 2e7, 2e7);

bool drawsAtAll(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.01; }

bool fillsOpaquely(const std::optional<gfx::Color>& colour) { return colour && colour->a() >= 0.99; }

bool imageCoversItsView(const ui::ImageView& view) {
    auto image = view.displayedImage();
    auto mode = view.contentMode();
    return image && image->isOpaque() &&
           (mode == gfx::ContentMode::ScaleToFill || mode == gfx::ContentMode::ScaleAspectFill);
}

// What of the view an opaque drawing fills for certain (rounded corners leave theirs).
std::optional<gfx::Rect> opaqueArea(const ui::View& view, const SceneNode& node) {
    if (node.alpha < 0.99 || node.shown.isEmpty()) return std::nullopt;
    const auto layer = view.layer();
    bool opaque = fillsOpaquely(view.backgroundColor());
    if (!opaque && layer->contents && layer->contents->isOpaque())
        opaque = layer->contentsGravity == ui::ContentsGravity::Resize ||
                 layer->contentsGravity == ui::ContentsGravity::ResizeAspectFill;
    if (auto image = dynamic_cast<const ui::ImageView*>(&view); !opaque && image) opaque = imageCoversItsView(*image);
    if (!opaque) return std::nullopt;
    double r = std::max(0.0, view.cornerRadius()) * 0.3;
    return node.shown.inset({r, r, r, r});
}

gfx::Color over(const gfx::Color& top, const gfx::Color& under) {
    double a = std::clamp(top.a(), 0.0, 1.0);
    return gfx::Color::colorWithRed(top.r() * a + under.r() * (1 - a), top.g() * a + under.g() * (1 - a),
                                    top.b() * a + under.b() * (1 - a), 1);
}

}  // namespace

gfx::Point screenPointOf(const ui::View& view, gfx::Point point) {
    gfx::Point p = view.convertPointToView(point, nullptr);
    if (auto window = view.window()) p = gfx::Point{p.x + window->frame().x(), p.y + window->frame().y()};
    return p;
}

gfx::Rect screenRectOf(const ui::View& view, const gfx::Rect& rect) {
    gfx::Rect r = view.convertRectToView(rect.standardized(), nullptr);
    if (auto window = view.window()) r.origin = {r.origin.x + window->frame().x(), r.origin.y + window->frame().y()};
    return r;
}

Scene Scene::capture() { return of(ui::Application::sharedApplication()->windows()); }

Scene Scene::of(const std::vector<std::shared_ptr<ui::Window>>& windows) {
    Scene scene;
    scene.screen_ = ui::Screen::mainScreen().bounds();
    auto& keyboard = ui::Keyboard::shared();
    bool keyboardAdded = !keyboard.isVisible();
    if (keyboard.isVisible()) scene.keyboard_ = keyboard.frame();
    for (const auto& window : windows) {
        if (!window || !window->isVisible() || !drawsAtAll(*window)) continue;
        // The system draws the keyboard under the status bar's level.
        if (!keyboardAdded && window->windowLevel >= ui::WindowLevelStatusBar) {
            scene.covers_.push_back({keyboard.frame(), static_cast<int>(scene.nodes_.size())});
            keyboardAdded = true;
        }
        gfx::Rect clip = window->frame().intersection(scene.screen_);
        scene.add(window, window, -1, clip, clip);
    }
    if (!keyboardAdded) scene.covers_.push_back({keyboard.frame(), static_cast<int>(scene.nodes_.size())});
    return scene;
}

void Scene::add(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::Window>& window, int parent,
                const gfx::Rect& clip, const gfx::Rect& fixedClip) {
    if (!drawsAtAll(*view)) return;
    const int index = static_cast<int>(nodes_.size());
    SceneNode node;
    node.view = view;
    node.window = window;
    node.parent = parent;
    node.rect = parent < 0 ? window->frame() : screenRectOf(*view, view->bounds());
    node.shown = node.rect.intersection(clip);
    node.fixedShown = node.rect.intersection(fixedClip);
    node.alpha = view->alpha() * (parent < 0 ? 1.0 : nodes_[static_cast<size_t>(parent)].alpha);
    node.interactive =
        view->userInteractionEnabled && (parent < 0 || nodes_[static_cast<size_t>(parent)].interactive);
    if (parent >= 0) {
        const auto& up = nodes_[static_cast<size_t>(parent)];
        node.scroller = dynamic_cast<const ui::ScrollView*>(up.view.get()) ? parent : up.scroller;
    }
    nodes_.push_back(node);
    if (auto area = opaqueArea(*view, node)) covers_.push_back({*area, index});

    // Negative sizes draw nothing, subviews included.
    const bool drawn = !(view->bounds().width() < 0) && !(view->bounds().height() < 0);
    if (drawn) {
        const bool scrolls = dynamic_cast<const ui::ScrollView*>(view.get()) != nullptr;
        const bool clips = scrolls || view->clipsToBounds() || parent < 0;
        gfx::Rect inner = clips ? clip.intersection(node.rect) : clip;
        gfx::Rect fixedInner = scrolls ? kUnclipped : clips ? fixedClip.intersection(node.rect) : fixedClip;
        auto subviews = view->subviews();
        std::stable_sort(subviews.begin(), subviews.end(),
                         [](const auto& a, const auto& b) { return a->layer()->zPosition < b->layer()->zPosition; });
        for (const auto& sub : subviews) add(sub, window, index, inner, fixedInner);
    }
    nodes_[static_cast<size_t>(index)].end = static_cast<int>(nodes_.size());
}

int Scene::indexOf(const ui::View* view) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].view.get() == view) return static_cast<int>(i);
    return -1;
}

bool Scene::isWithin(int node, int ancestor) const {
    if (node < 0 || ancestor < 0) return false;
    return node >= ancestor && node < nodes_[static_cast<size_t>(ancestor)].end;
}

bool Scene::coveredFor(int index) const {
    const auto& node = nodes_[static_cast<size_t>(index)];
    gfx::Rect area = node.shown.isEmpty() ? node.rect.standardized().intersection(screen_) : node.shown;
    if (area.isEmpty()) return false;
    // A hair's breadth of it peeking out does not count.
    gfx::Rect core = area.inset({0.5, 0.5, 0.5, 0.5});
    if (core.isEmpty()) core = area;
    for (const auto& cover : covers_) {
        if (cover.order < node.end) continue;
        if (cover.rect.intersection(core) == core) return true;
    }
    return false;
}

bool Scene::backedBetween(int lower, int upper, const gfx::Rect& area) const {
    const int after = nodes_[static_cast<size_t>(lower)].end;
    for (const auto& cover : covers_) {
        if (cover.order < after || cover.order > upper) continue;
        if (cover.rect.intersection(area) == area) return true;
    }
    // A box of its own under the upper text (a toast's, a hint's bubble)
    // keeps it readable even where it lets the lower one through a little.
    for (int k = after; k <= upper && k < static_cast<int>(nodes_.size()); ++k) {
        const auto& node = nodes_[static_cast<size_t>(k)];
        if (node.shown.intersection(area) != area) continue;
        const auto fill = fillOf(k);
        if ((fill && fill->a() >= kBackingOpacity) || drawsPicture(k)) return true;
    }
    return false;
}

std::optional<gfx::Color> Scene::fillOf(int index) const {
    const auto& node = nodes_[static_cast<size_t>(index)];
    const ui::View& view = *node.view;
    std::optional<gfx::Color> fill;
    auto add = [&](gfx::Color colour) {
        colour = colour.withAlpha(colour.a() * node.alpha);
        if (colour.a() <= 0.01) return;
        fill = fill ? over(colour, *fill).withAlpha(1 - (1 - colour.a()) * (1 - fill->a())) : colour;
    };
    if (auto bg = view.backgroundColor()) add(*bg);
    // Bars draw their own look over their background.
    if (auto bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
        bool plain = bar->barStyle == ui::BarStyle::Default;
        add(bar->barTintColor ? *bar->barTintColor
                              : gfx::Color::colorWithWhite(plain ? 0.97 : 0.1, bar->translucent ? (plain ? 0.94 : 0.9) : 1));
    } else if (auto tabs = dynamic_cast<const ui::TabBar*>(&view)) {
        add(tabs->barTintColor ? *tabs->barTintColor : gfx::Color::colorWithWhite(0.97, tabs->translucent ? 0.94 : 1));
    }
    return fill;
}

bool Scene::drawsPicture(int index) const {
    const ui::View& view = *nodes_[static_cast<size_t>(index)].view;
    const auto layer = view.layer();
    if (layer->contents) return true;
    for (const auto& sub : layer->sublayers())
        if (!sub->hidden && sub->opacity > 0.01) return true;
    if (auto image = dynamic_cast<const ui::ImageView*>(&view)) return image->displayedImage() != nullptr;
    if (auto button = dynamic_cast<const ui::Button*>(&view)) return button->currentBackgroundImage() != nullptr;
    if (auto chrome = dynamic_cast<const ui::ChromeButton*>(&view)) return chrome->backgroundImage != nullptr;
    if (auto bar = dynamic_cast<const ui::NavigationBar*>(&view)) return bar->backgroundImage() != nullptr;
    if (auto tabs = dynamic_cast<const ui::TabBar*>(&view)) return tabs->backgroundImage != nullptr;
    // Toolbars, pages and maps draw what a colour cannot tell.
    if (dynamic_cast<const ui::Toolbar*>(&view) || dynamic_cast<const ui::WebView*>(&view)) return true;
    return false;
}

Backdrop Scene::backdropAt(int index, gfx::Point point, bool ownBackground) const {
    std::vector<gfx::Color> layers;  // top first
    bool opaque = false;
    for (int j = ownBackground ? index : index - 1; j >= 0 && !opaque; --j) {
        const auto& node = nodes_[static_cast<size_t>(j)];
        if (!node.shown.contains(point)) continue;
        // Its own content lies over the node's backdrop, not under it.
        if (j != index && drawsPicture(j)) return {Backdrop::Kind::Picture, {}};
        if (auto fill = fillOf(j)) {
            layers.push_back(*fill);
            opaque = fill->a() >= 0.99;
        }
    }
    // Under every window the screen is black.
    gfx::Color colour = gfx::Color::black();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) colour = over(*it, colour);
    return {Backdrop::Kind::Colour, colour};
}

}  // namespace runner
