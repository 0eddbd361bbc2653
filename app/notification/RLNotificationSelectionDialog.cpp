/*
 * Builds a four-row menu in code, wires its buttons and keeps their counts current. make()
 * registers a builder under the class name and then creates the dialog. The builder only lays out
 * tagged views; initialize() later finds them by tag to attach texts, disabled looks and actions,
 * so a changed tag must change on both sides. A press travels from the button's action through
 * onPress to onSelected and ends in dismiss().
 */
#include "app/notification/RLNotificationSelectionDialog.h"

#include "app/notification/RLNotificationFilter.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {

struct SelectionDialogRow {
    const char* icon;
    const char* disabledIcon;
    const char* nameKey;
};

// Indexed by filter - 1, so the rows must stay in the order of the Filter values: filter 3 reads
// row 2, the requests row.
const SelectionDialogRow kSelectionDialogRows[] = {
    {"notification_selection_message", "notification_selection_message_disabled", "NOTIFICATION_FILTER_MESSAGE"},
    {"notification_selection_comment", "notification_selection_comment_disabled", "NOTIFICATION_FILTER_COMMENT"},
    {"notification_selection_relation", "notification_selection_relation_disabled", "NOTIFICATION_FILTER_REQUEST"},
    {"notification_selection_all", "notification_selection_all_disabled", "NOTIFICATION_FILTER_ALL"},
};

const gfx::Color kSelectionDialogGrey = gfx::RGB(201, 201, 201);

}  // namespace

void RLNotificationSelectionDialog::registerNib() {
    // The static initialiser runs the registration once, however often make() comes here; the
    // builder itself makes a new dialog on each run.
    static const bool done = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto dialog = std::make_shared<RLNotificationSelectionDialog>(ui::Rect(0, 0, 320, 504));
            dialog->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            dialog->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
            dialog->dialogView = ui::View::create({0, 0, 320, 4 * kRowHeight});
            dialog->dialogView->setBackgroundColor(gfx::Color::white());
            // Filter 3 gets tag 3, its button starts at y 88 and its count label has tag 13; four
            // rows of 44 fill the panel's height of 176.
            for (int filter = 1; filter <= 4; ++filter) {
                const auto& row = kSelectionDialogRows[filter - 1];
                auto button = RLCompositeButton::create({0, (filter - 1) * kRowHeight, 320, kRowHeight});
                button->tag = filter;
                button->setBackgroundColor(gfx::Color::white());
                button->accessibilityLabel = core::localized(row.nameKey);
                auto icon = ui::ImageView::create({15, 10, 24, 24});
                icon->setImage(ui::imageNamed(row.icon));
                icon->setContentMode(ui::ContentMode::Center);
                button->addSubview(icon);
                auto name = ui::Label::create({50, 12, 200, 20});
                name->tag = kNameTag;
                name->setFont(gfx::Font::systemFontOfSize(15));
                name->textColor = gfx::RGB(92, 92, 92);
                button->addSubview(name);
                auto count = ui::Label::create({240, 12, 65, 20});
                // The offset keeps the count tags clear of the button tags 1 to 4, so a search
                // from the dialog finds the right label.
                count->tag = filter + kCountTagOffset;
                count->setFont(gfx::Font::systemFontOfSize(13));
                count->textColor = gfx::RGB(74, 189, 204);
                count->textAlignment = ui::TextAlignment::Right;
                button->addSubview(count);
                auto rule = ui::View::create({0, kRowHeight - 0.5, 320, 0.5});
                rule->setBackgroundColor(gfx::RGB(231, 231, 231));
                // The hairline lies over the button's bottom edge and must not take touches from
                // it.
                rule->userInteractionEnabled = false;
                button->addSubview(rule);
                dialog->dialogView->addSubview(button);
            }
            dialog->addSubview(dialog->dialogView);
            return {ui::Value(dialog)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLNotificationSelectionDialog> RLNotificationSelectionDialog::make() {
    registerNib();
    return create<RLNotificationSelectionDialog>();
}

// Null while dialogView is unset or when no direct child of the panel is a composite button with
// this tag; labels nested in the buttons are not searched.
std::shared_ptr<RLCompositeButton> RLNotificationSelectionDialog::buttonForFilter(int filter) {
    if (!dialogView) return nullptr;
    for (const auto& view : dialogView->subviews())
        if (view->tag == filter)
            if (auto button = std::dynamic_pointer_cast<RLCompositeButton>(view)) return button;
    return nullptr;
}

void RLNotificationSelectionDialog::initialize() {
    RLBaseDialog::initialize();
    // A second run would add the actions and the tap recogniser again, and one press would then be
    // reported twice.
    if (initialized_) return;
    initialized_ = true;
    // The dialog owns its buttons and they hold these actions, so a strong capture would keep the
    // dialog alive in a cycle. shared_from_this() needs a shared owner by now, which rules out a
    // call from a constructor.
    std::weak_ptr<RLNotificationSelectionDialog> weak =
        std::static_pointer_cast<RLNotificationSelectionDialog>(shared_from_this());
    for (int filter = 1; filter <= 4; ++filter) {
        auto button = buttonForFilter(filter);
        if (!button) continue;
        const auto& row = kSelectionDialogRows[filter - 1];
        button->highlightedBackgroundColor = gfx::RGB(231, 231, 231);
        button->setDisabledColorsImages(
            {ui::imageNamed(row.disabledIcon), kSelectionDialogGrey, kSelectionDialogGrey});
        // The name labels share one tag, so the search starts at the button; from the dialog it
        // could not tell the four apart.
        if (auto name = std::dynamic_pointer_cast<ui::Label>(button->viewWithTag(kNameTag)))
            name->setText(core::localized(row.nameKey));
        std::weak_ptr<RLCompositeButton> weakButton = button;
        button->addAction(
            [weak, weakButton](auto&&...) {
                auto self = weak.lock();
                auto pressed = weakButton.lock();
                if (self && pressed) self->onPress(*pressed);
            },
            ui::ControlEventTouchUpInside);
    }
    // A tap beside the buttons closes the menu.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->dismiss();
    });
    tap->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(weak.lock());
    addGestureRecognizer(tap);
}

// A count of 1200 for filter 2 puts "999+" in label 12 and enables button 2; a count of 0 empties
// the label and disables the button. Keys outside 1 to 4 are skipped before they serve as tags.
void RLNotificationSelectionDialog::setSelectionTypeCounts(const std::map<int, int>& counts) {
    RL_ASSERT_MAIN_THREAD();
    for (const auto& [filter, count] : counts) {
        if (!NotificationFilter::isFilter(filter)) continue;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(viewWithTag(filter + kCountTagOffset)))
            label->setText(NotificationFilter::countText(count));
        if (auto button = buttonForFilter(filter)) button->setEnabled(count != 0);
    }
}

void RLNotificationSelectionDialog::onPress(RLCompositeButton& button) {
    RL_ASSERT_MAIN_THREAD();
    if (onSelected) {
        // The block may replace itself; call a copy.
        auto selected = onSelected;
        selected(button.tag);
    }
    dismiss();
}

bool RLNotificationSelectionDialog::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                                        const ui::Touch& touch) {
    (void)recognizer;
    // Climbs from the touched view, since a touch may land on an icon or label inside a button. A
    // touch whose view is gone counts as beside the buttons.
    for (auto view = touch.view.lock(); view; view = view->superview())
        if (std::dynamic_pointer_cast<ui::Control>(view)) return false;
    return true;
}
