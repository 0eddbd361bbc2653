#pragma once
// The one-line price field with its currency: the price is typed on the
// decimal keyboard and kept as typed; the currency is chosen on a wheel of
// the lines of the bundle's "currencies.data" (one currency a line, its code
// before the first ","; a line without "," is its own code; an empty last
// line is an empty row). A row shows its code and the currency's name in the
// interface's language (Currencies::rowTitle). Opening the keyboard lifts
// the delegate's view when this view sits at 150 points or lower, as far as
// the keyboard needs to leave the field in view (kKeyboardGap above it) but
// never past the window's top; a tap elsewhere on that view reaches what it
// lands on and then ends the price: the view goes back and the delegate is
// told. A table that is missing or not UTF-8 gives an empty
// wheel. Main loop only; the delegate is not kept.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class TapWatcher;

namespace ui {
class Button;
class Label;
class ViewController;
}  // namespace ui

class OstraPriceInputViewDelegate {
public:
    virtual ~OstraPriceInputViewDelegate() = default;
    virtual void priceViewDidSetPrice(float price, const std::string& unit) = 0;
    // The view the price view covers with its overlays and lifts.
    virtual std::shared_ptr<ui::View> priceInputHostView() = 0;
};

class OstraPriceInputView : public ui::View,
                            public ui::TextFieldDelegate,
                            public ui::PickerViewDataSource,
                            public ui::PickerViewDelegate {
public:
    static constexpr double kWheelHeight = 150;
    static constexpr double kFadeSeconds = 0.25;
    static constexpr double kKeyboardGap = 8;

    explicit OstraPriceInputView(const ui::Rect& frame);
    // Built and the table read.
    static std::shared_ptr<OstraPriceInputView> create(const ui::Rect& frame);
    std::string className() const override { return "OstraPriceInputView"; }

    // The lines of "currencies.data" (none when it cannot be read).
    static std::vector<std::string> readCurrencies();

    // Not 0: "%.2f" into the field; 0 leaves it (an empty field shows "0.0").
    void setCount(double count);
    void setUnit(const std::string& unit);
    std::string price() const;
    std::string unit() const;
    // The first line that begins with the code and ","; 0 when none does.
    int indexForCurrency(const std::string& code) const;
    void changeUnit();
    void unitDone();
    void priceDone();

    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::optional<double> rowHeightForComponent(ui::PickerView&, int) override { return 44.0; }
    std::optional<std::string> titleForRow(ui::PickerView& picker, int row, int component) override;
    void didSelectRow(ui::PickerView& picker, int row, int component) override;

    std::weak_ptr<OstraPriceInputViewDelegate> delegate;
    std::shared_ptr<ui::TextField> countLabel;
    std::shared_ptr<ui::Label> unitLabel;
    std::vector<std::string> currencies;
    // The wheel while it is open.
    std::shared_ptr<ui::PickerView> wheel() const { return wheel_; }

private:
    void prepare();
    float priceValue() const;
    // Stops ending the price on a tap elsewhere.
    void stopWatchingTaps();
    std::shared_ptr<ui::Button> wheelCover_;
    // While the price is typed: the watcher of taps on the delegate's view.
    std::shared_ptr<TapWatcher> tapWatcher_;
    std::weak_ptr<ui::View> watchedHost_;
    std::shared_ptr<ui::PickerView> wheel_;
};
