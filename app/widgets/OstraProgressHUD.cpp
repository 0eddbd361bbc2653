/*
 * Each show call builds a new overlay through make, sets its tag or text, and then adds it to the
 * host. The hide calls find overlays by searching the host's subviews, so no other record of them
 * is kept. With a null host the overlay is still built and returned, but belongs to no view.
 */
#include "app/widgets/OstraProgressHUD.h"

#include "platform/graphics/TextMeasurer.h"

void OstraProgressHUD::buildParts() {
    const double w = bounds().width(), h = bounds().height();
    autoresizingMask = ui::ViewAutoresizingNone;
    layer()->zPosition = 10;

    blackBackground = ui::View::create({(w - kSquareSide) / 2, (h - kSquareSide) / 2, kSquareSide, kSquareSide});
    blackBackground->setBackgroundColor(gfx::Color::black());
    blackBackground->setCornerRadius(4);
    addSubview(blackBackground);

    indicator = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::White);
    indicator->setFrame({(w - kSpinnerSide) / 2, (h - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide});
    indicator->startAnimating();
    addSubview(indicator);

    label = ui::Label::create({blackBackground->frame().x(), blackBackground->frame().y(), kSquareSide, 20});
    label->setBackgroundColor(gfx::Color::clear());
    label->textColor = gfx::Color::white();
    label->textAlignment = gfx::TextAlignment::Center;
    label->setFont(gfx::Font::systemFontOfSize(12));
}

std::shared_ptr<OstraProgressHUD> OstraProgressHUD::make(const std::shared_ptr<ui::View>& host) {
    auto hud = std::make_shared<OstraProgressHUD>(host ? host->bounds() : ui::Rect{});
    hud->buildParts();
    // Dims the square alone: spinner and label are its siblings, not its children, so they keep
    // their full strength.
    hud->blackBackground->setAlpha(0.5);
    return hud;
}

std::shared_ptr<OstraProgressHUD> OstraProgressHUD::showProgressHUD(const std::shared_ptr<ui::View>& host) {
    return showProgressHUD(host, 0);
}

std::shared_ptr<OstraProgressHUD> OstraProgressHUD::showProgressHUD(const std::shared_ptr<ui::View>& host, int tag) {
    // Clears tag 0 whatever the new tag is: showing tag 5 twice stacks two overlays, and hiding
    // tag 5 removes both.
    hideProgresssHUD(host);
    auto hud = make(host);
    hud->tag = tag;
    if (host) host->addSubview(hud);
    return hud;
}

std::shared_ptr<OstraProgressHUD> OstraProgressHUD::showProgressHUD(const std::shared_ptr<ui::View>& host,
                                                                    const std::optional<std::string>& text) {
    auto hud = make(host);
    hud->label->setText(text.value_or(""));
    hud->addSubview(hud->label);
    hud->layoutText(text);
    if (host) host->addSubview(hud);
    return hud;
}

void OstraProgressHUD::layoutText(const std::optional<std::string>& text) {
    const double w = (text ? gfx::TextMeasurer::current().lineWidth(*text, *label->font()) : 0) + 20;
    auto spinner = indicator->frame();
    // Makes room for the label: in a host 480 high the spinner now ends at 242.5 and the label
    // runs from 244.5 to 264.5, above the square's lower edge at 267.5.
    spinner.origin.y -= 7.5;
    indicator->setFrame(spinner);
    auto square = blackBackground->frame();
    if (w > kSquareSide) {
        // The extra width is split between both sides: a text 80 wide gives w = 100, so the square
        // moves left by 22.5.
        square.origin.x -= (w - kSquareSide) / 2;
        square.size.width = w;
        blackBackground->setFrame(square);
    }
    label->setFrame({square.x(), spinner.maxY() + 2, square.width(), 20});
}

void OstraProgressHUD::hideProgresssHUD(const std::shared_ptr<ui::View>& host) { hideProgresssHUD(host, 0); }

void OstraProgressHUD::hideProgresssHUD(const std::shared_ptr<ui::View>& host, int tag) {
    if (!host) return;
    const auto subviews = host->subviews();
    // The cast spares other views with the same tag, and the loop walks a copy, which removals do
    // not disturb.
    for (const auto& v : subviews)
        if (v->tag == tag && std::dynamic_pointer_cast<OstraProgressHUD>(v)) v->removeFromSuperview();
}
