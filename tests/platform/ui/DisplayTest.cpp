#include "platform/ui/Display.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Whether an X server accepts connections on the socket of display ":N".
bool accepts(const std::string& display) {
    std::string path = "/tmp/.X11-unix/X" + display.substr(1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

TEST(DisplayTest, AVirtualServerAcceptsClientsUntilItIsStopped) {
    auto started = ui::VirtualDisplay::start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    ui::VirtualDisplay& display = *started.value();
    ASSERT_GE(display.name().size(), 2u);
    ASSERT_EQ(display.name()[0], ':');
    EXPECT_TRUE(accepts(display.name()));

    pid_t pid = display.pid();
    display.stop();
    EXPECT_NE(kill(pid, 0), 0);  // ended and reaped
    EXPECT_FALSE(accepts(display.name()));
    display.stop();  // twice is harmless
}

// The session's displays, read before any test ran: a test that needed a
// web view may have started this process's virtual display (and named it
// in DISPLAY) already.
std::string variableAtStart(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
const std::string kSessionDisplay = variableAtStart("DISPLAY");
const std::string kSessionWaylandDisplay = variableAtStart("WAYLAND_DISPLAY");

TEST(DisplayTest, TheSessionsDisplayIsUsedElseAVirtualOneIsNamed) {
    const std::string had = kSessionDisplay;
    const bool session = !had.empty() || !kSessionWaylandDisplay.empty();
    auto kind = ui::ensureDisplay();
    ASSERT_TRUE(kind.ok()) << kind.error().message;
    EXPECT_EQ(kind.value(), session ? ui::DisplayKind::Session : ui::DisplayKind::Virtual);
    if (session) {
        EXPECT_EQ(std::getenv("DISPLAY") ? std::string(std::getenv("DISPLAY")) : "", had);
    } else {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        EXPECT_TRUE(accepts(std::getenv("DISPLAY")));
    }
    EXPECT_EQ(ui::ensureDisplay().value(), kind.value());  // asked again, the same answer
}

}  // namespace
