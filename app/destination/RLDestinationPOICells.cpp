/*
 * Makes the table rows of a point of interest's pages: basic information, section titles and
 * buttons, reviews, nearby tiles and the head row. A table gets a cell through the factories set
 * up by registerPOICells(), which call the class's create(); that builds the subviews once at a
 * fixed width. The owner then puts a value in `data` and calls updateUI(), which reads it afresh
 * and passes on to the base class last. Taps go the other way: out through the screen the cell
 * stands in, either pushing a page or selecting the row in the enclosing table. Row heights
 * measured ahead must use the same fonts and widths as the labels built here.
 */
#include "app/destination/RLDestinationPOICells.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+Ostra.h"
#include "app/category/UIView+RLPosition.h"
#include "app/destination/RLDestinationList.h"
#include "app/feed/RLFeaturedCells.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLReview.h"
#include "app/model/RLUserExperience.h"
#include "app/model/RLUserLevel.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/HXFloatRatingView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// The frames below are written for this width: a row inset by 10 on both sides, for example, is
// 300 wide.
constexpr double kPOICellWidth = 320;
const gfx::Color kPOICellText = gfx::RGB(92, 92, 92);
// The review count's arrow stands this far after its text.
constexpr double kReviewArrowGap = 4;

// Line breaks as spaces.
std::string poiCellOneLine(std::string text) {
    // `text` is a copy, so the caller's string stays as it was. Each character is replaced singly:
    // "\r\n" becomes two spaces and the length doesn't change.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// The text key of a row's name. Kinds 0 and 2, and any number not listed, read as the address, so
// a row that isn't a JSON object, which counts as kind 0, gets that name as well.
const char* poiBasicInfoKey(int kind) {
    switch (kind) {
        case 1: return "DESTINATION_BASICINFO_OVERVIEW";
        case 3: return "DESTINATION_BASICINFO_ARRIVEBY";
        case 4: return "DESTINATION_BASICINFO_OPENTIME";
        case 5: return "DESTINATION_BASICINFO_FEE";
        case 6: return "DESTINATION_BASICINFO_TICKET_FEE";
        case 7: return "DESTINATION_BASICINFO_SPENDTIME";
        case 8: return "DESTINATION_BASICINFO_TEL";
        case 9: return "DESTINATION_BASICINFO_WEBSITE";
        default: return "DESTINATION_BASICINFO_ADDRESS";
    }
}

// A bare cell whose reuse identifier is its class name, the same name registerPOICells() registers
// it under. T must therefore have kClassName. Subviews are left to the caller, and selection is
// drawn as None because the rows show their own content as the thing to tap.
template <class T>
std::shared_ptr<T> poiCellMade(double height) {
    auto cell = std::make_shared<T>(ui::TableViewCellStyle::Default, T::kClassName);
    cell->setFrame(ui::Rect(0, 0, kPOICellWidth, height));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    return cell;
}

// A tap on `view` runs `action` on the cell while it lives.
template <class T>
void poiCellTap(const std::shared_ptr<ui::View>& view, const std::shared_ptr<T>& cell, void (T::*action)()) {
    // The view owns the recognizer and the cell owns the view, so a strong pointer in the handler
    // would close a circle and the cell would never be freed.
    std::weak_ptr<T> weak = cell;
    // Set explicitly, as the handler would get no taps from a view with interaction off; both
    // labels and plain views are passed in.
    view->userInteractionEnabled = true;
    view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, action](auto&) {
        if (auto self = weak.lock()) ((*self).*action)();
    }));
}

// The row of `cell` selected in the table it shows in, as a tap on the row would.
void poiCellSelectRow(RLTableViewCell& cell) {
    // Climbs to the nearest table, as there may be other views between it and the cell. The search
    // ends at that table even if it has no delegate or no path for the cell, and then nothing
    // happens. The delegate is called directly, so this function doesn't itself mark the row as
    // selected in the table.
    for (auto view = cell.superview(); view; view = view->superview()) {
        auto table = std::dynamic_pointer_cast<ui::TableView>(view);
        if (!table) continue;
        auto path = table->indexPathForCell(cell.sharedAs<ui::TableViewCell>());
        if (auto delegate = table->tableDelegate(); delegate && path) delegate->didSelectRowAtIndexPath(*table, *path);
        return;
    }
}

// Hands `poi` to the owning screen under "childrenPOI".
void poiCellHandOver(const std::shared_ptr<ui::ViewController>& screen, const std::shared_ptr<OstraPOI>& poi) {
    // A screen that doesn't take the key only causes a log entry; callers go on to select the row
    // all the same.
    if (screen)
        core::logIfFailed(ui::setValueForKey(screen, "childrenPOI", ui::Value(poi)), "RLDestinationPOICells",
                          "handing over childrenPOI");
}

// One tile, added to `content` at `frame`, with its parts placed from the tile's bottom and right
// edges. In a tile of 147 by 147 the name runs from x 6 to 93 and the distance from 93 to 143,
// both from y 121.
RLDestinationNearbySide poiNearbySide(const ui::Rect& frame, const std::shared_ptr<ui::View>& content) {
    RLDestinationNearbySide side;
    side.view = ui::View::create(frame);
    side.cover = featuredcells::picture(ui::Rect(0, 0, frame.width(), frame.height()));
    side.name = featuredcells::label(ui::Rect(6, frame.height() - 26, frame.width() - 60, 22),
                                     gfx::Font::boldSystemFontOfSize(13), gfx::Color::white());
    // A point's name in a tile of fixed size.
    side.name->fit = ui::LabelFit::MayShortenContent;
    side.distance = ui::Button::create(ui::Rect(frame.width() - 54, frame.height() - 26, 50, 22));
    side.distance->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
    side.distance->setTitleColor(gfx::Color::white());
    // The button only serves to show text. With its interaction off, a tap on it counts as a tap
    // on the whole tile.
    side.distance->userInteractionEnabled = false;
    // The cover goes in first, so that the name and the distance are drawn over it.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{side.cover, side.name, side.distance})
        side.view->addSubview(view);
    content->addSubview(side.view);
    return side;
}

// Sets every part of the tile again, since the cell may have shown another point before. A null
// `poi` gives an empty name, the placeholder picture and no distance. `small` chooses both the
// cover address and the matching placeholder.
void poiNearbyFill(RLDestinationNearbySide& side, const std::shared_ptr<OstraPOI>& poi, bool small) {
    side.name->setText(poi ? poi->localizedName() : "");
    std::optional<std::string> address;
    if (poi) {
        const auto& url = small ? poi->smallCoverUrl : poi->coverUrl;
        if (url) address = url->absoluteString();
    }
    featuredcells::loadImage(side.cover, address, small ? "place_holder_cell" : "place_holder_big");
    // A distance of exactly 0 is treated like an unknown one and hidden, though
    // RLDestinationDistanceText() could write it.
    if (poi && poi->distanceInKM > 0) {
        side.distance->setTitle(RLDestinationDistanceText(poi->distanceInKM), ui::ControlStateNormal);
        side.distance->setHidden(false);
    } else {
        side.distance->setHidden(true);
    }
    // Without a distance the name takes the whole width of its tile.
    const double tile = side.view->frame().width();
    // Has to follow the choice above, as it reads whether the distance is hidden. In a tile 147
    // wide the name gets 135 without a distance and 87 with one; in a tile 300 wide, 288 and 240.
    RLPosition::setFrameWidth(side.name, side.distance->isHidden() ? tile - 12 : tile - 60);
    side.view->accessibilityLabel = poi ? poi->name : "";
}

}  // namespace

// Rounds up, never to the nearest: 0.25 gives "250m" and 12.3 gives "13km". Below 1 km the text is
// in metres, and from 1 on in whole kilometres. The format pads to two places, so 1.2 reads " 2km"
// with a leading space.
std::string RLDestinationDistanceText(float km) {
    if (km >= 0 && km < 1) return core::format("%2.0fm", std::ceil(static_cast<double>(km) * 1000));
    return core::format("%2.0fkm", std::ceil(static_cast<double>(km)));
}

namespace {

// Lines `text` takes in a basic-information row.
int poiBasicInfoTextLines(const std::string& text) {
    // This font and the width of 243 below are those of the label made in
    // RLDestinationBasicInfoViewLineCell::build(). Change one without the other and rows get too
    // many or too few lines.
    auto font = gfx::Font::systemFontOfSize(13);
    const ui::Rect rect = gfx::TextMeasurer::current().boundingRect(
        text, *font, ui::Size(243, 1000), gfx::TextDrawingUsesLineFragmentOrigin | gfx::TextDrawingUsesFontLeading);
    const double line = font->lineHeight();
    // A part of a line counts as a whole one. A font without a height gives 0 instead of a
    // division by zero; the callers raise that to their own minimum of 1 or 3.
    return line > 0 ? static_cast<int>(std::ceil(rect.height() / line)) : 0;
}

// What a basic-information row reads, its kind's name first.
std::string poiBasicInfoText(const Json& row, int& kind) {
    // `kind` is an output, set on every path, so callers may use it for the icon and the arrow
    // even when the row is no object.
    kind = row.is_object() ? static_cast<int>(core::intValue(row, "type")) : 0;
    // Line breaks go before anything is measured, so the number of lines comes from wrapping at
    // the label's width alone.
    std::string content = poiCellOneLine(row.is_object() ? core::stringValue(row, "content") : "");
    // Numbers are written with a full-width comma between them; shown, they take a plain one.
    if (kind == 8) content = core::replaceAll(content, "，", ", ");
    // The order and the separator of name and content come from the localized format. The result
    // is what is both shown and measured.
    return core::format(core::localized("LABEL_VALUE_FORMAT"), core::localized(poiBasicInfoKey(kind)), content);
}

// The lines a row's text is given: directions at least three; any other row
// as many as its whole text takes (an address or an opening time may wrap).
int poiBasicInfoRowLines(const Json& row) {
    int kind = 0;
    const int lines = poiBasicInfoTextLines(poiBasicInfoText(row, kind));
    // Directions are measured twice, bare and with their name in front, and the larger count wins.
    // If the content takes 4 lines but the name pushes the whole to 5, the row gets 5; if both
    // take 2, the minimum of three applies.
    if (kind == 3) {
        const std::string content = poiCellOneLine(row.is_object() ? core::stringValue(row, "content") : "");
        return std::max(RLDestinationBasicInfoLines(content), lines);
    }
    return std::max(1, lines);
}

}  // namespace

// Measures just the string it is given, without the kind's name, so its result can be smaller than
// what a complete row needs.
int RLDestinationBasicInfoLines(const std::string& content) { return std::max(3, poiBasicInfoTextLines(content)); }

// ---- Basic information ----

void RLDestinationBasicInfoViewLineCell::build() {
    // Must run before updateUI(), which uses these views without checking them; create() sees to
    // that. The label is 28 high here for the one-line case, and updateUI() sets its frame again
    // for each row.
    auto content = contentView();
    iconView = ui::ImageView::create(ui::Rect(12, 12, 20, 20));
    iconView->setContentMode(ui::ContentMode::Center);
    textLabel_ = featuredcells::label(ui::Rect(40, 8, 243, 28), gfx::Font::systemFontOfSize(13), kPOICellText);
    moreIcon = ui::ImageView::withImage(ui::imageNamed("accessory"));
    moreIcon->setFrame(ui::Rect(292, 14, 16, 16));
    moreIcon->setContentMode(ui::ContentMode::Center);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{iconView, textLabel_, moreIcon})
        content->addSubview(view);
}

std::shared_ptr<RLDestinationBasicInfoViewLineCell> RLDestinationBasicInfoViewLineCell::create() {
    auto cell = poiCellMade<RLDestinationBasicInfoViewLineCell>(44);
    cell->build();
    return cell;
}

std::shared_ptr<RLDestinationBasicInfoViewCell> RLDestinationBasicInfoViewCell::create() {
    auto cell = poiCellMade<RLDestinationBasicInfoViewCell>(44);
    cell->build();
    return cell;
}

// Needs no cell, only the row. Each line takes 16, with 8 above and 8 below: 2 lines give 48, 3
// give 64. A single line keeps the standard 44, which is 8 + 28 + 8. updateUI() frames the label
// by the same sums, so the two have to change together.
double RLDestinationBasicInfoViewLineCell::heightWithData(const ui::Value& data) {
    const Json row = data.get<Json>().value_or(Json());
    if (!row.is_object()) return 44;
    const int lines = poiBasicInfoRowLines(row);
    return lines <= 1 ? 44 : 16 + 16.0 * lines;
}

void RLDestinationBasicInfoViewLineCell::updateUI() {
    const Json row = data.get<Json>().value_or(Json());
    int kind = 0;
    textLabel_->setText(poiBasicInfoText(row, kind));
    iconView->setImage(ui::imageNamed(core::format("dest_basicinfo_icon%d", kind)));
    // Only these kinds show the arrow. Kind 2 has it while kind 0 doesn't, although both are named
    // as the address.
    moreIcon->setHidden(!(kind == 1 || kind == 2 || kind == 8 || kind == 9));
    // The whole text, on as many lines as it takes (a reused row starts from one).
    const int lines = poiBasicInfoRowLines(row);
    textLabel_->numberOfLines = lines;
    // The frame is set in both cases, because a reused cell may still have the tall label of an
    // earlier row.
    textLabel_->setFrame(lines <= 1 ? ui::Rect(40, 8, 243, 28) : ui::Rect(40, 8, 243, 16.0 * lines));
    accessibilityLabel = textLabel_->text();
    RLTableViewCell::updateUI();
}

// ---- Section header and footer ----

std::shared_ptr<RLDestinationPOISectionHeader> RLDestinationPOISectionHeader::create() {
    auto cell = poiCellMade<RLDestinationPOISectionHeader>(40);
    cell->titleLabel = featuredcells::label(ui::Rect(12, 10, 296, 24), gfx::Font::boldSystemFontOfSize(15),
                                            gfx::RGB(51, 51, 51));
    cell->contentView()->addSubview(cell->titleLabel);
    return cell;
}

void RLDestinationPOISectionHeader::updateUI() {
    const Json section = data.get<Json>().value_or(Json());
    titleLabel->setText(RLModelValues::textOrEmpty(section, "title"));
    RLTableViewCell::updateUI();
}

std::shared_ptr<RLDestinationPOISectionFooter> RLDestinationPOISectionFooter::create() {
    auto cell = poiCellMade<RLDestinationPOISectionFooter>(50);
    cell->actionButton = ui::Button::create(ui::Rect(10, 6, 300, 38));
    cell->actionButton->setTitleColor(gfx::RGB(74, 189, 204));
    cell->actionButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
    std::weak_ptr<RLDestinationPOISectionFooter> weak = cell;
    // The button takes the touch for itself, so the table wouldn't notice a tap on the row; the
    // handler passes it on as a row selection. It holds the cell weakly because the cell owns the
    // button.
    cell->actionButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) poiCellSelectRow(*self);
        },
        ui::ControlEventTouchUpInside);
    cell->contentView()->addSubview(cell->actionButton);
    return cell;
}

void RLDestinationPOISectionFooter::updateUI() {
    // Data that isn't a string leaves the button's title and its accessibility label as they are.
    if (auto text = data.get<std::string>()) {
        actionButton->setTitle(*text, ui::ControlStateNormal);
        actionButton->accessibilityLabel = *text;
    }
    RLTableViewCell::updateUI();
}

// ---- Review ----

void RLDestinationReviewLineCell::build() {
    auto content = contentView();
    avatarView = featuredcells::picture(ui::Rect(10, 10, 36, 36));
    // Half of the avatar's 36 points, which makes it a circle. The badge below overlaps its lower
    // right edge: the avatar ends at 46, the badge spans 34 to 48.
    avatarView->layer()->cornerRadius = 18;
    verifiedBadge = ui::ImageView::withImage(ui::imageNamed("verified_badge"));
    verifiedBadge->setFrame(ui::Rect(34, 34, 14, 14));
    userLabel = featuredcells::label(ui::Rect(54, 10, 160, 16), gfx::Font::systemFontOfSize(11), kPOICellText);
    dateLabel = featuredcells::label(ui::Rect(200, 10, 110, 16), gfx::Font::systemFontOfSize(10), gfx::RGB(160, 160, 160));
    dateLabel->textAlignment = ui::TextAlignment::Right;
    ratingView = HXFloatRatingView::create(ui::Rect(54, 30, 60, 12));
    ratingView->setEmptySelectedImage(ui::imageNamed("dest_review_star"));
    ratingView->setFullSelectedImage(ui::imageNamed("dest_review_star_hl"));
    commentLabel = featuredcells::label(ui::Rect(54, 48, 256, 18), gfx::Font::systemFontOfSize(13), gfx::RGB(51, 51, 51));
    // No limit on lines; the height is fitted to the text in updateUI(), and heightWithData()
    // counts on the comment being shown whole.
    commentLabel->numberOfLines = 0;
    likeButton = ui::Button::create(ui::Rect(250, 28, 60, 18));
    likeButton->setImage(ui::imageNamed("comment_bar_like"), ui::ControlStateNormal);
    likeButton->setImage(ui::imageNamed("comment_bar_like_hl"), ui::ControlStateSelected);
    likeButton->setTitleColor(kPOICellText);
    likeButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
    likeButton->accessibilityLabel = "like";
    separatorView = ui::ImageView::create(ui::Rect(54, 0, 266, 1));
    separatorView->setBackgroundColor(gfx::RGB(230, 230, 230));
    // Keeps the line at the bottom edge when the cell's height changes after updateUI() has placed
    // it.
    separatorView->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{avatarView, verifiedBadge, userLabel, dateLabel,
                                                                  ratingView, commentLabel, likeButton, separatorView})
        content->addSubview(view);
}

// Shared by both review cells. Handlers are attached here and not in build(), as they need a
// shared pointer to the finished cell. poiCellTap() is given its type explicitly: left to deduce
// it, the compiler would find the derived cell and the base class's method in conflict.
template <class T>
static std::shared_ptr<T> reviewCellMade() {
    auto cell = poiCellMade<T>(80);
    cell->build();
    poiCellTap<RLDestinationReviewLineCell>(cell->userLabel, cell, &RLDestinationReviewLineCell::onUser);
    std::weak_ptr<RLDestinationReviewLineCell> weak = cell;
    cell->likeButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onLike();
        },
        ui::ControlEventTouchUpInside);
    return cell;
}

std::shared_ptr<RLDestinationReviewLineCell> RLDestinationReviewLineCell::create() {
    return reviewCellMade<RLDestinationReviewLineCell>();
}

std::shared_ptr<RLDestinationReviewCell> RLDestinationReviewCell::create() { return reviewCellMade<RLDestinationReviewCell>(); }

// The data comes in two forms, a review itself or a row that wraps one in `reviews`. The other
// methods go through here, so they needn't know which it is. Null for any other data, and for a
// row without a review.
std::shared_ptr<RLReview> RLDestinationReviewLineCell::review() const {
    if (auto direct = data.object<RLReview>()) return direct;
    if (auto row = data.get<RLDestinationReviewRow>()) return row->reviews;
    return nullptr;
}

double RLDestinationReviewLineCell::heightWithData(const ui::Value& data) {
    // One cell is made on the first call and kept for the life of the program, just for measuring.
    // It holds on to the last data it measured, and being shared it must be used from one thread
    // only.
    static auto sizing = RLDestinationReviewLineCell::create();
    sizing->data = data;
    sizing->updateUIHeight();
    // updateUIHeight() fills in the text for a wrapped row only; a review given directly gets its
    // text here, so that it too is measured by its own comment.
    if (auto item = sizing->review(); item && !sizing->data.get<RLDestinationReviewRow>())
        sizing->commentLabel->setText(item->text.value_or(""));
    const auto size = sizing->commentLabel->sizeThatFits(ui::Size(256, 10000));
    // 48 is the comment's top, 12 the space beneath it and 1 the separator: a comment 32 high
    // makes a row of 93. The width measured, 256, has to equal the label's.
    return 48 + size.height + 12 + 1;
}

void RLDestinationReviewLineCell::updateUIHeight() {
    // Only a dictionary row's height depends on its text.
    if (!data.get<RLDestinationReviewRow>()) return;
    auto item = review();
    commentLabel->setText(item ? item->text.value_or("") : "");
}

void RLDestinationReviewLineCell::updateUI() {
    auto item = review();
    auto user = item ? item->user : nullptr;
    std::optional<std::string> avatar;
    if (user && user->avatar_l) avatar = user->avatar_l->absoluteString();
    featuredcells::loadImage(avatarView, avatar, "avatar_placeholder.png");
    // Missing parts fall back to neutral values throughout this method, so a reused cell doesn't
    // keep the former review's stars, likes or badge.
    ratingView->setRating(item ? item->rating : 0);
    commentLabel->setText(item ? item->text.value_or("") : "");
    // Fitted to the same width as in heightWithData(), so the label ends where the row height
    // expects it to.
    const auto fitted = commentLabel->sizeThatFits(ui::Size(256, 10000));
    commentLabel->setFrame(ui::Rect(54, 48, 256, fitted.height));
    // "yyyy" is the calendar year ("YYYY" would be the week-based year).
    dateLabel->setText(item && item->syncDate ? DateFormat::stringWithDateFormat(*item->syncDate, "yyyy-MM-dd HH:mm") : "");
    const std::string likes = core::format("%d", item ? item->likedCount : 0);
    // The count is written for both states, so it stays right whether or not the button is
    // selected.
    likeButton->setTitle(likes, ui::ControlStateNormal);
    likeButton->setTitle(likes, ui::ControlStateSelected);
    likeButton->setSelected(item && item->isLiked());
    verifiedBadge->setHidden(!(user && user->isVerified()));
    gfx::AttributedText line;
    line.push_back({core::localized("REVIEW_BY"), gfx::Font::italicSystemFontOfSize(11), std::nullopt, std::nullopt});
    line.push_back({core::format(" %@", user ? user->userName : std::string()), gfx::Font::systemFontOfSize(11),
                    std::nullopt, std::nullopt});
    // 0 stands for a missing user, experience or level as well as for level 0 itself; in all these
    // cases the line ends after the name.
    const int level = user && user->experience && user->experience->levelInfo ? user->experience->levelInfo->levelValue : 0;
    if (level != 0) line.push_back({core::format(" %@%d", core::localized("LEVEL_ABBREVIATION"), level), gfx::Font::systemFontOfSize(11), std::nullopt, std::nullopt});
    userLabel->setAttributedText(line);
    // Only a wrapped row knows whether it is the last. For a review given directly the separator's
    // visibility stays untouched.
    if (auto row = data.get<RLDestinationReviewRow>()) separatorView->setHidden(row->isLast);
    separatorView->setFrame(ui::Rect(54, bounds().height() - 1, 266, 1));
    RLTableViewCell::updateUI();
}

void RLDestinationReviewLineCell::onUser() {
    auto item = review();
    auto owner = viewController();
    // The page is pushed from the screen the cell stands in, so a cell that isn't on a screen does
    // nothing, nor does a review without a user.
    if (!item || !item->user || !owner) return;
    auto nav = owner->navigationController();
    auto page = shell::screenOrPlaceholder("RLUserViewController", {{"userInfo", ui::Value(item->user)}},
                                           item->user->userName);
    if (nav && page) nav->pushViewController(page, true);
}

void RLDestinationReviewLineCell::onLike() {
    auto item = review();
    if (!item) return;
    // The answer may come after the cell is gone. If the cell has been given another review by
    // then, updateUI() draws that one, because it reads the cell's current data and not `item`.
    std::weak_ptr<RLDestinationReviewLineCell> weak = sharedAs<RLDestinationReviewLineCell>();
    // A failure leaves the row as it was.
    item->like(!likeButton->isSelected(), [weak] {
        if (auto self = weak.lock()) self->updateUI();
    }, nullptr);
}

// ---- Nearby rows ----

std::shared_ptr<RLDestinationPOINearbySingleCell> RLDestinationPOINearbySingleCell::create() {
    auto cell = poiCellMade<RLDestinationPOINearbySingleCell>(150);
    // 5 free points above and below the tile make up the height of 150.
    cell->side = poiNearbySide(ui::Rect(10, 5, 300, 140), cell->contentView());
    poiCellTap<RLDestinationPOINearbySingleCell>(cell->side.view, cell, &RLDestinationPOINearbySingleCell::onPOICellView);
    return cell;
}

void RLDestinationPOINearbySingleCell::updateUI() {
    poiNearbyFill(side, data.object<OstraPOI>(), false);
    RLTableViewCell::updateUI();
}

// Hands over first and selects second: selecting calls the table's delegate at once, and the owner
// needs "childrenPOI" by then.
void RLDestinationPOINearbySingleCell::onPOICellView() {
    poiCellHandOver(viewController(), data.object<OstraPOI>());
    poiCellSelectRow(*this);
}

std::shared_ptr<RLDestinationPOINearbyDoubleCell> RLDestinationPOINearbyDoubleCell::create() {
    auto cell = poiCellMade<RLDestinationPOINearbyDoubleCell>(157);
    // The tiles span 10 to 157 and 163 to 310, which leaves a gap of 6 and margins of 10; 5 + 147
    // + 5 gives the height of 157.
    cell->left = poiNearbySide(ui::Rect(10, 5, 147, 147), cell->contentView());
    cell->right = poiNearbySide(ui::Rect(163, 5, 147, 147), cell->contentView());
    poiCellTap<RLDestinationPOINearbyDoubleCell>(cell->left.view, cell, &RLDestinationPOINearbyDoubleCell::onPOILeftView);
    poiCellTap<RLDestinationPOINearbyDoubleCell>(cell->right.view, cell, &RLDestinationPOINearbyDoubleCell::onPOIRightView);
    return cell;
}

// A single point given as the data counts as the left half. An empty pair gives null, and the left
// tile is then drawn with its placeholder.
std::shared_ptr<OstraPOI> RLDestinationPOINearbyDoubleCell::leftItem() const {
    if (auto poi = data.object<OstraPOI>()) return poi;
    if (auto pair = data.get<RLDestinationPOIPair>(); pair && !pair->empty()) return pair->front();
    return nullptr;
}

std::shared_ptr<OstraPOI> RLDestinationPOINearbyDoubleCell::rightItem() const {
    // Exactly two entries are required: a list of one, or of more than two, has no right item.
    if (auto pair = data.get<RLDestinationPOIPair>(); pair && pair->size() == 2) return (*pair)[1];
    return nullptr;
}

void RLDestinationPOINearbyDoubleCell::updateUI() {
    poiNearbyFill(left, leftItem(), true);
    // A pair of one leaves the right half as it was.
    if (auto second = rightItem()) poiNearbyFill(right, second, true);
    RLTableViewCell::updateUI();
}

// Both halves select the same row, so the index path can't tell them apart; the point handed over
// beforehand is what says which one was tapped.
void RLDestinationPOINearbyDoubleCell::onPOILeftView() {
    poiCellHandOver(viewController(), leftItem());
    poiCellSelectRow(*this);
}

void RLDestinationPOINearbyDoubleCell::onPOIRightView() {
    // The right half of a one-entry pair holds nobody: the owner would open
    // whatever point it was handed last.
    auto second = rightItem();
    if (!second) return;
    poiCellHandOver(viewController(), second);
    poiCellSelectRow(*this);
}

// ---- Head row of a point of interest ----

std::shared_ptr<RLDestinationPOIInfoViewCell> RLDestinationPOIInfoViewCell::create() {
    auto cell = poiCellMade<RLDestinationPOIInfoViewCell>(100);
    auto content = cell->contentView();
    cell->nameLabel = featuredcells::label(ui::Rect(12, 10, 296, 24), gfx::Font::boldSystemFontOfSize(18), gfx::RGB(51, 51, 51));
    cell->ratingView = HXFloatRatingView::create(ui::Rect(12, 40, 80, 16));
    cell->ratingView->setEmptySelectedImage(ui::imageNamed("dest_review_star"));
    cell->ratingView->setFullSelectedImage(ui::imageNamed("dest_review_star_hl"));
    cell->ratingView->setFloatRatings(true);
    cell->reviewCountLabel = featuredcells::label(ui::Rect(100, 38, 82, 20), gfx::Font::systemFontOfSize(12), kPOICellText);
    // At its picture's own size, never stretched: updateUI puts it on whole pixels.
    cell->reviewAccessory = ui::ImageView::withImage(ui::imageNamed("accessory"));
    cell->reviewAccessory->setContentMode(ui::ContentMode::Center);
    cell->reasonLabel = featuredcells::label(ui::Rect(12, 64, 296, 30), gfx::Font::systemFontOfSize(12), kPOICellText);
    cell->reasonLabel->numberOfLines = 2;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->nameLabel, cell->ratingView,
                                                                  cell->reviewCountLabel, cell->reviewAccessory,
                                                                  cell->reasonLabel})
        content->addSubview(view);
    // The stars and the count together are the way to the reviews.
    auto area = ui::View::create(ui::Rect(0, 34, 200, 28));
    area->accessibilityLabel = "reviews";
    // Added after the stars and the count, so it lies on top and gets their taps. It ends at x
    // 200, before the write button at 202, so the two don't compete for a touch.
    content->addSubview(area);
    poiCellTap<RLDestinationPOIInfoViewCell>(area, cell, &RLDestinationPOIInfoViewCell::tapRatingViewRecognizerHandler);
    // The way to write one, whether or not there are reviews yet.
    auto write = ui::Button::create(ui::Rect(202, 35, 108, 26));
    write->tag = kWriteReviewTag;
    write->setTitle(core::localized("DESTINATION_WRITE_REVIEW"), ui::ControlStateNormal);
    write->setTitleColor(gfx::RGB(74, 189, 204), ui::ControlStateNormal);
    write->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(11));
    // Half of the button's height of 26, which rounds its ends fully.
    write->layer()->cornerRadius = 13;
    write->layer()->borderWidth = 1;
    write->layer()->borderColor = gfx::RGB(74, 189, 204);
    write->accessibilityLabel = "write a review";
    std::weak_ptr<RLDestinationPOIInfoViewCell> weak = cell;
    write->addAction(
        [weak](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
            auto self = weak.lock();
            // The cell opens nothing itself: the owner sets onWriteReview, and without it the
            // button does nothing. The tag is passed on so the owner can tell which button was
            // pressed; the constant stands in when there is no sender.
            if (self && self->onWriteReview) self->onWriteReview(sender ? sender->tag : kWriteReviewTag);
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(write);
    cell->writeReviewButton = write;
    return cell;
}

void RLDestinationPOIInfoViewCell::updateUI() {
    auto poi = data.object<OstraPOI>();
    nameLabel->setText(poi ? poi->name : "");
    ratingView->setRating(poi ? poi->rating : 0);
    reasonLabel->setText(poiCellOneLine(poi ? poi->recommendReason : ""));
    const int reviews = poi ? poi->reviewCount : 0;
    // Settles whether the arrow is hidden before the widths below are worked out, because they
    // depend on it.
    if (reviews <= 0) {
        reviewCountLabel->setText(core::localized("DESTINATION_NO_REVIEWS"));
        reviewAccessory->setHidden(true);
    } else {
        reviewCountLabel->setText(Ostra::localizedCount("N_REVIEWS_PLURAL", reviews));
        reviewAccessory->setHidden(false);
    }
    // The count as wide as it reads, up to the write button; the arrow just after it.
    const ui::Rect countFrame = reviewCountLabel->frame();
    // The most the count may take without touching the write button. From 100 to 202, less a gap
    // of 2, that is 100 without the arrow; an arrow 8 wide takes 8 + 4 more and leaves 88.
    const double room = writeReviewButton->frame().x() - countFrame.x() - 2 -
                        (reviewAccessory->isHidden() ? 0 : reviewAccessory->frame().width() + kReviewArrowGap);
    // Rounded up so that a fraction of a point doesn't cut off the last character. Only the width
    // of the label changes, so its left edge and its middle stay fixed however often the cell is
    // reused.
    const double width = std::min(room, std::ceil(reviewCountLabel->sizeThatFits(ui::Size(1000, 20)).width));
    reviewCountLabel->setFrame(ui::Rect(countFrame.x(), countFrame.y(), width, countFrame.height()));
    // The arrow sharp: its own size, centred on the count's line, on whole pixels.
    const ui::Size arrow = ui::imageSize(reviewAccessory->image());
    const double middle = countFrame.y() + countFrame.height() / 2;
    const double scale = ui::Screen::mainScreen().scale();
    // Rounds to device pixels, not to points. With a middle of 48 and an arrow 13 high the top is
    // 41.5: at scale 2 that is pixel 83 and stays, at scale 3 it moves to pixel 125, about 41.67.
    // A scale of 0 leaves the value alone instead of dividing by it.
    auto onPixel = [scale](double points) { return scale > 0 ? std::round(points * scale) / scale : points; };
    reviewAccessory->setFrame(
        ui::Rect(onPixel(countFrame.x() + width + kReviewArrowGap), onPixel(middle - arrow.height / 2), arrow.width, arrow.height));
    // The row ends under what it shows: without a reason, under the stars and the write button.
    const bool hasReason = !reasonLabel->text().empty();
    reasonLabel->setHidden(!hasReason);
    // As built, the bottom is 94 with a reason (64 + 30) and 61 without (35 + 26);
    // kInfoRowBottomMargin is added to either.
    const double contentBottom = hasReason ? reasonLabel->frame().maxY() : writeReviewButton->frame().maxY();
    const ui::Rect row = frame();
    // The cell sets its own height here, so the height is right only once updateUI() has run with
    // the current data.
    setFrame(ui::Rect(row.x(), row.y(), row.width(), contentBottom + kInfoRowBottomMargin));
    RLTableViewCell::updateUI();
}

void RLDestinationPOIInfoViewCell::tapRatingViewRecognizerHandler() {
    auto poi = data.object<OstraPOI>();
    auto owner = viewController();
    // A tap on the text that says there are no reviews ends here, as there would be no list to
    // open.
    if (!poi || poi->reviewCount <= 0 || !owner) return;
    auto page = shell::screenOrPlaceholder("RLDestinationReviewListViewController", {{"poi", ui::Value(poi)}}, poi->name);
    if (auto nav = owner->navigationController(); nav && page) nav->pushViewController(page, true);
    // The tap is tracked even when there was no navigation controller to push on, but only by an
    // owner that is an RLViewController.
    if (auto screen = std::dynamic_pointer_cast<RLViewController>(owner))
        screen->trackEvent("目的地 - POI详情页点击", "点评入口", Json());
}

// Must run before the table is asked for any of these cells by name. A new cell class needs its
// own entry in the list below. A null table is ignored.
void registerPOICells(const std::shared_ptr<ui::TableView>& table) {
    if (!table) return;
    auto add = [&](const char* name, std::function<std::shared_ptr<ui::TableViewCell>()> make) {
        // `make` is copied into the factory because the table calls it long after this function
        // has returned. The identifier the factory receives is ignored, as poiCellMade() already
        // gives the cell its class name.
        table->registerCellFactory(name, [make](const std::string&) { return make(); });
    };
    add(RLDestinationBasicInfoViewLineCell::kClassName, [] { return RLDestinationBasicInfoViewLineCell::create(); });
    add(RLDestinationBasicInfoViewCell::kClassName, [] { return RLDestinationBasicInfoViewCell::create(); });
    add(RLDestinationPOISectionHeader::kClassName, [] { return RLDestinationPOISectionHeader::create(); });
    add(RLDestinationPOISectionFooter::kClassName, [] { return RLDestinationPOISectionFooter::create(); });
    add(RLDestinationReviewLineCell::kClassName, [] { return RLDestinationReviewLineCell::create(); });
    add(RLDestinationReviewCell::kClassName, [] { return RLDestinationReviewCell::create(); });
    add(RLDestinationPOINearbySingleCell::kClassName, [] { return RLDestinationPOINearbySingleCell::create(); });
    add(RLDestinationPOINearbyDoubleCell::kClassName, [] { return RLDestinationPOINearbyDoubleCell::create(); });
    add(RLDestinationPOIInfoViewCell::kClassName, [] { return RLDestinationPOIInfoViewCell::create(); });
}
