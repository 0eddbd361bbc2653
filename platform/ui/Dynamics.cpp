/*
 * Keeps a tree of behaviours under an animator and tells collision delegates about contacts with
 * boundaries. No motion is computed here: a contact is reported when simulateContact asks for it
 * or, if contactDelay is set, by a timer started in addBehavior. Owners hold their behaviours
 * strongly, while the links back to parent and animator are weak, so they do not keep each other
 * alive. allBehaviors flattens the tree for contains and simulateContact.
 */
#include "platform/ui/Dynamics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"

namespace ui {

// ---- Behaviours ----

void DynamicBehavior::addChildBehavior(const std::shared_ptr<DynamicBehavior>& child) {
    // A behaviour that was its own child would make the walk in allBehaviors endless.
    if (!child || child.get() == this) return;
    if (std::find(children_.begin(), children_.end(), child) != children_.end()) return;
    child->parent_ = weak_from_this();
    children_.push_back(child);
}

void DynamicBehavior::removeChildBehavior(const std::shared_ptr<DynamicBehavior>& child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    (*it)->parent_.reset();
    children_.erase(it);
}

// Tries its own link first, then climbs the parents, because addBehavior sets the link on the
// added behaviour and not on its children.
std::shared_ptr<DynamicAnimator> DynamicBehavior::dynamicAnimator() const {
    if (auto animator = animator_.lock()) return animator;
    if (auto parent = parent_.lock()) return parent->dynamicAnimator();
    return nullptr;
}

AttachmentBehavior::AttachmentBehavior(std::shared_ptr<View> attached, Point anchor)
    : item(std::move(attached)), anchorPoint(anchor) {
    if (item) {
        Point c = item->center();
        // The starting distance is taken once: a centre at (3, 4) and an anchor at (0, 0) give 5.
        length = std::hypot(c.x - anchor.x, c.y - anchor.y);
    }
}

PushBehavior::PushBehavior(std::vector<std::shared_ptr<View>> pushed, PushBehaviorMode m)
    : items(std::move(pushed)), mode(m) {}

void PushBehavior::setAngle(double radians, double newMagnitude) {
    angle = radians;
    magnitude = newMagnitude;
}

Size PushBehavior::pushDirection() const { return Size(magnitude * std::cos(angle), magnitude * std::sin(angle)); }

// Inverse of pushDirection: (0, 3) gives magnitude 3 and angle pi/2, and a zero direction gives 0
// for both.
void PushBehavior::setPushDirection(Size direction) {
    magnitude = std::hypot(direction.width, direction.height);
    angle = std::atan2(direction.height, direction.width);
}

CollisionBehavior::CollisionBehavior(std::vector<std::shared_ptr<View>> colliding) : items(std::move(colliding)) {}

void CollisionBehavior::addBoundary(const std::string& identifier, Point from, Point to) {
    boundaries_[identifier] = Boundary{from, to};
}

DynamicItemBehavior::DynamicItemBehavior(std::vector<std::shared_ptr<View>> described) : items(std::move(described)) {}

// ---- The animator ----

std::shared_ptr<DynamicAnimator> DynamicAnimator::create(const std::shared_ptr<View>& referenceView) {
    return std::shared_ptr<DynamicAnimator>(new DynamicAnimator(referenceView));
}

DynamicAnimator::~DynamicAnimator() {
    for (auto id : timers_) core::RunLoop::main().cancel(id);
}

void DynamicAnimator::addBehavior(const std::shared_ptr<DynamicBehavior>& behavior) {
    RL_ASSERT_MAIN_THREAD();
    // contains also looks at nested behaviours, so a child of one already added is not added a
    // second time.
    if (!behavior || contains(behavior.get())) return;
    behavior->animator_ = weak_from_this();
    behaviors_.push_back(behavior);
    // Timers are made for the boundaries present now; later ones get none, so set them up before
    // this call.
    if (contactDelay) scheduleContacts(behavior);
}

void DynamicAnimator::removeBehavior(const std::shared_ptr<DynamicBehavior>& behavior) {
    RL_ASSERT_MAIN_THREAD();
    auto it = std::find(behaviors_.begin(), behaviors_.end(), behavior);
    // Finds top-level behaviours only; a nested one stays in place. Contact timers already started
    // are not cancelled, but they check contains before they report.
    if (it == behaviors_.end()) return;
    (*it)->animator_.reset();
    behaviors_.erase(it);
}

void DynamicAnimator::removeAllBehaviors() {
    RL_ASSERT_MAIN_THREAD();
    for (auto& b : behaviors_) b->animator_.reset();
    behaviors_.clear();
}

std::vector<std::shared_ptr<DynamicBehavior>> DynamicAnimator::allBehaviors() const {
    std::vector<std::shared_ptr<DynamicBehavior>> out;
    // A stack filled in reverse gives parents before children, in the order added: A with children
    // B and C, then D, comes out as A, B, C, D.
    std::vector<std::shared_ptr<DynamicBehavior>> pending(behaviors_.rbegin(), behaviors_.rend());
    while (!pending.empty()) {
        auto b = pending.back();
        pending.pop_back();
        out.push_back(b);
        for (auto it = b->childBehaviors().rbegin(); it != b->childBehaviors().rend(); ++it) pending.push_back(*it);
    }
    return out;
}

bool DynamicAnimator::contains(const DynamicBehavior* behavior) const {
    for (const auto& b : allBehaviors())
        if (b.get() == behavior) return true;
    return false;
}

int DynamicAnimator::simulateContact(const std::shared_ptr<View>& item, const std::string& identifier) {
    RL_ASSERT_MAIN_THREAD();
    int told = 0;
    // The list is a copy, so a delegate may add or remove behaviours during the loop.
    for (const auto& b : allBehaviors()) {
        auto collision = std::dynamic_pointer_cast<CollisionBehavior>(b);
        if (!collision || !collision->boundaries().count(identifier)) continue;
        if (std::find(collision->items.begin(), collision->items.end(), item) == collision->items.end()) continue;
        auto delegate = collision->collisionDelegate();
        if (!delegate) continue;
        const auto& boundary = collision->boundaries().at(identifier);
        // The contact is put at the middle of the boundary: (0, 100) to (320, 100) gives (160,
        // 100).
        Point at((boundary.from.x + boundary.to.x) / 2, (boundary.from.y + boundary.to.y) / 2);
        delegate->collisionBehaviorBeganContact(*collision, item, identifier, at);
        ++told;
    }
    return told;
}

void DynamicAnimator::scheduleContacts(const std::shared_ptr<DynamicBehavior>& behavior) {
    std::vector<std::shared_ptr<DynamicBehavior>> all{behavior};
    // Uses an index because the vector grows inside the loop, which can invalidate iterators.
    for (size_t i = 0; i < all.size(); ++i)
        for (const auto& child : all[i]->childBehaviors()) all.push_back(child);
    for (const auto& b : all) {
        auto collision = std::dynamic_pointer_cast<CollisionBehavior>(b);
        if (!collision || collision->items.empty()) continue;
        for (const auto& [identifier, boundary] : collision->boundaries()) {
            std::weak_ptr<DynamicAnimator> weakSelf = weak_from_this();
            std::weak_ptr<CollisionBehavior> weakCollision = collision;
            // The first item alone gets the contact. Weak references keep a waiting timer from
            // prolonging the life of these objects.
            std::weak_ptr<View> weakItem = collision->items.front();
            timers_.push_back(
                core::RunLoop::main().postAfter(*contactDelay, [weakSelf, weakCollision, weakItem, id = identifier] {
                    auto self = weakSelf.lock();
                    auto collision = weakCollision.lock();
                    auto item = weakItem.lock();
                    // Checked when the timer fires, as the behaviour may have been removed or the
                    // item released during the delay.
                    if (!self || !collision || !item || !self->contains(collision.get())) return;
                    if (!collision->boundaries().count(id)) return;
                    auto delegate = collision->collisionDelegate();
                    if (!delegate) return;
                    const auto& b = collision->boundaries().at(id);
                    Point at((b.from.x + b.to.x) / 2, (b.from.y + b.to.y) / 2);
                    delegate->collisionBehaviorBeganContact(*collision, item, id, at);
                }));
        }
    }
}

}  // namespace ui
