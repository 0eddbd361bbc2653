/*
 * Makes image views round by moving them into a container that carries the shadow or the ring, and
 * applies cap insets written as text. Both rounding functions call wrap first and then set the
 * image view's frame again, now in the container's coordinates. Each call adds another container,
 * so they are not meant to be repeated on one view.
 */
#include "app/category/UIImageView+CornerShadow.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Device.h"
#include "platform/core/Strings.h"

namespace CornerShadow {

namespace {

// A container in the image view's place; the image view moves into it.
std::shared_ptr<ui::View> wrap(const std::shared_ptr<ui::ImageView>& imageView) {
    // The frame and superview are read before the image view moves, as both change meaning
    // afterwards. Without a superview the container stays unattached and the caller has to place
    // it.
    auto container = ui::View::create(imageView->frame());
    if (auto super = imageView->superview()) super->addSubview(container);
    container->addSubview(imageView);
    return container;
}

}  // namespace

std::shared_ptr<ui::View> setRoundedShadow(const std::shared_ptr<ui::ImageView>& imageView, int style) {
    if (!imageView || style != 0) return nullptr;
    auto container = wrap(imageView);
    const gfx::Size size = imageView->frame().size;
    imageView->setFrame({0, 0, size.width, size.height});
    // The clipping sits on the image view and not on the container, since a clipped container
    // would cut off its own shadow.
    imageView->layer()->masksToBounds = true;
    imageView->setCornerRadius(std::round(size.width * 0.5));
    auto layer = container->layer();
    layer->shadowColor = gfx::Color::black();
    layer->shadowOpacity = 0.8;
    layer->shadowRadius = 5;
    layer->shadowOffset = {0, 0};
    // The path is fixed to the present bounds; a container resized later needs a new one.
    layer->shadowPath = gfx::Path::oval(container->bounds());
    layer->rasterizationScale = core::Device::screenScale();
    layer->shouldRasterize = true;
    return container;
}

std::shared_ptr<ui::View> setRoundedBorder(const std::shared_ptr<ui::ImageView>& imageView, int borderWidth,
                                           const gfx::Color& color) {
    if (!imageView) return nullptr;
    auto container = wrap(imageView);
    container->setBackgroundColor(color);
    // A 100 x 100 view with a border of 4 gets {4, 4, 92, 92}: radius 46 inside the container's
    // 50.
    imageView->setFrame(container->bounds().insetBy(borderWidth, borderWidth));
    imageView->translatesAutoresizingMaskIntoConstraints = true;
    imageView->layer()->masksToBounds = true;
    imageView->setCornerRadius(std::round(imageView->frame().width() * 0.5));
    container->layer()->masksToBounds = true;
    container->setCornerRadius(std::round(container->frame().width() * 0.5));
    container->layer()->rasterizationScale = core::Device::screenScale();
    container->layer()->shouldRasterize = true;
    return container;
}

bool setResizableCapInsets(const std::shared_ptr<ui::ImageView>& imageView, std::string_view insets) {
    if (!imageView) return false;
    auto caps = capInsetsFromString(insets);
    if (!caps) return false;
    // A view without an image still answers true, as the text did parse.
    if (auto image = imageView->image())
        imageView->setImage(std::make_shared<gfx::Image>(image->resizableWithCapInsets(*caps)));
    return true;
}

std::optional<gfx::CapInsets> capInsetsFromString(std::string_view text) {
    std::string t = core::trimWhitespace(text);
    // The length check comes first because front() and back() need a character.
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return std::nullopt;
    auto parts = core::split(std::string_view(t).substr(1, t.size() - 2), ",");
    if (parts.size() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        std::string p = core::trimWhitespace(parts[i]);
        char* end = nullptr;
        v[i] = std::strtod(p.c_str(), &end);
        // An empty part would read as 0, and strtod stops at the first character it can't use, so
        // "3px" is caught by *end. It also accepts "inf" and "nan", hence the isfinite check.
        if (p.empty() || *end != '\0' || !std::isfinite(v[i]) || v[i] < 0) return std::nullopt;
    }
    return gfx::CapInsets{v[0], v[1], v[2], v[3]};
}

}  // namespace CornerShadow
