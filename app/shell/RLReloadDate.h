#pragma once
// The last refresh date of a pull-to-refresh screen class, kept in the user
// defaults under the class name and shared by every instance of the class.
// Reading with nothing stored gives the current time, kept in the object
// but not stored. Main thread only.
#include <optional>
#include <string>

#include "platform/core/Date.h"

class RLReloadDate {
public:
    // The date kept in the object, else the stored one, else now.
    core::Date get(const std::string& key);
    // Keeps the date and stores it under `key`.
    void set(const std::string& key, core::Date date);

private:
    std::optional<core::Date> date_;
};
