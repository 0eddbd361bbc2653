#pragma once
// The captions of the photo browser's pages, read from the waypoint of an
// RLPhoto (a photo without one gives empty texts):
// - GVFullCaptionView, over the bottom of the page while the controls show:
//   the note (up to four lines as a label; longer, four lines of a
//   scrollable text view), then a row with the place and the local time;
// - GVLeastCaptionView, at the very bottom while the controls are hidden:
//   one row with the place and the camera name; it hides itself when both
//   are empty;
// - GVIconLabel, an icon followed by one line of text: every row item.
//
// Texts: note = the waypoint's note, which counts as empty when it is one
// whitespace or line-break character; time = localTimeWithYear; place = the
// point of interest's name, else the formatted address when the coordinate
// is valid; camera = cameraName. The place icon is the point of interest's
// gallery icon (none for categories without one), else
// "gallery_location.png".
//
// Rows are 24 points high, items centred in them, 15 points from the sides.
// Two items stand side by side (10 apart) when they fit in the width - 30;
// otherwise the second keeps its width at the right margin and the first
// is cut at its tail to end 10 points before it.
//
// Both captions are 320 x 44 black at alpha 0.7 when made; the browser
// sizes them with sizeThatFits and places them. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
class TextView;
}  // namespace ui
class GVPhotoProtocol;
class OstraWaypoint;

class GVIconLabel : public ui::View {
public:
    static std::shared_ptr<GVIconLabel> create();
    GVIconLabel();  // use create() (the parts join the view there)
    std::string className() const override { return "GVIconLabel"; }

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    double paddingWidth = 5;
    double textLabelForceOffsetY = 0;

    // (icon width + gap + text width, the larger height); the icon's size
    // without text. The size offered is no limit.
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;
    // Takes its superview's bounds (the caption lays it out afterwards).
    void didMoveToSuperview() override;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> textLabel_;
};

// What the captions show of a photo.
struct GVCaptionTexts {
    std::string note;
    std::string time;
    std::optional<std::string> place;
    std::optional<std::string> placeIcon;
    std::optional<std::string> camera;

    static GVCaptionTexts of(const std::shared_ptr<GVPhotoProtocol>& photo);
    // No characters, or a single whitespace or line-break character.
    static bool noteIsEmpty(const std::string& note);
};

class GVFullCaptionView : public ui::View {
public:
    static constexpr double kMargin = 15;
    static constexpr double kTextTop = 10;
    static constexpr double kRowHeight = 24;
    static constexpr int kShownLines = 4;
    static constexpr int kMeasuredLines = 6;

    static std::shared_ptr<GVFullCaptionView> initWithPhoto(std::shared_ptr<GVPhotoProtocol> photo);
    GVFullCaptionView();
    std::string className() const override { return "GVFullCaptionView"; }

    const std::shared_ptr<GVPhotoProtocol>& photo() const { return photo_; }
    // The height for the caption's own width (the width offered is kept).
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;
    // Flashes the text view's scroll indicators when it exists and shows.
    void flashScrollBarIfHave();

    const std::shared_ptr<ui::Label>& captionLabel() const { return captionLabel_; }
    const std::shared_ptr<ui::TextView>& captionTextView() const { return captionTextView_; }
    const std::shared_ptr<GVIconLabel>& locationLabel() const { return locationLabel_; }
    const std::shared_ptr<GVIconLabel>& timeLabel() const { return timeLabel_; }

private:
    // The note word-wrapped in the caption font within width - 30 and six
    // lines: its height (0 when the note counts as empty).
    double noteHeight(const std::string& note, double width) const;

    std::shared_ptr<GVPhotoProtocol> photo_;
    gfx::FontPtr captionFont_;
    std::shared_ptr<ui::Label> captionLabel_;
    std::shared_ptr<ui::TextView> captionTextView_;
    std::shared_ptr<GVIconLabel> locationLabel_;
    std::shared_ptr<GVIconLabel> timeLabel_;
};

class GVLeastCaptionView : public ui::View {
public:
    static std::shared_ptr<GVLeastCaptionView> initWithPhoto(std::shared_ptr<GVPhotoProtocol> photo);
    GVLeastCaptionView();
    std::string className() const override { return "GVLeastCaptionView"; }

    const std::shared_ptr<GVPhotoProtocol>& photo() const { return photo_; }
    // 24 high when there is a place or a camera name, else 0 x 0.
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;

    const std::shared_ptr<GVIconLabel>& locationLabel() const { return locationLabel_; }
    const std::shared_ptr<GVIconLabel>& cameraLabel() const { return cameraLabel_; }

private:
    std::shared_ptr<GVPhotoProtocol> photo_;
    std::shared_ptr<GVIconLabel> locationLabel_;
    std::shared_ptr<GVIconLabel> cameraLabel_;
};
