#pragma once
// The point-of-interest row of a place's lists of points of interest: cover,
// name, one line of description, rating and review count (points of
// interest only), the recommended mark, and the signed-in user's been-here
// and want-to-go buttons. Registered by class name "RLPOITabListViewCell"
// (keys "controller" and "place") for the lists that dequeue it; 100 points high.
//
// The owning list hands itself over twice before the place: as the base's
// viewController, whose sort key (RLPhoneDestFilterProcotol) puts the
// distance before the been-here text when it is "distance", and as
// `controller` (key "controller"), a screen that shows the sign-in prompt
// when a signed-out user taps a mark. A failed mark changes nothing on the row.
//
// Main loop only. Make rows with create().
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class HXFloatRatingView;
class OstraPlace;

// " 1M", "250M", " 3KM" (米 and 公里 in the Chinese interface): the ceiling
// of the metres below 1 km, else of the kilometres, at least two positions
// wide.
std::string RLPOIDistanceString(double km);

class RLPOITabListViewCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPOITabListViewCell";
    static constexpr double kHeight = 100;
    static constexpr size_t kDescriptionLength = 60;

    using RLTableViewCell::RLTableViewCell;
    static std::shared_ptr<RLPOITabListViewCell> create(const std::string& reuseIdentifier = kClassName);
    std::string className() const override { return kClassName; }
    // The class by name, with its key "place" (once per process).
    static void registerClass();

    // Keeps the place, then updateUI.
    void setPlace(const std::shared_ptr<OstraPlace>& place);
    const std::shared_ptr<OstraPlace>& place() const { return place_; }
    void updateUI() override;
    void configBeenLabel();
    // The first "\n" becomes one space; later ones stay.
    static std::string removeNewLine(const std::string& text);
    // The description line: the recommendation, else the first review's
    // text, else the description cut to 60 characters (a character is never
    // split) with its first line break a space, else "".
    static std::string descriptionOf(const OstraPlace& place);
    // The been-here count: Chinese below 100000 as is, else in 万; other
    // languages below 10000 as is, else in k (whole thousands).
    static std::string visitedCountText(int count, bool chinese);

    void onWish();
    void onBeen();

    std::shared_ptr<ui::ImageView> imgCover;
    std::shared_ptr<ui::Label> lblTitle;
    std::shared_ptr<ui::Label> lblDescription;
    std::shared_ptr<ui::Button> btnBeen;
    std::shared_ptr<ui::Button> btnWish;
    std::shared_ptr<HXFloatRatingView> ratingView;
    std::shared_ptr<ui::Label> ratingCount;
    std::shared_ptr<ui::ImageView> imgMark;
    // The owning list.
    std::weak_ptr<ui::ViewController> controller;

private:
    void build();
    // The list's sort key; "" outside a sorting list.
    std::string listSortKey() const;
    void askForSignIn();
    std::shared_ptr<OstraPlace> place_;
};
