// The trip comments screen: its view tree ("OstraTripCommentsView"), making
// it, its loading cycle and its table.
//
//   view 320 x (screen - 64), below the bar
//     table      0, 0, 320 x (view - 46), insets 9 above and 15 below
//     replyView  the comment bar (OstraCommentBar) on the bottom edge
#include "app/feed/OstraTripCommentsViewController.h"

#include <algorithm>

#include "app/category/NSNumber+idValue.h"
#include "app/category/UIFont+Gotham.h"
#include "app/feed/OstraCommentBar.h"
#include "app/feed/OstraCommentCell.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// Builds the trip comments screen, loads the thread page by page and shows it in a table.
// registerClass supplies the view tree and connects its buttons, and a trip must be set before
// loadModel or loadNextPage will send anything. Answers go by tag from succeedCallback to
// readAnswer, which merges them into comments_ through pages_; modelDidLoad then reloads the table
// and settles the scroll position. comments_ stays unset until a first answer is read, and this
// differs from an empty list: unset shows no section, empty shows one message row.
const gfx::Color kTripCommentsEmptyGrey = gfx::RGB(101, 101, 101);

}  // namespace

// ---- Making and opening ----

std::shared_ptr<OstraTripCommentsViewController> OstraTripCommentsViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraTripCommentsViewController>(kNibName);
    screen->fromNotificationCell = false;
    screen->targetCommentId = 0;
    return screen;
}

std::shared_ptr<OstraTripCommentsViewController> OstraTripCommentsViewController::self() {
    return sharedAs<OstraTripCommentsViewController>();
}

// Registers two things under their names: the nib, whose closure builds the views for an owner,
// and the class with the values it can be given. A trip passed by name goes through setTrip, while
// the other two values are written straight to their fields.
void OstraTripCommentsViewController::registerClass() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto screen = nibOwner<OstraTripCommentsViewController>(owner);
        // The 64 is the bar's share of the screen: a screen 568 high gives a view of 504, and the
        // table gets that less the height of the comment bar.
        const double height = ui::Screen::mainScreen().bounds().height() - 64;
        auto view = ui::View::create({0, 0, 320, height});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto table = ui::TableView::create({0, 0, 320, height - CommentBar::kHeight});
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(table);
        auto bar = CommentBar::build(height);
        view->addSubview(bar.bar);
        // With an owner of another class the views are still built and returned, but no outlet,
        // data source or tap is connected.
        if (screen) {
            // The screen holds these buttons, so a tap closure that held the screen strongly would
            // form a cycle and neither would be freed.
            std::weak_ptr<OstraTripCommentsViewController> weak = screen;
            screen->table = table;
            screen->replyView = bar.bar;
            screen->avatar = bar.avatar;
            screen->inputView = bar.input;
            screen->likeBtn = bar.like;
            screen->returnBtn = bar.send;
            table->setDataSource(screen);
            table->setDelegate(screen);
            CommentBar::onTap(bar.like, [weak] {
                if (auto s = weak.lock()) s->doClickLike();
            });
            CommentBar::onTap(bar.send, [weak] {
                if (auto s = weak.lock()) s->renturnSend();
            });
            CommentBar::onTap(bar.write, [weak] {
                if (auto s = weak.lock()) s->doClickReply();
            });
        }
        return {ui::Value(view)};
    });
    shell::registerOlderScreen<OstraTripCommentsViewController>(kClassName)
        .receive<std::shared_ptr<OstraTrip>>("trip", [](OstraTripCommentsViewController& screen,
                                                        std::shared_ptr<OstraTrip> trip) {
            screen.setTrip(std::move(trip));
        })
        .property("targetCommentId", &OstraTripCommentsViewController::targetCommentId)
        .property("fromNotificationCell", &OstraTripCommentsViewController::fromNotificationCell);
}

std::string OstraTripCommentsViewController::title() {
    // The Chinese title joins the two words without a space and uses the "COMMENT" key; other
    // languages put a space between them and use "COMMENTS".
    return Gotham::chineseInterface() ? core::format("%@%@", core::localized("TRIP"), core::localized("COMMENT"))
                                      : core::format("%@ %@", core::localized("TRIP"), core::localized("COMMENTS"));
}

void OstraTripCommentsViewController::showWithTrip(std::shared_ptr<OstraTrip> trip) {
    RL_ASSERT_MAIN_THREAD();
    // The trip is set before the screen is shown, since loadModel returns without a request when
    // there is none.
    setTrip(std::move(trip));
    showInNavigationStackAnimated(true);
}

OstraTripCommentsViewController::~OstraTripCommentsViewController() {
    // The table can outlive the screen if something else still holds it, so it is detached here
    // and cannot call back into a destroyed object.
    if (table) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

void OstraTripCommentsViewController::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    // The table is detached before the outlet is released; after the reset there would be no
    // pointer left to do it with. The destructor then finds no table and skips its own step.
    if (table) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    table.reset();
    likeBtn.reset();
    replyView.reset();
    inputView.reset();
    returnBtn.reset();
    avatar.reset();
}

// ---- Platform steps ----

void OstraTripCommentsViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(title());
    if (table) {
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        table->setBackgroundColor(gfx::Color::clear());
        auto inset = table->contentInset();
        inset.top = 9;
        inset.bottom = 15;
        table->setContentInset(inset);
        // cellForRowAtIndexPath dequeues comment rows by this id and does not create them itself,
        // so the factory must be registered before the table asks for a row.
        table->registerCellFactory(kCommentRowId, [](const std::string& id) { return OstraCommentCell::create(id); });
    }
    CommentBar::showSignedInAvatar(avatar);
    if (inputView) CommentBar::configInput(*inputView, std::static_pointer_cast<RLGrowingTextViewDelegate>(self()));
    // The fitting needs the bar, the input and the table together, and it runs after the input has
    // been configured.
    if (replyView && inputView && table) CommentBar::fit(*view(), *replyView, *inputView, *table);
    // Only a screen opened from a notification gets the button to the trip.
    if (fromNotificationCell) {
        auto button = OstraViewFactory::tripButton();
        button->accessibilityLabel = "trip";
        std::weak_ptr<OstraTripCommentsViewController> weak = self();
        CommentBar::onTap(button, [weak] {
            if (auto screen = weak.lock()) screen->jumpToTrip();
        });
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
    }
}

void OstraTripCommentsViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // Paired with the stop in viewWillDisappear, so a keyboard raised on another screen does not
    // resize this one.
    registerKeyboardNotifications();
}

void OstraTripCommentsViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    keyboard_.stop();
}

// ---- The loading cycle ----

void OstraTripCommentsViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    // The first page replaces whatever page was on its way.
    if (accessor()) accessor()->cancelRequestByTag(kTagNextPage);
    // The cancelled page will bring no answer to clear this flag. Left set, it would claim that a
    // page is still on its way.
    pages_.loading = false;
    // The trip's id becomes part of the path: trip 42 asks for "/trips/42/comments/?" followed by
    // the query for a first page.
    auto request = requestWithUrl(ostraAPIBase() + core::format("/trips/%llu/comments/?", trip_->travelId) +
                                  pages_.query(true));
    request->tag = kTagLoad;
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    startAsyncRequest(request);
}

// Asks for the page after those held. It is called while scrolling and by modelDidLoad when it
// searches for a comment, so calls that come too early or too often must end in the guard.
void OstraTripCommentsViewController::loadNextPage() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_ || !comments_ || !pages_.wantsNext()) return;
    // Set before the request starts. readAnswer, failCallback and cancelCallback each clear it, so
    // no outcome leaves paging blocked.
    pages_.loading = true;
    auto request = requestWithUrl(ostraAPIBase() + core::format("/trips/%llu/comments/?", trip_->travelId) +
                                  pages_.query(false));
    request->tag = kTagNextPage;
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    startAsyncRequest(request);
}

void OstraTripCommentsViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                      std::shared_ptr<OstraResponse> response) {
    switch (request->tag) {
    case kTagLoad:
    case kTagNextPage:
        // A missing response is passed on as null, which readAnswer treats like any unreadable
        // answer.
        readAnswer(response ? response->responseDictionary() : nullptr, request->tag == kTagLoad);
        break;
    case kTagLike:
        finishLike(true);
        break;
    case kTagUnlike:
        finishLike(false);
        break;
    case kTagPost:
        finishPost(request, response);
        break;
    default:
        break;
    }
}

// Merges one page into the held list. The old list is kept until the new comments have been read
// in full, and each early return leaves comments_ set, so the table has something to show.
void OstraTripCommentsViewController::readAnswer(const Json* answer, bool firstPage) {
    // This comes before the early returns, so that an unreadable page can still be asked for
    // again.
    if (!firstPage) pages_.loading = false;
    // Nothing readable keeps what is held (an empty list when nothing is,
    // so the screen shows its empty row rather than wait for ever).
    if (!answer || !answer->is_object()) {
        if (!comments_) comments_.emplace();
        return;
    }
    // The owner decides who may remove comments; a trip that came with its
    // id alone takes the whole user.
    if (const Json* owner = core::field(*answer, "owner"); owner && owner->is_object() && trip_) {
        // Without a positive id the owner is ignored and the trip keeps the user it had. canDelete
        // compares this id with the signed-in user's.
        if (auto id = idValue::positiveId(core::field(*owner, "id"))) {
            if (trip_->userInfo)
                trip_->userInfo->userId = *id;
            else
                trip_->userInfo = OstraUserInfo::userInfoFromDict(*owner);
        }
    }
    const Json* list = core::field(*answer, "comments");
    if (!list || !list->is_array()) {
        if (!comments_) comments_.emplace();
        return;
    }
    std::vector<std::shared_ptr<OstraCommentInfo>> read;
    read.reserve(list->size());
    for (const auto& entry : *list) {
        // Entries that are not objects are skipped, so a list of an object, a null and an object
        // yields two comments.
        if (!entry.is_object()) continue;
        auto comment = OstraCommentInfo::commentInfoFromDict(entry);
        // Every comment read here belongs to a trip, which is type 0, whatever the entry gave.
        comment->type = 0;
        read.push_back(std::move(comment));
    }
    if (!comments_) comments_.emplace();
    // A first page and a following one merge by different rules, which pages_ keeps. Both also
    // receive the total from "comment_count".
    if (firstPage)
        pages_.takeFirstPage(*comments_, std::move(read), RLModelValues::countOf(*answer, "comment_count"));
    else
        pages_.takeNextPage(*comments_, std::move(read), RLModelValues::countOf(*answer, "comment_count"));
}

void OstraTripCommentsViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                   std::shared_ptr<OstraResponse>) {
    // The list, the trip and the input stay as they were (a page that
    // failed is asked for again as the user scrolls on).
    if (request->tag == kTagNextPage) pages_.loading = false;
    // A post shows its progress on the input and a like shows it on the whole view, so the two are
    // taken down separately.
    if (request->tag == kTagPost && inputView) OstraProgressHUD::hideProgresssHUD(inputView);
    OstraProgressHUD::hideProgresssHUD(view());
}

void OstraTripCommentsViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    // Cancelling does the same clean-up as a failure. loadModel itself cancels a pending page by
    // this tag.
    if (request->tag == kTagNextPage) pages_.loading = false;
    if (request->tag == kTagPost && inputView) OstraProgressHUD::hideProgresssHUD(inputView);
    OstraProgressHUD::hideProgresssHUD(view());
}

// Brings the table in line with the list, then picks one scroll target. A wanted comment goes
// before the jump to the end, and scrollToBottom is left set while the search for that comment
// goes on.
void OstraTripCommentsViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // The reload must come before any scrolling, because the rows scrolled to may not exist in the
    // table until then.
    if (table) table->reloadData();
    if (likeBtn && trip_) likeBtn->setSelected(trip_->isRecommended());
    if (!table || !comments_) return;
    if (targetCommentId == 0) {
        if (scrollToBottom) {
            // Cleared even when the list is empty, so the jump happens at most once for each
            // comment sent. With 12 comments the row scrolled to is 11.
            scrollToBottom = false;
            if (!comments_->empty())
                table->scrollToRowAtIndexPath({0, static_cast<int>(comments_->size()) - 1},
                                              ui::TableViewScrollPosition::Bottom, false);
        }
        return;
    }
    auto it = std::find_if(comments_->begin(), comments_->end(),
                           [&](const auto& comment) { return comment->commentId == targetCommentId; });
    // targetCommentId stays set on this path, so the next call searches again in the longer list.
    // The search ends when the comment turns up or no pages remain.
    if (it == comments_->end() && pages_.hasMore()) {
        // Further on in the thread: looked for again in the next page.
        loadNextPage();
        return;
    }
    if (it != comments_->end()) {
        // doClickReply passes this comment on to the full-page editor.
        if (fromNotificationCell) notificationComment = *it;
        table->scrollToRowAtIndexPath({0, static_cast<int>(it - comments_->begin())}, ui::TableViewScrollPosition::Top,
                                      false);
    }
    // Reached when the comment was found and also when the thread ended without it. Later loads
    // then leave the user's scroll position alone.
    targetCommentId = 0;
}

// ---- Table ----

int OstraTripCommentsViewController::numberOfSectionsInTableView(ui::TableView&) { return comments_ ? 1 : 0; }

int OstraTripCommentsViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (!comments_) return 0;
    // The single row for an empty list is the message row. The removal code in comment() relies on
    // this when the last comment goes.
    return comments_->empty() ? 1 : static_cast<int>(comments_->size());
}

std::shared_ptr<ui::TableViewCell> OstraTripCommentsViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (!comments_ || comments_->empty()) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kEmptyRowId);
        // The look of the message row is set once, when the cell is made; a reused cell only gets
        // its text again.
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kEmptyRowId);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            cell->setBackgroundColor(gfx::Color::clear());
            auto label = cell->textLabel();
            label->setFont(gfx::Font::systemFontOfSize(14));
            label->textColor = kTripCommentsEmptyGrey;
            label->textAlignment = ui::TextAlignment::Center;
            label->numberOfLines = 0;
        }
        cell->textLabel()->setText(core::localized("TRIP_COMMENTS_EMPTY"));
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<OstraCommentCell>(tableView.dequeueReusableCellWithIdentifier(kCommentRowId, indexPath));
    const size_t index = static_cast<size_t>(indexPath.row);
    // The table must get a cell in any case, so a row past the end of the list, or a cell of the
    // wrong class, gives a blank one.
    if (!cell || index >= comments_->size()) return ui::TableViewCell::create();
    cell->setBackgroundColor(gfx::Color::clear());
    cell->delegate = std::static_pointer_cast<OstraSwipeCellDelegate>(self());
    const auto& comment = (*comments_)[index];
    // Cells are reused from row to row, so the right to delete is worked out again for each
    // comment shown.
    cell->setEditable(canDelete(*comment));
    cell->setComment(comment);
    cell->setViewController(weakAs<ui::ViewController>());
    return cell;
}

std::optional<double> OstraTripCommentsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
    const size_t index = static_cast<size_t>(indexPath.row);
    // For an empty list, row 0 is not below a size of 0, so the message row gets its fixed height
    // here. A negative row turns into a huge unsigned index and ends here too.
    if (!comments_ || index >= comments_->size()) return kEmptyRowHeight;
    return OstraCommentCell::heightForComment(*(*comments_)[index]);
}

// Decides whether a row can be swiped open for removal. The trip's owner may remove any comment, a
// writer their own, and a user with the privilege any; nobody may while signed out.
bool OstraTripCommentsViewController::canDelete(const OstraCommentInfo& comment) const {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (!user) return false;
    if (trip_ && trip_->userInfo && trip_->userInfo->userId == user->userId) return true;
    if (comment.userInfo && comment.userInfo->userId == user->userId) return true;
    return user->privilegeDeleteComments;
}

void OstraTripCommentsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // This runs on every scroll movement, so the cheap checks come first and the distance to the
    // end is measured only when another page is wanted.
    if (!comments_ || comments_->empty() || !pages_.wantsNext()) return;
    if (RLCommentPages::nearEnd(scrollView.contentOffset().y, scrollView.bounds().height(),
                                scrollView.contentSize().height))
        loadNextPage();
}

void OstraTripCommentsViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    if (!comments_) return;
    // A row left open closes first, and that is all this tap does.
    for (const auto& comment : *comments_) {
        // The flag lives on the comment and not on the cell, so an open row is found even after it
        // has scrolled out of sight.
        if (comment->inEditing) {
            comment->inEditing = false;
            tableView.reloadData();
            return;
        }
    }
    const size_t index = static_cast<size_t>(indexPath.row);
    // A tap on the message row of an empty list ends here, since index 0 is not below a size of 0.
    if (index >= comments_->size()) return;
    replyTo((*comments_)[index]);
}
