#pragma once
// App-wide font replacement. Once a table is installed, every font asked for
// by one of its names (fontWithName, a descriptor's PostScript name) or as a
// system font ("Helvetica", "Helvetica-Bold" or "Helvetica-Oblique" by
// traits) is made from the replacement name instead; gfx::Font does the
// swapping, this category owns the table and checks it.
//
// The launch installs one of the two tables of initFontTable, chosen by the
// user's first preferred language, so Latin text uses the bundle's Gotham
// faces and, on a Chinese system, Chinese text uses Hiragino Sans GB.
//
// Main thread, at launch, before any screen asks for a font; the table is
// read-only afterwards. A process reset forgets the table.
#include <memory>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace Replacement {

// Log texts (area "UIFont") of an invalid table and of a face the bundle lacks.
inline constexpr const char* kKeyError = "ERROR: Replacement font key must be a string.";
inline constexpr const char* kValueError = "ERROR: Replacement font value must be a string.";
inline constexpr const char* kMissingFontWarning = "WARNING: replacement font '%@' is not available.";

// Installs `dictionary` (a JSON object: asked-for name -> replacement name).
// The same object again changes nothing. A table whose keys are not texts
// (anything but an object) or with a value that is not a text is refused
// with one error record on the log and the error; the previous table stays
// in force. Each replacement that no face stands for is logged as a
// warning; the table stays installed regardless. The first installation
// puts the replacements in place (replaceFontMethods).
[[nodiscard]] core::Status setReplacementDictionary(std::shared_ptr<const Json> dictionary);
// The installed table, or nullptr before the first installation.
std::shared_ptr<const Json> replacementDictionary();
// Switches the font functions over to the table (once per process; nothing
// is replaced while no table is installed, and an empty table replaces
// nothing).
void replaceFontMethods();

// The launch's table for the user's first preferred language: 8 entries for
// "zh-Hans" (Arial to Gotham, Helvetica to Hiragino Sans GB), otherwise 12
// (Arial and Helvetica to Gotham). A new object on every call.
std::shared_ptr<const Json> initFontTable(const std::string& firstPreferredLanguage);

}  // namespace Replacement
