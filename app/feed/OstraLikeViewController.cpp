// The likers row and its view tree ("OstraLikeView"):
//
//   view 320 x 80 (36 without likes)
//     label           the number, at (15, 2), as wide as its text
//     count           "LIKE_COUNT_WORDS_PLURAL", right after the number, 100 x 23
//     avatarListView  15, 34, 290 x 40: six 40-point avatars 50 apart, each
//                     under a tap control tagged with its slot (0 to 5)
#include "app/feed/OstraLikeViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraUserInfo.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

const gfx::Color kLikersGold = gfx::RGB(168, 145, 94);
constexpr double kAvatarSide = 40;
// Six slots fill the list view exactly: the last begins at 5 x 50 = 250 and ends at 290, with 10
// points between neighbours. A change to side, step or kSlots therefore needs a new list width.
constexpr double kAvatarStep = 50;

}  // namespace

std::shared_ptr<OstraLikeViewController> OstraLikeViewController::initWithDefaultView() {
    return initWithNibName<OstraLikeViewController>(kNibName);
}

// The closure builds the whole tree on each load and fills the owner's outlets as it goes. When no
// row comes back for the owner, the tree is still returned, but no outlet is set and the tap
// handlers find nobody to call.
void OstraLikeViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto row = nibOwner<OstraLikeViewController>(owner);
        auto view = ui::View::create({0, 0, 320, kHeightWithLikes});
        // The number starts with no width and the words start at the same x; placeLabels gives
        // both their real frames once there is text to measure.
        auto number = ui::Label::create({15, 2, 0, 23});
        auto words = ui::Label::create({15, 2, 100, 23});
        auto list = ui::View::create({15, 34, 290, kAvatarSide});
        for (const auto& l : {number, words}) {
            l->setBackgroundColor(gfx::Color::clear());
            view->addSubview(l);
        }
        list->setBackgroundColor(gfx::Color::clear());
        view->addSubview(list);
        // The row holds the buttons in avatarButtons and each button holds its action, so a strong
        // capture here would keep the row alive for good.
        std::weak_ptr<OstraLikeViewController> weak = row;
        for (size_t i = 0; i < kSlots; ++i) {
            const ui::Rect frame{i * kAvatarStep, 0, kAvatarSide, kAvatarSide};
            auto avatar = ui::ImageView::create(frame);
            avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
            list->addSubview(avatar);
            // Shares the avatar's frame and is added after it, so it lies on top and gets the
            // touch.
            auto button = ui::Button::create(frame);
            button->tag = static_cast<int>(i);
            button->accessibilityLabel = core::format("liker %d", static_cast<int>(i + 1));
            button->addAction(
                [weak, slot = static_cast<int>(i)](auto&&...) {
                    if (auto self = weak.lock()) self->avatarClicked(slot);
                },
                ui::ControlEventTouchUpInside);
            list->addSubview(button);
            if (row) {
                row->avatars[i] = avatar;
                row->avatarButtons[i] = button;
            }
        }
        if (row) {
            row->label = number;
            row->count = words;
            row->avatarListView = list;
        }
        return {ui::Value(view)};
    });
}

void OstraLikeViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::clear());
    // The nib sets its outlets together or not at all, so these two also vouch for avatarListView
    // and the avatars used below.
    if (!label || !count) return;
    avatarListView->setHidden(likeCount_ == 0);
    for (const auto& l : {label, count}) {
        // The fonts must be in place before placeLabels, which dereferences them to measure the
        // texts.
        l->setFont(Gotham::gothamBoldWithSize(18, std::string_view{}));
        l->textColor = kLikersGold;
    }
    for (const auto& avatar : avatars) Shadow::round(avatar);
    placeLabels();
}

// Loading the view comes first because it creates the outlets and runs viewDidLoad, which still
// sees the old count. The new count is then stored before height() is read: 0 gives 36, 7 gives
// 80. The view keeps its origin, so whoever placed it need not place it again.
void OstraLikeViewController::setLikeCount(int likes) {
    RL_ASSERT_MAIN_THREAD();
    (void)view();
    likeCount_ = likes;
    if (!label) return;
    avatarListView->setHidden(likes == 0);
    auto own = view()->frame();
    view()->setFrame({own.x(), own.y(), 320, height()});
    placeLabels();
}

// Texts are set before they are measured, and the number's width decides where the words begin. A
// number measured at 20.3 is rounded up to 21: it spans x 15 to 36 and the words start at 36. No
// gap is added there; the blank at the end of "%d " is meant to part the two.
void OstraLikeViewController::placeLabels() {
    label->setText(core::format("%d ", likeCount_));
    count->setText(Ostra::localizedCount("LIKE_COUNT_WORDS_PLURAL", likeCount_));
    const double width = std::ceil(gfx::TextMeasurer::current().lineWidth(label->text(), *label->font()));
    label->setFrame({15, 2, width, 23});
    // 100 wide, or as wide as longer words need.
    const double words = std::ceil(gfx::TextMeasurer::current().lineWidth(count->text(), *count->font()));
    count->setFrame({width + 15, 2, std::max(100.0, words), 23});
}

void OstraLikeViewController::setUsers(std::vector<std::shared_ptr<OstraUserInfo>> users) {
    RL_ASSERT_MAIN_THREAD();
    (void)view();
    // Compares pointers, not contents: a user object changed in place counts as the same list and
    // is not drawn again.
    if (users == users_) return;
    users_ = std::move(users);
    auto placeholder = NoCache::imageNamedWithoutCache("avatar_placeholder.png");
    for (size_t i = 0; i < kSlots; ++i) {
        const auto& avatar = avatars[i];
        if (!avatar) continue;
        // A download still running for the slot's former user could otherwise put the wrong face
        // here after the refill.
        ZQNetworking::cancelImageRequestOperation(avatar);
        avatar->setImage(nullptr);
        // An empty slot is no button: nothing there to see or tap.
        const bool empty = i >= users_.size() || !users_[i];
        if (const auto& button = avatarButtons[i]) button->setHidden(empty);
        if (empty) continue;
        if (users_[i]->avatar_m)
            ZQNetworking::setImageWithURL(avatar, users_[i]->avatar_m->absoluteString(), placeholder);
        else
            avatar->setImage(placeholder);
    }
}

void OstraLikeViewController::avatarClicked(int slot) {
    RL_ASSERT_MAIN_THREAD();
    // The list may be shorter than the six slots or hold a null entry, so the slot number alone
    // does not prove there is a user.
    if (slot < 0 || static_cast<size_t>(slot) >= users_.size() || !users_[static_cast<size_t>(slot)]) return;
    const auto& user = users_[static_cast<size_t>(slot)];
    auto profile = RLPlaceholderViewController::screenOrPlaceholder(
        "RLUserViewController", {{"userInfo", ui::Value(user)}}, user->userName, kClassName);
    // With no navigation controller visible, the profile made above is simply dropped.
    if (auto nav = shell::visibleNavigationController(); nav && profile) nav->pushViewController(profile, true);
}
