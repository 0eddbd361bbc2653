/*
 * Gives a test its own root folder and resets the main loop and process state around it.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"

namespace rltest {

TempHome::TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "roamlight-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    core::RunLoop::main().reset();
    core::RunLoop::main().useVirtualClock();
    core::resetProcessState();
    core::AppHome::setRoot(root_);
}

TempHome::~TempHome() {
    // Queued work must finish before the state and folder it may use go away.
    core::waitGlobalIdle();
    core::RunLoop::main().reset();
    core::resetProcessState();
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path sourceDir() {
    if (const char* env = std::getenv("RL_SOURCE_DIR")) return env;
    return RL_SOURCE_DIR;
}

}  // namespace rltest
