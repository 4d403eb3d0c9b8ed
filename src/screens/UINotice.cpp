#include "screens/UINotice.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/UtilManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/ui/UIScrollView.h"
#include "screens/UINoticeSlot.h"

#include <cstdio>

NM_REGISTER_COMPONENT(UINotice);

namespace {
// This build's platform name in notices.
constexpr const char* kPLATFORM = "AOS";
// Cache entries live in a folder of their own, so a picture's name can never land on another
// file of the persistent folder (the preferences, the package cache).
constexpr const char* kCACHE_FOLDER = "NoticeCache";
}  // namespace

void UINotice::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    if (Node* s = GetNode()->Find("Root/ScrollView")) m_Scrollview = Ref<UIScrollView>(s->GetComponent<UIScrollView>());
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    PoolManager* pool = PoolManager::Instance();
    if (!pool->HasType<UINoticeSlot>()) pool->Create<UINoticeSlot>(Constants::kPREFAB_UI_NOTICE_SLOT, 1);
}

void UINotice::UpdateUI(const std::vector<NOTICE_DATA>& _list, int64_t serverTime) {
    UIScrollView* scroll = m_Scrollview.Get();
    if (!scroll) return;
    for (const NOTICE_DATA& notice : _list) {
        if (!IsValid(notice, serverTime)) continue;
        UINoticeSlot* slot = PoolManager::Instance()->Pop<UINoticeSlot>(scroll->GetNode());
        if (!slot) break;
        m_ListSlot.push_back(slot);
        slot->UpdateUI(notice);
    }
    UpdateSlotHeight();
    scroll->ResetPosition();
    if (Node* e = GetNode()->Find("Root/Empty")) e->SetActive(m_ListSlot.empty());
}

bool UINotice::IsEmptyShown() const {
    Node* e = GetNode()->Find("Root/Empty");
    return e && e->ActiveSelf();
}

void UINotice::Notify(const EnumValue& value) {
    if (ExtensionManager::Parse<kNOTIFY>(value) == kNOTIFY::UpdateHeight) UpdateSlotHeight();
}

void UINotice::UpdateSlotHeight() {
    for (size_t i = 0; i < m_ListSlot.size(); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "%02zu", i);
        m_ListSlot[i]->GetNode()->SetName(name);
        m_ListSlot[i]->GetNode()->localPosition = {0, 0, 0};
    }
    // Each loaded picture pushes the later ones down; an unloaded one stops the stacking
    // until it loads.
    for (size_t i = 0; i < m_ListSlot.size(); ++i) {
        if (!m_ListSlot[i]->IsLoaded()) break;
        float h = m_ListSlot[i]->Height();
        for (size_t j = i + 1; j < m_ListSlot.size(); ++j) m_ListSlot[j]->GetNode()->localPosition.y -= h;
    }
}

bool UINotice::IsValid(const NOTICE_DATA& _data, int64_t t) {
    if (!_data.PLATFORM.empty() && _data.PLATFORM != kPLATFORM) return false;
    return UtilManager::Instance()->IsValidTime(_data.STDT, t, _data.EDDT);
}

bool UINotice::IsNewNotice(const std::vector<NOTICE_DATA>& _list, int64_t t) {
    for (const NOTICE_DATA& notice : _list) {
        if (!IsValid(notice, t)) continue;
        // A picture address that names no file can never be cached; it must not light the
        // badge for good.
        std::string path = GetNoticeLocalPath(notice.IMAGE_PATH);
        if (!path.empty() && !FileUtil::Exists(path)) return true;
    }
    return false;
}

std::string UINotice::GetNoticeLocalPath(const std::string& _imagePath) {
    std::string name = _imagePath;
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (size_t png = name.rfind(".png"); png != std::string::npos) name = name.substr(0, png);
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) return {};
    return FileUtil::Join(FileUtil::Join(Application::PersistentDataPath(), kCACHE_FOLDER), name);
}

void UINotice::OnBtnClose() { GameManager::Instance()->Pop<UINotice>(); }

void UINotice::OnEscapeEvent() { OnBtnClose(); }

void UINotice::DisposeObject() {
    // Not returned to the pool: destroying them drops their pictures and any answer still due.
    for (UINoticeSlot* slot : m_ListSlot) Engine::Get().Destroy(slot->GetNode());
    m_ListSlot.clear();
    ZpObject::DisposeObject();
}
