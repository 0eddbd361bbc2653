/*
 * Builds tip tags from archives, API dictionaries or plain values, and settles which name a tag
 * shows. The type decides: a built-in type is looked up in the localised table at each call, so a
 * stored name counts only for the other types.
 */
#include "app/model/RLTipTag.h"

#include "app/category/NSNumber+idValue.h"
#include "app/model/RLModelValues.h"
#include "platform/core/Bundle.h"

RL_ARCHIVABLE_CLASS(RLTipTag);

std::optional<std::string> RLTipTagNameForType(int type) {
    static const char* const keys[] = {"TIP_TAG_ALL",   "TIP_TAG_SHOPPING", "TIP_TAG_WEATHER", "TIP_TAG_TRAFFIC",
                                       "TIP_TAG_VIEW",  "TIP_TAG_FOOD",     "TIP_TAG_SLEEP",   "TIP_TAG_VISA",
                                       "TIP_TAG_LANG",  "TIP_TAG_HELP"};
    // Type 2 reads keys[0] and type 11 reads keys[9]; the check keeps the index inside the ten
    // entries.
    if (type < 2 || type >= 12) return std::nullopt;
    return core::Bundle::localizedString(keys[type - 2], "");
}

RLTipTag::RLTipTag(core::KeyedUnarchiver& coder)
    : tagType(coder.decodeInt32ForKey("tagtype")), tagName_(coder.decodeOptionalStringForKey("tagname")) {}

std::shared_ptr<RLTipTag> RLTipTag::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<RLTipTag>(coder);
}

void RLTipTag::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeInt32(tagType, "tagtype");
    coder.encodeString(tagName(), "tagname");
}

std::shared_ptr<RLTipTag> RLTipTag::tipTagFromDict(const Json& dict) {
    uint64_t id = idValue::idValue(core::field(dict, "id"));
    // Ids above 2147483647 wrap to negative types: 4294967295 becomes -1, the type of a tag the
    // user typed.
    auto type = static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
    return std::make_shared<RLTipTag>(type, RLModelValues::textOf(dict, "name"));
}

std::shared_ptr<RLTipTag> RLTipTag::tipTagWithType(int type, std::optional<std::string> name) {
    return std::make_shared<RLTipTag>(type, std::move(name));
}

std::optional<std::string> RLTipTag::tagName() const {
    if (isBuiltInTag()) return RLTipTagNameForType(tagType);
    return tagName_;
}
