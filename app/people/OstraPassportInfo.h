#pragma once
// One passport stamp: a country or area the user has been to, with its name,
// icon and place. Read from a user's "passports", a notification's
// "passport" and the "new_passport" of an upload or been-here answer; kept
// in the user archive under "passports1.5".
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Url.h"

class OstraPlace;

class OstraPassportInfo : public core::Archivable {
public:
    OstraPassportInfo() = default;
    explicit OstraPassportInfo(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraPassportInfo> initWithCoder(core::KeyedUnarchiver& coder);
    // "name", "iconUrl" and "destination".
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // Never nullptr: "name", the URL of "icon", and as destination a new
    // country place (type 1) with "code", the same name and icon URL.
    static std::shared_ptr<OstraPassportInfo> passportInfoFromDict(const Json& dict);

    // "HK" and "MO" are announced and counted as areas, not countries.
    static bool isAreaCode(const std::string& code);

    std::string name;
    std::optional<core::Url> iconUrl;
    std::shared_ptr<OstraPlace> destination;  // always an OstraPlaceCountry
};
