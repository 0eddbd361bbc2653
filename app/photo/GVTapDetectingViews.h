#pragma once
// Two small views of the photo browser's pages that count taps themselves:
// GVTapDetectingImageView (the photo) and GVTapDetectingView (the black
// area behind it). When touches end, one of them is read: a tap count of 1,
// 2 or 3 goes to the matching handler, which tells the tap delegate (kept
// weakly) when it answers; then the touches go on to the next responder.
// Both take touches from the start. Main loop only.
#include <memory>

#include "platform/ui/ImageView.h"

class GVTapDetectingImageView;
class GVTapDetectingView;

class GVTapDetectingImageViewDelegate {
public:
    virtual ~GVTapDetectingImageViewDelegate() = default;
    virtual void imageViewSingleTapDetected(GVTapDetectingImageView& view, const ui::Touch& touch) {
        (void)view, (void)touch;
    }
    virtual void imageViewDoubleTapDetected(GVTapDetectingImageView& view, const ui::Touch& touch) {
        (void)view, (void)touch;
    }
    virtual void imageViewTripleTapDetected(GVTapDetectingImageView& view, const ui::Touch& touch) {
        (void)view, (void)touch;
    }
};

class GVTapDetectingViewDelegate {
public:
    virtual ~GVTapDetectingViewDelegate() = default;
    virtual void viewSingleTapDetected(GVTapDetectingView& view, const ui::Touch& touch) { (void)view, (void)touch; }
    virtual void viewDoubleTapDetected(GVTapDetectingView& view, const ui::Touch& touch) { (void)view, (void)touch; }
    virtual void viewTripleTapDetected(GVTapDetectingView& view, const ui::Touch& touch) { (void)view, (void)touch; }
};

class GVTapDetectingImageView : public ui::ImageView {
public:
    explicit GVTapDetectingImageView(const ui::Rect& frame = {});
    static std::shared_ptr<GVTapDetectingImageView> create(const ui::Rect& frame = {}) {
        return std::make_shared<GVTapDetectingImageView>(frame);
    }
    std::string className() const override { return "GVTapDetectingImageView"; }

    std::weak_ptr<GVTapDetectingImageViewDelegate> tapDelegate;

    void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event* event) override;
    void handleSingleTap(const ui::Touch& touch);
    void handleDoubleTap(const ui::Touch& touch);
    void handleTripleTap(const ui::Touch& touch);
};

class GVTapDetectingView : public ui::View {
public:
    explicit GVTapDetectingView(const ui::Rect& frame = {});
    static std::shared_ptr<GVTapDetectingView> create(const ui::Rect& frame = {}) {
        return std::make_shared<GVTapDetectingView>(frame);
    }
    std::string className() const override { return "GVTapDetectingView"; }

    std::weak_ptr<GVTapDetectingViewDelegate> tapDelegate;

    void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event* event) override;
    void handleSingleTap(const ui::Touch& touch);
    void handleDoubleTap(const ui::Touch& touch);
    void handleTripleTap(const ui::Touch& touch);
};
