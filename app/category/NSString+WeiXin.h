#pragma once
// Links shared to WeChat carry a marker query item: "d=" and the WeChat web
// host. The host is a setting (compiled in; reset with the process state).
// Any thread.
#include <string>
#include <string_view>

namespace WeiXin {

// `url` with "d=<host>" appended after "?" (no query yet) or "&". A
// fragment ("#wp12") stays last, so the marker reaches the server as part
// of the query rather than hiding in the fragment.
std::string stringByAppendingWeiXinQuery(std::string_view url);

std::string weiXinWebHost();
void setWeiXinWebHost(std::string host);
inline constexpr const char* kDefaultWeiXinWebHost = "weixin.roamlight.com";

}  // namespace WeiXin
