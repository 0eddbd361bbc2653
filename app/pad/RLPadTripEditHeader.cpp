/*
 * Builds the trip editor's header and keeps it in step with its trip: the cover picture, a dashed
 * title box that fits itself around the name, the date and the cover button. updateUI reads the
 * trip, picks one of three looks, fills in the texts and has layoutTextField place them, which
 * also runs on every edit of the title. When typing ends, a valid name goes to the editor as an
 * update; the trip is not written here. The trip and the editor are both reached through weak
 * pointers, so either may be gone when a call arrives.
 */
#include "app/pad/RLPadTripEditHeader.h"

#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraTrip.h"
#include "app/pad/PadLayout.h"
#include "app/pad/RLPadTripEditTypes.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/FontFit.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Toast.h"

namespace {

const gfx::Color kTripEditHeaderGrey = gfx::Color::fromBytes(92, 92, 92);
constexpr double kTripEditHeaderTitleHeight = 44;
constexpr double kTripEditHeaderTitleSize = 26;
// The title box's padding around the field, and the least room beside the box.
constexpr double kTripEditHeaderBoxPadding = 12;
constexpr double kTripEditHeaderSideMargin = 16;
// The smallest a long name is written to fit.
constexpr double kTripEditHeaderTitleMinimum = 12;
// The title box's top, the date below it, and the room below a clear top.
constexpr double kTripEditHeaderBoxTop = 80;
constexpr double kTripEditHeaderDateGap = 12;
constexpr double kTripEditHeaderClearGap = 8;

}  // namespace

// Later subviews lie over earlier ones, so the cover goes in first and the title box, date and
// button after it. Everything is placed for `width`; layoutTextField later moves only the title
// box, the field and the date.
std::shared_ptr<RLPadTripEditHeaderView> RLPadTripEditHeaderView::create(double width) {
    auto header = std::make_shared<RLPadTripEditHeaderView>(ui::Rect(0, 0, width, kHeight));
    header->setBackgroundColor(padlayout::kPageBackground);
    header->coverContainerView = std::make_shared<ui::View>(ui::Rect(0, 0, width, kHeight));
    header->coverContainerView->setClipsToBounds(true);
    header->addSubview(header->coverContainerView);
    header->coverImageView = ui::ImageView::create(ui::Rect(0, 0, width, kHeight));
    header->coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    header->coverContainerView->addSubview(header->coverImageView);
    header->coverShadowView = std::make_shared<ui::View>(ui::Rect(0, 0, width, kHeight));
    header->coverShadowView->setBackgroundColor(gfx::Color(0, 0, 0, 0.3));
    header->coverShadowView->userInteractionEnabled = false;
    header->coverContainerView->addSubview(header->coverShadowView);

    const double boxTop = kTripEditHeaderBoxTop;
    header->inputShadowView = std::make_shared<ui::View>(
        ui::Rect(0, boxTop, kEmptyTitleWidth + 2 * kTripEditHeaderBoxPadding, kTripEditHeaderTitleHeight));
    header->addSubview(header->inputShadowView);
    header->inputBorderView = std::make_shared<ui::View>(header->inputShadowView->frame());
    header->addSubview(header->inputBorderView);
    Shadow::setDashedBorder(header->inputBorderView, kTripEditHeaderGrey);
    // The field is a child of the border view, so its frame counts from the box's corner, not the
    // header's.
    header->titleField = ui::TextField::create(
        ui::Rect(kTripEditHeaderBoxPadding, 0, kEmptyTitleWidth, kTripEditHeaderTitleHeight));
    header->titleField->setFont(gfx::Font::boldSystemFontOfSize(kTripEditHeaderTitleSize));
    header->titleField->textAlignment = gfx::TextAlignment::Center;
    header->titleField->returnKeyType = ui::ReturnKeyType::Done;
    header->titleField->accessibilityIdentifier = "title";
    header->inputBorderView->addSubview(header->titleField);
    header->titleFieldWidthConstraint = ui::LayoutConstraint::constraintWithItem(
        header->titleField, ui::LayoutAttribute::Width, ui::LayoutRelation::Equal, nullptr,
        ui::LayoutAttribute::NotAnAttribute, 1, kEmptyTitleWidth);
    header->dateLabel = padlayout::addLabel(*header, ui::Rect(0, boxTop + kTripEditHeaderTitleHeight + kTripEditHeaderDateGap, width, 22),
                                            16, false, kTripEditHeaderGrey);
    header->dateLabel->textAlignment = gfx::TextAlignment::Center;
    // Ends 20 in from the right edge (160 - 140) and 20 above the bottom (56 - 36).
    header->coverButton = ui::Button::create(ui::Rect(width - 160, kHeight - 56, 140, 36));
    header->coverButton->setTitle(core::localized("CHANGE_COVER"));
    header->coverButton->layer()->borderWidth = 1;
    header->coverButton->setCornerRadius(4);
    header->coverButton->accessibilityIdentifier = "cover";
    header->addSubview(header->coverButton);
    return header;
}

// Runs from each updateUI; the flag keeps the targets from being added a second time, which could
// make one tap call onCover twice.
void RLPadTripEditHeaderView::wire() {
    if (wired_) return;
    wired_ = true;
    auto self = sharedAs<RLPadTripEditHeaderView>();
    titleField->setDelegate(self);
    titleField->addTarget(self, &RLPadTripEditHeaderView::textFieldDidChangeEditing, ui::ControlEventEditingChanged);
    coverButton->addTarget(self, &RLPadTripEditHeaderView::onCover, ui::ControlEventTouchUpInside);
}

void RLPadTripEditHeaderView::onCover() {
    if (auto editor = viewController.lock()) editor->onTripCover();
}

// Wires first, so the field and button respond even without a trip; with the trip gone the views
// stay as they were. It overwrites the field with the trip's name, so text still being typed must
// be read before calling it.
void RLPadTripEditHeaderView::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    wire();
    auto t = trip.lock();
    if (!t) return;
    Look look = Look::Cover;
    // A picture on the device wins over the cover URL; only a trip with neither gets the Empty
    // look.
    if (auto local = t->coverImage()) {
        coverImageView->setImage(std::make_shared<const gfx::Image>(*local));
    } else if (t->coverUrl) {
        static const auto placeholder = ui::imageNamed("place_holder_big.png");
        ZQNetworking::setImageWithURL(coverImageView, t->coverUrl->absoluteString(), placeholder);
    } else {
        coverImageView->setImage(ui::imageNamed("trip_edit_empty_cover"));
        look = Look::Empty;
    }
    // Typing changes the look only over a cover. Without one the header stays Empty, which is
    // already grey on a plain ground.
    if (look == Look::Cover && titleField->isFirstResponder()) look = Look::CoverEditing;
    applyLook(look);
    // Set before layoutTextField, which measures the field's current text. A trip without a name
    // gives the empty width.
    titleField->setText(t->name().value_or(""));
    layoutTextField();
    dateLabel->setText(DateFormat::stringWithDateFormat(t->startDate(), "yyyy.MM.dd", t->datesTimeZone()));
}

// Empty is grey without dimming or cover button. Cover is white on the dimmed picture.
// CoverEditing keeps the title white on a half-black box and turns the date and button grey.
void RLPadTripEditHeaderView::applyLook(Look look) {
    look_ = look;
    const gfx::Color grey = kTripEditHeaderGrey;
    const gfx::Color white = gfx::Color::white();
    const bool empty = look == Look::Empty;
    coverShadowView->setHidden(empty);
    Shadow::updateDashedBorderColor(inputBorderView, empty ? grey : white);
    titleField->textColor = empty ? grey : white;
    dateLabel->textColor = empty || look == Look::CoverEditing ? grey : white;
    coverButton->setHidden(empty);
    const gfx::Color buttonInk = look == Look::CoverEditing ? grey : white;
    coverButton->setTitleColor(buttonInk);
    coverButton->layer()->borderColor = buttonInk;
    inputShadowView->setBackgroundColor(look == Look::CoverEditing ? gfx::Color(0, 0, 0, 0.5) : gfx::Color::clear());
    setNeedsDisplay();
}

// Negative heights count as 0. The title box moves only once the height passes 72: at 60 its top
// stays 80, at 100 it is 108.
void RLPadTripEditHeaderView::setClearTop(double height) {
    clearTop_ = std::max(0.0, height);
    layoutTextField();
}

// Sizes the box to the name and centres it. In a header 768 wide, a name measuring 300 gets a box
// of 324 with its left at 222; the name may take up to 768 - 56 = 712, or kEmptyTitleWidth if that
// is more.
void RLPadTripEditHeaderView::layoutTextField() {
    const std::string& text = titleField->text();
    // A name too long for the header is written smaller rather than cut.
    const double widest =
        std::max(kEmptyTitleWidth, bounds().width() - 2 * (kTripEditHeaderBoxPadding + kTripEditHeaderSideMargin));
    static const gfx::FontPtr fullSize = gfx::Font::boldSystemFontOfSize(kTripEditHeaderTitleSize);
    // Shrinking starts from the full size each time, so a name grows back as letters are deleted.
    // The font must be set before the width is measured with it below.
    titleField->setFont(text.empty() ? fullSize : ui::fontShrunkToFit(text, fullSize, widest, kTripEditHeaderTitleMinimum));
    const double width = text.empty()
                             ? kEmptyTitleWidth
                             : std::min(widest, std::ceil(gfx::TextMeasurer::current().lineWidth(text, *titleField->font())));
    titleFieldWidthConstraint->setConstant(width);
    const double box = width + 2 * kTripEditHeaderBoxPadding;
    const double left = std::floor((bounds().width() - box) / 2);
    // Name and date stand below what lies over the header's top.
    const double top = std::max(kTripEditHeaderBoxTop, clearTop_ + kTripEditHeaderClearGap);
    auto date = dateLabel->frame();
    dateLabel->setFrame({date.origin.x, top + kTripEditHeaderTitleHeight + kTripEditHeaderDateGap, date.width(), date.height()});
    auto frame = inputBorderView->frame();
    inputBorderView->setFrame({left, top, box, frame.height()});
    inputShadowView->setFrame(inputBorderView->frame());
    titleField->setFrame({kTripEditHeaderBoxPadding, 0, width, frame.height()});
    layoutIfNeeded();
    // Comes after the new frames, so that the dashes follow the box's current size.
    Shadow::updateDashedBorder(inputBorderView);
}

// Shows the reason itself when it refuses, so callers need no message of their own.
bool RLPadTripEditHeaderView::isTripNameValid(const std::string& name) {
    std::string message;
    if (OstraTrip::isTripNameValid(core::trimWhitespace(name), &message)) return true;
    ui::Toast::show(message, ui::ToastPosition::Center, 2000);
    return false;
}

// Without an editor, or with a refused name, updateUI puts the trip's stored name back in the
// field.
void RLPadTripEditHeaderView::didEditTripTitle() {
    auto editor = viewController.lock();
    const std::string typed = titleField->text();
    // Committed trimmed: the check looks at the trimmed name.
    if (editor && isTripNameValid(typed)) {
        editor->updateTrip(RLPadTripUpdate::withName(core::trimWhitespace(typed)));
        return;
    }
    updateUI();
}

void RLPadTripEditHeaderView::textFieldDidChangeEditing() { layoutTextField(); }

// The cover button takes no taps until editing ends. The block holds the header weakly, so an
// animation does not keep it alive.
void RLPadTripEditHeaderView::textFieldDidBeginEditing(ui::TextField&) {
    coverButton->userInteractionEnabled = false;
    std::weak_ptr<RLPadTripEditHeaderView> weak = sharedAs<RLPadTripEditHeaderView>();
    ui::View::animate(0.25, [weak] {
        if (auto self = weak.lock()) self->updateUI();
    });
}

// A refused name leaves the keyboard up for correction. An accepted one ends editing, and
// textFieldDidEndEditing then commits it.
bool RLPadTripEditHeaderView::textFieldShouldReturn(ui::TextField& field) {
    if (isTripNameValid(field.text())) field.resignFirstResponder();
    return true;
}

// The commit must come before updateUI, which would replace the typed name with the trip's.
void RLPadTripEditHeaderView::textFieldDidEndEditing(ui::TextField&) {
    didEditTripTitle();
    coverButton->userInteractionEnabled = true;
    std::weak_ptr<RLPadTripEditHeaderView> weak = sharedAs<RLPadTripEditHeaderView>();
    ui::View::animate(0.25, [weak] {
        if (auto self = weak.lock()) self->updateUI();
    });
}

// Also accepts points on the cover where its container reaches past the header's bounds; create
// starts the two the same size.
bool RLPadTripEditHeaderView::pointInside(ui::Point point, const ui::Event* event) const {
    if (ui::View::pointInside(point, event)) return true;
    return coverContainerView && coverContainerView->frame().contains(point);
}
