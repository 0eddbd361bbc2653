/*
 * Appends the marker query item to a link, reading its host from a process-wide setting on each
 * call.
 */
#include "app/category/NSString+WeiXin.h"

#include "platform/core/ResettableValue.h"
#include "platform/core/Strings.h"

namespace WeiXin {

namespace {

core::ResettableValue<std::string>& hostSetting() {
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto& setting = *new core::ResettableValue<std::string>(kDefaultWeiXinWebHost);
    return setting;
}

}  // namespace

std::string weiXinWebHost() { return hostSetting().get(); }
void setWeiXinWebHost(std::string host) { hostSetting().set(std::move(host)); }

std::string stringByAppendingWeiXinQuery(std::string_view url) {
    const size_t hash = url.find('#');
    const std::string_view base = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : url.substr(hash);
    std::string out(base);
    // Only the part before "#" is searched, so a "?" inside the fragment does not count; "p?a=1#w"
    // gets "&d=" before "#w".
    out += base.find('?') == std::string_view::npos ? "?" : "&";
    out += "d=" + core::percentEscapeQueryValue(weiXinWebHost());
    out += fragment;
    return out;
}

}  // namespace WeiXin
