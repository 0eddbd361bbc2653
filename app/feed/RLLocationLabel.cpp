/*
 * Each show method rebuilds one row of items in label_: startRow empties it, items are appended,
 * renderWithLeft lays them out, and fitToRow sizes the pill from the result. displayPOI only picks
 * between the two showPOI forms. The price form also keeps room at the right end of the row and
 * lays two separate labels over it, which can be placed only once the pill has its final width.
 * The show methods use label_ unchecked, so prepare must have run first; create takes care of
 * that.
 */
#include "app/feed/RLLocationLabel.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraPOI.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"

namespace {

const gfx::Color kNameColor = gfx::RGB(74, 189, 204);
const gfx::Color kPriceColor = gfx::RGB(153, 153, 153);

std::shared_ptr<OstraAttrItem> imageItem(ui::ImagePtr image, gfx::Point margin) {
    auto item = std::make_shared<OstraAttrItem>();
    item->image = std::move(image);
    item->margin = margin;
    return item;
}

std::shared_ptr<OstraAttrItem> textItem(std::string text, gfx::Point margin) {
    auto item = std::make_shared<OstraAttrItem>();
    item->text = std::move(text);
    item->margin = margin;
    item->font = Gotham::defaultWithSize(12);
    item->color = kNameColor;
    item->autoFitWidth = true;
    return item;
}

// Measures with the same font call as makeLabel below, so a column sized from this width fits the
// text drawn in it.
double widthOf(const std::string& text, double size) {
    return gfx::TextMeasurer::current().lineWidth(text, *Gotham::gothamBookWithSize(size, false));
}

}  // namespace

RLLocationLabel::RLLocationLabel(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<RLLocationLabel> RLLocationLabel::create(const ui::Rect& frame) {
    auto label = std::make_shared<RLLocationLabel>(frame);
    // prepare asks for a shared pointer to this object, which does not exist yet inside the
    // constructor, so it runs once make_shared has returned.
    label->prepare();
    return label;
}

void RLLocationLabel::prepare() {
    label_ = OstraComponentsView::create();
    addSubview(label_);
    setBackgroundColor(gfx::RGB(242, 242, 242));
    Shadow::round(sharedAs<ui::View>(), 11);
}

void RLLocationLabel::startRow(double maxWidth) {
    // The loop walks its own copy of the list, because removing views while walking the live one
    // would disturb the iteration.
    for (auto subviews = this->subviews(); const auto& view : subviews)
        if (view != label_) view->removeFromSuperview();
    currencyLabel_.reset();
    feeLabel_.reset();
    // The 10 taken off here is added back by fitToRow: a maxWidth of 200 allows a row of 190, and
    // a full row gives a pill of 200.
    label_->setMaxWidth(maxWidth - 10);
    label_->clearItems();
}

void RLLocationLabel::appendPOI(const std::shared_ptr<OstraPOI>& poi) {
    auto icon = poi->smallIconImage();
    // The image item is appended even when the point has no icon, with a null image, so the name
    // is the second item in either case.
    label_->appendItem(imageItem(icon ? NoCache::imageNamedWithoutCache(*icon) : nullptr, {10, 3}));
    label_->appendItem(textItem(poi->name, {3, 0}));
}

// Must follow renderWithLeft, because it reads the row's labels and frame as rendered. A row 120
// wide gives a pill 130 wide.
void RLLocationLabel::fitToRow(double height) {
    // The pill is one line of the width it is given: a long place name or
    // address ends in an ellipsis there.
    for (const auto& view : label_->subviews())
        if (auto text = std::dynamic_pointer_cast<ui::Label>(view)) text->fit = ui::LabelFit::MayShortenContent;
    // Set directly: the row is not laid out again.
    ui::View::setFrame({frame().origin.x, frame().origin.y, label_->frame().size.width + 10, height});
}

void RLLocationLabel::displayPOI(const std::shared_ptr<OstraPOI>& poi, double maxWidth) {
    // A null point leaves the pill as it was. showPOI differs here: given null, it empties the row
    // and returns before the pill is resized.
    if (!poi) return;
    if (poi->shouldShowFee())
        showPOI(poi, poi->fee.value_or(""), poi->currency.value_or(""), maxWidth);
    else
        showPOI(poi, maxWidth);
}

void RLLocationLabel::showPOI(const std::shared_ptr<OstraPOI>& poi, double maxWidth) {
    startRow(maxWidth);
    if (!poi) return;
    appendPOI(poi);
    label_->renderWithLeft(0, 0, kHeight);
    fitToRow(label_->frame().size.height);
}

void RLLocationLabel::showPOI(const std::shared_ptr<OstraPOI>& poi, const std::string& price,
                              const std::string& currency, double maxWidth) {
    startRow(maxWidth);
    if (!poi) return;
    // The currency is measured at size 8 and the price at size 10, the sizes their labels use;
    // widths of 14 and 22 give a column of 22.
    const double column = std::max(widthOf(currency, 8), widthOf(price, 10));
    appendPOI(poi);
    label_->appendItem(imageItem(NoCache::imageNamedWithoutCache("waypoint_price_tag.png"), {5, 2.5}));
    // This item has neither text nor image. Its margin alone keeps part of the row free for the
    // labels: 25 for a column of 22.
    auto room = std::make_shared<OstraAttrItem>();
    room->margin = {column + 3, 0};
    label_->appendItem(room);
    label_->renderWithLeft(0, 0, kHeight);
    // The fixed height has to hold both labels; the lower one starts at 9, is 12 high and so ends
    // at 21 of 22.
    fitToRow(kHeight);

    // With a pill 130 wide and a column of 22, x is 130 - 10 - 22 + 2.5 = 100.5, so the column
    // ends 7.5 before the right edge.
    const double x = frame().size.width - 10 - column + 2.5;
    auto makeLabel = [&](const std::optional<std::string>& text, double y, double h, double size) {
        auto label = ui::Label::create({x, y, column, h});
        label->setBackgroundColor(gfx::Color::clear());
        label->textColor = kPriceColor;
        label->setFont(Gotham::gothamBookWithSize(size, false));
        label->setText(text.value_or(""));
        addSubview(label);
        return label;
    };
    // These labels are subviews of the pill and not items of the row, so the next startRow takes
    // them away with the other extra views.
    currencyLabel_ = makeLabel(poi->currency, 2, 10, 8);
    feeLabel_ = makeLabel(poi->fee, 9, 12, 10);
}

void RLLocationLabel::showAddress(const std::string& address, double maxWidth) {
    startRow(maxWidth);
    label_->appendItem(imageItem(NoCache::imageNamedWithoutCache("location_pin.png"), {7, 3}));
    label_->appendItem(textItem(address, {0, 0}));
    label_->renderWithLeft(0, 0, kHeight);
    fitToRow(label_->frame().size.height);
}

void RLLocationLabel::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    // The frame may be set before prepare has made the row.
    if (!label_) return;
    const auto row = label_->frame();
    label_->setFrame({row.origin.x, row.origin.y, frame.size.width - 10, row.size.height});
}
