#include "core/UILogo.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"

NM_REGISTER_COMPONENT(UILogo);

void UILogo::Initialization() {
    ZpLayer::Initialization();
    AddHandler("EndAnimation", [this] { EndAnimation(); });
}

void UILogo::EndAnimation() { GameManager::Instance()->Pop<UILogo>(); }
