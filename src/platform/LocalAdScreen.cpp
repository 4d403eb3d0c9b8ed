/*
 * Puts ad pages and frame clocks into the scene as nodes carrying this component, and lets their
 * owner fill in labels and bars by child path. A page lasts from Open to Close. Its buttons reach
 * the owner through named handlers, and TakeBackKey invokes the same OnBtnClose handler that the
 * close button uses.
 */
#include "platform/LocalAdScreen.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"

NM_REGISTER_COMPONENT(LocalAdScreen);

LocalAdScreen* LocalAdScreen::Open(std::string_view path) {
    Node* root = Template::Instantiate(path, Engine::Get().FindWithTag("UIRoot"));
    if (!root) return nullptr;
    // A template may already carry the component on its root; a second one would give the node two
    // ticks.
    if (auto* screen = root->GetComponent<LocalAdScreen>()) return screen;
    return root->AddComponent<LocalAdScreen>();
}

LocalAdScreen* LocalAdScreen::Clock(std::string name) {
    Node* node = Node::Create(std::move(name));
    node->m_bDontDestroyOnLoad = true;
    return node->AddComponent<LocalAdScreen>();
}

void LocalAdScreen::SetText(std::string_view path, const std::string& text) {
    if (Node* n = GetNode()->Find(path))
        if (auto* label = n->GetComponent<UILabel>()) label->SetText(text);
}

void LocalAdScreen::SetProgress(std::string_view path, float value) {
    if (Node* n = GetNode()->Find(path))
        if (auto* bar = n->GetComponent<UISprite>()) bar->fillAmount = value;
}

bool LocalAdScreen::TakeBackKey() {
    Node* root = Engine::Get().FindWithTag("UIRoot");
    if (!root) return false;
    LocalAdScreen* front = nullptr;
    int frontDepth = 0;
    for (LocalAdScreen* s : root->GetComponentsInChildren<LocalAdScreen>()) {
        // Hidden pages and pages without a close handler are passed over, so they never swallow
        // the key.
        if (!s->GetNode()->ActiveInHierarchy() || !s->HasHandler("OnBtnClose")) continue;
        const UIPanel* panel = s->GetNode()->GetComponent<UIPanel>();
        int depth = panel ? panel->depth : 0;
        // On equal depth the later screen wins: with depths 5, 7, 7 the third is closed.
        if (!front || depth >= frontDepth) front = s, frontDepth = depth;
    }
    return front && front->InvokeHandler("OnBtnClose");
}

void LocalAdScreen::Close() {
    tick = nullptr;
    // Hidden at once, because the node itself stays until the end of the frame.
    GetNode()->SetActive(false);
    Engine::Get().Destroy(GetNode());
}
