#pragma once
// A search bar: a rounded search field with a magnifier icon and a
// placeholder, a background, and a Cancel button shown on demand.
//
// Its parts are real subviews that a screen may find by class name and
// restyle: the field is a "SearchBarTextField" (a TextField), its
// placeholder a "SearchBarTextFieldLabel" inside it, the Cancel button a
// "NavigationButton" (a Button, a subview only while shown). Typing into
// the field (TextField's typing calls) asks and tells the delegate as a
// keyboard would: should-begin, did-begin, should-change, text-did-change,
// search (the return key), should-end, did-end. Setting text() in code
// tells nobody. A search display controller, when one is attached, hears
// the same events before the delegate.
//
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"

namespace ui {

class SearchBar;
class SearchDisplayController;

enum class SearchBarIcon { Search, Clear, Bookmark, ResultsList };

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void textDidChange(SearchBar&, const std::string& text) { (void)text; }
    virtual bool shouldChangeTextInRange(SearchBar&, TextRange range, const std::string& replacement) {
        (void)range, (void)replacement;
        return true;
    }
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// The placeholder inside a search bar's field.
class SearchBarTextFieldLabel : public Label {
public:
    using Label::Label;
    std::string className() const override { return "SearchBarTextFieldLabel"; }
};

// The field inside a search bar; its placeholder is a label subview.
class SearchBarTextField : public TextField {
public:
    using TextField::TextField;
    std::string className() const override { return "SearchBarTextField"; }
    std::shared_ptr<Label> placeholderLabel();
    // The bar's icon and text offsets apply.
    Rect leftViewRectForBounds(const Rect& bounds) const override;
    Rect textRectForBounds(const Rect& bounds) const override;
    void layoutSubviews() override;

private:
    std::shared_ptr<Label> placeholderLabel_;
};

// The search bar's Cancel button.
class NavigationButton : public Button {
public:
    using Button::Button;
    std::string className() const override { return "NavigationButton"; }
};

class SearchBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kFieldHeight = 28;
    static constexpr double kMargin = 8;

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;
    static std::shared_ptr<SearchBar> create(const Rect& frame = {0, 0, 320, kHeight}) {
        return std::make_shared<SearchBar>(frame);
    }
    std::string className() const override { return "SearchBar"; }

    const std::string& text() const;
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SearchBarDelegate>& delegate) { delegate_ = delegate; }

    // ---- Look ----
    BarStyle barStyle = BarStyle::Default;
    bool translucent = true;
    std::optional<Color> barTintColor;
    ImagePtr backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);
    // The field's background (per control state; the normal one counts unless disabled).
    ImagePtr searchFieldBackgroundImage(unsigned state = ControlStateNormal) const;
    void setSearchFieldBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);
    // An icon's image (nullptr: the built-in one for Search).
    ImagePtr imageForSearchBarIcon(SearchBarIcon icon) const;
    void setImage(ImagePtr image, SearchBarIcon icon);
    // Moves an icon from its place (horizontal, vertical).
    Point positionAdjustmentForSearchBarIcon(SearchBarIcon icon) const;
    void setPositionAdjustment(Point offset, SearchBarIcon icon);
    // Moves the typed text from its place.
    Point searchTextPositionAdjustment;

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);

    // ---- Parts ----
    std::shared_ptr<SearchBarTextField> searchField();
    std::shared_ptr<Label> placeholderLabel() { return searchField()->placeholderLabel(); }
    // Exists while shown (nullptr otherwise).
    std::shared_ptr<NavigationButton> cancelButton();
    // The display controller attached to this bar, if any.
    std::shared_ptr<SearchDisplayController> displayController() const { return displayController_.lock(); }

    // ---- A finger (tests, the runner) ----
    // The keyboard's Search key.
    bool tapSearchButton();
    // Returns false while the Cancel button is not shown.
    bool tapCancelButton();

    // Editing the bar is editing its field.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 320, kHeight}; }
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    friend class SearchDisplayController;
    friend class SearchFieldRelay;
    void attachParts();
    void cancelPressed();
    void updateIcon();

    std::shared_ptr<SearchBarTextField> field_;
    std::shared_ptr<NavigationButton> cancel_;
    std::shared_ptr<class SearchFieldRelay> relay_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::weak_ptr<SearchDisplayController> displayController_;
    std::string placeholder_;
    ImagePtr backgroundImage_;
    std::map<unsigned, ImagePtr> fieldBackgrounds_;
    std::map<SearchBarIcon, ImagePtr> icons_;
    std::map<SearchBarIcon, Point> iconOffsets_;
    bool showsCancel_ = false;
    bool attached_ = false;
};

using SearchBarPtr = std::shared_ptr<SearchBar>;

}  // namespace ui
