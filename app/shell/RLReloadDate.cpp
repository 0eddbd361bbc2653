/*
 * Holds a refresh date in front of the user defaults: get consults the store only while nothing is
 * held, and set replaces both copies.
 */
#include "app/shell/RLReloadDate.h"

#include "platform/core/UserDefaults.h"

core::Date RLReloadDate::get(const std::string& key) {
    if (!date_) {
        // The key counts only on this first read, so one object serves one key.
        date_ = core::UserDefaults::standardUserDefaults()->dateForKey(key);
        if (!date_) date_ = core::Date::now();
    }
    return *date_;
}

void RLReloadDate::set(const std::string& key, core::Date date) {
    date_ = date;
    core::UserDefaults::standardUserDefaults()->setDate(date, key);
}
