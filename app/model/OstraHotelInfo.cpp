/*
 * Turns server objects and picked points of interest into hotels, and decides whether the user's
 * own price can be shown. userFee and userCurrency stay apart from the point's fee and currency
 * until shouldShowFee accepts them and overwrites the latter, so that call can change the object.
 */
#include "app/model/OstraHotelInfo.h"

#include "app/category/NSNumber+idValue.h"
#include "app/model/RLModelValues.h"
#include "platform/core/Strings.h"

RL_ARCHIVABLE_CLASS(OstraHotelInfo);

namespace {

// The app state's coordinate reader: "latitude" and "longitude", a missing
// one read as 0; no object, or a null value, gives the app's invalid marker.
geo::Coordinate coordinateFromDict(const Json* dict) {
    constexpr geo::Coordinate kInvalid{2147483647.0, 2147483647.0};
    if (core::isMissing(dict) || !dict->is_object()) return kInvalid;
    return RLModelValues::coordinateOf(*dict, "latitude", "longitude", kInvalid);
}

}  // namespace

OstraHotelInfo::OstraHotelInfo() { type = 10; }

std::shared_ptr<OstraHotelInfo> OstraHotelInfo::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraHotelInfo>(coder);
}

std::shared_ptr<OstraHotelInfo> OstraHotelInfo::hotelFromDict(const Json* dict) {
    if (core::isMissing(dict) || !dict->is_object()) return nullptr;
    auto hotel = std::make_shared<OstraHotelInfo>();
    if (auto v = RLModelValues::codeIn(core::field(*dict, "type"))) hotel->setPlaceType(*v);
    // Runs after setPlaceType so that "category", when present, has the last word on `type`.
    if (auto v = RLModelValues::codeIn(core::field(*dict, "category"))) hotel->type = *v;
    hotel->fee = RLModelValues::priceTextFromValue(core::field(*dict, "fee"));
    hotel->tel = RLModelValues::textOf(*dict, "tel");
    hotel->descriptionStr = RLModelValues::textOrEmpty(*dict, "description");
    hotel->verified = core::boolValue(*dict, "verified");
    hotel->currency = RLModelValues::textOf(*dict, "currency");
    hotel->coord = coordinateFromDict(core::field(*dict, "location"));
    hotel->address = RLModelValues::textOf(*dict, "address");
    hotel->id = idValue::idValue(core::field(*dict, "id"));
    hotel->name = RLModelValues::textOrEmpty(*dict, "name");
    return hotel;
}

bool OstraHotelInfo::shouldShowFee() {
    if (!userFee || userFee->empty() || *userFee == "<null>" || *userFee == "0") return false;
    // Catches zeros written in other ways: "0.00" passes the text checks above but is worth 0. The
    // currency is checked before anything is assigned, so a refused price leaves fee and currency
    // untouched.
    if (static_cast<float>(core::doubleValue(*userFee)) == 0.0f || !userCurrency) return false;
    fee = userFee;
    currency = userCurrency;
    return true;
}

std::shared_ptr<OstraPOI> OstraHotelInfo::newInstance() const { return std::make_shared<OstraHotelInfo>(); }

std::shared_ptr<OstraPOI> OstraHotelInfo::copy() const {
    auto hotel = std::static_pointer_cast<OstraHotelInfo>(OstraPOI::copy());
    hotel->userFee = userFee;
    hotel->userCurrency = userCurrency;
    return hotel;
}

std::shared_ptr<OstraHotelInfo> OstraHotelInfo::hotelFromPOI(const std::shared_ptr<OstraPOI>& poi) {
    if (!poi) return nullptr;
    // A hotel is handed back as the same object, so changes to the result also reach the picked
    // point. Any other point gives a new hotel.
    if (auto hotel = std::dynamic_pointer_cast<OstraHotelInfo>(poi)) return hotel;
    auto hotel = std::make_shared<OstraHotelInfo>();
    hotel->copyPOIFieldsFrom(*poi);
    return hotel;
}
