#pragma once
// The like and comment counters that float over a waypoint photo: two pills
// side by side (a like pill with its count when there is one, highlighted
// when the signed-in user likes the item, and a comment pill with its
// count), each over a larger invisible button that widens its touch area.
// It sends no request: it tells its delegate about taps, and its owner sets
// the counts and the liked state. The view is padding() (10) larger than
// the pills on every side; its origin is the owner's, its size its own.
//
// Make it with create() (then set an origin). Main loop only.
#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class OstraLikeCommentViewDelegate {
public:
    virtual ~OstraLikeCommentViewDelegate() = default;
    virtual void likeButtonClicked() {}
    virtual void commentButtonClicked() {}
};

class OstraLikeCommentView : public ui::View {
public:
    static constexpr double kPillHeight = 29;

    explicit OstraLikeCommentView(const ui::Rect& frame = {});
    // Built and rendered with both counts 0.
    static std::shared_ptr<OstraLikeCommentView> create();
    std::string className() const override { return "OstraLikeCommentView"; }
    static double padding() { return 10; }

    std::weak_ptr<OstraLikeCommentViewDelegate> delegate;

    int likeCount() const { return likeCount_; }
    int commentCount() const { return commentCount_; }
    bool isRecommended() const { return isRecommended_; }
    // Each stores and renders.
    void setLikeCount(int count);
    void setCommentCount(int count);
    // Stored as true only while a user is signed in.
    void setIsRecommended(bool recommended);
    // Lays the pills and buttons out from the state.
    void render();

    // The taps (of a pill or of its larger button).
    void likeButtonClicked();
    void commentButtonClicked();

    const std::shared_ptr<ui::Button>& likeBtn() const { return likeBtn_; }
    const std::shared_ptr<ui::Button>& commentBtn() const { return commentBtn_; }
    const std::shared_ptr<ui::Button>& biggerLikeBtn() const { return biggerLikeBtn_; }
    const std::shared_ptr<ui::Button>& biggerCommentBtn() const { return biggerCommentBtn_; }
    const std::shared_ptr<ui::Label>& likeLabel() const { return likeLabel_; }
    const std::shared_ptr<ui::Label>& commentLabel() const { return commentLabel_; }
    // The name of the like pill's current background picture.
    const std::string& likeImageName() const { return likeImageName_; }
    const std::string& commentImageName() const { return commentImageName_; }

private:
    void build();

    std::shared_ptr<ui::Button> likeBtn_, commentBtn_, biggerLikeBtn_, biggerCommentBtn_;
    std::shared_ptr<ui::Label> likeLabel_, commentLabel_;
    int likeCount_ = 0, commentCount_ = 0;
    bool isRecommended_ = false;
    std::string likeImageName_, commentImageName_;
};
