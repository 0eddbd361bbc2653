// The check's rules for what an eye reads: fit, overlap, contrast.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerGravity.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// A text whose colour's channels all differ from what lies behind by less
// than this is not read; a picture's, by less than the second (pictures may
// be faint on purpose: a paper texture, a shadow).
constexpr double kSameTextColour = 0.12;
constexpr double kSamePictureColour = 0.06;
// Nor is a text whose lightness is this close to its ground's (the ratio of
// their relative luminances, each plus 0.05): black on a dark panel.
constexpr double kLeastTextContrast = 1.3;
// A line box holds more than its glyphs (the space over capitals and under
// the baseline, as a share of the font's size): overlaps within it are spacing.
constexpr double kLineBoxSpacing = 0.2;
// Less than this much of a text's lines cut off by its row is a rounding.
constexpr double kCutSlack = 2;
// A picture opaque over less than this share of where it meets a text
// (antialiased edges, the clear middle of a ring) leaves the text readable.
constexpr double kOpaqueShareOverText = 0.1;
// A picture whose opaque points are of one colour (to a sixteenth a
// channel) over this share of it is a plate, not a photo.
constexpr double kPlateShare = 0.8;
// A view that acts on touches over this share of its window is a layer
// shown over the screen (a hint), not a part of it.
constexpr double kLayerShareOfWindow = 0.5;

gfx::AttributedText runsOf(const ui::Label& label) {
    if (!label.attributedText().empty()) return label.attributedText();
    return {gfx::TextRun{label.text(), nullptr, std::nullopt, std::nullopt}};
}

bool isBlankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

// A text drawn by a view: where it lies in the view and whether it was cut.
struct DrawnText {
    gfx::Rect area;  // in the view's bounds
    // What of the area its glyphs may take, in the view's bounds: blanks
    // before and after the text (an indent that makes room for a name drawn
    // beside it) take none. The first line, and the lines under it.
    std::vector<gfx::Rect> inkParts;
    double fontSize = 0;
    bool cut = false;
    // Cut at its start or in its middle (an ellipsis there), not at its end.
    bool cutInside = false;
    gfx::Size needs;  // on one line, and as high as all its lines at the width given
    gfx::Size gets;
};

// The parts of `area` where `text`, drawn in `lines` lines from its left
// edge, puts glyphs: blanks take room but no ink.
std::vector<gfx::Rect> inkPartsOf(const gfx::Rect& area, const std::string& text, const gfx::Font& font, int lines) {
    const std::string trimmed = core::trimWhitespace(text);
    if (area.isEmpty() || trimmed.empty()) return {};
    auto& measurer = gfx::TextMeasurer::current();
    const size_t first = text.find(trimmed);
    const double whole = measurer.lineWidth(text, font);
    // As the measurer counts them (some leave trailing blanks out).
    const double lead = std::max(0.0, whole - measurer.lineWidth(text.substr(first), font));
    // Trailing blanks show only where the whole line does.
    const double trail = whole > area.width() + 0.5
                             ? 0.0
                             : std::max(0.0, whole - measurer.lineWidth(text.substr(0, first + trimmed.size()), font));
    if (lines <= 1) {
        const double width = std::max(0.0, area.width() - lead - trail);
        return {{area.x() + std::min(lead, area.width()), area.y(), width, area.height()}};
    }
    // Only the first line is indented; the last one's end is not known.
    const double lineHeight = area.height() / lines;
    return {{area.x() + std::min(lead, area.width()), area.y(), std::max(0.0, area.width() - lead), lineHeight},
            {area.x(), area.y() + lineHeight, area.width(), area.height() - lineHeight}};
}

int linesIn(double height, const gfx::Font& font) {
    const double line = gfx::TextMeasurer::current().metrics(font).lineHeight;
    return line > 0 ? std::max(1, static_cast<int>(std::lround(height / line))) : 1;
}

double alignedX(gfx::TextAlignment alignment, const gfx::Rect& inner, double width) {
    switch (alignment) {
        case gfx::TextAlignment::Center: return inner.midX() - width / 2;
        case gfx::TextAlignment::Right: return inner.maxX() - width;
        default: return inner.x();
    }
}

DrawnText drawnLabel(const ui::Label& label) {
    auto& measurer = gfx::TextMeasurer::current();
    const auto runs = runsOf(label);
    const auto font = label.effectiveFont();
    const gfx::Rect inner = label.bounds().standardized().inset(label.textInsets);
    const gfx::Rect r = label.textRectForBounds(label.bounds(), label.numberOfLines);
    DrawnText out;
    out.gets = inner.size;
    out.fontSize = font->pointSize();
    const auto wrap =
        label.lineBreakMode == gfx::LineBreakMode::CharWrap ? gfx::LineBreakMode::CharWrap : gfx::LineBreakMode::WordWrap;
    gfx::Size all = measurer.sizeOfText(runs, *font, {inner.width(), 0}, wrap, 0);
    out.needs = {measurer.sizeOfText(runs, *font, {0, 0}, gfx::LineBreakMode::Clip, 0).width, all.height};
    if (!(inner.width() > 0) || !(inner.height() > 0)) {
        out.cut = true;
        return out;
    }
    // As the label draws it (a little slack under the lines).
    gfx::Size drawn = measurer.sizeOfText(runs, *font, {inner.width(), r.height() + 1}, label.lineBreakMode,
                                          label.numberOfLines);
    out.cut = drawn.height < all.height - 0.5;
    out.cutInside = out.cut && (label.lineBreakMode == gfx::LineBreakMode::TruncateHead ||
                                label.lineBreakMode == gfx::LineBreakMode::TruncateMiddle);
    double width = std::min(drawn.width, inner.width());
    out.area = {alignedX(label.textAlignment, inner, width), r.y(), width, r.height()};
    out.inkParts = inkPartsOf(out.area, label.text(), *font, linesIn(drawn.height, *font));
    return out;
}

DrawnText drawnChrome(const ui::ChromeLabel& label) {
    auto& measurer = gfx::TextMeasurer::current();
    const auto font = gfx::fontOrSystem(label.effectiveFont());
    const gfx::Rect b = label.bounds().standardized();
    DrawnText out;
    out.gets = b.size;
    out.fontSize = font->pointSize();
    gfx::Size all = measurer.sizeOfText(label.text, *font, {b.width(), 0}, gfx::LineBreakMode::WordWrap, 0);
    out.needs = {measurer.lineWidth(label.text, *font), all.height};
    if (!(b.width() > 0) || !(b.height() > 0)) {
        out.cut = true;
        return out;
    }
    gfx::Size drawn =
        measurer.sizeOfText(label.text, *font, {b.width(), 0}, gfx::LineBreakMode::TruncateTail, label.numberOfLines);
    out.cut = drawn.height < all.height - 0.5;
    double top = std::max(0.0, (b.height() - drawn.height) / 2);
    double width = std::min(drawn.width, b.width());
    out.area = {alignedX(label.alignment, b, width), b.y() + top, width, std::min(drawn.height, b.height() - top)};
    out.inkParts = inkPartsOf(out.area, label.text, *font, linesIn(drawn.height, *font));
    return out;
}

// A field's text, or its placeholder while it has none, on one line cut at
// its end as the field draws it. What was typed runs on past the field's end
// as typing goes on (no frame of the screen decides it); a placeholder is
// the screen's own text.
std::string fieldText(const ui::TextField& field) {
    std::string text;
    if (!field.text().empty()) {
        if (!field.secureTextEntry) return field.text();
        for (size_t i = 0, n = gfx::text::decodeUtf8(field.text()).size(); i < n; ++i) text += "\u2022";
    } else if (field.attributedPlaceholder) {
        for (const auto& run : *field.attributedPlaceholder) text += run.text;
    } else {
        text = field.placeholder;
    }
    return text;
}

DrawnText drawnField(const ui::TextField& field, const std::string& text) {
    auto& measurer = gfx::TextMeasurer::current();
    const auto font = field.font();
    const bool typed = !field.text().empty();
    const gfx::Rect b = field.bounds();
    const gfx::Rect r = (typed ? (field.isEditing() ? field.editingRectForBounds(b) : field.textRectForBounds(b))
                               : field.placeholderRectForBounds(b))
                            .standardized();
    const double lineHeight = font->lineHeight();
    DrawnText out;
    out.fontSize = font->pointSize();
    out.gets = r.size;
    out.needs = {measurer.lineWidth(text, *font), lineHeight};
    if (!(r.width() > 0) || !(r.height() > 0)) {
        out.cut = true;
        return out;
    }
    out.cut = out.needs.width > r.width() + 0.5;
    const double width = std::min(out.needs.width, r.width());
    const gfx::Rect line{r.x(), r.y() + (r.height() - lineHeight) / 2, r.width(), lineHeight};
    out.area = {alignedX(field.textAlignment, line, width), line.y(), width, lineHeight};
    out.inkParts = inkPartsOf(out.area, text, *font, 1);
    return out;
}

// A text view's text, wrapped at its width inside its insets. It scrolls:
// what runs past its bottom is not cut.
DrawnText drawnTextView(const ui::TextView& view) {
    auto& measurer = gfx::TextMeasurer::current();
    const auto font = view.font();
    const auto inset = view.textContainerInset;
    const gfx::Rect inner{inset.left, inset.top, view.bounds().width() - inset.left - inset.right,
                          std::max(view.contentSize().height, view.bounds().height()) - inset.top - inset.bottom};
    DrawnText out;
    out.fontSize = font->pointSize();
    out.gets = inner.size;
    if (!(inner.width() > 0)) {
        out.cut = true;
        return out;
    }
    const gfx::Size all = measurer.sizeOfText(view.text(), *font, {inner.width(), 0}, gfx::LineBreakMode::WordWrap, 0);
    out.needs = {measurer.lineWidth(view.text(), *font), all.height};
    const double width = std::min(all.width, inner.width());
    out.area = {alignedX(view.textAlignment, inner, width), inner.y(), width, all.height};
    out.inkParts = inkPartsOf(out.area, view.text(), *font, linesIn(all.height, *font));
    return out;
}

// The texts of the scene the eye sees.
struct ShownText {
    int node = 0;
    gfx::Rect area;  // on the screen, what shows of it
    gfx::Rect ink;   // the part of area its glyphs take
    std::vector<gfx::Rect> inkParts;  // ink, by lines (see DrawnText)
    DrawnText drawn;
    bool mayShorten = false;
    bool whole = true;  // nothing of its ink is clipped away
};

std::vector<ShownText> shownTexts(const Scene& scene) {
    std::vector<ShownText> out;
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& view = nodes[i].view;
        ShownText text;
        text.node = static_cast<int>(i);
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
            if (isBlankText(label->text())) continue;
            text.drawn = drawnLabel(*label);
            text.mayShorten = label->fit == ui::LabelFit::MayShortenContent;
        } else if (auto chrome = std::dynamic_pointer_cast<ui::ChromeLabel>(view)) {
            if (isBlankText(chrome->text)) continue;
            text.drawn = drawnChrome(*chrome);
            text.mayShorten = chrome->fit == ui::LabelFit::MayShortenContent;
        } else if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) {
            const std::string shown = fieldText(*field);
            if (isBlankText(shown)) continue;
            text.drawn = drawnField(*field, shown);
            text.mayShorten = !field->text().empty();
        } else if (auto textView = std::dynamic_pointer_cast<ui::TextView>(view)) {
            if (isBlankText(textView->text())) continue;
            text.drawn = drawnTextView(*textView);
        } else {
            continue;
        }
        if (!eyeSees(scene, text.node)) continue;
        text.area = text.drawn.area.isEmpty() ? gfx::Rect{}
                                              : screenRectOf(*view, text.drawn.area).intersection(nodes[i].shown);
        // What the glyphs take of it.
        if (!text.area.isEmpty()) {
            for (const auto& part : text.drawn.inkParts) {
                const gfx::Rect all = screenRectOf(*view, part);
                gfx::Rect shown = all.intersection(nodes[i].shown);
                if (shown != all) text.whole = false;
                if (shown.isEmpty()) continue;
                const double spacing = std::min(text.drawn.fontSize * kLineBoxSpacing, shown.height() / 4);
                gfx::Rect ink = shown.inset({spacing, 0, spacing, 0});
                if (ink.isEmpty() || ink.width() < 0) continue;
                text.inkParts.push_back(ink);
                text.ink = text.ink.isEmpty() ? ink : text.ink.unionWith(ink);
            }
        }
        // The clock owns the status bar's strip: a text of the screen
        // there is drawn under it, however its glyphs fall.
        if (text.node == scene.clockNode() && !text.ink.isEmpty()) {
            text.ink = scene.statusBarStrip();
            text.inkParts = {text.ink};
        }
        out.push_back(text);
    }
    return out;
}

std::string hexOf(const gfx::Color& c) {
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char out[8];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(c.r()), byte(c.g()), byte(c.b()));
    return out;
}

// The range of colours of a picture's opaque pixels, and the box they lie
// in (as shares of its width and height).
struct ColourBox {
    bool any = false;
    gfx::RGBA lo{1, 1, 1, 1}, hi{0, 0, 0, 1};
    double left = 1, top = 1, right = 0, bottom = 0;
};

ColourBox colourBoxOf(const std::shared_ptr<const gfx::Image>& image) {
    // Pictures are shared: each is looked at once.
    static std::map<const gfx::Image*, std::pair<std::weak_ptr<const gfx::Image>, ColourBox>> seen;
    if (auto it = seen.find(image.get()); it != seen.end() && !it->second.first.expired()) return it->second.second;
    if (seen.size() > 4096) seen.clear();
    ColourBox box;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const int step = std::max(1, std::max(w, h) / 96);
    for (int y = 0; y < h; y += step) {
        for (int x = 0; x < w; x += step) {
            gfx::RGBA p = image->pixel(x, y);
            if (p.a < 0.5) continue;
            box.any = true;
            box.left = std::min(box.left, static_cast<double>(x) / w);
            box.top = std::min(box.top, static_cast<double>(y) / h);
            box.right = std::max(box.right, std::min(1.0, static_cast<double>(x + step) / w));
            box.bottom = std::max(box.bottom, std::min(1.0, static_cast<double>(y + step) / h));
            box.lo = {std::min(box.lo.r, p.r), std::min(box.lo.g, p.g), std::min(box.lo.b, p.b), 1};
            box.hi = {std::max(box.hi.r, p.r), std::max(box.hi.g, p.g), std::max(box.hi.b, p.b), 1};
        }
    }
    seen[image.get()] = {image, box};
    return box;
}

// A picture the eye sees: the picture, where it is drawn on the screen,
// where its opaque pixels may show, and the view a finding names (a button
// rather than its image view).
struct ShownPicture {
    int node = 0;
    std::shared_ptr<const gfx::Image> image;
    gfx::Rect drawn;  // on the screen, the whole picture
    gfx::Rect ink;    // on the screen, what shows of the box of its opaque pixels
    std::shared_ptr<ui::View> named;
    std::string layer;  // the name of the layer drawing it, if one does ("" when unnamed)
    bool byLayer = false;
};


struct LayerPicture {
    std::shared_ptr<const gfx::Image> image;
    gfx::Rect rect;  // in the view's bounds
    std::string name;
};

// The pictures a view's decoration layers draw (their contents), where
// they lie in the view (a layer's frame is in its parent layer's space).
void layerPictures(const ui::Layer& layer, gfx::Point origin, std::vector<LayerPicture>& out) {
    for (const auto& sub : layer.sublayers()) {
        if (sub->hidden || sub->opacity <= 0.01) continue;
        const gfx::Rect f = sub->frame().standardized().offsetBy(origin.x, origin.y);
        if (sub->contents)
            out.push_back({sub->contents,
                           gfx::rectForContentMode(ui::contentModeForGravity(sub->contentsGravity), ui::imageSize(sub->contents),
                                                   f),
                           sub->name});
        layerPictures(*sub, f.origin, out);
    }
}

// The share of the picture's points in `area` (screen) that are opaque.
double opaqueShare(const ShownPicture& picture, const gfx::Rect& area) {
    const auto& image = *picture.image;
    const auto caps = image.capInsets();
    const int across = std::clamp(static_cast<int>(std::ceil(area.width())), 2, 12);
    const int down = std::clamp(static_cast<int>(std::ceil(area.height())), 2, 12);
    const double toPixels = image.width() > 0 ? image.pixelWidth() / image.width() : 1;
    int opaque = 0;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            const double x = area.x() + (i + 0.5) * area.width() / across - picture.drawn.x();
            const double y = area.y() + (j + 0.5) * area.height() / down - picture.drawn.y();
            const double sx = sourceAlong(x, picture.drawn.width(), image.width(), caps.left, caps.right);
            const double sy = sourceAlong(y, picture.drawn.height(), image.height(), caps.top, caps.bottom);
            const int px = std::clamp(static_cast<int>(sx * toPixels), 0, image.pixelWidth() - 1);
            const int py = std::clamp(static_cast<int>(sy * toPixels), 0, image.pixelHeight() - 1);
            if (image.pixel(px, py).a >= 0.5) ++opaque;
        }
    return static_cast<double>(opaque) / (across * down);
}

// The colour of a plate: a picture nearly all of one opaque colour (a
// header's ground with an icon on it), not a photo or a shape on a clear
// ground. Pictures are shared: each is looked at once.
std::optional<gfx::RGBA> plateColourOf(const std::shared_ptr<const gfx::Image>& image) {
    static std::map<const gfx::Image*, std::pair<std::weak_ptr<const gfx::Image>, std::optional<gfx::RGBA>>> seen;
    if (auto it = seen.find(image.get()); it != seen.end() && !it->second.first.expired()) return it->second.second;
    if (seen.size() > 4096) seen.clear();
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const int step = std::max(1, std::max(w, h) / 96);
    std::map<int, std::pair<int, gfx::RGBA>> bins;  // count, sum
    int all = 0;
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step) {
            const gfx::RGBA p = image->pixel(x, y);
            ++all;
            if (p.a < 0.99) continue;
            auto q = [](double v) { return std::clamp(static_cast<int>(v * 16), 0, 15); };
            auto& [count, sum] = bins[q(p.r) * 256 + q(p.g) * 16 + q(p.b)];
            ++count;
            sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, 1};
        }
    std::optional<gfx::RGBA> plate;
    if (!bins.empty()) {
        const auto& [count, sum] =
            std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
                return a.second.first < b.second.first;
            })->second;
        if (count >= all * kPlateShare) plate = gfx::RGBA{sum.r / count, sum.g / count, sum.b / count, 1};
    }
    seen[image.get()] = {image, plate};
    return plate;
}

// Where a picture drawn behind all of a text, a plate, holds a mark of its
// own under the text's glyphs (an icon on a header's plate): the box of the
// points under the glyphs that stand out from the plate's colour. Empty
// where the picture is no plate or nothing stands out.
gfx::Rect markUnder(const ShownPicture& picture, const std::vector<gfx::Rect>& inkParts) {
    const auto plate = plateColourOf(picture.image);
    if (!plate) return {};
    const auto& image = *picture.image;
    const auto caps = image.capInsets();
    const double toPixels = image.width() > 0 ? image.pixelWidth() / image.width() : 1;
    gfx::Rect mark;
    int marked = 0;
    for (const auto& part : inkParts) {
        const int across = std::clamp(static_cast<int>(std::ceil(part.width())), 2, 160);
        const int down = std::clamp(static_cast<int>(std::ceil(part.height())), 2, 24);
        for (int j = 0; j < down; ++j)
            for (int i = 0; i < across; ++i) {
                const gfx::Point at{part.x() + (i + 0.5) * part.width() / across,
                                    part.y() + (j + 0.5) * part.height() / down};
                const double sx = sourceAlong(at.x - picture.drawn.x(), picture.drawn.width(), image.width(), caps.left,
                                              caps.right);
                const double sy = sourceAlong(at.y - picture.drawn.y(), picture.drawn.height(), image.height(),
                                              caps.top, caps.bottom);
                const gfx::RGBA p = image.pixel(std::clamp(static_cast<int>(sx * toPixels), 0, image.pixelWidth() - 1),
                                                std::clamp(static_cast<int>(sy * toPixels), 0, image.pixelHeight() - 1));
                if (p.a < 0.5 || std::max({std::abs(p.r - plate->r), std::abs(p.g - plate->g), std::abs(p.b - plate->b)}) <
                                     kSameTextColour)
                    continue;
                ++marked;
                const gfx::Rect point{at.x - 0.5, at.y - 0.5, 1, 1};
                mark = mark.isEmpty() ? point : mark.unionWith(point);
            }
    }
    if (marked < 3) return {};
    return mark;
}

std::vector<ShownPicture> shownPictures(const Scene& scene) {
    std::vector<ShownPicture> out;
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int index = static_cast<int>(i);
        const auto& view = nodes[i].view;
        const gfx::Rect b = view->bounds().standardized();
        std::vector<std::pair<std::shared_ptr<const gfx::Image>, gfx::Rect>> drawn;  // in the view
        std::shared_ptr<ui::View> named = view;
        if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(view)) {
            if (auto image = imageView->displayedImage())
                drawn.emplace_back(image, gfx::rectForContentMode(imageView->contentMode(), ui::imageSize(image), b));
            if (auto button = nodes[i].parent >= 0
                                  ? std::dynamic_pointer_cast<ui::Button>(nodes[static_cast<size_t>(nodes[i].parent)].view)
                                  : nullptr;
                button && button->imageView() == imageView)
                named = button;
        } else if (auto chrome = std::dynamic_pointer_cast<ui::ChromeButton>(view)) {
            if (chrome->backgroundImage) drawn.emplace_back(chrome->backgroundImage, b);
            if (chrome->image)
                drawn.emplace_back(chrome->image,
                                   gfx::rectForContentMode(gfx::ContentMode::Center, ui::imageSize(chrome->image), b));
        } else if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) {
            if (auto background = button->currentBackgroundImage())
                drawn.emplace_back(background, button->backgroundRectForBounds(b));
        }
        // What its layers draw is a picture as well (a row's arrow).
        std::vector<LayerPicture> byLayers;
        if (auto contents = view->layer()->contents)
            byLayers.push_back({contents,
                                gfx::rectForContentMode(ui::contentModeForGravity(view->layer()->contentsGravity),
                                                        ui::imageSize(contents), b),
                                ""});
        layerPictures(*view->layer(), {0, 0}, byLayers);
        if ((drawn.empty() && byLayers.empty()) || !eyeSees(scene, index)) continue;
        // A loading animation lies over the screen on purpose while it
        // loads (the loading rule names one that outlives its requests).
        if (withinLoadingIndicator(scene, index)) continue;
        const size_t own = drawn.size();
        for (const auto& picture : byLayers) drawn.emplace_back(picture.image, picture.rect);
        for (size_t d = 0; d < drawn.size(); ++d) {
            const auto& [image, rect] = drawn[d];
            if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0 || rect.isEmpty()) continue;
            const ColourBox box = colourBoxOf(image);
            if (!box.any) continue;
            const gfx::Rect opaque{rect.x() + box.left * rect.width(), rect.y() + box.top * rect.height(),
                                   (box.right - box.left) * rect.width(), (box.bottom - box.top) * rect.height()};
            const gfx::Rect ink = screenRectOf(*view, opaque).intersection(nodes[i].shown);
            if (ink.width() > 1 && ink.height() > 1)
                out.push_back({index, image, screenRectOf(*view, rect), ink, named,
                               d < own ? std::string() : byLayers[d - own].name, d >= own});
        }
    }
    return out;
}

// Whether a layer shown over the text's window holds the finger at
// `point`: a hint or dialog over a screen, whose pictures lie over the
// screen's texts on purpose (another window in front, a view over the
// whole window, or one over most of it that acts on touches, that does not
// hold the text).
bool modalLayerOver(const Scene& scene, int text, gfx::Point point) {
    const Touchdown touch = touchdownAt(point);
    if (!touch.view) return false;
    const auto& node = scene.nodes()[static_cast<size_t>(text)];
    if (touch.window != node.window) return true;
    const double window = rectArea(screenRectOf(*touch.window, touch.window->bounds()));
    for (auto view = touch.view; view && view != touch.window; view = view->superview()) {
        if (node.view->isDescendantOfView(view)) return false;
        if (catchesWholeWindow(touch.window, view)) return true;
        const bool acts = std::dynamic_pointer_cast<ui::Control>(view) || !view->gestureRecognizers().empty();
        if (acts && rectArea(screenRectOf(*view, view->bounds())) >= window * kLayerShareOfWindow) return true;
    }
    return false;
}

// Whether `inner` lies inside `outer` (to a rounding).
bool liesWithin(const gfx::Rect& inner, const gfx::Rect& outer) {
    constexpr double kRounding = 0.01;
    return inner.minX() >= outer.minX() - kRounding && inner.maxX() <= outer.maxX() + kRounding &&
           inner.minY() >= outer.minY() - kRounding && inner.maxY() <= outer.maxY() + kRounding;
}

// The widest part two sets of ink have in common (empty when less than a
// point each way).
gfx::Rect inkInCommon(const std::vector<gfx::Rect>& a, const std::vector<gfx::Rect>& b) {
    gfx::Rect both;
    for (const auto& pa : a)
        for (const auto& pb : b)
            if (gfx::Rect common = pa.intersection(pb);
                common.width() > 1 && common.height() > 1 && rectArea(common) > rectArea(both))
                both = common;
    return both;
}

// The views holding a text that clip it below the scroll view that moves it
// (a row, a card): what no scrolling shows of it. The innermost one that
// cuts its lines, if any.
struct Clipped {
    gfx::Rect shows;
    int by = -1;
};

Clipped clippedByHolders(const Scene& scene, int index, const gfx::Rect& lines) {
    const auto& nodes = scene.nodes();
    Clipped out{lines, -1};
    for (int p = nodes[static_cast<size_t>(index)].parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent) {
        const auto& up = nodes[static_cast<size_t>(p)];
        if (p == nodes[static_cast<size_t>(index)].scroller || up.parent < 0) break;
        if (!up.view->clipsToBounds()) continue;
        gfx::Rect kept = out.shows.intersection(up.rect);
        if (kept != out.shows && out.by < 0) out.by = p;
        out.shows = kept;
    }
    return out;
}

double channelGap(const gfx::Color& a, const gfx::Color& b) {
    return std::max({std::abs(a.r() - b.r()), std::abs(a.g() - b.g()), std::abs(a.b() - b.b())});
}

double luminance(const gfx::Color& c) {
    auto linear = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r()) + 0.7152 * linear(c.g()) + 0.0722 * linear(c.b());
}

double contrastRatio(const gfx::Color& a, const gfx::Color& b) {
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

gfx::Color drawnOver(const gfx::Color& colour, double alpha, const gfx::Color& under) {
    double a = std::clamp(colour.a() * alpha, 0.0, 1.0);
    return gfx::Color::colorWithRed(colour.r() * a + under.r() * (1 - a), colour.g() * a + under.g() * (1 - a),
                                    colour.b() * a + under.b() * (1 - a));
}

// The colours a text is drawn in (its runs' own ones as well).
std::vector<gfx::Color> textColours(const std::shared_ptr<ui::View>& view) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
        std::vector<gfx::Color> out;
        bool plain = false;
        for (const auto& run : runsOf(*label)) {
            if (isBlankText(run.text)) continue;
            if (run.color && !label->highlighted)
                out.push_back(*run.color);
            else
                plain = true;
        }
        if (plain) out.push_back(label->currentTextColor());
        return out;
    }
    if (auto button = std::dynamic_pointer_cast<ui::ChromeButton>(view)) return {button->currentTextColor()};
    if (auto chrome = std::dynamic_pointer_cast<ui::ChromeLabel>(view)) return {chrome->textColor};
    return {};
}

void checkPictureColour(const Scene& scene, int index, const std::shared_ptr<const gfx::Image>& image,
                        std::vector<CheckFinding>& findings) {
    const auto& node = scene.nodes()[static_cast<size_t>(index)];
    ColourBox box = colourBoxOf(image);
    if (!box.any) return;
    Backdrop behind = scene.backdropAt(index, node.shown);
    if (behind.kind != Backdrop::Kind::Colour) return;
    gfx::Color lo = drawnOver(gfx::Color::fromRGBA(box.lo), node.alpha, behind.colour);
    gfx::Color hi = drawnOver(gfx::Color::fromRGBA(box.hi), node.alpha, behind.colour);
    if (std::max(channelGap(lo, behind.colour), channelGap(hi, behind.colour)) >= kSamePictureColour) return;
    findings.push_back(findingAbout(CheckRule::Contrast, node.view,
                                    core::format("its picture (%@ to %@) is drawn on %@", hexOf(lo), hexOf(hi),
                                                 hexOf(behind.colour))));
}

// Whether a view drawn after `lower` and no later than `upper` (its own
// subviews included) lies behind all of `area` opaquely enough to hide
// what is under it.
bool hiddenBetween(const Scene& scene, int lower, int upper, const gfx::Rect& area) {
    for (int k = lower + 1; k <= upper; ++k) {
        if (scene.nodes()[static_cast<size_t>(k)].drawn.intersection(area) != area) continue;
        const auto fill = scene.fillOf(k);
        if ((fill && fill->a() >= Scene::kBackingOpacity) || scene.drawsPicture(k)) return true;
    }
    return false;
}

std::string pictureWords(const ShownPicture& picture) {
    std::string out = "the picture of ";
    if (picture.byLayer) out += (picture.layer.empty() ? "a layer" : "layer " + quotedText(picture.layer)) + " of ";
    return out + describeView(picture.named);
}

void checkPicturesOverTexts(const Scene& scene, const std::vector<ShownText>& texts,
                            std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    const auto pictures = shownPictures(scene);
    for (const auto& text : texts) {
        if (text.inkParts.empty()) continue;
        for (const auto& picture : pictures) {
            if (picture.node == text.node || !picture.ink.intersects(text.ink)) continue;
            const bool under = picture.node < text.node;
            // A picture drawn first is what the text is written on (a photo,
            // a plate, a shade under a name), unless a layer draws it as a
            // mark narrower than the text under a part of it (a row's
            // arrow), or it lies behind all of the text as a plain ground
            // with a mark of its own under the letters (an icon on a
            // header's plate): either meets its letters.
            gfx::Rect mark;
            if (under && (!picture.byLayer || picture.ink.width() >= text.ink.width() ||
                          picture.ink.intersection(text.ink) == text.ink)) {
                if (!liesWithin(text.ink, picture.ink)) continue;
                mark = markUnder(picture, text.inkParts);
                if (mark.isEmpty()) continue;
            }
            const gfx::Rect both = inkInCommon(text.inkParts, {mark.isEmpty() ? picture.ink : mark});
            if (both.isEmpty() || pinnedOverRow(scene, picture.node, text.node) ||
                pinnedOverRow(scene, text.node, picture.node))
                continue;
            // Clear between its strokes (a ring, a frame), it leaves the text be.
            if (mark.isEmpty() && opaqueShare(picture, both) < kOpaqueShareOverText) continue;
            // A text that may shorten its content, cut at its end, may hide
            // the cut under a mark that says so (an omission picture).
            if (!under && text.mayShorten && text.drawn.cut && both.maxX() >= text.ink.maxX() - kCutSlack) continue;
            if (under) {
                // A view drawn between them (the text's own plate) hides the picture.
                if (hiddenBetween(scene, picture.node, text.node, both)) continue;
            } else if (scene.backedBetween(text.node, picture.node - 1, both) ||
                       modalLayerOver(scene, text.node, both.center())) {
                // A bar or box drawn between them hides the text under it; a
                // hint or dialog over the screen is read instead of it.
                continue;
            }
            const auto& view = nodes[static_cast<size_t>(text.node)].view;
            auto finding = findingAbout(
                CheckRule::Overlap, view,
                core::format(!under        ? "%@ is drawn over its text (%@ in common)"
                             : mark.isEmpty() ? "its text is drawn over %@ (%@ in common)"
                                              : "its text is drawn over a mark of %@ (%@ in common)",
                             pictureWords(picture), sizeWords(both.size.width, both.size.height)));
            setOther(finding, picture.named);
            findings.push_back(std::move(finding));
        }
    }
}

}  // namespace

std::vector<SeenText> seenTexts(const Scene& scene) {
    std::vector<SeenText> out;
    for (const auto& text : shownTexts(scene))
        if (!text.ink.isEmpty()) out.push_back({text.node, text.ink, text.whole && !text.drawn.cut});
    return out;
}

void checkTexts(const Scene& scene, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    auto texts = shownTexts(scene);
    for (const auto& text : texts) {
        if (!text.drawn.cut && !text.area.isEmpty()) {
            // Lines a row or card that holds the label cuts off (a label
            // running past its row's bottom).
            const auto& view = nodes[static_cast<size_t>(text.node)].view;
            gfx::Rect lines = screenRectOf(*view, text.drawn.area);
            // A text view scrolls its own lines.
            if (std::dynamic_pointer_cast<ui::ScrollView>(view)) lines = lines.intersection(nodes[static_cast<size_t>(text.node)].rect);
            const Clipped clipped = clippedByHolders(scene, text.node, lines);
            const double slack = std::max(kCutSlack, text.drawn.fontSize * kLineBoxSpacing);
            if (clipped.by >= 0 && !clipped.shows.isEmpty() &&
                (lines.height() - clipped.shows.height() > slack || lines.width() - clipped.shows.width() > slack))
                findings.push_back(findingAbout(
                    CheckRule::Fit, view,
                    core::format("the text is cut by %@: its lines take %@, of which %@ show",
                                 describeView(nodes[static_cast<size_t>(clipped.by)].view),
                                 sizeWords(lines.width(), lines.height()),
                                 sizeWords(clipped.shows.width(), clipped.shows.height()))));
        }
        // A screen may shorten a text at its end, never elsewhere.
        if (!text.drawn.cut || (text.mayShorten && !text.drawn.cutInside)) continue;
        findings.push_back(findingAbout(CheckRule::Fit, nodes[static_cast<size_t>(text.node)].view,
                                        core::format("the text is cut%@: %g pt wide on one line, %g pt high wrapped to "
                                                     "the frame, which gives %@",
                                                     text.drawn.cutInside ? " inside, not at its end" : "",
                                                     std::ceil(text.drawn.needs.width), std::ceil(text.drawn.needs.height),
                                                     sizeWords(text.drawn.gets.width, text.drawn.gets.height))));
    }
    // Texts that overlap, by the tops of their glyphs. Of texts moved by
    // different scrolling (a list under a fixed bar) or windows (an alert) only those seen through
    // what lies between them count: a bar or box behind the upper text hides
    // what slides under it.
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.ink.minY() < b.ink.minY(); });
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& a = texts[i];
        if (a.ink.isEmpty()) continue;
        for (size_t j = i + 1; j < texts.size() && texts[j].ink.minY() < a.ink.maxY(); ++j) {
            const auto& b = texts[j];
            const auto& na = nodes[static_cast<size_t>(a.node)];
            const auto& nb = nodes[static_cast<size_t>(b.node)];
            if (b.ink.isEmpty()) continue;
            if (scene.isWithin(a.node, b.node) || scene.isWithin(b.node, a.node)) continue;
            if (pinnedOverRow(scene, a.node, b.node) || pinnedOverRow(scene, b.node, a.node)) continue;
            const gfx::Rect both = inkInCommon(a.inkParts, b.inkParts);
            if (both.isEmpty()) continue;
            // Named in the order they are drawn: the later one lies over the other.
            const auto& under = a.node < b.node ? na : nb;
            const auto& top = a.node < b.node ? nb : na;
            if ((na.scroller != nb.scroller || na.window != nb.window) &&
                scene.backedBetween(std::min(a.node, b.node), std::max(a.node, b.node), both))
                continue;
            auto finding = findingAbout(CheckRule::Overlap, under.view,
                                        core::format("%@ is drawn over its text (%@ in common)", describeView(top.view),
                                                     sizeWords(both.size.width, both.size.height)));
            setOther(finding, top.view);
            findings.push_back(std::move(finding));
        }
    }
    checkPicturesOverTexts(scene, texts, findings);
}

void checkColours(const Scene& scene, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    for (const auto& text : shownTexts(scene)) {
        const auto& node = nodes[static_cast<size_t>(text.node)];
        if (text.area.isEmpty()) continue;
        Backdrop behind = scene.backdropAt(text.node, text.area);
        if (behind.kind != Backdrop::Kind::Colour) continue;
        for (const auto& colour : textColours(node.view)) {
            // A clear text is one not meant to show.
            if (colour.a() < 0.05) continue;
            gfx::Color drawn = drawnOver(colour, node.alpha, behind.colour);
            if (channelGap(drawn, behind.colour) >= kSameTextColour &&
                contrastRatio(drawn, behind.colour) >= kLeastTextContrast)
                continue;
            findings.push_back(findingAbout(
                CheckRule::Contrast, node.view,
                core::format("its text (%@) is drawn on %@", hexOf(drawn), hexOf(behind.colour))));
            break;
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int index = static_cast<int>(i);
        const auto& view = nodes[i].view;
        std::shared_ptr<const gfx::Image> image;
        if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(view))
            image = imageView->displayedImage();
        else if (auto button = std::dynamic_pointer_cast<ui::ChromeButton>(view); button && !button->backgroundImage)
            image = button->image;
        if (!image || image->pixelWidth() == 0 || !eyeSees(scene, index)) continue;
        checkPictureColour(scene, index, image, findings);
    }
}

}  // namespace runner
