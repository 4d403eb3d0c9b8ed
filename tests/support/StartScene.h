#pragma once
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "engine/Node.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Camera.h"

// A scene like the start scene without its start-up component: the UI root, the main camera,
// the three audio players, the layer stack and pools rooted at the UI root, the local text
// table and the sound player wired to the players. Returns the camera's node.
inline Node* BuildStartScene() {
    Node* scene = Node::Create("Scene");
    Node::Create("UIRoot", scene)->SetTag("UIRoot");
    Node* camera = Node::Create("MainCamera", scene);
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    for (const char* tag : {"AudioSourceForBGM", "AudioSourceForEffect", "AudioSourceForVoice"}) {
        Node* n = Node::Create(tag, scene);
        n->SetTag(tag);
        n->AddComponent<AudioSource>();
    }
    GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
    PoolManager::Instance()->Initialization(kTAG::UIRoot);
    TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
    SoundManager* s = SoundManager::Instance();
    s->SetAudioSourceForBGMTag(kTAG::AudioSourceForBGM);
    s->SetAudioSourceForEffectTag(kTAG::AudioSourceForEffect);
    s->SetAudioSourceForVoiceTag(kTAG::AudioSourceForVoice);
    return camera;
}
