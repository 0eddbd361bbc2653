#pragma once
// The tablet's tab bars. RLPadTabBar selects a tab when the finger touches
// down: the delegate may refuse (tabBarShouldSelectIndex), otherwise the
// index is stored and reported (tabBarDidSelectIndex), also when the tab
// was already selected, so the frame can tell a repeated touch. Its
// switchToIndex (the selectedIndex setter) stores any index, -1 included,
// and tells nobody.
//
// RLPadRootTabBar is the root frame's bar: item 3 is the local-trip button
// (editButton), which shows the progress of a resumable trip download
// posted as VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS ("progress", 0 to
// 100; anything else, NaN included, is clamped into that range): the ring
// as its picture, the share ("85%") under it in the title's place.
//
// Main loop only. The delegate is not kept.
#include <memory>

#include "app/shell/RLTabBar.h"
#include "platform/ui/Button.h"

namespace core {
struct Notification;
}

// A tab button that draws its background picture at its own size, centred
// (on whole points).
class RLPadTabbarButton : public ui::Button {
public:
    using ui::Button::Button;
    std::string className() const override { return "RLPadTabbarButton"; }
    ui::Rect backgroundRectForBounds(const ui::Rect& bounds) const override;
};

class RLPadTabBar : public RLTabBar {
public:
    using RLTabBar::RLTabBar;
    std::string className() const override { return "RLPadTabBar"; }
    // The touch-down action (see the file comment).
    void doSetSelectedItem(const std::shared_ptr<ui::Control>& sender) override;
    void switchToIndex(int index) override;
};

class RLPadRootTabBar : public RLPadTabBar {
public:
    static constexpr int kEditButtonIndex = 3;
    static constexpr double kDoneImageSeconds = 0.5;
    // Between a tab's picture and its title (or the download's share) below it.
    static constexpr double kImageTitleGap = 6;
    static constexpr const char* kSyncDoneImage = "tabbar_sync_done_button_image";
    static constexpr const char* kEditImage = "tabbar_edit_button_image";
    static constexpr const char* kSyncImage = "tabbar_sync_button_image";

    using RLPadTabBar::RLPadTabBar;
    ~RLPadRootTabBar() override;
    std::string className() const override { return "RLPadRootTabBar"; }

    std::shared_ptr<ui::Button> editButton() const;
    // The base's, then observes the download progress.
    void awakeFromNib() override;
    void setEditButtonProgress(const core::Notification& notification);
    // The progress the notification carries, as shown: 0 to 100.
    static unsigned progressOf(const core::Notification& notification);

private:
    // The local-trip button's layout at rest, given back when a download ends.
    ui::EdgeInsets restingTitleInsets_, restingImageInsets_;
};
