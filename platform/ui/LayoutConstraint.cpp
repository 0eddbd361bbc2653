/*
 * Builds constraint objects, parses the visual format into them, and holds the view's half of the
 * work: owning constraints and measuring from them. Activating a constraint finds a host view and
 * hands the constraint to addConstraint, which stores it and sets the owner link that isActive
 * tests; removeConstraint undoes both together. The edge and format builders return inactive
 * constraints, so nothing takes effect until the caller activates or adds them.
 * systemLayoutSizeFittingSize reads only the constraints stored on the view being measured, so the
 * host chosen at activation decides whether a constraint counts there.
 */
#include "platform/ui/LayoutConstraint.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {

namespace {

double finiteOr0(double v) { return std::isfinite(v) ? v : 0.0; }

// Climbs from `a` until it meets `b` or a view that contains `b`. With one item missing the other
// is its own host, so a plain width or height constraint is stored on the view it sizes, which is
// where the fitting size looks for it. Views in separate trees give nullptr.
std::shared_ptr<View> commonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
    if (!a) return b;
    if (!b) return a;
    for (auto v = a; v; v = v->superview())
        if (v == b || b->isDescendantOfView(v)) return v;
    return nullptr;
}

// The fitting size treats baseline as bottom, and right as trailing, so either spelling of an edge
// yields the same gap.
bool isBottomEdge(LayoutAttribute a) { return a == LayoutAttribute::Bottom || a == LayoutAttribute::Baseline; }
bool isTrailingEdge(LayoutAttribute a) { return a == LayoutAttribute::Trailing || a == LayoutAttribute::Right; }

}  // namespace

// Without a second item the attribute is forced to NotAnAttribute, whatever was passed. A
// non-finite multiplier becomes 1, not 0, so the second item's value still counts.
LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& first, LayoutAttribute firstAttribute,
                                   LayoutRelation relation, const std::shared_ptr<View>& second,
                                   LayoutAttribute secondAttribute, double multiplier, double constant)
    : first_(first), firstAttribute_(firstAttribute), relation_(relation), second_(second),
      secondAttribute_(second ? secondAttribute : LayoutAttribute::NotAnAttribute),
      multiplier_(std::isfinite(multiplier) ? multiplier : 1.0), constant_(finiteOr0(constant)) {}

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(
    const std::shared_ptr<View>& first, LayoutAttribute firstAttribute, LayoutRelation relation,
    const std::shared_ptr<View>& second, LayoutAttribute secondAttribute, double multiplier, double constant) {
    return std::make_shared<LayoutConstraint>(first, firstAttribute, relation, second, secondAttribute, multiplier,
                                              constant);
}

void LayoutConstraint::setConstant(double constant) {
    // Cleaned before the comparison: NaN never equals itself, so a raw NaN would look like a
    // change on each call. Passing NaN when the constant is already 0 does nothing.
    double c = finiteOr0(constant);
    if (c == constant_) return;
    constant_ = c;
    if (auto o = owner()) o->setNeedsLayout();
    // Also done for an inactive constraint, which has no owner, because a screen may read the
    // constant without ever activating it.
    if (auto f = firstItem())
        if (auto s = f->superview()) s->setNeedsLayout();
}

// Needs an object held by a shared_ptr, since shared_from_this throws otherwise. When the items
// share no ancestor the call changes nothing and isActive stays false, so views must be in one
// hierarchy before activation.
void LayoutConstraint::setActive(bool active) {
    if (active == isActive()) return;
    // Keeps the constraint alive through the call; the view's list may hold the last other
    // reference, and removeConstraint drops it.
    auto self = shared_from_this();
    if (!active) {
        // The owner exists here: the early return above leaves this branch only to an active
        // constraint.
        owner()->removeConstraint(self);
        return;
    }
    if (auto host = commonAncestor(firstItem(), secondItem())) host->addConstraint(self);
}

void LayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& c : constraints)
        if (c) c->setActive(true);
}

void LayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& c : constraints)
        if (c) c->setActive(false);
}

// Returns the constraints inactive. They are built one by one from the superview as it is now, so
// the view has to be added to it first.
std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::constraintsPinningEdges(
    const std::shared_ptr<View>& view, const EdgeInsets& insets) {
    auto super = view ? view->superview() : nullptr;
    if (!super) return {};
    using A = LayoutAttribute;
    auto eq = LayoutRelation::Equal;
    return {constraintWithItem(view, A::Top, eq, super, A::Top, 1, insets.top),
            constraintWithItem(view, A::Leading, eq, super, A::Leading, 1, insets.left),
            constraintWithItem(super, A::Bottom, eq, view, A::Bottom, 1, insets.bottom),
            constraintWithItem(super, A::Trailing, eq, view, A::Trailing, 1, insets.right)};
}

// ---- Visual format ----

namespace {

// One comparison from a parenthesised list, or a bare distance. For a size, a set `view` takes
// precedence over `constant`.
struct Predicate {
    LayoutRelation relation = LayoutRelation::Equal;
    // NaN stands for the standard distance until standardFor replaces it. Constants read from the
    // format or the metrics go through finiteOr0, so they can't be mistaken for the marker.
    double constant = 0;
    std::shared_ptr<View> view;  // "(==other)"
    double priority = LayoutPriorityRequired;
};

// Reads left to right with one cursor and no backtracking. A helper that returns nullopt or
// nullptr has already filled `error_`, and its caller passes the failure up at once. The cursor
// and output are not reset, so an instance parses one format.
class FormatParser {
public:
    FormatParser(const std::string& f, const std::map<std::string, double>& m,
                 const std::map<std::string, std::shared_ptr<View>>& v)
        : s_(f), metrics_(m), views_(v) {}

    core::Result<std::vector<std::shared_ptr<LayoutConstraint>>> parse() {
        bool vertical = false;
        if (s_.rfind("H:", 0) == 0)
            pos_ = 2;
        else if (s_.rfind("V:", 0) == 0)
            pos_ = 2, vertical = true;
        using A = LayoutAttribute;
        A lead = vertical ? A::Top : A::Leading, trail = vertical ? A::Bottom : A::Trailing;
        A size = vertical ? A::Height : A::Width;

        // Elements: views and the superview bar, with the connection before each.
        std::shared_ptr<View> previous;  // nullptr with previousIsSuper: the bar
        // `any` says that something stands to the left, so a connection has to be read before the
        // next element.
        bool previousIsSuper = false, any = false;
        std::vector<Predicate> pending;  // the connection waiting for its right-hand element
        if (peek('|')) {
            ++pos_;
            previousIsSuper = true;
            any = true;
        }
        while (pos_ < s_.size()) {
            if (any) {
                auto c = connection();
                if (!c) return error_;
                pending = *c;
            }
            if (peek('|')) {
                ++pos_;
                // The superview is found through the preceding view, so "||" and "|-|" have
                // nothing to ask and fail.
                if (!previous) return fail("the superview bar must follow a view");
                auto super = superview(previous);
                if (!super) return error_;
                // The superview comes first, as in constraintsPinningEdges, so "[a]-12-|" gives
                // superview trailing = a trailing + 12.
                for (auto& p : standardFor(pending, true))
                    add(super, trail, p.relation, previous, trail, p.constant, p.priority);
                if (pos_ != s_.size()) return fail("nothing may follow the closing superview bar");
                return out_;
            }
            // Size constraints are added inside this call, so for "|-[a(80)]" the width comes
            // before the leading distance in the result.
            auto v = view(size);
            if (!v) return error_;
            if (any) {
                if (previousIsSuper) {
                    // The opening bar could not be resolved when it was read; its superview is
                    // known only now, through the first view.
                    auto super = superview(*v);
                    if (!super) return error_;
                    for (auto& p : standardFor(pending, true))
                        add(*v, lead, p.relation, super, lead, p.constant, p.priority);
                } else if (previous) {
                    for (auto& p : standardFor(pending, false))
                        add(*v, lead, p.relation, previous, trail, p.constant, p.priority);
                }
            }
            previous = *v;
            previousIsSuper = false;
            any = true;
        }
        // Reached by an empty format, a bare "H:" or a lone bar. A format ending in a dangling "-"
        // fails earlier, in connection().
        if (!previous) return fail("no view in the format");
        return out_;
    }

private:
    bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

    // The position and the quoted text refer to the format after its whitespace was removed, not
    // to the caller's string.
    core::Error failError(const std::string& what) {
        return core::Error(
            "ui.LayoutConstraint", 1,
            "Unable to parse constraint format: " + what + " at " + std::to_string(pos_) + " in \"" + s_ + "\"");
    }
    core::Result<std::vector<std::shared_ptr<LayoutConstraint>>> fail(const std::string& what) {
        error_ = failError(what);
        return error_;
    }
    template <class T>
    std::optional<T> failOpt(const std::string& what) {
        error_ = failError(what);
        return std::nullopt;
    }

    void add(const std::shared_ptr<View>& a, LayoutAttribute aa, LayoutRelation r, const std::shared_ptr<View>& b,
             LayoutAttribute ba, double c, double priority) {
        auto k = LayoutConstraint::constraintWithItem(a, aa, r, b, ba, 1, c);
        k->priority = priority;
        out_.push_back(k);
    }

    std::shared_ptr<View> superview(const std::shared_ptr<View>& v) {
        auto s = v->superview();
        if (!s) error_ = failError("the views have no superview");
        return s;
    }

    // A connection with no predicate ("-") is the standard distance.
    std::vector<Predicate> standardFor(std::vector<Predicate> ps, bool toSuper) {
        for (auto& p : ps)
            if (std::isnan(p.constant)) p.constant = toSuper ? 20 : 8;
        return ps;
    }

    std::optional<std::vector<Predicate>> connection() {
        if (!peek('-')) return std::vector<Predicate>{Predicate{}};  // touching: 0
        ++pos_;
        // An element straight after the dash means the dash was the whole connection; otherwise a
        // value and a closing dash must follow.
        if (peek('[') || peek('|')) {
            Predicate p;
            p.constant = std::nan("");
            return std::vector<Predicate>{p};
        }
        std::vector<Predicate> ps;
        if (peek('(')) {
            auto list = predicateList();
            if (!list) return std::nullopt;
            ps = *list;
        } else {
            auto c = simpleValue();
            if (!c) return std::nullopt;
            Predicate p;
            p.constant = *c;
            ps.push_back(p);
        }
        if (!peek('-')) return failOpt<std::vector<Predicate>>("expected '-'");
        ++pos_;
        return ps;
    }

    // Returns the named view and adds its size predicates on the way. A name mapped to nullptr
    // counts as unknown, so later code can use the view without a check.
    std::optional<std::shared_ptr<View>> view(LayoutAttribute size) {
        if (!peek('[')) return failOpt<std::shared_ptr<View>>("expected a view");
        ++pos_;
        std::string name = identifier();
        auto it = views_.find(name);
        if (it == views_.end() || !it->second) return failOpt<std::shared_ptr<View>>("unknown view '" + name + "'");
        auto v = it->second;
        if (peek('(')) {
            auto list = predicateList();
            if (!list) return std::nullopt;
            // Each predicate becomes its own constraint: "[a(>=50,<=100@750)]" adds a minimum of
            // 50 at priority 1000 and a maximum of 100 at 750.
            for (auto& p : *list) {
                if (p.view)
                    add(v, size, p.relation, p.view, size, 0, p.priority);
                else
                    add(v, size, p.relation, nullptr, LayoutAttribute::NotAnAttribute, p.constant, p.priority);
            }
        }
        if (!peek(']')) return failOpt<std::shared_ptr<View>>("expected ']'");
        ++pos_;
        return v;
    }

    // The caller has already seen the "(". The relation may be left out, so "(80)" means equal to
    // 80.
    std::optional<std::vector<Predicate>> predicateList() {
        ++pos_;  // '('
        std::vector<Predicate> out;
        while (true) {
            Predicate p;
            // compare throws when the start lies beyond the end of the string. The cursor can
            // equal the size but not pass it, because it moves only over characters already
            // checked.
            if (s_.compare(pos_, 2, "==") == 0)
                pos_ += 2;
            else if (s_.compare(pos_, 2, ">=") == 0)
                pos_ += 2, p.relation = LayoutRelation::GreaterThanOrEqual;
            else if (s_.compare(pos_, 2, "<=") == 0)
                pos_ += 2, p.relation = LayoutRelation::LessThanOrEqual;
            std::string name =
                pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')
                    ? identifier()
                    : "";
            if (!name.empty()) {
                // Metrics are looked up first, so a name present in both maps is taken as the
                // metric.
                if (auto m = metrics_.find(name); m != metrics_.end())
                    p.constant = finiteOr0(m->second);
                else if (auto v = views_.find(name); v != views_.end() && v->second)
                    p.view = v->second;
                else
                    return failOpt<std::vector<Predicate>>("unknown metric or view '" + name + "'");
            } else {
                auto n = number();
                if (!n) return std::nullopt;
                p.constant = *n;
            }
            if (peek('@')) {
                ++pos_;
                auto n = simpleValue();
                if (!n) return std::nullopt;
                // Keeps the priority within 1 to 1000: "@0" becomes 1 and "@1200" becomes 1000.
                p.priority = std::clamp(*n, 1.0, LayoutPriorityRequired);
            }
            out.push_back(p);
            if (peek(',')) {
                ++pos_;
                continue;
            }
            if (!peek(')')) return failOpt<std::vector<Predicate>>("expected ')'");
            ++pos_;
            return out;
        }
    }

    // A number or a metric name.
    std::optional<double> simpleValue() {
        if (pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) {
            std::string name = identifier();
            auto m = metrics_.find(name);
            if (m == metrics_.end()) return failOpt<double>("unknown metric '" + name + "'");
            return finiteOr0(m->second);
        }
        return number();
    }

    std::optional<double> number() {
        size_t start = pos_;
        // A sign is accepted, so in "[a]--8-[b]" the first dash opens the connection and the
        // distance is -8, an overlap.
        if (peek('-')) ++pos_;
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
        if (pos_ == start || (pos_ == start + 1 && s_[start] == '-')) return failOpt<double>("expected a number");
        try {
            return finiteOr0(std::stod(s_.substr(start, pos_ - start)));
        } catch (...) {
            // stod throws for text such as "." and for values out of range; both become parse
            // errors so that no exception leaves the parser.
            return failOpt<double>("bad number");
        }
    }

    std::string identifier() {
        size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    const std::string& s_;
    const std::map<std::string, double>& metrics_;
    const std::map<std::string, std::shared_ptr<View>>& views_;
    size_t pos_ = 0;
    std::vector<std::shared_ptr<LayoutConstraint>> out_;
    core::Error error_;
};

}  // namespace

core::Result<std::vector<std::shared_ptr<LayoutConstraint>>> LayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, const std::map<std::string, double>& metrics,
    const std::map<std::string, std::shared_ptr<View>>& views) {
    // Stripping whitespace up front lets the parser ignore it, but it also joins names: "[my
    // view]" looks up "myview". The string must outlive the parser, which keeps only a reference
    // to it.
    std::string compact;
    for (char c : format)
        if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
    return FormatParser(compact, metrics, views).parse();
}

// ---- The view's side ----

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    if (!c) return;
    if (auto old = c->owner()) {
        if (old.get() == this) return;
        // A constraint belongs to one view at a time. The old owner has to let go before the new
        // one is recorded, because removeConstraint clears the owner link.
        old->removeConstraint(c);
    }
    constraints_.push_back(c);
    c->owner_ = weakAs<View>();
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs) addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    auto it = std::find(constraints_.begin(), constraints_.end(), c);
    // A constraint held by another view is left alone, with its owner link intact.
    if (it == constraints_.end()) return;
    (*it)->owner_.reset();
    constraints_.erase(it);
    setNeedsLayout();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs) removeConstraint(c);
}

// Measures how far the visible subviews reach, plus the gap pinned after each. A subview ending at
// 60 with a bottom distance of 12 gives a height of 72. On each axis a usable target replaces the
// measured value, and a fixed size constraint replaces both.
Size View::systemLayoutSizeFittingSize(Size target) {
    // Frames are read as they stand, so pending changes, such as a new constant, have to be laid
    // out first.
    layoutIfNeeded();
    auto self = sharedAs<View>();
    std::optional<double> fixedW, fixedH;
    // The distance a constraint keeps between `sub`'s edge and ours.
    auto gapAfter = [&](const std::shared_ptr<View>& sub, bool vertical) {
        double gap = 0;
        for (auto& c : constraints_) {
            if (c->relation() == LayoutRelation::LessThanOrEqual) continue;
            auto edge = vertical ? isBottomEdge : isTrailingEdge;
            auto a = c->firstItem(), b = c->secondItem();
            // The same gap can be written from either side: container = subview + 12, or subview =
            // container - 12, whose constant is negated. Of several matches the largest counts,
            // and a negative gap counts as 0.
            if (a == self && b == sub && edge(c->firstAttribute()) && edge(c->secondAttribute()))
                gap = std::max(gap, c->constant());
            else if (a == sub && b == self && edge(c->firstAttribute()) && edge(c->secondAttribute()))
                gap = std::max(gap, -c->constant());
        }
        return gap;
    };
    for (auto& c : constraints_) {
        // Only an equal relation with no second item fixes a size. Priority is not consulted, and
        // the last match wins.
        if (c->firstItem() != self || c->secondItem() || c->relation() != LayoutRelation::Equal) continue;
        if (c->firstAttribute() == LayoutAttribute::Width) fixedW = std::max(0.0, c->constant());
        if (c->firstAttribute() == LayoutAttribute::Height) fixedH = std::max(0.0, c->constant());
    }
    double w = 0, h = 0;
    bool anySub = false;
    for (auto& sub : subviews()) {
        if (sub->isHidden()) continue;
        anySub = true;
        Rect f = sub->frame().sanitized();
        w = std::max(w, f.maxX() + gapAfter(sub, false));
        h = std::max(h, f.maxY() + gapAfter(sub, true));
    }
    // With no visible subview the intrinsic size is used, and a negative dimension counts as 0.
    if (!anySub) {
        Size intrinsic = intrinsicContentSize();
        w = std::max(0.0, intrinsic.width);
        h = std::max(0.0, intrinsic.height);
    }
    // Zero, negative, non-finite or very large targets mean "measure it": {320, 0} gives width 320
    // and the measured height. The target is applied to the result, not to the layout, so that
    // height belongs to the view's current width.
    auto given = [](double t) { return std::isfinite(t) && t > 0 && t < LayoutFittingExpandedSize.width; };
    if (given(target.width)) w = target.width;
    if (given(target.height)) h = target.height;
    return {fixedW.value_or(w), fixedH.value_or(h)};
}

}  // namespace ui
