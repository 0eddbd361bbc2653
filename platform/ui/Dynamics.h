#pragma once
// Physics of views (gravity, pushes, collisions, ropes), recorded, not
// simulated: an animator keeps the behaviours added to it with their
// parameters, and items never move by themselves. What the physics would
// end in is told as contacts: a collision behaviour reports that an item
// touched one of its named boundaries, either when told
// (DynamicAnimator::simulateContact) or, when the animator's contactDelay is
// set, once per named boundary that many seconds after the behaviour was
// added (while it is still in the animator), on the loop's clock. The owner
// of the behaviour then places its items where they come to rest.
//
// Main loop only. Behaviours keep their items; the animator keeps its
// behaviours and not its reference view.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class CollisionBehavior;
class DynamicAnimator;

class DynamicBehavior : public std::enable_shared_from_this<DynamicBehavior> {
public:
    virtual ~DynamicBehavior() = default;
    virtual std::string kind() const { return "DynamicBehavior"; }
    void addChildBehavior(const std::shared_ptr<DynamicBehavior>& child);
    void removeChildBehavior(const std::shared_ptr<DynamicBehavior>& child);
    const std::vector<std::shared_ptr<DynamicBehavior>>& childBehaviors() const { return children_; }
    // The animator it is in (directly or through a parent), if any.
    std::shared_ptr<DynamicAnimator> dynamicAnimator() const;

private:
    friend class DynamicAnimator;
    std::vector<std::shared_ptr<DynamicBehavior>> children_;
    std::weak_ptr<DynamicBehavior> parent_;
    std::weak_ptr<DynamicAnimator> animator_;
};

// A rope from the item's centre to a fixed point.
class AttachmentBehavior : public DynamicBehavior {
public:
    AttachmentBehavior(std::shared_ptr<View> item, Point anchor);
    std::string kind() const override { return "AttachmentBehavior"; }
    std::shared_ptr<View> item;
    Point anchorPoint;
    double length = 0;  // the distance when made
    double damping = 0;
    double frequency = 0;
};

enum class PushBehaviorMode { Continuous, Instantaneous };

class PushBehavior : public DynamicBehavior {
public:
    PushBehavior(std::vector<std::shared_ptr<View>> items, PushBehaviorMode mode);
    std::string kind() const override { return "PushBehavior"; }
    std::vector<std::shared_ptr<View>> items;
    PushBehaviorMode mode;
    bool active = true;
    // Either an angle (radians) with a magnitude, or a direction vector.
    double angle = 0;
    double magnitude = 0;
    void setAngle(double radians, double newMagnitude);
    Size pushDirection() const;
    void setPushDirection(Size direction);
};

class CollisionBehaviorDelegate {
public:
    virtual ~CollisionBehaviorDelegate() = default;
    virtual void collisionBehaviorBeganContact(CollisionBehavior& behavior, const std::shared_ptr<View>& item,
                                               const std::string& boundaryIdentifier, Point at) = 0;
};

class CollisionBehavior : public DynamicBehavior {
public:
    explicit CollisionBehavior(std::vector<std::shared_ptr<View>> items);
    std::string kind() const override { return "CollisionBehavior"; }
    std::vector<std::shared_ptr<View>> items;
    bool translatesReferenceBoundsIntoBoundary = false;
    struct Boundary {
        Point from;
        Point to;
    };
    void addBoundary(const std::string& identifier, Point from, Point to);
    const std::map<std::string, Boundary>& boundaries() const { return boundaries_; }
    void setCollisionDelegate(const std::shared_ptr<CollisionBehaviorDelegate>& d) { delegate_ = d; }
    std::shared_ptr<CollisionBehaviorDelegate> collisionDelegate() const { return delegate_.lock(); }

private:
    std::map<std::string, Boundary> boundaries_;
    std::weak_ptr<CollisionBehaviorDelegate> delegate_;
};

class DynamicItemBehavior : public DynamicBehavior {
public:
    explicit DynamicItemBehavior(std::vector<std::shared_ptr<View>> items);
    std::string kind() const override { return "DynamicItemBehavior"; }
    std::vector<std::shared_ptr<View>> items;
    bool allowsRotation = true;
    double elasticity = 0;
    double resistance = 0;
    double density = 1;
    double friction = 0;
};

class DynamicAnimator : public std::enable_shared_from_this<DynamicAnimator> {
public:
    static std::shared_ptr<DynamicAnimator> create(const std::shared_ptr<View>& referenceView);
    ~DynamicAnimator();
    std::shared_ptr<View> referenceView() const { return reference_.lock(); }

    void addBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeAllBehaviors();
    const std::vector<std::shared_ptr<DynamicBehavior>>& behaviors() const { return behaviors_; }
    // Every behaviour in the animator, children after their parent.
    std::vector<std::shared_ptr<DynamicBehavior>> allBehaviors() const;

    // Seconds after which each collision behaviour added from now on
    // reports its contacts by itself; nullopt (the default) reports none.
    std::optional<double> contactDelay;
    // Tells the delegates of the collision behaviours in the animator that
    // hold `item` and a boundary `identifier` that the item touched it.
    // Returns how many were told.
    int simulateContact(const std::shared_ptr<View>& item, const std::string& identifier);

private:
    explicit DynamicAnimator(const std::shared_ptr<View>& referenceView) : reference_(referenceView) {}
    void scheduleContacts(const std::shared_ptr<DynamicBehavior>& behavior);
    bool contains(const DynamicBehavior* behavior) const;

    std::weak_ptr<View> reference_;
    std::vector<std::shared_ptr<DynamicBehavior>> behaviors_;
    std::vector<uint64_t> timers_;
};

}  // namespace ui
