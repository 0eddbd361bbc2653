/*
 * Fills a level's number and name from an API dictionary; levelFromDict checks the pointer and the
 * JSON type itself, so the result of a field lookup can be passed straight in.
 */
#include "app/model/RLUserLevel.h"

#include "app/model/RLModelValues.h"






RL_ARCHIVABLE_CLASS(RLUserLevel);

std::shared_ptr<RLUserLevel> RLUserLevel::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<RLUserLevel>(coder);
}

std::shared_ptr<RLUserLevel> RLUserLevel::levelFromDict(const Json* dict) {
    auto level = std::make_shared<RLUserLevel>();
    if (dict && dict->is_object()) level->setWithData(*dict);
    return level;
}

void RLUserLevel::setWithData(const Json& dict) {
    levelName = RLModelValues::textOf(dict, "name");
    levelValue = RLModelValues::countOrZero(dict, "value");
}
