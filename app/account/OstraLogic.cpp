/*
 * Creates the shared holder with one operation of each upload kind, and parses date texts without
 * needing an instance.
 */
#include "app/account/OstraLogic.h"

#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/SharedInstance.h"

std::shared_ptr<OstraLogic> OstraLogic::sharedInstance() {
    static core::SharedInstance<OstraLogic> holder;
    return holder.get([] { return std::make_shared<OstraLogic>(); });
}

OstraLogic::OstraLogic()
    : uploadAvatarOp_(std::make_shared<OstraUploadAvatarOperation>()),
      uploadCoverOp_(std::make_shared<OstraNewcoverOperation>()) {}

std::optional<core::Date> OstraLogic::dateFromString(const Json* text) {
    // Missing and non-text values leave here, so the string reference below is taken only from a
    // text.
    if (!text || !text->is_string()) return std::nullopt;
    const auto& value = text->get_ref<const std::string&>();
    if (value.empty()) return std::nullopt;
    // Never given a zone or locale: it follows the default ones at each call.
    static const core::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    // Text that does not fit the pattern gives the formatter's empty result.
    return formatter.dateFromString(value);
}
