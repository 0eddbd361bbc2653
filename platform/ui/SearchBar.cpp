/*
 * Builds a search bar from a text field, a placeholder label, an icon and a Cancel button that
 * exists only while shown. The field is made in the constructor, but it is wired and added as a
 * subview later, by attachParts(), once a shared_ptr owns the bar. From then on field events pass
 * through a relay to the display controller, if there is one, and then to the delegate. Layout
 * reads the bar's offsets back through the field's superview, so changing an offset only has to
 * request a new layout.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/SystemTexts.h"

namespace ui {

namespace {

const Color kBarGrey = gfx::RGB(201, 201, 206);
const Color kIconGrey = gfx::RGB(142, 142, 147);
constexpr double kIconSize = 14;

// The built-in magnifier.
class MagnifierView : public View {
public:
    MagnifierView() {
        userInteractionEnabled = false;
        setFrame({0, 0, kIconSize + 10, kIconSize});
    }
    std::string className() const override { return "SearchBarIcon"; }
    void drawRect(gfx::Canvas& c, const Rect&) override {
        c.setLineWidth(1.5);
        c.strokeOval({6, 0.75, 9, 9}, kIconGrey);
        gfx::Path handle;
        handle.moveTo({13.5, 8.5});
        handle.lineTo({17.5, 12.5});
        c.setLineCap(gfx::LineCap::Round);
        c.strokePath(handle, kIconGrey);
    }
};

// Null while the field has no superview or sits in some other view; callers then apply no offset.
std::shared_ptr<const SearchBar> barOf(const View& field) {
    return std::dynamic_pointer_cast<const SearchBar>(field.superview());
}

}  // namespace

// ---- The field ----

std::shared_ptr<Label> SearchBarTextField::placeholderLabel() {
    if (!placeholderLabel_) {
        placeholderLabel_ = std::make_shared<SearchBarTextFieldLabel>();
        placeholderLabel_->textColor = kIconGrey;
        if (!weak_from_this().expired()) addSubview(placeholderLabel_);
    }
    return placeholderLabel_;
}

void SearchBarTextField::layoutSubviews() {
    TextField::layoutSubviews();
    auto label = placeholderLabel();
    // Catches a label that was made before it could be added.
    if (label->superview().get() != this) addSubview(label);
    label->setFont(font());
    // The placeholder's visibility is decided only here, so any change of text must be followed by
    // setNeedsLayout().
    label->setHidden(!text().empty());
    Rect r = textRectForBounds(bounds());
    double h = std::ceil(font()->lineHeight());
    // Centres one line of text vertically: in a field 28 high, a line height of 16.2 becomes 17,
    // and y is round(5.5) = 6.
    label->setFrame({r.x(), std::round((bounds().height() - h) / 2), r.width(), h});
}

// ---- Events of the field, told to the bar's listeners ----

class SearchFieldRelay : public TextFieldDelegate {
public:
    explicit SearchFieldRelay(std::weak_ptr<SearchBar> bar) : bar_(std::move(bar)) {}
    bool textFieldShouldBeginEditing(TextField&) override {
        auto bar = bar_.lock();
        auto d = bar ? bar->delegate() : nullptr;
        return !d || d->searchBarShouldBeginEditing(*bar);
    }
    void textFieldDidBeginEditing(TextField&) override {
        auto bar = bar_.lock();
        if (!bar) return;
        // The controller goes first, so the search is already active when the delegate hears of
        // the editing.
        if (auto dc = bar->displayController()) dc->searchBarDidBeginEditing();
        if (auto d = bar->delegate()) d->searchBarTextDidBeginEditing(*bar);
    }
    bool textFieldShouldEndEditing(TextField&) override {
        auto bar = bar_.lock();
        auto d = bar ? bar->delegate() : nullptr;
        return !d || d->searchBarShouldEndEditing(*bar);
    }
    void textFieldDidEndEditing(TextField&) override {
        auto bar = bar_.lock();
        if (auto d = bar ? bar->delegate() : nullptr) d->searchBarTextDidEndEditing(*bar);
    }
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) override {
        auto bar = bar_.lock();
        auto d = bar ? bar->delegate() : nullptr;
        return !d || d->shouldChangeTextInRange(*bar, range, replacement);
    }
    bool textFieldShouldReturn(TextField&) override {
        auto bar = bar_.lock();
        if (!bar) return true;
        if (auto dc = bar->displayController()) dc->searchBarSearchButtonClicked();
        if (auto d = bar->delegate()) d->searchBarSearchButtonClicked(*bar);
        return true;
    }
    void textChanged() {
        auto bar = bar_.lock();
        if (!bar) return;
        // The new text may show or hide the placeholder, which only a layout of the field does.
        bar->searchField()->setNeedsLayout();
        // A copy, so the delegate gets the same text as the controller even if the controller's
        // listeners change the field in between.
        std::string text = bar->text();
        if (auto dc = bar->displayController()) dc->searchBarTextDidChange(text);
        if (auto d = bar->delegate()) d->textDidChange(*bar, text);
    }

private:
    std::weak_ptr<SearchBar> bar_;
};

// ---- The bar ----

SearchBar::SearchBar() : SearchBar(Rect{0, 0, 320, kHeight}) {}

// Only configures the field. Adding it or handing out weak pointers to the bar has to wait for
// attachParts().
SearchBar::SearchBar(const Rect& frame) : View(frame) {
    field_ = std::make_shared<SearchBarTextField>();
    field_->setFont(gfx::Font::systemFontOfSize(14));
    field_->setBackgroundColor(Color::white());
    field_->setCornerRadius(5);
    field_->returnKeyType = ReturnKeyType::Search;
    field_->enablesReturnKeyAutomatically = true;
    field_->autocapitalizationType = TextAutocapitalizationType::None;
    field_->clearButtonMode = TextFieldViewMode::WhileEditing;
    field_->leftViewMode = TextFieldViewMode::Always;
    autoresizingMask = ViewAutoresizingFlexibleWidth;
}

SearchBar::~SearchBar() = default;

// Parts become subviews once the bar is owned (it cannot take subviews while it is made).
void SearchBar::attachParts() {
    // Does nothing until the bar is owned, so it can be called from any entry point and will
    // succeed on a later call.
    if (attached_ || weak_from_this().expired()) return;
    // Set before the work below, so a nested call returns at once instead of wiring the field
    // twice.
    attached_ = true;
    relay_ = std::make_shared<SearchFieldRelay>(weakAs<SearchBar>());
    field_->setDelegate(relay_);
    // The action holds the relay weakly, leaving the bar as its owner.
    std::weak_ptr<SearchFieldRelay> relay = relay_;
    field_->addAction(
        [relay](const std::shared_ptr<Control>&, const Event*) {
            if (auto r = relay.lock()) r->textChanged();
        },
        ControlEventEditingChanged);
    addSubview(field_);
    field_->placeholderLabel();
    updateIcon();
}

// Attaches the parts first, so whoever gets the field here finds it wired, provided the bar is
// owned.
std::shared_ptr<SearchBarTextField> SearchBar::searchField() {
    attachParts();
    return field_;
}

const std::string& SearchBar::text() const { return field_->text(); }

void SearchBar::setText(const std::string& text) {
    field_->setText(text);
    field_->setNeedsLayout();
}

void SearchBar::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    searchField()->placeholderLabel()->setText(placeholder);
}

void SearchBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

ImagePtr SearchBar::searchFieldBackgroundImage(unsigned state) const {
    auto it = fieldBackgrounds_.find(state);
    return it == fieldBackgrounds_.end() ? nullptr : it->second;
}

// Every state's image is stored, but only the normal and disabled ones reach the field. The white
// fill depends on the normal image alone: a disabled image by itself leaves it, and a null normal
// image brings it back.
void SearchBar::setSearchFieldBackgroundImage(ImagePtr image, unsigned state) {
    fieldBackgrounds_[state] = image;
    if (state == ControlStateNormal) field_->background = image;
    if (state == ControlStateDisabled) field_->disabledBackground = image;
    // A custom background replaces the plain rounded field.
    field_->setBackgroundColor(field_->background ? std::nullopt : std::optional<Color>(Color::white()));
    setNeedsLayout();
}

ImagePtr SearchBar::imageForSearchBarIcon(SearchBarIcon icon) const {
    auto it = icons_.find(icon);
    return it == icons_.end() ? nullptr : it->second;
}

void SearchBar::setImage(ImagePtr image, SearchBarIcon icon) {
    icons_[icon] = std::move(image);
    // Images for the other icons are only stored.
    if (icon == SearchBarIcon::Search) updateIcon();
}

Point SearchBar::positionAdjustmentForSearchBarIcon(SearchBarIcon icon) const {
    auto it = iconOffsets_.find(icon);
    return it == iconOffsets_.end() ? Point{} : it->second;
}

void SearchBar::setPositionAdjustment(Point offset, SearchBarIcon icon) {
    // Each coordinate is checked by itself, so (NaN, 3) is stored as (0, 3) and cannot spoil later
    // frame arithmetic.
    iconOffsets_[icon] = {std::isfinite(offset.x) ? offset.x : 0, std::isfinite(offset.y) ? offset.y : 0};
    setNeedsLayout();
}

void SearchBar::updateIcon() {
    std::shared_ptr<View> icon;
    if (auto image = imageForSearchBarIcon(SearchBarIcon::Search)) {
        auto iv = ImageView::withImage(image);
        Rect f = iv->frame();
        // Widens the frame by 10 and centres the image, leaving 5 on each side: a 16 by 16 image
        // gets a 26 by 16 view.
        iv->setFrame({0, 0, f.width() + 10, f.height()});
        iv->setContentMode(ContentMode::Center);
        icon = iv;
    } else {
        icon = std::make_shared<MagnifierView>();
    }
    field_->setLeftView(icon);
    setNeedsLayout();
}

// Makes a new button on each showing and drops it on hiding; the second argument is not used. The
// title colour is picked when the button is made.
void SearchBar::setShowsCancelButton(bool shows, bool) {
    if (shows == showsCancel_) return;
    showsCancel_ = shows;
    if (shows) {
        attachParts();
        cancel_ = std::make_shared<NavigationButton>();
        cancel_->setTitle(systemText(SystemText::Cancel));
        cancel_->setTitleColor(barStyle == BarStyle::Default ? effectiveTintColor().value_or(Color::systemBlue())
                                                             : Color::white());
        cancel_->titleLabel()->setFont(gfx::Font::systemFontOfSize(17));
        // The bar owns the button, so a strong pointer in its action would be a cycle.
        std::weak_ptr<SearchBar> weak = weakAs<SearchBar>();
        cancel_->addAction(
            [weak](const std::shared_ptr<Control>&, const Event*) {
                if (auto bar = weak.lock()) bar->cancelPressed();
            },
            ControlEventTouchUpInside);
        addSubview(cancel_);
    } else if (cancel_) {
        cancel_->removeFromSuperview();
        cancel_ = nullptr;
    }
    setNeedsLayout();
}

std::shared_ptr<NavigationButton> SearchBar::cancelButton() { return cancel_; }

void SearchBar::cancelPressed() {
    // Keeps the bar alive to the end, since a listener may drop the last other reference to it.
    auto self = sharedAs<SearchBar>();
    if (auto dc = displayController()) dc->searchBarCancelButtonClicked();
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

bool SearchBar::tapSearchButton() { return searchField()->pressReturn(); }

bool SearchBar::tapCancelButton() {
    if (!cancel_ || cancel_->isHidden()) return false;
    cancel_->simulateTap();
    return true;
}

// Goes through searchField() so the relay is in place before the field sends its first editing
// event.
bool SearchBar::becomeFirstResponder() { return searchField()->becomeFirstResponder(); }

bool SearchBar::resignFirstResponder() { return searchField()->resignFirstResponder(); }

// Works from the right edge inwards. With a bar 320 by 44 and a Cancel button 52 wide, right
// starts at 312, the button takes x 260 to 312, right drops to 252, and the field gets x 8 and
// width 244. Both sit at y 8. In a very narrow bar the field's width stops at 0.
void SearchBar::layoutSubviews() {
    // A bar that nobody has touched yet gets its parts here, at its first layout.
    attachParts();
    Rect b = bounds();
    double right = b.width() - kMargin;
    if (cancel_) {
        Size s = cancel_->sizeThatFits({0, 0});
        double w = std::ceil(s.width);
        cancel_->setFrame({right - w, std::round((b.height() - kFieldHeight) / 2), w, kFieldHeight});
        right -= w + kMargin;
    }
    field_->setFrame(
        {kMargin, std::round((b.height() - kFieldHeight) / 2), std::max(0.0, right - kMargin), kFieldHeight});
    // Needed even when the frame stays the same, because the icon or text offset may have changed.
    field_->setNeedsLayout();
}

void SearchBar::drawRect(gfx::Canvas& canvas, const Rect& rect) {
    (void)rect;
    Rect b = bounds();
    if (backgroundImage_) {
        canvas.drawImage(*backgroundImage_, b, ContentMode::ScaleToFill);
        return;
    }
    // The background image wins over barTintColor, which wins over the colour of the bar style.
    Color fill = barTintColor ? *barTintColor : barStyle == BarStyle::Default ? kBarGrey : gfx::RGB(33, 33, 33);
    canvas.fillRect(b, fill);
}

// Icon and text offsets are the bar's settings.
Rect SearchBarTextField::leftViewRectForBounds(const Rect& b) const {
    Rect r = TextField::leftViewRectForBounds(b);
    if (auto bar = barOf(*this)) {
        Point o = bar->positionAdjustmentForSearchBarIcon(SearchBarIcon::Search);
        r = r.offsetBy(o.x, o.y);
    }
    return r;
}

// The placeholder takes its x and width from this rect, so it follows the horizontal offset too.
Rect SearchBarTextField::textRectForBounds(const Rect& b) const {
    Rect r = TextField::textRectForBounds(b);
    if (auto bar = barOf(*this))
        r = r.offsetBy(bar->searchTextPositionAdjustment.x, bar->searchTextPositionAdjustment.y);
    return r;
}

}  // namespace ui
