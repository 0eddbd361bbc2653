#pragma once
// A country (or area): its key in API paths is its code, and its place type
// is always 1, whatever the object or archive says.
#include <memory>

#include "app/model/OstraPlace.h"

class OstraPlaceCountry : public OstraPlace {
public:
    OstraPlaceCountry() = default;
    explicit OstraPlaceCountry(core::KeyedUnarchiver& coder) : OstraPlace(coder) {}
    static std::shared_ptr<OstraPlaceCountry> initWithCoder(core::KeyedUnarchiver& coder);

    // An empty country whose code is "id" as it is (a text, or a number's
    // digits).
    static std::shared_ptr<OstraPlaceCountry> _placeFromDict(const Json& dict);

    std::optional<std::string> identifier() const override { return code; }
    int placeType() const override { return 1; }
    const char* className() const override { return "OstraPlaceCountry"; }
};
