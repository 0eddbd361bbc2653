#pragma once
// Layout constraints, kept as data. There is no solver: a screen's layout
// reads a constraint's constant (an outlet such as a height or a top
// distance) and places its views itself; changing the constant marks the
// view the constraint belongs to (and the first item's superview) as
// needing layout. Compressed fitting sizes (View::systemLayoutSizeFittingSize)
// read the constraints that pin a subview's bottom or trailing edge to its
// container, so a self-sizing cell's height is its lowest subview plus that
// distance.
//
// Constraints are made in code one by one, for a view's edges, or from the
// visual format language ("H:|-15-[title]-8-[button(80)]-|"); a format that
// does not parse comes back as an error, never an exception.
//
// Items are kept weakly (views own their constraints, not the reverse).
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/ui/View.h"

namespace ui {

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    Baseline
};
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

inline constexpr double LayoutPriorityRequired = 1000;
inline constexpr double LayoutPriorityDefaultHigh = 750;
inline constexpr double LayoutPriorityDefaultLow = 250;
inline constexpr double LayoutPriorityFittingSizeLevel = 50;

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    // first.attribute (relation) second.attribute x multiplier + constant.
    // `second` may be nullptr (with NotAnAttribute) for a constant size.
    LayoutConstraint(const std::shared_ptr<View>& first, LayoutAttribute firstAttribute, LayoutRelation relation,
                     const std::shared_ptr<View>& second, LayoutAttribute secondAttribute, double multiplier,
                     double constant);
    static std::shared_ptr<LayoutConstraint> constraintWithItem(const std::shared_ptr<View>& first,
                                                                LayoutAttribute firstAttribute, LayoutRelation relation,
                                                                const std::shared_ptr<View>& second,
                                                                LayoutAttribute secondAttribute, double multiplier,
                                                                double constant);

    std::shared_ptr<View> firstItem() const { return first_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    std::shared_ptr<View> secondItem() const { return second_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    // NaN or infinite constants are taken as 0.
    void setConstant(double constant);
    double priority = LayoutPriorityRequired;
    std::string identifier;

    // Active: added to the nearest common ancestor of its items.
    bool isActive() const { return !owner_.expired(); }
    void setActive(bool active);
    static void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    // The view it was added to, or nullptr.
    std::shared_ptr<View> owner() const { return owner_.lock(); }

    // Four constraints pinning `view`'s edges to its superview's, `insets` in
    // (top, leading, bottom, trailing order of the result). Empty when the
    // view has no superview.
    static std::vector<std::shared_ptr<LayoutConstraint>> constraintsPinningEdges(const std::shared_ptr<View>& view,
                                                                                  const EdgeInsets& insets = {});

    // Visual format: "H:" or "V:" (default H), "|" for the superview of the
    // views named, "[name]" or "[name(80)]" / "[name(>=50@750)]" /
    // "[a(==b)]", connections "-8-", "-(>=8)-", "-metric-", "-" (the
    // standard 8, or 20 to the superview) or nothing (0). Names and metrics
    // come from the maps; the views must share one superview.
    static core::Result<std::vector<std::shared_ptr<LayoutConstraint>>> constraintsWithVisualFormat(
        const std::string& format, const std::map<std::string, double>& metrics,
        const std::map<std::string, std::shared_ptr<View>>& views);

private:
    friend class View;
    std::weak_ptr<View> first_;
    LayoutAttribute firstAttribute_;
    LayoutRelation relation_;
    std::weak_ptr<View> second_;
    LayoutAttribute secondAttribute_;
    double multiplier_;
    double constant_;
    std::weak_ptr<View> owner_;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

}  // namespace ui
