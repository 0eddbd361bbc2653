#pragma once
// What a tab bar shows for one tab: title, image and selected image, badge.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Layer.h"

namespace ui {

class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, ImagePtr image, int tag) : title(std::move(title)), image(std::move(image)), tag(tag) {}
    static std::shared_ptr<TabBarItem> create(std::string title = "", ImagePtr image = nullptr, int tag = 0) {
        return std::make_shared<TabBarItem>(std::move(title), std::move(image), tag);
    }

    std::string title;
    ImagePtr image;
    ImagePtr selectedImage;  // nullptr: the image
    int tag = 0;
    bool enabled = true;
    Point titlePositionAdjustment;
    const std::optional<std::string>& badgeValue() const { return badge_; }
    // nullopt removes the badge.
    void setBadgeValue(std::optional<std::string> badge) {
        badge_ = std::move(badge);
        if (onChange) onChange();
    }
    // The older call: both images at once.
    void setFinishedSelectedImage(ImagePtr selected, ImagePtr unselected) {
        selectedImage = std::move(selected);
        image = std::move(unselected);
        if (onChange) onChange();
    }

    // Set by the bar that shows the item.
    std::function<void()> onChange;

private:
    std::optional<std::string> badge_;
};

using TabBarItemPtr = std::shared_ptr<TabBarItem>;

}  // namespace ui
