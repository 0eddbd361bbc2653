/*
 * Lists the tips of one place in pages, filtered by tag, and leads to the editor for adding,
 * changing or removing a tip. Each load goes through startPage, which gives the request a
 * generation number and a page kind; the callbacks drop answers of an older generation and use the
 * kind to replace the list, extend it or scroll to one tip. tips, tags, selectedTagType and
 * moreDataIndex are the shared state: the last two shape the next request, and updateUI draws from
 * the first two. The editor reports back through callbacks that end in reselect or remove. The
 * paginator and the add button both follow the table's scrolling.
 */
#include "app/place/RLDestinationPlaceTipsViewController.h"

#include <algorithm>

#include "app/category/NSNumber+idValue.h"
#include "app/category/UITableView+EmptyView.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLReview.h"
#include "app/model/RLTipTag.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/place/RLDestinationTipEditViewController.h"
#include "app/place/RLTipCell.h"
#include "app/place/RLTipTagsView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Marks the list requests of this screen, so that startPage can cancel them as a group and the
// callbacks can ignore other requests.
constexpr int kTipsRequestTag = 31;
constexpr const char* kTipsGenerationKey = "generation";
constexpr const char* kTipsKindKey = "kind";

void registerTipsNib() {
    using Screen = RLDestinationPlaceTipsViewController;
    if (ui::Nib::exists(Screen::kClassName)) return;
    ui::Nib::registerNib(Screen::kClassName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
        auto table = ui::TableView::create(view->bounds());
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        view->addSubview(table);
        auto header = ui::View::create(ui::Rect(0, 0, 320, 0));
        // The header starts with no height while the tags view sits inside it; clipping keeps the
        // tags from being drawn over the rows until updateUI gives the header its height.
        header->setClipsToBounds(true);
        auto tagsView = std::make_shared<RLTipTagsView>(ui::Rect(10, Screen::kHeaderTop, 300, 0));
        header->addSubview(tagsView);
        table->setTableHeaderView(header);
        auto paginator = RLPaginator::create();
        // Centred: on a width of 320 the left edge is (320 - 130) / 2 = 95. The top is 56 above
        // the bottom edge and the button is 38 high, which leaves 18 below it; the flexible top
        // margin keeps that gap when the view's height changes.
        auto add = ui::Button::create(ui::Rect((size.width - 130) / 2, view->bounds().height() - 56, 130, 38));
        add->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        add->setBackgroundColor(gfx::RGB(74, 189, 204));
        add->layer()->cornerRadius = 19;
        add->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        add->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
        add->setImage(ui::imageNamed("user_review_add"), ui::ControlStateNormal);
        add->imageEdgeInsets = ui::EdgeInsets{0, -4, 0, 4};
        add->accessibilityLabel = "add tip";
        view->addSubview(add);
        // The screen gets its views only when it is the nib's owner. The paginator is not in the
        // view tree yet; viewDidLoad makes it the table's footer.
        if (auto screen = OstraViewControllerBase::nibOwner<Screen>(owner)) {
            screen->tableView = table;
            screen->tableHeader = header;
            screen->tagHeader = tagsView;
            screen->paginator = paginator;
            screen->addbutton = add;
        }
        return {ui::Value(view)};
    });
}

std::shared_ptr<ui::ViewController> makeTipsScene() {
    return OstraViewControllerBase::initWithNibName<RLDestinationPlaceTipsViewController>(
        RLDestinationPlaceTipsViewController::kClassName);
}

}  // namespace

// ---- Making ----

void RLDestinationPlaceTipsViewController::registerClass() {
    // The static makes the body run once. This matters because the factory registered below calls
    // create(), which calls registerClass() again.
    static const bool done = [] {
        using Self = RLDestinationPlaceTipsViewController;
        registerTipsNib();
        RLDestinationTipEditViewController::registerClass();
        auto board = ui::Storyboard::define(kStoryboardName);
        board->registerScene(kClassName, makeTipsScene);
        board->registerPrototypeCell(kClassName, RLTipCell::kClassName,
                                     []() -> std::shared_ptr<ui::View> { return RLTipCell::create(); });
        // Adding and editing push the same editor; prepareForSegue tells them apart by the segue's
        // identifier.
        for (const char* segue : {kNewTipSegue, kEditTipSegue})
            board->registerSegue(kClassName, segue,
                                 ui::SegueDefinition(ui::SegueKind::Push, RLDestinationTipEditViewController::kClassName));
        // Made by name it is still its storyboard's scene, whose segues it uses.
        PlaceLists::receivePlaceKeys(ui::ClassRegistry::shared().registerClass<Self, OstraViewControllerBase>(
                                         kClassName, [] { return create(); }))
            .property("place", &Self::place)
            .receive<Json>("tipId", [](Self& self, Json id) {
                // The identifier may come as any JSON value and is kept as text. Empty text is
                // dropped, so that handedTipId can still fall back to the parent's parameter.
                const std::string text = core::toString(&id);
                if (!text.empty()) self.wantedTipId = text;
            });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLDestinationPlaceTipsViewController> RLDestinationPlaceTipsViewController::create() {
    registerClass();
    auto board = ui::Storyboard::storyboardWithName(kStoryboardName);
    return std::dynamic_pointer_cast<RLDestinationPlaceTipsViewController>(
        board ? board->instantiateViewControllerWithIdentifier(kClassName) : nullptr);
}

// ---- Set-up and appearance ----

void RLDestinationPlaceTipsViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Makes the first ordinary page scroll the tags out of sight; hideTagsHeader clears the flag,
    // so later pages start at the top with the tags showing.
    shouldHideTagsHeader = true;
    setOstraTitle(place ? place->name : "");
    auto self = sharedAs<RLDestinationPlaceTipsViewController>();
    if (paginator && tableView) {
        paginator->tableView = tableView;
        paginator->delegate = self;
        tableView->setTableFooterView(paginator);
        paginator->setHasMorePage(hasMoreData());
    }
    if (tagHeader) {
        tagHeader->buttonClass = [] { return std::make_shared<RLTipTagHeaderButton>(); };
        tagHeader->selectedType = kAllTips;
        // The screen holds the tags view and the tags view holds this callback, so a strong
        // reference here would keep both alive for good.
        std::weak_ptr<RLDestinationPlaceTipsViewController> weak = self;
        tagHeader->tagButtonClicked = [weak](const std::shared_ptr<RLTipTag>& tag) {
            if (auto screen = weak.lock(); screen && tag) screen->selectType(tag->tagType);
        };
    }
    selectedTagType = kAllTips;
    if (addbutton) {
        addbutton->setTitle(core::localized("ADD_TIP"), ui::ControlStateNormal);
        addbutton->addTarget(self, &RLDestinationPlaceTipsViewController::addNewTip, ui::ControlEventTouchUpInside);
    }
    // Lets the next loadModel look for a handed tip.
    scrollToPosition = false;
    if (!tableView) return;
    tableView->registerCellFactory(RLTipCell::kClassName,
                                   [](const std::string& id) -> std::shared_ptr<ui::TableViewCell> {
                                       return RLTipCell::create(id);
                                   });
    // The table gets its data source only after the cell factory is registered, so no row can be
    // asked for before its cell can be made.
    tableView->setDataSource(self);
    tableView->setDelegate(self);
}

void RLDestinationPlaceTipsViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (tableView) tableView->setContentOffset(tableoffset);
}

void RLDestinationPlaceTipsViewController::viewWillDisappear(bool animated) {
    // The offset is kept when the screen goes and put back in viewWillAppear, so returning from
    // the editor finds the list where it was.
    if (tableView) tableoffset = tableView->contentOffset();
    OstraViewControllerBase::viewWillDisappear(animated);
}

// ---- Requests ----

std::optional<std::string> RLDestinationPlaceTipsViewController::urlForLoadingModel(std::optional<uint64_t> tipId) const {
    auto key = place ? PlaceLists::placeKey(*place) : std::nullopt;
    if (!key) return std::nullopt;
    // A wanted tip is asked for by its identifier, and the service picks the page; otherwise the
    // page begins at moreDataIndex. With key "5/42", index 20 and tag 3 the path is
    // "destination/place/5/42/tips/?start=20&tag_id=3". The tag is left out for kAllTips.
    std::string path = tipId ? core::format("destination/place/%@/tips/?tip_id=%llu", *key,
                                            static_cast<unsigned long long>(*tipId))
                             : core::format("destination/place/%@/tips/?start=%llu", *key,
                                            static_cast<unsigned long long>(moreDataIndex));
    if (selectedTagType != kAllTips) path = core::format("%@&tag_id=%d", path, selectedTagType);
    return path;
}

uint64_t RLDestinationPlaceTipsViewController::moreDataIndexFromJSON(const Json* value) {
    if (core::isMissing(value)) return 0;
    // The text "<null>" counts as no next page, just like a missing value. 0 is also the index
    // selectType sets to start a list from its beginning.
    if (value->is_string() && value->get<std::string>() == "<null>") return 0;
    return idValue::idValue(value);
}

// Begins a request that replaces the running one, whatever its kind. The running one is given up
// even when the place has no key; the result is then false, no callback follows, and the caller
// has to call modelLoadFailed.
bool RLDestinationPlaceTipsViewController::startPage(PageKind kind, std::optional<uint64_t> tipId) {
    // Whatever runs now answers a question nobody asks any more.
    ++generation_;
    if (auto executor = accessor()) executor->cancelRequestByTag(kTipsRequestTag);
    auto path = urlForLoadingModel(tipId);
    if (!path) {
        core::log(core::LogLevel::kWarning, kClassName, "the place has no identifier to list its tips by");
        return false;
    }
    auto request = requestWithUrl(ostraAPIBase() + "/" + *path);
    request->tag = kTipsRequestTag;
    // Both values travel with the request, since the fields may have moved on by the time it is
    // answered. If generation 4 is running and a tag is tapped, the new request carries 5 and a
    // late answer with 4 is ignored.
    request->userinfo = Json{{kTipsGenerationKey, generation_}, {kTipsKindKey, static_cast<int>(kind)}};
    startAsyncRequest(request);
    return true;
}

std::optional<std::string> RLDestinationPlaceTipsViewController::handedTipId() const {
    // An identifier given to this screen itself goes before the one its parent holds.
    if (wantedTipId) return wantedTipId;
    if (auto* parent = dynamic_cast<RLPlaceTipsParams*>(parentViewController().get())) return parent->params();
    return std::nullopt;
}

void RLDestinationPlaceTipsViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    showWVProgressHUD();
    // A handed tip is used for one load only. The flag is set before the request, so a later tag
    // choice or reload gets an ordinary page instead of jumping back to that tip. The two-argument
    // selectType calls startPage directly, so this does not recurse.
    if (!scrollToPosition) {
        if (auto handed = handedTipId()) {
            scrollToPosition = true;
            selectType(kAllTips, idValue::idValue(std::string_view(*handed)));
            return;
        }
    }
    if (!startPage(PageKind::First, std::nullopt)) modelLoadFailed();
}

void RLDestinationPlaceTipsViewController::loadModelMore() {
    RL_ASSERT_MAIN_THREAD();
    // Without a first answer there is no list to extend, and a request for more would cancel the
    // first page still on its way.
    if (!tips) return;
    if (!startPage(PageKind::Next, std::nullopt)) modelLoadFailed();
}

void RLDestinationPlaceTipsViewController::selectType(int type) {
    RL_ASSERT_MAIN_THREAD();
    // The footer is told there is no next page until the new list arrives; a loadModelMore in
    // between would supersede the request for that list.
    if (paginator) {
        paginator->endLoading();
        paginator->setHasMorePage(false);
    }
    // Has to come before loadModel, which sends this index as it stands; a value left from the old
    // filter would start the new list in its middle.
    moreDataIndex = 0;
    if (tagHeader) tagHeader->selectedType = type;
    selectedTagType = type;
    loadModel();
}

// Loads the page holding one tip under the given filter. moreDataIndex needs no reset here, as the
// path uses the tip's identifier in its place and the answer sets a new index.
void RLDestinationPlaceTipsViewController::selectType(int type, uint64_t wantId) {
    RL_ASSERT_MAIN_THREAD();
    if (tagHeader) tagHeader->selectedType = type;
    selectedTagType = type;
    showWVProgressHUD();
    if (!startPage(PageKind::TipId, wantId)) modelLoadFailed();
}

void RLDestinationPlaceTipsViewController::readFirstPage(const Json& answer) {
    // An engaged but empty list means an answer has come and held no tips; loadModelMore relies on
    // the difference.
    if (!tips) tips.emplace();
    tips->clear();
    appendTips(answer);
    tags.clear();
    for (const auto& entry : core::arrayValue(answer, "tags"))
        if (entry.is_object()) tags.push_back(RLTipTag::tipTagFromDict(entry));
    // The entry for all tips is added only when the service names some tags: three tags give four
    // buttons, none gives an empty header that updateUI folds away.
    if (!tags.empty()) tags.insert(tags.begin(), RLTipTag::tipTagWithType(kAllTips, std::nullopt));
}

void RLDestinationPlaceTipsViewController::appendTips(const Json& answer) {
    if (!tips) tips.emplace();
    for (const auto& entry : core::arrayValue(answer, "tips"))
        if (entry.is_object()) tips->push_back(RLReview::createWithData(entry));
    // Replaced with each page, so an answer without "next_start" sets it back to 0 rather than
    // keeping the old index.
    moreDataIndex = moreDataIndexFromJSON(core::field(answer, "next_start"));
}

void RLDestinationPlaceTipsViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                           std::shared_ptr<OstraResponse> response) {
    if (request->tag != kTipsRequestTag) return;
    if (core::idValue(request->userinfo, kTipsGenerationKey) != generation_) return;  // superseded
    const auto kind = static_cast<PageKind>(core::intValue(request->userinfo, kTipsKindKey));
    const Json& answer = PlaceLists::answerObject(response);
    // A following page only extends the list; returning here leaves the scroll position alone.
    if (kind == PageKind::Next) {
        appendTips(answer);
        updateUI();
        return;
    }
    readFirstPage(answer);
    updateUI();
    if (kind == PageKind::TipId) {
        // The row of the wanted tip within this page. When it is missing, the default of -1 fails
        // the range check and the table is not scrolled.
        const int64_t position = core::intValue(answer, "position", -1);
        if (tableView && position >= 0 && position < static_cast<int64_t>(tipCount()))
            tableView->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(position), 0),
                                              ui::TableViewScrollPosition::Top, false);
        return;
    }
    if (shouldHideTagsHeader) {
        std::weak_ptr<RLDestinationPlaceTipsViewController> weak = sharedAs<RLDestinationPlaceTipsViewController>();
        // Put off to a later turn of the main loop, after the reload in updateUI, and held weakly
        // because the screen may be gone by then.
        core::dispatchMain([weak] {
            if (auto self = weak.lock()) self->hideTagsHeader();
        });
    } else if (tableView) {
        tableView->setContentOffset({0, 0});
    }
}

void RLDestinationPlaceTipsViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                        std::shared_ptr<OstraResponse> response) {
    if (request->tag != kTipsRequestTag) return;
    if (core::idValue(request->userinfo, kTipsGenerationKey) != generation_) return;
    modelLoadFailed();
    // A failed following page ends quietly, with the rows already there still in place; the other
    // kinds show the service's prompt if it sent one.
    if (static_cast<PageKind>(core::intValue(request->userinfo, kTipsKindKey)) == PageKind::Next) return;
    const Json* prompt = core::field(PlaceLists::answerObject(response), "prompt");
    if (prompt && prompt->is_string() && !prompt->get<std::string>().empty())
        ui::Toast::show(core::localized(prompt->get<std::string>()), ui::ToastPosition::Center, 2000);
}

// Ends a load that brought nothing, whether the request failed or startPage could not make one.
// The tips and moreDataIndex stay as they are, so asking for more again sends the same start.
void RLDestinationPlaceTipsViewController::modelLoadFailed() {
    hideWVProgressHUD();
    // The footer would otherwise spin for good; the next drag asks again.
    if (paginator) paginator->endLoading();
}

// ---- Drawing ----

void RLDestinationPlaceTipsViewController::updateUI() {
    hideWVProgressHUD();
    if (paginator) {
        paginator->endLoading();
        paginator->setHasMorePage(hasMoreData());
    }
    if (!tableView) return;
    EmptyView::reloadDataWithEmptyImg(tableView, ui::imageNamed("no_tips.png"));
    tableView->setBackgroundColor(tipCount() > 0 ? gfx::Color::clear() : gfx::Color::white());
    if (tagHeader && tableHeader) {
        const double height = tagHeader->showTags(tags).height;
        if (height != 0) {
            // The header is as tall as the tags plus the gap above them. The tags view is moved
            // back to that gap because its frame was just set anew for these tags.
            tableHeader->setFrame({0, 0, 320, height + kHeaderTop});
            auto frame = tagHeader->frame();
            tagHeader->setFrame({frame.x(), kHeaderTop, frame.width(), frame.height()});
        } else {
            tableHeader->setFrame({0, 0, 320, 0});
        }
        // Handed to the table again after the resize, so that the rows below move to the new
        // height.
        tableView->setTableHeaderView(tableHeader);
    }
    // This only brings the button back; hiding it is left to scrollViewDidEndDragging.
    if (addbutton && (tipCount() == 0 || lastRowAboveAddButton())) addbutton->setHidden(false);
}

bool RLDestinationPlaceTipsViewController::lastRowAboveAddButton() {
    if (!tableView || !addbutton || tipCount() == 0) return false;
    // The row's rectangle is in the table's content, with no scroll offset taken off, so this asks
    // whether the whole list is short enough to end above the button. With the button's top at
    // 448, a list ending at 300 gives true and one ending at 900 gives false, wherever the table
    // is scrolled.
    const auto last = tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(tipCount()) - 1, 0));
    return last.maxY() < addbutton->frame().y();
}

void RLDestinationPlaceTipsViewController::hideTagsHeader() {
    // Scrolling by the header's own height puts the first row's section at the top, with the tags
    // just above it, within reach of a pull.
    if (shouldHideTagsHeader && tableView && tableView->tableHeaderView())
        tableView->setContentOffset({0, tableView->tableHeaderView()->frame().height()});
    shouldHideTagsHeader = false;
}

void RLDestinationPlaceTipsViewController::showTagsHeader() {
    if (tableView) tableView->setContentOffset({0, 0});
}

void RLDestinationPlaceTipsViewController::scrollViewSrollToTop() {
    if (tableView) tableView->setContentOffset({0, 0}, true);
}

// ---- Saving and removing ----

int RLDestinationPlaceTipsViewController::filterForSavedTip(const RLReview& tip) {
    // Only a tip with exactly one tag, counted over both lists, has a filter of its own. One tag
    // in each list makes two, so such a tip is shown under all tips.
    const size_t count = tip.tags.size() + tip.othertags.size();
    if (count != 1) return kAllTips;
    const auto& only = tip.tags.empty() ? tip.othertags.front() : tip.tags.front();
    if (!only) return kAllTips;
    // Tags that are not built in share the one filter kOwnTags, whatever their own type is.
    return only->isBuiltInTag() ? only->tagType : kOwnTags;
}

void RLDestinationPlaceTipsViewController::reselect(const std::shared_ptr<RLReview>& tip) {
    if (!tip) return;
    // The list is loaded again around the saved tip instead of being patched, so the tip appears
    // where the service sorts it. The editor calls this after both adding and editing.
    selectType(filterForSavedTip(*tip), tip->remoteId);
}

void RLDestinationPlaceTipsViewController::remove(const std::shared_ptr<RLReview>& tip) {
    if (tips && tip) {
        // Takes the tip out of the local list only, without a request; a tip that is not in the
        // list changes nothing.
        auto it = std::find_if(tips->begin(), tips->end(), [&](const std::shared_ptr<RLReview>& held) {
            return held && held->isEqual(tip);
        });
        if (it != tips->end()) tips->erase(it);
    }
    // When the last tip of a filter is gone, the list goes back to all tips and asks the service
    // again.
    if (tipCount() > 0)
        updateUI();
    else
        selectType(kAllTips);
}

// ---- Segues ----

void RLDestinationPlaceTipsViewController::addNewTip() {
    RL_ASSERT_MAIN_THREAD();
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        showLoginPrompt();
        return;
    }
    // The sender is the screen itself, which holds no trip, so prepareForSegue fills in a tip for
    // the list's place.
    ui::Storyboard::performSegue(sharedAs<ui::ViewController>(), kNewTipSegue, ui::Value(sharedAs<ui::ViewController>()))
        .ignore();  // a refusal is reported by the storyboard itself
}

void RLDestinationPlaceTipsViewController::addNewTipForTrip(const std::shared_ptr<OstraTrip>& trip,
                                                            const std::shared_ptr<ui::ViewController>& previous) {
    // The sender carries the trip and the controller to return to, and its type is what makes
    // prepareForSegue choose the trip's branch.
    auto sender = std::make_shared<RLNewTipForTrip>(RLNewTipForTrip{trip, previous});
    ui::Storyboard::performSegue(sharedAs<ui::ViewController>(), kNewTipSegue, ui::Value(sender))
        .ignore();  // a refusal is reported by the storyboard itself
}

bool RLDestinationPlaceTipsViewController::shouldPerformSegueWithIdentifier(const std::string& identifier,
                                                                            const ui::Value&) {
    // Only adding needs the check here; didSelectRowAtIndexPath has already made sure of a
    // signed-in owner before it starts the edit segue.
    if (identifier != kNewTipSegue) return true;
    if (OstraModel::sharedInstance()->currentUserInfo()) return true;
    showLoginPrompt();
    return false;
}

void RLDestinationPlaceTipsViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                           const ui::Value& sender) {
    auto editor = std::dynamic_pointer_cast<RLDestinationTipEditViewController>(segue->destinationViewController());
    if (!editor) return;
    std::weak_ptr<RLDestinationPlaceTipsViewController> weak = sharedAs<RLDestinationPlaceTipsViewController>();
    // The callback holds the screen weakly, so an editor that outlives the list does nothing when
    // it saves.
    editor->tipAddedAction = [weak](const std::shared_ptr<RLReview>& tip) {
        if (auto self = weak.lock()) self->reselect(tip);
    };
    if (segue->identifier() == kEditTipSegue) {
        editor->tip = sender.object<RLReview>();
        // Only an existing tip can be removed from the list, so a new one gets no such callback.
        editor->tipRemovedAction = [weak](const std::shared_ptr<RLReview>& tip) {
            if (auto self = weak.lock()) self->remove(tip);
        };
        return;
    }
    auto tip = std::make_shared<RLReview>();
    if (auto forTrip = sender.object<RLNewTipForTrip>()) {
        // A missing trip gives trip id 0 and no point; a trip without points still passes on its
        // id but leaves the place name unset.
        auto latest = forTrip->trip ? forTrip->trip->latestAddedPOI() : nullptr;
        tip->tripId = forTrip->trip ? forTrip->trip->travelId : 0;
        if (latest) tip->placeName = latest->name;
        // The tip is about the trip's point; its upload names it.
        tip->poi = latest;
        editor->poi = latest;
        editor->trip = forTrip->trip;
        editor->poptoViewController = forTrip->controller;
    } else {
        if (place) tip->placeName = place->name;
        // The list's own place is the tip's target, so the new tip is listed here.
        tip->setTargetPlace(place);
    }
    editor->tip = tip;
}

// ---- Table ----

int RLDestinationPlaceTipsViewController::numberOfSectionsInTableView(ui::TableView&) { return tipCount() > 0 ? 1 : 0; }

int RLDestinationPlaceTipsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(tipCount());
}

std::optional<double> RLDestinationPlaceTipsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath& indexPath) {
    // A negative row is raised to 0 before the cast, which would otherwise turn -1 into a huge
    // number. A row past the end gets height 0 here and an empty tip in cellForRowAtIndexPath.
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    return row < tipCount() ? RLTipCell::heightWithTip((*tips)[row]) : 0;
}

std::shared_ptr<ui::TableViewCell> RLDestinationPlaceTipsViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RLTipCell>(table.dequeueReusableCellWithIdentifier(RLTipCell::kClassName));
    if (!cell) cell = RLTipCell::create();
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    cell->tip = row < tipCount() ? (*tips)[row] : nullptr;
    cell->setViewController(weakAs<ui::ViewController>());
    std::weak_ptr<RLDestinationPlaceTipsViewController> weak = sharedAs<RLDestinationPlaceTipsViewController>();
    // Set on each use, because the cell may be a reused one. A tag tapped inside a tip filters the
    // whole list, as a tap in the header does.
    cell->tagsView->tagButtonClicked = [weak](const std::shared_ptr<RLTipTag>& tag) {
        if (auto self = weak.lock(); self && tag) self->selectType(tag->tagType);
    };
    // Has to come last, since it draws the tip set above.
    cell->updateUI();
    return cell;
}

std::optional<double> RLDestinationPlaceTipsViewController::heightForHeaderInSection(ui::TableView&, int section) {
    // With no tips the table has no sections, so this strip goes away together with the rows.
    return section == 0 ? kSectionHeaderHeight : 0;
}

std::shared_ptr<ui::View> RLDestinationPlaceTipsViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section != 0) return nullptr;
    auto strip = ui::View::create({0, 0, 320, kSectionHeaderHeight});
    strip->setBackgroundColor(gfx::RGB(250, 245, 233));
    return strip;
}

void RLDestinationPlaceTipsViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    // Nobody signed in, or a row past the end, is ignored without a login prompt.
    if (!me || row >= tipCount()) return;
    const auto& tip = (*tips)[row];
    // Only the user's own tips open the editor; a tip without a known user counts as someone
    // else's.
    if (!tip || !tip->user || tip->user->userId != me->userId) return;
    ui::Storyboard::performSegue(sharedAs<ui::ViewController>(), kEditTipSegue, ui::Value(tip))
        .ignore();  // a refusal is reported by the storyboard itself
}

void RLDestinationPlaceTipsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (paginator) paginator->didScroll(scrollView);
}

void RLDestinationPlaceTipsViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // Remembers where the drag began, for the distance measured in scrollViewDidEndDragging.
    lastContentOffset = static_cast<int>(scrollView.contentOffset().y);
}

void RLDestinationPlaceTipsViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    if (paginator) paginator->didEndDragging(scrollView);
    // With an empty list the button stays as updateUI left it, which is shown.
    if (tipCount() == 0 || !addbutton) return;
    if (lastRowAboveAddButton()) {
        addbutton->setHidden(false);
        return;
    }
    const int now = static_cast<int>(scrollView.contentOffset().y);
    // Positive when the drag moved down the list: from 100 to 260 is 160, which hides the button
    // once it reaches kHideAddButtonDistance. From 260 to 250 is -10, which shows it at once if
    // the table is still gliding, and otherwise only if 10 reaches kShowAddButtonDistance. Smaller
    // moves change nothing.
    const int moved = now - lastContentOffset;
    if (moved >= kHideAddButtonDistance)
        addbutton->setHidden(true);
    else if (moved < 0 && (willDecelerate || -moved >= kShowAddButtonDistance))
        addbutton->setHidden(false);
}
