/*
 * Shows the player's clover and key counts and opens the shop and settings screens. A notification
 * leads to UpdateClover or UpdateKey, which read the count from DataManager, hand it to
 * CheckValueChange and then write it into the label. The label text doubles as the record of the
 * previous count, so the comparison has to run before the text is replaced. UpdateClover also
 * reports the clover achievements.
 */
#include "screens/UITopbar.h"

#include "content/UIAssetDirection.h"
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "screens/ScreenLink.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "services/AchievementManager.h"
#include "story/ScriptManager.h"

#include <charconv>

NM_REGISTER_COMPONENT(UITopbar);

namespace {
// Reported again on every update; the first threshold not reached ends the list.
constexpr std::pair<int, kACHIEVEMENT> kCloverAchievements[] = {
    {200, kACHIEVEMENT::LuckyFourLeafClover_1},  {500, kACHIEVEMENT::LuckyFourLeafClover_2},
    {1000, kACHIEVEMENT::LuckyFourLeafClover_3}, {2000, kACHIEVEMENT::LuckyFourLeafClover_4},
    {5000, kACHIEVEMENT::LuckyFourLeafClover_5},
};

// Reads back the number a label shows. Empty or non-numeric text leaves value at 0, because
// from_chars does not touch it on failure.
int ParseCount(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
}  // namespace

void UITopbar::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = false;
    TopCheckable = false;
    Node* n = GetNode();
    if (Node* l = n->Find("Root/Clover/Label")) m_LabelOfClover = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Root/Key/Label")) m_LabelOfKey = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* b = n->Find("Root/BtnShop")) b->SetActive(ScreenLink::Has("UIShop"));
    if (Node* b = n->Find("Root/BtnConfig")) b->SetActive(ScreenLink::Has("UIConfig"));
    AddHandler("OnBtnShop", [this] { OnBtnShop(); });
    AddHandler("OnBtnConfig", [this] { OnBtnConfig(); });
    // These first updates fill the labels while m_bInit is still false, so the step from the
    // label's initial text to the real count shows no gain figure and plays no sound.
    UpdateClover();
    UpdateKey();
    m_bInit = true;
}

void UITopbar::Notify(const EnumValue& value) {
    // Parse gives nothing for a value that is not a kNOTIFY of this class, and such a value is
    // ignored. The else branch below relies on the enum having two members.
    auto n = ExtensionManager::Parse<kNOTIFY>(value);
    if (!n) return;
    if (*n == kNOTIFY::UpdateClover) UpdateClover();
    else UpdateKey();
}

void UITopbar::UpdateClover() {
    const int n = DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER);
    for (const auto& [threshold, achievement] : kCloverAchievements) {
        // The thresholds must stay in ascending order for this break to work: with 1200 clovers,
        // 200, 500 and 1000 are reported and the loop stops at 2000.
        if (n < threshold) break;
        AchievementManager::Instance()->ReportProgress(achievement);
    }
    CheckValueChange(Constants::kITEM_CLOVER, m_LabelOfClover.Get(), n);
    if (UILabel* l = m_LabelOfClover.Get()) l->SetText(std::to_string(n));
}

void UITopbar::UpdateKey() {
    const int n = DataManager::Instance()->GetItemCount(Constants::kITEM_KEY);
    CheckValueChange(Constants::kITEM_KEY, m_LabelOfKey.Get(), n);
    if (UILabel* l = m_LabelOfKey.Get()) l->SetText(std::to_string(n));
}

namespace {
// Distance in world units between the label and the floating figure below it.
constexpr float kGAIN_DROP = 78;
}  // namespace

void UITopbar::CheckValueChange(int _itemCode, UILabel* _label, int _after) {
    if (!m_bInit || !_label) return;
    // The old count comes from the label itself: if it shows 120 and _after is 150, the figure
    // gets +30; with _after at 100 it gets -20 and no sound is played.
    const int before = ParseCount(_label->GetText());
    if (_after == before) return;
    if (auto* direction = PoolManager::Instance()->Pop<UIAssetDirection>()) {
        // Just under the bar, below its own count: over the count the two figures read as one.
        Vector3 at = _label->GetNode()->WorldPosition();
        direction->GetNode()->SetWorldPosition({at.x, at.y - kGAIN_DROP, at.z});
        direction->UpdateUI(_itemCode, _after - before);
    }
    if (_after > before && (_itemCode == Constants::kITEM_KEY || _itemCode == Constants::kITEM_CLOVER))
        SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::Reward);
}

void UITopbar::OnBtnShop() {
    if (!ScreenLink::Has("UIShop")) return;
    ScriptManager* director = ScriptManager::Instance();
    // A story that is playing has its following data saved before the shop is pushed over it.
    if (director->IsPlay()) director->SaveFollowingData(nullptr);
    GameManager::Instance()->PushTypeName("UIShop", Constants::kPREFAB_UI_SHOP);
}

void UITopbar::OnBtnConfig() {
    if (ScreenLink::Has("UIConfig")) GameManager::Instance()->PushTypeName("UIConfig", Constants::kPREFAB_UI_CONFIG);
}
