/*
 * Holds one typed block of bytes in a shared instance. Text goes through the same setData() and
 * dataForPasteboardType() path as other data, so writing text replaces an image and the reverse.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/core/SharedInstance.h"
#include "platform/core/ThreadCheck.h"

namespace ui {

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard() {
    static core::SharedInstance<Pasteboard> instance;
    return instance.get([] { return std::make_shared<Pasteboard>(); });
}

void Pasteboard::setData(core::Data data, const std::string& type) {
    RL_ASSERT_MAIN_THREAD();
    // Clearing first leaves exactly one entry, so an older type can't be read back beside the new
    // one.
    items_.clear();
    items_.emplace_back(type, std::move(data));
    ++changeCount_;
}

std::optional<core::Data> Pasteboard::dataForPasteboardType(const std::string& type) const {
    for (const auto& [t, data] : items_)
        if (t == type) return data;
    return std::nullopt;
}

void Pasteboard::setString(const std::string& text) {
    setData(core::Data(text.begin(), text.end()), kPasteboardTypeText);
}

std::optional<std::string> Pasteboard::string() const {
    auto data = dataForPasteboardType(kPasteboardTypeText);
    // No text entry gives nullopt, while copied empty text gives an empty string.
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

std::vector<std::string> Pasteboard::pasteboardTypes() const {
    std::vector<std::string> types;
    for (const auto& item : items_) types.push_back(item.first);
    return types;
}

}  // namespace ui
