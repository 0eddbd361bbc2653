#pragma once
// The hotel of a stay: a point of interest of category 10 with the price and
// currency the user gave for the stay. userFee and userCurrency are not
// archived; the stay sets them again from its own price and currency.
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraPOI.h"

class OstraHotelInfo : public OstraPOI {
public:
    // Category 10 (hotel).
    OstraHotelInfo();
    explicit OstraHotelInfo(core::KeyedUnarchiver& coder) : OstraPOI(coder) {}
    static std::shared_ptr<OstraHotelInfo> initWithCoder(core::KeyedUnarchiver& coder);

    // A hotel object of the stays answers: "type", "category", "fee",
    // "tel", "description", "verified", "currency", "location" (with
    // "latitude" and "longitude"), "address", "id", "name". A missing or
    // non-object value gives nullptr.
    static std::shared_ptr<OstraHotelInfo> hotelFromDict(const Json* dict);
    static std::shared_ptr<OstraHotelInfo> hotelFromDict(const Json& dict) { return hotelFromDict(&dict); }
    // The hotel a picked point of interest stands for: the same object when
    // it is a hotel already, else a hotel with its fields (nullptr for nullptr).
    static std::shared_ptr<OstraHotelInfo> hotelFromPOI(const std::shared_ptr<OstraPOI>& poi);

    // True when the user gave a price (a text that is not empty, "<null>",
    // "0" or worth 0) and a currency; it then also becomes the point's fee
    // and currency. False otherwise, without changes.
    bool shouldShowFee() override;

    // As a point of interest, plus the user's price and currency.
    std::shared_ptr<OstraPOI> copy() const override;
    const char* className() const override { return "OstraHotelInfo"; }

    std::optional<std::string> userFee;
    std::optional<std::string> userCurrency;

protected:
    std::shared_ptr<OstraPOI> newInstance() const override;
};
