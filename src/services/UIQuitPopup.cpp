/*
 * Builds the quit popup from banner rows borrowed from PoolManager. Initialization makes sure the
 * row pool exists, UpdateUI takes one row per promotion and stacks them in the scroll view, and
 * DisposeObject gives them back. m_List records which rows are on loan.
 */
#include "services/UIQuitPopup.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/UtilManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIScrollView.h"
#include "services/CrossPromotionManager.h"
#include "services/UIQuitBanner.h"

#include <cstdio>

NM_REGISTER_COMPONENT(UIQuitPopup);

void UIQuitPopup::Open() {
    GameManager::Instance()->Push<UIQuitPopup>(
        [](UIQuitPopup* popup) {
            if (popup) popup->UpdateUI(CrossPromotionManager::Instance()->GetList(), nullptr);
        },
        Constants::kPREFAB_UI_QUIT);
}

void UIQuitPopup::Initialization() {
    ZpLayer::Initialization();
    UpdateDepth();
    EscapeEvent = true;
    if (Node* s = GetNode()->Find("Root/ScrollView")) m_ScrollView = Ref<UIScrollView>(s->GetComponent<UIScrollView>());
    AddHandler("OnBtnExit", [this] { OnBtnExit(); });
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    PoolManager* pool = PoolManager::Instance();
    // The pool is shared between openings of the popup, so it is created just when the type is not
    // registered yet.
    if (!pool->HasType<UIQuitBanner>()) pool->Create<UIQuitBanner>(Constants::kPREFAB_UI_QUIT_BANNER, 1);
}

void UIQuitPopup::UpdateUI(const std::vector<BASE_AD_DATA>& list, std::function<void()> callback) {
    m_QuitCallback = std::move(callback);
    UIScrollView* scroll = m_ScrollView.Get();
    if (!scroll) return;
    for (const BASE_AD_DATA& data : list) {
        UIQuitBanner* row = PoolManager::Instance()->Pop<UIQuitBanner>(scroll->GetNode());
        // When the pool yields no row, the rest of the list is left out and the rows placed so far
        // stay.
        if (!row) break;
        size_t i = m_List.size();
        char name[24];
        std::snprintf(name, sizeof name, "%02zu", i);
        row->GetNode()->SetName(name);
        // Rows run downwards from kCELL_SY: row 0 sits at y 275, row 1 at 55, row 2 at -165.
        row->GetNode()->localPosition = {0, kCELL_SY - kCELL_HEIGHT * static_cast<float>(i), 0};
        row->UpdateUI(data);
        m_List.push_back(row);
    }
    scroll->ResetPosition();
}

void UIQuitPopup::OnBtnExit() {
    // The member is emptied before the call, so the callback cannot run a second time.
    if (auto callback = std::exchange(m_QuitCallback, nullptr)) callback();
    UtilManager::Instance()->KillApp();
}

void UIQuitPopup::OnBtnClose() { GameManager::Instance()->Pop<UIQuitPopup>(); }

void UIQuitPopup::DisposeObject() {
    for (UIQuitBanner* row : m_List) row->DisposeObject();
    // The rows now belong to the pool, so the pointers must not be kept.
    m_List.clear();
    ZpObject::DisposeObject();
}
