#pragma once
// A text field that offers no paste, select, select-all or cut in its edit
// menu (the field shows a choice made elsewhere, not typed text).
#include <memory>
#include <string>

#include "platform/ui/TextField.h"

class RLTextField : public ui::TextField {
public:
    using ui::TextField::TextField;
    static std::shared_ptr<RLTextField> create(const ui::Rect& frame = {}) {
        return std::make_shared<RLTextField>(frame);
    }
    std::string className() const override { return "RLTextField"; }

    bool canPerformAction(const std::string& action) const override;
};
