/*
 * Shows one promotion picture at a fixed page size and ties the page's two buttons to the store
 * link and to closing. Initialization has to find the texture before UpdateUI can draw; without it
 * UpdateUI still keeps the data, so the link works.
 */
#include "services/UIBaseInterstitialAd.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/UITexture.h"

void UIBaseInterstitialAd::Initialization() {
    ZpLayer::Initialization();
    UpdateDepth();
    EscapeEvent = true;
    if (Node* t = GetNode()->Find("Root/Texture")) m_Texture = Ref<UITexture>(t->GetComponent<UITexture>());
    AddHandler("OnBtnOpenURL", [this] { OnBtnOpenURL(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
}

void UIBaseInterstitialAd::UpdateUI(const BASE_AD_DATA& data) {
    m_Data = data;
    UITexture* texture = m_Texture.Get();
    if (!texture) return;
    texture->mainTexture = ResourceManager::Instance()->LoadBundle<::Texture>(data.BUNDLE_NAME, "Ads/" + data.IMAGE_NAME, ".png");
    if (!texture->mainTexture) Log::Warning("UIBaseInterstitialAd::UpdateUI", "no picture Ads/" + data.IMAGE_NAME + " in " + data.BUNDLE_NAME);
    texture->MakePixelPerfect();
    // Comes last so that the page size wins over whatever size MakePixelPerfect chose.
    texture->SetDimensions(static_cast<float>(m_nWidth), static_cast<float>(m_nHeight));
}

void UIBaseInterstitialAd::OnBtnOpenURL() { Application::OpenURL(m_Data.AOS_URL); }

// Pops by type name, so this base needs no knowledge of the derived page.
void UIBaseInterstitialAd::OnEscapeEvent() { GameManager::Instance()->PopTypeName(GetTypeName()); }
