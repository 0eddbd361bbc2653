#pragma once
// A tag of a tip: a built-in type (2..11, with a localised name), a tag the
// user typed (type -1 with a name), or a type the server names. Tags have no
// equality of their own; lists compare them by tagType.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"

// The localised name of a built-in type (2 "TIP_TAG_ALL" ... 11
// "TIP_TAG_HELP"); nullopt for every other type.
std::optional<std::string> RLTipTagNameForType(int type);

class RLTipTag : public core::Archivable {
public:
    RLTipTag() = default;
    RLTipTag(int type, std::optional<std::string> name) : tagType(type), tagName_(std::move(name)) {}
    // Reads "tagtype" and "tagname".
    explicit RLTipTag(core::KeyedUnarchiver& coder);
    static std::shared_ptr<RLTipTag> initWithCoder(core::KeyedUnarchiver& coder);
    // Writes "tagtype" and, under "tagname", what tagName() answers (so a
    // built-in tag stores its localised name; reading it back still shows
    // the reading language's name).
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // "id" (number or numeric text; the low 32 bits of its unsigned 64-bit
    // value) and "name" (null: no name).
    static std::shared_ptr<RLTipTag> tipTagFromDict(const Json& dict);
    static std::shared_ptr<RLTipTag> tipTagWithType(int type, std::optional<std::string> name);

    // 2 <= tagType < 12.
    bool isBuiltInTag() const { return tagType >= 2 && tagType < 12; }
    // The localised name for built-in types, else the stored name.
    std::optional<std::string> tagName() const;
    void setTagName(std::optional<std::string> name) { tagName_ = std::move(name); }

    int tagType = 0;

private:
    std::optional<std::string> tagName_;
};
