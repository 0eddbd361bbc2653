#pragma once
// This test program run again as a child process, for tests about what a
// whole process does: killed while it saves, or ending at exit. The child runs
// one disabled test, its entry point, with extra environment; its own lines
// on stdout (those starting with the prefix) are read back, its stderr goes to
// the parent's. Every wait is bounded: a child that stops talking or will not
// end is killed. The bounds only catch a hang: a sanitized child on a busy
// machine takes tens of seconds to start and say its first line.
//
// Entry points are named "DISABLED_<Suite>ChildEntry.<Name>" and skip unless
// their variables are set; CTest does not list them (cmake/Roamlight.cmake).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace rltest {

class ChildProcess {
public:
    // Runs the disabled test `entry` ("DISABLED_Suite.Name") of this program
    // with `environment` added to the parent's.
    ChildProcess(std::string entry, std::string prefix,
                 const std::vector<std::pair<std::string, std::string>>& environment);
    ~ChildProcess();  // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 && out_ >= 0; }
    // The child's next line of its own, without the prefix (other lines are
    // passed over); nullopt when it ended or said nothing for `seconds`.
    std::optional<std::string> next(double seconds = 300);
    void kill();
    // The exit status; -1 when a signal ended it, or when it had not ended
    // within `seconds`: it is killed then, and the test fails saying so.
    int wait(double seconds = 300);

private:
    std::optional<std::string> readLine(double seconds);

    std::string prefix_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// What a child says to its parent: one line on stdout, flushed at once.
void childSay(std::string_view prefix, std::string_view line);

}  // namespace rltest
