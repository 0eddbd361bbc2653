#pragma once
// A grey pill with a place: a point of interest's category icon and name
// (optionally its price and currency in a small right-aligned column), or a
// pin and an address; never wider than the width it is given, and sized to
// its content (22 high). Used by the trip page's and the editors' rows.
// Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Label;
}
class OstraComponentsView;
class OstraPOI;

class RLLocationLabel : public ui::View {
public:
    static constexpr double kHeight = 22;

    explicit RLLocationLabel(const ui::Rect& frame = {});
    // Built (prepare) at `frame`'s origin.
    static std::shared_ptr<RLLocationLabel> create(const ui::Rect& frame = {});
    std::string className() const override { return "RLLocationLabel"; }

    // The row, the pill's colour (242, 242, 242) and its corner radius 11.
    void prepare();
    // showPOI with its fee and currency when the point shows its fee, else
    // without.
    void displayPOI(const std::shared_ptr<OstraPOI>& poi, double maxWidth);
    // Icon and name; the pill is the row's width + 10.
    void showPOI(const std::shared_ptr<OstraPOI>& poi, double maxWidth);
    // Icon, name, price tag and a column as wide as the wider of the two
    // texts; the point's own fee and currency fill it (the texts given only
    // size it).
    void showPOI(const std::shared_ptr<OstraPOI>& poi, const std::string& price, const std::string& currency,
                 double maxWidth);
    // Pin and address.
    void showAddress(const std::string& address, double maxWidth);
    // The row follows the new width (10 less), keeping its origin and height.
    void setFrame(const ui::Rect& frame) override;

    const std::shared_ptr<OstraComponentsView>& row() const { return label_; }
    // The price column's labels, or nullptr.
    const std::shared_ptr<ui::Label>& currencyLabel() const { return currencyLabel_; }
    const std::shared_ptr<ui::Label>& feeLabel() const { return feeLabel_; }

private:
    // Every subview but the row goes; the row's width and items are reset.
    void startRow(double maxWidth);
    void appendPOI(const std::shared_ptr<OstraPOI>& poi);
    // The pill's size from the rendered row.
    void fitToRow(double height);

    std::shared_ptr<OstraComponentsView> label_;
    std::shared_ptr<ui::Label> currencyLabel_, feeLabel_;
};
