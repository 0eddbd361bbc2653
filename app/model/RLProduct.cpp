/*
 * Turns one JSON dictionary into a product, reading each value by its expected type so that a
 * wrong one becomes an empty text or no URL instead of failing the whole product.
 */
#include "app/model/RLProduct.h"

#include "app/model/RLModelValues.h"



std::shared_ptr<RLProduct> RLProduct::productInfoFromDict(const Json* dict) {
    if (!dict || !dict->is_object()) return nullptr;
    auto product = std::make_shared<RLProduct>();
    product->setWithDict(*dict);
    return product;
}

void RLProduct::setWithDict(const Json& dict) {
    const Json* iconType = core::field(dict, "icon_type");
    isSeckill = iconType && iconType->is_string() && iconType->get_ref<const std::string&>() == "seckill";
    coverUrl = RLModelValues::urlFromValue(core::field(dict, "cover"));
    // A title sent as the number 5 becomes "", whereas the price reader below turns the number 680
    // into "680".
    auto text = [&](const char* key) { return RLModelValues::textFromValue(core::field(dict, key)).value_or(""); };
    title = text("title");
    depart_place = text("depart_place");
    market_price = RLModelValues::priceTextFromValue(core::field(dict, "market_price")).value_or("");
    min_price = RLModelValues::priceTextFromValue(core::field(dict, "min_price")).value_or("");
    url = RLModelValues::urlFromValue(core::field(dict, "url"));
}
