#pragma once
// One line of a trip's places: up to four round country flags, then the
// cities joined by " • " in grey; a line too long for its 268 points ends
// in the "omission" picture. Touches pass through. Its subviews are made
// afresh on every setCountries. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Label;
}
class OstraPlace;

class RLTripViewPlaceLabel : public ui::View {
public:
    static constexpr double kLineWidth = 268;
    static constexpr double kHeight = 27;
    static constexpr size_t kMaxFlags = 4;

    explicit RLTripViewPlaceLabel(const ui::Rect& frame);
    static std::shared_ptr<RLTripViewPlaceLabel> create(const ui::Rect& frame = {});
    std::string className() const override { return "RLTripViewPlaceLabel"; }

    // Flags of the first four countries (their iconUrl through the app's
    // image loader), then the joined cities from x = 32 x flags + 5. No
    // city: the flags alone.
    void setCountries(const std::vector<std::shared_ptr<OstraPlace>>& countries,
                      const std::vector<std::string>& cities);

    // The cities' label (nullptr without cities) and the omission picture
    // (nullptr when the line fits).
    const std::shared_ptr<ui::Label>& citiesLabel() const { return citiesLabel_; }
    const std::shared_ptr<ui::View>& omission() const { return omission_; }

private:
    std::shared_ptr<ui::Label> citiesLabel_;
    std::shared_ptr<ui::View> omission_;
};
