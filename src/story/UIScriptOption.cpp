#include "story/UIScriptOption.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/UIBasePopup.h"
#include "data/DataManager.h"
#include "data/records/Constants.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "story/ScriptDirector.h"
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
    EscapeEvent = true;
    Refresh();
}

void UIScriptOption::Notify(const EnumValue& value) {
    if (ExtensionManager::Parse<kNOTIFY>(value) == kNOTIFY::Refresh) Refresh();
}

void UIScriptOption::Refresh() {
    ScriptDirector* d = ScriptDirector::Current();
    kAUTO mode = d ? d->GetAuto() : kAUTO::None;
    if (Node* r = m_RootOfNone.Get()) r->SetActive(mode == kAUTO::None);
    if (Node* r = m_RootOfAuto.Get()) r->SetActive(mode == kAUTO::Auto);
    if (Node* r = m_RootOfFastAuto.Get()) r->SetActive(mode == kAUTO::FastAuto);
}

void UIScriptOption::OnBtnAuto() {
    ScriptDirector* d = ScriptDirector::Current();
    if (!d) return;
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
    d->NotifyDirector(EnumValue(UIScript::kNOTIFY::Pause));
    popup->UpdateUI(kTEXT_GIVE_UP, true);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [] {
        if (ScriptDirector* dir = ScriptDirector::Current()) dir->FinishEpisode(true);
    });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, [] {
        if (ScriptDirector* dir = ScriptDirector::Current()) dir->NotifyDirector(EnumValue(UIScript::kNOTIFY::Resume));
    });
}
