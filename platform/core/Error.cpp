/*
 * Builds the one-line text of an error from its fields.
 */
#include "platform/core/Error.h"

namespace core {

std::string Error::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + message + "\"";
}

}  // namespace core
