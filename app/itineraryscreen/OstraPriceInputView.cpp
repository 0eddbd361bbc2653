/*
 * Builds the price field and its currency wheel from fixed frames and turns taps on them into
 * edits. The delegate's host view carries both the keyboard lift and the cover that holds the
 * wheel, so without a living delegate neither appears. Typing ends through priceDone and a
 * currency choice through unitDone; both report the price and the unit together. The currency
 * lines are read once, when the view is made, and a wheel row is an index into them.
 */
#include "app/itineraryscreen/OstraPriceInputView.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/itineraryscreen/Currencies.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "app/widgets/TapWatcher.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Window.h"

namespace {

// An image that is not found gives a view of no size at the same place, so the rest of the field
// is still built.
std::shared_ptr<ui::ImageView> priceInputImage(const char* name, double x, double y) {
    auto image = ui::imageNamed(name);
    auto view = ui::ImageView::create({x, y, image ? image->width() : 0, image ? image->height() : 0});
    view->setImage(image);
    return view;
}

}  // namespace

OstraPriceInputView::OstraPriceInputView(const ui::Rect& frame) : ui::View(frame) {}

// prepare hands out shared_from_this as the button's target and the field's delegate, so it can
// run only once make_shared has given the view an owner, not in the constructor.
std::shared_ptr<OstraPriceInputView> OstraPriceInputView::create(const ui::Rect& frame) {
    auto view = std::make_shared<OstraPriceInputView>(frame);
    view->prepare();
    return view;
}

std::vector<std::string> OstraPriceInputView::readCurrencies() {
    auto path = core::Bundle::pathForResource("currencies", "data");
    auto text = path ? core::readText(*path) : std::nullopt;
    if (!text || !core::isValidUtf8(*text)) {
        core::logWarning("OstraPriceInputView", "currencies.data is missing or not UTF-8");
        return {};
    }
    return core::split(*text, "\n");
}

void OstraPriceInputView::prepare() {
    setBackgroundColor(gfx::Color::white());
    addSubview(priceInputImage("input_box.png", 0, 0));
    addSubview(priceInputImage("price_icon.png", 9, 10));
    addSubview(priceInputImage("downarrow.png", 270, 19));
    const double scale = ui::Screen::mainScreen().scale();
    // Half a point is one pixel at scale 2; at scale 1 one pixel takes a whole point.
    addSubview(journey::filled({197, 8.5, scale >= 2 ? 0.5 : 1, 24}, journey::kRuleGrey));
    countLabel = ui::TextField::create({51, 12, 140, 20});
    countLabel->setBackgroundColor(gfx::Color::clear());
    countLabel->setFont(Gotham::gothamBookWithSize(16, false));
    countLabel->textColor = journey::kNameGrey;
    countLabel->keyboardType = ui::KeyboardType::DecimalPad;
    countLabel->placeholder = "0.0";
    countLabel->accessibilityLabel = "price";
    addSubview(countLabel);
    unitLabel = ui::Label::create({180, 12, 100, 20});
    unitLabel->setBackgroundColor(gfx::Color::clear());
    unitLabel->setFont(Gotham::gothamBookWithSize(16, false));
    unitLabel->textColor = journey::kNameGrey;
    unitLabel->textAlignment = gfx::TextAlignment::Center;
    addSubview(unitLabel);
    // The button lies on the label's frame and begins at x 180, while the price field ends at 191.
    // Being added later, it takes the taps in the strip they share.
    auto button = ui::Button::create(unitLabel->frame());
    button->accessibilityLabel = "currency";
    auto me = std::static_pointer_cast<OstraPriceInputView>(shared_from_this());
    button->addTarget(me, &OstraPriceInputView::changeUnit, ui::ControlEventTouchUpInside);
    addSubview(button);
    countLabel->setDelegate(me);
    currencies = readCurrencies();
}

void OstraPriceInputView::setCount(double count) {
    if (count != 0) countLabel->setText(core::format("%.2f", count));
}

void OstraPriceInputView::setUnit(const std::string& unit) { unitLabel->setText(unit); }

std::string OstraPriceInputView::price() const { return countLabel->text(); }

std::string OstraPriceInputView::unit() const { return unitLabel->text(); }

// Parsed from the text at each report, so the field stays the only store of the price; narrowed to
// float because the delegate takes one.
float OstraPriceInputView::priceValue() const { return static_cast<float>(core::doubleValue(price())); }

int OstraPriceInputView::indexForCurrency(const std::string& code) const {
    // The comma is part of the test, so "US" never takes the line of "USD".
    const std::string prefix = code + ",";
    // A line shorter than the prefix compares unequal, so an empty last line is passed over
    // without a length check.
    for (size_t i = 0; i < currencies.size(); ++i)
        if (currencies[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return 0;
}

// The wheel sits inside a cover as large as the host: a tap beside the wheel lands on the cover
// and ends the choice, and removing the cover takes the wheel along.
void OstraPriceInputView::changeUnit() {
    auto owner = delegate.lock();
    auto host = owner ? owner->priceInputHostView() : nullptr;
    if (!host) return;
    auto me = std::static_pointer_cast<OstraPriceInputView>(shared_from_this());
    wheel_ = ui::PickerView::create({0, 0, host->bounds().width(), kWheelHeight});
    wheel_->setDelegate(me);
    wheel_->setDataSource(me);
    wheel_->showsSelectionIndicator = true;
    wheel_->setBackgroundColor(gfx::Color::clear());
    wheel_->reloadAllComponents();
    // Comes after the data source and the reload, so that the row of the current unit exists when
    // it is selected.
    wheel_->selectRow(indexForCurrency(unit()), 0, false);
    host->endEditing(true);
    wheelCover_ = ui::Button::create({0, 0, host->bounds().width(), host->bounds().height()});
    wheelCover_->accessibilityLabel = "currency cover";
    wheelCover_->addTarget(me, &OstraPriceInputView::unitDone, ui::ControlEventTouchUpInside);
    const auto f = wheel_->frame();
    // On a host 460 points high the wheel's top lands at 460 - 150 = 310.
    wheel_->setFrame({f.origin.x, host->bounds().height() - kWheelHeight, f.size.width, kWheelHeight});
    wheelCover_->addSubview(wheel_);
    host->addSubview(wheelCover_);
    wheel_->setAlpha(0);
    // The block holds the wheel itself, since unitDone may reset the member while the fade still
    // runs.
    auto wheel = wheel_;
    ui::View::animate(kFadeSeconds, [wheel] { wheel->setAlpha(1); });
}

void OstraPriceInputView::unitDone() {
    auto owner = delegate.lock();
    if (!owner) return;
    // The members are cleared before the fade, so wheel() is null at once, while the copy keeps
    // the cover alive until it is removed. A second tap during the fade starts no second one.
    auto cover = wheelCover_;
    wheelCover_.reset();
    wheel_.reset();
    if (cover)
        ui::View::animate(kFadeSeconds, [cover] { cover->setAlpha(0); }, [cover](bool) { cover->removeFromSuperview(); });
    owner->priceViewDidSetPrice(priceValue(), unit());
}

// Every path returns true: the keyboard opens in any case, and only the lift and the tap watcher
// depend on the host and the 150 point limit.
bool OstraPriceInputView::textFieldShouldBeginEditing(ui::TextField&) {
    auto owner = delegate.lock();
    auto host = owner ? owner->priceInputHostView() : nullptr;
    const double top = frame().origin.y;
    if (!host || top < 150) return true;
    // A tap anywhere else on the screen ends the price once it has been
    // answered: the currency, a date or the hotel take their taps as ever.
    stopWatchingTaps();
    // Weak, because this view owns the watcher through tapWatcher_ and a strong hold in its block
    // would keep both alive for good.
    std::weak_ptr<OstraPriceInputView> weak = std::static_pointer_cast<OstraPriceInputView>(shared_from_this());
    auto watcher = TapWatcher::create([weak](const std::shared_ptr<ui::View>& touched) {
        auto self = weak.lock();
        if (!self || !self->tapWatcher_) return;
        // Walks up from the touched view, so a touch on anything inside the field also leaves the
        // price open.
        for (auto v = touched; v; v = v->superview())
            if (v == self->countLabel) return;
        self->priceDone();
    });
    host->addGestureRecognizer(watcher);
    tapWatcher_ = watcher;
    watchedHost_ = host;
    // Up as far as the keyboard needs to leave the field in view, never more
    // than the field's top less 100, nor so far that the screen's top (the
    // hotel above the field) leaves the window.
    const double keyboardTop = ui::Screen::mainScreen().bounds().height() - ui::Keyboard::shared().height();
    const double fieldBottom = convertRectToView(bounds(), nullptr).maxY();
    const double hostTop = host->convertRectToView(host->bounds(), nullptr).minY();
    // With a screen of 568 and a keyboard of 216 the keyboard's top is 352. A field bottom at 400
    // needs 400 + 8 - 352 = 56; for a top of 200 and a hostTop of 64 the limit is 64, so the lift
    // is 56. A bottom at 420 would need 76 and gets 64. The inner max keeps the upper bound from
    // going below 0, which std::clamp requires.
    const double lift = std::clamp(fieldBottom + kKeyboardGap - keyboardTop, 0.0, std::max(0.0, std::min(top - 100, hostTop)));
    ui::View::animate(kFadeSeconds, [host, lift] { host->setTransform(gfx::AffineTransform::translation(0, -lift)); });
    return true;
}

// Does nothing when no watch is running and copes with a host that is gone, so it can be called
// before a new watch as well as at the end of one.
void OstraPriceInputView::stopWatchingTaps() {
    if (auto host = watchedHost_.lock(); host && tapWatcher_) host->removeGestureRecognizer(tapWatcher_);
    tapWatcher_.reset();
    watchedHost_.reset();
}

void OstraPriceInputView::priceDone() {
    // Comes first, so that a further touch cannot end the same price twice.
    stopWatchingTaps();
    auto owner = delegate.lock();
    auto host = owner ? owner->priceInputHostView() : nullptr;
    if (!owner || !host) return;
    host->endEditing(true);
    ui::View::animate(kFadeSeconds, [host] { host->setTransform(gfx::AffineTransform::identity()); });
    owner->priceViewDidSetPrice(priceValue(), unit());
}

int OstraPriceInputView::numberOfRowsInComponent(ui::PickerView&, int) { return static_cast<int>(currencies.size()); }

std::optional<std::string> OstraPriceInputView::titleForRow(ui::PickerView&, int row, int) {
    if (row < 0 || static_cast<size_t>(row) >= currencies.size()) return std::nullopt;
    return Currencies::rowTitle(currencies[static_cast<size_t>(row)]);
}

// Changes only the label; the delegate hears of the new unit when unitDone closes the wheel.
void OstraPriceInputView::didSelectRow(ui::PickerView&, int row, int) {
    if (row < 0 || static_cast<size_t>(row) >= currencies.size()) return;
    const std::string& line = currencies[static_cast<size_t>(row)];
    // Without a comma find gives npos and substr takes the whole line, which is then its own code.
    setUnit(line.substr(0, line.find(',')));
}
