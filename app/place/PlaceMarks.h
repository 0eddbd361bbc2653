#pragma once
// What the place rows and the been-here and want-to-go list share about the
// signed-in user's own marks: the alert that refuses to take back a visit
// the user's own waypoints prove, and the toast of a changed mark. Main
// loop only.
#include <string>

namespace PlaceMarks {

// No title, the localised CANNOT_CANCEL_BEEN_HERE, one CANCEL button.
void showCannotCancelBeenHere();
// The localised `key` as a format of the place's name; the result is looked
// up once more as a key (a missing one shows as it is). Centred, 2000 ms.
void toast(const char* key, const std::string& placeName);

}  // namespace PlaceMarks
