#pragma once
// One count of a trip's points of interest by kind: an icon, the count and
// the kind's name (singular for 0 or 1, plural from 2), 123 x 27 on white.
// Two or three lines of them make the header of the trip page and the
// overview row of the trip editor. Touches pass through.
//
// In the Chinese interface the count and the name sit side by side; in
// others the count sits above the name. Main loop only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
}
class OstraComponentsView;

// The kinds the trip pages count, by their category numbers.
enum class RLTripPOIKind : int {
    Restaurant = 5,
    Shop = 6,
    Hotel = 10,
    Attraction = 11,
    Flight = 9999,
};

class RLTripViewPOILabel : public ui::View {
public:
    static constexpr double kWidth = 123;
    static constexpr double kHeight = 27;

    explicit RLTripViewPOILabel(const ui::Rect& frame);
    // Built and prepared at `frame`'s origin.
    static std::shared_ptr<RLTripViewPOILabel> create(const ui::Rect& frame = {});
    std::string className() const override { return "RLTripViewPOILabel"; }

    // Touches off, 123 x 27 at the same origin, white, the icon and the row.
    void prepare();
    // The kind's icon and the count with its name. A kind outside the five
    // shows the count alone.
    void setPOICount(int count, int type);

    // The icon's and the name's keys of a kind (empty for an unknown kind).
    static std::string iconName(int type);
    static std::string nameKey(int count, int type);

    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<OstraComponentsView>& row() const { return l_; }

private:
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<OstraComponentsView> l_;
};
