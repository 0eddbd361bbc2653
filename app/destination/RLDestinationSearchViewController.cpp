/*
 * Searches for places and trips by a typed key and lists them in one table: places, then trips,
 * then a row that loads more. loadModel() requests a page starting at the count in received,
 * readAnswer() appends its entries to placeResult and tripResult, and modelDidLoad() refreshes the
 * table. The two optional lists are shared by all these steps: doSearch() drops them for a new
 * key, and the first answer creates them again. The row counts depend on isModelLoaded() being
 * true only while both lists exist.
 */
#include "app/destination/RLDestinationSearchViewController.h"

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/destination/DestinationOpening.h"
#include "app/feed/OstraUserInfoTravelCell.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/people/PeopleListSupport.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace {

// Each constant serves both to dequeue and to create a cell, so place rows and trip rows recycle
// separate cells.
constexpr const char* kSearchPlaceRow = "placesdfa";
constexpr const char* kSearchTripRow = "tripasdsdff";
const gfx::Color kSearchGrey = gfx::RGB(92, 92, 92);

}  // namespace

// ---- Place row ----

std::shared_ptr<OstraDestinationSearchCell> OstraDestinationSearchCell::create(const std::string& reuseIdentifier) {
    // Sets up what is the same for all places; fonts, text colours, icon and final label positions
    // come with setInfo().
    auto cell = std::make_shared<OstraDestinationSearchCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(gfx::Color::clear());
    cell->flag = ui::ImageView::create(ui::Rect(15, 15, 34, 34));
    cell->flag->setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->cityLabel = ui::Label::create(ui::Rect(64, 19, 255, 24));
    cell->countryLabel = ui::Label::create(ui::Rect(64, 34, 255, 17));
    for (const auto& label : {cell->cityLabel, cell->countryLabel}) label->setBackgroundColor(gfx::Color::clear());
    cell->contentView()->addSubview(cell->flag);
    cell->contentView()->addSubview(cell->cityLabel);
    cell->contentView()->addSubview(cell->countryLabel);
    return cell;
}

// Fills a cell that may have shown another place before, so both branches on the parent set text,
// visibility and frame in full. A null place is stored and changes nothing else.
void OstraDestinationSearchCell::setInfo(const std::shared_ptr<OstraPlace>& place) {
    info = place;
    if (!place) return;
    cityLabel->setFont(Gotham::defaultWithSize(16));
    cityLabel->textColor = kSearchGrey;
    cityLabel->setText(place->localizedName());
    // The visible text is localizedName() while accessibility gets name, so the two can differ.
    cityLabel->accessibilityLabel = place->name;
    if (place->parentPlace) {
        countryLabel->setHidden(false);
        countryLabel->setFont(Gotham::defaultWithSize(11));
        countryLabel->textColor = gfx::RGB(153, 153, 153);
        countryLabel->setText(OstraModel::sharedInstance()->parentAddressOfPlace(place));
        // With a parent line below, the name moves up from y 19 to 13; without one it goes back to
        // 19, where it sits near the middle of the icon (15 to 49).
        cityLabel->setFrame(ui::Rect(64, 13, 255, 24));
        countryLabel->setFrame(ui::Rect(64, 34, 255, 17));
    } else {
        countryLabel->setText("");
        countryLabel->setHidden(true);
        cityLabel->setFrame(ui::Rect(64, 19, 255, 24));
    }
    switch (place->placeType()) {
        case 1: flag->setImage(NoCache::imageNamedWithoutCache("poicell_National.png")); break;
        case 2: flag->setImage(NoCache::imageNamedWithoutCache("poicell_Province.png")); break;
        case 3: flag->setImage(NoCache::imageNamedWithoutCache("poicell_city.png")); break;
        // Two checks are needed here: the place must really be an OstraPOI, and searchIconImage()
        // must give a name to load.
        case 5:
            if (auto poi = std::dynamic_pointer_cast<OstraPOI>(place))
                if (auto icon = poi->searchIconImage()) flag->setImage(ui::imageNamed(*icon));
            break;
        default: break;  // left as it was
    }
}

// ---- Making ----

std::shared_ptr<RLDestinationSearchViewController> RLDestinationSearchViewController::initWithDefaultView() {
    // The nib is built by a factory that registerClass() installs, so this has to run before the
    // nib is asked for by name.
    registerClass();
    return initWithNibName<RLDestinationSearchViewController>(kNibName);
}

void RLDestinationSearchViewController::registerClass() {
    static const bool done = [] {
        // Builds the screen's views in code and returns the root view. The search bar is not added
        // to the root: it is handed to the owner, and viewDidLoad() puts it in the navigation bar.
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            const auto size = ui::Screen::mainScreen().bounds().size;
            auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height));
            view->setBackgroundColor(gfx::RGB(251, 247, 237));
            // The bar leaves 60 points of the screen width free: 315 wide on a screen of 375.
            auto bar = ui::View::create(ui::Rect(0, 0, size.width - 60, 30));
            auto field = ui::TextField::create(ui::Rect(0, 0, size.width - 60, 30));
            field->borderStyle = ui::TextBorderStyle::RoundedRect;
            field->setBackgroundColor(gfx::Color::white());
            field->returnKeyType = ui::ReturnKeyType::Search;
            field->accessibilityLabel = "search field";
            // The field follows its bar when the navigation bar narrows it to the room it has.
            field->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            bar->addSubview(field);
            auto table = ui::TableView::create(ui::Rect(0, 0, size.width, size.height));
            table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            table->setBackgroundColor(gfx::Color::clear());
            view->addSubview(table);
            // Added after the table, so the message lies in front of it.
            auto notFound = ui::TextView::create(ui::Rect(20, 40, size.width - 40, 60));
            view->addSubview(notFound);
            // The owner's members are filled here, before viewDidLoad() uses them. For an owner of
            // another type the views are built but not linked.
            if (auto screen = nibOwner<RLDestinationSearchViewController>(owner)) {
                screen->searchView = bar;
                screen->searchField = field;
                screen->table = table;
                screen->tripNotFoundLabel = notFound;
            }
            return {ui::Value(view)};
        });
        // Opened by name, the screen takes its text as "key" or as "search"; both end up in key.
        // Unlike the search() method, "search" here does not show the screen.
        shell::registerOlderScreen<RLDestinationSearchViewController>(kClassName)
            .property("key", &RLDestinationSearchViewController::key)
            .receive<std::string>("search", [](RLDestinationSearchViewController& self, std::string text) {
                self.key = std::move(text);
            });
        return true;
    }();
    (void)done;
}

std::string RLDestinationSearchViewController::escapedKey(const std::string& text) {
    // The text goes inside a query string, where a bare & would end the value and begin another
    // parameter.
    return core::percentEscape(text, kKeyReserved);
}

void RLDestinationSearchViewController::search(const std::string& text) {
    // The key is set before the screen is shown, because viewDidLoad() copies it into the search
    // field.
    key = text;
    showInNavigationStackAnimated(true);
}

void RLDestinationSearchViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<RLDestinationSearchViewController>();
    if (table) {
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        table->setDataSource(self);
        table->setDelegate(self);
    }
    if (searchField) {
        searchField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
        searchField->setFont(gfx::Font::systemFontOfSize(15));
        searchField->setText(key);
        searchField->setDelegate(self);
    }
    navigationItem()->setTitleView(searchView);
    navigationItem()->setRightBarButtonItem(nullptr);
    if (tripNotFoundLabel) {
        tripNotFoundLabel->setBackgroundColor(gfx::Color::clear());
        // Stays hidden until modelDidLoad() has seen an answer with neither places nor trips.
        tripNotFoundLabel->setHidden(true);
        tripNotFoundLabel->setText(core::localized("DESTINATION_NOT_FOUND"));
        tripNotFoundLabel->textColor = kSearchGrey;
        tripNotFoundLabel->setFont(Gotham::defaultWithSize(15));
        tripNotFoundLabel->editable = false;
    }
    // One cell is kept for the life of the screen instead of being recycled, so its loading state
    // survives a reload and the callbacks can stop it directly.
    moreCell = OstraMoreCell::create();
}

// ---- Searching ----

void RLDestinationSearchViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    // Running requests are dropped first; otherwise a late answer for an earlier key could be
    // appended to the new lists.
    if (accessor()) accessor()->cancelAllRequests();
    // Before anything is loaded, the request starts at 0 and shows the progress display.
    // Afterwards received is kept, so the same method fetches the next page.
    if (!isModelLoaded()) {
        showWVProgressHUD();
        received = 0;
    }
    // After 23 entries received, this asks for start=23. The escaped text is a temporary that
    // lives until the end of this statement, long enough for the formatting to read it.
    const std::string path = core::format("search/?key=%s&start=%zu&count=%d&source=search", escapedKey(key).c_str(),
                                          received, kPageSize);
    startAsyncRequest(requestWithUrl(ostraAPIBase() + "/" + path));
}

void RLDestinationSearchViewController::readAnswer(const Json& answer) {
    // The lists are created once and then appended to, which is how later pages add to earlier
    // ones. This comes before the object test, so an unreadable first answer still leaves two
    // empty lists and counts as nothing found.
    if (!placeResult) placeResult.emplace();
    if (!tripResult) tripResult.emplace();
    if (!answer.is_object()) return;
    for (const Json& entry : core::arrayValue(answer, "trips")) {
        // Counts entries as sent, not as kept, because the next start must match the server's
        // list: if 2 of 20 entries cannot be read, 18 rows appear but the next page starts at 20.
        ++received;
        if (entry.is_object())
            if (auto trip = OstraTrip::travelInfoFromDict(&entry)) tripResult->push_back(std::move(trip));
    }
    for (const Json& entry : core::arrayValue(answer, "places")) {
        ++received;
        if (auto place = OstraPlace::placeFromDict(&entry)) placeResult->push_back(std::move(place));
    }
    // Reached for an object answer alone; otherwise the earlier value stays.
    more = core::boolValue(answer, "more");
}

void RLDestinationSearchViewController::succeedCallback(std::shared_ptr<OstraRequest>,
                                                        std::shared_ptr<OstraResponse> response) {
    if (moreCell) moreCell->stopLoading();
    hideWVProgressHUD();
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    const Json* answer = json ? json->responseJSON() : nullptr;
    // An answer without JSON is passed on as a null value, so readAnswer() still creates the
    // lists.
    readAnswer(answer ? *answer : Json());
}

void RLDestinationSearchViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                     std::shared_ptr<OstraResponse>) {
    // The lists, received and more are left alone, so after a failed later page the more row can
    // ask for the same page again.
    if (moreCell) moreCell->stopLoading();
    hideWVProgressHUD();
}

void RLDestinationSearchViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (table) {
        auto inset = table->contentInset();
        // The 10 points close the list after its last result; while more is set, the more row
        // stands at the end and needs no extra space.
        inset.bottom = more ? 0 : 10;
        table->setContentInset(inset);
        table->reloadData();
    }
    // Both lists must exist as well as be empty, so a first request that failed does not claim
    // that nothing was found.
    const bool none = placeResult && tripResult && placeResult->empty() && tripResult->empty();
    if (tripNotFoundLabel) tripNotFoundLabel->setHidden(!none);
}

void RLDestinationSearchViewController::doSearch() {
    // An empty field starts no search and keeps the present results; the keyboard closes either
    // way.
    const std::string text = searchField ? searchField->text() : "";
    if (!text.empty()) {
        key = text;
        // The old results go before the request is made, since readAnswer() appends to whatever
        // lists it finds.
        placeResult.reset();
        tripResult.reset();
        more = false;
        // Reloading at once matters: the table must not ask for rows of lists that have just been
        // dropped.
        if (table) table->reloadData();
        if (tripNotFoundLabel) tripNotFoundLabel->setHidden(true);
        loadModel();
    }
    if (searchView) (void)searchView->endEditing(true);
    if (searchField && searchField->isFirstResponder()) (void)searchField->resignFirstResponder();
}

bool RLDestinationSearchViewController::textFieldShouldReturn(ui::TextField&) {
    doSearch();
    return true;
}

// ---- Table ----

int RLDestinationSearchViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Sections have fixed numbers: 0 places, 1 trips, 2 the more row. An empty list keeps its
    // section, so the numbers used in the methods below do not shift.
    if (!isModelLoaded()) return 0;
    return more ? 3 : 2;
}

int RLDestinationSearchViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (!isModelLoaded()) return 0;
    // The lists are dereferenced without a test of their own; the isModelLoaded() check above has
    // to guarantee them.
    if (section == 0) return static_cast<int>(placeResult->size());
    if (section == 1) return static_cast<int>(tripResult->size());
    return more ? 1 : 0;
}

std::optional<double> RLDestinationSearchViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                const ui::IndexPath& indexPath) {
    // The icon ends at 15 + 34 = 49, the height of a normal place row. The last row is 64, which
    // adds 15 points below its icon: with three places, row 2 is the taller one.
    if (indexPath.section == 0)
        return placeResult && static_cast<size_t>(indexPath.row) + 1 == placeResult->size() ? 64.0 : 49.0;
    if (indexPath.section == 1) return 106.0;
    return 44.0;
}

std::shared_ptr<ui::TableViewCell> RLDestinationSearchViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (indexPath.section == 0 && placeResult && row < placeResult->size()) {
        // This form of dequeue may give nothing when no cell is free, so a new one is made under
        // the same identifier.
        auto cell = std::dynamic_pointer_cast<OstraDestinationSearchCell>(tableView.dequeueReusableCellWithIdentifier(kSearchPlaceRow));
        if (!cell) cell = OstraDestinationSearchCell::create(kSearchPlaceRow);
        cell->setBackgroundColor(gfx::Color::white());
        cell->setInfo((*placeResult)[row]);
        return cell;
    }
    if (indexPath.section == 1 && tripResult && row < tripResult->size()) {
        auto cell = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(tableView.dequeueReusableCellWithIdentifier(kSearchTripRow));
        if (!cell) cell = OstraUserInfoTravelCell::create(kSearchTripRow);
        cell->setTrip((*tripResult)[row]);
        return cell;
    }
    // Whatever is neither a place nor a trip row gets the one kept more cell.
    return moreCell;
}

void RLDestinationSearchViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    if (searchView) (void)searchView->endEditing(true);
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    // The row is checked against the lists again, so a tap that no longer matches a result opens
    // nothing.
    if (indexPath.section == 0 && placeResult && row < placeResult->size()) {
        destination::showPlace((*placeResult)[row], sharedAs<ui::ViewController>());
    } else if (indexPath.section == 1 && tripResult && row < tripResult->size()) {
        shell::showTripPage((*tripResult)[row]->travelId, 0);
    } else if (indexPath.section == 2 && more && moreCell && !moreCell->isLoading()) {
        // The isLoading() test above matters because loadModel() cancels running requests: a
        // second tap would throw away the page on its way and ask for it again.
        moreCell->click();
        loadModel();
    }
}

// A pull to y -12 is set back to 0 and x is kept. The test leaves out 0 itself, so if setting the
// offset reports another scroll, that call changes nothing and the chain ends.
void RLDestinationSearchViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The list cannot be pulled down past its top.
    if (scrollView.contentOffset().y <= 0 && scrollView.contentOffset().y != 0)
        scrollView.setContentOffset(ui::Point(scrollView.contentOffset().x, 0));
    // The more cell is told about scrolling just while it is on screen.
    if (table && moreCell && PeopleList::isVisibleCell(*table, moreCell)) moreCell->didScroll(scrollView);
}

void RLDestinationSearchViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // Letting go of a drag can load the next page without a tap. It goes on when more results
    // exist and spaceBelowEnd() gives -1 or less; 0 or a positive value stops here.
    if (!table || !more || PeopleList::spaceBelowEnd(scrollView) > -1) return;
    // The same loading test as for a tap, so dragging and tapping cannot both request one page.
    if (!moreCell || !PeopleList::isVisibleCell(*table, moreCell) || moreCell->isLoading()) return;
    moreCell->click();
    loadModel();
}
