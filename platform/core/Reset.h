#pragma once
// Process-wide state (singletons, caches) registers how to forget itself, so
// that each test starts from a fresh app. Production code never resets.
#include <functional>

namespace core {

void registerResetHook(std::function<void()> hook);
// Runs every hook, newest first.
void resetProcessState();

}  // namespace core
