/*
 * Drives one pooled ending entry with its number, name and picture, in a locked or a reached form.
 * UpdateUI stores the row and picks the form from the completed stories. OnBtn then opens the
 * illustration or shows a toast, and OnBtnReplay starts the ending again and closes the case file
 * through the callback given by the record. Disposal drops the row and the textures before the
 * slot goes back to its pool.
 */
#include "screens/UICaseFileRecordEndingSlot.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"
#include "screens/CaseFileText.h"
#include "screens/MailText.h"
#include "screens/UICaseFileIllust.h"
#include "story/ScriptManager.h"

NM_REGISTER_COMPONENT(UICaseFileRecordEndingSlot);

namespace {
template <class T>
Ref<T> At(Node* root, const char* path) {
    // A missing node and a missing component both end as an empty Ref, which the users of these
    // fields test before use.
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}
}  // namespace

void UICaseFileRecordEndingSlot::OnCreate() {
    Node* n = GetNode();
    m_RootOfLock = Ref<Node>(n->Find("Lock"));
    m_RootOfShare = Ref<Node>(n->Find("Share"));
    m_Texture = At<UITexture>(n, "Texture");
    m_TextureOfHiddenLock = At<UITexture>(n, "HiddenLock");
    m_LabelOfNum = At<UILabel>(n, "LabelNum");
    m_LabelOfName = At<UILabel>(n, "LabelName");
    AddHandler("OnBtn", [this] { OnBtn(); });
    AddHandler("OnBtnReplay", [this] { OnBtnReplay(); });
}

void UICaseFileRecordEndingSlot::UpdateUI(const BASE_DIRECTION_SEQ_DATA& _data) {
    // Kept by value, since the caller's row list does not outlive the building of the slots and
    // both buttons read this later.
    m_Data = _data;
    const TextManager* tm = TextManager::Instance();
    const bool done = DataManager::Instance()->HasCompleteStory(_data.INDEX);
    const std::string nn = CaseFileText::Digits(_data.SCEN_NUMBER, 2);
    if (UILabel* l = m_LabelOfNum.Get()) l->SetText(MailText::Format(tm->GetBundleText(623102), {std::to_string(_data.SCEN_NUMBER)}));
    // The locked picture is a file of its own: the same name with "_LOCK" added before the
    // extension.
    if (UITexture* t = m_Texture.Get())
        t->mainTexture = ResourceManager::Instance()->LoadBundle<::Texture>(kBUNDLE::Record, "Textures/Record/ENDING_" + nn + (done ? "" : "_LOCK"), ".png");
    if (Node* r = m_RootOfLock.Get()) r->SetActive(!done);
    if (Node* r = m_RootOfShare.Get()) r->SetActive(done);
    // A locked ending shows the common text 623200, so its real name is not given away.
    if (UILabel* l = m_LabelOfName.Get()) l->SetText(done ? CaseFileText::BundleText("6232", _data.SCEN_NUMBER, 2) : tm->GetBundleText(623200));
    Show();
}

void UICaseFileRecordEndingSlot::OnBtn() {
    // Tested at the press, since a locked slot still receives it; text 623399 is the reply.
    if (!DataManager::Instance()->HasCompleteStory(m_Data.INDEX)) {
        SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::Notopen);
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(623399, 0, false);
        return;
    }
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::open);
    // Captured by value so the illustration does not read m_Data, which is cleared if this slot is
    // disposed.
    BASE_DIRECTION_SEQ_DATA data = m_Data;
    GameManager::Instance()->Push<UICaseFileIllust>(
        [data](UICaseFileIllust* illust) {
            if (illust) illust->UpdateUI(data);
        },
        Constants::kPREFAB_UI_CASE_FILE_ILLUST);
}

void UICaseFileRecordEndingSlot::OnBtnReplay() {
    // When the replay does not start, the lobby and the case file stay as they are.
    if (!ScriptManager::Instance()->EndingReplay(m_Data.INDEX)) return;
    // The lobby belongs to another folder's screens; it is reached by its type name.
    if (ZpObject* lobby = GameManager::Instance()->FindTypeName("UILobby")) lobby->Hide();
    // Closing the case file can dispose of this very slot, so the call runs on a local copy and
    // nothing here touches the slot afterwards.
    std::function<void()> close = m_CloseCaseFile;
    if (close) close();
}

bool UICaseFileRecordEndingSlot::IsLockShown() const { return m_RootOfLock.Get() && m_RootOfLock->ActiveSelf(); }
bool UICaseFileRecordEndingSlot::IsShareShown() const { return m_RootOfShare.Get() && m_RootOfShare->ActiveSelf(); }

void UICaseFileRecordEndingSlot::DisposeObject() {
    m_Data = {};
    // A slot waiting in the pool should not hold on to a picture; UpdateUI sets a new one at the
    // next use.
    if (UITexture* t = m_Texture.Get()) t->mainTexture = nullptr;
    if (UITexture* t = m_TextureOfHiddenLock.Get()) t->mainTexture = nullptr;
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UICaseFileRecordEndingSlot>(this);
}
