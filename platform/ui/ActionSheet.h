#pragma once
// The system action sheet: a title and a column of buttons (destructive
// first, then the others, then cancel), shown from the bottom of a view's
// window on the phone, or in a box pointing at a rectangle on the tablet
// (where the cancel button is not drawn; a tap outside answers with the
// cancel index). Delegate calls and recording work as for AlertView; the
// buttons exist (buttons()) when will-present is called so the app can
// restyle them.
//
// Main thread only; reset between tests.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/SystemChrome.h"
#include "platform/ui/View.h"

namespace ui {

class ActionSheet;
class BarButtonItem;
class TabBar;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) { (void)sheet, (void)index; }
    virtual void actionSheetCancel(ActionSheet& sheet) { (void)sheet; }
    virtual void willPresentActionSheet(ActionSheet& sheet) { (void)sheet; }
    virtual void didPresentActionSheet(ActionSheet& sheet) { (void)sheet; }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& sheet, int index) { (void)sheet, (void)index; }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) { (void)sheet, (void)index; }
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
public:
    ActionSheet() = default;
    static std::shared_ptr<ActionSheet> create(std::optional<std::string> title,
                                               const std::shared_ptr<ActionSheetDelegate>& delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::optional<std::string> destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});

    std::optional<std::string> title;
    std::weak_ptr<ActionSheetDelegate> delegate;
    int tag = 0;
    ActionSheetStyle actionSheetStyle = ActionSheetStyle::Automatic;
    std::function<void(ActionSheet& sheet, int index)> onClick;

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(titles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex = -1;
    int destructiveButtonIndex = -1;
    // Subclasses may answer differently.
    virtual int firstOtherButtonIndex() const;
    virtual ~ActionSheet() = default;

    // Refused (false, nothing shown) when the view is in no window. A sheet
    // shown from a view inside a window (not from the window itself) goes on
    // the loop's turn after that view leaves its window, dismissed with the
    // cancel index and no click: no sheet outlives the screen that offered it.
    bool showInView(const std::shared_ptr<View>& view);
    bool showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated);
    bool showFromTabBar(const std::shared_ptr<TabBar>& tabBar);
    bool showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
    bool isVisible() const { return visible_; }
    // True when shown in a box pointing at a rect (tablet).
    bool isShownFromRect() const { return fromRect_; }

    bool tapButtonAtIndex(int index);
    bool tapButtonWithTitle(const std::string& title);
    // A tap outside the sheet: answers with the cancel index (tablet box,
    // or the dimmed area on the phone when there is a cancel button).
    bool tapOutside();
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The drawn buttons by index (nullptr for the cancel button in a box).
    const std::vector<std::shared_ptr<ChromeButton>>& buttons() const { return buttonViews_; }
    std::shared_ptr<View> view() const { return panel_; }
    // The tablet box's arrow pointing at the rect it was shown from (nullptr
    // otherwise); it lies in the window beside the box.
    std::shared_ptr<View> arrowView() const { return arrow_; }
    // The view it was shown in (or from), while it is visible: the sheet
    // belongs in front of it.
    std::shared_ptr<View> shownInView() const { return visible_ ? shownIn_.lock() : nullptr; }

    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
    static const std::vector<std::shared_ptr<ActionSheet>>& shownSheets();
    static void setAutoAnswer(std::function<std::optional<int>(ActionSheet& sheet)> answer);

private:
    bool present(const std::shared_ptr<View>& view, std::optional<Rect> anchor);
    void dismiss(int index, bool clicked);
    std::vector<std::string> titles_;
    bool visible_ = false;
    bool fromRect_ = false;
    std::shared_ptr<View> overlay_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<View> arrow_;
    std::weak_ptr<View> shownIn_;
    std::vector<std::shared_ptr<ChromeButton>> buttonViews_;
};

using ActionSheetPtr = std::shared_ptr<ActionSheet>;

}  // namespace ui
