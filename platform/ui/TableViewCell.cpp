/*
 * Builds a table row out of a content view, labels, an image, an accessory, a separator and
 * editing controls, plus a simpler header and footer view. Pieces are made lazily: accessors and
 * setters create or swap them, attach the shared parts when needed, and usually request layout
 * instead of placing anything themselves. Positions are then worked out in the cell's
 * layoutSubviews, which narrows a left and right edge around the accessory, editing controls and
 * Delete button, gives the rest to the content view, and lays out the labels inside it. Selection
 * and highlighting meet in updateSelectionLook, so either flag alone can turn the selected look
 * on.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

const Color kSelectedGrey = gfx::RGB(217, 217, 217);
const Color kDetailGrey = gfx::RGB(142, 142, 147);
const Color kMarkGrey = gfx::RGB(199, 199, 204);
constexpr double kValue2TextWidth = 67;
// Space kept between the content view's right edge and the accessory.
constexpr double kAccessoryGap = 5;

// The standard accessory marks, drawn as small paths.
class AccessoryMark : public View {
public:
    explicit AccessoryMark(TableViewCellAccessoryType type) : type_(type) {
        userInteractionEnabled = false;
        setFrame({{0, 0}, sizeFor(type)});
    }
    std::string className() const override { return "TableViewCellAccessory"; }
    // Static so that accessoryFrame can reserve room from the type alone, without a mark existing.
    // The combined type is 22 + 15 + 8 = 45 wide: the detail circle, a gap, then the chevron.
    static Size sizeFor(TableViewCellAccessoryType type) {
        switch (type) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            return {8, 13};
        case TableViewCellAccessoryType::Checkmark:
            return {14, 11};
        case TableViewCellAccessoryType::DetailButton:
            return {22, 22};
        case TableViewCellAccessoryType::DetailDisclosureButton:
            return {22 + kTableGap + 8, 22};
        case TableViewCellAccessoryType::None:
            break;
        }
        return {0, 0};
    }
    void drawRect(gfx::Canvas& c, const Rect& b) override {
        c.setLineWidth(2);
        c.setLineCap(gfx::LineCap::Round);
        // The chevron fills an 8-wide slot starting at x0, with its points inset by 1 so the round
        // 2-wide stroke stays inside the slot.
        auto chevron = [&](double x0) {
            gfx::Path p;
            p.moveTo({x0 + 1, b.midY() - 5.5});
            p.lineTo({x0 + 7, b.midY()});
            p.lineTo({x0 + 1, b.midY() + 5.5});
            c.strokePath(p, kMarkGrey);
        };
        // Draws a ringed "i" in a 22-wide slot: the stem and the dot are both 2 wide and start at
        // x = 10, which centres them on the circle's middle at x = 11.
        auto detail = [&] {
            Rect circle{1, b.midY() - 10, 20, 20};
            c.setLineWidth(1);
            c.strokeOval(circle, Color::systemBlue());
            c.fillRect({10, b.midY() - 2, 2, 8}, Color::systemBlue());
            c.fillRect({10, b.midY() - 6, 2, 2}, Color::systemBlue());
            // Puts the stroke width back, because the combined type draws its chevron straight
            // after this with the same canvas.
            c.setLineWidth(2);
        };
        switch (type_) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            chevron(0);
            break;
        case TableViewCellAccessoryType::Checkmark: {
            gfx::Path p;
            p.moveTo({1, b.midY()});
            p.lineTo({5, b.midY() + 4});
            p.lineTo({13, b.midY() - 4.5});
            c.strokePath(p, Color::systemBlue());
            break;
        }
        case TableViewCellAccessoryType::DetailButton:
            detail();
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            detail();
            chevron(22 + kTableGap);
            break;
        case TableViewCellAccessoryType::None:
            break;
        }
    }

private:
    static constexpr double kTableGap = 15;
    TableViewCellAccessoryType type_;
};

// What editing shows on a row: the red minus (delete) or green plus
// (insert) at the left, the three grey bars of the reorder control at the right.
class EditControl : public View {
public:
    static constexpr double kSize = 22;
    // The style is fixed at construction, so layoutEditingControls replaces the control when the
    // row's editing style changes.
    explicit EditControl(TableViewCellEditingStyle style) : style_(style) {
        userInteractionEnabled = false;
        setFrame({0, 0, kSize, kSize});
    }
    std::string className() const override { return "TableViewCellEditControl"; }
    TableViewCellEditingStyle style() const { return style_; }
    void drawRect(gfx::Canvas& c, const Rect& b) override {
        bool insert = style_ == TableViewCellEditingStyle::Insert;
        c.fillOval(b.inset({1, 1, 1, 1}), insert ? gfx::RGB(76, 217, 100) : gfx::RGB(255, 59, 48));
        c.fillRect({b.midX() - 6, b.midY() - 1, 12, 2}, Color::white());
        if (insert) c.fillRect({b.midX() - 1, b.midY() - 6, 2, 12}, Color::white());
    }

private:
    TableViewCellEditingStyle style_;
};

// Sets no frame of its own: layoutEditingControls gives it kWidth and the full row height, and the
// bars centre themselves in that.
class ReorderControl : public View {
public:
    static constexpr double kWidth = 38;
    ReorderControl() { userInteractionEnabled = false; }
    std::string className() const override { return "TableViewCellReorderControl"; }
    void drawRect(gfx::Canvas& c, const Rect& b) override {
        // The bars are 1.5 thick and 5 apart, centred on the middle. In a 44-high row their tops
        // are at 16.25, 21.25 and 26.25.
        for (int i = -1; i <= 1; ++i) c.fillRect({b.midX() - 8, b.midY() + i * 5 - 0.75, 16, 1.5}, kMarkGrey);
    }
};

// The red button a swipe opens at a row's right end.
class DeleteConfirmationButton : public Button {
public:
    static constexpr double kPadding = 18;
    static constexpr double kMinWidth = 74;
    static constexpr double kFontSize = 15;
    std::string className() const override { return "TableViewCellDeleteConfirmationButton"; }
    // Pads the measured title on both sides but keeps a minimum width. A title 49.2 wide gives 50
    // + 36 = 86, while one 30 wide gives 66 and is raised to 74. It measures with the label's
    // current font, so the font has to be set before layout asks for the width.
    double widthForTitle() {
        auto title = titleForState(ControlStateNormal).value_or("");
        double text = gfx::TextMeasurer::current().lineWidth(title, *titleLabel()->font());
        return std::max(kMinWidth, std::ceil(text) + 2 * kPadding);
    }
};

double lineHeightOf(const std::shared_ptr<Label>& label) { return std::ceil(label->font()->lineHeight()); }

// Thickness of one device pixel in layout units: 0.5 at scale 2, and 1 at scale 1 or below.
double hairline() {
    double scale = Screen::mainScreen().scale();
    return scale > 1 ? 1 / scale : 1;
}

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)), parts_(Rect{0, 0, 320, 44}) {
    setFrame({0, 0, 320, 44});
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

TableViewCell::~TableViewCell() = default;

// Does its work only when parts_.attach reports true, so it can be called freely from accessors
// and layout. It also adds an accessory that was chosen earlier; a custom accessory view wins over
// the standard mark.
void TableViewCell::attachParts() {
    if (!parts_.attach(*this)) return;
    if (auto a = accessoryView_ ? accessoryView_ : standardAccessory_) addSubview(a);
}

std::shared_ptr<View> TableViewCell::contentView() {
    attachParts();
    return parts_.content;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    attachParts();
    if (!textLabel_) {
        textLabel_ = Label::create();
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setFont(gfx::Font::boldSystemFontOfSize(12));
            textLabel_->textColor = Color::systemBlue();
            textLabel_->textAlignment = gfx::TextAlignment::Right;
        } else {
            textLabel_->setFont(gfx::Font::systemFontOfSize(17));
        }
        // Labels go into the content view, not the cell, so they move and shrink with it when the
        // accessory or editing controls take up room.
        parts_.content->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // The Default style has no detail label, so callers must be ready for null here.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    attachParts();
    if (!detailTextLabel_) {
        detailTextLabel_ = Label::create();
        switch (style_) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setFont(gfx::Font::systemFontOfSize(17));
            detailTextLabel_->textColor = kDetailGrey;
            detailTextLabel_->textAlignment = gfx::TextAlignment::Right;
            break;
        case TableViewCellStyle::Value2:
            detailTextLabel_->setFont(gfx::Font::systemFontOfSize(15));
            break;
        default:
            detailTextLabel_->setFont(gfx::Font::systemFontOfSize(12));
            break;
        }
        parts_.content->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    attachParts();
    if (!imageView_) {
        imageView_ = ImageView::create();
        // Index 0 keeps the image behind the labels, whichever of them was created first.
        parts_.content->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (!parts_.attached) attachParts();
    parts_.setBackground(*this, view);
}

// Makes a grey default when none is set, so asking for the view also installs one. It goes through
// the setter, which attaches the parts and refreshes the selection look.
std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
    if (!parts_.selectedBackground) {
        auto view = View::create(bounds());
        view->setBackgroundColor(kSelectedGrey);
        setSelectedBackgroundView(view);
    }
    return parts_.selectedBackground;
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (!parts_.attached) attachParts();
    parts_.setSelectedBackground(*this, view);
    updateSelectionLook();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    // The old mark goes first, since each mark is built for a single type. While a custom
    // accessory view is set, only the type is recorded and no mark is built.
    if (standardAccessory_) standardAccessory_->removeFromSuperview();
    standardAccessory_ = nullptr;
    if (type != TableViewCellAccessoryType::None && !accessoryView_) {
        standardAccessory_ = std::make_shared<AccessoryMark>(type);
        // The new mark must already be stored at this point: on a cell not yet attached,
        // attachParts is what adds it.
        if (parts_.attached)
            addSubview(standardAccessory_);
        else
            attachParts();
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
    if (accessoryView_ == view) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (view) {
        if (standardAccessory_) standardAccessory_->removeFromSuperview();
        standardAccessory_ = nullptr;
        if (parts_.attached)
            addSubview(view);
        else
            attachParts();
    } else {
        auto type = accessoryType_;
        // Resetting to None gets past the early return in setAccessoryType for an unchanged type,
        // so the standard mark is rebuilt from the type remembered while the custom view was in
        // place.
        accessoryType_ = TableViewCellAccessoryType::None;
        setAccessoryType(type);
    }
    setNeedsLayout();
}

Rect TableViewCell::accessoryFrame() const {
    if (editing_) return {};  // the accessory gives way to the editing controls
    Size s = accessoryView_ ? accessoryView_->frame().size : AccessoryMark::sizeFor(accessoryType_);
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones. An empty result tells layoutSubviews to reserve no room.
    if (!(s.width > 0) || !(s.height > 0)) return {};
    Rect b = bounds();
    // Right-aligned inside the margin and centred vertically on a whole unit: a 13-high mark in a
    // 44-high row lands at round(15.5) = 16.
    return {b.width() - kMargin - s.width, std::round((b.height() - s.height) / 2), s.width, s.height};
}

bool TableViewCell::hasDetailButton() const {
    return !accessoryView_ && (accessoryType_ == TableViewCellAccessoryType::DetailButton ||
                               accessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton);
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    updateSelectionLook();
}

void TableViewCell::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> action) {
    // Removing any open button first means a second call replaces the title and action instead of
    // stacking two buttons.
    hideDeleteConfirmation();
    auto button = std::make_shared<DeleteConfirmationButton>();
    button->setBackgroundColor(gfx::RGB(255, 59, 48));
    button->setTitleColor(Color::white());
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(DeleteConfirmationButton::kFontSize));
    button->setTitle(title);
    button->accessibilityLabel = title;
    button->addAction([action = std::move(action)](const auto&, const auto*) { action(); }, ControlEventTouchUpInside);
    deleteConfirmation_ = button;
    attachParts();
    addSubview(button);
    setNeedsLayout();
    // Lays out at once, so the button has its frame and the content has made room by the time this
    // returns.
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteConfirmation_) return;
    deleteConfirmation_->removeFromSuperview();
    deleteConfirmation_ = nullptr;
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::updateSelectionLook() {
    bool on = (selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None;
    // On first use this re-enters updateSelectionLook through setSelectedBackgroundView. The
    // nesting stops there because the background is stored before the inner call, which then finds
    // it. With the look off, nothing is created.
    if (on) selectedBackgroundView();  // made on first use
    parts_.showSelected(on);
    // Uses the fields and not the accessors, which would create labels and an image view the row
    // never asked for.
    if (textLabel_) textLabel_->highlighted = on;
    if (detailTextLabel_) detailTextLabel_->highlighted = on;
    if (imageView_) imageView_->setHighlighted(on);
    setNeedsDisplay();
}

void TableViewCell::setSeparator(bool visible, Color color) {
    // Hiding keeps the view for reuse, and a row that never had a separator does not create one.
    if (!visible) {
        if (separator_) separator_->setHidden(true);
        return;
    }
    if (!separator_) {
        separator_ = View::create();
        separator_->userInteractionEnabled = false;
    }
    separator_->setHidden(false);
    separator_->setBackgroundColor(color);
    attachParts();
    // Keeps the separator as the last subview so that later additions do not cover it, and skips
    // the call when it is already there.
    if (separator_->superview().get() != this || subviews().back() != separator_) addSubview(separator_);
    setNeedsLayout();
}

// Measures the content by really laying the cell out at the given width, so indentation, accessory
// and editing controls all count. The cell keeps the new width afterwards. A width that is not
// finite or not positive gives 0, as does a fitting height that is not finite or is negative.
double TableViewCell::fittingHeightForWidth(double width) {
    if (!std::isfinite(width) || width <= 0) return 0;
    attachParts();
    Rect f = frame();
    // The present height is kept for the trial layout; a cell with no usable height borrows 44.
    double h = f.height() > 0 && std::isfinite(f.height()) ? f.height() : 44;
    setFrame({f.origin, {width, h}});
    setNeedsLayout();
    layoutIfNeeded();
    double fitting = parts_.content->systemLayoutSizeFittingSize(LayoutFittingCompressedSize).height;
    return std::isfinite(fitting) ? std::max(0.0, fitting) : 0;
}

void TableViewCell::layoutSubviews() {
    attachParts();
    Rect b = bounds();
    parts_.layout(b);
    Rect acc = accessoryFrame();
    if (auto a = accessoryView_ ? accessoryView_ : standardAccessory_) {
        a->setHidden(editing_);
        if (!editing_) a->setFrame(acc);
    }
    double left = indentationLevel * indentationWidth;
    // While editing, the accessory frame is empty, so the content may run to the row's full width
    // until a reorder control takes some back.
    double right = acc.isEmpty() ? b.width() : acc.minX() - kAccessoryGap;
    // Must run before left grows below: the edit control is placed in the indent that the content
    // then moves out of. The call may also overwrite right.
    layoutEditingControls(left, right);
    if (editing_ && !deleteConfirmation_ && editingStyle != TableViewCellEditingStyle::None && shouldIndentWhileEditing)
        left += kEditingIndent;
    // A swiped-open row: the content makes room for its Delete button (laid
    // out narrower, so no text of it is cut off at either end).
    if (auto button = std::static_pointer_cast<DeleteConfirmationButton>(deleteConfirmation_)) {
        const double width = std::min(b.width(), button->widthForTitle());
        button->setFrame({b.width() - width, 0, width, b.height()});
        // Takes the smaller edge, so an accessory reaching further left still counts. In a
        // 320-wide row with no accessory, a 96-wide button starts at 224 and the content ends
        // there.
        right = std::min(right, b.width() - width);
        // The check avoids reordering the subviews on every pass when the button is already in
        // front.
        if (subviews().back() != button) bringSubviewToFront(button);
    }
    // Clamped at zero, because deep indentation in a narrow row can push left past right.
    parts_.content->setFrame({left, 0, std::max(0.0, right - left), b.height()});
    if (separator_ && !separator_->isHidden()) {
        double hair = hairline();
        separator_->setFrame({separatorInset.left, b.height() - hair,
                              std::max(0.0, b.width() - separatorInset.left - separatorInset.right), hair});
    }
    // Comes last because the labels are placed from the content bounds just set.
    layoutLabels(parts_.content->bounds());
}

// Creates, replaces or removes the two controls to match the present state. They are subviews of
// the cell itself, beside the content view. left is where the editing indent begins; right is
// changed only when the reorder control is shown.
void TableViewCell::layoutEditingControls(double left, double& right) {
    Rect b = bounds();
    // A swiped-open row shows its Delete button, not the editing controls.
    const bool controls = editing_ && !deleteConfirmation_;
    bool edit = controls && editingStyle != TableViewCellEditingStyle::None;
    auto shown = std::dynamic_pointer_cast<EditControl>(editControl_);
    // Order matters: shown is only read once a control exists and editing still wants one. A
    // change from delete to insert drops the old control, and a new one is made below.
    if (editControl_ && (!edit || shown->style() != editingStyle)) {
        editControl_->removeFromSuperview();
        editControl_ = nullptr;
    }
    if (edit) {
        if (!editControl_) {
            editControl_ = std::make_shared<EditControl>(editingStyle);
            addSubview(editControl_);
        }
        double size = EditControl::kSize;
        editControl_->setFrame(
            {left + std::round((kEditingIndent - size) / 2), std::round((b.height() - size) / 2), size, size});
    }
    bool reorder = controls && showsReorderControl;
    if (reorderControl_ && !reorder) {
        reorderControl_->removeFromSuperview();
        reorderControl_ = nullptr;
    }
    if (reorder) {
        if (!reorderControl_) {
            reorderControl_ = std::make_shared<ReorderControl>();
            addSubview(reorderControl_);
        }
        // Replaces the incoming edge outright, which loses nothing because the accessory takes no
        // room while editing. A 320-wide row leaves content up to 282.
        right = b.width() - ReorderControl::kWidth;
        reorderControl_->setFrame({right, 0, ReorderControl::kWidth, b.height()});
    }
}

// Places the image and labels inside the content bounds c. It only touches views that already
// exist, so unused labels cost nothing.
void TableViewCell::layoutLabels(const Rect& c) {
    double x = kMargin;
    if (imageView_) {
        Size s = imageSize(imageView_->image());
        if (s.width > 0 && s.height > 0) {
            // Images shrink to the row height but are never enlarged, and keep their proportions:
            // a 60 by 88 image in a 44-high row becomes 30 by 44.
            double h = std::min(s.height, c.height());
            double w = s.height > 0 ? s.width * h / s.height : s.width;
            imageView_->setFrame({kMargin, std::round((c.height() - h) / 2), w, h});
            x = kMargin + w + kMargin;
        } else {
            // An image view without a usable image collapses and leaves x alone, so the text is
            // not pushed aside.
            imageView_->setFrame({});
        }
    }
    double width = std::max(0.0, c.width() - x - kMargin);
    auto text = textLabel_;
    auto detail = detailTextLabel_;
    switch (style_) {
    case TableViewCellStyle::Default:
        if (text) text->setFrame({x, 0, width, c.height()});
        break;
    case TableViewCellStyle::Subtitle: {
        // An empty detail text counts as no line, which centres the title alone. With lines of 21
        // and 15 in a 44-high row, the title starts at 4 and the detail at 25.
        bool hasDetail = detail && !detail->text().empty();
        double th = text ? lineHeightOf(text) : 0, dh = hasDetail ? lineHeightOf(detail) : 0;
        double top = std::round((c.height() - th - dh) / 2);
        if (text) text->setFrame({x, top, width, th});
        if (detail) detail->setFrame({x, top + th, width, dh});
        break;
    }
    case TableViewCellStyle::Value1: {
        // The detail is measured first and has priority; the title gets what remains, less a gap
        // of 8. With 280 available, a detail 100 wide and a title wanting 250, the title is cut to
        // 172.
        double dw = detail ? std::min(width, std::ceil(detail->sizeThatFits({width, c.height()}).width)) : 0;
        double dx = x + width - dw;
        if (detail) detail->setFrame({dx, 0, dw, c.height()});
        double tw = text ? std::ceil(text->sizeThatFits({width, c.height()}).width) : 0;
        if (text) text->setFrame({x, 0, std::max(0.0, std::min(tw, dx - x - (dw > 0 ? 8 : 0))), c.height()});
        break;
    }
    case TableViewCellStyle::Value2: {
        // Fixed columns that ignore x, so an image does not shift these labels and the detail
        // texts line up from row to row.
        if (text) text->setFrame({kMargin, 0, kValue2TextWidth, c.height()});
        double dx = kMargin + kValue2TextWidth + 6;
        if (detail) detail->setFrame({dx, 0, std::max(0.0, c.width() - dx - kMargin), c.height()});
        break;
    }
    }
}

// ---- Header and footer views ----

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {
    setFrame({0, 0, 320, 22});
    textLabel_ = Label::create();
    textLabel_->setFont(gfx::Font::boldSystemFontOfSize(14));
    // The label is created here, not on demand, so layoutSubviews can use it without a null check.
    // The content view holding it joins this view on first access or at layout.
    parts_.content->addSubview(textLabel_);
}

std::shared_ptr<View> TableViewHeaderFooterView::contentView() {
    parts_.attach(*this);
    return parts_.content;
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() {
    parts_.attach(*this);
    return textLabel_;
}

void TableViewHeaderFooterView::layoutSubviews() {
    parts_.attach(*this);
    Rect b = bounds();
    parts_.content->setFrame(b);
    // The width is clamped at zero for views narrower than the two margins.
    textLabel_->setFrame(
        {TableViewCell::kMargin, 0, std::max(0.0, b.width() - 2 * TableViewCell::kMargin), b.height()});
}

}  // namespace ui
