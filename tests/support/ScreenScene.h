#pragma once
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/audio/AudioDevice.h"
#include "story/ScriptManager.h"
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

// The screen scene for the story director: no sound played yet, no story hooks set, `input`
// as the input source and the content read from held packages under "Pre/".
inline GameManager* BuildStoryScene(InputSource* input) {
    AudioDevice::ClearPlayLog();
    ScriptManager::GetHooks() = {};
    Engine::Get().SetInputSource(input);
    GameManager* gm = BuildScreenScene();
    ResourceManager::Instance()->Initialization("Pre/", true);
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
