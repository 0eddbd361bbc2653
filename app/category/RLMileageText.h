#pragma once
// A distance in kilometres as every screen shows it: one rounding (half up
// to whole kilometres), one shortening of large figures and one unit, so a
// trip's and a user's mileage read the same in every list, page and badge.
#include <cstdint>
#include <string>

namespace RLMileageText {

enum class Language { English, Chinese };

// Whole kilometres, half up (162.5 gives 163); below 0 or not a number gives 0.
[[nodiscard]] int64_t wholeKilometres(double km);
// The figure without its unit: the whole kilometres up to 10000; above
// that thousands with "K" (English) or ten thousands with the localized
// "10K_SHORT" (Chinese), with two decimals below 10, one below 100, else none.
[[nodiscard]] std::string figure(double km, Language language);
// The figure with its unit ("TRIP_MILEAGE"): "163 km", "163公里", "10.6K km".
[[nodiscard]] std::string withUnit(double km, Language language);
// A figure made by figure() with its unit.
[[nodiscard]] std::string withUnit(const std::string& figure);
// The unit alone as it follows a figure (" km", "公里"), for a figure and
// unit drawn in two sizes: together they read as withUnit.
[[nodiscard]] std::string unitSuffix();
// The unit without the space before it ("km", "公里").
[[nodiscard]] std::string unit();
// The unit as it follows `figure` drawn beside it: "km" after digits
// ("163km"), " km" after a shortening letter ("61.5K km") so the two do not
// run together; "公里" after any figure.
[[nodiscard]] std::string unitAfter(const std::string& figure);
// The figure and the unit that follows it, as one text ("163km", "61.5K km", "6.15万公里").
[[nodiscard]] std::string compact(double km, Language language);
// The interface's language (the app state's Chinese flag), read now.
[[nodiscard]] Language interfaceLanguage();

}  // namespace RLMileageText
