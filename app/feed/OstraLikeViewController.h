#pragma once
// The likers row of a waypoint's comments screen: the number of users who
// like the waypoint ("%d "), the words "LIKE_COUNT_WORDS_PLURAL" after it, and up to
// six round avatars of likers, in the server's order; a tap on an avatar
// opens that user's profile. The comments screen owns the controller and
// moves its view into one of its rows; the view is 320 x 80 while the count
// is not 0, else 320 x 36 without avatars (even when likers were listed).
//
// A refill clears all six slots before filling them, so a shorter list
// leaves no avatars of an earlier one behind.
//
// Made by initWithDefaultView (nib "OstraLikeView"). Main loop only.
#include <array>
#include <memory>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraUserInfo;

class OstraLikeViewController : public OstraViewControllerBase {
public:
    static constexpr const char* kNibName = "OstraLikeView";
    static constexpr const char* kClassName = "OstraLikeViewController";
    static constexpr size_t kSlots = 6;
    static constexpr double kHeightWithLikes = 80;
    static constexpr double kHeightWithoutLikes = 36;

    static std::shared_ptr<OstraLikeViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    int likeCount() const { return likeCount_; }
    // Loads the view, sizes it and writes the number (see the top).
    void setLikeCount(int count);
    const std::vector<std::shared_ptr<OstraUserInfo>>& users() const { return users_; }
    // Loads the view; the same list again changes nothing; else every slot
    // is cleared and the first six users fill them in order.
    void setUsers(std::vector<std::shared_ptr<OstraUserInfo>> users);
    double height() const { return likeCount_ != 0 ? kHeightWithLikes : kHeightWithoutLikes; }
    // The tapped slot's user's profile, pushed on the visible screen's
    // navigation controller; a slot without a user does nothing.
    void avatarClicked(int slot);

    void viewDidLoad() override;

    // ---- Outlets (built by the nib) ----
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::Label> count;
    std::shared_ptr<ui::View> avatarListView;
    std::array<std::shared_ptr<ui::ImageView>, kSlots> avatars;
    std::array<std::shared_ptr<ui::Button>, kSlots> avatarButtons;

private:
    void placeLabels();
    int likeCount_ = 0;
    std::vector<std::shared_ptr<OstraUserInfo>> users_;
};
