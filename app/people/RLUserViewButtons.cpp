#include "app/people/RLUserViewButtons.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

ui::ImagePtr counterImage(const char* name, int leftCap, int topCap) {
    auto image = ui::imageNamed(name);
    if (!image) return nullptr;
    return std::make_shared<const gfx::Image>(image->stretchableWithCaps(leftCap, topCap));
}

}  // namespace

// ---- The base ----

void RLUserViewCounterButton::ensureConfigured() {
    if (configured_) return;
    configured_ = true;
    adjustsImageWhenHighlighted = false;
    auto background = ui::ImageView::create(bounds());
    background->tag = kBackgroundTag;
    background->userInteractionEnabled = false;
    addSubview(background);
    auto text = ui::Label::create();
    text->tag = kLabelTag;
    text->setBackgroundColor(gfx::Color::clear());
    text->lineBreakMode = gfx::LineBreakMode::TruncateTail;
    text->userInteractionEnabled = false;
    addSubview(text);
    configure();
}

std::shared_ptr<ui::ImageView> RLUserViewCounterButton::backgroundView() {
    ensureConfigured();
    return std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(kBackgroundTag));
}

std::shared_ptr<ui::Label> RLUserViewCounterButton::label() {
    ensureConfigured();
    return std::dynamic_pointer_cast<ui::Label>(viewWithTag(kLabelTag));
}

void RLUserViewCounterButton::setFrame(const ui::Rect& frame) {
    ui::Button::setFrame(frame);
    if (auto background = std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(kBackgroundTag)))
        background->setFrame(bounds());
}

void RLUserViewCounterButton::highlight() {
    if (auto background = backgroundView()) background->setHighlighted(true);
}

void RLUserViewCounterButton::cancelHighlight() {
    if (auto background = backgroundView()) background->setHighlighted(false);
}

double RLUserViewCounterButton::textWidth() {
    auto text = label();
    auto measurer = gfx::TextMeasurer::currentShared();
    if (!text->attributedText().empty())
        return std::ceil(measurer->sizeOfText(text->attributedText(), *text->font(), ui::Size(0, 0),
                                              gfx::LineBreakMode::Clip, 1).width);
    return std::ceil(measurer->lineWidth(text->text(), *text->font()));
}

// ---- Trips ----

std::shared_ptr<RLUserViewTripButton> RLUserViewTripButton::create(const ui::Rect& frame) {
    auto button = std::make_shared<RLUserViewTripButton>(frame);
    button->ensureConfigured();
    return button;
}

void RLUserViewTripButton::configure() {
    auto background = backgroundView();
    background->setImage(counterImage("userinfo_trips.png", 10, 10));
    background->setHighlightedImage(counterImage("userinfo_trips_hl.png", 10, 10));
    // A bundle without the badge picture: its colour.
    if (!background->image()) {
        background->setBackgroundColor(gfx::RGB(74, 189, 204));
        background->layer()->cornerRadius = 18;
    }
    auto text = label();
    text->setFont(Gotham::gothamBoldWithSize(26, false));
    text->textColor = gfx::Color::white();
    text->textAlignment = ui::TextAlignment::Center;
}

void RLUserViewTripButton::showTripsCount(int n) {
    tripCount = n;
    auto text = label();
    text->setText(core::format("%d", n));
    ui::Rect frame = this->frame();
    if (n < 10) {
        text->setFrame(ui::Rect(3, 0, 37, 37));
        frame.size.width = 72;
    } else {
        const double width = textWidth();
        text->setFrame(ui::Rect(8, 0, width, 37));
        frame.size.width = width + 45;
    }
    setFrame(frame);
}

// ---- Mileage ----

std::shared_ptr<RLUserViewMileagesButton> RLUserViewMileagesButton::create(const ui::Rect& frame) {
    auto button = std::make_shared<RLUserViewMileagesButton>(frame);
    button->ensureConfigured();
    return button;
}

void RLUserViewMileagesButton::configure() {
    auto background = backgroundView();
    background->setImage(counterImage("userinfo_mileages.png", 20, 10));
    background->setHighlightedImage(counterImage("userinfo_mileages_hl.png", 20, 10));
    if (!background->image()) {
        background->setBackgroundColor(gfx::RGB(236, 246, 248));
        background->layer()->cornerRadius = 14;
    }
    auto text = label();
    text->setFont(Gotham::gothamBookWithSize(20, false));
    text->textColor = gfx::RGB(74, 189, 204);
}

void RLUserViewMileagesButton::showMileages(const std::string& figure, const std::string& unit) {
    auto text = label();
    // The unit smaller than the figure, as on the trip pages: the banner
    // keeps room for the trips beside it.
    text->setAttributedText({{figure, text->font(), std::nullopt, std::nullopt},
                             {unit, Gotham::gothamBookWithSize(11, unit), std::nullopt, std::nullopt}});
    const double width = textWidth();
    text->setFrame(ui::Rect(18, 1, width, 25));
    ui::Rect frame = this->frame();
    frame.size.width = width + 33;
    setFrame(frame);
}

void RLUserViewMileagesButton::highlight() {
    RLUserViewCounterButton::highlight();
    label()->textColor = gfx::RGB(46, 157, 171);
}

void RLUserViewMileagesButton::cancelHighlight() {
    RLUserViewCounterButton::cancelHighlight();
    label()->textColor = gfx::RGB(74, 189, 204);
}

// ---- Notifications ----

std::shared_ptr<RLUserViewNotificationButton> RLUserViewNotificationButton::create(const ui::Rect& frame) {
    auto button = std::make_shared<RLUserViewNotificationButton>(frame);
    button->ensureConfigured();
    button->showCount(0);
    return button;
}

void RLUserViewNotificationButton::configure() {
    auto bubble = backgroundView();
    bubble->setImage(counterImage("userinfo_messages.png", 16, 10));
    if (!bubble->image()) {
        bubble->setBackgroundColor(gfx::RGB(236, 94, 72));
        bubble->layer()->cornerRadius = 10;
    }
    auto text = label();
    text->setFont(Gotham::gothamBookWithSize(12, false));
    text->textColor = gfx::Color::white();
}

void RLUserViewNotificationButton::showCount(int n) {
    count = std::max(0, n);
    auto bubble = backgroundView();
    auto text = label();
    text->setText(core::format("%d", n));
    zeroLook_ = count == 0;
    setImage(ui::imageNamed(zeroLook_ ? "userinfo_zero_message.png" : "userinfo_messages_bg.png"), ui::ControlStateNormal);
    setImage(ui::imageNamed(zeroLook_ ? "userinfo_zero_message_hl.png" : "userinfo_messages_bg_hl.png"),
             ui::ControlStateHighlighted);
    bubble->setHidden(zeroLook_);
    text->setHidden(zeroLook_);
    if (zeroLook_) return;
    const double width = textWidth();
    const double bubbleWidth = width + (core::prefersChinese() ? 26 : 30);
    // As high as its label (the background view starts with the button's height).
    bubble->setFrame(ui::Rect((bounds().width() - bubbleWidth) / 2, 9, bubbleWidth, 20));
    text->setFrame(ui::Rect(bubble->frame().x() + 16, 7, width, 20));
}

// ---- Layout views ----

bool RLUserView::pointInside(ui::Point point, const ui::Event* event) const {
    if (ui::View::pointInside(point, event)) return true;
    auto overhang = const_cast<RLUserView*>(this)->viewWithTag(kOverhangTag);
    if (!overhang || overhang->isHidden()) return false;
    return overhang->pointInside(convertPointToView(point, overhang), event);
}
