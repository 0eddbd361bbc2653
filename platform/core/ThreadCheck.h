#pragma once
// Debug-build checks of the threading rules headers state in prose.
//
// RL_ASSERT_MAIN_THREAD() goes first in the public entry points of classes
// whose header says "main loop only". In debug builds a call from any other
// thread logs an error naming the function and its place, then stops the
// process at once, where the mistake is, instead of corrupting a view tree or
// a trip much later. Release builds (NDEBUG) check nothing.
//
// The main thread is the one the main loop (core::RunLoop::main()) was made
// on: the runner's first thread, a test program's test thread.

namespace core {

bool isMainThread();
// Logs the broken rule and aborts.
[[noreturn]] void mainThreadCheckFailed(const char* function, const char* file, int line);

}  // namespace core

#ifdef NDEBUG
#define RL_ASSERT_MAIN_THREAD() ((void)0)
#else
#define RL_ASSERT_MAIN_THREAD() \
    (::core::isMainThread() ? (void)0 : ::core::mainThreadCheckFailed(__func__, __FILE__, __LINE__))
#endif
