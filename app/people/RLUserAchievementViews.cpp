/*
 * Draws a user's achievements in four parts, from a user object and one JSON answer. A create
 * function builds the fixed labels and frames; the caller then sets user and data and calls
 * updateUI, which can run again for a later answer. The name and stats parts read both sources,
 * the map only the answer and the passports only the user, so the user's mileage and passports
 * must be current before updateUI. The stats part turns the answer into one Data per tile, has the
 * tiles draw it and then moves rows down to make room.
 */
#include "app/people/RLUserAchievementViews.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/people/OstraPassportInfo.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

const gfx::Color kAchievementInk = gfx::Color::white();

std::shared_ptr<ui::Label> achievementLabel(const ui::Rect& frame, gfx::FontPtr font,
                                            ui::TextAlignment alignment = ui::TextAlignment::Center) {
    auto label = ui::Label::create(frame);
    label->setFont(std::move(font));
    label->textColor = kAchievementInk;
    label->textAlignment = alignment;
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

// A text that is not empty; anything else is none.
std::optional<std::string> achievementText(const Json* value) {
    auto text = RLModelValues::textFromValue(value);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

std::optional<int64_t> achievementCount(const Json& data, std::string_view key) { return RLModelValues::countOf(data, key); }

gfx::AttributedText oneRun(const std::string& text, gfx::FontPtr font) {
    return {gfx::TextRun{text, std::move(font), kAchievementInk, std::nullopt}};
}

// Count, and below it the names joined by ", " when there are any.
std::optional<gfx::AttributedText> countWithNames(const Json& data, std::string_view countKey,
                                                  std::string_view namesKey, gfx::FontPtr countFont) {
    // The count decides: without it the names are not shown either. A count of 3 with the names
    // "Peru" and "Japan" gives "3" in countFont, then a 12-point run that begins with the line
    // break and reads "Peru, Japan".
    auto count = achievementCount(data, countKey);
    if (!count) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& name : core::arrayValue(data, namesKey))
        if (auto text = achievementText(&name)) names.push_back(*text);
    gfx::AttributedText text = oneRun(core::format("%d", static_cast<int>(*count)), std::move(countFont));
    if (!names.empty())
        text.push_back({"\n" + core::join(names, ", "), gfx::Font::systemFontOfSize(12), kAchievementInk, std::nullopt});
    return text;
}

// Indexed by tile type, so the order must stay that of types 0 to 2. The two functions that use it
// check the range before they index.
const char* const kAchievementOtherInfoKeys[] = {"title", "level", "points"};

}  // namespace

// ---- Name ----

std::shared_ptr<RLUserAchievementNameView> RLUserAchievementNameView::create(const ui::Rect& frame) {
    auto view = std::make_shared<RLUserAchievementNameView>(frame);
    view->nameLabel = achievementLabel(ui::Rect(0, 0, frame.width(), 24), Gotham::gothamBoldFontOfSize(18));
    view->firstDateLabel = achievementLabel(ui::Rect(0, 26, frame.width(), 18), Gotham::gothamBookWithSize(12));
    view->addSubview(view->nameLabel);
    view->addSubview(view->firstDateLabel);
    return view;
}

void RLUserAchievementNameView::updateUI() {
    nameLabel->setText(user_ ? user_->userName : std::string());
    firstDateLabel->setFont(Gotham::gothamBookWithSize(12));
    // A missing date clears the label and returns, so that a date from an earlier answer does not
    // stay on the page.
    const auto first = RLModelValues::dateFromNumber(core::field(data_, "first_trip"));
    if (!first) {
        firstDateLabel->setText(std::string());
        return;
    }
    core::DateFormatter formatter("yyyy.MM.dd");
    firstDateLabel->setText(core::format("%@%@", core::localized("USER_ACHIEVEMENT_FIRST_TRIP"),
                                         formatter.stringFromDate(*first)));
}

// ---- Map ----

std::shared_ptr<RLUserAchievementMapView> RLUserAchievementMapView::create(const ui::Rect& frame) {
    auto view = std::make_shared<RLUserAchievementMapView>(frame);
    view->mapImageView = ui::ImageView::create(view->bounds());
    view->mapImageView->setImage(ui::imageNamed("user_achievement_world_map"));
    // pinOrigin scales longitude by the width and latitude by the height, each on its own, so the
    // image has to fill the bounds on both axes. A mode that keeps the proportions could shift
    // places away from their pins.
    view->mapImageView->setContentMode(ui::ContentMode::ScaleToFill);
    view->addSubview(view->mapImageView);
    return view;
}

// Longitude -180 to 180 runs over the map's width and latitude 90 to -90 over its height; the pin
// is then centred across and raised by its height, with fixed offsets of -4 and +27. On a 360 by
// 180 map, a 20 by 30 pin for latitude 0, longitude 0 gets x = 180 - 10 - 4 = 166 and y = 90 - 30
// + 27 = 87.
ui::Point RLUserAchievementMapView::pinOrigin(double latitude, double longitude, const ui::Size& map,
                                              const ui::Size& pin) {
    return ui::Point((longitude + 180) * map.width / 360 - pin.width / 2 - 4,
                     map.height / 180 * (90 - latitude) - pin.height + 27);
}

void RLUserAchievementMapView::updateUI() {
    // Every answer places its pins afresh: the cached answer's go first.
    for (const auto& pin : pins) pin->removeFromSuperview();
    // The list is emptied along with the subviews, or the next call would handle pins that are
    // already gone.
    pins.clear();
    updateUIPin("wish");
    updateUIPin("been");
}

// Positions come from the bounds at the time of the call; after a change of size updateUI has to
// run again to move the pins.
void RLUserAchievementMapView::updateUIPin(const std::string& kind) {
    const Json& points = core::arrayValue(core::objectValue(data_, "map_pin_points"), kind);
    auto image = ui::imageNamed(core::format("user_achievement_map_%@_annotation", kind));
    const ui::Size pinSize = image ? ui::Size(image->width(), image->height()) : ui::Size(12, 12);
    for (const auto& point : points) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) continue;
        const double latitude = point[0].get<double>(), longitude = point[1].get<double>();
        auto pin = ui::ImageView::create(
            ui::Rect(pinOrigin(latitude, longitude, bounds().size, pinSize), pinSize));
        pin->setImage(image);
        pin->accessibilityLabel = kind;
        addSubview(pin);
        pins.push_back(pin);
    }
}

// ---- One tile ----

std::shared_ptr<RLUserAchievementStatView> RLUserAchievementStatView::create(const ui::Rect& frame,
                                                                             const char* caption) {
    // All four labels exist from here on, even with nothing to show; layoutSubviews gives an empty
    // detail or prompt no height. A null caption leaves the caption line blank but keeps its room.
    auto tile = std::make_shared<RLUserAchievementStatView>(frame);
    tile->setBackgroundColor(gfx::Color(1, 1, 1, 0.08));
    tile->captionLabel = achievementLabel({}, gfx::Font::systemFontOfSize(11));
    tile->captionLabel->textColor = gfx::Color(1, 1, 1, 0.7);
    if (caption) tile->captionLabel->setText(core::localized(caption));
    tile->contentLabel = achievementLabel({}, gfx::Font::systemFontOfSize(20));
    // Zero lifts the line limit, so names under a count can wrap; fittingHeight measures that
    // wrapped text.
    tile->contentLabel->numberOfLines = 0;
    tile->detailLabel = achievementLabel({}, gfx::Font::systemFontOfSize(12));
    tile->promptLabel = achievementLabel({}, gfx::Font::systemFontOfSize(11));
    tile->promptLabel->textColor = gfx::RGB(74, 189, 204);
    for (const auto& label : {tile->captionLabel, tile->contentLabel, tile->detailLabel, tile->promptLabel})
        tile->addSubview(label);
    tile->layoutSubviews();
    return tile;
}

void RLUserAchievementStatView::updateUI() {
    if (data.content)
        contentLabel->setAttributedText(*data.content);
    else
        contentLabel->setText(std::string());
    detailLabel->setText(data.detail.value_or(""));
    promptLabel->setText(data.prompt.value_or(""));
    // Parsed anew with each update, so a link from an earlier answer goes away when the new data
    // has none.
    promptURL = data.url ? core::Url::fromString(*data.url) : std::nullopt;
    // Without a detail line the content takes its room.
    setNeedsLayout();
    layoutSubviews();
}

// Content starts at 18, below the caption. At the bottom the prompt takes 18 points, or a margin
// of 4 without one, and the detail 16 above that. A tile 92 high with both has bottom = 92 - 18 -
// 16 = 58: content from 18 to 58, detail to 74, prompt to 88.
void RLUserAchievementStatView::layoutSubviews() {
    const double w = bounds().width(), h = bounds().height();
    const bool detail = detailLabel && !detailLabel->text().empty();
    const bool prompt = promptLabel && !promptLabel->text().empty();
    captionLabel->setFrame(ui::Rect(6, 4, w - 12, 14));
    const double bottom = h - (prompt ? 18 : 4) - (detail ? 16 : 0);
    contentLabel->setFrame(ui::Rect(6, 18, w - 12, std::max(0.0, bottom - 18)));
    detailLabel->setFrame(ui::Rect(6, bottom, w - 12, detail ? 16 : 0));
    promptLabel->setFrame(ui::Rect(6, h - 18, w - 12, prompt ? 14 : 0));
}

// The inverse of layoutSubviews, with the same 18, 16 and 18-or-4 points around the content, so
// both must change together. It reads the labels, so the tile's updateUI has to run first, and the
// width must be final because it decides the wrapping. Content 50 high with a detail and no prompt
// needs 18 + 50 + 16 + 4 = 88.
double RLUserAchievementStatView::fittingHeight() const {
    const bool detail = !detailLabel->text().empty();
    const bool prompt = !promptLabel->text().empty();
    const double content = std::ceil(contentLabel->sizeThatFits(ui::Size(bounds().width() - 12, 1e6)).height);
    return 18 + content + (detail ? 16 : 0) + (prompt ? 18 : 4);
}

// ---- Tiles ----

std::shared_ptr<RLUserAchievementStatsView> RLUserAchievementStatsView::create(double width) {
    struct Place {
        double x, y, w, h;
        const char* caption;
    };
    const double half = width / 2;
    // The position in this table is the tile type, so reordering it means changing the switch in
    // contentStringFromData too. Each y is the sum of the row heights above it, such as 64 + 96 =
    // 160 for the mileage, and the last row ends at 604 + 84 = 688, the view's planned height.
    const Place places[kTileCount] = {
        {0, 0, width, 64, "USER_ACHIEVEMENT_TITLE"},        {0, 64, half, 96, "USER_ACHIEVEMENT_LEVEL"},
        {half, 64, half, 96, "USER_ACHIEVEMENT_POINTS"},    {0, 160, width, 84, "USER_ACHIEVEMENT_MILEAGE"},
        {0, 244, width, 92, "USER_ACHIEVEMENT_COUNTRIES"},  {0, 336, width, 92, "USER_ACHIEVEMENT_CITIES"},
        {0, 428, width, 92, "USER_ACHIEVEMENT_WISH_COUNT"}, {0, 520, half, 84, "USER_ACHIEVEMENT_LIKED"},
        {half, 520, half, 84, "USER_ACHIEVEMENT_BOOKMARKED"}, {0, 604, half, 84, "USER_ACHIEVEMENT_DOWNLOADED"},
        {half, 604, half, 84, "USER_ACHIEVEMENT_SHARED"},
    };
    auto view = std::make_shared<RLUserAchievementStatsView>(ui::Rect(0, 0, width, 688));
    view->plannedHeight_ = 688;
    for (const auto& p : places) {
        // Two points off each side leave a gap of 4 between neighbouring tiles. Frames are stored
        // in the order of the subviews because updateUI matches the two by index.
        auto tile = RLUserAchievementStatView::create(ui::Rect(p.x + 2, p.y + 2, p.w - 4, p.h - 4), p.caption);
        view->plannedFrames_.push_back(tile->frame());
        view->addSubview(tile);
    }
    return view;
}

std::shared_ptr<RLUserAchievementStatView> RLUserAchievementStatsView::tileOfType(int type) const {
    const auto& views = subviews();
    if (type < 0 || static_cast<size_t>(type) >= views.size()) return nullptr;
    return std::dynamic_pointer_cast<RLUserAchievementStatView>(views[static_cast<size_t>(type)]);
}

void RLUserAchievementStatsView::updateUI() {
    // Without an answer, or with one that is not an object, tiles and heights stay as they are.
    if (data_.is_null() || !data_.is_object()) return;
    int i = 0;
    for (const auto& subview : subviews()) {
        const int type = i++;
        auto tile = std::dynamic_pointer_cast<RLUserAchievementStatView>(subview);
        if (!tile) continue;
        // The tiles are filled before any row is measured, because fittingHeight reads the texts
        // that the tile's updateUI puts into its labels.
        tile->data = {contentStringFromData(data_, type, user_.get()), detailStringFromData(data_, type),
                      promptStringFromData(data_, type), urlFromData(data_, type)};
        tile->updateUI();
    }
    // Rows from the top: tiles side by side share a row, which takes the
    // taller of its planned height and what its tiles need; rows below move
    // down by what those above grew.
    double grow = 0;
    const auto& tiles = subviews();
    for (size_t i = 0; i < tiles.size() && i < plannedFrames_.size();) {
        size_t end = i;
        double height = plannedFrames_[i].height();
        // A row is a run of tiles with equal planned y. The exact comparison holds because tiles
        // side by side get the same literal plus 2.
        for (; end < tiles.size() && end < plannedFrames_.size() && plannedFrames_[end].y() == plannedFrames_[i].y();
             ++end)
            if (auto tile = std::dynamic_pointer_cast<RLUserAchievementStatView>(tiles[end]))
                height = std::max(height, tile->fittingHeight());
        for (size_t k = i; k < end; ++k) {
            // Starting from the planned frame and not the present one keeps a second answer from
            // adding to the growth of the first. If the countries tile, planned 88 high, needs
            // 120, grow becomes 32, the cities tile moves from 338 to 370 and the view ends at 688
            // + 32 = 720.
            const ui::Rect planned = plannedFrames_[k];
            tiles[k]->setFrame(ui::Rect(planned.x(), planned.y() + grow, planned.width(), height));
            tiles[k]->layoutSubviews();
        }
        grow += height - plannedFrames_[i].height();
        i = end;
    }
    ui::Rect frame = this->frame();
    frame.size.height = plannedHeight_ + grow;
    setFrame(frame);
}

// Returning nullopt blanks the tile's content. The tests on counts ask whether there is a value,
// not whether it is zero, so a zero is drawn as "0".
std::optional<gfx::AttributedText> RLUserAchievementStatsView::contentStringFromData(const Json& data, int type,
                                                                                    const OstraUserInfo* user) {
    switch (type) {
        case 0: {
            auto name = achievementText(core::field(core::objectValue(data, "title"), "name"));
            if (!name) return std::nullopt;
            return oneRun(*name, gfx::Font::systemFontOfSize(26));
        }
        case 1: {
            auto level = achievementCount(core::objectValue(data, "level"), "value");
            if (!level) return std::nullopt;
            // "Lv." small, the number (padded to two places) large.
            const std::string number = core::format("%d", static_cast<int>(*level));
            const std::string prefix = core::localized("LEVEL_ABBREVIATION");
            const std::string whole = core::format("%@%2d", prefix, static_cast<int>(*level));
            // With the prefix "Lv.", level 7 makes "Lv. 7" and splits at 4, so the padding space
            // stays in the small run; level 12 makes "Lv.12" and splits at 3. Searching from
            // prefix.size() keeps a digit inside the prefix from being taken for the level.
            const size_t at = whole.find(number, prefix.size());
            gfx::AttributedText text = oneRun(whole.substr(0, at), Gotham::gothamFontOfSize(20));
            text.push_back({number, Gotham::gothamBoldFontOfSize(40), kAchievementInk, std::nullopt});
            return text;
        }
        case 2: {
            auto points = achievementCount(data, "points");
            if (!points) return std::nullopt;
            return oneRun(RLNumberFormatter::abbreviationStringWithNumber(static_cast<double>(*points)),
                          Gotham::gothamFontOfSize(30));
        }
        case 3: {
            if (!user) return std::nullopt;
            // This text comes from the user object, not from the answer in `data`, so the user
            // must carry the new mileage before the tiles are redrawn.
            const std::string& mileage = user->mileage;
            // The English form above ten thousand ends in a smaller "K".
            if (mileage.size() > 1 && mileage.back() == 'K') {
                // "12K" becomes "12" at 50 points and "K" at 30; the size test above keeps a lone
                // "K" from leaving an empty first run.
                gfx::AttributedText text =
                    oneRun(mileage.substr(0, mileage.size() - 1), Gotham::gothamBoldFontOfSize(50));
                text.push_back({"K", Gotham::gothamBoldFontOfSize(30), kAchievementInk, std::nullopt});
                return text;
            }
            return oneRun(mileage, Gotham::gothamBoldFontOfSize(50));
        }
        case 4: return countWithNames(data, "countries_count", "country_names", Gotham::gothamBoldFontOfSize(40));
        case 5: return countWithNames(data, "cities_count", "city_names", Gotham::gothamFontOfSize(40));
        case 6: return countWithNames(data, "wish_count", "wish_names", Gotham::gothamFontOfSize(40));
        case 7:
        case 8:
        case 9:
        case 10: {
            struct Count {
                const char* key;
                bool bold;
                double size;
            };
            static const Count counts[] = {{"been_liked_count", false, 50},
                                           {"been_recommended_count", true, 36},
                                           {"been_downloaded_count", false, 50},
                                           {"been_shared_count", false, 45}};
            // The case labels limit type to 7 to 10, so the index stays within 0 to 3: type 8
            // reads counts[1], "been_recommended_count", in bold 36.
            const Count& c = counts[type - 7];
            auto n = achievementCount(data, c.key);
            if (!n) return std::nullopt;
            return oneRun(core::format("%d", static_cast<int>(*n)),
                          c.bold ? Gotham::gothamBoldFontOfSize(c.size) : Gotham::gothamFontOfSize(c.size));
        }
        default: return std::nullopt;
    }
}

std::optional<std::string> RLUserAchievementStatsView::detailStringFromData(const Json& data, int type) {
    // The level's name under the level.
    if (type != 1) return std::nullopt;
    return achievementText(core::field(core::objectValue(data, "level"), "name"));
}

std::optional<std::string> RLUserAchievementStatsView::promptStringFromData(const Json& data, int type) {
    if (type < 0 || type > 2) return std::nullopt;
    const Json& info = core::objectValue(core::objectValue(data, "other_info"), kAchievementOtherInfoKeys[type]);
    return achievementText(core::field(info, "display_text"));
}

std::optional<std::string> RLUserAchievementStatsView::urlFromData(const Json& data, int type) {
    if (type < 0 || type > 2) return std::nullopt;
    const Json& info = core::objectValue(core::objectValue(data, "other_info"), kAchievementOtherInfoKeys[type]);
    auto url = achievementText(core::field(info, "url"));
    // A text that does not parse as a URL is dropped here, so the tile gets no link it could not
    // turn into promptURL.
    if (!url || !core::Url::fromString(*url)) return std::nullopt;
    return url;
}

// ---- Passports ----

std::shared_ptr<RLUserAchievementPassportView> RLUserAchievementPassportView::create(const ui::Rect& frame) {
    auto view = std::make_shared<RLUserAchievementPassportView>(frame);
    // updateUI makes the grid taller but not this view, so rows past the given frame would be cut
    // if clipping were on.
    view->setClipsToBounds(false);
    view->countriesLabel = achievementLabel(ui::Rect(0, 0, frame.width(), 72), Gotham::gothamFontOfSize(65));
    view->addSubview(view->countriesLabel);
    auto caption = achievementLabel(ui::Rect(0, 72, frame.width(), 16), gfx::Font::systemFontOfSize(12));
    caption->setText(core::localized("USER_ACHIEVEMENT_PASSPORTS"));
    view->addSubview(caption);
    view->passportView = ui::View::create(ui::Rect((frame.width() - kGridWidth) / 2, 96, kGridWidth, kRowHeight));
    view->passportView->setClipsToBounds(false);
    view->addSubview(view->passportView);
    return view;
}

// Without a user the earlier grid and number stay. The number shown is the size of the passport
// list, null entries included.
void RLUserAchievementPassportView::updateUI() {
    if (!user_) return;
    passportImageViewHeight = setCountries(user_->passports);
    ui::Rect grid = passportView->frame();
    grid.size.height = passportImageViewHeight;
    passportView->setFrame(grid);
    countriesLabel->setFont(Gotham::gothamBookWithSize(65, false));
    countriesLabel->setText(core::format("%d", static_cast<int>(user_->passports.size())));
}

double RLUserAchievementPassportView::setCountries(const std::vector<std::shared_ptr<OstraPassportInfo>>& passports) {
    // The loop runs over a copy, because removing a stamp changes the list it would otherwise be
    // walking.
    for (const auto& stamp : std::vector<std::shared_ptr<ui::View>>(passportView->subviews()))
        stamp->removeFromSuperview();
    const int count = static_cast<int>(passports.size());
    // No passports give 1 row and 46 points, 7 give 2 rows, and 5 give 2 as well, the second with
    // n = 0 and nothing in it.
    const int rows = count / kPerRow + 1;
    for (int r = 0; r < rows; ++r) {
        const int n = std::min(kPerRow, count - kPerRow * r);
        for (int k = 0; k < n; ++k) {
            const auto& passport = passports[static_cast<size_t>(kPerRow * r + k)];
            // Stamps stand 46 apart around the axis at 109, half of the grid's 218. Five start at
            // 117 - 115 = 2 and end with x = 186, so their rings span 0 to 218; two stand at 71
            // and 117, with centres at 86 and 132.
            const double x = 117 - 23.0 * n + 46.0 * k;
            // Two points larger than the stamp on each side and added before it, so it shows as a
            // white border.
            auto ring = ui::View::create(ui::Rect(x - 2, kRowHeight * r, 34, 34));
            ring->setBackgroundColor(gfx::Color::white());
            Shadow::round(ring);
            auto stamp = ui::ImageView::create(ui::Rect(x, kRowHeight * r + 2, 30, 30));
            stamp->setContentMode(ui::ContentMode::ScaleAspectFill);
            Shadow::round(stamp);
            // A null entry keeps its place in the row, so the grid agrees with the number above
            // it, but gets neither name nor picture.
            if (passport) {
                stamp->accessibilityLabel = passport->name;
                if (passport->iconUrl)
                    ImageCache::setImageWithUrlFromImageCache(stamp, passport->iconUrl->absoluteString(), nullptr);
            }
            passportView->addSubview(ring);
            passportView->addSubview(stamp);
        }
    }
    return rows * kRowHeight;
}
