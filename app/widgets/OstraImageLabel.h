#pragma once
// The icon-and-count labels of cards and rows (likes, comments, waypoints,
// bookmarks, mileage, time, place): an icon, a caption and a count, each
// class a fixed layout of points. An invisible button over the label, ten
// points larger on every side, catches taps and tells the delegate; taps in
// that margin reach it too.
//
// Make them with create<T>(frame): the parts are built once the view is
// owned, so each class's icon and set-up apply. Each relayout keeps the
// origin and sets the size last.
//
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class OstraImageLabel;

class OstraImageLabelDelegate {
public:
    virtual ~OstraImageLabelDelegate() = default;
    // Whether imageLabelClicked is answered at all.
    virtual bool respondsToImageLabelClicked() const { return true; }
    virtual void imageLabelClicked(OstraImageLabel& label) { (void)label; }
};

class OstraImageLabel : public ui::View {
public:
    using ui::View::View;
    template <class T = OstraImageLabel>
    static std::shared_ptr<T> create(const ui::Rect& frame = {}) {
        auto label = std::make_shared<T>(frame);
        label->initWithFrame(frame);
        return label;
    }
    std::string className() const override { return "OstraImageLabel"; }

    std::weak_ptr<OstraImageLabelDelegate> delegate;
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::Label>& numberLabel() const { return numberLabel_; }
    const std::shared_ptr<ui::Button>& backgroundBtn() const { return backgroundBtn_; }

    // Builds the parts (labels grey, 12 points; the button over `frame`).
    virtual void initWithFrame(const ui::Rect& frame);
    // Places the tap button 10 points beyond the label on every side.
    virtual void relayout();
    virtual ui::ImagePtr createImage() { return nullptr; }
    // The count as "%d", then relayout.
    virtual void setCount(int count);
    // The count's place shows `text` (a count with its words), then relayout.
    void setCountText(const std::string& text);
    virtual double marginBetweenLabel() const { return 1.0; }
    // The button's action.
    void clicked();

    // Inside the bounds or the tap button's larger frame.
    bool pointInside(ui::Point point, const ui::Event* event) const override;

protected:
    // Width of a text on one line in the label's font; 0 for none.
    static double textWidth(const ui::Label& label);
    static void place(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) { view->setFrame(frame); }
    // The origin stays; the size changes.
    void setOwnSize(double width, double height);
    // Icon, then caption and count side by side from `captionX` (a margin
    // apart), then the label's own size and the tap area.
    void layoutIconCaptionCount(const ui::Rect& icon, double captionX, double textHeight, double ownHeight);

    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::Label> numberLabel_;
    std::shared_ptr<ui::Button> backgroundBtn_;
};

class OstraLikeLabel : public OstraImageLabel {
public:
    using OstraImageLabel::OstraImageLabel;
    std::string className() const override { return "OstraLikeLabel"; }
    void relayout() override;
    ui::ImagePtr createImage() override;
};

class OstraCommentLabel : public OstraImageLabel {
public:
    using OstraImageLabel::OstraImageLabel;
    std::string className() const override { return "OstraCommentLabel"; }
    void relayout() override;
    ui::ImagePtr createImage() override;
};

class OstraWaypointLabel : public OstraImageLabel {
public:
    using OstraImageLabel::OstraImageLabel;
    std::string className() const override { return "OstraWaypointLabel"; }
    void initWithFrame(const ui::Rect& frame) override;
    void relayout() override;
    ui::ImagePtr createImage() override;
    void setLikeCount(int count) { setCount(count); }
};

class OstraBookmarkLabel : public OstraImageLabel {
public:
    using OstraImageLabel::OstraImageLabel;
    std::string className() const override { return "OstraBookmarkLabel"; }
    void initWithFrame(const ui::Rect& frame) override;
    void relayout() override;
    ui::ImagePtr createImage() override;
    void setLikeCount(int count) { setCount(count); }
};

// Hidden at 0 km; otherwise the count as "12km".
class OstraMileageLabel : public OstraBookmarkLabel {
public:
    using OstraBookmarkLabel::OstraBookmarkLabel;
    std::string className() const override { return "OstraMileageLabel"; }
    ui::ImagePtr createImage() override;
    void setCount(int count) override;
};

// A clock and a caption set with setText; no count.
class OstraTimeLabel : public OstraImageLabel {
public:
    using OstraImageLabel::OstraImageLabel;
    std::string className() const override { return "OstraTimeLabel"; }
    void initWithFrame(const ui::Rect& frame) override;
    void relayout() override;
    ui::ImagePtr createImage() override;
    // Counts mean nothing here.
    void setCount(int count) override { (void)count; }
    void setText(const std::string& text);
    // Takes the tap button away and forgets the delegate.
    void removeButton();
};

class OstraTimeLabel12 : public OstraTimeLabel {
public:
    using OstraTimeLabel::OstraTimeLabel;
    std::string className() const override { return "OstraTimeLabel12"; }
    void relayout() override;
};

class OstraTimeLabel14 : public OstraTimeLabel {
public:
    using OstraTimeLabel::OstraTimeLabel;
    std::string className() const override { return "OstraTimeLabel14"; }
    void relayout() override;
    ui::ImagePtr createImage() override;
};

// A teal place name cut at maxWidth.
class OstraLocationLabel : public OstraTimeLabel {
public:
    using OstraTimeLabel::OstraTimeLabel;
    std::string className() const override { return "OstraLocationLabel"; }
    double maxWidth = 0;
    void initWithFrame(const ui::Rect& frame) override;
    void relayout() override;
    ui::ImagePtr createImage() override;
};
