#pragma once
// The main loop's real clock set to another instant: it runs on in real time
// from there (the runner's --clock, a day the device lives in). Apart from
// RunLoop.h, which nearly every file includes, so that the few who set it
// carry it alone. Before the app starts, on the main thread.
namespace core {

// The real clock reads `start` now; timers fall due by it.
void setRealClockStart(double start);
// The host's clock again.
void resetRealClock();

}  // namespace core
