/*
 * Tells whether the caller is on the main loop's thread, and ends the process with a logged
 * function name and place when that rule is broken.
 */
#include "platform/core/ThreadCheck.h"

#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace core {

bool isMainThread() { return RunLoop::main().isMainThread(); }

void mainThreadCheckFailed(const char* function, const char* file, int line) {
    logError("thread", std::string(function) + " is main loop only, called from another thread (" + file + ":" +
                           std::to_string(line) + ")");
    std::abort();
}

}  // namespace core
