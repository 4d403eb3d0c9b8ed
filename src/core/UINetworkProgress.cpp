/*
 * Shows a waiting layer while a registered source reports that it is busy. Sources are kept in a
 * static list shared by all instances, while each layer holds its own subscriptions as name and
 * handler id. A true event shows the layer and a false one hides it; the spinner itself appears
 * only after a delay, so short waits do not flash it.
 */
#include "core/UINetworkProgress.h"

#include "core/ExtensionManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"

NM_REGISTER_COMPONENT(UINetworkProgress);

namespace {
std::vector<std::pair<std::string, std::function<Event<bool>*()>>>& Sources() {
    static std::vector<std::pair<std::string, std::function<Event<bool>*()>>> s;
    return s;
}
}  // namespace

// A name already registered has its source replaced, so names stay unique in the list.
void UINetworkProgress::AddBusySource(std::string name, std::function<Event<bool>*()> source) {
    for (auto& [n, s] : Sources())
        if (n == name) {
            s = std::move(source);
            return;
        }
    Sources().emplace_back(std::move(name), std::move(source));
}

void UINetworkProgress::ClearBusySources() { Sources().clear(); }

// Does nothing if the name is already subscribed, so an event is not handled twice. A source that
// has no event yet adds no entry, which lets a later call try again.
void UINetworkProgress::Subscribe(const std::string& name) {
    for (const auto& [n, id] : m_Subscriptions)
        if (n == name) return;
    for (auto& [n, source] : Sources()) {
        if (n != name) continue;
        if (Event<bool>* e = source ? source() : nullptr) {
            Ref<UINetworkProgress> self(this);
            m_Subscriptions.emplace_back(name, e->Add([self](bool connect) {
                if (UINetworkProgress* p = self.Get()) p->UpdateState(connect);
            }));
        }
    }
}

// The name may refer into m_Subscriptions itself, as in DisposeObject, so it must not be read
// after the erase. The entry goes even when the source no longer gives an event; otherwise the
// loop in DisposeObject would not end.
void UINetworkProgress::Unsubscribe(const std::string& name) {
    for (auto it = m_Subscriptions.begin(); it != m_Subscriptions.end(); ++it) {
        if (it->first != name) continue;
        for (auto& [n, source] : Sources())
            if (n == name)
                if (Event<bool>* e = source ? source() : nullptr) e->Remove(it->second);
        m_Subscriptions.erase(it);
        return;
    }
}

void UINetworkProgress::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    TopCheckable = false;
    m_Root = Ref<Node>(GetNode()->Find("Root"));
    for (const auto& [name, source] : Sources()) Subscribe(name);
    Hide();
}

void UINetworkProgress::Show() {
    // A repeated Show must not restart the delay, or frequent busy events could keep the spinner
    // from appearing.
    if (GetNode()->ActiveSelf()) return;
    ZpLayer::Show();
    m_fShowTime = 0;
    if (Node* r = m_Root.Get()) r->SetActive(false);
}

void UINetworkProgress::Update(float dt) {
    m_fShowTime += dt;
    Node* r = m_Root.Get();
    if (m_fShowTime > kDELAY_TIME && r && !r->ActiveSelf()) r->SetActive(true);
}

bool UINetworkProgress::IsSpinnerShown() const {
    Node* r = m_Root.Get();
    return GetNode()->ActiveInHierarchy() && r && r->ActiveSelf();
}

void UINetworkProgress::UpdateState(bool connect) {
    if (connect) Show();
    else Hide();
}

// Values of another enum type are ignored. ConnectDownloadProgress subscribes to the download
// source, and any other kNOTIFY value unsubscribes from it.
void UINetworkProgress::Notify(const EnumValue& value) {
    auto n = ExtensionManager::Parse<kNOTIFY>(value);
    if (!n) return;
    if (*n == kNOTIFY::ConnectDownloadProgress) Subscribe(kDOWNLOAD_SOURCE);
    else Unsubscribe(kDOWNLOAD_SOURCE);
}

void UINetworkProgress::DisposeObject() {
    while (!m_Subscriptions.empty()) Unsubscribe(m_Subscriptions.front().first);
    ZpObject::DisposeObject();
}
