/*
 * Flattens the shown windows into one list of nodes in drawing order, then answers from it what
 * covers a view and what colour lies behind it. The recursive add appends a view before its
 * subviews, so a subtree is the index range from a node up to its end. Opaque areas go into
 * covers_ with the index at which they are drawn, and the covering questions compare that index
 * with a node's end. The backdrop question walks the nodes backwards and blends their fills until
 * one is opaque. Indices belong to the Scene that gave them.
 */
#include "tools/roamlight/ScreenScene.h"

#include <algorithm>

#include "platform/core/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayerGravity.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StatusBarClock.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace runner {

namespace {

// Far beyond any screen: the clip of what lies inside a scroll view.
const gfx::Rect kUnclipped(-1e7, -1e7, 2e7, 2e7);

// Looks at the view's own alpha, not the product with its ancestors'. The subtree of a view that
// fails is left out too, because add returns before it reaches the subviews.
bool drawsAtAll(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.01; }

// The clock the status bar draws over the screen, as a text of it.
class StatusBarClock : public ui::ChromeLabel {
public:
    std::string className() const override { return "StatusBarClock"; }
};

// A picture's channels that differ by less than this are one colour.
constexpr double kOneColour = 0.1;


// How far a bar just under the status bar reaches up behind it (as the bar draws itself).
double barReachUp(const ui::View& view) {
    if (!dynamic_cast<const ui::NavigationBar*>(&view) || ui::Application::sharedApplication()->isStatusBarHidden() ||
        core::Device::compareSystemVersion("7.0") < 0)
        return 0;
    auto window = view.window();
    if (!window) return 0;
    // A bar whose top is at y 20 in its window gives 20 and is drawn from 0. One at 0 already
    // touches the top and one at 64 is too far down, so both give 0.
    const double y = view.convertPointToView({0, 0}, window).y;
    return y > 0 && y <= 20.5 ? y : 0;
}

bool fillsOpaquely(const std::optional<gfx::Color>& colour) { return colour && colour->a() >= 0.99; }

// An opaque image hides what is behind the view just in the modes that fill the bounds; in a
// fitting or centred mode the margins would let it through.
bool imageCoversItsView(const ui::ImageView& view) {
    auto image = view.displayedImage();
    auto mode = view.contentMode();
    return image && image->isOpaque() &&
           (mode == gfx::ContentMode::ScaleToFill || mode == gfx::ContentMode::ScaleAspectFill);
}

// What of the view an opaque drawing fills for certain (rounded corners leave theirs).
std::optional<gfx::Rect> opaqueArea(const ui::View& view, const SceneNode& node) {
    // The node's alpha includes its ancestors', so a solid background inside a half transparent
    // parent covers nothing.
    if (node.alpha < 0.99 || node.shown.isEmpty()) return std::nullopt;
    const auto layer = view.layer();
    bool opaque = fillsOpaquely(view.backgroundColor());
    if (!opaque && layer->contents && layer->contents->isOpaque())
        opaque = layer->contentsGravity == ui::ContentsGravity::Resize ||
                 layer->contentsGravity == ui::ContentsGravity::ResizeAspectFill;
    if (auto image = dynamic_cast<const ui::ImageView*>(&view); !opaque && image) opaque = imageCoversItsView(*image);
    // A background image decides before the tint: a bar with a see-through image is not opaque,
    // however solid its tint. Without an image the tint's alpha decides, and without a tint the
    // translucent flag.
    if (auto bar = dynamic_cast<const ui::NavigationBar*>(&view); !opaque && bar)
        opaque = bar->backgroundImage() ? bar->backgroundImage()->isOpaque()
                                        : (bar->barTintColor ? bar->barTintColor->a() >= 0.99 : !bar->translucent);
    if (!opaque) return std::nullopt;
    // The arc of a corner of radius r comes within about 0.293 r of both edges on its diagonal, so
    // an inset of 0.3 r stays inside the curve: a radius of 10 takes 3 points off each side. It
    // starts from drawn, not shown, so a bar also covers the strip behind the status bar.
    double r = std::max(0.0, view.cornerRadius()) * 0.3;
    return node.drawn.inset({r, r, r, r});
}

// The lower colour counts as opaque and the result has alpha 1: white at 0.25 over black gives a
// solid grey of 0.25. A caller that needs a translucent result sets the alpha afterwards, as
// fillOf does.
gfx::Color over(const gfx::Color& top, const gfx::Color& under) {
    double a = std::clamp(top.a(), 0.0, 1.0);
    return gfx::Color::colorWithRed(top.r() * a + under.r() * (1 - a), top.g() * a + under.g() * (1 - a),
                                    top.b() * a + under.b() * (1 - a), 1);
}

}  // namespace

// The conversion ends in window coordinates, so the window's origin is added: (10, 5) in a window
// placed at y 100 becomes (10, 105). A view without a window gets no offset.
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

// Example: a picture 30 long with caps of 10 drawn 100 long has a middle of 80, so t = 50 falls at
// 10 + 40 * 10 / 80 = 15.
double sourceAlong(double t, double d, double w, double a, double b) {
    if (d <= 0) return 0;
    if (a <= 0 && b <= 0) return t * w / d;
    // Caps longer than the picture are cut so that together they do not exceed w; otherwise the
    // middle part w - a - b would turn negative.
    a = std::min(a, w);
    b = std::min(b, w - a);
    double da = a, db = b;
    // Too short for both caps, the drawn length is shared in proportion. With caps of 10 and 10
    // drawn 10 long each gets 5, and t = 2 falls at 2 * 10 / 5 = 4.
    if (a + b > d) da = a * d / (a + b), db = d - da;
    if (t < da) return da > 0 ? t * a / da : 0;
    if (t >= d - db) return w - b + (db > 0 ? (t - (d - db)) * b / db : 0);
    const double middle = d - da - db;
    return a + (middle > 0 ? (t - da) * (w - a - b) / middle : 0);
}

Scene Scene::capture() { return of(ui::Application::sharedApplication()->windows()); }

Scene Scene::of(const std::vector<std::shared_ptr<ui::Window>>& windows) {
    Scene scene;
    scene.screen_ = ui::Screen::mainScreen().bounds();
    auto& keyboard = ui::Keyboard::shared();
    // Starts true while the keyboard is down, so neither the loop nor the line after it adds a
    // cover for it.
    bool keyboardAdded = !keyboard.isVisible();
    bool clockAdded = false;
    if (keyboard.isVisible()) scene.keyboard_ = keyboard.frame();
    // Relies on the windows coming back to front: the first shown one at the status bar's level or
    // above settles where the keyboard and the clock go in the order.
    for (const auto& window : windows) {
        if (!window || !window->isVisible() || !drawsAtAll(*window)) continue;
        // The system draws the keyboard under the status bar's level.
        if (!keyboardAdded && window->windowLevel >= ui::WindowLevelStatusBar) {
            // The order is the number of nodes so far, so the keyboard covers the nodes already
            // listed and none that are added later.
            scene.covers_.push_back({keyboard.frame(), static_cast<int>(scene.nodes_.size())});
            keyboardAdded = true;
        }
        if (!clockAdded && window->windowLevel >= ui::WindowLevelStatusBar) {
            scene.addClock();
            clockAdded = true;
        }
        gfx::Rect clip = window->frame().intersection(scene.screen_);
        scene.add(window, window, -1, clip, clip);
    }
    // No window reached the status bar's level, so the keyboard and then the clock come after all
    // the windows.
    if (!keyboardAdded) scene.covers_.push_back({keyboard.frame(), static_cast<int>(scene.nodes_.size())});
    if (!clockAdded) scene.addClock();
    return scene;
}

void Scene::addClock() {
    auto clock = ui::statusBarClockOf(*ui::Application::sharedApplication());
    // Without a clock, clock_ stays -1 and the status bar's strip stays empty.
    if (!clock) return;
    // A layer of its own over the screen that takes no touches.
    auto layer = ui::Window::create(screen_);
    // With no background the layer adds no cover; a solid one would make the whole screen beneath
    // count as covered.
    layer->setBackgroundColor(std::nullopt);
    layer->userInteractionEnabled = false;
    layer->setHidden(false);
    auto text = std::make_shared<StatusBarClock>();
    text->text = clock->text;
    text->font = clock->font;
    text->textColor = clock->color;
    text->setFrame(clock->rect);
    text->userInteractionEnabled = false;
    layer->addSubview(text);
    // The nodes keep shared pointers to the layer and its text, so both live as long as the scene
    // does. indexOf can find the text just after this call.
    add(layer, layer, -1, screen_, screen_);
    clock_ = indexOf(text.get());
    statusBar_ = ui::Application::sharedApplication()->statusBarFrame().intersection(screen_);
}

// A parent is appended before its subviews, so its alpha, touch state and scroll view can be read
// from nodes_ by index. The two clips narrow together on the way down until a scroll view, where
// fixedClip starts afresh.
void Scene::add(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::Window>& window, int parent,
                const gfx::Rect& clip, const gfx::Rect& fixedClip) {
    if (!drawsAtAll(*view)) return;
    const int index = static_cast<int>(nodes_.size());
    SceneNode node;
    node.view = view;
    node.window = window;
    node.parent = parent;
    // A window's frame is already in screen coordinates, while the bounds of other views have to
    // be converted.
    node.rect = parent < 0 ? window->frame() : screenRectOf(*view, view->bounds());
    node.shown = node.rect.intersection(clip);
    if (const double up = barReachUp(*view); up > 0)
        node.drawn = gfx::Rect(node.rect.x(), node.rect.y() - up, node.rect.width(), node.rect.height() + up)
                         .intersection(clip);
    else
        node.drawn = node.shown;
    node.fixedShown = node.rect.intersection(fixedClip);
    // Opacities multiply down the tree: a view at 0.5 in a parent at 0.5 is stored as 0.25.
    node.alpha = view->alpha() * (parent < 0 ? 1.0 : nodes_[static_cast<size_t>(parent)].alpha);
    node.interactive =
        view->userInteractionEnabled && (parent < 0 || nodes_[static_cast<size_t>(parent)].interactive);
    if (parent >= 0) {
        const auto& up = nodes_[static_cast<size_t>(parent)];
        node.scroller = dynamic_cast<const ui::ScrollView*>(up.view.get()) ? parent : up.scroller;
    }
    // Appending may move the nodes in memory, so a reference into nodes_ must not be kept across
    // this line or the recursion below; the index stays valid.
    nodes_.push_back(node);
    // The order is the view's own index, which is below its own end and below those of its
    // ancestors and subviews, so it covers none of them. A sibling drawn earlier ends at or before
    // that index and can be covered.
    if (auto area = opaqueArea(*view, node)) covers_.push_back({*area, index});

    // Negative sizes draw nothing, subviews included.
    const bool drawn = !(view->bounds().width() < 0) && !(view->bounds().height() < 0);
    // A size of zero passes, because the subviews of an empty view that does not clip can still
    // show outside it.
    if (drawn) {
        const bool scrolls = dynamic_cast<const ui::ScrollView*>(view.get()) != nullptr;
        const bool clips = scrolls || view->clipsToBounds() || parent < 0;
        gfx::Rect inner = clips ? clip.intersection(node.rect) : clip;
        // What lies outside a scroll view's frame can be scrolled into it, so its content starts
        // again from an unbounded clip.
        gfx::Rect fixedInner = scrolls ? kUnclipped : clips ? fixedClip.intersection(node.rect) : fixedClip;
        auto subviews = view->subviews();
        // A stable sort keeps the subview order among equal z-positions, which is the order they
        // are drawn in.
        std::stable_sort(subviews.begin(), subviews.end(),
                         [](const auto& a, const auto& b) { return a->layer()->zPosition < b->layer()->zPosition; });
        for (const auto& sub : subviews) add(sub, window, index, inner, fixedInner);
    }
    // Known just now that the subviews are in. A node without subviews ends at its index plus 1.
    nodes_[static_cast<size_t>(index)].end = static_cast<int>(nodes_.size());
}

int Scene::indexOf(const ui::View* view) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].view.get() == view) return static_cast<int>(i);
    return -1;
}

// The range is half open: an ancestor at 3 with end 7 holds nodes 3 to 6. Passing the -1 of
// indexOf gives false.
bool Scene::isWithin(int node, int ancestor) const {
    if (node < 0 || ancestor < 0) return false;
    return node >= ancestor && node < nodes_[static_cast<size_t>(ancestor)].end;
}

// One cover has to hold the whole area; two that cover half of it each do not count.
bool Scene::coveredFor(int index) const {
    const auto& node = nodes_[static_cast<size_t>(index)];
    gfx::Rect area = node.shown.isEmpty() ? node.rect.standardized().intersection(screen_) : node.shown;
    if (area.isEmpty()) return false;
    // A hair's breadth of it peeking out does not count.
    gfx::Rect core = area.inset({0.5, 0.5, 0.5, 0.5});
    // A view one point thin or less vanishes in the inset, so its full area is tested instead.
    if (core.isEmpty()) core = area;
    for (const auto& cover : covers_) {
        if (cover.order < node.end) continue;
        if (cover.rect.intersection(core) == core) return true;
    }
    return false;
}

bool Scene::partlyCoveredFor(int index) const {
    const auto& node = nodes_[static_cast<size_t>(index)];
    for (const auto& cover : covers_) {
        if (cover.order < node.end) continue;
        // A node that shows nothing gives an empty overlap and so false; here its rectangle is not
        // used in its place, unlike in coveredFor.
        const gfx::Rect both = cover.rect.intersection(node.shown);
        if (both.width() > 0.5 && both.height() > 0.5) return true;
    }
    return false;
}

bool Scene::backedBetween(int lower, int upper, const gfx::Rect& area) const {
    // Starting at the end of the subtree leaves out the lower node's own subviews. When upper
    // comes before that, no node or cover qualifies and the answer is false.
    const int after = nodes_[static_cast<size_t>(lower)].end;
    for (const auto& cover : covers_) {
        if (cover.order < after || cover.order > upper) continue;
        if (cover.rect.intersection(area) == area) return true;
    }
    // A box of its own under the upper text (a toast's, a hint's bubble)
    // keeps it readable even where it lets the lower one through a little.
    for (int k = after; k <= upper && k < static_cast<int>(nodes_.size()); ++k) {
        const auto& node = nodes_[static_cast<size_t>(k)];
        if (node.drawn.intersection(area) != area) continue;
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
        // The node's opacity scales the colour: a fill of 0.8 in a node at 0.5 counts as 0.4.
        colour = colour.withAlpha(colour.a() * node.alpha);
        if (colour.a() <= 0.01) return;
        // Two layers let through the product of what each lets through, so 0.5 over 0.5 makes
        // 0.75. It is set here because over returns alpha 1.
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
    // A visible sublayer counts whatever it draws, as its content is not examined.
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

std::optional<gfx::Color> Scene::pictureColourOver(int index, const gfx::Rect& area) const {
    const auto& node = nodes_[static_cast<size_t>(index)];
    const ui::View& view = *node.view;
    const gfx::Rect b = view.bounds().standardized();
    // The one picture it draws, and where in its bounds.
    std::shared_ptr<const gfx::Image> image;
    gfx::Rect rect;
    int pictures = 0;
    // Keeps the last picture and counts them all, so image and rect mean something just when the
    // count is 1.
    auto take = [&](const std::shared_ptr<const gfx::Image>& picture, const gfx::Rect& where) {
        if (!picture) return;
        ++pictures;
        image = picture;
        rect = where;
    };
    const auto layer = view.layer();
    take(layer->contents, gfx::rectForContentMode(ui::contentModeForGravity(layer->contentsGravity), ui::imageSize(layer->contents), b));
    // Counted without an image: a lone sublayer fails the test for an image below, and one beside
    // a picture makes two. Either way no single colour is claimed.
    for (const auto& sub : layer->sublayers())
        if (!sub->hidden && sub->opacity > 0.01) ++pictures;
    if (auto imageView = dynamic_cast<const ui::ImageView*>(&view)) {
        auto shown = imageView->displayedImage();
        take(shown, gfx::rectForContentMode(imageView->contentMode(), ui::imageSize(shown), b));
    } else if (auto button = dynamic_cast<const ui::Button*>(&view)) {
        take(button->currentBackgroundImage(), button->backgroundRectForBounds(b));
    } else if (auto chrome = dynamic_cast<const ui::ChromeButton*>(&view)) {
        take(chrome->backgroundImage, b);
    } else if (auto bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
        const double up = barReachUp(view);
        take(bar->backgroundImage(), {b.x(), b.y() - up, b.width(), b.height() + up});
    } else if (auto tabs = dynamic_cast<const ui::TabBar*>(&view)) {
        take(tabs->backgroundImage, b);
    }
    if (pictures != 1 || !image || image->pixelWidth() == 0 || image->pixelHeight() == 0) return std::nullopt;
    const gfx::Rect drawn = screenRectOf(view, rect);
    if (drawn.intersection(area) != area || !(drawn.width() > 0) || !(drawn.height() > 0)) return std::nullopt;
    const auto caps = image->capInsets();
    // Caps and sizes are in points but pixels are read by index: a picture 40 pixels and 20 points
    // wide gives 2.
    const double toPixels = image->width() > 0 ? image->pixelWidth() / image->width() : 1;
    constexpr int kAcross = 8, kDown = 4;
    // The extremes start reversed, so the first sample sets both.
    gfx::RGBA lo{1, 1, 1, 1}, hi{0, 0, 0, 1};
    double r = 0, g = 0, bl = 0;
    for (int j = 0; j < kDown; ++j)
        for (int i = 0; i < kAcross; ++i) {
            // Samples sit at the centres of an 8 by 4 grid, measured from the picture's edge: an
            // area 80 wide is read at 5, 15 and so on to 75.
            const double x = area.x() + (i + 0.5) * area.width() / kAcross - drawn.x();
            const double y = area.y() + (j + 0.5) * area.height() / kDown - drawn.y();
            const double sx = sourceAlong(x, drawn.width(), image->width(), caps.left, caps.right);
            const double sy = sourceAlong(y, drawn.height(), image->height(), caps.top, caps.bottom);
            // A position at the picture's far edge would index one pixel past the end, hence the
            // clamp.
            const gfx::RGBA p = image->pixel(std::clamp(static_cast<int>(sx * toPixels), 0, image->pixelWidth() - 1),
                                             std::clamp(static_cast<int>(sy * toPixels), 0, image->pixelHeight() - 1));
            if (p.a < 0.99) return std::nullopt;
            lo = {std::min(lo.r, p.r), std::min(lo.g, p.g), std::min(lo.b, p.b), 1};
            hi = {std::max(hi.r, p.r), std::max(hi.g, p.g), std::max(hi.b, p.b), 1};
            r += p.r, g += p.g, bl += p.b;
        }
    // The spread is taken per channel over the 32 samples: reds from 0.40 to 0.55 are too far
    // apart for one colour.
    if (hi.r - lo.r > kOneColour || hi.g - lo.g > kOneColour || hi.b - lo.b > kOneColour) return std::nullopt;
    constexpr double n = kAcross * kDown;
    return gfx::Color::colorWithRed(r / n, g / n, bl / n, node.alpha);
}

Backdrop Scene::backdropAt(int index, const gfx::Rect& area, bool ownBackground) const {
    const gfx::Point point = area.center();
    std::vector<gfx::Color> layers;  // top first
    bool opaque = false;
    for (int j = ownBackground ? index : index - 1; j >= 0 && !opaque; --j) {
        const auto& node = nodes_[static_cast<size_t>(j)];
        // Fills are judged at the centre of the area alone, while a picture has to hold all of it.
        // Nodes of other branches and windows count too, as long as they come earlier in the
        // order.
        if (!node.drawn.contains(point)) continue;
        // Its own content lies over the node's backdrop, not under it; a
        // picture of one colour behind all of the area counts as that colour.
        if (j != index && drawsPicture(j)) {
            auto colour = pictureColourOver(j, area);
            if (!colour) return {Backdrop::Kind::Picture, {}};
            layers.push_back(*colour);
            opaque = colour->a() >= 0.99;
            continue;
        }
        if (auto fill = fillOf(j)) {
            layers.push_back(*fill);
            opaque = fill->a() >= 0.99;
        }
    }
    // Under every window the screen is black.
    gfx::Color colour = gfx::Color::black();
    // Blends from the deepest layer up: for half transparent white on solid red, red replaces the
    // black first and white then makes it (1, 0.5, 0.5).
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) colour = over(*it, colour);
    return {Backdrop::Kind::Colour, colour};
}

}  // namespace runner
