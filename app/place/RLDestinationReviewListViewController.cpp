/*
 * Loads the reviews of one point of interest into a table and keeps the list in step with what the
 * editor reports. Values handed over by name set the place and the review id, loadData asks for a
 * page with them, and its answer replaces the held list, which the table methods then read.
 * Loading and editor reports both end in updateUI, which redraws the rows and decides whether the
 * add button may show. At the end of a drag, the offset noted when it began decides again about
 * the button. Callbacks hold the screen weakly, so a late answer finds either a living screen or
 * nothing to do.
 */
#include "app/place/RLDestinationReviewListViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/destination/RLDestinationList.h"
#include "app/destination/RLDestinationPOICells.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLReview.h"
#include "app/place/PlaceListSupport.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

// An earlier registration under this name is removed first, so a repeated call replaces the entry.
void RLDestinationReviewListViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.unregisterClass(kClassName);
    registry.registerClass<RLDestinationReviewListViewController, RLViewController>(kClassName, [] {
            return std::make_shared<RLDestinationReviewListViewController>();
        })
        .property("poi", &RLDestinationReviewListViewController::poi)
        .key("data", &RLDestinationReviewListViewController::setData)
        .anyValue("reviewID",
                  [](RLDestinationReviewListViewController& list, const ui::Value& value) {
                      // Text is taken as it is and a number becomes decimal text, so 42 gives
                      // "42". A value of another kind leaves the id as it was, "0" by default.
                      if (auto text = value.get<std::string>()) list.reviewID = *text;
                      else if (auto number = value.get<uint64_t>()) list.reviewID = std::to_string(*number);
                  })
        .anyValue("poiId", [](RLDestinationReviewListViewController& list, const ui::Value& value) {
            // A value that yields no place leaves the current poi alone, so a bad id can't clear
            // one set earlier.
            if (auto keyed = PlaceLists::poiWithId(value)) list.poi = keyed;
        });
    PlaceLists::defineScene(storyboardName(), kClassName);
}

std::shared_ptr<RLDestinationReviewListViewController> RLDestinationReviewListViewController::create() {
    return RLViewController::create<RLDestinationReviewListViewController>();
}

// The data member is a weak pointer, so the strong poi set with it is what keeps the object alive
// for the later requests and the editor.
void RLDestinationReviewListViewController::setData(const std::shared_ptr<OstraPOI>& value) {
    data = value;
    poi = value;
}

// ---- View ----

void RLDestinationReviewListViewController::loadView() {
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    if (auto t = table()) {
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        t->setBackgroundColor(gfx::Color::clear());
    }
    const double width = root->bounds().width();
    // The button is centred: a view 320 points wide puts it at x = 85. Its top lies 60 points
    // above the bottom edge and it is 38 high, which leaves 22 points below it.
    addReviewBtn = ui::Button::create(ui::Rect((width - 150) / 2, root->bounds().height() - 60, 150, 38));
    // The space above may stretch, so the distance to the bottom stays when the view's height
    // changes.
    addReviewBtn->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    addReviewBtn->setBackgroundColor(gfx::RGB(74, 189, 204));
    // Half of the height of 38, which makes the ends round; change both together.
    addReviewBtn->layer()->cornerRadius = 19;
    addReviewBtn->setImage(ui::imageNamed("user_review_add"), ui::ControlStateNormal);
    addReviewBtn->setTitle(core::localized("DESTINATION_WRITE_REVIEW"), ui::ControlStateNormal);
    addReviewBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    addReviewBtn->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
    // Opposite insets of the same size move the picture 4 points to the left without resizing it.
    addReviewBtn->imageEdgeInsets = ui::EdgeInsets{0, -4, 0, 4};
    addReviewBtn->accessibilityLabel = "add review";
    // It stays hidden until updateUI runs with a list present.
    addReviewBtn->setHidden(true);
    root->addSubview(addReviewBtn);
}

void RLDestinationReviewListViewController::viewDidLoad() {
    RLLoadMoreTableViewController::viewDidLoad();
    registerPOICells(table());
    // The button belongs to this screen and holds the action, so a strong capture would keep both
    // alive for good.
    std::weak_ptr<RLDestinationReviewListViewController> weak = sharedAs<RLDestinationReviewListViewController>();
    addReviewBtn->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->openEditor(nullptr);
        },
        ui::ControlEventTouchUpInside);
}

void RLDestinationReviewListViewController::configUI() {
    RLLoadMoreTableViewController::configUI();
    setTitle(core::localized("DESTINATION_ALL_REVIEWS"));
    configUINavBack();
    auto model = OstraModel::existingInstance();
    // A missing model counts as a non-Chinese interface.
    if (!(model && model->chinese)) {
        // Starting from the picture's insets of -4 and 4, the title gets 2 and -2. It moves 2
        // points right while the picture stays 4 points left, which puts 6 more points between
        // them.
        auto insets = addReviewBtn->imageEdgeInsets;
        insets.left += 6;
        insets.right -= 6;
        addReviewBtn->titleEdgeInsets = insets;
        addReviewBtn->titleLabel()->setFont(Gotham::defaultBoldWithSize(12));
    }
}

// ---- Pages ----

void RLDestinationReviewListViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreTableViewController::loadData();
    // The request below dereferences the list, so it must exist before the first page. On later
    // pages the rows already held are passed along.
    if (!reviews) reviews.emplace();
    std::weak_ptr<RLDestinationReviewListViewController> weak = sharedAs<RLDestinationReviewListViewController>();
    RLDestinationList::destinationReviewList(
        poi, *reviews, reviewID,
        [weak](RLDestinationPage<RLReview> page) {
            auto self = weak.lock();
            if (!self) return;
            // The page's items replace the whole list; nothing is appended here. They must
            // therefore include the earlier rows, or these vanish from the table.
            self->reviews = std::move(page.items);
            self->moreReviews = page.next_start;
            self->updateUI();
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message);
        });
}

void RLDestinationReviewListViewController::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreTableViewController::updateUI();
    // The test is for a list, not for rows: an empty list shows the button too, so the first
    // review can be written.
    addReviewBtn->setHidden(!reviews);
    if (auto t = table()) t->reloadData();
}

// ---- Table ----

int RLDestinationReviewListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(reviewCount());
}

std::shared_ptr<ui::TableViewCell> RLDestinationReviewListViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLDestinationReviewLineCell>(
        tableView.dequeueReusableCellWithIdentifier(RLDestinationReviewLineCell::kClassName, indexPath));
    const auto at = static_cast<size_t>(indexPath.row);
    // A row past the end gets an empty plain cell, because indexing the list there would be
    // undefined.
    if (!cell || at >= reviewCount()) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "none");
    cell->setViewController(weakAs<ui::ViewController>());
    // The flag marks the last row: with 5 reviews only index 4 has it. heightForRowAtIndexPath
    // must build the same row value, or the height would be measured for other content than the
    // cell shows.
    cell->data = ui::Value(RLDestinationReviewRow{(*reviews)[at], at + 1 == reviewCount()});
    cell->updateUI();
    return cell;
}

std::optional<double> RLDestinationReviewListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath& indexPath) {
    const auto at = static_cast<size_t>(indexPath.row);
    if (at >= reviewCount()) return 0.0;
    return RLDestinationReviewLineCell::heightWithData(
        ui::Value(RLDestinationReviewRow{(*reviews)[at], at + 1 == reviewCount()}));
}

void RLDestinationReviewListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto at = static_cast<size_t>(indexPath.row);
    if (at >= reviewCount()) return;
    const auto& review = (*reviews)[at];
    // Only the signed-in user's own reviews open in the editor.
    if (review && review->user && review->user->isSelf()) openEditor(review);
}

// ---- Editor ----

void RLDestinationReviewListViewController::openEditor(const std::shared_ptr<RLReview>& review) {
    trackEvent("添加点评所有入口- 点击", "POI详情页-全部点评页面-(浮层)", Json::object());
    // The editor keeps the action, so the weak capture lets this list go even while an editor
    // still holds it.
    std::weak_ptr<RLDestinationReviewListViewController> weak = sharedAs<RLDestinationReviewListViewController>();
    ReviewEditAction action = [weak](const std::string& what, const std::shared_ptr<RLReview>& edited) {
        if (auto self = weak.lock()) self->applyEditorReport(what, edited);
    };
    // Only an edit passes "review"; without it the editor opens under the title for adding. Both
    // ways hand over the place and the action through which the editor reports back.
    auto editor = review ? shell::screenOrPlaceholder("RLReviewEditViewController",
                                                      {{"review", ui::Value(review)},
                                                       {"poi", ui::Value(poi)},
                                                       {"action", ui::Value(action)}},
                                                      core::localized("RLREVIE_EDIT_TITLE"))
                         : shell::screenOrPlaceholder("RLReviewEditViewController",
                                                      {{"poi", ui::Value(poi)}, {"action", ui::Value(action)}},
                                                      core::localized("RLREVIE_ADD_TITLE"));
    if (auto nav = navigationController(); nav && editor) nav->pushViewController(editor, true);
}

void RLDestinationReviewListViewController::applyEditorReport(const std::string& action,
                                                              const std::shared_ptr<RLReview>& review) {
    RL_ASSERT_MAIN_THREAD();
    // The change is made on a copy, with an empty list standing in when nothing was loaded, so an
    // "add" reported that early gives a list of one.
    std::vector<std::shared_ptr<RLReview>> list = reviews.value_or(std::vector<std::shared_ptr<RLReview>>{});
    if (action == "add" && review) {
        list.insert(list.begin(), review);
    } else if (action == "remove" && review) {
        // Equality is asked of the reviews themselves, not of the pointers, so another object for
        // the same review is removed as well. Null entries are kept.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::shared_ptr<RLReview>& held) { return held && held->isEqual(review); }),
                   list.end());
    }
    // This runs for other actions too: the rows stay the same but are redrawn, so a review object
    // changed in place shows its new content.
    reviews = std::move(list);
    updateUI();
}

// ---- Add button while dragging ----

bool RLDestinationReviewListViewController::addButtonHiddenAfterDrag(bool hidden, int start, int y,
                                                                     bool willDecelerate) {
    // From a start of 200, ending at 211 hides the button and 210 keeps its state. Ending at 150
    // shows it only if the list glides on, while 100 shows it either way, as 100 points were
    // covered.
    if (y - start > kHideDistance) return true;
    if (y < start && (willDecelerate || start - y >= kShowDistance)) return false;
    return hidden;
}

void RLDestinationReviewListViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    RLLoadMoreTableViewController::scrollViewWillBeginDragging(scrollView);
    // Both ends of the drag are cut to whole points in the same way, so the distances compared
    // later are whole numbers.
    lastContentOffset = static_cast<int>(std::trunc(scrollView.contentOffset().y));
}

void RLDestinationReviewListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    RLLoadMoreTableViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
    auto t = table();
    // Without rows there is no last row to measure, and the button keeps its state.
    if (!t || reviewCount() == 0) return;
    const auto last = ui::IndexPath::forRow(static_cast<int>(reviewCount()) - 1, 0);
    const double lastBottom = t->rectForRowAtIndexPath(last).maxY();
    // The row's rectangle is in the table's coordinates, so the button's frame is converted into
    // them before the two are compared.
    const double buttonTop = t->convertRectFromView(addReviewBtn->frame(), addReviewBtn->superview()).y();
    // The button covers no row here, so it is shown whatever the direction of the drag.
    if (lastBottom < buttonTop) {
        addReviewBtn->setHidden(false);
        return;
    }
    const int y = static_cast<int>(std::trunc(scrollView.contentOffset().y));
    addReviewBtn->setHidden(addButtonHiddenAfterDrag(addReviewBtn->isHidden(), lastContentOffset, y, willDecelerate));
}
