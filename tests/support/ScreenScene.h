#pragma once
#include "content/BundleManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "engine/AssetBundle.h"
#include "support/StartScene.h"

#include <map>
#include <string>

// The start scene as the screens see it on a phone: the default screen size and one pooled toast.
inline GameManager* BuildScreenScene() {
    BuildStartScene();
    GameManager* gm = GameManager::Instance();
    gm->SetDefaultScreenSize(720, 1280);
    PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
    return gm;
}

// The message popup, pushed and hidden until something asks for it.
inline UIBasePopup* PushHiddenPopup() {
    GameManager* gm = GameManager::Instance();
    gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
    UIBasePopup* popup = gm->GetObject<UIBasePopup>();
    popup->Hide();
    return popup;
}

// Holds `assets` (path to bytes) as the content package `name`.
inline void HoldAssets(const std::string& name, const std::map<std::string, std::string>& assets) {
    BundleManager::Instance()->HoldBundle(AssetBundle::FromBytes(name, AssetBundle::Build(assets), nullptr));
}
