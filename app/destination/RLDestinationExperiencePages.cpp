/*
 * Shows a web page about a place, and a plain text page about a point of interest. The web page
 * turns its place into an address when its view loads, so the place or position has to arrive
 * before that. A bare position is wrapped in a nameless place, which leaves pageURL a single
 * object to read. The text page builds its view in loadView, and updateUI copies the title and
 * description from `poi` into it. Creating either page also registers its class and the keys it
 * accepts.
 */
#include "app/destination/RLDestinationExperiencePages.h"

#include "app/destination/RLDestinationList.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/net/OstraAPIBase.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

// ---- The experience page ----

std::shared_ptr<RLPhoneDestinationExperienceViewController> RLPhoneDestinationExperienceViewController::create() {
    registerClass();
    return initWithNibName<RLPhoneDestinationExperienceViewController>(RLWebViewController::kNibName);
}

void RLPhoneDestinationExperienceViewController::registerClass() {
    // The base goes first because the registration below names it as the parent class.
    RLWebViewController::registerClass();
    using Self = RLPhoneDestinationExperienceViewController;
    // Again every time: a test may have put a stand-in under the name.
    ui::ClassRegistry::shared().unregisterClass(kClassName);
    // Both keys end up writing `place`, so whichever value is delivered last decides the page.
    ui::ClassRegistry::shared()
        .registerClass<Self, RLWebViewController>(kClassName, [] { return create(); })
        .receive<std::shared_ptr<OstraPlace>>("place", [](Self& self, std::shared_ptr<OstraPlace> p) { self.setPlace(p); })
        .receive<geo::Coordinate>("coord", [](Self& self, geo::Coordinate c) { self.setCoord(c); });
    ui::Storyboard::define(storyboardName())->registerSceneClass(kClassName, kClassName);
}

// Replaces a place that was set earlier, whereas setPlace leaves `coord` as it was.
void RLPhoneDestinationExperienceViewController::setCoord(geo::Coordinate value) {
    coord = value;
    auto bare = std::make_shared<OstraPlace>();
    bare->coord = value;
    // The empty name is what sends pageURL to the products near the position.
    bare->name = "";
    place = bare;
}

std::string RLPhoneDestinationExperienceViewController::pageURL() const {
    if (!place) return "";
    if (!place->name.empty()) {
        // A named place whose identifier is missing or would need escaping has no path, and falls
        // through to the address made from its position.
        auto path = RLDestinationList::placePath(*place);
        if (path) {
            // "destination/place/<type>/<id>/" -> "m/destination/<type>/<id>/experience/".
            const std::string rest = path->substr(std::string("destination/place/").size());
            return core::format("%@/m/destination/%@experience/", ostraWebBase(), rest);
        }
    }
    return core::format("%@/m/nearby/products?lat=%f&lng=%f", ostraWebBase(), place->coord.latitude,
                        place->coord.longitude);
}

void RLPhoneDestinationExperienceViewController::viewDidLoad() {
    // The base loads the address it holds.
    const std::string address = pageURL();
    // Must come before the base's viewDidLoad, which starts the load. Without a place the address
    // is empty and none is set.
    if (!address.empty()) (void)setUrl(address);
    RLWebViewController::viewDidLoad();
    // Checked only after the base has run, since the web view belongs to it.
    if (webView) {
        webView->setBackgroundColor(gfx::Color::clear());
        webView->opaque = false;
    }
}

void RLPhoneDestinationExperienceViewController::webViewDidFinishLoad(ui::WebView& page) {
    RLWebViewController::webViewDidFinishLoad(page);
    // Undoes the clear, non-opaque state from viewDidLoad, and runs again after each finished
    // load.
    page.setBackgroundColor(gfx::RGB(251, 247, 237));
    page.opaque = true;
}

void RLPhoneDestinationExperienceViewController::scrollViewSrollToTop() {
    if (webView) webView->scrollView()->setContentOffset(ui::Point(0, 0), true);
}

// ---- The description page ----

std::shared_ptr<RLDestinationPOIDescriptionViewController> RLDestinationPOIDescriptionViewController::create() {
    registerClass();
    return RLViewController::create<RLDestinationPOIDescriptionViewController>();
}

void RLDestinationPOIDescriptionViewController::registerClass() {
    ui::ClassRegistry::shared().unregisterClass(kClassName);
    // The "poi" key is bound straight to the member, so setting it doesn't refresh the page;
    // updateUI does that.
    shell::registerNewerScreen<RLDestinationPOIDescriptionViewController>(kClassName)
        .property("poi", &RLDestinationPOIDescriptionViewController::poi);
}

std::string RLDestinationPOIDescriptionViewController::titleFor(const OstraPlace& poi, bool chinese) {
    // With the names "Roma" and "Rome" (English), the Chinese interface gets "Roma" and others
    // "Rome". An empty English name gives "Roma" everywhere.
    if (!chinese && !poi.name_en.empty()) return poi.name_en;
    return poi.name;
}

void RLDestinationPOIDescriptionViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    // On a screen of 320 by 568 the root is 504 high and the text view 300 by 484, with 10 left
    // free on each side. The flexible width and height keep those margins when the root is
    // resized.
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    contentView = ui::TextView::create(ui::Rect(10, 10, size.width - 20, root->bounds().height() - 20));
    contentView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    contentView->setBackgroundColor(gfx::Color::clear());
    contentView->setFont(gfx::Font::systemFontOfSize(15));
    root->addSubview(contentView);
    setView(root);
}

void RLDestinationPOIDescriptionViewController::configUI() {
    auto back = OstraViewFactory::backButton();
    back->addTarget(sharedAs<RLDestinationPOIDescriptionViewController>(), &RLDestinationPOIDescriptionViewController::onBack,
                    ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    if (contentView) contentView->editable = false;
}

void RLDestinationPOIDescriptionViewController::updateUI() {
    // Without a point of interest the title and text stay as they are.
    if (!poi) return;
    // The language is read on each update, so a change of it shows after the next updateUI.
    setTitle(titleFor(*poi, OstraModel::sharedInstance()->chinese));
    if (contentView) contentView->setText(poi->descriptionStr);
}

void RLDestinationPOIDescriptionViewController::viewDidAppear(bool animated) {
    RLViewController::viewDidAppear(animated);
    // This page starts no request whose answer could end the indicator, so it ends once the page
    // is visible.
    hideLoadingIndicator();
}

void RLDestinationPOIDescriptionViewController::onBack() {
    // Does nothing when the page isn't inside a navigation controller.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
