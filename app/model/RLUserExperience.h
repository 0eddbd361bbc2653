#pragma once
// A user's experience points and level. The user model makes one when its
// dictionary carries "experience"; it is not archived with the user. A sync
// item only by descent, like RLUserLevel.
#include <memory>

#include "app/model/OstraSyncModel.h"
#include "app/model/RLUserLevel.h"

class RLUserExperience : public OstraSyncModel {
public:
    RLUserExperience() = default;
    explicit RLUserExperience(core::KeyedUnarchiver& coder) : OstraSyncModel(coder) {}
    static std::shared_ptr<RLUserExperience> initWithCoder(core::KeyedUnarchiver& coder);

    // A new experience filled by setWithData; anything but a dictionary
    // gives 0 points and an empty level.
    static std::shared_ptr<RLUserExperience> experienceFromDict(const Json& dict);
    // The integer of "value"; the level from "level_info" (an empty level
    // when absent).
    void setWithData(const Json& dict);

    int experienceValue = 0;
    std::shared_ptr<RLUserLevel> levelInfo = std::make_shared<RLUserLevel>();

protected:
    std::shared_ptr<OstraSyncModel> newInstance() const override { return std::make_shared<RLUserExperience>(); }
};
