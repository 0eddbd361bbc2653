#pragma once
// The three counters of the photo browser's toolbar: like, comment and
// share, each an icon button with its count beside it. Both the icon button
// and the outer button around icon and count send the counter's operation
// to its delegate (kept weakly), so the whole area reacts.
//
// Layout (`doLayout`): the icon button at (x0, y0) with its icon's size,
// h = its height. A count of 0 hides the label (empty frame, no text);
// otherwise the label shows the count, L = its font's line height, h =
// max(h, L), and it stands at (icon right + 5, (h - L) / 2 + ly) with the
// text's width and height L. With r the label's right edge (or the icon's):
// the outer button is (0, 0, r + wx, h + 14) and the counter's own frame
// keeps its origin and takes that size. Constants: like and comment x0 30,
// y0 8, ly 8, wx 30; share 36, 7, 9, 36.
//
// The like counter shows the liked icons only while a user is signed in,
// and lays itself out only when told (updateLayout); the other two lay out
// when their count changes. Main loop only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class OstraLikeViewDelegate {
public:
    virtual ~OstraLikeViewDelegate() = default;
    virtual void likeButtonClicked() = 0;
};
class OstraCommentViewDelegate {
public:
    virtual ~OstraCommentViewDelegate() = default;
    virtual void commentButtonClicked() = 0;
};
class OstraShareViewDelegate {
public:
    virtual ~OstraShareViewDelegate() = default;
    virtual void shareButtonClicked() = 0;
};

// The construction and layout the three counters share.
class OstraToolbarCounter : public ui::View {
public:
    struct Metrics {
        double x0, y0, ly, wx;
    };
    OstraToolbarCounter(Metrics metrics, std::string iconName);

    // The outer button and the icon button (both send the operation).
    const std::shared_ptr<ui::Button>& biggerButton() const { return biggerButton_; }
    const std::shared_ptr<ui::Button>& iconButton() const { return iconButton_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    int count() const { return count_; }
    // Lays the counter out for its count now.
    void doLayout();
    // The widest the counter may be (0: as wide as its padding makes it):
    // its side padding narrows so that it stays within the bar.
    void setMaxWidth(double width) { maxWidth_ = width; }

protected:
    // Builds the buttons and the label (the object must be owned already).
    void build();
    void setCountValue(int count) { count_ = count; }
    // Shows the icon "<name>.png" and "<name>_hl.png".
    void showIcon(const std::string& name);
    // The counter's operation.
    virtual void clicked() = 0;

private:
    Metrics metrics_;
    std::string iconName_;
    int count_ = 0;
    double maxWidth_ = 0;
    std::shared_ptr<ui::Button> biggerButton_, iconButton_;
    std::shared_ptr<ui::Label> countLabel_;
};

class OstraLikeView : public OstraToolbarCounter {
public:
    static std::shared_ptr<OstraLikeView> create();
    OstraLikeView();
    std::string className() const override { return "OstraLikeView"; }

    std::weak_ptr<OstraLikeViewDelegate> delegate;
    int likeCount() const { return count(); }
    void setLikeCount(int count) { setCountValue(count); }
    bool isRecommended() const { return isRecommended_; }
    // True only when a user is signed in.
    void setIsRecommended(bool recommended);
    // The icon for the like state, then doLayout (the icon's frame comes from
    // the not-liked icon in both states).
    void updateLayout();

protected:
    void clicked() override;

private:
    bool isRecommended_ = false;
};

class OstraCommentView : public OstraToolbarCounter {
public:
    static std::shared_ptr<OstraCommentView> create();
    OstraCommentView();
    std::string className() const override { return "OstraCommentView"; }

    std::weak_ptr<OstraCommentViewDelegate> delegate;
    int commentCount() const { return count(); }
    void setCommentCount(int count);

protected:
    void clicked() override;
};

class OstraShareView : public OstraToolbarCounter {
public:
    static std::shared_ptr<OstraShareView> create();
    OstraShareView();
    std::string className() const override { return "OstraShareView"; }

    std::weak_ptr<OstraShareViewDelegate> delegate;
    int shareCount() const { return count(); }
    void setShareCount(int count);

protected:
    void clicked() override;
};
