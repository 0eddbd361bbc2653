#pragma once
// The web API's base URL (scheme and host, no path) and the endpoint URLs
// made from it with "%@/%@". Configuration: compiled in, replaced by the
// runner (--api) and by tests pointing at their fixture server. Reset with
// the process state.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Url.h"

// The base in use, without a trailing "/".
std::string ostraAPIBase();
// Replaces the base; a trailing "/" is dropped.
void setOstraAPIBase(std::string base);
// Whether `url` is on the API host: its scheme, host and port are the base's.
// The sign-in token is sent to, taken from and signed out by that host only.
bool isOstraAPIURL(std::string_view url);
// One id as a path segment of an API URL, escaped so that nothing in it (a
// "/", "?", "#" or "%") reaches the server as more than that segment;
// nullopt for an empty id, "." and "..", which the request then refuses.
std::optional<std::string> ostraPathSegment(std::string_view id);
// "<base>/<path>" as a URL; nullopt when the text is not a URL (a path with
// spaces, say), which the older stack fails like a request to nowhere.
std::optional<core::Url> ostraAPIURL(std::string_view path);

inline constexpr const char* kOstraDefaultAPIBase = "http://api.roamlight.com";

// The web site's root (trip pages, order centre), without a trailing "/":
// compiled in, replaced by the runner. Reset with the process state.
std::string ostraWebBase();
void setOstraWebBase(std::string base);
// Whether `url` (an address or an origin "scheme://host[:port]") has the
// scheme, host and port of the web base or of the API base: the in-app
// browser obeys page commands only from such pages.
bool isOstraServiceURL(std::string_view url);

inline constexpr const char* kOstraDefaultWebBase = "http://www.roamlight.com";
