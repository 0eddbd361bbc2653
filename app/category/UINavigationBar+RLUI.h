#pragma once
// The app's look of navigation bars and their buttons, installed once at
// launch on phone and tablet (before the window's first bar is made: bars
// take the appearance when they are created).
//
// From system 7.0 on: the "navbar_blank64" background, the teal bar tint
// (74, 189, 204), white tint and white 18-point system-font titles. Before
// 7.0: black bar style, the "navbar_blank" background and white titles with
// a teal (46, 157, 171) shadow one point up. Bars inside the two image
// pickers (the system's and the app's multi-photo picker) keep a black bar
// style with white buttons and titles on 7.0 and later.
//
// Main thread only.
#include <string>
#include <vector>

namespace RLUI {

// The container classes whose bars keep the picker look.
std::vector<std::string> imagePickerClassNames();

void setup();

}  // namespace RLUI
