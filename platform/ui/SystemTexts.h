#pragma once
// The texts the system's own controls show (a bar's Cancel and Done, a
// search bar's Cancel, a swiped row's Delete), in the language the app is shown in: the bundle's
// current localization, Chinese for "zh-*", else English. Apps that give a
// control a title of their own are not affected.
#include <string>

namespace ui {

enum class SystemText { Done, Cancel, Edit, Save, Undo, Redo, Delete };

std::string systemText(SystemText text);

}  // namespace ui
