#pragma once
// The runner's line to whoever started it and the web service beside it
// (a tour, a test): `service stop` and `service start` in a script take the
// service away and bring it back on the same address and data, as an outage
// would. The line is a stream socket the starter hands over by its number
// (--service-control FD); the runner writes "stop\n" or "start\n" and reads
// one line back: "ok" once done, else "error: <why>".
#include <string>

#include "platform/core/Error.h"

namespace runner {

// Asks for `what` ("stop" or "start") on `fd` and waits for the answer,
// `timeoutSeconds` at most. An error names what went wrong: no line given
// (fd < 0), the line closed or silent, or the other side's own error.
[[nodiscard]] core::Status askService(int fd, const std::string& what, double timeoutSeconds);

}  // namespace runner
