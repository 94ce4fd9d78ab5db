// The lifetime side of components: the notification round a component runs while it is
// still whole, and the guarded references it clears on the way.
#include "platform/core/ComponentRef.h"

#include <algorithm>
#include <cassert>

TComponent::~TComponent()
{
    // Without BeforeDestruction the derived parts are gone: nobody may hear of this component.
    assert(toldGoing_ || (!owner_ && freeNotifies_.Empty() && refs_.Empty()));
    BeforeDestruction();
    DestroyComponents();
    // Links a derived destructor made after the notification round go without another one.
    freeNotifies_.ForEach([this](TComponent* other) { other->RemoveNotification(this); });
    refs_.ForEach([](TComponentRefBase* ref) { ref->target_ = nullptr; });
    if (owner_) owner_->Remove(this);
}

void TComponent::Free()
{
    BeforeDestruction();
    delete this;
}

void TComponent::BeforeDestruction()
{
    if (toldGoing_) return;
    toldGoing_ = true;
    Destroying();
    // References turn empty, then their holders and everything that asked hear that it goes.
    while (TComponentRefBase* ref = refs_.TakeLast()) ref->TargetGoing(this);
    while (TComponent* other = freeNotifies_.TakeLast()) {
        other->freeNotifies_.Remove(this);
        other->Notification(this, TOperation::opRemove);
    }
    // An owner that frees its components tells only about those that others watch.
    if (owner_) {
        if (owner_->HasState(csDestroying) && !(state_ & csFreeNotification)) owner_->Remove(this);
        else owner_->RemoveComponent(this);
    }
}

void TComponentRefBase::Link(TComponent* target)
{
    // A component already told going would leave the reference dangling.
    if (target && target->toldGoing_) target = nullptr;
    if (target == target_) return;
    if (target_) target_->refs_.Remove(this);
    target_ = target;
    if (target_) {
        target_->refs_.Add(this);
        target_->state_ |= csFreeNotification;
    }
}

void TComponentRefBase::TargetGoing(TComponent* target)
{
    bool alive = true;
    telling_ = &alive;
    if (holder_) holder_->Notification(target, TOperation::opRemove);
    if (alive && OnGone) OnGone(target);
    if (!alive) return;
    telling_ = nullptr;
    if (target_ == target) target_ = nullptr;
}
