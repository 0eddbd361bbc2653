#pragma once
// A small archivable reference to a route map: its name and id. Archive
// keys "name" and "routeId" (the unsigned 64-bit id as a number).
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/core/KeyedArchiver.h"

namespace core {
class KeyedUnarchiver;
}  // namespace core

class RLRoute : public core::Archivable {
public:
    std::string name;
    uint64_t routeId = 0;

    // "name" and "id" (a number or decimal text, the full 64 bits).
    static std::shared_ptr<RLRoute> routeFromDict(const nlohmann::json& dict);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<RLRoute> initWithCoder(core::KeyedUnarchiver& coder);
    std::shared_ptr<RLRoute> copy() const { return std::make_shared<RLRoute>(*this); }
};
