/*
 * Lists the friends an account has on Sina or Tencent Weibo and lets the user follow those who use
 * the app and invite the others. Two lists are held side by side, the plain one and the search
 * result, each with its own cursor for the next page; whether search is active decides which pair
 * the table, the paging and the taps work on. startPage sends a request, takePage stores the
 * answer, and updateUI redraws. Cells point straight into the held rows and hand their taps back
 * through action blocks that cellForRowAtIndexPath sets. RLInviteDialog edits the invitation text
 * before it is sent.
 */
#include "app/people/RLUserAddWeiboViewController.h"

#include "app/category/UITableView+EmptyView.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/people/RLUserViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"

namespace {

constexpr double kWeiboListWidth = 320;

std::shared_ptr<ui::Button> weiboRowButton(const ui::Rect& frame, gfx::Color color) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(color);
    button->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(13));
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->layer()->cornerRadius = 4;
    return button;
}

// Characters, not bytes: the counter and the cut count what the user sees.
size_t weiboCharacters(const std::string& text) {
    // Counts the bytes that start a UTF-8 character; continuation bytes have the top bits 10 and
    // are skipped. "é" is C3 A9: C3 counts, A9 does not, which gives 1. An emoji joined from
    // several code points counts once for each of them.
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string weiboFirstCharacters(const std::string& text, size_t limit) {
    // Cuts just before the character that would exceed the limit, so no character is split. "aéb"
    // with limit 2: "a" and "é" bring the count to 2, then "b" at byte 3 finds the limit reached
    // and the first three bytes, "aé", are returned. A text within the limit comes back whole.
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == limit) return text.substr(0, i);
        ++count;
    }
    return text;
}

void weiboToast(const std::string& text) {
    // The check for empty text lets startPage pass on a missing server prompt without showing a
    // blank toast.
    if (!text.empty()) ui::Toast::show(text, ui::ToastPosition::Center, 2000);
}

}  // namespace

// ---- The row ----

std::shared_ptr<RLUserAddWeiboViewCell> RLUserAddWeiboViewCell::createWithType(int type) {
    // The identifiers must be the same as those cellForRowAtIndexPath dequeues with. The type
    // decides which buttons are put into the cell, and setData does not change it, so a cell can
    // be reused only for rows of its own type.
    const char* identifier = type == 1 ? "RLUserAddWeiboViewCellInvite" : "RLUserAddWeiboViewCellFollow";
    auto cell = std::make_shared<RLUserAddWeiboViewCell>(ui::TableViewCellStyle::Default, identifier);
    cell->type = type == 1 ? 1 : 0;
    cell->setFrame(ui::Rect(0, 0, kWeiboListWidth, kHeight));
    auto content = cell->contentView();
    cell->avatarImageView = ui::ImageView::create(ui::Rect(12, 10, 44, 44));
    cell->avatarImageView->layer()->cornerRadius = 4;
    cell->avatarImageView->setClipsToBounds(true);
    cell->nameLabel = ui::Label::create(ui::Rect(66, 12, 160, 20));
    cell->nameLabel->setFont(gfx::Font::boldSystemFontOfSize(15));
    cell->weiboNameLabel = ui::Label::create(ui::Rect(66, 34, 160, 18));
    cell->weiboNameLabel->setFont(gfx::Font::systemFontOfSize(12));
    cell->weiboNameLabel->textColor = gfx::RGB(136, 136, 136);
    // All three buttons share this frame: 320 - 86 = 234 to 308, which leaves 12 at the right edge
    // and 8 between the labels, ending at 226, and the button.
    const ui::Rect buttonFrame(kWeiboListWidth - 86, 17, 74, 30);
    cell->followButton = weiboRowButton(buttonFrame, gfx::RGB(77, 201, 213));
    cell->followedButton = weiboRowButton(buttonFrame, gfx::RGB(170, 170, 170));
    cell->inviteButton = weiboRowButton(buttonFrame, gfx::RGB(240, 130, 60));
    cell->followButton->setTitle(core::localized("FOLLOW"), ui::ControlStateNormal);
    cell->followedButton->setTitle(core::localized("FOLLOWING"), ui::ControlStateNormal);
    cell->inviteButton->setTitle(core::localized("INVITE"), ui::ControlStateNormal);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->avatarImageView, cell->nameLabel,
                                                                  cell->weiboNameLabel})
        content->addSubview(view);
    if (cell->type == 1) {
        content->addSubview(cell->inviteButton);
        cell->weiboNameLabel->setHidden(true);
    } else {
        content->addSubview(cell->followButton);
        content->addSubview(cell->followedButton);
        // Follow and followed lie on top of each other, so one of them has to be hidden at any
        // time; updateButton swaps them.
        cell->followedButton->setHidden(true);
    }
    // The cell owns its buttons and they own these actions. A strong pointer here would close the
    // circle and the cell would never be freed.
    std::weak_ptr<RLUserAddWeiboViewCell> weak = cell;
    cell->followButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto c = weak.lock()) c->onFollow(); }, ui::ControlEventTouchUpInside);
    cell->followedButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto c = weak.lock()) c->onFollowed(); },
                                    ui::ControlEventTouchUpInside);
    cell->inviteButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto c = weak.lock()) c->onInvite(); }, ui::ControlEventTouchUpInside);
    return cell;
}

void RLUserAddWeiboViewCell::setData(Json* row, std::shared_ptr<OstraUserInfo> rowUser) {
    // The row is kept as a plain pointer, not copied, and is read again by updateButton and by the
    // invite action. It must stay valid while the cell can be tapped, so any change to the list
    // that moves or drops rows has to be followed by a reload.
    data = row;
    user = std::move(rowUser);
    auto placeholder = ui::imageNamed("avatar_placeholder.png");
    std::string avatar;
    // An invitation row takes name and picture from the row itself. A follow row takes both from
    // the user object and only the Weibo name from the row, and it alone can be selected, because
    // it leads to a profile.
    if (type == 1) {
        nameLabel->setText(row ? RLModelValues::textOrEmpty(*row, "username") : std::string());
        if (row) avatar = RLModelValues::textOrEmpty(*row, "avatar");
        selectionStyle = ui::TableViewCellSelectionStyle::None;
    } else {
        nameLabel->setText(user ? user->userName : std::string());
        weiboNameLabel->setText(row ? RLModelValues::textOrEmpty(*row, "sns_username") : std::string());
        if (user && user->avatar_m) avatar = user->avatar_m->absoluteString();
        selectionStyle = ui::TableViewCellSelectionStyle::Default;
    }
    // A reused cell may still be loading the picture of its former row. Without the cancel, that
    // picture could arrive later and replace the placeholder.
    if (avatar.empty()) {
        ZQNetworking::cancelImageRequestOperation(avatarImageView);
        avatarImageView->setImage(placeholder);
    } else {
        ZQNetworking::setImageWithURL(avatarImageView, avatar, placeholder);
    }
    updateButton();
}

void RLUserAddWeiboViewCell::updateButton() {
    if (type == 1) {
        // The flag lives in the row, where the invite action's success block writes it. Once it is
        // set, the button stays visible but disabled and loses its image.
        const bool invited = data && core::boolValue(*data, "invited");
        inviteButton->setEnabled(!invited);
        inviteButton->setImage(invited ? nullptr : ui::imageNamed("userinfo_addfriend_weibo_invite.png"),
                               ui::ControlStateNormal);
        inviteButton->setTitle(core::localized(invited ? "INVITED" : "INVITE"), ui::ControlStateNormal);
        return;
    }
    // Relation 1 offers to follow, while 2 and 4 show the user as followed. The follow and
    // unfollow blocks in cellForRowAtIndexPath write 2 and 1 to match.
    const int relation = user ? user->relation() : -1;
    if (relation == 1) {
        followButton->setHidden(false);
        followedButton->setHidden(true);
    } else if (relation == 2 || relation == 4) {
        followButton->setHidden(true);
        followedButton->setHidden(false);
    }
}

void RLUserAddWeiboViewCell::onFollow() {
    // This redraw shows the relation as held now; the new one is written when the service
    // confirms, and that block calls updateButton again.
    if (followAction) followAction();
    updateButton();
}

void RLUserAddWeiboViewCell::onFollowed() {
    if (unfollowAction) unfollowAction();
    updateButton();
}

void RLUserAddWeiboViewCell::onInvite() {
    // The action just opens the dialog, so the button still offers the invitation afterwards. It
    // changes with the reload that follows a successful send.
    if (inviteAction) inviteAction();
    updateButton();
}

// ---- The invitation ----

void RLInviteDialog::registerNib() {
    static const bool done = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            // Here the dialog is itself the nib's object, so the builder ignores the owner and
            // connects the buttons to the dialog it has just made.
            auto dialog = std::make_shared<RLInviteDialog>(ui::Rect(0, 0, 320, 568));
            dialog->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
            auto panel = ui::View::create(ui::Rect(20, 120, 280, 220));
            panel->setBackgroundColor(gfx::Color::white());
            panel->layer()->cornerRadius = 6;
            dialog->dialogView = panel;
            dialog->titleLabel = ui::Label::create(ui::Rect(15, 10, 250, 24));
            dialog->titleLabel->setFont(gfx::Font::boldSystemFontOfSize(15));
            dialog->textView = ui::TextView::create(ui::Rect(15, 40, 250, 110));
            dialog->textCountLabel = ui::Label::create(ui::Rect(165, 152, 100, 16));
            dialog->textCountLabel->setFont(gfx::Font::systemFontOfSize(11));
            dialog->textCountLabel->textAlignment = gfx::TextAlignment::Right;
            // The two buttons fill the panel's width of 280: 15 + 120 + 10 + 120 + 15.
            dialog->cancelButton = weiboRowButton(ui::Rect(15, 176, 120, 34), gfx::RGB(170, 170, 170));
            dialog->sendButton = weiboRowButton(ui::Rect(145, 176, 120, 34), gfx::RGB(77, 201, 213));
            for (const auto& view : std::vector<std::shared_ptr<ui::View>>{
                     dialog->titleLabel, dialog->textView, dialog->textCountLabel, dialog->cancelButton,
                     dialog->sendButton})
                panel->addSubview(view);
            dialog->addSubview(panel);
            // Weak for the same reason as in the cell: the dialog owns the buttons that hold these
            // actions.
            std::weak_ptr<RLInviteDialog> weak = dialog;
            dialog->sendButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto d = weak.lock()) d->onSend(); },
                                          ui::ControlEventTouchUpInside);
            dialog->cancelButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto d = weak.lock()) d->onCancel(); },
                                            ui::ControlEventTouchUpInside);
            return {ui::Value(dialog)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLInviteDialog> RLInviteDialog::create() {
    registerNib();
    return RLBaseDialog::create<RLInviteDialog>();
}

void RLInviteDialog::initialize() {
    RLBaseDialog::initialize();
    if (sendButton) sendButton->setTitle(core::localized("SEND"), ui::ControlStateNormal);
    if (cancelButton) cancelButton->setTitle(core::localized("CANCEL"), ui::ControlStateNormal);
    if (textView) textView->setTextViewDelegate(sharedAs<RLInviteDialog>());
}

void RLInviteDialog::setTitle(const std::string& title) { titleLabel->setText(title); }

void RLInviteDialog::setUser(std::shared_ptr<OstraUserInfo> user, const Json& friendRow) {
    currentUser = std::move(user);
    // Kept because the send action reads the friend's name from it later, when the list may have
    // changed.
    friendData = friendRow;
    textView->setText(core::format(core::localized("USERINFO_ADD_INVITE_WEIBO"),
                                   RLModelValues::textOrEmpty(friendRow, "username")));
    // The prepared text joins a translated sentence and a friend's name of any length, so it can
    // already be too long. Cutting comes before counting, so that the counter shows the text that
    // remains.
    truncateTextView();
    updateTextCountLabel();
}

std::string RLInviteDialog::text() const { return textView->text(); }

void RLInviteDialog::didShown() {
    RLBaseDialog::didShown();
    textView->becomeFirstResponder();
}

void RLInviteDialog::updateTextCountLabel() {
    textCountLabel->setText(core::format("%d/%d", static_cast<int>(weiboCharacters(text())),
                                         static_cast<int>(kMaxCharacters)));
}

void RLInviteDialog::truncateTextView() {
    // A text of exactly the limit passes untouched and without a toast. Returning early also
    // avoids setting the text again on each keystroke.
    if (weiboCharacters(text()) <= kMaxCharacters) return;
    textView->setText(weiboFirstCharacters(text(), kMaxCharacters));
    weiboToast(core::localized("TEXT_TOO_LONG"));
}

bool RLInviteDialog::shouldChangeTextInRange(ui::TextView& view, ui::TextRange, const std::string& replacement) {
    // Only a lone line break, as the return key sends it, closes the keyboard. A longer pasted
    // text that contains line breaks is let in.
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    return true;
}

void RLInviteDialog::textViewDidChange(ui::TextView&) {
    truncateTextView();
    updateTextCountLabel();
}

void RLInviteDialog::onSend() {
    // Holds the dialog until this method ends, because the action or dismiss may release the last
    // other reference. The action runs before dismiss, since it still reads the text from the
    // view.
    auto self = sharedAs<RLInviteDialog>();
    if (sendAction) sendAction(*this);
    dismiss();
}

void RLInviteDialog::onCancel() {
    auto self = sharedAs<RLInviteDialog>();
    if (cancelAction) cancelAction(*this);
    dismiss();
}

// ---- The list ----

void RLUserAddWeiboViewController::registerNib() {
    static const bool done = [] {
        // Registered along with the list, as the invite action opens the dialog from there.
        RLInviteDialog::registerNib();
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            auto view = ui::View::create(ui::Rect(0, 0, kWeiboListWidth, 504));
            auto field = ui::TextField::create(ui::Rect(10, 8, kWeiboListWidth - 20, 30));
            field->setBackgroundColor(gfx::Color::white());
            field->layer()->cornerRadius = 4;
            auto table = ui::TableView::create(ui::Rect(0, 46, kWeiboListWidth, 458));
            table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            view->addSubview(field);
            view->addSubview(table);
            if (auto screen = nibOwner<RLUserAddWeiboViewController>(owner)) {
                screen->tableView = table;
                table->setDataSource(screen);
                table->setDelegate(screen);
                // The search results use the same table as the plain list. The table's contents
                // therefore change only through shownList, and each switch between the two needs a
                // reload.
                screen->searchController = RLSearchDisplayController::create();
                screen->searchController->setSearchField(field);
                screen->searchController->searchResultsTableView = table;
                screen->searchController->searchContentsController = screen;
                screen->paginator = RLPaginator::create();
                screen->paginator->tableView = table;
                screen->paginator->delegate = screen;
            }
            return {ui::Value(view)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLUserAddWeiboSinaViewController> RLUserAddWeiboSinaViewController::initWithDefaultView() {
    registerNib();
    auto screen = initWithNibName<RLUserAddWeiboSinaViewController>(kNibName);
    // Entry 0 is the name shown to the user, entry 1 the name the service knows, used in the path
    // and in the invitation. Both must be set before the view loads, because viewDidLoad builds
    // the title from entry 0.
    screen->weiboText = {{0, core::localized("SINA_WEIBO")}, {1, "sina"}};
    return screen;
}

std::shared_ptr<RLUserAddWeiboTencentViewController> RLUserAddWeiboTencentViewController::initWithDefaultView() {
    registerNib();
    auto screen = initWithNibName<RLUserAddWeiboTencentViewController>(kNibName);
    screen->weiboText = {{0, core::localized("TENCENT_WEIBO")}, {1, "tencent"}};
    return screen;
}

std::string RLUserAddWeiboViewController::weiboTextAt(int index) const {
    // A lookup by find keeps the method const and adds no entry; an index that was not set gives
    // an empty string.
    auto it = weiboText.find(index);
    return it == weiboText.end() ? std::string() : it->second;
}

void RLUserAddWeiboViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::format(core::localized("USERINFO_ADD_WEIBO_TITLE"), weiboTextAt(0)));
    searchController->searchField()->placeholder =
        core::format(core::localized("USERINFO_ADD_WEIBO_SEARCH_PLACEHOLDER"), weiboTextAt(0));
    // Off until the first answer arrives; from then on updateUI sets it from the cursor.
    paginator->setHasMorePage(false);
}

void RLUserAddWeiboViewController::viewWillAppear(bool animated) {
    // Back from a profile: the row's follow state may have changed there.
    if (selected_ && tableView && selected_->row < tableView->numberOfRowsInSection(0)) {
        tableView->reloadRowsAtIndexPaths({*selected_}, ui::TableViewRowAnimation::Automatic);
        tableView->deselectRowAtIndexPath(*selected_, true);
        // Cleared once used, so that later appearances don't reload the row again. The bounds test
        // above is needed because the list may have become shorter while the profile was open.
        selected_.reset();
    }
    OstraViewControllerBase::viewWillAppear(animated);
}

std::optional<std::vector<Json>>& RLUserAddWeiboViewController::shownList() {
    // None means that no first page has arrived or that the last one failed; an empty list means
    // an answer without rows. shownCursor makes the same test, and the two must stay alike, or one
    // list would be paged with the other's cursor.
    return searchController && searchController->isActive ? filteredFriendList : friendList;
}

Json& RLUserAddWeiboViewController::shownCursor() {
    return searchController && searchController->isActive ? filteredNextPageIndex : nextPageIndex;
}

bool RLUserAddWeiboViewController::isModelLoaded() { return shownList().has_value(); }

std::string RLUserAddWeiboViewController::urlForLoadingModel(bool more) const {
    // Each value is escaped as one query value: a query holding "&" or "="
    // stays one query.
    std::string path = core::format("accounts/recommended_friends/%@/", weiboTextAt(1));
    // The cursor is kept as the JSON value the server sent. A string goes in as it is, and any
    // other type is turned into text first.
    auto cursorText = [](const Json& cursor) {
        return cursor.is_string() ? cursor.get<std::string>() : core::toString(&cursor);
    };
    if (searchController && searchController->isActive) {
        path += "?query=" + core::percentEscapeQueryValue(searchController->searchField()->text());
        if (more && !filteredNextPageIndex.is_null())
            path += "&start_openid=" + core::percentEscapeQueryValue(cursorText(filteredNextPageIndex));
    } else if (!nextPageIndex.is_null()) {
        path += "?start_openid=" + core::percentEscapeQueryValue(cursorText(nextPageIndex));
    }
    return ostraAPIBase() + "/" + path;
}

void RLUserAddWeiboViewController::loadModel() { startPage(false); }

void RLUserAddWeiboViewController::loadModelMore() { startPage(true); }

void RLUserAddWeiboViewController::startPage(bool more) {
    RL_ASSERT_MAIN_THREAD();
    showWVProgressHUD();
    // Noted at the time of sending and captured by both blocks. The user may enter or leave search
    // before the answer comes, and it must still land in the list it was asked for.
    const bool searching = searchController && searchController->isActive;
    auto request = requestWithUrl(urlForLoadingModel(more));
    std::weak_ptr<RLUserAddWeiboViewController> weak = sharedAs<RLUserAddWeiboViewController>();
    request->setSucceedBlock([weak, searching, more](std::shared_ptr<OstraJsonResponse> response) {
        if (auto self = weak.lock()) self->takePage(searching, more, response ? response->responseDictionary() : nullptr);
    });
    request->setFailedBlock([weak, searching, more](const core::Error*, std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        // A failed first page drops the list and its cursor, so isModelLoaded is false again. A
        // failed next page leaves the rows already held and their cursor as they were.
        if (!more) {
            (searching ? self->filteredFriendList : self->friendList).reset();
            (searching ? self->filteredNextPageIndex : self->nextPageIndex) = nullptr;
        }
        self->modelLoadFailed();
        if (!more) {
            const Json* answer = response ? response->responseDictionary() : nullptr;
            // The server's prompt is a key for core::localized, not a text to show. If it is
            // missing, the toast gets an empty string and does not appear.
            const std::string prompt = answer && answer->is_object() ? RLModelValues::textOrEmpty(*answer, "prompt") : "";
            weiboToast(prompt.empty() ? std::string() : core::localized(prompt));
            self->updateUI();
        }
    });
    startAsyncRequest(request);
}

void RLUserAddWeiboViewController::takePage(bool searching, bool more, const Json* answer) {
    auto& list = searching ? filteredFriendList : friendList;
    auto& cursor = searching ? filteredNextPageIndex : nextPageIndex;
    // A first page replaces the list and a next page is added to it; a next page that finds no
    // list starts one. The list exists after this even when the answer is null, so the screen
    // counts as loaded and empty.
    if (!more || !list) list.emplace();
    const Json* items = answer && answer->is_object() ? core::field(*answer, "items") : nullptr;
    if (items && items->is_array())
        for (const auto& item : *items)
            if (item.is_object()) list->push_back(item);
    const Json* next = answer && answer->is_object() ? core::field(*answer, "next_start_openid") : nullptr;
    // A missing "next_start_openid" ends the paging. For example, items [{..}, 5, {..}] with the
    // cursor "77" add two rows, as the 5 is no object, and leave "77" for the next request.
    cursor = next ? *next : Json(nullptr);
    modelDidLoad();
}

void RLUserAddWeiboViewController::modelLoadFailed() { hideWVProgressHUD(); }

void RLUserAddWeiboViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    updateUI();
}

void RLUserAddWeiboViewController::updateUI() {
    // modelDidLoad and the failure block may get here while there is no table to draw into.
    if (!tableView) return;
    paginator->endLoading();
    // Uses the cursor of the list on view, which need not be the one that was just filled: an
    // answer for the plain list during a search must not change the paging of the search.
    paginator->setHasMorePage(!shownCursor().is_null());
    EmptyView::reloadDataWithEmptyImg(tableView, ui::imageNamed("userinfo_nouser.png"));
}

std::shared_ptr<OstraUserInfo> RLUserAddWeiboViewController::userOfRow(const Json& row) {
    const Json* dict = core::field(row, "user");
    if (!dict || !dict->is_object()) return nullptr;
    const uint64_t id = core::idValue(*dict, "id");
    // One object is kept per user id and shared by both lists, so a follow made in the search
    // result also shows in the plain list. The first row seen fills the object and later rows with
    // that id don't refresh it. If none could be made, the slot stays null and the next call tries
    // again.
    auto& user = users[id];
    if (!user) user = OstraUserInfo::userInfoFromDict(*dict);
    return user;
}

int RLUserAddWeiboViewController::numberOfRowsInSection(ui::TableView&, int) {
    auto& list = shownList();
    return list ? static_cast<int>(list->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RLUserAddWeiboViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
    auto& list = shownList();
    // Guards against a row the table still asks for after the list has been switched or shortened.
    if (!list || path.row < 0 || static_cast<size_t>(path.row) >= list->size()) return nullptr;
    Json& row = (*list)[static_cast<size_t>(path.row)];
    const int type = RLModelValues::codeIn(core::field(row, "content_type")) == 1 ? 1 : 0;
    auto cell = std::dynamic_pointer_cast<RLUserAddWeiboViewCell>(table.dequeueReusableCellWithIdentifier(
        type == 1 ? "RLUserAddWeiboViewCellInvite" : "RLUserAddWeiboViewCellFollow"));
    if (!cell) cell = RLUserAddWeiboViewCell::createWithType(type);
    // Only follow rows have a user object; an invitation row is drawn from its JSON alone.
    auto user = type == 0 ? userOfRow(row) : nullptr;
    cell->setData(&row, user);
    std::weak_ptr<RLUserAddWeiboViewController> weak = sharedAs<RLUserAddWeiboViewController>();
    // The cell stores the actions built below, so they hold it weakly. A strong pointer would keep
    // each cell alive through its own action.
    std::weak_ptr<RLUserAddWeiboViewCell> weakCell = cell;
    if (type == 0) {
        // The user is captured strongly, so the relation is still written if the screen closes
        // before the answer. The screen and the cell are held weakly and are skipped once they are
        // gone.
        auto relate = [weak, weakCell, user](bool follow) {
            auto self = weak.lock();
            if (!self || !user) return;
            self->showWVProgressHUD();
            auto done = [weak, weakCell, user, follow] {
                if (auto s = weak.lock()) s->hideWVProgressHUD();
                user->setRelation(follow ? 2 : 1);
                // By the time the answer comes, the cell may have been reused for another row.
                // Comparing the user keeps a follow of one person from redrawing the button of the
                // next.
                if (auto c = weakCell.lock(); c && c->user == user) c->updateButton();
            };
            // A failure leaves the relation alone, so the button keeps its state and the user can
            // try again.
            auto failed = [weak] { if (auto s = weak.lock()) s->hideWVProgressHUD(); };
            if (follow)
                user->followWithBlock(done, failed);
            else
                user->unFollowWithBlock(done, failed);
        };
        // All three actions are set on every pass, for either type, so that a reused cell keeps no
        // block from its former row.
        cell->followAction = [relate] { relate(true); };
        cell->unfollowAction = [relate] { relate(false); };
        cell->inviteAction = nullptr;
    } else {
        const std::string openid = RLModelValues::keyTextFromValue(core::field(row, "uid")).value_or("");
        cell->followAction = cell->unfollowAction = nullptr;
        cell->inviteAction = [weak, weakCell, openid] {
            auto self = weak.lock();
            if (!self) return;
            auto cellNow = weakCell.lock();
            // The row is fetched through the cell at the time of the tap. Capturing a pointer to
            // it in the block would tie the block to the list as it stands now.
            Json* rowNow = cellNow ? cellNow->data : nullptr;
            if (!rowNow) return;
            auto dialog = RLInviteDialog::create();
            if (!dialog) return;
            dialog->setTitle(core::format(core::localized("USERINFO_ADD_WEIBO_INVITE_TITLE"), self->weiboTextAt(0)));
            dialog->setUser(OstraModel::sharedInstance()->currentUserInfo(), *rowNow);
            dialog->sendAction = [weak, openid](RLInviteDialog& d) {
                auto s = weak.lock();
                // Read again at the time of sending, since the user may have signed out while the
                // dialog was open; then nothing is sent, and onSend still closes the dialog.
                auto me = OstraModel::sharedInstance()->currentUserInfo();
                if (!s || !me) return;
                s->showWVProgressHUD();
                // Everything needed from the dialog is taken here, because it is dismissed as soon
                // as this action returns.
                const Json info = {{"open_id", openid},
                                   {"name", RLModelValues::textOrEmpty(d.friendData, "username")},
                                   {"text", d.text()},
                                   {"sns", s->weiboTextAt(1)}};
                me->invite(
                    info,
                    [weak, openid] {
                        auto s2 = weak.lock();
                        if (!s2) return;
                        s2->hideWVProgressHUD();
                        // The row may have moved: find it by its id.
                        for (auto* list : {&s2->friendList, &s2->filteredFriendList})
                            if (*list)
                                for (auto& r : **list)
                                    if (RLModelValues::keyTextFromValue(core::field(r, "uid")) == openid) r["invited"] = true;
                        // Each cell reads "invited" again through setData, which disables the
                        // button. Both lists were marked, as the friend may stand in both. A row
                        // without a readable uid gives no value, which is not equal to an empty
                        // openid, so such rows are not marked by mistake.
                        if (s2->tableView) s2->tableView->reloadData();
                    },
                    [weak] { if (auto s2 = weak.lock()) s2->hideWVProgressHUD(); });
            };
            dialog->showInView(self->view());
        };
    }
    return cell;
}

void RLUserAddWeiboViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    auto& list = shownList();
    if (!list || path.row < 0 || static_cast<size_t>(path.row) >= list->size()) return;
    Json& row = (*list)[static_cast<size_t>(path.row)];
    // Only app users (type 0) have a profile to open.
    if (RLModelValues::codeIn(core::field(row, "content_type")) != 0) return;
    // The profile gets the same object the row is drawn from, so a relation changed on it there is
    // what the row shows after the reload in viewWillAppear.
    auto user = userOfRow(row);
    auto page = RLUserViewController::create();
    auto nav = navigationController();
    if (!user || !page || !nav) return;
    page->userInfo = user;
    // Set only when the profile is really about to open; viewWillAppear takes it as the sign that
    // a row needs a reload.
    selected_ = path;
    nav->pushViewController(page, true);
}

// The paginator works out from the two scroll events when the next page is due and answers through
// paginatorTriggeredLoadNext. Both have to be passed on.
void RLUserAddWeiboViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { paginator->didScroll(scrollView); }

void RLUserAddWeiboViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    paginator->didEndDragging(scrollView);
}

void RLUserAddWeiboViewController::paginatorTriggeredLoadNext() { loadModelMore(); }

std::optional<bool> RLUserAddWeiboViewController::searchDisplayControllerShouldBeginSearch(
    RLSearchDisplayController& controller) {
    return !controller.shouldEndSearch();
}

void RLUserAddWeiboViewController::searchDisplayControllerDidBeginSearch(RLSearchDisplayController&) {
    // A new query starts without the previous query's cursor.
    filteredNextPageIndex = nullptr;
    // Search must already be active at this point: startPage takes the target list from that
    // state, and the address takes the query from the field.
    loadModel();
}

// Ending a search needs no request. The plain list and its cursor were kept apart from the search
// result, so redrawing brings them back as they were.
void RLUserAddWeiboViewController::searchDisplayControllerDidEndSearch(RLSearchDisplayController&) { modelDidLoad(); }
