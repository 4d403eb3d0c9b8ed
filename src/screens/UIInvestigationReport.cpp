/*
 * Shows a row of pooled reward steps and lets the player take the next one by watching a video.
 * The steps are built from a JSON table, and each keeps its own done state. A touch passes through
 * the count and cool-down checks, then the video, then the network request, whose answer comes
 * back to OnRewarded to advance the row, the count and the countdown. The cool-down is read from
 * NetworkManager at opening and after a reward; in between, Update counts it down locally.
 */
#include "screens/UIInvestigationReport.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIToast.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/NetworkManager.h"
#include "screens/MailText.h"
#include "screens/UIInvestigationReportReward.h"
#include "services/AnalyticsManager.h"
#include "story/ScriptManager.h"

#include <cmath>
#include <cstdio>

NM_REGISTER_COMPONENT(UIInvestigationReport);

void UIInvestigationReport::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_TransOfReward = Ref<Node>(n->Find("Root/Rewards"));
    if (Node* l = n->Find("Root/LabelQty")) m_LabelOfQty = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Root/BtnInvestigate/Label")) m_LabelOfButton = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* b = n->Find("Root/BtnInvestigate")) m_SpriteOfButton = Ref<UISprite>(b->GetComponent<UISprite>());
    AddHandler("OnBtn", [this] { OnBtn(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    PoolManager* pool = PoolManager::Instance();
    // The pool outlives this screen, so it is filled on the first opening only and later openings
    // reuse the same steps.
    if (!pool->HasType<UIInvestigationReportReward>())
        pool->Create<UIInvestigationReportReward>(Constants::kPREFAB_UI_INVESTIGATION_REWARD, kMAX_REWARD_COUNT);
    CreateRewardSlot();
    m_fRemainTime = NetworkManager::Instance()->GetInvestigationRemainTime();
    m_fTick = 0;
    UpdateTime();
}

// Returns the old steps first, so a second call rebuilds the row instead of doubling it.
void UIInvestigationReport::CreateRewardSlot() {
    ReleaseSlots();
    auto rows = UtilManager::Instance()->ParseToBundleData<INVESTIGATION_REWARD_DATA>(kBUNDLE::Scripts, "Scripts/INVESTIGATE_JOURNAL", ".json");
    Node* parent = m_TransOfReward.Get();
    // Centres the row on the parent: 5 rows of width 90 start at -(5 - 1) * 90 * 0.5 = -180 and
    // end at 180, with the third step at 0.
    const float first = -(static_cast<float>(rows.size()) - 1) * kREWARD_WIDTH * 0.5f;
    for (size_t i = 0; parent && i < rows.size(); ++i) {
        auto* step = PoolManager::Instance()->Pop<UIInvestigationReportReward>(parent);
        if (!step) break;
        step->UpdateUI(rows[i]);
        step->GetNode()->localPosition = {first + static_cast<float>(i) * kREWARD_WIDTH, 0, 0};
        m_List.push_back(step);
    }
    UpdateQty();
}

void UIInvestigationReport::UpdateQty() {
    if (UILabel* l = m_LabelOfQty.Get())
        l->SetText(MailText::Format(TextManager::Instance()->GetBundleText(51010),
                                    {std::to_string(DataManager::Instance()->UserData().INVESTIGATION_QTY), std::to_string(kMAX_REWARD_COUNT)}));
}

// Gathers frame times and acts about once a second. The whole gathered time is taken off, not a
// flat second: three frames of 0.4 s subtract 1.2, so the countdown does not lag behind.
void UIInvestigationReport::Update(float dt) {
    m_fTick += dt;
    if (m_fTick < 1.0f) return;
    m_fRemainTime -= m_fTick;
    m_fTick = 0;
    UpdateTime();
}

void UIInvestigationReport::UpdateTime() {
    // Amber only while a touch would do something.
    bool waiting = m_fRemainTime > 0;
    if (UISprite* b = m_SpriteOfButton.Get()) b->spriteName = waiting ? "btn_ink" : "btn_amber";
    UILabel* l = m_LabelOfButton.Get();
    if (!l) return;
    l->color = Color::FromHex(waiting ? "F4F1EA" : "1B1D33");
    if (waiting) {
        // The fraction is cut off, so 125.7 s reads "02:05" and the last part of a second reads
        // "00:00" while still waiting. Minutes are not split into hours: 3700 s reads "61:40".
        long long seconds = static_cast<long long>(m_fRemainTime);
        char text[32];
        std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
        l->SetText(text);
    } else {
        l->SetText(TextManager::Instance()->GetBundleText(51011));
    }
}

// Moves the row on by exactly one step, so it must run once per reward. With steps 1 and 2 done,
// both lose their cursor, step 3 is marked done and the loop stops before 4 and 5.
void UIInvestigationReport::UpdateSlot() {
    for (UIInvestigationReportReward* step : m_List) {
        if (step->IsRewarded()) {
            step->DisableRewardAni();
            continue;
        }
        step->UpdateRewarded();
        break;
    }
}

// The pointer leads into the step's own data, which is reset when the step is disposed; copy it to
// keep it longer.
const INVESTIGATION_REWARD_DATA* UIInvestigationReport::GetCurrentRewardData() const {
    for (const UIInvestigationReportReward* step : m_List)
        if (!step->IsRewarded()) return &step->GetData();
    return nullptr;
}

void UIInvestigationReport::OnBtn() {
    if (DataManager::Instance()->UserData().INVESTIGATION_QTY >= kMAX_REWARD_COUNT || m_fRemainTime > 0) return;
    // Taken now, so the reward is the step the player touched even if the screen closes
    // while the video plays.
    const INVESTIGATION_REWARD_DATA* current = GetCurrentRewardData();
    if (!current) return;
    INVESTIGATION_REWARD_DATA data = *current;
    Ref<UIInvestigationReport> self(this);
    auto result = [self, data](ScriptManager::kVIDEO_RESULT r) {
        if (r == ScriptManager::kVIDEO_RESULT::Rewarded) {
            AnalyticsManager::Instance()->AdInvestigateJournal();
            // The request goes out even if the screen has gone by now; only the refresh of the
            // screen depends on it.
            NetworkManager::Instance()->ReqStartInvestigation(data, [self] {
                if (UIInvestigationReport* me = self.Get()) me->OnRewarded();
            });
        } else if (r == ScriptManager::kVIDEO_RESULT::NotLoaded) {
            if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(51022, 0, false);
        }
    };
    // Without a video hook the touch takes the same path as a video that is not loaded, so the
    // player still gets the toast.
    if (auto& video = ScriptManager::GetHooks().showRewardedVideo) video(kAD::Investigation, result);
    else result(ScriptManager::kVIDEO_RESULT::NotLoaded);
}

void UIInvestigationReport::OnRewarded() {
    UpdateSlot();
    UpdateQty();
    m_fRemainTime = NetworkManager::Instance()->GetInvestigationRemainTime();
    // Drops the part of a second already gathered, which would otherwise be taken off the new
    // cool-down.
    m_fTick = 0;
    UpdateTime();
}

void UIInvestigationReport::OnBtnClose() { GameManager::Instance()->Pop<UIInvestigationReport>(); }

void UIInvestigationReport::OnEscapeEvent() { OnBtnClose(); }

// Disposing a step pushes it back to the pool, so the list is cleared at once: its pointers may
// soon belong to another user.
void UIInvestigationReport::ReleaseSlots() {
    for (UIInvestigationReportReward* step : m_List) step->DisposeObject();
    m_List.clear();
}

void UIInvestigationReport::DisposeObject() {
    ReleaseSlots();
    ZpObject::DisposeObject();
}
