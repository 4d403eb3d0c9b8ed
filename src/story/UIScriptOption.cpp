/*
 * Runs the story's control bar: its buttons change the director's auto mode, the skip state in
 * ReadLineRecord, or which layers are visible. The bar keeps no copy of the auto or skip state;
 * Refresh reads both from their owners and switches the button looks to match, so a change made
 * elsewhere needs a Refresh notification to show. Hiding the interface is the one state held here,
 * as m_bHidden plus the list of layers to bring back, and disposal undoes it. Leaving the story
 * goes through a confirmation popup that pauses the director until it is answered.
 */
#include "story/UIScriptOption.h"

#include "core/Constants.h"
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/UIBasePopup.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "story/ReadLineRecord.h"
#include "story/ScriptDirector.h"
#include "story/UIBackground.h"
#include "story/UIScript.h"
#include "story/UIScriptLog.h"

NM_REGISTER_COMPONENT(UIScriptOption);

namespace {
constexpr int kTEXT_GIVE_UP = 51014;
}

void UIScriptOption::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    m_RootOfNone = Ref<Node>(n->Find("Root/BtnAuto/None"));
    m_RootOfAuto = Ref<Node>(n->Find("Root/BtnAuto/Auto"));
    m_RootOfFastAuto = Ref<Node>(n->Find("Root/BtnAuto/FastAuto"));
    AddHandler("OnBtnAuto", [this] { OnBtnAuto(); });
    AddHandler("OnBtnLog", [this] { OnBtnLog(); });
    AddHandler("OnBtnExit", [this] { OnEscapeEvent(); });
    AddHandler("OnBtnSkip", [this] { OnBtnSkip(); });
    AddHandler("OnBtnHide", [this] { OnBtnHide(); });
    AddHandler("OnBtnShowUI", [this] { OnBtnShowUI(); });
    m_RootOfSkipOn = Ref<Node>(n->Find("Root/BtnSkip/On"));
    m_RootOfBar = Ref<Node>(n->Find("Root"));
    m_RootOfShowUI = Ref<Node>(n->Find("ShowUI"));
    // The touch area starts inactive, or it would take the touches meant for the story.
    if (Node* r = m_RootOfShowUI.Get()) r->SetActive(false);
    EscapeEvent = true;
    Refresh();
}

void UIScriptOption::Notify(const EnumValue& value) {
    if (ExtensionManager::Parse<kNOTIFY>(value) == kNOTIFY::Refresh) Refresh();
}

// Without a director the mode counts as None. A running skip overrides part of the auto display:
// the FastAuto look is held back and the None look is shown, so mode FastAuto with a skip gives
// None and SkipOn.
void UIScriptOption::Refresh() {
    ScriptDirector* d = ScriptDirector::Current();
    kAUTO mode = d ? d->GetAuto() : kAUTO::None;
    if (Node* r = m_RootOfNone.Get()) r->SetActive(mode == kAUTO::None);
    if (Node* r = m_RootOfAuto.Get()) r->SetActive(mode == kAUTO::Auto);
    const bool skipping = ReadLineRecord::Instance()->IsSkipping();
    if (Node* r = m_RootOfFastAuto.Get()) r->SetActive(mode == kAUTO::FastAuto && !skipping);
    if (Node* r = m_RootOfNone.Get(); r && skipping) r->SetActive(true);
    if (Node* r = m_RootOfSkipOn.Get()) r->SetActive(skipping);
}

bool UIScriptOption::IsSkipOn() const { return ReadLineRecord::Instance()->IsSkipping(); }

void UIScriptOption::OnBtnSkip() {
    ReadLineRecord* read = ReadLineRecord::Instance();
    if (read->IsSkipping()) read->StopSkipping();
    else read->StartSkipping();
    Refresh();
}

void UIScriptOption::OnBtnHide() {
    // A second run would clear the list below while its layers are already inactive, and they
    // would then never be brought back.
    if (m_bHidden) return;
    m_bHidden = true;
    GameManager* gm = GameManager::Instance();
    gm->Notify<UIScript>(UIScript::kNOTIFY::Off);
    if (ZpObject* bar = gm->FindTypeName("UITopbar")) bar->GetNode()->SetActive(false);
    if (Node* r = m_RootOfBar.Get()) r->SetActive(false);
    if (auto* bg = dynamic_cast<UIBackground*>(gm->FindTypeName("UIBackground"))) bg->SetCaptionShown(false);
    // Open choices (and a timed choice's bar, which waits with them) step aside too.
    m_ListOfHidden.clear();
    // Just the layers that are active now are noted, so showing the interface again does not
    // switch on one that was already off.
    for (const char* layer : {"UISelect", "UISelectTimer"})
        if (ZpObject* o = gm->FindTypeName(layer); o && o->GetNode()->ActiveSelf()) {
            o->GetNode()->SetActive(false);
            m_ListOfHidden.emplace_back(o->GetNode());
        }
    // A full-screen touch area above the story takes the next touch, so it does not advance.
    if (Node* r = m_RootOfShowUI.Get()) r->SetActive(true);
}

void UIScriptOption::OnBtnShowUI() {
    if (!m_bHidden) return;
    m_bHidden = false;
    GameManager* gm = GameManager::Instance();
    gm->Notify<UIScript>(UIScript::kNOTIFY::On);
    if (ZpObject* bar = gm->FindTypeName("UITopbar")) bar->GetNode()->SetActive(true);
    if (Node* r = m_RootOfBar.Get()) r->SetActive(true);
    if (Node* r = m_RootOfShowUI.Get()) r->SetActive(false);
    if (auto* bg = dynamic_cast<UIBackground*>(gm->FindTypeName("UIBackground"))) bg->SetCaptionShown(true);
    for (Ref<Node>& hidden : m_ListOfHidden)
        if (Node* n = hidden.Get()) n->SetActive(true);
    m_ListOfHidden.clear();
}

void UIScriptOption::OnApplicationFocus(bool focus) {
    // A mobile system may end an app in the background without further notice, so the read lines
    // are saved as soon as focus is lost.
    if (!focus) ReadLineRecord::Instance()->Save();
}

void UIScriptOption::DisposeObject() {
    ReadLineRecord* read = ReadLineRecord::Instance();
    read->StopSkipping();
    read->Save();
    // The talk box, top bar and choices are layers of their own and can outlive this bar, which
    // alone knows what it hid. They are restored before the base class disposes of this layer.
    if (m_bHidden) OnBtnShowUI();
    ZpLayer::DisposeObject();
}

void UIScriptOption::OnBtnAuto() {
    ScriptDirector* d = ScriptDirector::Current();
    if (!d) return;
    if (ReadLineRecord::Instance()->IsSkipping()) {  // the auto button ends a skip
        ReadLineRecord::Instance()->StopSkipping();
        Refresh();
        return;
    }
    // The button steps None, Auto, FastAuto and back to None. FastAuto is offered when
    // COMPLETE_COUNT is not zero; with a count of 0 the button just swaps None and Auto.
    kAUTO next = kAUTO::None;
    switch (d->GetAuto()) {
        case kAUTO::None: next = kAUTO::Auto; break;
        case kAUTO::Auto:
            next = DataManager::Instance()->UserData().SYNTHESIS.COMPLETE_COUNT != 0 ? kAUTO::FastAuto : kAUTO::None;
            break;
        case kAUTO::FastAuto: next = kAUTO::None; break;
    }
    d->SetAuto(next);
    Refresh();
}

void UIScriptOption::OnBtnLog() { GameManager::Instance()->Push<UIScriptLog>(Constants::kPREFAB_UI_LOG_SCRIPT); }

void UIScriptOption::OnEscapeEvent() {
    ScriptDirector* d = ScriptDirector::Current();
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!d || !popup) return;
    // Paused only once the popup is known to exist, because the matching Resume comes from its No
    // button. Both button actions look the director up again, as it may be gone by the time the
    // player answers.
    d->NotifyDirector(EnumValue(UIScript::kNOTIFY::Pause));
    popup->UpdateUI(kTEXT_GIVE_UP, true);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [] {
        if (ScriptDirector* dir = ScriptDirector::Current()) dir->FinishEpisode(true);
    });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, [] {
        if (ScriptDirector* dir = ScriptDirector::Current()) dir->NotifyDirector(EnumValue(UIScript::kNOTIFY::Resume));
    });
}
