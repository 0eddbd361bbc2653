#pragma once
// One travel product of the featured page: cover, title, departure place,
// two prices and the address of its web page. Read-only once filled; not
// archived, never sent.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Url.h"

class RLProduct {
public:
    RLProduct() = default;

    // nullptr for a missing value or anything but a dictionary; otherwise a
    // new product filled by setWithDict.
    static std::shared_ptr<RLProduct> productInfoFromDict(const Json* dict);
    static std::shared_ptr<RLProduct> productInfoFromDict(const Json& dict) { return productInfoFromDict(&dict); }
    // Sets every property from its key, overwriting earlier values. Prices
    // stay texts. A cover or page address that is missing or not a URL is
    // none (never requested).
    void setWithDict(const Json& dict);

    bool isSeckill = false;  // "icon_type" is exactly "seckill"
    std::optional<core::Url> coverUrl;
    std::string title;
    std::string depart_place;
    std::string market_price;
    std::string min_price;
    std::optional<core::Url> url;
};
