#pragma once
// A locale by identifier ("en_US", "zh_CN"): it picks month and weekday names,
// number separators and the relative-time words. The current locale follows
// the preferred languages (core::preferredLanguages(): "zh-Hans" gives
// "zh_CN", "en" gives "en_US", "en-GB" gives "en_GB") unless the runner or a
// test sets one; that setting is forgotten by core::resetProcessState().
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class Locale {
public:
    // "en-US" and "en_US" are the same locale; the identifier keeps "_".
    explicit Locale(std::string_view identifier);

    static Locale currentLocale();
    static void setCurrentLocale(std::optional<Locale> locale);
    // The fixed-format locale: ASCII digits, English names, no user settings.
    static Locale systemLocale() { return Locale("en_US_POSIX"); }
    static std::vector<std::string> preferredLanguages();
    // The locale a preferred language stands for: "zh-Hans" -> "zh_CN",
    // "zh-Hant" -> "zh_TW", "en" -> "en_US", "fr-CA" -> "fr_CA".
    static Locale localeForLanguage(std::string_view language);

    const std::string& localeIdentifier() const { return identifier_; }
    std::string languageCode() const;  // "en", "zh"
    std::string countryCode() const;   // "US", "CN"; empty when none
    bool isChinese() const { return languageCode() == "zh"; }

    bool operator==(const Locale& other) const { return identifier_ == other.identifier_; }

private:
    std::string identifier_;
};

}  // namespace core
