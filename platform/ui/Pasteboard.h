#pragma once
// The general pasteboard: one item of data under one or more types
// ("public.png", "public.utf8-plain-text"). Writing replaces what was there
// and counts a change. Nothing leaves the process: tests and the runner read
// back what the app copied. Main thread only; a process reset empties it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Files.h"

namespace ui {

inline constexpr const char* kPasteboardTypePng = "public.png";
inline constexpr const char* kPasteboardTypeText = "public.utf8-plain-text";

class Pasteboard {
public:
    static std::shared_ptr<Pasteboard> generalPasteboard();

    // Replaces the contents with `data` under `type`.
    void setData(core::Data data, const std::string& type);
    std::optional<core::Data> dataForPasteboardType(const std::string& type) const;
    // Text under kPasteboardTypeText.
    void setString(const std::string& text);
    std::optional<std::string> string() const;
    std::vector<std::string> pasteboardTypes() const;
    int changeCount() const { return changeCount_; }

private:
    std::vector<std::pair<std::string, core::Data>> items_;
    int changeCount_ = 0;
};

}  // namespace ui
