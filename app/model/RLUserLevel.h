#pragma once
// A user's level: its number and name, as the API's "level_info" gives them.
// A sync item only by descent: none of the sync fields is used, and it adds
// no archive keys.
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraSyncModel.h"

class RLUserLevel : public OstraSyncModel {
public:
    RLUserLevel() = default;
    explicit RLUserLevel(core::KeyedUnarchiver& coder) : OstraSyncModel(coder) {}
    static std::shared_ptr<RLUserLevel> initWithCoder(core::KeyedUnarchiver& coder);

    // A new level filled by setWithData; anything but a dictionary gives an
    // empty level (number 0, no name).
    static std::shared_ptr<RLUserLevel> levelFromDict(const Json* dict);
    // "name" (none when null or absent) and the integer of "value".
    void setWithData(const Json& dict);

    int levelValue = 0;
    std::optional<std::string> levelName;

protected:
    std::shared_ptr<OstraSyncModel> newInstance() const override { return std::make_shared<RLUserLevel>(); }
};
