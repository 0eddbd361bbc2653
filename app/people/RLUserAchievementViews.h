#pragma once
// The four parts of the achievement page (name, map, stats, passports) and
// its stat tile. Each part keeps the user and the whole achievement answer
// (`data`, null while there is none) and draws them in updateUI.
//
// Pins: the map reads "map_pin_points" -> "wish" then "been" as
// [latitude, longitude] pairs on a world map in equirectangular projection
// that fills the view; a pair that is not two numbers is skipped, and every
// updateUI clears the pins it placed before (a cached answer followed by a
// fresh one leaves one set).
//
// Tiles: the stats view hands type i to its subview at position i (any
// subview counts, so the order of the subviews gives the tiles their
// meaning): 0 title, 1 level (its detail line the level's name), 2 points,
// 3 mileage, 4 countries, 5 cities, 6 wishes, 7 to 10 how often the user's
// content was liked, bookmarked, downloaded and shared. Missing, null,
// "<null>" and wrongly typed values give an empty tile.
//
// Passports: a grid of 46-point rows, five stamps a row, each row centred
// on the same axis; a full last row leaves one empty row.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class OstraPassportInfo;
class OstraUserInfo;

class RLUserAchievementViewProtocal {
public:
    virtual ~RLUserAchievementViewProtocal() = default;
    virtual void updateUI() = 0;
    virtual std::shared_ptr<OstraUserInfo> user() const = 0;
    virtual void setUser(std::shared_ptr<OstraUserInfo> user) = 0;
    virtual const Json& data() const = 0;
    virtual void setData(const Json& data) = 0;
};

// What the four parts share: the user and the answer they draw.
class RLUserAchievementPartView : public ui::View, public RLUserAchievementViewProtocal {
public:
    using ui::View::View;
    std::shared_ptr<OstraUserInfo> user() const override { return user_; }
    void setUser(std::shared_ptr<OstraUserInfo> user) override { user_ = std::move(user); }
    const Json& data() const override { return data_; }
    void setData(const Json& data) override { data_ = data; }

protected:
    std::shared_ptr<OstraUserInfo> user_;
    Json data_;
};

class RLUserAchievementNameView : public RLUserAchievementPartView {
public:
    static constexpr const char* kClassName = "RLUserAchievementNameView";
    using RLUserAchievementPartView::RLUserAchievementPartView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAchievementNameView> create(const ui::Rect& frame);
    std::shared_ptr<ui::Label> nameLabel, firstDateLabel;
    // The name; "USER_ACHIEVEMENT_FIRST_TRIP" and the date of "first_trip"
    // ("yyyy.MM.dd"), no text without one.
    void updateUI() override;
};

class RLUserAchievementMapView : public RLUserAchievementPartView {
public:
    static constexpr const char* kClassName = "RLUserAchievementMapView";
    using RLUserAchievementPartView::RLUserAchievementPartView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAchievementMapView> create(const ui::Rect& frame);
    std::shared_ptr<ui::ImageView> mapImageView;
    // The pins now placed, wish pins first.
    std::vector<std::shared_ptr<ui::ImageView>> pins;
    void updateUI() override;
    // Places the pins of one kind ("wish" or "been").
    void updateUIPin(const std::string& kind);
    // The origin of a pin image of `size` for a place, in a map of `map` size.
    static ui::Point pinOrigin(double latitude, double longitude, const ui::Size& map, const ui::Size& pin);
};

class RLUserAchievementStatView : public ui::View {
public:
    static constexpr const char* kClassName = "RLUserAchievementStatView";
    using ui::View::View;
    std::string className() const override { return kClassName; }
    // `caption`: the tile's fixed caption (a localised key, or none).
    static std::shared_ptr<RLUserAchievementStatView> create(const ui::Rect& frame, const char* caption);
    // "content" (an attributed text), "detail", "prompt" (texts) and "url";
    // a missing one clears its label.
    struct Data {
        std::optional<gfx::AttributedText> content;
        std::optional<std::string> detail, prompt, url;
    };
    Data data;
    std::shared_ptr<ui::Label> captionLabel, contentLabel, detailLabel, promptLabel;
    std::optional<core::Url> promptURL;
    void updateUI();
    void layoutSubviews() override;
    // The height the tile needs to show its content whole at its width.
    double fittingHeight() const;
};

class RLUserAchievementStatsView : public RLUserAchievementPartView {
public:
    static constexpr const char* kClassName = "RLUserAchievementStatsView";
    static constexpr int kTileCount = 11;
    using RLUserAchievementPartView::RLUserAchievementPartView;
    std::string className() const override { return kClassName; }
    // The eleven tiles laid out as the page shows them.
    static std::shared_ptr<RLUserAchievementStatsView> create(double width);
    std::shared_ptr<RLUserAchievementStatView> tileOfType(int type) const;
    // Fills the tiles, then lets a row grow to its tallest tile's content
    // (names under a count wrap onto more lines): the view's height follows.
    void updateUI() override;
    // By tile type, from the answer (`user` gives the mileage text).
    static std::optional<gfx::AttributedText> contentStringFromData(const Json& data, int type,
                                                                    const OstraUserInfo* user);
    static std::optional<std::string> detailStringFromData(const Json& data, int type);
    static std::optional<std::string> promptStringFromData(const Json& data, int type);
    static std::optional<std::string> urlFromData(const Json& data, int type);

private:
    std::vector<ui::Rect> plannedFrames_;  // the tiles' frames before their content
    double plannedHeight_ = 0;
};

class RLUserAchievementPassportView : public RLUserAchievementPartView {
public:
    static constexpr const char* kClassName = "RLUserAchievementPassportView";
    static constexpr double kRowHeight = 46;
    static constexpr int kPerRow = 5;
    static constexpr double kGridWidth = 218;
    using RLUserAchievementPartView::RLUserAchievementPartView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAchievementPassportView> create(const ui::Rect& frame);
    std::shared_ptr<ui::Label> countriesLabel;
    std::shared_ptr<ui::View> passportView;
    // The grid's height (the layout constant of the stamp area).
    double passportImageViewHeight = kRowHeight;
    void updateUI() override;
    // Rebuilds the grid; answers its height.
    double setCountries(const std::vector<std::shared_ptr<OstraPassportInfo>>& passports);
};
