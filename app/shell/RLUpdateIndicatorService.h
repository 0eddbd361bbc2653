#pragma once
// New-content marks: whether a part of the app has content the user has
// not seen yet (the destination tab, the travel-products list), by the
// server's last-change date against the one remembered when the user last
// looked, and per-place flags (offline map, travel products of a place).
// Everything does nothing on the tablet.
//
// Date checks GET "destination/last_modified/" or "tp/last_modified/"
// through the newer client (RLInterfaceManager), never from its cache. The
// first check of each kind in a process also runs again whenever the app
// becomes active, with the block it was first given. A failed request, or
// an answer without "last_modified" while a date is remembered, shows no
// mark. What is remembered is always the server's date (never the device
// clock), so a device clock that is off neither hides nor repeats marks.
//
// Defaults keys: RLDestinationUpdateDateKey, RLStrollHolidayUpdateDateKey
// (dates), "<place id>_RLDestinationOffMapUpdateDateKey" and
// "<place id>_RLDestinationHolidayUpdateDateKey" ("have").
//
// Main loop only; the mark blocks run on it.
#include <functional>
#include <string>

inline constexpr const char* RLDestinationUpdateDateKey = "RLDestinationUpdateDateKey";
inline constexpr const char* RLStrollHolidayUpdateDateKey = "RLStrollHolidayUpdateDateKey";
inline constexpr const char* RLDestinationOffMapUpdateDateKey = "RLDestinationOffMapUpdateDateKey";
inline constexpr const char* RLDestinationHolidayUpdateDateKey = "RLDestinationHolidayUpdateDateKey";

class RLUpdateIndicatorService {
public:
    using MarkBlock = std::function<void()>;
    static constexpr const char* kDestinationPath = "destination/last_modified/";
    static constexpr const char* kHolidayPath = "tp/last_modified/";

    // Checks now (and, for the first caller, at every activation) whether
    // destination content changed after the remembered date; calls `mark`
    // when it did, or when no date was ever remembered.
    static void updateIndicatorForDestination(MarkBlock mark);
    // The user has seen the destination content: remembers the server's
    // last-change date of the latest check (asking the server when no check
    // has answered yet in this process).
    static void setIndicatorForDestination();
    static void updateHolidayForStroll(MarkBlock mark);
    // Asks the server again and remembers its date when the answer arrives.
    static void setHolidayForStroll();

    // Calls `mark` at once when the place's flag is not set.
    static void updateOffMapForDestination(MarkBlock mark, const std::string& placeId);
    static void setOffMapForDestination(const std::string& placeId);
    static void updateHolidayForDestination(MarkBlock mark, const std::string& placeId);
    static void setHolidayForDestination(const std::string& placeId);
};
