// The view trees of the feed rows, one nib per kind named after its class.
#include "app/feed/RLFeedCell.h"
#include "app/feed/RLFeedCellWaypointView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kNibWidth = 320;
// 320 - 2 * 15 = 290, the width the cards below are created with. Positions inside a card, such as
// the author label's, are worked out from it.
constexpr double kNibCardWidth = kNibWidth - 2 * RLFeedCell::kCardMargin;

template <class Cell>
std::shared_ptr<Cell> makeCell(const std::shared_ptr<RLFeedCellWaypointView>& card) {
    auto cell = std::make_shared<Cell>(ui::TableViewCellStyle::Default, Cell::kClassName);
    cell->setFrame(ui::Rect(0, 0, kNibWidth, 300));
    cell->buildParts(card);
    return cell;
}

template <class Cell>
void registerWaypointNib() {
    // The lambda builds a fresh cell and a fresh card on each call, so two cells never share
    // views.
    ui::Nib::registerNib(Cell::kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        return {ui::Value(makeCell<Cell>(RLFeedCellWaypointView::create(kNibCardWidth)))};
    });
}

// The "more" button of a user's row, over the right end of the card's action row.
template <class Cell>
void registerUserWaypointNib() {
    ui::Nib::registerNib(Cell::kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = makeCell<Cell>(RLFeedCellWaypointView::create(kNibCardWidth));
        cell->moreFeedsButton = ui::Button::create(ui::Rect(0, 0, 60, RLFeedCellWaypointView::kActionHeight));
        cell->moreFeedsButton->setImage(ui::imageNamed("feed_more"));
        cell->moreFeedsButton->accessibilityLabel = "more";
        // onMore is a member of RLFeedCell, so the cell is passed as that type to match the class
        // of the member pointer.
        cell->moreFeedsButton->addTarget(std::static_pointer_cast<RLFeedCell>(cell), &RLFeedCell::onMore,
                                         ui::ControlEventTouchUpInside);
        // Added once makeCell has built the card, so that the button lies in front of the action
        // row it overlaps.
        cell->contentView()->addSubview(cell->moreFeedsButton);
        return {ui::Value(cell)};
    });
}

}  // namespace

void RLFeedCell::registerNibs() {
    // The initializer of a function-local static runs once, even with concurrent callers; later
    // calls to registerNibs do nothing.
    static const bool done = [] {
        registerWaypointNib<RLFeedCell>();
        registerUserWaypointNib<RLFeedWaypointCell>();
        registerUserWaypointNib<RLFeedNearbyWaypointCell>();
        ui::Nib::registerNib(RLFeedPinWaypointCell::kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto cell = makeCell<RLFeedPinWaypointCell>(RLFeedCellWaypointView::create(kNibCardWidth));
            // Under the header, beside the card's buttons.
            auto card = cell->waypointContainerView;
            // Starts at 150, just past the comment button, which ends at 78 + 70 = 148. The width
            // is 290 - 150 - 11 = 129, which leaves 11 free at the right edge.
            cell->authorLabel = ui::Label::create(ui::Rect(150, 0, kNibCardWidth - 150 - 11, 40));
            cell->authorLabel->setFont(gfx::Font::systemFontOfSize(11));
            cell->authorLabel->textColor = gfx::RGB(136, 136, 136);
            cell->authorLabel->textAlignment = gfx::TextAlignment::Right;
            cell->authorLabel->userInteractionEnabled = true;
            // The cell holds the label and the label its recognizer; a strong capture would close
            // that ring and keep the cell alive forever.
            std::weak_ptr<RLFeedPinWaypointCell> weak = cell;
            cell->authorLabel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
                if (auto self = weak.lock()) self->onAuthor();
            }));
            card->actionContainerView->addSubview(cell->authorLabel);
            return {ui::Value(cell)};
        });
        ui::Nib::registerNib(RLFeedPinUserCell::kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto story = RLFeedCellStoryView::create(kNibCardWidth);
            auto cell = makeCell<RLFeedPinUserCell>(story);
            cell->storyView = story;
            // buildParts takes the story card as a plain waypoint card. Clearing this outlet
            // leaves storyView as the way to this kind's card, so code shared by the kinds must
            // expect null here.
            cell->waypointContainerView = nullptr;
            return {ui::Value(cell)};
        });
        return true;
    }();
    (void)done;
}
