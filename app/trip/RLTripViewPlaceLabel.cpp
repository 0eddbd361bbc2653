/*
 * Draws a trip's countries and cities on one line. setCountries throws away the subviews of the
 * previous call, lays the flags out from the left, and gives the cities what is left of the line.
 * The full text is then measured against that width to decide whether the omission picture goes
 * over the right end.
 */
#include "app/trip/RLTripViewPlaceLabel.h"

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Hierarchy.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraPlace.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "platform/core/Strings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

RLTripViewPlaceLabel::RLTripViewPlaceLabel(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<RLTripViewPlaceLabel> RLTripViewPlaceLabel::create(const ui::Rect& frame) {
    auto label = std::make_shared<RLTripViewPlaceLabel>(frame);
    label->userInteractionEnabled = false;
    return label;
}

void RLTripViewPlaceLabel::setCountries(const std::vector<std::shared_ptr<OstraPlace>>& countries,
                                        const std::vector<std::string>& cities) {
    // The two members are reset along with the subviews because the return for an empty text below
    // would otherwise leave them pointing at removed views.
    Hierarchy::removeSubviews(sharedAs<ui::View>());
    citiesLabel_.reset();
    omission_.reset();

    size_t flags = 0;
    for (const auto& country : countries) {
        if (flags == kMaxFlags) break;
        // Each flag takes 32 points, a 27 wide ring and a gap of 5. The flag itself is 25 wide and
        // set in by 1, so the ring shows as a thin grey rim.
        const double x = 32.0 * static_cast<double>(flags);
        auto ring = ui::View::create({x, 0, 27, 27});
        ring->setBackgroundColor(gfx::RGB(231, 231, 231));
        Shadow::round(ring);
        addSubview(ring);
        auto flag = ui::ImageView::create({x + 1, 1, 25, 25});
        flag->setContentMode(ui::ContentMode::ScaleAspectFill);
        Shadow::round(flag);
        addSubview(flag);
        std::optional<std::string> url;
        // A null country, or one without an icon address, still takes its place in the line and
        // counts towards the four.
        if (country && country->iconUrl) url = country->iconUrl->absoluteString();
        ImageCache::setImageWithUrlFromImageCache(flag, url, nullptr);
        ++flags;
    }

    // Four flags put the text at x = 133 and leave it 135 points; no flags put it at 5 and leave
    // 263.
    const double x = 32.0 * static_cast<double>(flags) + 5;
    const std::string text = core::join(cities, " \u2022 ");
    if (text.empty()) return;
    auto label = ui::Label::create({x, 0, kLineWidth - x, kHeight});
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(Gotham::defaultWithSize(14));
    label->textColor = gfx::RGB(92, 92, 92);
    label->lineBreakMode = gfx::LineBreakMode::Clip;
    // Cut on one line; the omission mark below says there is more.
    label->fit = ui::LabelFit::MayShortenContent;
    label->setText(text);
    addSubview(label);
    citiesLabel_ = label;
    if (gfx::TextMeasurer::current().lineWidth(text, *label->font()) > kLineWidth - x) {
        auto picture = NoCache::imageNamedWithoutCache("omission.png");
        auto view = ui::ImageView::withImage(picture);
        const double w = picture ? picture->width() : 0, h = picture ? picture->height() : 0;
        // The picture's right edge lies 1 point inside the line: one 12 wide would start at 255.
        view->setFrame({kLineWidth - 1 - w, 6, w, h});
        addSubview(view);
        omission_ = view;
    }
}
