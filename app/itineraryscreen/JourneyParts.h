#pragma once
// Pieces the itinerary's rows share: the currency a stay shows, its price
// line (tag, currency, price), labels and plain rectangles in the rows'
// colours. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

class OstraComponentsView;
class OstraSleepInfo;
namespace ui {
class Label;
class View;
}  // namespace ui

namespace journey {

inline const gfx::Color kNameGrey = gfx::RGB(92, 92, 92);
inline const gfx::Color kPriceGrey = gfx::RGB(153, 153, 153);
inline const gfx::Color kRuleGrey = gfx::RGB(231, 231, 231);

// The stay's currency when it is worth showing: set, not empty and not the
// text "<null>" (a price of "0" has none).
std::optional<std::string> shownCurrency(const OstraSleepInfo& sleep);

// The price line under a hotel's name: "price_tag.png", the currency and the
// price, the last two moved by `textDy`; rendered at (left, top), 20 high.
std::shared_ptr<OstraComponentsView> priceLine(const std::string& currency, const std::string& price, double left,
                                               double top, double textDy);

// A label with a clear background, not interactive.
std::shared_ptr<ui::Label> nameLabel(const gfx::Rect& frame, const std::string& text, double size);

// A plain view of one colour.
std::shared_ptr<ui::View> filled(const gfx::Rect& frame, gfx::Color color);

}  // namespace journey
