#pragma once
// A sight: its key in API paths is its server id, and its place type is
// always 4.
#include <memory>

#include "app/model/OstraPlace.h"

class OstraPlaceView : public OstraPlace {
public:
    OstraPlaceView() = default;
    explicit OstraPlaceView(core::KeyedUnarchiver& coder) : OstraPlace(coder) {}
    static std::shared_ptr<OstraPlaceView> initWithCoder(core::KeyedUnarchiver& coder);

    // An empty sight whose placeId is the id value of "id".
    static std::shared_ptr<OstraPlaceView> _placeFromDict(const Json& dict);

    // placeId as decimal text.
    std::optional<std::string> identifier() const override;
    int placeType() const override { return 4; }
    const char* className() const override { return "OstraPlaceView"; }
};
