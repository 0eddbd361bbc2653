#pragma once
// Drawing on a bitmap (Cairo): paths, fills, strokes, dashes, gradients,
// images with content modes and alpha, text with wrapping and truncation,
// simple shadows; the result as an Image or PNG file. Coordinates are in
// points; the bitmap is size x scale pixels. Nothing is ever drawn outside
// the bitmap, and NaN or infinite geometry draws nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"

struct _cairo;
struct _cairo_surface;

namespace gfx {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class CanvasBlendMode { Normal, Multiply, Screen, Overlay, Darken, Lighten, Clear, Copy, SourceIn, SourceOut,
                       SourceAtop, DestinationOver, DestinationIn, DestinationOut, Xor, PlusLighter };
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
                         TopLeft, TopRight, BottomLeft, BottomRight };

// Where content of `contentSize` lands in `bounds` under a content mode.
Rect rectForContentMode(ContentMode mode, Size contentSize, const Rect& bounds);

// Corners for partly rounded rectangles.
enum RectCorner : unsigned {
    RectCornerTopLeft = 1,
    RectCornerTopRight = 2,
    RectCornerBottomLeft = 4,
    RectCornerBottomRight = 8,
    RectCornerAll = 15
};

// A vector path: sub-paths of lines, curves and arcs.
class Path {
public:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point p[3];
    };

    static Path rect(const Rect& r);
    static Path roundedRect(const Rect& r, double radius);
    static Path roundedRect(const Rect& r, unsigned corners, Size radii);
    static Path oval(const Rect& r);
    // A star with `points` tips between the outer and inner radius, first tip up.
    static Path star(Point center, double outerRadius, double innerRadius, int points = 5);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void quadCurveTo(Point control, Point end);
    // Angles in radians, 0 along +x, growing clockwise on screen when
    // `clockwise` (y grows downward).
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& r);
    void addOval(const Rect& r);
    void append(const Path& other);
    void close();
    void applyTransform(const AffineTransform& t);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    Point currentPoint() const { return current_; }
    // Bounding box of all points (control points included).
    Rect bounds() const;
    // Even-odd test against the flattened path.
    bool contains(Point p) const;
    bool operator==(const Path& o) const;

private:
    std::vector<Element> elements_;
    Point current_;
    Point start_;
};

struct TextStyle {
    FontPtr font;  // nullptr: system font 17
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    int numberOfLines = 0;  // 0: as many as fit
    std::optional<Shadow> shadow;
};

// A bitmap to draw on. Invalid when the size is empty or absurd (over
// 16384 pixels a side): then every call is a no-op and the image is empty.
class Canvas {
public:
    Canvas(Size size, double scale = 1.0, bool opaque = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool valid() const { return cr_ != nullptr; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }

    // State: transform, clip, alpha, blend mode, line settings.
    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform currentTransform() const;  // user to points
    void clipToRect(const Rect& r);
    void clipToPath(const Path& p);
    // The clip in current user coordinates (empty when nothing can show).
    Rect clipBounds() const;
    void setAlpha(double alpha);  // multiplies every following draw
    double alpha() const;
    void setBlendMode(CanvasBlendMode mode);
    void setLineWidth(double w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(const std::vector<double>& dashes, double phase = 0);  // empty: solid

    // Transparency group: draws in between are composited at once with `alpha`.
    void beginGroup();
    void endGroup(double alpha);

    void clear(Color c = Color::clear());
    void fillRect(const Rect& r, Color c);
    void strokeRect(const Rect& r, Color c);
    void clearRect(const Rect& r);
    void fillPath(const Path& p, Color c, bool evenOdd = false);
    void strokePath(const Path& p, Color c);
    void fillRoundedRect(const Rect& r, double radius, Color c);
    void strokeRoundedRect(const Rect& r, double radius, Color c);
    void fillOval(const Rect& r, Color c);
    void strokeOval(const Rect& r, Color c);
    void drawLine(Point a, Point b, Color c);
    // Linear gradient within the path (points in user coordinates).
    void fillLinearGradient(const Path& clip, const std::vector<Color>& colors, const std::vector<double>& locations,
                            Point start, Point end);
    // The shape's shadow only: filled with `color`, offset and softened by `blur`.
    void drawShadow(const Path& shape, Size offset, double blur, Color color);

    // Images are drawn scaled into `dest` (nearest for upscaling pixel art
    // is not needed; bilinear). Placeholders (see placeholderImage) draw
    // as a labelled box.
    void drawImage(const Image& image, const Rect& dest, double alpha = 1.0, CanvasBlendMode mode = CanvasBlendMode::Normal);
    void drawImage(const Image& image, const Rect& bounds, ContentMode mode, double alpha = 1.0);
    // A crossed box with the label, for images that are missing.
    void drawPlaceholder(const Rect& r, const std::string& label);

    // Text laid out in `rect` (top aligned); returns the size used.
    Size drawText(const std::string& text, const Rect& rect, const TextStyle& style);
    Size drawText(const AttributedText& text, const Rect& rect, const TextStyle& style);
    // One line at `point` (top left), no wrapping.
    Size drawText(const std::string& text, Point point, const FontPtr& font, Color color);

    // Straight-alpha RGBA pixels at the canvas's scale.
    Image image() const;
    core::Result<core::Data> pngData() const;
    // Written whole or not at all.
    core::Status writePng(const core::fs::path& path) const;

private:
    void applyColor(Color c);
    void addPath(const Path& p);
    bool drawable(const Rect& r) const;

    ::_cairo_surface* surface_ = nullptr;
    ::_cairo* cr_ = nullptr;
    Size size_;
    double scale_ = 1;
    int pw_ = 0, ph_ = 0;
    struct SavedState {
        double alpha;
        int degenerate;
    };
    std::vector<SavedState> stack_;
    double alpha_ = 1;
    int degenerate_ = 0;  // a singular or NaN transform: draw nothing until restore
    int groups_ = 0;
};

// A stand-in image for a bundle image that is missing: a small image that
// canvases draw as a labelled placeholder box of the size it is drawn at.
std::shared_ptr<Image> placeholderImage(const std::string& name, Size size = {40, 40});
// The name when `image` is a placeholder.
std::optional<std::string> placeholderName(const Image& image);

}  // namespace gfx
