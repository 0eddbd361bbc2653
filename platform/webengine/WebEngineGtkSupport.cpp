// The web engine module's toolkit helpers: addresses and origins, script
// texts, navigation kinds, failures and snapshot pixels.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/webengine/WebEngineGtkInternal.h"

namespace webengine::gtk {

// A null C string becomes an empty one, so toolkit getters that may return null can be wrapped
// directly; building a std::string from null is undefined.
std::string text(const char* s) { return s ? s : ""; }

// Takes what precedes the first colon without checking its form: "HTTP:x" gives "http", and text
// with no colon gives an empty string.
std::string lowerScheme(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

// The standard scheme syntax: a letter first, then letters, digits, plus, minus or dot. The cast
// to unsigned char matters, since the ctype functions are undefined for negative values.
bool isSchemeName(const std::string& scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// Matches exactly, so the scheme must already be in lower case, as lowerScheme returns it.
bool isEngineScheme(const std::string& scheme) {
    static const std::set<std::string> schemes = {"http", "https", "file", "data", "about", "blob", "javascript", "ws", "wss"};
    return schemes.count(scheme) > 0;
}

// Only http and https addresses with a host have an origin here; anything else, or text that does
// not parse, gives an empty string. The port is added only when the address states one, as GLib
// reports -1 otherwise.
std::string originOf(const std::string& url) {
    if (url.empty()) return {};
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return {};
    // Copied before the unref below, because the getters return strings the GUri owns.
    std::string scheme = text(g_uri_get_scheme(uri));
    std::string host = text(g_uri_get_host(uri));
    int port = g_uri_get_port(uri);
    g_uri_unref(uri);
    if ((scheme != "http" && scheme != "https") || host.empty()) return {};
    std::string origin = scheme + "://" + host;
    if (port > 0) origin += ":" + std::to_string(port);
    return origin;
}

std::string refererOf(SoupMessageHeaders* headers) {
    return headers ? originOf(text(soup_message_headers_get_one(headers, "Referer"))) : std::string();
}

std::string scriptString(const std::string& value) {
    std::string out = "\"";
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Run in a world of its own, so the page's scripts cannot change what it reads.
std::string innerFrameQuery(const std::string& url) {
    // Searches frames depth first for one whose resolved src equals the address. Another origin's
    // contentDocument is null or throws, so such a frame is compared but not entered. Hence 'main'
    // only means no match was found, and releaseIfInnerFrame acts on 'inner' alone.
    return "(function (u) {"
           " function walk(d) {"
           "  var f = d.querySelectorAll('iframe, frame');"
           "  for (var i = 0; i < f.length; i++) {"
           "   if (f[i].src === u) return true;"
           "   try { if (f[i].contentDocument && walk(f[i].contentDocument)) return true; } catch (e) {}"
           "  }"
           "  return false;"
           " }"
           " return walk(document) ? 'inner' : 'main';"
           "})(" +
           scriptString(url) + ")";
}

NavigationType typeOf(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
        case WEBKIT_NAVIGATION_TYPE_OTHER: return NavigationType::Other;
    }
    // Reached only for a value outside the listed ones.
    return NavigationType::Other;
}

Failure failureOf(const std::string& url, const GError* error) {
    Failure failure;
    failure.url = url;
    failure.message = text(error ? error->message : nullptr);
    if (!error) return failure;
    // Exact codes are tested before whole domains: a timeout is also a G_IO_ERROR and would
    // otherwise count as CannotConnect. Unlisted domains keep the default kind.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        failure.kind = FailureKind::Cancelled;
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
        failure.kind = FailureKind::TimedOut;
    else if (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR || error->domain == WEBKIT_NETWORK_ERROR)
        failure.kind = FailureKind::CannotConnect;
    else if (error->domain == WEBKIT_POLICY_ERROR)
        failure.kind = FailureKind::NotLoadable;
    return failure;
}

// Converts a surface to tightly packed RGBA with straight alpha. The caller keeps ownership of the
// source; null or an empty area gives empty Pixels.
Pixels pixelsOf(cairo_surface_t* source) {
    Pixels out;
    if (!source) return out;
    int w = 0, h = 0;
    if (cairo_surface_get_type(source) == CAIRO_SURFACE_TYPE_IMAGE) {
        w = cairo_image_surface_get_width(source);
        h = cairo_image_surface_get_height(source);
    } else {
        // Other surface types have no common size getter, so a fresh context's clip gives the
        // bounds, rounded up to whole pixels.
        double x1, y1, x2, y2;
        cairo_t* probe = cairo_create(source);
        cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
        cairo_destroy(probe);
        w = static_cast<int>(std::ceil(x2 - x1));
        h = static_cast<int>(std::ceil(y2 - y1));
    }
    if (w <= 0 || h <= 0) return out;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Source rows are stride bytes apart, which may exceed w * 4; output rows have no padding.
        auto row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            // ARGB32 is a native-endian word with alpha on top, so shifts work on either byte
            // order.
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // Cairo stores colour multiplied by alpha. Dividing rounds to nearest: c 64 at a 128
            // gives (16320 + 64) / 128 = 128. Zero alpha gives 0, avoiding a division by zero.
            auto unpremultiply = [a](uint32_t c) -> uint8_t { return a ? static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : 0; };
            dst[x * 4 + 0] = unpremultiply((p >> 16) & 0xff);
            dst[x * 4 + 1] = unpremultiply((p >> 8) & 0xff);
            dst[x * 4 + 2] = unpremultiply(p & 0xff);
            dst[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    // Only now, since data and row point into this image.
    cairo_surface_destroy(image);
    return out;
}

}  // namespace webengine::gtk
