/*
 * Lets the user write, change or remove one tip, with built-in tags, free tags of their own and
 * switches for sharing. The views are built in code and registered as nibs; one table of tag
 * buttons drives their layout, their titles and the way between a button and its tag type.
 * viewDidLoad copies the tip into the controls, and taps change only the controls and the editor's
 * own tag list. send writes everything back into the tip and syncs it, after which the caller
 * hears of the result through tipAddedAction or tipRemovedAction. Linking a network and entering
 * own tags run beside this and report back through callbacks.
 */
#include "app/place/RLDestinationTipEditViewController.h"

#include <algorithm>

#include "app/account/OstraOAuthController.h"
#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLReview.h"
#include "app/model/RLTipTag.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/ScreenByName.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Date.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/QQ.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Ties a button's view tag to its title key, its tag type and its picture. Code that needs one
// from another goes through this table, so a new built-in tag starts with a row here and needs its
// title and two pictures.
struct TipTagButtonEntry {
    int viewTag;
    const char* titleKey;
    int type;  // -1: the user's own tags
    const char* image;
};
// The order of the rows is the order on screen, five to a line. Types do not follow the view tags:
// 1005 has type 8 while 1006 has type 3, so one can't be computed from the other.
constexpr TipTagButtonEntry kTipTagButtons[] = {
    {1001, "TIP_TAG_WEATHER", 4, "tip_tag_weather"},   {1002, "TIP_TAG_TRAFFIC", 5, "tip_tag_traffic"},
    {1003, "TIP_TAG_VIEW", 6, "tip_tag_view"},         {1004, "TIP_TAG_FOOD", 7, "tip_tag_food"},
    {1005, "TIP_TAG_SLEEP", 8, "tip_tag_sleep"},       {1006, "TIP_TAG_SHOPPING", 3, "tip_tag_shopping"},
    {1007, "TIP_TAG_VISA", 9, "tip_tag_visa"},         {1008, "TIP_TAG_LANG", 10, "tip_tag_lang"},
    {1009, "TIP_TAG_HELP", 11, "tip_tag_help"},        {1010, "TIP_TAG_OTHER", -1, "tip_tag_other"},
};
constexpr double kTipEditMargin = 10;
constexpr double kTipTagButtonSize = 60;

std::shared_ptr<ui::Label> tipEditLabel(const ui::Rect& frame, double size, gfx::Color color) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFontOfSize(size));
    label->textColor = color;
    // Zero lets the text wrap over as many lines as it needs.
    label->numberOfLines = 0;
    return label;
}

// The button's selected state is the switch's value. The two pictures only show it, and send reads
// it back.
std::shared_ptr<ui::Button> shareSwitch(const ui::Rect& frame, const char* off, const char* on, const char* name) {
    auto button = ui::Button::create(frame);
    button->setImage(ui::imageNamed(off), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(on), ui::ControlStateSelected);
    button->accessibilityLabel = name;
    return button;
}

void registerTipEditNib() {
    using Editor = RLDestinationTipEditViewController;
    // The builder is registered once; later calls find the name and leave.
    if (ui::Nib::exists(Editor::kClassName)) return;
    ui::Nib::registerNib(Editor::kClassName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
        auto editor = OstraViewControllerBase::nibOwner<Editor>(owner);
        // Without an editor as owner there is nothing to attach the controls to, so only the bare
        // view is returned.
        if (!editor) return {ui::Value(view)};
        // The editor owns the view and, through it, the buttons; strong captures in their actions
        // would close a circle and keep the editor alive.
        std::weak_ptr<Editor> weak = editor;
        // It is as large as the view and added first, so it lies beneath the rest and gets the
        // taps that miss the other controls. Added later, it would cover them.
        auto background = ui::Button::create(view->bounds());
        background->accessibilityLabel = "background";
        background->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto self = weak.lock()) self->tapBackgroundButton();
            },
            ui::ControlEventTouchUpInside);
        view->addSubview(background);

        const double width = size.width - 2 * kTipEditMargin;
        auto card = ui::View::create({kTipEditMargin, kTipEditMargin, width, 120});
        card->setBackgroundColor(gfx::Color::white());
        card->layer()->cornerRadius = 4;
        view->addSubview(card);
        // The text view is a sibling of the card, not its child, so its frame repeats the card's
        // margin plus 4 points. That leaves 112 of the card's 120 points in height.
        editor->textview = std::make_shared<ui::TextView>(ui::Rect(kTipEditMargin + 4, kTipEditMargin + 4, width - 8, 112));
        editor->textview->setBackgroundColor(gfx::Color::clear());
        view->addSubview(editor->textview);
        editor->textPrompt = tipEditLabel({kTipEditMargin + 9, kTipEditMargin + 10, width - 18, 20}, 14,
                                          gfx::RGB(180, 180, 180));
        // The prompt lies over the text view; with interaction off, a tap on it reaches the text
        // view and starts editing.
        editor->textPrompt->userInteractionEnabled = false;
        view->addSubview(editor->textPrompt);

        editor->tagsTitle = tipEditLabel({kTipEditMargin, 140, width, 20}, 14, gfx::RGB(102, 102, 102));
        view->addSubview(editor->tagsTitle);
        // What five buttons leave of the width is shared by the four gaps: a screen 320 wide has
        // 300 points and a gap of 0, one 375 wide has 355 and a gap of 13.75. Narrower screens
        // would make it negative.
        const double gap = (width - 5 * kTipTagButtonSize) / 4;
        size_t index = 0;
        for (const auto& entry : kTipTagButtons) {
            const double x = kTipEditMargin + static_cast<double>(index % 5) * (kTipTagButtonSize + gap);
            const double y = 166 + static_cast<double>(index / 5) * (kTipTagButtonSize + 8);
            auto button = ui::Button::create({x, y, kTipTagButtonSize, kTipTagButtonSize});
            // viewDidLoad finds the button again by this number, so it must be unique within the
            // view.
            button->tag = entry.viewTag;
            button->setImage(ui::imageNamed(std::string(entry.image)), ui::ControlStateNormal);
            // Each tag needs a second picture whose name ends in "_selected", such as
            // "tip_tag_food_selected".
            button->setImage(ui::imageNamed(std::string(entry.image) + "_selected"), ui::ControlStateSelected);
            button->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
            button->setTitleColor(gfx::RGB(102, 102, 102), ui::ControlStateNormal);
            button->setTitleColor(gfx::RGB(74, 189, 204), ui::ControlStateSelected);
            button->addAction(
                [weak](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
                    auto self = weak.lock();
                    if (auto tapped = std::dynamic_pointer_cast<ui::Button>(sender); self && tapped)
                        self->tapOnTagButton(tapped);
                },
                ui::ControlEventTouchUpInside);
            view->addSubview(button);
            ++index;
        }

        // Two lines of buttons, each 68 points with its spacing, and 6 more points put the
        // switches at y = 308. A third line of tags would need this sum changed.
        const double shareY = 166 + 2 * (kTipTagButtonSize + 8) + 6;
        editor->sinaButton = shareSwitch({kTipEditMargin, shareY, 44, 44}, "trip_edit_share_sina",
                                         "trip_edit_share_sina_on", "Sina Weibo");
        editor->tencentWeiboButton = shareSwitch({kTipEditMargin + 54, shareY, 44, 44}, "trip_edit_share_tencent",
                                                 "trip_edit_share_tencent_on", "Tencent Weibo");
        editor->qzoneButton = shareSwitch({kTipEditMargin + 108, shareY, 44, 44}, "trip_edit_share_qzone",
                                          "trip_edit_share_qzone_on", "QZone");
        for (auto& button : {editor->sinaButton, editor->tencentWeiboButton, editor->qzoneButton}) view->addSubview(button);
        editor->sinaButton->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto self = weak.lock()) self->tapSinaButton();
            },
            ui::ControlEventTouchUpInside);
        editor->tencentWeiboButton->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto self = weak.lock()) self->tapTencentWeiboButton();
            },
            ui::ControlEventTouchUpInside);
        editor->qzoneButton->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto self = weak.lock()) self->tapQQZoneButton();
            },
            ui::ControlEventTouchUpInside);

        editor->removeButton = ui::Button::create({kTipEditMargin, shareY + 60, width, 40});
        editor->removeButton->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto self = weak.lock()) self->tapRemoveButton();
            },
            ui::ControlEventTouchUpInside);
        view->addSubview(editor->removeButton);
        return {ui::Value(view)};
    });
}

void registerOtherTagsNib() {
    using Dialog = RLTipOtherTagsDialog;
    if (ui::Nib::exists(Dialog::kClassName)) return;
    ui::Nib::registerNib(Dialog::kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        // The dialog itself is the nib's top object here, so the owner is not used, unlike in the
        // editor's nib.
        auto dialog = std::make_shared<Dialog>(ui::Rect(0, 0, size.width, size.height));
        dialog->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
        auto panel = ui::View::create({20, (size.height - 200) / 2, size.width - 40, 200});
        panel->setBackgroundColor(gfx::Color::white());
        panel->layer()->cornerRadius = 6;
        dialog->dialogView = panel;
        const double width = panel->bounds().width();
        dialog->titleLabel = tipEditLabel({15, 12, width - 30, 22}, 16, gfx::RGB(61, 61, 61));
        dialog->titleLabel->setFont(gfx::Font::boldSystemFontOfSize(16));
        dialog->descriptionLabel = tipEditLabel({15, 38, width - 30, 48}, 13, gfx::RGB(120, 120, 120));
        dialog->tags = std::make_shared<ui::TextField>(ui::Rect(15, 94, width - 30, 36));
        dialog->tags->setBackgroundColor(gfx::RGB(245, 245, 245));
        // On a panel 280 wide each button is 120 wide: they start at 15 and 145, with 10 points
        // between them and 15 at either edge.
        dialog->cancelButton = ui::Button::create({15, 146, (width - 40) / 2, 38});
        dialog->confirmButton = ui::Button::create({25 + (width - 40) / 2, 146, (width - 40) / 2, 38});
        dialog->cancelButton->setBackgroundColor(gfx::RGB(238, 238, 238));
        dialog->cancelButton->setTitleColor(gfx::RGB(102, 102, 102), ui::ControlStateNormal);
        dialog->confirmButton->setBackgroundColor(gfx::RGB(74, 189, 204));
        dialog->confirmButton->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        for (const auto& part : std::vector<std::shared_ptr<ui::View>>{dialog->titleLabel, dialog->descriptionLabel,
                                                                     dialog->tags, dialog->cancelButton,
                                                                     dialog->confirmButton})
            panel->addSubview(part);
        dialog->addSubview(panel);
        // The dialog owns its buttons, so their actions refer to it weakly.
        std::weak_ptr<Dialog> weak = dialog;
        dialog->confirmButton->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto self = weak.lock()) self->onConfirm();
            },
            ui::ControlEventTouchUpInside);
        dialog->cancelButton->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto self = weak.lock()) self->onCancel();
            },
            ui::ControlEventTouchUpInside);
        return {ui::Value(dialog)};
    });
}

}  // namespace

// ---- The own-tags dialog ----

void RLTipOtherTagsDialog::registerNib() { registerOtherTagsNib(); }

// The nib has to be registered before the base class makes the dialog from it.
std::shared_ptr<RLTipOtherTagsDialog> RLTipOtherTagsDialog::create() {
    registerNib();
    return RLBaseDialog::create<RLTipOtherTagsDialog>();
}

void RLTipOtherTagsDialog::initialize() {
    RLBaseDialog::initialize();
    if (confirmButton) confirmButton->setTitle(core::localized("CONFIRM"), ui::ControlStateNormal);
    if (cancelButton) cancelButton->setTitle(core::localized("CANCEL"), ui::ControlStateNormal);
    if (titleLabel) titleLabel->setText(core::localized("ADD_OTHER_TAGS_TITLE"));
    if (descriptionLabel) descriptionLabel->setText(core::localized("ADD_OTHER_TAGS_DESCRIPTION"));
    if (tags) tags->placeholder = core::localized("ADD_OTHER_TAGS_PROMPT");
}

void RLTipOtherTagsDialog::onConfirm() {
    RL_ASSERT_MAIN_THREAD();
    // This reference keeps the dialog alive to the end of the method, even if the action or
    // dismiss lets go of the last other one.
    auto self = sharedAs<RLTipOtherTagsDialog>();
    // The action runs before the dialog is dismissed and receives the dialog itself, so it can
    // still read the text field.
    if (confirmAction) confirmAction(*this);
    dismiss();
}

void RLTipOtherTagsDialog::onCancel() {
    RL_ASSERT_MAIN_THREAD();
    // Held for the same reason as in onConfirm.
    auto self = sharedAs<RLTipOtherTagsDialog>();
    if (cancelAction) cancelAction(*this);
    dismiss();
}

// ---- Making ----

void RLDestinationTipEditViewController::registerClass() {
    // A static initialised by a lambda runs its body once, so create can call this each time at no
    // cost.
    static const bool done = [] {
        registerTipEditNib();
        RLTipOtherTagsDialog::registerNib();
        auto board = ui::Storyboard::define(kStoryboardName);
        board->registerScene(kClassName, []() -> std::shared_ptr<ui::ViewController> {
            return initWithNibName<RLDestinationTipEditViewController>(kClassName);
        });
        ui::ClassRegistry::shared()
            .registerClass<RLDestinationTipEditViewController, OstraViewControllerBase>(kClassName, [] { return create(); })
            .property("tip", &RLDestinationTipEditViewController::tip)
            .property("trip", &RLDestinationTipEditViewController::trip)
            .property("poptoViewController", &RLDestinationTipEditViewController::poptoViewController);
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLDestinationTipEditViewController> RLDestinationTipEditViewController::create() {
    registerClass();
    // A missing storyboard, or a scene of another class, gives a null result that callers have to
    // check.
    auto board = ui::Storyboard::storyboardWithName(kStoryboardName);
    return std::dynamic_pointer_cast<RLDestinationTipEditViewController>(
        board ? board->instantiateViewControllerWithIdentifier(kClassName) : nullptr);
}

// ---- Pure rules ----

std::optional<int> RLDestinationTipEditViewController::tagTypeOfButton(int viewTag) {
    // The button for own tags has no single type and gives nullopt, as does an unknown number:
    // 1004 gives 7, 1010 gives nullopt.
    for (const auto& entry : kTipTagButtons)
        if (entry.viewTag == viewTag && entry.type != -1) return entry.type;
    return std::nullopt;
}

std::vector<std::shared_ptr<RLTipTag>> RLDestinationTipEditViewController::ownTagsFromText(const std::string& text) {
    std::vector<std::shared_ptr<RLTipTag>> out;
    // Empty text gives no tags, so clearing the dialog's field and confirming removes all of the
    // user's own tags.
    if (text.empty()) return out;
    // Both commas separate; a full-width one is three bytes in UTF-8.
    const std::string unified = core::replaceAll(text, "，", ",");
    // Plain spaces are taken out everywhere, also inside a name: "street food，cheap" becomes the
    // two tags "streetfood" and "cheap". Type -1 marks them as the user's own.
    for (const auto& piece : core::split(unified, ","))
        out.push_back(RLTipTag::tipTagWithType(-1, core::replaceAll(piece, " ", "")));
    return out;
}

bool RLDestinationTipEditViewController::hasTipContent(const std::string& text) {
    // Trimming serves only this test; send stores the text as typed, with its outer spaces.
    return !core::trimWhitespace(text).empty();
}

// The list searched here is filled in viewDidLoad; until then, or for an unknown number, the
// answer is null.
std::shared_ptr<ui::Button> RLDestinationTipEditViewController::tagButton(int viewTag) const {
    for (const auto& button : tagButtons_)
        if (button->tag == viewTag) return button;
    return nullptr;
}

// The buttons' selected states are the only record of the chosen built-in tags until send. The
// result follows the table's order, not the order of taps. Own tags are left out, as they live in
// othertags.
std::vector<std::shared_ptr<RLTipTag>> RLDestinationTipEditViewController::tags() const {
    std::vector<std::shared_ptr<RLTipTag>> out;
    for (const auto& entry : kTipTagButtons) {
        if (entry.type == -1) continue;
        auto button = tagButton(entry.viewTag);
        if (button && button->isSelected()) out.push_back(RLTipTag::tipTagWithType(entry.type, std::nullopt));
    }
    return out;
}

// With a trip, the tip must be among that trip's tips, compared by isEqual. Without one, it must
// have a sync date, so a tip that was never saved offers no removal.
bool RLDestinationTipEditViewController::canRemoveTip() const {
    if (!tip) return false;
    if (trip) {
        return std::any_of(trip->tips.begin(), trip->tips.end(),
                           [&](const std::shared_ptr<RLReview>& held) { return held && held->isEqual(tip); });
    }
    return tip->syncDate.has_value();
}

// ---- Set-up ----

void RLDestinationTipEditViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<RLDestinationTipEditViewController>();
    auto ok = OstraViewFactory::okButton();
    ok->addTarget(self, &RLDestinationTipEditViewController::send, ui::ControlEventTouchUpInside);
    ok->accessibilityLabel = "Done";
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    setOstraTitle(core::localized("ADD_TIP"));
    // The buttons have to be collected before the titles, insets and selection are set, since
    // tagButton searches only this list. A number without a button is left out.
    for (const auto& entry : kTipTagButtons) {
        auto found = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(entry.viewTag));
        if (found) tagButtons_.push_back(found);
    }
    if (textPrompt) textPrompt->setText(core::localizedFormat("INPUT_TIP_FOR_%@", tip ? tip->placeName : std::nullopt));
    if (textview) {
        textview->setFont(Gotham::gothamBookWithSize(14, true));
        textview->setText(tip && tip->text ? *tip->text : "");
        textview->setTextViewDelegate(self);
        // The prompt gives way as soon as there is text, so a tip opened for editing starts
        // without it.
        if (textPrompt) textPrompt->setHidden(!textview->text().empty());
    }
    // The switches start from the choices stored in the tip, not from whether the networks are
    // linked now.
    if (sinaButton) sinaButton->setSelected(tip && tip->syncSinaWeibo);
    if (tencentWeiboButton) tencentWeiboButton->setSelected(tip && tip->syncTencentWeibo);
    if (qzoneButton) qzoneButton->setSelected(tip && tip->syncTencentZone);
    // Titles come before beautifyButton, which measures them to work out the insets.
    for (const auto& entry : kTipTagButtons)
        if (auto button = tagButton(entry.viewTag)) button->setTitle(core::localized(entry.titleKey), ui::ControlStateNormal);
    // The editor works on its own list, so tags confirmed in the dialog reach the tip only with
    // send.
    othertags = tip ? tip->othertags : std::vector<std::shared_ptr<RLTipTag>>{};
    for (const auto& button : tagButtons_) beautifyButton(button);
    renderTagButtons();
    if (removeButton) {
        OstraViewFactory::setRemoveButton(removeButton, core::localized("REMOTE_TIP"));
        removeButton->setHidden(!canRemoveTip());
    }
    if (tagsTitle) tagsTitle->setText(core::localized("WHATS_THIS_TIP_ABOUT"));
}

// Puts the picture above the title, 5 points apart, by shifting both with insets. For a picture of
// 30 by 30 and a title of 24 by 14 the total is 49: the picture gets a top inset of -19, the title
// a bottom inset of -35 and a left inset of -30.
void RLDestinationTipEditViewController::beautifyButton(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    auto title = button->titleLabel();
    // The label must have the size of its text before its frame is read below.
    title->sizeToFit();
    const auto picture = button->imageForState(ui::ControlStateNormal);
    // Without a picture the size is zero and only the title counts.
    const ui::Size image = picture ? ui::Size{picture->width(), picture->height()} : ui::Size{0, 0};
    const ui::Size text = title->frame().size;
    const double total = image.height + text.height + 5;
    ui::EdgeInsets imageInsets{-(total - image.height), 0, 0, 0};
    if (Gotham::chineseInterface()) {
        imageInsets.left = 0;
        imageInsets.right = -text.width;
    } else {
        // Titles in other languages vary in width, so the left inset is the larger of the centred
        // position and half the title, plus a small correction for some buttons. With a button 60
        // wide, a picture of 30 and a title of 40, it is max(15, 20) - 2 = 18.
        double nudge = -2;
        if (button->tag == 1001) nudge = 0;
        else if (button->tag == 1004) nudge = -1;
        else if (button->tag == 1007) nudge = -2.5;
        imageInsets.left = std::max((button->frame().width() - image.width) / 2, text.width / 2) + nudge;
        imageInsets.right = -2;
    }
    button->imageEdgeInsets = imageInsets;
    button->titleEdgeInsets = ui::EdgeInsets{0, -image.width, -(total - text.height), 0};
    // Pressing a button keeps the picture of its current state, selected or not.
    button->setImage(button->imageForState(ui::ControlStateNormal), ui::ControlStateHighlighted);
    button->setImage(button->imageForState(ui::ControlStateSelected),
                     ui::ControlStateSelected | ui::ControlStateHighlighted);
}

// Takes the selection from the tip, so a call after the user has tapped tags would undo those
// taps. The own-tags button is set apart, because it depends on othertags.
void RLDestinationTipEditViewController::renderTagButtons() {
    for (const auto& entry : kTipTagButtons) {
        if (entry.type == -1) continue;
        if (auto button = tagButton(entry.viewTag)) button->setSelected(tip && tip->hasTagType(entry.type));
    }
    renderTagOtherButton();
}

void RLDestinationTipEditViewController::renderTagOtherButton() {
    // This button is lit while at least one own tag exists; a tap on it opens the dialog and does
    // not toggle it.
    if (auto button = tagButton(kOtherTagsButton)) button->setSelected(!othertags.empty());
}

bool RLDestinationTipEditViewController::textViewShouldBeginEditing(ui::TextView&) {
    if (textPrompt) textPrompt->setHidden(true);
    return true;
}

void RLDestinationTipEditViewController::textViewDidEndEditing(ui::TextView& view) {
    // The prompt comes back only if the user left the text empty.
    if (textPrompt) textPrompt->setHidden(!view.text().empty());
}

// ---- Tags ----

void RLDestinationTipEditViewController::tapBackgroundButton() { view()->endEditing(true); }

void RLDestinationTipEditViewController::tapOnTagButton(const std::shared_ptr<ui::Button>& button) {
    RL_ASSERT_MAIN_THREAD();
    view()->endEditing(true);
    if (!button) return;
    // A built-in tag just flips its selected state; the tip is not touched until send collects the
    // states through tags().
    if (button->tag != kOtherTagsButton) {
        button->setSelected(!button->isSelected());
        return;
    }
    auto dialog = RLTipOtherTagsDialog::create();
    if (!dialog) return;
    dialog->layer()->zPosition = 5;
    std::weak_ptr<RLDestinationTipEditViewController> weak = sharedAs<RLDestinationTipEditViewController>();
    // The dialog stores this action, so it refers to the editor weakly. A dialog without a text
    // field counts as empty text.
    dialog->confirmAction = [weak](RLTipOtherTagsDialog& shown) {
        if (auto self = weak.lock()) self->confirmOtherTags(shown.tags ? shown.tags->text() : "");
    };
    dialog->cancelAction = [](RLTipOtherTagsDialog&) {};
    std::vector<std::string> names;
    for (const auto& tag : othertags) names.push_back(tag ? tag->tagName().value_or("") : "");
    // The names are joined with the comma that ownTagsFromText splits on: the tags "cheap" and
    // "late" appear as "cheap,late", and confirming them unchanged gives the same two.
    if (dialog->tags) dialog->tags->setText(core::join(names, ","));
    // The dialog is put into the view before its field asks for focus, since a field outside a
    // window can't become first responder.
    dialog->showInView(view());
    if (dialog->tags) dialog->tags->becomeFirstResponder();
    otherTagsDialog = dialog;
}

void RLDestinationTipEditViewController::confirmOtherTags(const std::string& text) {
    // The confirmed text replaces the whole list, so a name deleted in the field is a tag removed.
    othertags = ownTagsFromText(text);
    renderTagOtherButton();
}

// ---- Share switches ----

void RLDestinationTipEditViewController::tapSinaButton() { tapShareButton(sinaButton, "sina"); }

void RLDestinationTipEditViewController::tapTencentWeiboButton() { tapShareButton(tencentWeiboButton, "tencent"); }

void RLDestinationTipEditViewController::tapQQZoneButton() { tapShareButton(qzoneButton, "qq"); }

void RLDestinationTipEditViewController::tapShareButton(const std::shared_ptr<ui::Button>& button,
                                                        const std::string& network) {
    RL_ASSERT_MAIN_THREAD();
    if (!button) return;
    // Switching off needs no account. Switching on works at once only for a linked network;
    // otherwise the switch stays off and linking starts, whose outcome sets it.
    if (button->isSelected()) {
        button->setSelected(false);
        return;
    }
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (user && user->connectedTo(network)) {
        button->setSelected(true);
        return;
    }
    linkNetwork(button, network);
}

void RLDestinationTipEditViewController::linkNetwork(const std::shared_ptr<ui::Button>& button,
                                                     const std::string& network) {
    // The callback holds only the button, weakly, and the network's name, so it neither needs the
    // editor nor keeps it alive while the user signs in.
    std::weak_ptr<ui::Button> weakButton = button;
    // Linked or not, the switch shows what the user's settings say now.
    auto refresh = [weakButton, network] {
        auto shown = weakButton.lock();
        auto user = OstraModel::sharedInstance()->currentUserInfo();
        if (shown) shown->setSelected(user && user->connectedTo(network));
    };
    auto hub = OstraServices::sharedInstance();
    // The network's own app is preferred when it can sign the user in; otherwise the web page is
    // used. Any name but "sina" and "tencent" takes the QQ branch, which asks for the app and for
    // its support of the interface.
    bool appCanSignIn = false;
    if (network == "sina")
        appCanSignIn = hub->sinaweibo()->isInstalled();
    else if (network == "tencent")
        appCanSignIn = outside::TencentWeiboEngine::isSSOSupported();
    else
        appCanSignIn = outside::QQApiInterface::isQQInstalled() && outside::QQApiInterface::isQQSupportApi();
    if (appCanSignIn) {
        // The callbacks are set before the sign-in starts, because its outcome is delivered
        // through them. One function serves both outcomes, as it reads the link's state afresh.
        hub->setLoggedInAction(refresh);
        hub->setCancelledAction(refresh);
        hub->showHotUserAfterConnect = false;
        if (network == "sina")
            hub->sinaweibo()->logIn();
        else if (network == "tencent")
            hub->tcweibo()->logIn();
        else
            hub->qqLogin();
        return;
    }
    // The binding web page, made by name as every editor opens it.
    auto page = ScreenByName::make(OstraOAuthController::kClassName, {{"snsName", ui::Value(network)}}, kClassName);
    // A page of another class is still pushed, but gets no callbacks, and the switch then stays as
    // it is.
    if (auto oauth = std::dynamic_pointer_cast<OstraOAuthController>(page)) {
        oauth->loggedInAction = refresh;
        oauth->cancelledAction = refresh;
        oauth->showHotUsers = false;
    }
    if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
}

// ---- Send and remove ----

void RLDestinationTipEditViewController::send() {
    RL_ASSERT_MAIN_THREAD();
    if (!tip) return;
    const std::string text = textview ? textview->text() : "";
    // The check comes before any change, so a refused tip keeps its old values and the editor
    // stays open.
    if (!hasTipContent(text)) {
        ui::Toast::show(core::localized("PLEASE_INPUT_TIP_CONTENT"), ui::ToastPosition::Center, 2000);
        return;
    }
    view()->endEditing(true);
    showWVProgressHUD();
    // From here the tip itself carries the new values, ahead of the server's answer. If the sync
    // fails they stay in it and the editor stays open, so the user can send again.
    tip->text = text;
    tip->tags = tags();
    // One reading of the clock serves both fields, so they are equal after a save.
    const core::Date now = core::Date::now();
    tip->date = now;
    tip->lastModified = now;
    tip->othertags = othertags;
    tip->syncSinaWeibo = sinaButton && sinaButton->isSelected();
    tip->syncTencentZone = qzoneButton && qzoneButton->isSelected();
    tip->syncTencentWeibo = tencentWeiboButton && tencentWeiboButton->isSelected();
    if (trip) tip->tripId = trip->travelId;
    // Read before syncWith starts, because a tip that has been saved is told by its sync date and
    // would no longer look new afterwards.
    const bool isNew = !tip->syncDate.has_value();
    std::weak_ptr<RLDestinationTipEditViewController> weak = sharedAs<RLDestinationTipEditViewController>();
    // The callback reports this very tip, even if the editor's member has been changed by then.
    auto saved = tip;
    tip->syncWith(
        [weak, saved, isNew](const Json& answer) {
            auto self = weak.lock();
            if (!self) return;
            self->hideWVProgressHUD();
            if (self->trip) self->trip->setLatestAddedPOI(nullptr);
            // An answer that is not an object, or lacks "is_verified", counts as verified. Only a
            // value present and false takes the other branch, which goes back through vBack and
            // does not call tipAddedAction.
            const Json* verified = answer.is_object() ? core::field(answer, "is_verified") : nullptr;
            if (core::isMissing(verified) || core::toBool(verified)) {
                if (auto nav = self->navigationController()) (void)nav->popViewControllerAnimated(true);
                // The caller is told after the pop has begun; the strong self above keeps the
                // editor alive until then.
                if (self->tipAddedAction) self->tipAddedAction(saved);
            } else {
                self->vBack();
            }
            // The thanks appear on both branches, but only for a first save, not after an edit.
            if (isNew) ui::Toast::show(core::localized("THANKS_ADDING_TIP"), ui::ToastPosition::Center, 2000);
        },
        [weak] {
            if (auto self = weak.lock()) self->hideWVProgressHUD();
        });
}

void RLDestinationTipEditViewController::tapRemoveButton() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLDestinationTipEditViewController> weak = sharedAs<RLDestinationTipEditViewController>();
    // Nothing is removed until the user confirms; cancelling runs the empty function at the end.
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("REMOVE_TIP_CONFIRM"), core::localized("CANCEL"), {core::localized("CONFIRM")},
        [weak](int, int) {
            auto self = weak.lock();
            // Checked again here, since the editor can be gone by the time the alert is answered.
            if (!self || !self->tip) return;
            self->showWVProgressHUD();
            // Held apart from the editor's member, so the request and the report below concern the
            // same tip.
            auto removed = self->tip;
            removed->removeWith(
                [weak, removed] {
                    auto editor = weak.lock();
                    if (!editor) return;
                    editor->hideWVProgressHUD();
                    // The caller updates its list before the pop, so the list is already changed
                    // when it comes into sight. On failure only the progress display ends, and tip
                    // and editor stay.
                    if (editor->tipRemovedAction) editor->tipRemovedAction(removed);
                    if (auto nav = editor->navigationController()) (void)nav->popViewControllerAnimated(true);
                },
                [weak] {
                    if (auto editor = weak.lock()) editor->hideWVProgressHUD();
                });
        },
        [] {});
}

// With poptoViewController set, going back skips the screens between it and the editor. Without
// it, or without a navigation controller, the base class's way back applies.
void RLDestinationTipEditViewController::vBack() {
    auto nav = navigationController();
    if (nav && poptoViewController) {
        (void)nav->popToViewController(poptoViewController, true);
        return;
    }
    OstraViewControllerBase::vBack();
}
