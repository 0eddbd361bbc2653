#pragma once
// A small drawn rating control of 3, 4 or 5 five-pointed stars: the first
// `rating` in the star colour, the rest in the dot colour. A touch or drag
// sets the rating from its horizontal position; the delegate hears every
// change (never the same rating twice in a row).
//
// Rules the control keeps: 1 <= rating <= kind, outer radius > inner radius.
// A setter given a value that breaks them changes nothing and answers the
// error ("RatingViewInvalidRating", "RatingViewInvalidRadius"). A frame too
// narrow for its stars (4 points or less per star) gives stars of radius 0,
// which draw nothing, never an error.
//
// Main thread only.
#include <array>
#include <memory>
#include <string>

#include "platform/core/Error.h"
#include "platform/ui/View.h"

class RatingView;

class RatingViewDelegate {
public:
    virtual ~RatingViewDelegate() = default;
    virtual void ratingViewDidChangeRating(RatingView& view) = 0;
};

class RatingView : public ui::View {
public:
    static constexpr const char* kInvalidRating = "RatingViewInvalidRating";
    static constexpr const char* kInvalidRadius = "RatingViewInvalidRadius";

    RatingView(const ui::Rect& frame, int ratingKind);
    // nullptr for a kind outside 3..5.
    static std::shared_ptr<RatingView> create(const ui::Rect& frame, int ratingKind);
    std::string className() const override { return "RatingView"; }

    int ratingKind() const { return kind_; }
    unsigned rating() const { return rating_; }
    [[nodiscard]] core::Status setRating(unsigned rating);
    double starRadius() const { return outer_; }
    double starInnerRadius() const { return inner_; }
    [[nodiscard]] core::Status setStarRadius(double radius);
    [[nodiscard]] core::Status setStarInnerRadius(double radius);
    gfx::Color starColor = gfx::RGB(255, 203, 91);
    gfx::Color dotColor = gfx::RGB(231, 231, 231);
    // Kept weakly, as the app's delegates are.
    std::weak_ptr<RatingViewDelegate> delegate;

    // The star's points relative to an item's centre (y down, first point up).
    const std::array<gfx::Point, 5>& outerPoints() const { return outerPoints_; }
    const std::array<gfx::Point, 5>& innerPoints() const { return innerPoints_; }
    // The rating a touch at `x` (in the control) gives.
    unsigned ratingForTouchAt(double x) const;

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event* event) override;
    void touchesMoved(const std::vector<ui::Touch>& touches, const ui::Event* event) override;
    void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event* event) override;

private:
    void computeOuterPoints();
    void computeInnerPoints();
    void touched(const std::vector<ui::Touch>& touches);

    int kind_;
    unsigned rating_ = 0;
    double outer_ = 0;
    double inner_ = 0;
    std::array<gfx::Point, 5> outerPoints_{};
    std::array<gfx::Point, 5> innerPoints_{};
};
