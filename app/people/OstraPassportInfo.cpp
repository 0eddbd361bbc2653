/*
 * Turns a passport entry from the server's JSON into a stamp, and moves stamps to and from the
 * keyed archive. The JSON route reads name and icon once and copies them into the country it
 * builds as destination, so the two agree when made; the archive route restores the three fields
 * separately.
 */
#include "app/people/OstraPassportInfo.h"

#include "app/model/OstraPlaceCountry.h"
#include "app/model/RLModelValues.h"

RL_ARCHIVABLE_CLASS(OstraPassportInfo);

OstraPassportInfo::OstraPassportInfo(core::KeyedUnarchiver& coder) {
    // These keys must match the ones encodeWithCoder writes; renaming one here alone would lose
    // that field from archives already kept.
    name = coder.decodeStringForKey("name");
    iconUrl = coder.decodeUrlForKey("iconUrl");
    destination = coder.decodeObjectOfClass<OstraPlace>("destination");
}

std::shared_ptr<OstraPassportInfo> OstraPassportInfo::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPassportInfo>(coder);
}

void OstraPassportInfo::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeString(name, "name");
    coder.encodeUrl(iconUrl, "iconUrl");
    coder.encodeObject(destination, "destination");
}

std::shared_ptr<OstraPassportInfo> OstraPassportInfo::passportInfoFromDict(const Json& dict) {
    auto passport = std::make_shared<OstraPassportInfo>();
    passport->name = RLModelValues::textOrEmpty(dict, "name");
    passport->iconUrl = RLModelValues::urlFromValue(core::field(dict, "icon"));
    auto country = std::make_shared<OstraPlaceCountry>();
    country->setPlaceType(1);
    country->code = RLModelValues::keyTextFromValue(core::field(dict, "code"));
    country->name = passport->name;
    country->iconUrl = passport->iconUrl;
    passport->destination = country;
    return passport;
}

bool OstraPassportInfo::isAreaCode(const std::string& code) { return code == "HK" || code == "MO"; }
