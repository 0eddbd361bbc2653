#pragma once
// The delegate-style alert base of older screens: a subclass shows an alert
// with itself as delegate and overrides ok (the first other button) and
// cancel (the cancel button). The dialog keeps itself alive from init() to
// the first button click, so a caller may drop it while its alert is up.
// Main thread only.
#include <memory>

#include "platform/ui/AlertView.h"

class OstraDialog : public ui::AlertViewDelegate, public std::enable_shared_from_this<OstraDialog> {
public:
    OstraDialog() = default;
    // Make with std::make_shared, then init() (takes the extra reference).
    void init();

    virtual void ok() {}
    virtual void cancel() {}

    // The first other button calls ok, the cancel button cancel; either way
    // the extra reference goes.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    std::shared_ptr<OstraDialog> self_;
};
