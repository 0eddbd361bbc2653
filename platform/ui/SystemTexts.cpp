/*
 * Looks up a control's built-in wording in one table of English and Chinese pairs.
 */
#include "platform/ui/SystemTexts.h"

#include "platform/core/Bundle.h"

namespace ui {

std::string systemText(SystemText text) {
    struct Pair {
        const char* english;
        const char* chinese;
    };
    // Rows follow the order of SystemText, whose value is the index.
    static constexpr Pair kTexts[] = {
        {"Done", "完成"}, {"Cancel", "取消"}, {"Edit", "编辑"},   {"Save", "存储"},
        {"Undo", "撤销"}, {"Redo", "重做"},   {"Delete", "删除"},
    };
    const Pair& pair = kTexts[static_cast<int>(text)];
    return core::Bundle::currentLocalization().rfind("zh", 0) == 0 ? pair.chinese : pair.english;
}

}  // namespace ui
