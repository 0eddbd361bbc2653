/*
 * Makes, fills, measures and lays out the rows of the trip editor's two tables: places in one, day
 * headers with text and photo waypoints in the other. A registered closure builds each cell at a
 * given width, updateUI fills it from its data, and layoutSubviews places its parts. The static
 * heightWithData methods must use the same widths, fonts and gaps as the layout code, because the
 * layout gives the text whatever height is left in the row. Waypoint rows store nothing
 * themselves: taps and finished texts go to the page that holds the row, found through editor().
 */
#include "app/pad/RLPadTripEditCells.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UILabel+Multiline.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/pad/PadLayout.h"
#include "app/pad/RLPadTripEditTypes.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "app/widgets/RLAlertView.h"

namespace {

gfx::Color tripEditGrey(int n) { return gfx::Color::fromBytes(n, n, n); }

const gfx::Color kTripEditPOIBackground = gfx::Color::fromBytes(251, 247, 237);
const gfx::Color kTripEditPOIBackgroundOn = gfx::Color::fromBytes(74, 189, 204);
const gfx::Color kTripEditPOIBorderOn = gfx::Color::fromBytes(46, 157, 171);
const gfx::Color kTripEditPOICountOn = gfx::Color::fromBytes(22, 131, 145);

// Used both above the content and below the buttons, so a waypoint row's height counts it twice.
constexpr double kTripEditRowTop = 16;
// A place row's name starts right of the type icon; the count keeps an inset
// from the row's right edge and a gap from the name.
constexpr double kTripEditPOITitleLeft = 46;
constexpr double kTripEditPOIInset = 8;
constexpr double kTripEditPOIGap = 6;
// Space between the text or photo and the row of buttons under it; the height methods and the
// layouts both count it.
constexpr double kTripEditButtonGap = 8;

// "PUBLIC_PRIVACY", "FRIEND_ONLY", "PRIVATE": looked up once and kept, and
// again when the interface language changes. Main loop only.
const std::string& tripEditPrivacyTitle(int privacy) {
    static std::string localization;
    static std::array<std::string, 3> titles;
    // The titles are looked up again only when the localization differs from the kept one, so
    // filling many rows costs no repeated lookups. The returned reference points into the static
    // array, so its words change at the next language switch.
    if (std::string current = core::Bundle::currentLocalization(); current != localization) {
        titles = {core::localized("PUBLIC_PRIVACY"), core::localized("FRIEND_ONLY"), core::localized("PRIVATE")};
        localization = std::move(current);
    }
    // Out-of-range values take the nearest title: -1 reads as public and 7 as private.
    return titles[static_cast<size_t>(std::clamp(privacy, 0, 2))];
}

// Makes one of the small grey buttons under a waypoint. It gets no frame here; the row's
// layoutSubviews places it.
std::shared_ptr<ui::Button> tripEditRowButton(ui::View& parent, const char* identifier) {
    auto button = ui::Button::create();
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    button->setTitleColor(tripEditGrey(176));
    button->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    // Moved 4 points off the image, keeping the title's width.
    button->titleEdgeInsets = {0, 4, 0, -4};
    button->accessibilityIdentifier = identifier;
    parent.addSubview(button);
    return button;
}

// Registers a closure that makes a T under its class name. The frame is set before awakeFromNib,
// and the place row and header later read their width from it when updateUI first builds their
// views. Waypoint rows have closures of their own, since their subviews must exist before
// awakeFromNib connects them.
template <class T>
void registerTripEditNib(double width, double height) {
    ui::Nib::registerNib(T::kClassName, [width, height](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<T>(ui::TableViewCellStyle::Default, T::kClassName);
        cell->setFrame({0, 0, width, height});
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

}  // namespace

// ---- Place row -----------------------------------------------------------------

void RLPadTripEditPOICell::registerNib(double width) { registerTripEditNib<RLPadTripEditPOICell>(width, kHeight); }

namespace {

// One font for measuring and for drawing the name. If the label used another, heightWithData would
// count different lines from those shown.
const gfx::FontPtr& tripEditPOITitleFont() {
    static const gfx::FontPtr font = gfx::Font::systemFontOfSize(15);
    return font;
}

const gfx::FontPtr& tripEditPOICountFont() {
    static const gfx::FontPtr font = gfx::Font::systemFontOfSize(13);
    return font;
}


// Rounded up, so that a count measuring 41.2 gets 42 points and its last character is not cut.
double tripEditPOICountWidth(const std::string& count) {
    return std::ceil(gfx::TextMeasurer::current().lineWidth(count, *tripEditPOICountFont()));
}

// The name's width in a box `inner` wide beside a count `countWidth` wide.
double tripEditPOITitleWidth(double inner, double countWidth) {
    // In a box 300 wide with a count 60 wide the name gets 300 - 8 - 60 - 6 - 46 = 180. A box too
    // narrow for the fixed parts gives 0 and never a negative width.
    return std::max(0.0, inner - kTripEditPOIInset - countWidth - kTripEditPOIGap - kTripEditPOITitleLeft);
}

}  // namespace

// Photos win over texts: 3 photos and 2 texts read as 3 photos, and the texts go unmentioned. Zero
// or negative numbers of both give an empty string, so the unsigned casts only see positive
// values.
std::string RLPadTripEditPOICell::countText(int photos, int texts) {
    // A place of texts only has no photo to count: it says how many texts.
    if (photos > 0)
        return core::pluralString(static_cast<uint64_t>(photos), core::localized("PAD_TRIP_EDIT_PLACE_PHOTOS_PLURAL"));
    if (texts > 0)
        return core::pluralString(static_cast<uint64_t>(texts), core::localized("PAD_TRIP_EDIT_PLACE_TEXTS_PLURAL"));
    return {};
}

// Measures the name at the width layoutTexts will give it, so the count's width matters too: a
// longer count narrows the name and may add a line. The width passed must be the one the row is
// shown at, or the wrapped lines will not fit the height.
double RLPadTripEditPOICell::heightWithData(const std::string& name, const std::string& count, double width) {
    const double titleWidth = tripEditPOITitleWidth(width - 2 * kBoxInsetX, tripEditPOICountWidth(count));
    const double text = std::ceil(gfx::TextMeasurer::current()
                                      .sizeOfText(name, *tripEditPOITitleFont(), {titleWidth, 0}, gfx::LineBreakMode::WordWrap)
                                      .height);
    // A long name takes the lines it needs; the box grows with it.
    return std::max(kHeight, text + 2 * kBoxInsetY + 2 * kTextPadding);
}

void RLPadTripEditPOICell::updateUI() {
    // The views are built at the first fill and kept, so a reused row only gets new texts and
    // colours. The frames given here are provisional; layoutSubviews and layoutTexts replace them.
    if (!containerView) {
        const double width = frame().width();
        selectionStyle = ui::TableViewCellSelectionStyle::None;
        containerView = std::make_shared<ui::View>(ui::Rect(kBoxInsetX, kBoxInsetY, width - 2 * kBoxInsetX, kHeight - 2 * kBoxInsetY));
        containerView->setCornerRadius(4);
        containerView->layer()->borderWidth = 1;
        containerView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        contentView()->addSubview(containerView);
        typeImageView = ui::ImageView::create(ui::Rect(10, 8, 28, 28));
        containerView->addSubview(typeImageView);
        titleLabel = padlayout::addLabel(*containerView, ui::Rect(46, 0, width - 24 - 46 - 52, kHeight - 12), 15, false,
                                         tripEditGrey(92));
        titleLabel->setFont(tripEditPOITitleFont());
        titleLabel->numberOfLines = 0;
        countLabel = padlayout::addLabel(*containerView, ui::Rect(width - 24 - 50, 0, 42, kHeight - 12), 13, false,
                                         tripEditGrey(153));
        countLabel->setFont(tripEditPOICountFont());
        countLabel->textAlignment = gfx::TextAlignment::Right;
    }
    // A row without place data is filled with empty texts, which also wipes what a reused row
    // showed before.
    const auto row = data.get<OstraTrip::SectionPlace>();
    titleLabel->setText(row && row->place ? row->place->name : std::string());
    countLabel->setText(row ? countText(row->photos, row->texts) : std::string());
    // Laid out at once even when the row keeps its size, because a new count has a new width and
    // so moves the name's right edge.
    setNeedsLayout();
    layoutIfNeeded();
    applyLook(isHighlighted() || isSelected());
    RLTableViewCell::updateUI();
}

void RLPadTripEditPOICell::layoutSubviews() {
    RLTableViewCell::layoutSubviews();
    // The row's box follows the row's size, whatever size it was made at.
    const auto b = contentView()->bounds();
    if (containerView)
        containerView->setFrame({kBoxInsetX, kBoxInsetY, std::max(0.0, b.width() - 2 * kBoxInsetX),
                                 std::max(0.0, b.height() - 2 * kBoxInsetY)});
    // Comes after the box has its new frame, since the texts are placed from the box's bounds.
    layoutTexts();
}

void RLPadTripEditPOICell::layoutTexts() {
    if (!containerView) return;
    // The count takes the width its text needs at the right; the name the rest.
    const auto box = containerView->bounds();
    // With a box 300 wide and a count 42 wide, the count starts at 300 - 8 - 42 = 250. The name
    // runs from 46 for 198 points to 244, which leaves the 6-point gap.
    const double countWidth = tripEditPOICountWidth(countLabel->text());
    const double countLeft = box.width() - kTripEditPOIInset - countWidth;
    countLabel->setFrame({countLeft, 0, countWidth, box.height()});
    // Centred on the box's height and floored to a whole point: in a box 51 high the icon starts
    // at 11, not 11.5. It ends at 38, 8 points before the name.
    typeImageView->setFrame({10, std::floor((box.height() - 28) / 2), 28, 28});
    titleLabel->setFrame({kTripEditPOITitleLeft, 0, tripEditPOITitleWidth(box.width(), countWidth), box.height()});
}

// Sets everything that differs between the plain and the highlighted row. The table may highlight
// or select a row before its first updateUI, when there are no views yet; the call then does
// nothing, and updateUI applies the look itself.
void RLPadTripEditPOICell::applyLook(bool highlighted) {
    if (!containerView) return;
    const auto row = data.get<OstraTrip::SectionPlace>();
    // A row without a place takes the icon of type 0.
    const int type = row && row->place ? row->place->type : 0;
    typeImageName_ = core::format(highlighted ? "image_binder_poi_%d_sl" : "image_binder_poi_%d", type);
    typeImageView->setImage(ui::imageNamed(typeImageName_));
    containerView->setBackgroundColor(highlighted ? kTripEditPOIBackgroundOn : kTripEditPOIBackground);
    containerView->layer()->borderColor = highlighted ? kTripEditPOIBorderOn : tripEditGrey(201);
    titleLabel->textColor = highlighted ? gfx::Color::white() : tripEditGrey(92);
    countLabel->textColor = highlighted ? kTripEditPOICountOn : tripEditGrey(153);
    containerView->setNeedsDisplay();
}

void RLPadTripEditPOICell::setHighlighted(bool highlighted, bool animated) {
    RLTableViewCell::setHighlighted(highlighted, animated);
    // A selected row keeps the highlighted look when the touch ends, because the selection counts
    // as much as the highlight.
    applyLook(highlighted || isSelected());
}

// The base call comes first so that isSelected() already gives the new state when setHighlighted
// reads it. In the other order a deselected row would keep its highlighted colours.
void RLPadTripEditPOICell::setSelected(bool selected, bool animated) {
    RLTableViewCell::setSelected(selected, animated);
    setHighlighted(selected, animated);
}

// ---- Section header ------------------------------------------------------------

void RLPadTripEditWaypointSectionHeader::registerNib(double width) {
    registerTripEditNib<RLPadTripEditWaypointSectionHeader>(width, kHeight);
}

void RLPadTripEditWaypointSectionHeader::updateUI() {
    // Built once, at the first fill; the flexible width then lets the title follow the header's
    // size.
    if (!titleLabel) {
        selectionStyle = ui::TableViewCellSelectionStyle::None;
        contentView()->setBackgroundColor(padlayout::kPageBackground);
        titleLabel = padlayout::addLabel(*contentView(), ui::Rect(RLPadTripEditWaypointCell::kMargin, 14,
                                                                  frame().width() - 2 * RLPadTripEditWaypointCell::kMargin, 24),
                                         16, true, tripEditGrey(92));
        titleLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    }
    const auto section = data.get<OstraWaypointSection>();
    // Without a section the header falls back to day 0.
    const int day = section ? section->dateIndex : 0;
    // A section with a place names both the day and the place; one without shows the day alone.
    if (section && section->place)
        titleLabel->setText(core::format(core::localized("TripDateHeader"), day, section->place->name));
    else
        titleLabel->setText(core::format(core::localized("TRIP_DAY_ORDINAL"), day));
    RLTableViewCell::updateUI();
}

// ---- Waypoint rows -------------------------------------------------------------

std::shared_ptr<OstraWaypoint> RLPadTripEditWaypointCell::waypoint() const { return data.object<OstraWaypoint>(); }

// The page that shows the row, if it implements the editor's interface. Null while the row is in
// no such page, so every caller tests it.
std::shared_ptr<RLPadTripEditDelegate> RLPadTripEditWaypointCell::editor() const {
    return std::dynamic_pointer_cast<RLPadTripEditDelegate>(viewController());
}

// An empty text has height 0, and the callers then apply their own minimum. The height limit of
// 1e7 is in effect none, and the zero insets match the text container inset set in awakeFromNib; a
// change to one needs the other.
double RLPadTripEditWaypointCell::textHeight(const std::string& text, double width) {
    if (text.empty()) return 0;
    return std::ceil(Multiline::strictSizeForText(text, gfx::Font::systemFontOfSize(kTextFontSize),
                                                  gfx::LineBreakMode::WordWrap, ui::Rect(0, 0, width, 1e7), {0, 0}, 0)
                         .height);
}

// Makes the parts that text and photo rows share. It must run before awakeFromNib, which connects
// the text view and the buttons made here.
void RLPadTripEditWaypointCell::buildViews(double width) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    contentView()->setBackgroundColor(gfx::Color::white());
    auto& content = *contentView();
    textView = ui::TextView::create(ui::Rect(kMargin, kTripEditRowTop, width - 2 * kMargin, 60));
    textView->setFont(gfx::Font::systemFontOfSize(kTextFontSize));
    textView->textColor = tripEditGrey(92);
    textView->accessibilityIdentifier = "text";
    content.addSubview(textView);
    textPlaceholderView = padlayout::addLabel(content, ui::Rect(kMargin, kTripEditRowTop, width - 2 * kMargin, 22),
                                              kTextFontSize, false, tripEditGrey(201));
    textPlaceholderView->setText(core::localized("ADD_TEXT"));
    // The placeholder lies above the text view, so it lets touches through; otherwise a tap on it
    // would not start the editing.
    textPlaceholderView->userInteractionEnabled = false;
    timeButton = tripEditRowButton(content, "time");
    locationButton = tripEditRowButton(content, "location");
    privacyButton = tripEditRowButton(content, "privacy");
    // The last of the three columns ends at the right margin, so its title is aligned right and
    // loses the 4-point shift the other two buttons keep.
    privacyButton->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
    privacyButton->titleEdgeInsets = {0, 0, 0, 0};
}

void RLPadTripEditWaypointCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    // Without buildViews there is nothing to connect, so the cell is left as it is.
    if (!textView) return;
    // Text flush with the view's frame (no container inset).
    textView->textContainerInset = {0, 0, 0, 0};
    textView->setTextViewDelegate(sharedAs<RLPadTripEditWaypointCell>());
    auto self = sharedAs<RLPadTripEditWaypointCell>();
    privacyButton->addTarget(self, &RLPadTripEditWaypointCell::onPrivacy, ui::ControlEventTouchUpInside);
    timeButton->addTarget(self, &RLPadTripEditWaypointCell::onDate, ui::ControlEventTouchUpInside);
    locationButton->addTarget(self, &RLPadTripEditWaypointCell::onLocation, ui::ControlEventTouchUpInside);
}

// The three button handlers pass the cell itself to the editor, which can take the waypoint from
// it. In a row without an editor the tap is dropped.
void RLPadTripEditWaypointCell::onPrivacy() {
    if (auto e = editor()) e->onWaypointPrivacy(*this);
}
void RLPadTripEditWaypointCell::onDate() {
    if (auto e = editor()) e->onWaypointDate(*this);
}
void RLPadTripEditWaypointCell::onLocation() {
    if (auto e = editor()) e->onWaypointLocation(*this);
}

// Run after typing and after the text is set from code, so the placeholder shows exactly when the
// text view is empty.
void RLPadTripEditWaypointCell::updatePlaceholder() {
    if (textPlaceholderView && textView) textPlaceholderView->setHidden(!textView->text().empty());
}

// Fills the text, time and place from the waypoint. The privacy button is left out because it also
// depends on the trip's privacy, which the row does not hold; updateUIPrivacy must be called for
// that.
void RLPadTripEditWaypointCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto w = waypoint();
    if (!w || !textView) return;
    textView->setText(w->note.value_or(""));
    updatePlaceholder();
    std::string when;
    // The time is written in the waypoint's own time zone when it has one, else in the formatter's
    // default. With no date the title becomes empty, which clears the time left by a reused row.
    if (w->date)
        when = w->timezone ? DateFormat::stringWithDateFormat(*w->date, "yyyy.MM.dd HH:mm", *w->timezone)
                           : DateFormat::stringWithDateFormat(*w->date, "yyyy.MM.dd HH:mm");
    timeButton->setTitle(when);
    // Without a place the button turns into an invitation to add one, in a paler grey (201 against
    // 176) and with another image.
    const auto poi = w->poi();
    locationImageName_ = poi ? "trip_edit_waypoint_location" : "trip_edit_waypoint_location_hl";
    locationButton->setImage(ui::imageNamed(locationImageName_));
    locationButton->setTitle(poi ? poi->name : core::localized("TRIP_EDIT_ADD_PLACE"));
    locationButton->setTitleColor(poi ? tripEditGrey(176) : tripEditGrey(201));
    RLTableViewCell::updateUI();
}

void RLPadTripEditWaypointCell::updateUIPrivacy(int tripPrivacy) {
    auto w = waypoint();
    // The stricter value wins, as a higher number is more private: a public waypoint (0) in a
    // friends-only trip (1) shows 1. With no waypoint the trip's value stands alone.
    shownPrivacy_ = std::clamp(std::max(w ? w->privacy : 0, tripPrivacy), 0, 2);
    privacyImageName_ = core::format("trip_edit_waypoint_privacy_%d", shownPrivacy_);
    privacyButton->setImage(ui::imageNamed(privacyImageName_));
    privacyButton->setTitle(tripEditPrivacyTitle(shownPrivacy_));
    // In a private trip no waypoint can be shown to more people, so there is nothing left to
    // choose.
    privacyButton->setEnabled(tripPrivacy != 2);
}

void RLPadTripEditWaypointCell::editText(bool editing) {
    if (!textView) return;
    if (editing)
        textView->becomeFirstResponder();
    else
        textView->resignFirstResponder();
}

bool RLPadTripEditWaypointCell::isEditingText() const { return textView && textView->isFirstResponder(); }

// The base accepts every text, empty ones included; the text row has a stricter check of its own.
bool RLPadTripEditWaypointCell::isWaypointTextValid(const std::string&) { return true; }

// Runs of three or more line breaks shrink to two, so four breaks between two words leave a single
// blank line. Shorter runs and spaces stay, and if the replacement fails the text comes back
// unchanged.
std::string RLPadTripEditWaypointCell::trimmedWaypointText(const std::string& text) {
    auto cleaned = core::regexReplace(text, "\\n{3,}", "\n\n");
    return cleaned.ok() ? *cleaned : text;
}

void RLPadTripEditWaypointCell::setEditing(bool editing, bool animated) {
    RLTableViewCell::setEditing(editing, animated);
    // While the table is in its editing mode the row's text and buttons take no touches, so moving
    // or deleting a row cannot open the keyboard or a picker.
    contentView()->userInteractionEnabled = !editing;
}

// A refusal keeps the focus in the text view, so textViewDidEndEditing only sees text that passed
// the check.
bool RLPadTripEditWaypointCell::textViewShouldEndEditing(ui::TextView& view) { return isWaypointTextValid(view.text()); }

void RLPadTripEditWaypointCell::textViewDidEndEditing(ui::TextView& view) {
    const std::string text = trimmedWaypointText(view.text());
    // Written back only when the cleaning changed something, so the view shows the same text that
    // goes to the editor.
    if (text != view.text()) view.setText(text);
    updatePlaceholder();
    auto w = waypoint();
    auto e = editor();
    if (!w || !e) return;
    // Only the text is set in the change. It is sent whenever editing ends, also when the text is
    // the same as before.
    OstraTrip::WaypointData change;
    change.text = text;
    e->updateWaypoint(w, change);
}

bool RLPadTripEditWaypointCell::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                        const std::string& text) {
    // Lengths are counted in UTF-16 units, so an emoji may count as two or more. Replacing 10 of
    // 100 units with 25 new ones gives 100 - 10 + 25 = 115 to hold against the limit.
    const size_t current = core::utf16Length(view.text());
    // Capped at the current length, because the sizes are unsigned and a longer range would make
    // the subtraction wrap to a huge number.
    const size_t replaced = std::min(range.length, current);
    if (current - replaced + core::utf16Length(text) <= kTextLimit) return true;
    // The whole change is refused, not shortened: a paste that is too long inserts nothing and
    // shows the toast.
    ui::Toast::show(core::localized("TEXT_TOO_LONG"), ui::ToastPosition::Center, 2000);
    return false;
}

void RLPadTripEditWaypointCell::textViewDidChange(ui::TextView&) { updatePlaceholder(); }

// ---- Text row ------------------------------------------------------------------

void RLPadTripEditWaypointTextCell::registerNib(double width) {
    // The order matters: the frame first, then the shared views, then the bar and its height
    // constraint, and awakeFromNib last, because it connects the views and sets the bar to one
    // line.
    ui::Nib::registerNib(kClassName, [width](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripEditWaypointTextCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, width, heightWithData(nullptr, width)});
        cell->buildViews(width);
        cell->inputIndicator = std::make_shared<ui::View>(ui::Rect(kMargin - 10, kTripEditRowTop, 3, 20));
        cell->inputIndicator->setBackgroundColor(padlayout::kAccent);
        cell->contentView()->addSubview(cell->inputIndicator);
        // Holds the bar's height. layoutSubviews reads the constant and sets the frame from it, so
        // a new constant needs a layout pass to show.
        cell->inputIndicatorHeightConstraint = ui::LayoutConstraint::constraintWithItem(
            cell->inputIndicator, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, nullptr,
            ui::LayoutAttribute::NotAnAttribute, 1, 20);
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

// The fixed parts are 16 above, 8 before the buttons and 16 below, so a text 100 high needs 140
// plus the button height. A missing waypoint or a short note gets the minimum text height.
double RLPadTripEditWaypointTextCell::heightWithData(const std::shared_ptr<OstraWaypoint>& waypoint, double width) {
    const double text = std::max(kMinTextHeight, textHeight(waypoint ? waypoint->note.value_or("") : "", width - 2 * kMargin));
    return kTripEditRowTop + text + kTripEditButtonGap + kButtonHeight + kTripEditRowTop;
}

void RLPadTripEditWaypointTextCell::awakeFromNib() {
    RLPadTripEditWaypointCell::awakeFromNib();
    if (textView && inputIndicatorHeightConstraint)
        inputIndicatorHeightConstraint->setConstant(std::round(textView->font()->lineHeight()));
    setNeedsLayout();
}

// Blank text, spaces and line breaks included, is refused only when the waypoint already has a
// stored note or a place. A fresh waypoint with neither may be left empty. Returning false keeps
// the editing open behind the alert.
bool RLPadTripEditWaypointTextCell::isWaypointTextValid(const std::string& text) {
    if (!core::trimWhitespace(text).empty()) return true;
    auto w = waypoint();
    // Looks at the stored note and not at the view, whose text has already been cleared at this
    // point.
    const bool hadContent = w && (!w->note.value_or("").empty() || w->poi());
    if (!hadContent) return true;
    RLAlertView::showWithTitle(core::localized("ERROR_WAYPOINT_TEXT_EMPTY"), std::nullopt, core::localized("GOT_IT"),
                               {}, nullptr, nullptr);
    return false;
}

void RLPadTripEditWaypointTextCell::textViewDidChange(ui::TextView& view) {
    RLPadTripEditWaypointCell::textViewDidChange(view);
    if (!inputIndicatorHeightConstraint) return;
    // The height the whole text would need at the present width, with practically no limit on the
    // height.
    const double fitting = view.sizeThatFits({view.frame().width(), 1e7}).height;
    if (fitting == inputIndicatorHeightConstraint->constant()) return;
    // The bar grows with the text but stops at the view's visible height: a text needing 60 points
    // in a view 44 high gives a bar of 44.
    inputIndicatorHeightConstraint->setConstant(std::round(std::min(fitting, view.frame().height())));
    setNeedsLayout();
}

void RLPadTripEditWaypointTextCell::layoutSubviews() {
    RLPadTripEditWaypointCell::layoutSubviews();
    if (!textView) return;
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The reverse of heightWithData: taking the fixed parts off the row's height leaves the text
    // its measured height. Change both together, or long texts will be cut or leave a gap.
    const double textHeight = height - 2 * kTripEditRowTop - kTripEditButtonGap - kButtonHeight;
    textView->setFrame({kMargin, kTripEditRowTop, width - 2 * kMargin, std::max(0.0, textHeight)});
    textPlaceholderView->setFrame({kMargin, kTripEditRowTop, width - 2 * kMargin, 22});
    if (inputIndicator && inputIndicatorHeightConstraint)
        inputIndicator->setFrame({kMargin - 10, kTripEditRowTop, 3, inputIndicatorHeightConstraint->constant()});
    const double y = height - kTripEditRowTop - kButtonHeight;
    // Three equal columns between the margins for time, place and privacy: 600 points between them
    // give 200 each.
    const double column = (width - 2 * kMargin) / 3;
    timeButton->setFrame({kMargin, y, column, kButtonHeight});
    locationButton->setFrame({kMargin + column, y, column, kButtonHeight});
    privacyButton->setFrame({kMargin + 2 * column, y, column, kButtonHeight});
}

// ---- Photo row -----------------------------------------------------------------

void RLPadTripEditWaypointImageCell::registerNib(double width) {
    // Later views lie on top, so the photo goes in first, then the dark overlay, the percentage
    // and the check mark.
    ui::Nib::registerNib(kClassName, [width](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadTripEditWaypointImageCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, width, heightWithData(nullptr, width)});
        cell->buildViews(width);
        auto& content = *cell->contentView();
        cell->photoView = ui::ImageView::create(ui::Rect(kMargin, kTripEditRowTop, kPhotoSide, kPhotoSide));
        // Filling the square makes one side of most photos too long; the clipping on the next line
        // cuts off what sticks out.
        cell->photoView->setContentMode(ui::ContentMode::ScaleAspectFill);
        cell->photoView->setClipsToBounds(true);
        content.addSubview(cell->photoView);
        cell->uploadProgressView = std::make_shared<ui::View>(ui::Rect(kMargin, kTripEditRowTop, kPhotoSide, kPhotoSide));
        cell->uploadProgressView->setBackgroundColor(gfx::Color(0, 0, 0, 0.5));
        cell->uploadProgressView->userInteractionEnabled = false;
        content.addSubview(cell->uploadProgressView);
        cell->uploadProgressViewHeightConstraint = ui::LayoutConstraint::constraintWithItem(
            cell->uploadProgressView, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, nullptr,
            ui::LayoutAttribute::NotAnAttribute, 1, kPhotoSide);
        cell->uploadProgressLabel = padlayout::addLabel(content, ui::Rect(kMargin, kTripEditRowTop + kPhotoSide / 2 - 12,
                                                                          kPhotoSide, 24),
                                                        17, true, gfx::Color::white());
        cell->uploadProgressLabel->textAlignment = gfx::TextAlignment::Center;
        cell->uploadedImageView = ui::ImageView::create(ui::Rect(kMargin + kPhotoSide - 28, kTripEditRowTop + 6, 22, 22));
        cell->uploadedImageView->setImage(ui::imageNamed("trip_edit_check_on"));
        content.addSubview(cell->uploadedImageView);
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

double RLPadTripEditWaypointImageCell::heightWithData(const std::shared_ptr<OstraWaypoint>& waypoint, double width) {
    // Three margins are taken off: left of the photo, between photo and text, and right of the
    // text. layoutSubviews gives the text this same width.
    const double textWidth = width - 3 * kMargin - kPhotoSide;
    const double text = textHeight(waypoint ? waypoint->note.value_or("") : "", textWidth);
    // The taller of photo and text decides, so a short note never makes the row lower than its
    // photo.
    return kTripEditRowTop + std::max(kPhotoSide, text) + kTripEditButtonGap + kButtonHeight + kTripEditRowTop;
}

void RLPadTripEditWaypointImageCell::updateUI() {
    RLPadTripEditWaypointCell::updateUI();
    auto w = waypoint();
    if (!w || !photoView) return;
    static const auto placeholder = ui::imageNamed("photo_placeholder");
    // The small image held by the waypoint comes first, then a download from its address with the
    // placeholder shown meanwhile, then the placeholder alone.
    if (auto small = w->smallImage())
        photoView->setImage(std::make_shared<const gfx::Image>(*small));
    else if (w->image_s)
        ZQNetworking::setImageWithURL(photoView, w->image_s->absoluteString(), placeholder);
    else
        photoView->setImage(placeholder);
    // The progress goes first and the status second, since both show and hide the same views and
    // the last one wins. A waypoint already on the server with progress 0 would otherwise show a
    // full overlay and no check mark.
    setUploadProgress(w->uploadProgress);
    updateUIUploadStatus();
}

// The check mark means nothing is left to sync; the overlay and percentage show only during a
// sync. A waypoint still waiting for its turn shows none of them.
void RLPadTripEditWaypointImageCell::updateUIUploadStatus() {
    auto w = waypoint();
    if (!w || !uploadedImageView) return;
    uploadedImageView->setHidden(w->needSyncToServer());
    uploadProgressView->setHidden(!w->syncing);
    uploadProgressLabel->setHidden(!w->syncing);
}

void RLPadTripEditWaypointImageCell::setUploadProgress(float progress) {
    if (!uploadProgressViewHeightConstraint) return;
    const double x = std::clamp(static_cast<double>(progress), 0.0, 1.0);
    // The overlay covers the part still to be sent: at 0.25 a photo 200 high keeps 150 dark. As
    // the overlay hangs from the top edge, the photo clears from the bottom up.
    uploadProgressViewHeightConstraint->setConstant(photoView->frame().height() * (1 - x));
    uploadProgressLabel->setText(core::format("%.0f%%", x * 100));
    // Only a full 1 counts as done. At 0.996 the label already reads 100% after rounding, but the
    // overlay stays and the check mark waits.
    const bool done = x >= 1;
    uploadProgressView->setHidden(done);
    uploadProgressLabel->setHidden(done);
    uploadedImageView->setHidden(!done);
    // The overlay's frame is only set in layoutSubviews, so the layout is forced here to make each
    // step show at once.
    setNeedsLayout();
    layoutIfNeeded();
}

void RLPadTripEditWaypointImageCell::layoutSubviews() {
    RLPadTripEditWaypointCell::layoutSubviews();
    if (!photoView) return;
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The text starts one margin right of the photo and keeps one margin at the row's right edge,
    // as heightWithData assumes.
    const double left = kMargin + kPhotoSide + kMargin;
    const double textHeight = height - 2 * kTripEditRowTop - kTripEditButtonGap - kButtonHeight;
    photoView->setFrame({kMargin, kTripEditRowTop, kPhotoSide, kPhotoSide});
    const double overlay = uploadProgressViewHeightConstraint ? uploadProgressViewHeightConstraint->constant() : 0;
    uploadProgressView->setFrame({kMargin, kTripEditRowTop, kPhotoSide, overlay});
    textView->setFrame({left, kTripEditRowTop, width - left - kMargin, std::max(0.0, textHeight)});
    textPlaceholderView->setFrame({left, kTripEditRowTop, width - left - kMargin, 22});
    const double y = height - kTripEditRowTop - kButtonHeight;
    const double column = (width - 2 * kMargin) / 3;
    timeButton->setFrame({kMargin, y, column, kButtonHeight});
    locationButton->setFrame({kMargin + column, y, column, kButtonHeight});
    privacyButton->setFrame({kMargin + 2 * column, y, column, kButtonHeight});
}

// ---- Waypoint table ------------------------------------------------------------

bool RLPadTripEditWaypointTableView::pointInside(ui::Point point, const ui::Event* event) const {
    // Points outside the table's bounds still count when they fall on its header, so a header
    // reaching beyond the table can take touches. Without this the hit test would stop at the
    // table's edge.
    if (ui::TableView::pointInside(point, event)) return true;
    auto header = tableHeaderView();
    if (!header) return false;
    // The header tests points in its own coordinates, so the point is converted from the table's
    // first.
    const auto inHeader = header->convertPointFromView(point, sharedAs<const ui::View>());
    return header->pointInside(inHeader, event);
}

namespace padtripedit {

// Must run before either table makes its rows. The closures keep these widths, so new cells start
// at the width of the table they belong to.
void registerCellNibs(double placeListWidth, double waypointTableWidth) {
    RLPadTripEditPOICell::registerNib(placeListWidth);
    RLPadTripEditWaypointSectionHeader::registerNib(waypointTableWidth);
    RLPadTripEditWaypointTextCell::registerNib(waypointTableWidth);
    RLPadTripEditWaypointImageCell::registerNib(waypointTableWidth);
}

}  // namespace padtripedit
