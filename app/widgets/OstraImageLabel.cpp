/*
 * Builds and lays out small icon, caption and count views from shared parts: an image, two labels
 * and an invisible tap button. initWithFrame creates the parts and asks the virtual createImage
 * for the picture, so it must run before any setter. Setters that change a text end in the virtual
 * relayout, where subclasses place the parts, measure the text and size the view. A tap passes
 * pointInside, reaches the button and goes through clicked to the weakly held delegate.
 */
#include "app/widgets/OstraImageLabel.h"

#include <algorithm>

#include "app/category/RLMileageText.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/NamedImages.h"

namespace {

gfx::Color captionGrey() { return gfx::Color::colorWithWhite(0.6); }

}  // namespace

// ---- OstraImageLabel ----

void OstraImageLabel::initWithFrame(const ui::Rect& frame) {
    imageView_ = ui::ImageView::create();
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    // A virtual call: made from a constructor it would reach the base version and give null.
    imageView_->setImage(createImage());
    label_ = ui::Label::create();
    numberLabel_ = ui::Label::create();
    for (const auto& l : {label_, numberLabel_}) {
        l->textColor = captionGrey();
        l->setFont(Gotham::defaultWithSize(12));
        l->setBackgroundColor(gfx::Color::clear());
    }
    backgroundBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    backgroundBtn_->setFrame({0, 0, frame.size.width, frame.size.height});
    backgroundBtn_->setBackgroundColor(gfx::Color::clear());
    backgroundBtn_->addTarget(sharedAs<OstraImageLabel>(), &OstraImageLabel::clicked, ui::ControlEventTouchUpInside);
    addSubview(imageView_);
    addSubview(label_);
    addSubview(numberLabel_);
    // Added last so that it lies above the icon and the labels and takes the touch.
    addSubview(backgroundBtn_);
}

// Reads the frame, so the view's own size must be set first. A 40 by 15 label gets a 60 by 35
// button at (-10, -10).
void OstraImageLabel::relayout() {
    const ui::Size size = frame().size;
    backgroundBtn_->setFrame({-10, -10, size.width + 20, size.height + 20});
}

void OstraImageLabel::setCount(int count) { setCountText(std::to_string(count)); }

void OstraImageLabel::setCountText(const std::string& text) {
    numberLabel_->setText(text);
    relayout();
}

void OstraImageLabel::clicked() {
    // The strong copy keeps the delegate alive through both calls; an expired delegate means the
    // tap does nothing.
    auto d = delegate.lock();
    if (d && d->respondsToImageLabelClicked()) d->imageLabelClicked(*this);
}

bool OstraImageLabel::pointInside(ui::Point point, const ui::Event* event) const {
    if (ui::View::pointInside(point, event)) return true;
    // The superview test matters after removeButton: the member still holds the detached button,
    // whose old frame would otherwise go on accepting points in the margin.
    return backgroundBtn_ && backgroundBtn_->superview().get() == this && !backgroundBtn_->isHidden() &&
           backgroundBtn_->frame().contains(point);
}

double OstraImageLabel::textWidth(const ui::Label& label) {
    // Returning early also means a label without text needs no font; with text, the font must not
    // be null.
    if (label.text().empty()) return 0;
    return gfx::TextMeasurer::current().lineWidth(label.text(), *label.font());
}

void OstraImageLabel::layoutIconCaptionCount(const ui::Rect& icon, double captionX, double textHeight,
                                             double ownHeight) {
    // With captionX 14, a 30-wide caption, a 20-wide count and margin 1, the count starts at 45
    // and the view is 65 wide. An empty caption still leaves the margin: the count then starts at
    // 15.
    const double cw = textWidth(*label_), nw = textWidth(*numberLabel_), m = marginBetweenLabel();
    place(imageView_, icon);
    place(label_, {captionX, 0, cw, textHeight});
    place(numberLabel_, {captionX + cw + m, 0, nw, textHeight});
    setOwnSize(captionX + cw + m + nw, ownHeight);
    // The qualified name is essential: a plain relayout() would dispatch to the subclass, which
    // called this method, and recurse without end.
    OstraImageLabel::relayout();
}

void OstraImageLabel::setOwnSize(double width, double height) {
    ui::Rect f = frame();
    f.size = {width, height};
    setFrame(f);
}

// ---- Likes, comments, waypoints ----

void OstraLikeLabel::relayout() { layoutIconCaptionCount({0, 1, 12, 12}, 14, 15, 15); }

ui::ImagePtr OstraLikeLabel::createImage() { return ui::imageNamed("like_image.png"); }

void OstraCommentLabel::relayout() { layoutIconCaptionCount({0, 3, 11, 10}, 13, 15, 15); }

ui::ImagePtr OstraCommentLabel::createImage() { return NoCache::imageNamedWithoutCache("comment.png"); }

void OstraWaypointLabel::initWithFrame(const ui::Rect& frame) {
    OstraImageLabel::initWithFrame(frame);
    // Only stored here; the caption is measured at the next relayout, for example the one setCount
    // runs.
    label_->setText(core::Bundle::localizedString("FOOTPRINTS", ""));
}

void OstraWaypointLabel::relayout() { layoutIconCaptionCount({0, 0, 8, 13}, 11, 15, 15); }

ui::ImagePtr OstraWaypointLabel::createImage() { return NoCache::imageNamedWithoutCache("location_pin.png"); }

// ---- Bookmarks and mileage ----

void OstraBookmarkLabel::initWithFrame(const ui::Rect& frame) {
    OstraImageLabel::initWithFrame(frame);
    // Replaces the base class's 12-point fonts, so it has to follow the base set-up that creates
    // the labels.
    const double size = Gotham::chineseInterface() ? 11 : 10;
    label_->setFont(Gotham::gothamBookWithSize(size, true));
    numberLabel_->setFont(Gotham::gothamBookWithSize(size, false));
}

void OstraBookmarkLabel::relayout() {
    // The picture keeps its own size and is centred in the height the frame has on entry: an
    // 11-high picture in a 15-high frame gets y = 2.
    const ui::Size image = ui::imageSize(imageView_->image());
    layoutIconCaptionCount({0, (frame().size.height - image.height) / 2, image.width, image.height}, 14, 16, 15);
}

ui::ImagePtr OstraBookmarkLabel::createImage() { return ui::imageNamed("bookmarks.png"); }

ui::ImagePtr OstraMileageLabel::createImage() { return NoCache::imageNamedWithoutCache("mileage_cup.png"); }

void OstraMileageLabel::setCount(int count) {
    // Only exactly zero hides the view. Text and layout are still updated while it is hidden.
    setHidden(count == 0);
    numberLabel_->setText(RLMileageText::compact(count, RLMileageText::interfaceLanguage()));
    relayout();
}

// ---- Time and place ----

void OstraTimeLabel::initWithFrame(const ui::Rect& frame) {
    OstraImageLabel::initWithFrame(frame);
    label_->textColor = captionGrey();
    label_->setFont(Gotham::gothamBookWithSize(12, false));
    // Only detached: the member stays set, so inherited code that writes to the count label still
    // has an object.
    numberLabel_->removeFromSuperview();
}

void OstraTimeLabel::relayout() {
    const double cw = textWidth(*label_);
    place(imageView_, {0, 1, 15, 15});
    place(label_, {17.5, 0, cw, 15});
    setOwnSize(cw + 17.5, 15);
    OstraImageLabel::relayout();
}

ui::ImagePtr OstraTimeLabel::createImage() { return ui::imageNamed("clock_gray.png"); }

void OstraTimeLabel::setText(const std::string& text) {
    label_->setText(text);
    relayout();
}

void OstraTimeLabel::removeButton() {
    // relayout still sets the detached button's frame, so the member must not be cleared.
    backgroundBtn_->removeFromSuperview();
    delegate.reset();
}

void OstraTimeLabel12::relayout() {
    // The parent's layout first: the tap area keeps the parent's size.
    OstraTimeLabel::relayout();
    // For a 30-wide caption the parent left a 67.5 by 35 button; the view itself now shrinks to 44
    // by 12.
    const double cw = textWidth(*label_);
    place(imageView_, {0, 0, 12, 12});
    // The 16-high text starts at -2 so that its middle, at 6, meets the middle of the 12-point
    // icon.
    place(label_, {14, -2, cw, 16});
    setOwnSize(cw + 14, 12);
}

void OstraTimeLabel14::relayout() {
    OstraTimeLabel::relayout();
    const double cw = textWidth(*label_);
    place(imageView_, {0, 0, 14, 14});
    place(label_, {16, 0, cw, 14});
    setOwnSize(cw + 16, 14);
}

ui::ImagePtr OstraTimeLabel14::createImage() { return ui::imageNamed("clock_gray_big"); }

void OstraLocationLabel::initWithFrame(const ui::Rect& frame) {
    OstraTimeLabel::initWithFrame(frame);
    label_->textColor = gfx::RGB(74, 189, 204);
    label_->setFont(gfx::Font::systemFontOfSize(13));
}

void OstraLocationLabel::relayout() {
    // A 120-wide name with maxWidth 80 gets 80. With the default maxWidth of 0 the caption has no
    // width, and a new maxWidth takes effect at the next relayout.
    const double w = std::max(0.0, std::min(textWidth(*label_), maxWidth));
    place(imageView_, {0, 1, 8, 12});
    place(label_, {12, 0, w, 15});
    setOwnSize(w + 10, 15);
    const ui::Size size = frame().size;
    backgroundBtn_->setFrame({-10, -10, size.width + 20, size.height + 20});
}

ui::ImagePtr OstraLocationLabel::createImage() { return ui::imageNamed("location_pin.png"); }
