#pragma once
// An absolute URL parsed from text, as the app's links, API paths and
// other apps' callbacks use them. Text that is not a URL gives no Url:
// empty text, a missing or malformed scheme, spaces, control or non-ASCII
// characters, characters never legal in a URL ("<>\"{}|\\^`"), broken
// percent escapes, a second "#", a port that is not a number up to 65535.
// Callers escape their text first (core::percentEscapePath and friends).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// One name=value piece of a query, both percent-decoded. A piece without
// "=" has no value ("a&b=1" gives {"a", nullopt} and {"b", "1"}).
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const QueryItem&) const = default;
};

class Url {
public:
    // nullopt for anything that is not an absolute URL (see above).
    static std::optional<Url> fromString(std::string_view text);
    // "file://" URL of an absolute local path (escaped as needed).
    static Url fileUrl(std::string_view path);

    // The whole URL as text.
    const std::string& absoluteString() const { return text_; }
    // As written ("HTTP" stays "HTTP"); compare with isScheme() to ignore case.
    const std::string& scheme() const { return scheme_; }
    bool isScheme(std::string_view scheme) const;
    bool isFileUrl() const { return isScheme("file"); }
    // Host as written, without the brackets of an IPv6 address; empty when
    // the URL has no authority ("mailto:a@b.c").
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The path percent-decoded, a trailing "/" removed unless the path is
    // just "/"; empty when there is no path ("http://h"). Undecodable
    // escapes leave the path as written.
    std::string path() const;
    // The path exactly as written.
    const std::string& encodedPath() const { return path_; }
    // Text after "?" up to "#" (still escaped); nullopt when there is no "?".
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    // The query split on "&" (empty pieces skipped), names and values
    // percent-decoded ("+" stays "+"); a piece that does not decode is kept
    // as written.
    std::vector<QueryItem> queryItems() const;
    // Value of the first item with that name; nullopt when absent or valueless.
    std::optional<std::string> queryValue(std::string_view name) const;

    // A copy with `component` appended to the path, a "/" between when
    // needed; the component is unescaped text (it is escaped here, "/"
    // kept). Query and fragment stay.
    Url appendingPathComponent(std::string_view component) const;
    // `reference` resolved against this URL the standard way (relative
    // paths, "../", "?q", "//host/x", or an absolute URL that replaces it).
    // nullopt when the reference has illegal characters.
    std::optional<Url> resolve(std::string_view reference) const;

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    Url() = default;

    std::string text_;
    std::string scheme_;
    bool hasAuthority_ = false;
    std::string authority_;  // as written, for rebuilding derived URLs
    std::string user_;
    std::string password_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace core
