#pragma once
// A province (place type 2) or a city (3): its key in API paths is its
// server id. The type is the stored one, so it is archived with the place.
#include <memory>

#include "app/model/OstraPlace.h"

class OstraPlaceProvinceCity : public OstraPlace {
public:
    OstraPlaceProvinceCity() = default;
    explicit OstraPlaceProvinceCity(core::KeyedUnarchiver& coder) : OstraPlace(coder) {}
    static std::shared_ptr<OstraPlaceProvinceCity> initWithCoder(core::KeyedUnarchiver& coder);

    // An empty province or city whose placeId is the id value of "id".
    static std::shared_ptr<OstraPlaceProvinceCity> _placeFromDict(const Json& dict);

    // placeId as decimal text.
    std::optional<std::string> identifier() const override;
    const char* className() const override { return "OstraPlaceProvinceCity"; }
};
