/*
 * Turns a received HTTP answer into a record with an absolute expiry time, and converts that
 * record to and from bytes. fromAnswer reads the lifetime headers once, so a later freshness check
 * only compares two times. serialize puts the body's length and MD5 into the JSON line, and
 * deserialize refuses the bytes unless both agree with what follows the first newline. Neither
 * fromAnswer nor serialize consults mayStore, so that question is left to the caller.
 */
#include "platform/http/CachedAnswer.h"

#include <algorithm>
#include <cctype>

#include <curl/curl.h>

#include "platform/core/Digest.h"
#include "platform/core/Json.h"
#include "platform/core/Strings.h"

namespace http {

namespace {

core::Error broken(const std::string& why) { return core::Error("http.cache", 1, "Broken cache file: " + why); }

// Borrows the bytes without copying, so the view must not outlive `d`.
std::string_view asText(const core::Data& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

}  // namespace

CachedAnswer CachedAnswer::fromAnswer(std::string url, int status, HeaderList headers, core::Data body, double now) {
    CachedAnswer a;
    a.url = std::move(url);
    a.statusCode = status;
    a.headers = std::move(headers);
    a.body = std::move(body);
    a.storedAt = now;
    std::string control = core::asciiLowercase(headerValue(a.headers, "Cache-Control").value_or(""));
    // Tested first, so no-cache wins over a max-age in the same header. Expiring at `now` makes
    // isFresh false at once, because it needs now < expiresAt.
    if (control.find("no-cache") != std::string::npos) {
        a.expiresAt = now;
    } else if (auto at = control.find("max-age="); at != std::string::npos) {
        // 8 is the length of "max-age=". With "max-age=600" and now = 1000 the digits are "600"
        // and the expiry is 1600; without digits the answer is stale at once. The 12-digit cap
        // keeps std::stod within range.
        size_t i = at + 8;
        std::string digits;
        while (i < control.size() && std::isdigit(static_cast<unsigned char>(control[i])) && digits.size() < 12) digits += control[i++];
        a.expiresAt = now + (digits.empty() ? 0.0 : std::stod(digits));
    } else if (auto expires = headerValue(a.headers, "Expires")) {
        time_t t = curl_getdate(expires->c_str(), nullptr);
        a.expiresAt = t == -1 ? now : static_cast<double>(t);  // an unreadable date means already stale
    }
    return a;
}

bool CachedAnswer::mayStore(const HeaderList& headers) {
    return core::asciiLowercase(headerValue(headers, "Cache-Control").value_or("")).find("no-store") ==
           std::string::npos;
}

core::Data CachedAnswer::serialize() const {
    Json h = Json::array();
    // An array of pairs, unlike an object, keeps the order of the headers and repeated names.
    for (const auto& [k, v] : headers) h.push_back(Json::array({k, v}));
    Json meta = {{"url", url},
                 {"status", statusCode},
                 {"headers", std::move(h)},
                 {"storedAt", storedAt},
                 {"length", body.size()},
                 {"md5", core::md5Hex(asText(body))}};
    if (expiresAt) meta["expiresAt"] = *expiresAt;
    // The line must hold no raw newline, since deserialize splits at the first one; JSON escapes
    // those inside strings. The body may contain newlines freely.
    std::string line = core::toCompactJson(meta);
    core::Data out(line.begin(), line.end());
    out.push_back('\n');
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

core::Result<CachedAnswer> CachedAnswer::deserialize(const core::Data& bytes) {
    auto nl = std::find(bytes.begin(), bytes.end(), static_cast<uint8_t>('\n'));
    if (nl == bytes.end()) return broken("no header line");
    std::string_view line(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(nl - bytes.begin()));
    auto meta = core::parseJson(line);
    if (!meta.ok() || !meta->is_object()) return broken("header line is not a JSON object");
    const Json& m = *meta;
    const Json* url = core::field(m, "url");
    const Json* length = core::field(m, "length");
    const Json* status = core::field(m, "status");
    if (!url || !url->is_string() || !length || !length->is_number_unsigned() || !status || !status->is_number_integer())
        return broken("fields missing");
    size_t bodyStart = static_cast<size_t>(nl - bytes.begin()) + 1;
    // The newline was found, so bodyStart is at most bytes.size() and the subtraction cannot wrap.
    // With the newline at index 120, a file of 171 bytes must state a length of 50.
    if (bytes.size() - bodyStart != length->get<uint64_t>()) return broken("body length does not match");
    CachedAnswer a;
    a.url = url->get<std::string>();
    a.statusCode = status->get<int>();
    a.body.assign(bytes.begin() + static_cast<long>(bodyStart), bytes.end());
    // Catches a body altered without changing its length.
    if (core::stringValue(m, "md5") != core::md5Hex(asText(a.body))) return broken("body digest does not match");
    for (const auto& pair : core::arrayValue(m, "headers")) {
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            a.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    a.storedAt = core::doubleValue(m, "storedAt");
    // A missing expiry stays nullopt, which isFresh reports as not fresh.
    if (const Json* e = core::field(m, "expiresAt"); e && e->is_number()) a.expiresAt = e->get<double>();
    return a;
}

}  // namespace http
