#pragma once
// One date of a hotel stay as a tappable box: weekday, month and day, shown
// in the view's time zone; a tap tells the delegate (not kept). Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/View.h"

class OstraSleepDateView;
namespace ui {
class Label;
}

class OstraSleepDateViewDelegate {
public:
    virtual ~OstraSleepDateViewDelegate() = default;
    virtual void OstraSleepDateViewClicked(OstraSleepDateView& view) = 0;
};

class OstraSleepDateView : public ui::View {
public:
    explicit OstraSleepDateView(const ui::Rect& frame);
    // 140 x 44 points of content, built.
    static std::shared_ptr<OstraSleepDateView> create(const ui::Rect& frame);
    std::string className() const override { return "OstraSleepDateView"; }

    // Stores and shows the date ("eee", "MM月" in Chinese else "MMM", "dd").
    void setDate(core::Date value);
    const std::optional<core::Date>& date() const { return date_; }
    void click();

    std::weak_ptr<OstraSleepDateViewDelegate> delegate;
    std::optional<core::TimeZone> timeZone;
    std::shared_ptr<ui::Label> weekdayLabel, monthLabel, dayLabel;

private:
    void prepare();
    std::optional<core::Date> date_;
};
