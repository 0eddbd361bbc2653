#pragma once
// The map classes are main-loop only: their entry points check it in debug
// builds, where a call from another thread stops at once instead of
// corrupting a view tree or an SQLite handle shared with the drawing.
#include <cassert>

#include "platform/core/RunLoop.h"

namespace geo {

inline void assertMainThread() { assert(core::RunLoop::main().isMainThread() && "map classes are main-loop only"); }

}  // namespace geo
