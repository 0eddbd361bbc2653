#pragma once
// Texts for how far a moment lies from now: "5 minutes ago", "2 days from
// now", "just now"; in Chinese "5分钟前", "2天后", "刚刚". The largest whole
// calendar unit is used (years, months, weeks, days, hours, minutes, seconds).
//
// The three expressions default to the locale's words; setting the past one
// to "" writes past intervals without a trailing word ("5 minutes").
// Intervals within the present margin (default 1 s) are the present. Set it
// up once; after that it may be shared by several threads.
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/core/Locale.h"

namespace core {

class RelativeTimeFormatter {
public:
    RelativeTimeFormatter() = default;

    Locale locale() const { return locale_ ? *locale_ : Locale::currentLocale(); }
    void setLocale(std::optional<Locale> locale) { locale_ = std::move(locale); }
    double presentTimeIntervalMargin() const { return presentMargin_; }
    void setPresentTimeIntervalMargin(double seconds) { presentMargin_ = seconds; }
    std::string pastDeicticExpression() const;
    void setPastDeicticExpression(std::optional<std::string> words) { past_ = std::move(words); }
    std::string futureDeicticExpression() const;
    void setFutureDeicticExpression(std::optional<std::string> words) { future_ = std::move(words); }
    std::string presentDeicticExpression() const;
    void setPresentDeicticExpression(std::optional<std::string> words) { present_ = std::move(words); }

    // `seconds` from now: negative in the past.
    std::string stringForTimeInterval(double seconds) const;
    // How `end` lies from `start`, counted in the current calendar.
    std::string stringForTimeIntervalFromDate(Date start, Date end) const;

private:
    bool chinese() const { return locale().isChinese(); }

    std::optional<Locale> locale_;
    double presentMargin_ = 1;
    std::optional<std::string> past_, future_, present_;
};

}  // namespace core
