/*
 * Pairs one image view with one label and sizes them on request: doLayout reads the image's size,
 * measures the text in what is left, places both along the top edge and fits the view around them.
 * Nothing here runs it on a change, so call it again after altering the image, text, font,
 * maxWidth or paddingWidth.
 */
#include "app/shell/RLIconLabel.h"

#include <algorithm>

#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

RLIconLabel::RLIconLabel() : ui::View(ui::Rect()) {
    setBackgroundColor(ui::Color::clear());
    textLabel_ = ui::Label::create();
    textLabel_->setBackgroundColor(ui::Color::clear());
    textLabel_->textColor = ui::Color::white();
    imageView_ = ui::ImageView::withImage(nullptr);
    imageView_->setBackgroundColor(ui::Color::clear());
    imageView_->setContentMode(ui::ContentMode::Center);
}

// The subviews are attached here, not in the constructor, so a view made without create has none.
std::shared_ptr<RLIconLabel> RLIconLabel::create() {
    auto view = std::make_shared<RLIconLabel>();
    view->addSubview(view->textLabel_);
    view->addSubview(view->imageView_);
    return view;
}

ui::Size RLIconLabel::doLayout(ui::Size size) {
    (void)size;
    ui::Size imageSize;
    if (auto image = imageView_->image()) imageSize = ui::Size(image->width(), image->height());
    ui::Size textSize;
    const std::string& text = textLabel_->text();
    auto& measurer = gfx::TextMeasurer::current();
    if (maxWidth > 0) {
        // With maxWidth 320, padding 5 and an image 20 wide, the text gets 295. The padding counts
        // even when the image or the text is missing.
        double room = maxWidth - imageSize.width - paddingWidth;
        if (room > 0 && !text.empty())
            textSize = measurer.sizeOfText(text, *textLabel_->font(), ui::Size(room, 0), textLabel_->lineBreakMode);
    } else if (!text.empty()) {
        textSize = measurer.sizeOfText(text, *textLabel_->font(), ui::Size(0, 0), textLabel_->lineBreakMode, 1);
    }
    imageView_->setFrame(ui::Rect(0, 0, imageSize.width, imageSize.height));
    textLabel_->setFrame(ui::Rect(imageSize.width + paddingWidth, 0, textSize.width, textSize.height));
    ui::Size result(imageSize.width + paddingWidth + textSize.width, std::max(imageSize.height, textSize.height));
    setFrame(ui::Rect(frame().x(), frame().y(), result.width, result.height));
    return result;
}
