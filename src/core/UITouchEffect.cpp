/*
 * Runs one pooled effect: Show activates the node and starts its Animation, and the
 * "DisposeObject" handler ends the run.
 */
#include "core/UITouchEffect.h"

#include "core/PoolManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/Animation.h"

NM_REGISTER_COMPONENT(UITouchEffect);

void UITouchEffect::OnCreate() { AddHandler("DisposeObject", [this] { DisposeObject(); }); }

void UITouchEffect::Show() {
    ZpObject::Show();
    if (auto* anim = GetNode()->GetComponent<Animation>()) anim->Play();
}

void UITouchEffect::DisposeObject() {
    // The base runs the dispose callback first, before the effect goes back to the pool.
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UITouchEffect>(this);
}
