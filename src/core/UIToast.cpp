/*
 * Shows pooled toasts one at a time through two statics: the toast on screen and a queue. Show
 * fills in the text and reaches Appear at once or after a delay; Appear plays the toast if the
 * screen is free and queues it otherwise. When the animation ends, EndCallback leads to
 * DisposeObject, which returns the toast to the pool and plays the next one waiting.
 */
#include "core/UIToast.h"

#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/YieldManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

#include <deque>

NM_REGISTER_COMPONENT(UIToast);

namespace {
// Margin of the background around the text, in UI units.
constexpr float kPadX = 48, kPadY = 28;

Ref<UIToast> s_Showing;
std::deque<Ref<UIToast>> s_Waiting;
}  // namespace

UIToast* UIToast::Showing() { return s_Showing.Get(); }

size_t UIToast::WaitingCount() {
    size_t n = 0;
    // Refs whose toast is gone stay queued until the next dispose, so they are left out of the
    // count.
    for (const auto& t : s_Waiting)
        if (t) ++n;
    return n;
}

void UIToast::OnCreate() {
    Node* n = GetNode();
    m_Root = Ref<Node>(n->Find("Root"));
    if (Node* l = n->Find("Root/Label")) m_LabelText = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* b = n->Find("Root/BG")) m_SpriteBG = Ref<UISprite>(b->GetComponent<UISprite>());
    AddHandler("EndCallback", [this] { EndCallback(); });
}

void UIToast::Show(const std::string& text, float delay) {
    // The node becomes active in the next call, so Root is kept off to hide a delayed or queued
    // toast until Play.
    if (Node* r = m_Root.Get()) r->SetActive(false);
    ZpLayer::Show();
    if (UILabel* l = m_LabelText.Get()) {
        // The text comes first because the background is sized from the label: a 200 by 40 label
        // gives 296 by 96.
        l->SetText(text);
        if (UISprite* bg = m_SpriteBG.Get()) bg->SetDimensions(l->width + kPadX * 2, l->height + kPadY * 2);
    }
    if (delay <= 0) {
        Appear();
        return;
    }
    StartRoutine(ShowAfter(delay));
}

void UIToast::Show(int textCode, float delay, bool useLocalData) {
    TextManager* tm = TextManager::Instance();
    Show(useLocalData ? tm->GetLocalText(textCode) : tm->GetBundleText(textCode), delay);
}

Routine UIToast::ShowAfter(float delay) {
    co_await YieldManager::Instance()->GetYield(delay);
    Appear();
}

void UIToast::Appear() {
    UIToast* current = s_Showing.Get();
    if (current && current != this) {
        s_Waiting.push_back(Ref<UIToast>(this));
        return;
    }
    Play();
}

void UIToast::Play() {
    s_Showing = Ref<UIToast>(this);
    if (Node* r = m_Root.Get()) r->SetActive(true);
    if (auto* anim = GetNode()->GetComponent<Animation>()) anim->Play();
    SoundManager::Instance()->PlayEffect(kSOUND_EFFECT::ToastString);
}

void UIToast::EndCallback() { DisposeObject(); }

void UIToast::DisposeObject() {
    StopAllRoutines();
    std::erase_if(s_Waiting, [this](const Ref<UIToast>& t) { return !t || t.Get() == this; });
    // Read before the reset, since only the toast on screen hands over; disposing a waiting one
    // must not start another.
    const bool wasShowing = s_Showing.Get() == this;
    if (wasShowing) s_Showing.Reset();
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UIToast>(this);
    if (!wasShowing) return;
    while (!s_Waiting.empty()) {
        Ref<UIToast> next = s_Waiting.front();
        s_Waiting.pop_front();
        if (UIToast* t = next.Get()) {
            // Play is called directly, as s_Showing was emptied above.
            t->Play();
            return;
        }
    }
}
