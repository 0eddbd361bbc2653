/*
 * Fetches one user's place reviews page by page, shows them as table rows and hands single reviews
 * to an editor. loadData passes the rows held to the request, stores the list that comes back and
 * calls updateUI, which chooses between the rows and the no-reviews view and decides on the add
 * button. Row data, heights and place-name taps read the same optional list, so a change to it has
 * to be followed by updateUI. Row taps and the add button share one segue; prepareForSegue tells
 * them apart by the sender and gives the editor a callback that ends in applyEditorReport.
 */
#include "app/people/RLUserReviewListViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/PeopleListSupport.h"
#include "app/people/RLUserReviewCell.h"
#include "app/place/RLReview.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

void RLUserReviewListViewController::registerClass() {
    // The static initialiser runs once, so a repeated call doesn't register the cell, scenes and
    // segue again.
    static const bool done = [] {
        RLUserReviewCell::registerNib();
        // Made by name (the runner, the profile) it is still its storyboard's
        // scene, whose segue and prototype row it uses.
        ui::ClassRegistry::shared()
            .registerClass<RLUserReviewListViewController, RLViewController>(
                kClassName, [] { return RLViewController::create<RLUserReviewListViewController>(); })
            .property("userInfo", &RLUserReviewListViewController::userInfo)
            .receive<uint64_t>("userId", [](RLUserReviewListViewController& self, uint64_t id) {
                // No id is kept: it is turned into userInfo at once, so whichever of the two
                // properties is set last decides whose reviews are loaded.
                self.userInfo = PeopleList::userWithId(id);
            });
        auto board = ui::Storyboard::define(kStoryboardName);
        board->registerScene(kClassName, [] { return std::make_shared<RLUserReviewListViewController>(); });
        board->registerPrototypeCell(kClassName, RLUserReviewCell::kClassName,
                                     []() -> std::shared_ptr<ui::View> { return RLUserReviewCell::create(); });
        // The editor comes from the places screens; until it is there a
        // placeholder stands in for it.
        board->registerScene(kReviewEditClass, [] {
            return shell::screenOrPlaceholder(kReviewEditClass, {}, core::localized("REVIEW_EDIT_TITLE"));
        });
        board->registerSegue(kClassName, kReviewEditSegue, ui::SegueDefinition(ui::SegueKind::Push, kReviewEditClass));
        return true;
    }();
    (void)done;
}

// Without a userInfo this is false, so the list then behaves like another user's: no add button
// and no editing.
bool RLUserReviewListViewController::isOwnList() const { return userInfo && userInfo->isSelf(); }

// ---- Views ----

void RLUserReviewListViewController::loadView() {
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    if (auto t = table()) {
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        t->setBackgroundColor(gfx::Color::clear());
    }
    // The positions below come from the root's width at this moment. With a width of 320 the 90
    // wide picture starts at 115 and the label is 280 wide.
    const double width = root->bounds().width();
    noReviewDataView = ui::View::create(ui::Rect(0, 90, width, 150));
    noReviewDataView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    auto picture = std::make_shared<ui::ImageView>(ui::imageNamed("user_review_noreview"));
    picture->setFrame(ui::Rect((width - 90) / 2, 0, 90, 80));
    noReviewDataView->addSubview(picture);
    noReviewLabel = ui::Label::create(ui::Rect(20, 92, width - 40, 40));
    noReviewLabel->setFont(gfx::Font::systemFontOfSize(14));
    noReviewLabel->textColor = gfx::RGB(153, 153, 153);
    noReviewLabel->textAlignment = ui::TextAlignment::Center;
    noReviewLabel->numberOfLines = 2;
    noReviewDataView->addSubview(noReviewLabel);
    // Starts hidden, as does the add button, because nothing is known about the reviews until
    // updateUI has looked at the list.
    noReviewDataView->setHidden(true);
    root->addSubview(noReviewDataView);

    // On a 320 x 568 root this is x 85, y 508, which leaves 22 below the button. The flexible top
    // margin keeps that gap when the root's height changes.
    addReviewBtn = ui::Button::create(ui::Rect((width - 150) / 2, root->bounds().height() - 60, 150, 38));
    addReviewBtn->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    addReviewBtn->setBackgroundColor(gfx::RGB(74, 189, 204));
    // Half the height of 38, which makes the ends fully round.
    addReviewBtn->layer()->cornerRadius = 19;
    addReviewBtn->setImage(ui::imageNamed("user_review_add"), ui::ControlStateNormal);
    addReviewBtn->setTitle(core::localized("USER_MY_REVIEW_ADD"), ui::ControlStateNormal);
    addReviewBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    addReviewBtn->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
    addReviewBtn->imageEdgeInsets = ui::EdgeInsets{0, -4, 0, 4};
    addReviewBtn->accessibilityLabel = "add review";
    addReviewBtn->setHidden(true);
    root->addSubview(addReviewBtn);
}

void RLUserReviewListViewController::viewDidLoad() {
    RLLoadMoreTableViewController::viewDidLoad();
    // The cell class has to be known to the table before cellForRowAtIndexPath dequeues by its
    // identifier.
    if (auto t = table()) RLTableViewCell::registerTableView<RLUserReviewCell>(t);
    if (addReviewBtn)
        addReviewBtn->addTarget(sharedAs<RLUserReviewListViewController>(), &RLUserReviewListViewController::onAddReview,
                                ui::ControlEventTouchUpInside);
}

void RLUserReviewListViewController::configUI() {
    RLLoadMoreTableViewController::configUI();
    // The title is chosen here from userInfo, so the user has to be set before this runs.
    setTitle(core::localized(isOwnList() ? "MYREVIEWS" : "REVIEWS"));
    configUINavBack();
    auto model = OstraModel::existingInstance();
    // The smaller Gotham title is used unless a model exists and says Chinese; with no model yet
    // the button gets it too.
    if (addReviewBtn && !(model && model->chinese)) {
        // Starts from the image insets set in loadView: left -4 becomes 2 and right 4 becomes -2,
        // which moves the title to the right, away from the icon.
        auto insets = addReviewBtn->imageEdgeInsets;
        insets.left += 6;
        insets.right -= 6;
        addReviewBtn->titleEdgeInsets = insets;
        addReviewBtn->titleLabel()->setFont(Gotham::defaultBoldWithSize(12));
    }
}

// ---- Pages ----

void RLUserReviewListViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreTableViewController::loadData();
    // The request takes the list itself, not the optional, so an empty one is made first.
    if (!reviews) reviews.emplace();
    if (!userInfo) return;
    // Fixed when the request starts, because the list may have changed by the time a failure
    // arrives. Any load begun with no rows counts as a first load.
    const bool firstLoad = reviews->empty();
    std::weak_ptr<RLUserReviewListViewController> weak = sharedAs<RLUserReviewListViewController>();
    OstraUserInfo::userReviews(
        userInfo, *reviews,
        [weak](OstraUserInfo::ReviewsPage page) {
            auto self = weak.lock();
            if (!self) return;
            // Assigned, not appended. The request was given the rows held, and it can report more
            // than once, so appending would show reviews twice.
            self->reviews = std::move(page.reviews);
            self->moreReviews = page.nextStart;
            self->updateUI();
        },
        [weak, firstLoad](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            // A first load that fails hides the indicator and says why; a
            // later page only ends the footer's loading. The rows held stay.
            if (firstLoad)
                self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
            else
                self->updateUIPaginator();
        });
}

void RLUserReviewListViewController::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreTableViewController::updateUI();
    // Reached when the views are not built yet. The base class has done its part by then, and
    // there is nothing here to show or hide.
    if (!noReviewDataView || !addReviewBtn) return;
    // Three states matter: an empty list shows the message, a filled one hides it, and an unset
    // one hides both the message and the add button. The button shows for an empty or a filled
    // list, but only on the user's own.
    if (reviews && reviews->empty()) {
        noReviewLabel->setText(core::localized("USER_MY_REVIEW_LIKE_NOREVIEW"));
        noReviewDataView->setHidden(false);
        addReviewBtn->setHidden(!isOwnList());
    } else {
        noReviewDataView->setHidden(true);
        addReviewBtn->setHidden(!reviews || !isOwnList());
    }
    if (auto t = table()) t->reloadData();
}

// ---- Table ----

RLUserReviewRow RLUserReviewListViewController::dataOfIndexPath(const ui::IndexPath& indexPath) const {
    RLUserReviewRow row;
    // A negative row is raised to 0 before the cast to an unsigned type. A row at or past the
    // count gives the default row, with no review in it.
    const size_t at = static_cast<size_t>(std::max(indexPath.row, 0));
    if (at >= reviewCount()) return row;
    row.review = (*reviews)[at];
    // With three reviews, row 2 is the last, since 2 + 1 == 3. This changes as pages are added,
    // which is one reason the whole table is reloaded.
    row.isLast = at + 1 == reviewCount();
    row.indexRow = indexPath.row;
    return row;
}

// Measures with the same row data that cellForRowAtIndexPath gives the cell, so height and content
// come from one source.
double RLUserReviewListViewController::heightForCellAtIndexPath(const ui::IndexPath& indexPath) {
    return RLUserReviewCell::heightWithData(ui::Value(dataOfIndexPath(indexPath)), table());
}

int RLUserReviewListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(reviewCount());
}

std::optional<double> RLUserReviewListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& indexPath) {
    return heightForCellAtIndexPath(indexPath);
}

std::shared_ptr<ui::TableViewCell> RLUserReviewListViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLUserReviewCell>(tableView.dequeueReusableCellWithIdentifier(
        RLTableViewCell::reuseIdentifierOf<RLUserReviewCell>(), indexPath));
    if (!cell) return nullptr;
    // The data and the view controller are set before updateUI below, which draws the cell from
    // them.
    cell->data = ui::Value(dataOfIndexPath(indexPath));
    cell->setViewController(weakAs<ui::ViewController>());
    if (cell->btnPOI) {
        // Cells are reused, so a target left from an earlier row is taken off before this one is
        // added.
        cell->btnPOI->removeTarget(nullptr, ui::ControlEventTouchUpInside);
        cell->btnPOI->addTarget(sharedAs<RLUserReviewListViewController>(), &RLUserReviewListViewController::onTitleView,
                                ui::ControlEventTouchUpInside);
    }
    cell->updateUI();
    return cell;
}

// The cell itself is the sender, because prepareForSegue reads the review from it. A row whose
// cell the table no longer has is ignored.
void RLUserReviewListViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLUserReviewCell>(tableView.cellForRowAtIndexPath(indexPath));
    if (!cell) return;
    ui::Storyboard::triggerSegue(sharedAs<RLUserReviewListViewController>(), kReviewEditSegue, ui::Value(cell))
        .ignore();  // a refusal is kept in the storyboard's reports
}

// ---- Editing and opening ----

void RLUserReviewListViewController::onAddReview() {
    // The button is the sender and carries no review, so the editor gets only the callback and no
    // review or place.
    ui::Storyboard::triggerSegue(sharedAs<RLUserReviewListViewController>(), kReviewEditSegue,
                                 ui::Value(addReviewBtn))
        .ignore();  // a refusal is kept in the storyboard's reports
}

bool RLUserReviewListViewController::shouldPerformSegueWithIdentifier(const std::string&, const ui::Value&) {
    // The identifier isn't looked at, so the answer holds for any segue asked about here.
    return isOwnList();
}

void RLUserReviewListViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                     const ui::Value& sender) {
    RLLoadMoreTableViewController::prepareForSegue(segue, sender);
    if (!segue || segue->identifier() != kReviewEditSegue) return;
    auto editor = segue->destinationViewController();
    // Sent before the placeholder check, so it counts each opening through this segue, from a row
    // as well as from the add button, even when no editor is there.
    trackEvent(kAddEvent, kAddEventLabel, Json::object());
    // A placeholder standing in for the editor takes no values.
    if (!editor || std::dynamic_pointer_cast<RLPlaceholderViewController>(editor)) return;
    std::shared_ptr<RLReview> review;
    if (auto cell = sender.object<RLUserReviewCell>()) review = cell->row().review;
    auto& registry = ui::ClassRegistry::shared();
    // Values are set by key because the editor's type isn't known here. A key it refuses is logged
    // and the remaining ones are still handed over.
    auto hand = [&](const std::string& key, const ui::Value& value) {
        if (auto status = registry.setValueForKey(editor, key, value); !status)
            core::logWarning(kClassName, status.error().description());
    };
    if (review) {
        hand("review", ui::Value(review));
        hand("poi", ui::Value(review->poi));
    }
    // The editor keeps this callback and may outlive the list, so the list is held weakly and a
    // late report is dropped.
    std::weak_ptr<RLUserReviewListViewController> weak = sharedAs<RLUserReviewListViewController>();
    ReviewEditAction action = [weak](const std::string& what, const std::shared_ptr<RLReview>& edited) {
        if (auto self = weak.lock()) self->applyEditorReport(what, edited);
    };
    hand("action", ui::Value(action));
}

void RLUserReviewListViewController::applyEditorReport(const std::string& action,
                                                       const std::shared_ptr<RLReview>& review) {
    RL_ASSERT_MAIN_THREAD();
    std::vector<std::shared_ptr<RLReview>> list = reviews.value_or(std::vector<std::shared_ptr<RLReview>>{});
    // With A and B held, adding C gives C, A, B. An unset list is treated as empty.
    if (action == "add" && review) {
        list.insert(list.begin(), review);
    } else if (action == "remove" && review) {
        // Compares with isEqual, not by pointer, so a separate copy of the review matches too.
        // Every equal entry goes; null entries stay.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::shared_ptr<RLReview>& held) { return held && held->isEqual(review); }),
                   list.end());
    }
    reviews = std::move(list);
    // Removing the last review brings up the no-reviews view, since updateUI checks the list
    // again.
    updateUI();
}

// The sender's tag is used as an index into the list. It is checked against the present count,
// because the list may have shrunk since the button was drawn, and a review without a place opens
// nothing.
void RLUserReviewListViewController::onTitleView(const std::shared_ptr<ui::Control>& sender) {
    if (!sender || sender->tag < 0 || static_cast<size_t>(sender->tag) >= reviewCount()) return;
    const auto& review = (*reviews)[static_cast<size_t>(sender->tag)];
    if (!review || !review->poi) return;
    auto page = shell::screenOrPlaceholder("RLDestinationPOIViewController", {{"poi", ui::Value(review->poi)}},
                                           review->poi->name);
    if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
}
