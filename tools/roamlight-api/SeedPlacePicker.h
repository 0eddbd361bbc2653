#pragma once
// The place picker's content around Zürich's main station: five activities
// (category 21) and five transport stops (category 15), so every tab of the
// tablet's place search has places. One stop has no address and one the
// address "<null>" (as old records of the service have), so lists show their
// city instead. The activities belong to no city, so Zürich's own pages keep
// their three. Throws when Zürich is not seeded.
#include "tools/roamlight-api/Service.h"

namespace standin {

inline constexpr const char* kPlacePickerNoAddress = "Zürich HB, Sihlquai";
inline constexpr const char* kPlacePickerNullAddress = "Stadelhofen";
void seedPlacePicker(Service& service);

}  // namespace standin
