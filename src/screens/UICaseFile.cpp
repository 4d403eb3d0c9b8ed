/*
 * Keeps the layers of the case file in step with m_Tab. ShowTab removes the current tab's layer
 * through DisposeUI, records the new tab and pushes its layer, then tells the film strip which
 * list to show. The strip is there for profile and photo only: opening the record pops it, and
 * leaving the record pushes it back. The close button and the back key both pop this layer.
 */
#include "screens/UICaseFile.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/UICaseFileFilm.h"
#include "screens/UICaseFilePhoto.h"
#include "screens/UICaseFileProfile.h"
#include "screens/UICaseFileRecord.h"

NM_REGISTER_COMPONENT(UICaseFile);

namespace {
// A tab closes the whole case file on the back key; it is handed that when it is pushed.
template <class T>
void HandClose() {
    // The callback captures nothing and looks the case file up by type, so the tab holds no
    // pointer to it.
    if (T* tab = GameManager::Instance()->GetObject<T>()) tab->SetCloseCaseFile([] { GameManager::Instance()->Pop<UICaseFile>(); });
}
}  // namespace

void UICaseFile::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    // The order must match kTab, since UpdateTabButtons compares the array index with the value of
    // m_Tab.
    const char* tabs[] = {"Root/Tabs/BtnProfile", "Root/Tabs/BtnPhoto", "Root/Tabs/BtnRecord"};
    for (int i = 0; i < 3; ++i)
        if (Node* t = n->Find(tabs[i])) m_SpriteOfTab[i] = Ref<UISprite>(t->GetComponent<UISprite>());
    AddHandler("OnBtnProfile", [this] { OnBtnProfile(); });
    AddHandler("OnBtnPhoto", [this] { OnBtnPhoto(); });
    AddHandler("OnBtnRecord", [this] { OnBtnRecord(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    m_Tab = kTab::Profile;
    GameManager* gm = GameManager::Instance();
    // The profile goes in before the strip is notified: ShowProfile selects its first slot at once
    // and looks for this layer to fill.
    gm->Push<UICaseFileProfile>(Constants::kPREFAB_UI_CASE_FILE_PROFILE);
    HandClose<UICaseFileProfile>();
    gm->Push<UICaseFileFilm>(Constants::kPREFAB_UI_CASE_FILE_FILM);
    gm->Notify<UICaseFileFilm>(UICaseFileFilm::kNOTIFY::ShowProfile);
    UpdateTabButtons();
}

void UICaseFile::ShowTab(kTab _tab) {
    if (_tab == m_Tab) return;
    // Must run before m_Tab changes, because it reads m_Tab to know which layer to remove.
    DisposeUI();
    m_Tab = _tab;
    GameManager* gm = GameManager::Instance();
    switch (_tab) {
        case kTab::Record:
            gm->Pop<UICaseFileFilm>();
            gm->Push<UICaseFileRecord>(Constants::kPREFAB_UI_CASE_FILE_RECORD);
            HandClose<UICaseFileRecord>();
            break;
        case kTab::Photo:
            gm->Push<UICaseFilePhoto>(Constants::kPREFAB_UI_CASE_FILE_PHOTO);
            HandClose<UICaseFilePhoto>();
            gm->Notify<UICaseFileFilm>(UICaseFileFilm::kNOTIFY::ShowPhoto);
            break;
        case kTab::Profile:
            gm->Push<UICaseFileProfile>(Constants::kPREFAB_UI_CASE_FILE_PROFILE);
            HandClose<UICaseFileProfile>();
            gm->Notify<UICaseFileFilm>(UICaseFileFilm::kNOTIFY::ShowProfile);
            break;
    }
    UpdateTabButtons();
}

void UICaseFile::DisposeUI() {
    GameManager* gm = GameManager::Instance();
    switch (m_Tab) {
        case kTab::Record:
            gm->Pop<UICaseFileRecord>();
            gm->Push<UICaseFileFilm>(Constants::kPREFAB_UI_CASE_FILE_FILM);
            break;
        case kTab::Photo: gm->Pop<UICaseFilePhoto>(); break;
        case kTab::Profile: gm->Pop<UICaseFileProfile>(); break;
    }
}

void UICaseFile::UpdateTabButtons() {
    for (int i = 0; i < 3; ++i) {
        UISprite* s = m_SpriteOfTab[i].Get();
        if (!s) continue;
        const bool current = i == static_cast<int>(m_Tab);
        s->spriteName = current ? "btn_amber" : "btn_ink";
        if (Node* l = s->GetNode()->Find("Label"))
            if (UILabel* label = l->GetComponent<UILabel>()) label->color = Color::FromHex(current ? "1B1D33" : "F4F1EA");
    }
}

void UICaseFile::OnBtnClose() { GameManager::Instance()->Pop<UICaseFile>(); }

void UICaseFile::OnEscapeEvent() { OnBtnClose(); }

void UICaseFile::DisposeObject() {
    DisposeUI();
    // With the record open, DisposeUI has just pushed the strip again, so this Pop has a strip to
    // remove on that tab too.
    GameManager::Instance()->Pop<UICaseFileFilm>();
    ZpObject::DisposeObject();
}
