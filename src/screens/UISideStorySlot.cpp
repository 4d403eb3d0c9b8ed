/*
 * Draws one side story as bought, buyable or locked, and binds the button to the action for that
 * state. UpdateUI decides the state from DataManager each time it runs, so a redraw after a
 * purchase is enough to change both the look and the button. The first two states open
 * UISideStoryPopup in its play or buy view and pass on the list's actions; the locked state plays
 * a sound and names the ending that is needed. Disposal resets the slot and returns it to the
 * pool.
 */
#include "screens/UISideStorySlot.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/MailText.h"
#include "screens/SideStoryText.h"
#include "screens/UISideStoryPopup.h"
#include "story/ScriptManager.h"

#include <cstdio>

NM_REGISTER_COMPONENT(UISideStorySlot);

bool UISideStorySlot::IsUnlocked(const DIRECTION_SEQ_DATA& data) {
    const DataManager* dm = DataManager::Instance();
    // NEED_TYPE selects which progress record NEED_INDEX is looked up in. The five story and
    // ending kinds share the completed-story record; cut scenes and selections have their own.
    switch (static_cast<kNEED_TYPE>(data.NEED_TYPE)) {
        case kNEED_TYPE::MainStory:
        case kNEED_TYPE::NormalEnding:
        case kNEED_TYPE::HiddenStory:
        case kNEED_TYPE::HappyStory:
        case kNEED_TYPE::BadStory: return dm->HasCompleteStory(data.NEED_INDEX);
        case kNEED_TYPE::CutScene: return dm->HasCutScene(data.NEED_INDEX);
        case kNEED_TYPE::Select: return dm->HasSelect(data.NEED_INDEX);
        // Reached by None and by numbers outside the enum, so a row with no condition counts as
        // locked, not as free to buy.
        default: return false;
    }
}

void UISideStorySlot::OnCreate() {
    Node* n = GetNode();
    m_RootOfLock = Ref<Node>(n->Find("Lock"));
    m_RootOfUnlock = Ref<Node>(n->Find("Unlock"));
    if (Node* l = n->Find("LabelNo")) m_LabelOfNo = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("LabelName")) m_LabelOfName = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* s = n->Find("Thumbnail")) m_SpriteOfThumbnail = Ref<UISprite>(s->GetComponent<UISprite>());
    AddHandler("OnBtn", [this] { OnBtn(); });
}

void UISideStorySlot::UpdateUI(const DIRECTION_SEQ_DATA& data) {
    // Both overlays are switched off first because the slot may still show its previous state. A
    // bought story turns neither back on.
    if (Node* r = m_RootOfLock.Get()) r->SetActive(false);
    if (Node* r = m_RootOfUnlock.Get()) r->SetActive(false);
    m_Data = data;
    const TextManager* tm = TextManager::Instance();
    if (UILabel* l = m_LabelOfNo.Get()) l->SetText(MailText::Format(tm->GetBundleText(623102), {SideStoryText::SceneNumber(data.SCEN_NUMBER)}));
    // Ownership is tested before the unlock condition, so a bought story stays playable whatever
    // IsUnlocked would say.
    bool bought = DataManager::Instance()->HasSideStory(data.INDEX);
    std::string name;
    if (bought) {
        name = tm->GetBundleText(SideStoryText::Code("6310", data.SCEN_NUMBER));
        m_ButtonCallback = [this] { OnBtnPlayPopup(); };
    } else if (IsUnlocked(data)) {
        name = tm->GetBundleText(SideStoryText::Code("6310", data.SCEN_NUMBER));
        if (Node* r = m_RootOfUnlock.Get()) r->SetActive(true);
        m_ButtonCallback = [this] { OnBtnAvailableForPurchase(); };
    } else {
        // A locked story shows a shared text in place of its own title.
        name = tm->GetBundleText(623200);
        if (Node* r = m_RootOfLock.Get()) r->SetActive(true);
        m_ButtonCallback = [this] { OnBtnUnableToPurchase(); };
    }
    if (UILabel* l = m_LabelOfName.Get()) l->SetText(name);
    if (UISprite* s = m_SpriteOfThumbnail.Get()) {
        s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/SideStory", ".prefab");
        // Ownership alone picks the suffix: a buyable story still uses the _DISABLE picture, just
        // like a locked one.
        s->spriteName = data.DIRECTION_FILE + (bought ? "_ENABLE" : "_DISABLE");
    }
    Show();
}

void UISideStorySlot::OnBtn() {
    if (m_ButtonCallback) m_ButtonCallback();
}

void UISideStorySlot::OnBtnPlayPopup() {
    // The callback given to Push holds copies of the row and the actions instead of this, so it
    // doesn't depend on the slot still showing the same story.
    DIRECTION_SEQ_DATA data = m_Data;
    GameManager::Instance()->Push<UISideStoryPopup>(
        [data, bought = m_OnBought, play = m_OnPlay](UISideStoryPopup* popup) {
            if (!popup) return;
            popup->SetListActions(bought, play);
            popup->UpdatePlayUI(data);
        },
        Constants::kPREFAB_UI_SIDE_STORY_POPUP);
}

void UISideStorySlot::OnBtnAvailableForPurchase() {
    DIRECTION_SEQ_DATA data = m_Data;
    GameManager::Instance()->Push<UISideStoryPopup>(
        [data, bought = m_OnBought, play = m_OnPlay](UISideStoryPopup* popup) {
            // The callback accepts a null popup and then does nothing. Otherwise the list actions
            // are handed over before the view is filled.
            if (!popup) return;
            popup->SetListActions(bought, play);
            popup->UpdateBuyUI(data);
        },
        Constants::kPREFAB_UI_SIDE_STORY_POPUP);
}

void UISideStorySlot::OnBtnUnableToPurchase() {
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::Notopen);
    // Looks for the ending whose INDEX equals NEED_INDEX and puts its name into the message. The
    // first match ends the search even if no toast is available; with no match the player only
    // hears the sound.
    for (const ENDING_SEQ_DATA& e : ScriptManager::Instance()->EndingSeqList()) {
        if (e.INDEX != m_Data.NEED_INDEX) continue;
        const TextManager* tm = TextManager::Instance();
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>())
            toast->Show(MailText::Format(tm->GetBundleText(630002), {tm->GetBundleText(e.STRING_INDEX)}), 0);
        return;
    }
}

bool UISideStorySlot::IsLockShown() const {
    Node* r = m_RootOfLock.Get();
    return r && r->ActiveSelf();
}

bool UISideStorySlot::IsUnlockShown() const {
    Node* r = m_RootOfUnlock.Get();
    return r && r->ActiveSelf();
}

void UISideStorySlot::DisposeObject() {
    m_Data = DIRECTION_SEQ_DATA{};
    m_ButtonCallback = nullptr;
    ZpObject::DisposeObject();
    // Pushing comes last, since from then on the pool may hand this slot to another user.
    PoolManager::Instance()->Push<UISideStorySlot>(this);
}
