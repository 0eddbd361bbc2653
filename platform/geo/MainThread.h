#pragma once
// The map classes are main-loop only: their entry points check it in debug
// builds, where a call from another thread stops at once instead of
// corrupting a view tree or an SQLite handle shared with the drawing.
#include "platform/core/ThreadCheck.h"

namespace geo {

inline void assertMainThread() { RL_ASSERT_MAIN_THREAD(); }

}  // namespace geo
