/*
 * Measures and lays out two captions for a photo: a full one with the note above a row of place
 * and time, and a least one with a single row of place and camera. Both read their texts anew from
 * the photo's waypoint at each sizing and each layout, so no copy can go stale, but the two passes
 * have to use the same arithmetic or the content will not fit the height that was asked for. Rows
 * are built in two steps, first filling the items and then placing them, because placing depends
 * on which items are hidden and how wide their texts are.
 */
#include "app/photo/GVCaptionViews.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/GVPhoto.h"
#include "platform/core/Device.h"
#include "platform/core/Strings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TextView.h"

namespace {

// The space between the two items of a row, both when they fit side by side and when the first is
// cut short.
constexpr double kItemGap = 10;
constexpr double kItemFontSize = 12;
constexpr double kCaptionFontSize = 14;
const ui::Color kCaptionBackground = ui::Color::black().withAlpha(0.7);

// One line of text in `font`: its width and the line's height; 0 x 0 when empty.
ui::Size oneLineSize(const std::string& text, const gfx::Font& font) {
    // Without this case an empty text would still report a full line's height.
    if (text.empty()) return {0, 0};
    auto& measurer = gfx::TextMeasurer::current();
    return {measurer.lineWidth(text, font), measurer.metrics(font).lineHeight};
}

// A missing image takes no room and is measured as 0 x 0.
ui::Size imageSize(const ui::ImagePtr& image) {
    return image ? ui::Size{image->width(), image->height()} : ui::Size{0, 0};
}

// A row item: shown with its icon and text, or hidden with an empty frame.
void fillItem(GVIconLabel& item, const std::optional<std::string>& text, const std::optional<std::string>& icon,
              bool appFont) {
    // The old text and icon stay in a hidden item, so sizeThatFits would still measure them;
    // placeRow therefore goes by the hidden flag and not by the size.
    if (!text || text->empty()) {
        item.setHidden(true);
        item.setFrame({});
        return;
    }
    item.setHidden(false);
    // Set even without an icon, so that an item filled again does not keep its previous image.
    item.imageView()->setImage(icon ? ui::imageNamed(*icon) : nullptr);
    item.paddingWidth = 5;
    auto& label = *item.textLabel();
    label.setText(*text);
    label.textColor = ui::Color::white();
    label.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    label.setFont(Gotham::gothamBookWithSize(kItemFontSize, !appFont));
}

// The first item left, the second right, in a row of `width` starting at `base`.
void placeRow(GVIconLabel& first, GVIconLabel& second, double width, double base) {
    const double margin = GVFullCaptionView::kMargin, row = GVFullCaptionView::kRowHeight;
    auto place = [base, row](GVIconLabel& item, double x, double w, double h) {
        // Centres the item in the row's height: a row of 40 and an item of 16 put it 12 below
        // base. The layout is requested explicitly because a new text can leave the frame as it
        // was, while the label inside still has to be placed again.
        item.setFrame({x, base + (row - h) / 2, w, h});
        item.setNeedsLayout();
    };
    const ui::Size a = first.isHidden() ? ui::Size{} : first.sizeThatFits({});
    const ui::Size b = second.isHidden() ? ui::Size{} : second.sizeThatFits({});
    // An item on its own starts at the left margin, even if it is the second one.
    if (first.isHidden() || second.isHidden()) {
        if (!first.isHidden()) place(first, margin, a.width, a.height);
        if (!second.isHidden()) place(second, margin, b.width, b.height);
        return;
    }
    // With a width of 320 and margins of 15 there is room for 290. Items of 100 and 120 need 230
    // with the gap, so the first goes to x 15 and the second to x 125, right behind it and not at
    // the far edge.
    if (width - 2 * margin >= a.width + kItemGap + b.width) {
        place(first, margin, a.width, a.height);
        place(second, margin + a.width + kItemGap, b.width, b.height);
        return;
    }
    // Too wide together, the second keeps its full width at the right margin and the first gets
    // the rest. Items of 200 and 120 in a width of 320: the second starts at 185, the first is cut
    // to 160 and ends at 175, one gap before it. Its text is then truncated at the tail.
    place(second, width - margin - b.width, b.width, b.height);
    place(first, margin, width - margin - b.width - margin - kItemGap, a.height);
}

void styleCaption(ui::View& caption) {
    // A starting frame only; the width is flexible and the height is what sizeThatFits works out
    // from the texts.
    caption.setFrame({0, 0, 320, 44});
    caption.opaque = false;
    caption.setBackgroundColor(kCaptionBackground);
    caption.autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    caption.autoresizesSubviews = true;
}

}  // namespace

// ---- Icon label ----

std::shared_ptr<GVIconLabel> GVIconLabel::create() {
    auto label = std::make_shared<GVIconLabel>();
    // The subviews are attached here because no shared_ptr owns the view yet while its constructor
    // runs. A label made without create() would have them unattached.
    label->addSubview(label->textLabel_);
    label->addSubview(label->imageView_);
    return label;
}

GVIconLabel::GVIconLabel() : ui::View(ui::Rect{}) {
    autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    setBackgroundColor(ui::Color::clear());
    textLabel_ = ui::Label::create();
    textLabel_->setBackgroundColor(ui::Color::clear());
    textLabel_->textColor = ui::Color::white();
    imageView_ = ui::ImageView::create();
    imageView_->setBackgroundColor(ui::Color::clear());
    imageView_->setContentMode(ui::ContentMode::Center);
}

void GVIconLabel::didMoveToSuperview() {
    // Fills the superview as soon as it is added; placeRow later replaces this frame. On removal
    // there is no superview and the frame stays.
    if (auto s = superview()) setFrame(s->bounds());
}

// The natural size, whatever size is offered. An icon of 12 x 12, a padding of 5 and a text of 80
// x 15 give 97 x 15; without text the padding is dropped as well.
ui::Size GVIconLabel::sizeThatFits(ui::Size) const {
    const ui::Size icon = imageSize(imageView_->image());
    const ui::Size text = oneLineSize(textLabel_->text(), *textLabel_->font());
    if (text.width <= 0) return icon;
    return {icon.width + paddingWidth + text.width, std::max(icon.height, text.height)};
}

void GVIconLabel::layoutSubviews() {
    const ui::Size size = bounds().size;
    const ui::Size icon = imageSize(imageView_->image());
    imageView_->setFrame({0, (size.height - icon.height) / 2, icon.width, icon.height});
    const ui::Size text = oneLineSize(textLabel_->text(), *textLabel_->font());
    // The text gets its own width or the room left beside the icon, whichever is less. With an
    // icon of 12 and a padding of 5, a frame 60 wide leaves 43 for a text of 80, which is
    // truncated. A negative result means that not even icon and padding fit, and the label is
    // hidden.
    const double width = std::min(size.width - icon.width - paddingWidth, text.width);
    if (width >= 0) {
        textLabel_->setHidden(false);
        textLabel_->setFrame(
            {icon.width + paddingWidth, (size.height - text.height) / 2 + textLabelForceOffsetY, width, text.height});
    } else {
        textLabel_->setHidden(true);
        textLabel_->setFrame({});
    }
}

// ---- Texts ----

bool GVCaptionTexts::noteIsEmpty(const std::string& note) {
    if (note.empty()) return true;
    // A lone whitespace character counts as no note, while two spaces count as one. The length is
    // taken in UTF-16 units because a single space character may need several bytes in UTF-8.
    return core::toUtf16(note).size() == 1 && core::trimWhitespace(note).empty();
}

GVCaptionTexts GVCaptionTexts::of(const std::shared_ptr<GVPhotoProtocol>& photo) {
    GVCaptionTexts texts;
    auto rl = std::dynamic_pointer_cast<RLPhoto>(photo);
    // A null photo, another kind of photo or one without a waypoint yields the texts as
    // constructed, and the captions treat that as nothing to show.
    if (!rl || !rl->waypoint) return texts;
    auto& waypoint = *rl->waypoint;
    texts.note = waypoint.note.value_or("");
    texts.time = waypoint.localTimeWithYear();
    if (auto poi = waypoint.poi()) {
        texts.place = poi->name;
        texts.placeIcon = poi->galleryIconImage();
    } else {
        // Without a point of interest the address stands in, but only for a valid coordinate. The
        // icon may be set without a place, which does no harm since fillItem hides an item that
        // has no text.
        if (geo::CoordinateIsValid(waypoint.coordinate())) texts.place = waypoint.formattedAddress();
        texts.placeIcon = "gallery_location.png";
    }
    texts.camera = waypoint.cameraName();
    return texts;
}

// ---- Full caption ----

std::shared_ptr<GVFullCaptionView> GVFullCaptionView::initWithPhoto(std::shared_ptr<GVPhotoProtocol> photo) {
    auto caption = std::make_shared<GVFullCaptionView>();
    caption->photo_ = std::move(photo);
    // Attached after make_shared, for the same reason as in GVIconLabel::create.
    caption->addSubview(caption->locationLabel_);
    caption->addSubview(caption->timeLabel_);
    return caption;
}

GVFullCaptionView::GVFullCaptionView() {
    styleCaption(*this);
    captionFont_ = gfx::Font::systemFontOfSize(kCaptionFontSize);
    locationLabel_ = GVIconLabel::create();
    timeLabel_ = GVIconLabel::create();
    // The time's text is centred exactly on its icon; the place keeps the label's default offset.
    timeLabel_->textLabelForceOffsetY = 0;
}

double GVFullCaptionView::noteHeight(const std::string& note, double width) const {
    if (GVCaptionTexts::noteIsEmpty(note)) return 0;
    auto& measurer = gfx::TextMeasurer::current();
    const double line = measurer.metrics(*captionFont_).lineHeight;
    // Measured at the width the note is wrapped to, the caption's less both margins. The height
    // bound must stay above kShownLines lines: a result past that limit is what tells
    // layoutSubviews to use the scrolling view, and it need not be the note's whole height.
    return measurer
        .sizeOfText(note, *captionFont_, {width - 2 * kMargin, kMeasuredLines * line}, gfx::LineBreakMode::WordWrap)
        .height;
}

ui::Size GVFullCaptionView::sizeThatFits(ui::Size size) const {
    const GVCaptionTexts texts = GVCaptionTexts::of(photo_);
    // The caption's own width decides, as the browser sets it before asking.
    const double line = gfx::TextMeasurer::current().metrics(*captionFont_).lineHeight;
    // Capped at the visible lines. With a line height of 17, a note of six lines measures 102 but
    // counts as 68, and the margin below makes it 83 before the row is added.
    const double t = std::min(noteHeight(texts.note, bounds().width()), kShownLines * line);
    double height = t > 0 ? t + kMargin : 0;
    if (!texts.time.empty() || (texts.place && !texts.place->empty())) height += kRowHeight;
    return {size.width, height};
}

void GVFullCaptionView::layoutSubviews() {
    const GVCaptionTexts texts = GVCaptionTexts::of(photo_);
    const double width = bounds().width();
    double block = 0;
    // With no note, block stays 0 and the row moves up to the top edge. The note views are hidden
    // but kept.
    if (GVCaptionTexts::noteIsEmpty(texts.note)) {
        if (captionLabel_) captionLabel_->setHidden(true);
        if (captionTextView_) captionTextView_->setHidden(true);
    } else {
        const double line = gfx::TextMeasurer::current().metrics(*captionFont_).lineHeight;
        const double t = noteHeight(texts.note, width);
        double used = t;
        // A few hundredths of slack: four measured lines may sum a hair above four line heights.
        if (t <= kShownLines * line + 0.05) {
            if (captionTextView_) {
                // Only one of the two note views is attached at a time. The same note can change
                // sides when the width changes, as after a rotation, so the unused view is
                // detached but kept for later.
                captionTextView_->setHidden(true);
                captionTextView_->removeFromSuperview();
            }
            if (!captionLabel_) {
                captionLabel_ = ui::Label::create();
                // Must be the same font and size as captionFont_, with which the height was
                // measured; otherwise the lines would break differently and be cut off.
                captionLabel_->setFont(gfx::Font::systemFontOfSize(kCaptionFontSize));
                captionLabel_->numberOfLines = 0;
                captionLabel_->textColor = ui::Color::white();
                captionLabel_->setBackgroundColor(ui::Color::clear());
            }
            if (captionLabel_->superview().get() != this) addSubview(captionLabel_);
            captionLabel_->setHidden(false);
            captionLabel_->setText(texts.note);
            captionLabel_->setFrame({kMargin, kTextTop, width - 2 * kMargin, t});
        } else {
            if (captionLabel_) {
                captionLabel_->setHidden(true);
                captionLabel_->removeFromSuperview();
            }
            if (!captionTextView_) {
                captionTextView_ = ui::TextView::create();
                captionTextView_->setBackgroundColor(ui::Color::clear());
                captionTextView_->setFont(gfx::Font::systemFontOfSize(kCaptionFontSize));
                captionTextView_->textColor = ui::Color::white();
                captionTextView_->editable = false;
                captionTextView_->showsHorizontalScrollIndicator = false;
                captionTextView_->showsVerticalScrollIndicator = true;
            }
            if (captionTextView_->superview().get() != this) addSubview(captionTextView_);
            captionTextView_->setHidden(false);
            captionTextView_->setText(texts.note);
            // The view takes just the visible lines; the remainder of the note is reached by
            // scrolling.
            used = kShownLines * line;
            // Only the left margin is taken off, so the view reaches the caption's right edge and
            // the scroll indicator runs in the right margin, 5 from the edge.
            captionTextView_->setFrame({kMargin, kTextTop, width - kMargin, used});
            // The container inset and the offset below are derived from this one value, so the
            // text keeps its place whichever is chosen: with -6, a container inset of 6 less an
            // offset of 6 leaves it at the frame's left edge.
            const double left = core::Device::compareSystemVersion("7.0") < 0 ? -8 : -6;
            captionTextView_->setContentInset({-8, left, 0, 0});
            captionTextView_->scrollIndicatorInsets = {0, 0, 0, 5};
            // The text starts where the negative insets put it, as on the
            // phone; the text container lines the note up with the label's
            // (x 15, wrapped at the caption's width - 30).
            captionTextView_->textContainerInset = {8, -left, 8, kMargin + left};
            captionTextView_->setContentOffset({-left, 8});
        }
        // Has to match the height that sizeThatFits adds up before the row, or the row would fall
        // outside the caption.
        block = used + kMargin;
    }
    fillItem(*locationLabel_, texts.place, texts.placeIcon, false);
    fillItem(*timeLabel_, texts.time, std::string("gallery_time.png"), true);
    placeRow(*locationLabel_, *timeLabel_, width, block);
}

void GVFullCaptionView::flashScrollBarIfHave() {
    // A short note sits in the label and has nothing to scroll; the text view may still exist from
    // an earlier layout, so its being hidden or detached is checked too.
    if (captionTextView_ && !captionTextView_->isHidden() && captionTextView_->superview())
        captionTextView_->flashScrollIndicators();
}

// ---- Least caption ----

std::shared_ptr<GVLeastCaptionView> GVLeastCaptionView::initWithPhoto(std::shared_ptr<GVPhotoProtocol> photo) {
    auto caption = std::make_shared<GVLeastCaptionView>();
    caption->photo_ = std::move(photo);
    caption->addSubview(caption->locationLabel_);
    caption->addSubview(caption->cameraLabel_);
    return caption;
}

GVLeastCaptionView::GVLeastCaptionView() {
    styleCaption(*this);
    locationLabel_ = GVIconLabel::create();
    cameraLabel_ = GVIconLabel::create();
}

ui::Size GVLeastCaptionView::sizeThatFits(ui::Size size) const {
    const GVCaptionTexts texts = GVCaptionTexts::of(photo_);
    const bool any = (texts.place && !texts.place->empty()) || (texts.camera && !texts.camera->empty());
    // With neither text the width is 0 as well, unlike the full caption, which returns the offered
    // width even when its height is 0.
    return any ? ui::Size{size.width, GVFullCaptionView::kRowHeight} : ui::Size{0, 0};
}

void GVLeastCaptionView::layoutSubviews() {
    const GVCaptionTexts texts = GVCaptionTexts::of(photo_);
    const bool hasPlace = texts.place && !texts.place->empty();
    const bool hasCamera = texts.camera && !texts.camera->empty();
    if (!hasPlace && !hasCamera) {
        // Both items are emptied and the caption takes itself off the photo, its empty frame
        // matching the 0 x 0 of sizeThatFits.
        fillItem(*locationLabel_, std::nullopt, std::nullopt, false);
        fillItem(*cameraLabel_, std::nullopt, std::nullopt, false);
        setFrame({});
        setHidden(true);
        return;
    }
    fillItem(*cameraLabel_, texts.camera, std::string("gallery_info.png"), false);
    fillItem(*locationLabel_, texts.place, texts.placeIcon, false);
    // There is no note above, so the row starts at 0 and fills the caption's height.
    placeRow(*locationLabel_, *cameraLabel_, bounds().width(), 0);
}
