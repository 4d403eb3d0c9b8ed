/*
 * Shows one illustration full screen and runs its two share buttons. UpdateUI stores the record,
 * from which the picture, the reward marks and the shares are all derived. A share first refuses
 * hidden endings, then posts the picture; on success RequestReward either asks the server for the
 * reward or, when that network was already used for this entry, only logs the share. Results
 * arrive in callbacks, so these carry a copy of the record and a Ref to the layer. View mode is
 * nothing more than the Buttons node being inactive.
 */
#include "screens/UICaseFileIllust.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UINetworkProgress.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"
#include "net/NetworkManager.h"
#include "screens/CaseFileText.h"
#include "screens/MailText.h"
#include "services/AnalyticsManager.h"
#include "services/AndroidManager.h"
#include "services/ZpFacebook.h"
#include "services/ZpTwitter.h"
#include "story/ScriptManager.h"

NM_REGISTER_COMPONENT(UICaseFileIllust);

namespace {
constexpr const char* kFACEBOOK_PACKAGE = "com.facebook.katana";
constexpr int kTEXT_HIDDEN_NOT_SHARED = 623217;

std::shared_ptr<Texture> SharePicture(const BASE_DIRECTION_SEQ_DATA& data) {
    // The number is appended without padding: scene 7 loads "Textures/Share/90007.png".
    return ResourceManager::Instance()->LoadBundle<Texture>(kBUNDLE::Share, "Textures/Share/9000" + std::to_string(data.SCEN_NUMBER), ".png");
}

// The comma-separated tags of the text, without empty ones.
std::vector<std::string> SplitTags(const std::string& text) {
    std::vector<std::string> tags;
    size_t start = 0;
    // For "a,,b" the loop takes "a", finds the second comma right at start 2 and skips it, then
    // takes "b" up to the end. The last step puts start past the size, which ends the loop; an
    // empty text yields no tags.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) tags.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return tags;
}

// A missing node or component gives an empty Ref, which the methods below test before use.
template <class T>
Ref<T> At(Node* root, const char* path) {
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}
}  // namespace

void UICaseFileIllust::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_Texture = At<UITexture>(n, "Texture");
    m_Buttons = Ref<Node>(n->Find("Buttons"));
    m_RootOfTwitterReward = Ref<Node>(n->Find("Buttons/BtnTwitter/Reward"));
    m_LabelOfTwitterReward = At<UILabel>(n, "Buttons/BtnTwitter/Reward/Label");
    m_RootOfFacebookReward = Ref<Node>(n->Find("Buttons/BtnFacebook/Reward"));
    m_LabelOfFacebookReward = At<UILabel>(n, "Buttons/BtnFacebook/Reward/Label");
    AddHandler("OnTouchViewMode", [this] { OnTouchViewMode(); });
    AddHandler("OnTouchPicture", [this] { OnTouchPicture(); });
    AddHandler("OnBtnShareFacebook", [this] { OnBtnShareFacebook(); });
    AddHandler("OnBtnShareTwitter", [this] { OnBtnShareTwitter(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
}

void UICaseFileIllust::UpdateUI(const BASE_DIRECTION_SEQ_DATA& _data) {
    m_Data = _data;
    UpdateIllust();
    UpdateShareReward();
}

void UICaseFileIllust::UpdateIllust() {
    // For scene 7 an ending loads "Textures/Illust/90007.png" and anything else
    // "Textures/Illust/91007.png", so the two kinds can share scene numbers.
    std::string prefix = ScriptManager::IsEnding(m_Data.TYPE) ? "Textures/Illust/9000" : "Textures/Illust/9100";
    if (UITexture* t = m_Texture.Get())
        t->mainTexture = ResourceManager::Instance()->LoadBundle<::Texture>(kBUNDLE::Illust, prefix + std::to_string(m_Data.SCEN_NUMBER), ".png");
}

void UICaseFileIllust::UpdateShareReward() {
    const DataManager* dm = DataManager::Instance();
    // Both networks show the same configured amount, so one text serves both labels.
    std::string reward = MailText::Format(TextManager::Instance()->GetBundleText(610008),
                                          {std::to_string(dm->GetValue(Constants::kIVALUE_SHARE_NORMAL_ENDING))});
    if (UILabel* l = m_LabelOfTwitterReward.Get()) l->SetText(reward);
    if (UILabel* l = m_LabelOfFacebookReward.Get()) l->SetText(reward);
    // The share flags are kept by INDEX, unlike the pictures, which go by SCEN_NUMBER. A mark
    // stays visible only while its own network is unused for this entry.
    if (Node* r = m_RootOfTwitterReward.Get()) r->SetActive(!dm->HasTwitterShared(m_Data.INDEX));
    if (Node* r = m_RootOfFacebookReward.Get()) r->SetActive(!dm->HasFacebookShared(m_Data.INDEX));
}

void UICaseFileIllust::OnTouchViewMode() {
    if (Node* b = m_Buttons.Get()) b->SetActive(false);
}

void UICaseFileIllust::OnTouchPicture() {
    if (Node* b = m_Buttons.Get(); b && !b->ActiveSelf()) b->SetActive(true);
}

void UICaseFileIllust::OnEscapeEvent() {
    // In view mode the back key only brings the buttons back; it takes a second press to close the
    // layer.
    if (Node* b = m_Buttons.Get(); b && !b->ActiveSelf()) {
        b->SetActive(true);
        return;
    }
    OnBtnClose();
}

void UICaseFileIllust::OnBtnClose() { GameManager::Instance()->Pop<UICaseFileIllust>(); }

bool UICaseFileIllust::RefuseHiddenEnding() const {
    // Tested before either network is contacted, so a hidden ending is neither posted nor
    // rewarded.
    if (m_Data.TYPE != static_cast<int>(ScriptManager::kTYPE::HiddenEnding)) return false;
    if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(kTEXT_HIDDEN_NOT_SHARED, 0, false);
    return true;
}

void UICaseFileIllust::OnBtnShareFacebook() {
    if (RefuseHiddenEnding()) return;
    // Without the Facebook app nothing is posted: a popup is shown if there is one, and the share
    // ends here.
    if (!AndroidManager::Instance()->IsInstalled(kFACEBOOK_PACKAGE)) {
        if (UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>()) {
            popup->UpdateUI(51020, true);
            popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, nullptr);
            popup->Show();
        }
        return;
    }
    // The result may come after the layer has been closed or given another record. The copy keeps
    // the reward tied to the entry that was posted.
    BASE_DIRECTION_SEQ_DATA data = m_Data;
    Ref<UICaseFileIllust> self(this);
    ZpFacebook::Instance()->Post("", "", SharePicture(data), [data, self](ZpFacebook::kPOST_RESULT result) {
        if (result == ZpFacebook::kPOST_RESULT::Success) RequestReward(false, data, self);
        else GameManager::Instance()->Hide<UINetworkProgress>();
    });
}

void UICaseFileIllust::OnBtnShareTwitter() {
    if (RefuseHiddenEnding()) return;
    const TextManager* tm = TextManager::Instance();
    // 0 stands for no tags, which is what types outside the three cases send.
    int tagCode = 0;
    switch (m_Data.TYPE) {
        case static_cast<int>(ScriptManager::kTYPE::SideStory): tagCode = 623230; break;
        case static_cast<int>(ScriptManager::kTYPE::HappyEnding): tagCode = 623229; break;
        case static_cast<int>(ScriptManager::kTYPE::NormalEnding): tagCode = 623228; break;
        default: break;
    }
    std::vector<std::string> tags = tagCode ? SplitTags(tm->GetBundleText(tagCode)) : std::vector<std::string>{};
    std::string message = CaseFileText::BundleText("62321", m_Data.SCEN_NUMBER, 1);
    BASE_DIRECTION_SEQ_DATA data = m_Data;
    Ref<UICaseFileIllust> self(this);
    ZpTwitter::Instance()->Tweet(SharePicture(data), message, tags, [data, self](bool sent) {
        // A tweet that wasn't sent is dropped silently: no reward and no log.
        if (sent) RequestReward(true, data, self);
    });
}

void UICaseFileIllust::RequestReward(bool _twitter, BASE_DIRECTION_SEQ_DATA _data, Ref<UICaseFileIllust> _self) {
    // The number logged for scene 7 is 90007, whatever the type of the entry.
    const int number = _data.SCEN_NUMBER + 90000;
    DataManager* dm = DataManager::Instance();
    // Asked again when the result arrives rather than when the button was pressed, and for the one
    // network only: a share on Twitter doesn't use up the Facebook reward.
    if (_twitter ? dm->HasTwitterShared(_data.INDEX) : dm->HasFacebookShared(_data.INDEX)) {
        if (_twitter) AnalyticsManager::Instance()->ShareTwitter(number, false);
        else AnalyticsManager::Instance()->ShareFacebook(number, false);
        return;
    }
    // The true flag is logged in the callback, not when the request is sent. Being static, this
    // method needs no living layer; the layer matters only for hiding the mark, and the Ref is
    // tested for that.
    NetworkManager::Instance()->ReqSharedReward(_twitter, _data.INDEX, Constants::kITEM_CLOVER, dm->GetValue(Constants::kIVALUE_SHARE_NORMAL_ENDING),
                                                [_twitter, number, _self] {
                                                    if (_twitter) AnalyticsManager::Instance()->ShareTwitter(number, true);
                                                    else AnalyticsManager::Instance()->ShareFacebook(number, true);
                                                    if (UICaseFileIllust* illust = _self.Get())
                                                        if (Node* r = (_twitter ? illust->m_RootOfTwitterReward : illust->m_RootOfFacebookReward).Get())
                                                            r->SetActive(false);
                                                });
}

// These three report false when their node wasn't found.
bool UICaseFileIllust::IsButtonsShown() const { return m_Buttons.Get() && m_Buttons->ActiveSelf(); }
bool UICaseFileIllust::IsTwitterRewardShown() const { return m_RootOfTwitterReward.Get() && m_RootOfTwitterReward->ActiveSelf(); }
bool UICaseFileIllust::IsFacebookRewardShown() const { return m_RootOfFacebookReward.Get() && m_RootOfFacebookReward->ActiveSelf(); }

void UICaseFileIllust::DisposeObject() {
    // Lets go of the picture, so that a closed layer doesn't keep it loaded.
    if (UITexture* t = m_Texture.Get()) t->mainTexture = nullptr;
    ZpObject::DisposeObject();
}
