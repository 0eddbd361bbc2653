/*
 * Holds the API and web site base URLs as replaceable settings and builds request URLs and origin
 * checks on them. The settings are read at the time of each call, so a new base applies to the
 * next URL built, not to those already made.
 */
#include "app/net/OstraAPIBase.h"

#include "platform/core/Format.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/Strings.h"
#include "platform/http/UrlParts.h"

namespace {

// Allocated on first use and not deleted, so the setting stays readable while other statics are
// destroyed at exit.
core::ResettableValue<std::string>& apiBaseSetting() {
    static auto& setting = *new core::ResettableValue<std::string>(kOstraDefaultAPIBase);
    return setting;
}

core::ResettableValue<std::string>& webBaseSetting() {
    static auto& setting = *new core::ResettableValue<std::string>(kOstraDefaultWebBase);
    return setting;
}

}  // namespace

std::string ostraWebBase() { return webBaseSetting().get(); }

void setOstraWebBase(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    webBaseSetting().set(std::move(base));
}

std::string ostraAPIBase() { return apiBaseSetting().get(); }

void setOstraAPIBase(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    apiBaseSetting().set(std::move(base));
}

bool isOstraAPIURL(std::string_view url) { return http::sameOrigin(url, ostraAPIBase()); }

bool isOstraServiceURL(std::string_view url) {
    return http::sameOrigin(url, ostraWebBase()) || http::sameOrigin(url, ostraAPIBase());
}

std::optional<std::string> ostraPathSegment(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return std::nullopt;
    return core::percentEscapeQueryValue(id);
}

std::optional<core::Url> ostraAPIURL(std::string_view path) {
    // The path is joined as it stands: an id in it must already have gone through
    // ostraPathSegment, and a leading "/" would give "<base>//trips/".
    return core::Url::fromString(core::format("%@/%@", ostraAPIBase(), std::string(path)));
}
