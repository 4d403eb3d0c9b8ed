/*
 * Keeps the registry of open screens by key, together with the layout ratio, touch feedback and
 * back key handling. PushLayer builds a screen from a template and registers it, PopLayer disposes
 * and removes it, and both then check whether the top layer changed. SetUIRootTag supplies the
 * default parent for new screens. Screen code called from here may push, pop or destroy in turn,
 * so objects are held through Ref and tested again after such calls.
 */
#include "core/GameManager.h"

#include "core/ExtensionManager.h"
#include "core/PoolManager.h"
#include "core/UtilManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "platform/LocalAdScreen.h"

void GameManager::Initialization() {
    Engine::Get().TargetFrameRate = 60;
    Engine::Get().NeverSleep = true;
}

void GameManager::SetDefaultScreenSize(int width, int height) {
    Vector2 screen = Engine::Get().ScreenSize();
    DeviceScreenSize = screen;
    GameScreenSize = {static_cast<float>(width), static_cast<float>(height)};
    float cw = screen.x / static_cast<float>(width);
    float ch = screen.y / static_cast<float>(height);
    // In portrait the tighter axis keeps factor 1 and the other is widened. A 720x1280 design on a
    // 1080x2400 screen has factors 1.5 and 1.875, so Ratio is {1, 1.25} and the view 720x1600, the
    // shape of the screen. Otherwise both factors are used as they are and the view equals the
    // screen size.
    if (Engine::Get().IsPortrait()) {
        if (cw < ch) Ratio = {1, ch / cw};
        else if (cw > ch) Ratio = {cw / ch, 1};
        else Ratio = {1, 1};
    } else {
        Ratio = {cw, ch};
    }
    // The camera and the renderer show the design area stretched by the same ratio.
    Engine::Get().SetViewSize({GameScreenSize.x * Ratio.x, GameScreenSize.y * Ratio.y});
}

void GameManager::SetUIRootTag(std::string_view tag) {
    // When no node carries the tag, the earlier root stays in use.
    if (Node* n = Engine::Get().FindWithTag(tag)) m_TransUIRoot = Ref<Node>(n);
}

ZpObject* GameManager::Find(std::string_view key) const {
    for (const auto& [k, obj] : m_Dic)
        if (k == key) return obj.Get();
    return nullptr;
}

void GameManager::PushLayer(const std::string& key, const std::string& prefabPath, std::function<void()> disposeCallback,
                            Transform* parent, const std::function<void(ZpObject*)>& created) {
    if (m_bCleaning) return;
    // A key is open at most once; pushing it again creates nothing and calls neither function.
    for (const auto& entry : m_Dic)
        if (entry.first == key) return;
    Node* under = parent ? parent : m_TransUIRoot.Get();
    Node* node = Template::Instantiate(prefabPath, under);
    if (!node) return;
    ZpObject* obj = node->GetComponent<ZpObject>();
    if (!obj) {
        Log::Error("GameManager::Push", "template " + prefabPath + " has no screen component at its root");
        Engine::Get().DestroyImmediate(node);  // nothing would ever pop it
        return;
    }
    Ref<ZpObject> ref(obj);
    // Registered before Initialization, so code running there can already find the screen by its
    // key, and a nested push of that key is refused.
    m_Dic.emplace_back(key, ref);
    obj->Initialization();
    // Initialization may have destroyed the screen, which would leave `obj` dangling.
    if (!ref) return;
    // A caller that passes `created` sets up the screen itself; `disposeCallback` is attached only
    // without it.
    if (created) {
        created(obj);
    } else {
        obj->SetDisposeCallback(std::move(disposeCallback));
    }
    CheckTopLayer();
}

void GameManager::PopLayer(std::string_view key) {
    if (m_bCleaning) return;
    for (auto it = m_Dic.begin(); it != m_Dic.end(); ++it) {
        if (it->first != key) continue;
        // A copy of the reference, because DisposeObject may run code that changes m_Dic and
        // invalidates `it`. For the same reason the entry is erased by key and the loop is left at
        // once.
        Ref<ZpObject> obj = it->second;
        if (ZpObject* o = obj.Get()) o->DisposeObject();
        // The dispose callback may have changed the registry.
        std::erase_if(m_Dic, [key](const auto& e) { return e.first == key; });
        // Runs after the erase, so the closing screen can't be chosen as the top layer again.
        CheckTopLayer();
        // The screen may already be gone through its own disposal, so the reference is read
        // afresh.
        if (ZpObject* o = obj.Get()) Engine::Get().Destroy(o->GetNode());
        return;
    }
}

void GameManager::NotifyAllValue(const EnumValue& value) {
    // Receivers may open or close screens while being notified, so the loop walks a copy; the
    // references in it turn null for objects destroyed meanwhile.
    auto snapshot = m_Dic;
    for (auto& [k, obj] : snapshot)
        if (ZpObject* o = obj.Get()) o->Notify(value);
}

bool GameManager::IsActiveByType(std::string_view typeName) const {
    for (const auto& [k, obj] : m_Dic) {
        auto* layer = dynamic_cast<ZpLayer*>(obj.Get());
        // The first registered layer of the type decides, whether active or not.
        if (layer && layer->GetTypeName() == typeName) return layer->GetNode()->ActiveInHierarchy();
    }
    return false;
}

ZpLayer* GameManager::GetTopLayer() const {
    ZpLayer* best = nullptr;
    for (const auto& [k, obj] : m_Dic) {
        auto* layer = dynamic_cast<ZpLayer*>(obj.Get());
        if (!layer || !layer->GetNode()->ActiveInHierarchy() || !layer->TopCheckable) continue;
        // The strict comparison lets the earlier entry win a tie: of depths 5, 7 and 7 the first 7
        // is taken.
        if (!best || layer->Depth > best->Depth) best = layer;
    }
    return best;
}

void GameManager::CheckTopLayer() {
    if (!OnChangeTopLayer.HasSubscribers()) return;
    ZpLayer* top = GetTopLayer();
    if (top == m_TopLayer.Get()) return;
    // Stored before the subscribers are called, so one that pushes or pops a screen is compared
    // with the new top and doesn't get the same change twice.
    m_TopLayer = Ref<ZpLayer>(top);
    OnChangeTopLayer.Invoke(top);
}

void GameManager::Clear(std::function<void()> callback) {
    // While this is set, PushLayer and PopLayer return at once, so dispose callbacks can't open or
    // close screens in the middle of the sweep.
    m_bCleaning = true;
    // With the entries moved out, Find returns null for every key while the screens are being
    // disposed.
    auto snapshot = std::move(m_Dic);
    m_Dic.clear();
    for (auto& [k, obj] : snapshot) {
        if (ZpObject* o = obj.Get()) {
            o->DisposeObject();
            if (ZpObject* still = obj.Get()) Engine::Get().Destroy(still->GetNode());
        }
    }
    m_Dic.clear();
    // Lowered before the callback, which can therefore push the first screens of the next scene.
    m_bCleaning = false;
    m_TopLayer.Reset();
    if (callback) callback();
}

void GameManager::DestroyZpObject(ZpObject* obj) {
    if (!obj) return;
    Ref<ZpObject> ref(obj);
    obj->DisposeObject();
    // Passes the object itself, where PopLayer passes its node, and destroys it immediately.
    if (ZpObject* o = ref.Get()) Engine::Get().DestroyImmediate(o);
}

void GameManager::Notify(const EnumValue& value) {
    // Matched by member name and not by number, so values from other enumerations can be sent
    // here; names that kNOTIFY lacks are ignored.
    auto n = ExtensionManager::Parse<kNOTIFY>(value);
    if (!n) return;
    switch (*n) {
        case kNOTIFY::PauseSoundEventOnTouch:
            // Pausing only lowers the flag. File name, bundle and volume stay, so resuming needs
            // no new setup, and without an earlier OnSoundEventOnTouch both do nothing.
            if (m_SoundEventOnTouch) m_SoundEventOnTouch->ENABLE = false;
            break;
        case kNOTIFY::ResumeSoundEventOnTouch:
            if (m_SoundEventOnTouch) m_SoundEventOnTouch->ENABLE = true;
            break;
        case kNOTIFY::PauseParticleEventOnTouch:
            if (m_ParticleEventOnTouch) m_ParticleEventOnTouch->ENABLE = false;
            break;
        case kNOTIFY::ResumeParticleEventOnTouch:
            if (m_ParticleEventOnTouch) m_ParticleEventOnTouch->ENABLE = true;
            break;
    }
}

void GameManager::DisposeObject() {
    m_EventOfApplicationFocus.Clear();
    ZpObject::DisposeObject();
}

void GameManager::OnSoundEventOnTouch(float volume, std::string fileName, std::optional<kBUNDLE> bundle) {
    if (!m_SoundEventOnTouch) m_SoundEventOnTouch.emplace();
    // Setting a sound also ends a pause that was in force.
    m_SoundEventOnTouch->ENABLE = true;
    m_SoundEventOnTouch->FILENAME = std::move(fileName);
    m_SoundEventOnTouch->BUNDLE = bundle;
    m_SoundEventOnTouch->VOLUME = volume;
}

void GameManager::OnParticleEventOnTouchType(std::string typeName) {
    if (!m_ParticleEventOnTouch) m_ParticleEventOnTouch.emplace();
    m_ParticleEventOnTouch->ENABLE = true;
    m_ParticleEventOnTouch->TYPE = std::move(typeName);
}

std::vector<std::string> GameManager::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [k, obj] : m_Dic) keys.push_back(k);
    return keys;
}

void GameManager::ClearTick() { m_dTickStart = Engine::Get().RealTime(); }

double GameManager::GetTick() const { return Engine::Get().RealTime() - m_dTickStart; }

void GameManager::Update(float dt) {
    m_PlayTime += dt;
    TouchFeedback();
    BackKey();
}

void GameManager::TouchFeedback() {
    const InputFrame& input = Engine::Get().Input();
    // Feedback is given when the pointer is released, not when it goes down.
    if (!input.pointerUp) return;
    if (m_SoundEventOnTouch && m_SoundEventOnTouch->ENABLE && s_PlayTouchSound) s_PlayTouchSound(*m_SoundEventOnTouch);
    if (m_ParticleEventOnTouch && m_ParticleEventOnTouch->ENABLE) {
        // The pool may have no item to give, in which case the touch stays without a particle.
        if (ZpObject* item = PoolManager::Instance()->Pop(m_ParticleEventOnTouch->TYPE)) {
            Vector2 ui = UtilManager::Instance()->InputPosToUIPos(input.pointerPosition);
            item->GetNode()->localPosition = {ui.x, ui.y, 0};
            item->Show();
        }
    }
}

void GameManager::BackKey() {
    if (!Engine::Get().Input().backKeyDown) return;
    // An ad network's page over the game takes the key itself, as on the device.
    if (LocalAdScreen::TakeBackKey()) return;
    // Chosen as in GetTopLayer, but by EscapeEvent instead of TopCheckable. A deeper layer without
    // EscapeEvent is passed over, and one press reaches a single layer at most.
    ZpLayer* best = nullptr;
    for (const auto& [k, obj] : m_Dic) {
        auto* layer = dynamic_cast<ZpLayer*>(obj.Get());
        if (!layer || !layer->GetNode()->ActiveInHierarchy() || !layer->EscapeEvent) continue;
        if (!best || layer->Depth > best->Depth) best = layer;
    }
    if (best) best->OnEscapeEvent();
}

void GameManager::OnApplicationFocus(bool focus) {
    // The clock reads real time, so a loop that kept running out of focus counts the gap once.
    m_EventOfApplicationFocus.Invoke(focus);
}
