#pragma once
// A row of stars showing a fractional rating, and, when editable, setting
// it from a touch or a drag in whole, half or free steps. Each star is an
// empty star with a full star over it; the full star's layer mask (a black
// rectangle) uncovers the filled part from the left.
//
// The first star touches the left edge and the last the right one, with
// equal gaps between. Ratings are shown as given (setRating does not clamp);
// touches give ratings from minRating to maxRating.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"

class HXFloatRatingView;

class HXFloatRatingViewDelegate {
public:
    virtual ~HXFloatRatingViewDelegate() = default;
    // Every touch that sets the rating (down and drag).
    virtual void floatRatingViewContinuousRating(HXFloatRatingView& view, float rating) { (void)view, (void)rating; }
    // When a touch ends, editable or not.
    virtual void floatRatingViewRatingDidChange(HXFloatRatingView& view, float rating) { (void)view, (void)rating; }
};

class HXFloatRatingView : public ui::View {
public:
    // Make it with create(): the stars are added once the view is owned.
    explicit HXFloatRatingView(const ui::Rect& frame = {});
    static std::shared_ptr<HXFloatRatingView> create(const ui::Rect& frame = {});
    std::string className() const override { return "HXFloatRatingView"; }

    std::weak_ptr<HXFloatRatingViewDelegate> delegate;
    ui::ImagePtr emptySelectedImage() const { return emptyImage_; }
    void setEmptySelectedImage(ui::ImagePtr image);
    ui::ImagePtr fullSelectedImage() const { return fullImage_; }
    void setFullSelectedImage(ui::ImagePtr image);
    // The content mode of star views made from now on (the view's own
    // content mode is not touched).
    ui::ContentMode starContentMode = ui::ContentMode::Center;
    int minRating = 0;
    int maxRating() const { return maxRating_; }
    // Rebuilds the stars.
    void setMaxRating(int maxRating);
    gfx::Size minImageSize{5, 5};
    float rating() const { return rating_; }
    void setRating(float rating);
    bool editable = false;
    bool halfRatings() const { return halfRatings_; }
    void setHalfRatings(bool half);
    bool floatRatings() const { return floatRatings_; }
    void setFloatRatings(bool floatRatings);
    const std::vector<std::shared_ptr<ui::ImageView>>& emptyImageViews() const { return emptyImageViews_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& fullImageViews() const { return fullImageViews_; }

    // Shows the rating in the masks.
    void refresh();
    // The image's aspect ratio fitted into `size`.
    static gfx::Size sizeForImage(const ui::ImagePtr& image, gfx::Size size);
    // Turns a touch at `point` into a rating (editable views only).
    void handleTouchAtLocation(ui::Point point);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event* event) override;
    void touchesMoved(const std::vector<ui::Touch>& touches, const ui::Event* event) override;
    void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event* event) override;

private:
    void initImageViews();
    void removeImageViews();
    void applyPartialMasks();
    void touched(const std::vector<ui::Touch>& touches);

    ui::ImagePtr emptyImage_;
    ui::ImagePtr fullImage_;
    int maxRating_ = 5;
    float rating_ = 0;
    bool halfRatings_ = true;
    bool floatRatings_ = false;
    std::vector<std::shared_ptr<ui::ImageView>> emptyImageViews_;
    std::vector<std::shared_ptr<ui::ImageView>> fullImageViews_;
};
