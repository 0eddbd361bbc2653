/*
 * Makes the small pieces that itinerary rows are put together from, and decides whether a stay has
 * a currency to show. Each view is created anew and returned without a parent, so the caller adds
 * it and owns it. Apart from these, startRemoval sends a DELETE through a screen.
 */
#include "app/itineraryscreen/JourneyParts.h"

#include "app/itineraryscreen/EditorParts.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Format.h"

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraSleepInfo.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace journey {

std::optional<std::string> shownCurrency(const OstraSleepInfo& sleep) {
    auto currency = sleep.currency();
    // The optional is tested before it is read. "<null>" is how Cocoa's NSNull describes itself,
    // so that text counts as no value.
    if (!currency || currency->empty() || *currency == "<null>") return std::nullopt;
    return currency;
}

std::shared_ptr<OstraComponentsView> priceLine(const std::string& currency, const std::string& price, double left,
                                               double top, double textDy) {
    auto line = OstraComponentsView::create();
    // Touches go past the line to the row under it.
    line->userInteractionEnabled = false;
    auto tag = std::make_shared<OstraAttrItem>();
    tag->image = ui::imageNamed("price_tag.png");
    tag->margin = {0, 3};
    line->appendItem(tag);
    auto code = std::make_shared<OstraAttrItem>();
    code->text = currency;
    code->color = kPriceGrey;
    code->font = Gotham::gothamBookWithSize(9, false);
    // Code and amount take the same textDy although their fonts differ in size (9 and 11), so the
    // caller moves both together against the tag.
    code->margin = {4, textDy};
    code->autoFitWidth = true;
    line->appendItem(code);
    auto amount = std::make_shared<OstraAttrItem>();
    amount->text = price;
    amount->color = kPriceGrey;
    amount->font = Gotham::gothamBookWithSize(11, false);
    amount->margin = {4, textDy};
    amount->autoFitWidth = true;
    line->appendItem(amount);
    // Rendered last, once tag, code and amount have been appended in their reading order.
    line->renderWithLeft(left, top, 20);
    return line;
}

std::shared_ptr<ui::Label> nameLabel(const gfx::Rect& frame, const std::string& text, double size) {
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->userInteractionEnabled = false;
    label->setFont(Gotham::defaultWithSize(size));
    label->textColor = kNameGrey;
    label->setText(text);
    return label;
}

std::shared_ptr<ui::View> filled(const gfx::Rect& frame, gfx::Color color) {
    auto view = ui::View::create(frame);
    view->setBackgroundColor(color);
    return view;
}

}  // namespace journey

namespace itineraryscreen {

void startRemoval(OstraViewControllerBase& screen, const std::string& path, int tag) {
    // The slash is put in here, so the path should not begin with one: "a/7" becomes the base
    // followed by "/a/7".
    auto request = screen.requestWithUrl(core::format("%@/%@", ostraAPIBase(), path));
    request->httpMethod = "DELETE";
    request->tag = tag;
    screen.showWVProgressHUD();
    screen.startAsyncRequest(request);
}

}  // namespace itineraryscreen
