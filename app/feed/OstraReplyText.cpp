/*
 * Builds the prefix that opens a reply and recognises it again in typed text. The checks try both
 * spacing forms, so a text begun under the other form still matches, though the word itself is the
 * current "REPLY".
 */
#include "app/feed/OstraReplyText.h"

#include "app/model/OstraModel.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"

namespace ReplyText {

std::string prefix(const std::string& userName) {
    // Does not create the model; without one the spaced form is used.
    auto model = OstraModel::existingInstance();
    return prefix(userName, model && model->chinese);
}

std::string prefix(const std::string& userName, bool chinese) {
    return core::format(chinese ? "%@%@: " : "%@ %@: ", core::localized("REPLY"), userName);
}

std::string trimmed(std::string_view text) { return core::trimSpacesAndTabs(text); }

bool isBarePrefix(std::string_view trimmedText, const std::optional<std::string>& userName) {
    if (!userName) return false;
    for (bool chinese : {true, false})
        if (trimmedText == trimmed(prefix(*userName, chinese))) return true;
    return false;
}

std::string withoutPrefix(std::string_view text, const std::string& userName) {
    // With "REPLY" localized as "Reply" and the name Ann, the bare prefix is "Reply Ann:", so
    // "Reply Ann:hi " gives "hi".
    for (bool chinese : {true, false}) {
        // Its closing blank may be gone.
        const std::string bare = trimmed(prefix(userName, chinese));
        if (text.starts_with(bare)) return trimmed(text.substr(bare.size()));
    }
    return std::string(text);
}

bool mentions(std::string_view text, const std::optional<std::string>& userName) {
    return userName && !userName->empty() && core::contains(text, *userName);
}

}  // namespace ReplyText
