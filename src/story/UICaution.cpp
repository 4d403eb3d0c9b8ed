/*
 * Plays a timed notice of about three seconds and then has the lobby start the story.
 * Initialization starts the Run routine, which drives the alpha of sprite and label, sets
 * m_bFinished and pops the layer; DisposeObject reads that flag to decide whether to notify the
 * lobby.
 */
#include "story/UICaution.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UICaution);

namespace {
// The lobby's notification that starts the first story; the lobby is above this folder.
const EnumValue kLOBBY_PLAY("kNOTIFY", "Play", 5);
}  // namespace

void UICaution::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    Node* sprite = n->Find("Root/Sprite");
    m_Sprite = Ref<UISprite>(sprite ? sprite->GetComponent<UISprite>() : nullptr);
    Node* label = n->Find("Root/Label");
    m_Label = Ref<UILabel>(label ? label->GetComponent<UILabel>() : nullptr);
    m_bFinished = false;
    SetAlpha(0);
    StartRoutine(Run());
}

void UICaution::SetAlpha(float alpha) {
    // The last frame of a fade usually overshoots: a remainder of -0.02 would give an alpha of
    // 1.02 or -0.02.
    m_fAlpha = std::clamp(alpha, 0.0f, 1.0f);
    if (UISprite* s = m_Sprite.Get()) s->alpha = m_fAlpha;
    if (UILabel* l = m_Label.Get()) l->alpha = m_fAlpha;
}

Routine UICaution::Run() {
    for (float remain = kFADE_TIME; remain > 0;) {
        co_await NextFrame{};
        remain -= Engine::Get().DeltaTime();
        // With 0.25 seconds left the alpha is 0.75 here and 0.25 in the fade-out below.
        SetAlpha(1 - remain / kFADE_TIME);
    }
    co_await WaitForSeconds{kSTAY};
    for (float remain = kFADE_TIME; remain > 0;) {
        co_await NextFrame{};
        remain -= Engine::Get().DeltaTime();
        SetAlpha(remain / kFADE_TIME);
    }
    // Must be set before Pop, since DisposeObject sends the notification only when it finds the
    // flag set.
    m_bFinished = true;
    GameManager::Instance()->Pop<UICaution>();
}

void UICaution::DisposeObject() {
    ZpObject::DisposeObject();
    // Only the notice's own end starts the story, not a sign-out clearing every screen.
    if (m_bFinished) GameManager::Instance()->NotifyTypeName("UILobby", kLOBBY_PLAY);
}
