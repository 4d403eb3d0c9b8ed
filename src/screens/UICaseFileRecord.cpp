/*
 * Lists endings and bad endings as pooled slots in two grids that share one scroll view, with a
 * count of completed ones in the header. OnePerScene reduces the script rows to one per scene
 * number and feeds both the header and the slots. ShowTab drives the switch: it clears the list it
 * is about to fill, moves the dim cover, then MakeEnding or MakeBadEnding pops the slots and
 * ShowGrid swaps the grids. Slots of the tab being left stay borrowed behind their hidden grid
 * until that tab is opened again or the screen is disposed.
 */
#include "screens/UICaseFileRecord.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "screens/CaseFileText.h"
#include "screens/MailText.h"
#include "screens/UICaseFileRecordBadEndingSlot.h"
#include "screens/UICaseFileRecordEndingSlot.h"
#include "story/ScriptManager.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UICaseFileRecord);

namespace {
// One row per scene number, in order of first appearance: the first row of that number whose
// index is a completed story, else the number's first row.
template <class T, class IndexOf>
std::vector<T> OnePerScene(const std::vector<T>& rows, IndexOf indexOf) {
    std::vector<T> chosen;
    std::vector<int> scenes;
    for (const T& row : rows) {
        // A scene number is settled at its first row, which looks through the whole list below, so
        // later rows of the same number are skipped.
        if (std::find(scenes.begin(), scenes.end(), row.SCEN_NUMBER) != scenes.end()) continue;
        scenes.push_back(row.SCEN_NUMBER);
        // For rows (scene 1, A), (scene 1, B), (scene 2, C) with only B completed, the result is
        // B, C; with nothing completed it is A, C.
        const T* pick = &row;
        for (const T& other : rows)
            if (other.SCEN_NUMBER == row.SCEN_NUMBER && DataManager::Instance()->HasCompleteStory(indexOf(other))) {
                pick = &other;
                break;
            }
        // Stored by value, so the result does not depend on how long the source list lives.
        chosen.push_back(*pick);
    }
    return chosen;
}
}  // namespace

void UICaseFileRecord::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* l = n->Find("Root/LabelCount")) m_LabelOfCount = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* s = n->Find("Root/ScrollView")) m_ScrollView = Ref<UIScrollView>(s->GetComponent<UIScrollView>());
    if (Node* g = n->Find("Root/ScrollView/GridEnding")) m_GridOfEnding = Ref<UIGrid>(g->GetComponent<UIGrid>());
    if (Node* g = n->Find("Root/ScrollView/GridBadEnding")) m_GridOfBadEnding = Ref<UIGrid>(g->GetComponent<UIGrid>());
    m_SpriteOfEndingBG = Ref<Node>(n->Find("Root/Tabs/BtnEnding/BG"));
    m_SpriteOfBadEndingBG = Ref<Node>(n->Find("Root/Tabs/BtnBadEnding/BG"));
    AddHandler("OnBtnEnding", [this] { OnBtnEnding(); });
    AddHandler("OnBtnBadEnding", [this] { OnBtnBadEnding(); });
    PoolManager* pool = PoolManager::Instance();
    if (!pool->HasType<UICaseFileRecordEndingSlot>()) pool->Create<UICaseFileRecordEndingSlot>(Constants::kPREFAB_UI_CASE_FILE_ENDING_SLOT, 1);
    if (!pool->HasType<UICaseFileRecordBadEndingSlot>())
        pool->Create<UICaseFileRecordBadEndingSlot>(Constants::kPREFAB_UI_CASE_FILE_BAD_ENDING_SLOT, 1);
    // The widget lookups and pool types above must come first: the count writes to its label, and
    // ShowTab pops slots into the grids.
    UpdateCount();
    // m_Tab starts as None, so this first call passes the same-tab test and builds the ending
    // list.
    ShowTab(kTAB::Ending);
}

void UICaseFileRecord::UpdateCount() {
    // The slots that show unlocked, this round's included, so the header and the slots agree.
    ScriptManager* sm = ScriptManager::Instance();
    DataManager* dm = DataManager::Instance();
    int done = 0;
    // Counts scenes, not rows: a scene with two completed variants adds 1. The total beside it
    // comes from ScriptManager and not from these lists.
    for (const auto& e : OnePerScene(sm->EndingSeqList(), [](const ENDING_SEQ_DATA& e) { return e.INDEX; }))
        done += dm->HasCompleteStory(e.INDEX) ? 1 : 0;
    for (const auto& b : OnePerScene(sm->BadEndingSeqList(), [](const BAD_ENDING_DATA& b) { return b.BAD_INDEX; }))
        done += dm->HasCompleteStory(b.BAD_INDEX) ? 1 : 0;
    if (UILabel* l = m_LabelOfCount.Get())
        l->SetText(MailText::Format(TextManager::Instance()->GetBundleText(623001),
                                    {std::to_string(done), std::to_string(sm->GetEndingCount())}));
}

void UICaseFileRecord::ShowTab(kTAB _tab) {
    // Pressing the open tab again does nothing; otherwise the slots would be appended a second
    // time and the scroll position lost.
    if (_tab == m_Tab) return;
    const kTAB from = m_Tab;
    m_Tab = _tab;
    // The dim cover sits over the sub-tab that is not shown.
    if (from == kTAB::BadEnding) {
        ReleaseEnding();
        if (Node* bg = m_SpriteOfEndingBG.Get()) bg->SetActive(false);
        if (Node* bg = m_SpriteOfBadEndingBG.Get()) bg->SetActive(true);
    } else if (from == kTAB::Ending) {
        ReleaseBadEnding();
        if (Node* bg = m_SpriteOfEndingBG.Get()) bg->SetActive(true);
        if (Node* bg = m_SpriteOfBadEndingBG.Get()) bg->SetActive(false);
    }
    if (_tab == kTAB::Ending) MakeEnding();
    else if (_tab == kTAB::BadEnding) MakeBadEnding();
}

void UICaseFileRecord::MakeEnding() {
    // Without a grid no slot is made, but ShowGrid still runs and hides the other one.
    Node* grid = m_GridOfEnding.Get() ? m_GridOfEnding->GetNode() : nullptr;
    if (grid) {
        auto rows = OnePerScene(ScriptManager::Instance()->EndingSeqList(), [](const ENDING_SEQ_DATA& e) { return e.INDEX; });
        for (const ENDING_SEQ_DATA& row : rows) {
            auto* slot = PoolManager::Instance()->Pop<UICaseFileRecordEndingSlot>(grid);
            // When the pool gives nothing, the slots made so far stay and are laid out as usual.
            if (!slot) break;
            slot->UpdateUI(row);
            // Read when the button is pressed: the case file may hand its close in after this.
            slot->SetCloseCaseFile([self = Ref<UICaseFileRecord>(this)] {
                if (UICaseFileRecord* me = self.Get(); me && me->m_CloseCaseFile) me->m_CloseCaseFile();
            });
            slot->GetNode()->SetName(CaseFileText::Digits(row.SCEN_NUMBER, 2));
            m_ListOfEnding.push_back(slot);
        }
    }
    ShowGrid(true);
}

void UICaseFileRecord::MakeBadEnding() {
    Node* grid = m_GridOfBadEnding.Get() ? m_GridOfBadEnding->GetNode() : nullptr;
    if (grid) {
        auto rows = OnePerScene(ScriptManager::Instance()->BadEndingSeqList(), [](const BAD_ENDING_DATA& b) { return b.BAD_INDEX; });
        for (const BAD_ENDING_DATA& row : rows) {
            auto* slot = PoolManager::Instance()->Pop<UICaseFileRecordBadEndingSlot>(grid);
            if (!slot) break;
            slot->UpdateUI(row);
            slot->GetNode()->SetName(CaseFileText::Digits(row.SCEN_NUMBER, 2));
            // Recorded so that ReleaseBadEnding can return the slot; one left out of the list
            // would never go back to the pool from here.
            m_ListOfBadEnding.push_back(slot);
        }
    }
    ShowGrid(false);
}

void UICaseFileRecord::ShowGrid(bool _ending) {
    UIGrid* shown = (_ending ? m_GridOfEnding : m_GridOfBadEnding).Get();
    UIGrid* hidden = (_ending ? m_GridOfBadEnding : m_GridOfEnding).Get();
    // One grid is hidden before the other is shown, because both sit in the same scroll view. The
    // shown one is active by the time it is repositioned, and the scroll is reset last, against
    // the finished layout.
    if (hidden) hidden->GetNode()->SetActive(false);
    if (shown) {
        shown->GetNode()->SetActive(true);
        shown->Reposition();
    }
    if (UIScrollView* s = m_ScrollView.Get()) s->ResetPosition();
}

bool UICaseFileRecord::IsEndingGridShown() const { return m_GridOfEnding.Get() && m_GridOfEnding->GetNode()->ActiveSelf(); }
bool UICaseFileRecord::IsBadEndingGridShown() const { return m_GridOfBadEnding.Get() && m_GridOfBadEnding->GetNode()->ActiveSelf(); }

void UICaseFileRecord::ReleaseEnding() {
    // Each slot returns itself to its pool here, so the pointers may not be used after this loop.
    for (auto* slot : m_ListOfEnding) slot->DisposeObject();
    m_ListOfEnding.clear();
}

void UICaseFileRecord::ReleaseBadEnding() {
    for (auto* slot : m_ListOfBadEnding) slot->DisposeObject();
    m_ListOfBadEnding.clear();
}

void UICaseFileRecord::OnEscapeEvent() {
    // Taken as a copy because Pop may dispose of this screen, and the callback has to run after
    // that.
    std::function<void()> close = m_CloseCaseFile;
    GameManager::Instance()->Pop<UICaseFileRecord>();
    if (close) close();
}

void UICaseFileRecord::DisposeObject() {
    // Both lists are released, since the tab that is not shown can still hold slots from an
    // earlier visit.
    ReleaseEnding();
    ReleaseBadEnding();
    ZpObject::DisposeObject();
}
