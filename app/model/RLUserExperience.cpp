/*
 * Fills a user's points and level from one API dictionary; setWithData replaces the level object
 * instead of updating it, so a level pointer taken earlier keeps the old values.
 */
#include "app/model/RLUserExperience.h"

#include "app/model/RLModelValues.h"
#include "platform/core/Json.h"

RL_ARCHIVABLE_CLASS(RLUserExperience);

std::shared_ptr<RLUserExperience> RLUserExperience::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<RLUserExperience>(coder);
}

std::shared_ptr<RLUserExperience> RLUserExperience::experienceFromDict(const Json& dict) {
    auto experience = std::make_shared<RLUserExperience>();
    if (dict.is_object()) experience->setWithData(dict);
    return experience;
}

void RLUserExperience::setWithData(const Json& dict) {
    experienceValue = RLModelValues::countOrZero(dict, "value");
    levelInfo = RLUserLevel::levelFromDict(core::field(dict, "level_info"));
}
