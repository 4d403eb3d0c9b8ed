#pragma once
#include "content/AssetBundleConstants.h"
#include "content/BundleManager.h"
#include "core/ZpLayer.h"

class UILabel;
class UIProgressBar;

// Between the title screen and sign-in: checks maintenance and the client version, finds the
// content version, asks consent for the download (and the voice package), shows the download
// and load progress package by package, then closes and lets the title screen go on.
class UIValidClient : public ZpLayer {
    NM_TYPE(UIValidClient)
public:
    NM_NESTED_ENUM(kNOTIFY, Reconfirm, DownloadAll, DownloadVoice)
    static constexpr float kCOMMENT_CHANGE_DELAY = 2.0f;
    // Local texts of content failures that are not the network's.
    static constexpr int kTEXT_DAMAGED_CONTENT = 40093;
    static constexpr int kTEXT_CACHE_UNWRITABLE = 40094;

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void Update(float dt) override;
    void DisposeObject() override;

    void OnBeginDownload();
    void OnCancelDownload();
    void OnExcludeVoiceDownload();
    void OnIncludeVoiceDownload();
    void OnBtnSkip();

    // The content version of this client in the current server record; 0 when none.
    static int GetBundleVersion();
    AssetBundleConstants m_AssetBundleConstans;

private:
    using R = BundleManager::kRESULT_TYPE;
    void CheckServer();
    void LoadServerBundle(int version);
    void ResServerBundle(R result);
    void ResLocalBundle(R result);
    void ShowDownloadPopup();
    void ShowPlainPopup();
    void DownloadBundle(bool local);
    void LoadBundle(bool local);
    void CheckNextStep();
    void UpdateProgress(float progress);
    void UpdateCounter();
    void Close();
    void Retry();
    // A failed content run: the player is told what failed, and only what can succeed is retried.
    void RetryContent();
    void SetOverlayConnected(bool connected);
    bool IsVoiceDownload() const { return m_CurrentNotify == kNOTIFY::DownloadVoice; }

    Ref<Node> m_RootOfProgress;
    Ref<UIProgressBar> m_SpriteProgressBar;
    Ref<UILabel> m_LabelOfDesc;
    Ref<UILabel> m_LabelOfCount;
    kNOTIFY m_CurrentNotify = kNOTIFY::DownloadAll;
    int m_nCurProgressIndex = 0;
    int m_nMaxProgressIndex = 0;
    int m_nVersion = 0;
    bool m_bDownloadProgress = false;
    bool m_bReConfirm = false;
    bool m_IsLocalBundle = false;
    bool m_bClosing = false;
    float m_fCommentTick = 0;
};
