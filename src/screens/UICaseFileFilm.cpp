/*
 * Fills the film strip with pooled slots and follows which one is selected. A notification empties
 * the strip, builds the character or photo list from its table, lays it out and selects the first
 * slot. Selecting moves the frame from the old slot to the new one and passes the slot's data to
 * the profile or photo layer, which therefore has to be pushed before the notification. Viewed
 * profiles are also saved, towards an achievement.
 */
#include "screens/UICaseFileFilm.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/PreferenceManager.h"
#include "core/UtilManager.h"
#include "data/records/CONFIG_DATA.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIScrollView.h"
#include "screens/CaseFileText.h"
#include "screens/UICaseFileFilmSlot.h"
#include "screens/UICaseFilePhoto.h"
#include "screens/UICaseFileProfile.h"
#include "services/AchievementManager.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UICaseFileFilm);

void UICaseFileFilm::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = false;
    TopCheckable = false;
    Node* n = GetNode();
    if (Node* s = n->Find("Root/ScrollView")) m_ScrollView = Ref<UIScrollView>(s->GetComponent<UIScrollView>());
    if (Node* g = n->Find("Root/ScrollView/Grid")) m_Grid = Ref<UIGrid>(g->GetComponent<UIGrid>());
    PoolManager* pool = PoolManager::Instance();
    // The pool outlives one opening of the strip, so the slot type is created only when it isn't
    // there yet.
    if (!pool->HasType<UICaseFileFilmSlot>()) pool->Create<UICaseFileFilmSlot>(Constants::kPREFAB_UI_CASE_FILE_FILM_SLOT, 1);
}

void UICaseFileFilm::Notify(const EnumValue& value) {
    auto what = ExtensionManager::Parse<kNOTIFY>(value);
    // A value that isn't a kNOTIFY leaves the present list untouched.
    if (!what) return;
    DisposeUI();
    if (*what == kNOTIFY::ShowProfile) ShowProfile();
    else ShowPhoto();
}

void UICaseFileFilm::ShowProfile() {
    Node* grid = m_Grid.Get() ? m_Grid->GetNode() : nullptr;
    if (!grid) return;
    auto rows = UtilManager::Instance()->ParseToBundleData<PROFILE_DATA>(kBUNDLE::Scripts, "Scripts/PROFILE", ".json");
    // Walks the enum rather than the table, so a character without a row still gets a slot, with
    // null profile data.
    for (const auto& member : EnumInfoOf<kCHARACTER>().members) {
        int code = member.value;
        auto row = std::find_if(rows.begin(), rows.end(), [code](const PROFILE_DATA& p) { return p.CHAR_CODE == code; });
        UICaseFileFilmSlot* slot = PoolManager::Instance()->Pop<UICaseFileFilmSlot>(grid);
        if (!slot) break;
        // The callback reaches the strip through a Ref that it tests on each touch, instead of a
        // bare pointer.
        Ref<UICaseFileFilm> self(this);
        slot->UpdateCharacter(code, row != rows.end() ? &*row : nullptr, [self](UICaseFileFilmSlot* s) {
            if (UICaseFileFilm* film = self.Get()) film->OnSelectedProfile(s);
        });
        slot->GetNode()->SetName(CaseFileText::Digits(code, 2));
        m_List.push_back(slot);
    }
    FinishList();
    // The first character counts as viewed as soon as the list opens, without a touch.
    if (!m_List.empty()) OnSelectedProfile(m_List.front());
}

void UICaseFileFilm::ShowPhoto() {
    Node* grid = m_Grid.Get() ? m_Grid->GetNode() : nullptr;
    if (!grid) return;
    for (const auto& row : UtilManager::Instance()->ParseToBundleData<CUTSCENE_PHOTO_DATA>(kBUNDLE::Scripts, "Scripts/CUTSCENE_PHOTO", ".json")) {
        UICaseFileFilmSlot* slot = PoolManager::Instance()->Pop<UICaseFileFilmSlot>(grid);
        if (!slot) break;
        Ref<UICaseFileFilm> self(this);
        slot->UpdateCutScene(row, [self](UICaseFileFilmSlot* s) {
            if (UICaseFileFilm* film = self.Get()) film->OnSelectedPhoto(s);
        });
        slot->GetNode()->SetName(CaseFileText::Digits(row.INDEX, 3));
        m_List.push_back(slot);
    }
    FinishList();
    if (!m_List.empty()) OnSelectedPhoto(m_List.front());
}

void UICaseFileFilm::FinishList() {
    if (UIGrid* g = m_Grid.Get()) g->Reposition();
    if (UIScrollView* s = m_ScrollView.Get()) s->ResetPosition();
}

void UICaseFileFilm::OnSelectedProfile(UICaseFileFilmSlot* _slot) {
    // Touching the selected slot again changes nothing, so the layer isn't redrawn and the view
    // isn't counted twice.
    if (!_slot || _slot == m_SelectedSlot) return;
    if (m_SelectedSlot) m_SelectedSlot->SetCharacterSelected(false);
    m_SelectedSlot = _slot;
    _slot->SetCharacterSelected(true);
    if (UICaseFileProfile* profile = GameManager::Instance()->GetObject<UICaseFileProfile>()) profile->UpdateUI(_slot);
    CountProfileView(_slot->GetIndex());
}

void UICaseFileFilm::CountProfileView(int _code) {
    PreferenceManager* prefs = PreferenceManager::Instance();
    auto seen = prefs->Load<PROFILE_ACHIEVE_DATA>();
    // Each code is stored once, which lets the size be compared with the number of characters.
    // With 5 characters, the fifth different code reports the achievement; later views return
    // here.
    if (std::find(seen.COMPLETE.begin(), seen.COMPLETE.end(), _code) != seen.COMPLETE.end()) return;
    seen.COMPLETE.push_back(_code);
    prefs->Save(seen);
    if (seen.COMPLETE.size() == EnumInfoOf<kCHARACTER>().members.size())
        AchievementManager::Instance()->ReportProgress(kACHIEVEMENT::WhoIsTheKiller);
}

void UICaseFileFilm::OnSelectedPhoto(UICaseFileFilmSlot* _slot) {
    if (!_slot || _slot == m_SelectedSlot) return;
    if (m_SelectedSlot) m_SelectedSlot->SetPhotoSelected(false);
    m_SelectedSlot = _slot;
    _slot->SetPhotoSelected(true);
    // The photo data is an optional on the slot, so it is tested before it is dereferenced.
    if (UICaseFilePhoto* photo = GameManager::Instance()->GetObject<UICaseFilePhoto>(); photo && _slot->GetPhotoData())
        photo->UpdateUI(*_slot->GetPhotoData());
}

void UICaseFileFilm::DisposeUI() {
    // The pool may hand the same slot out again for the next list. A stale pointer here would make
    // the selection of that slot look like a repeat, and it would be ignored.
    m_SelectedSlot = nullptr;
    for (UICaseFileFilmSlot* slot : m_List) slot->DisposeObject();
    m_List.clear();
}

void UICaseFileFilm::DisposeObject() {
    DisposeUI();
    ZpObject::DisposeObject();
}
