#pragma once
#include "core/Constants.h"
#include "core/SingletonGameObject.h"
#include "core/ZpLayer.h"
#include "engine/Event.h"
#include "engine/meta/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SOUND_EVENT_ON_TOUCH {
    std::optional<kBUNDLE> BUNDLE;
    std::string FILENAME;
    bool USE_BUNDLE = false;
    bool ENABLE = false;
    float VOLUME = 1;
};

struct PARTICLE_EVENT_ON_TOUCH {
    std::string TYPE;  // type name of the pooled component shown
    bool ENABLE = false;
};

// The layer stack and notification bus, the application-wide time counters, the focus event,
// the screen-ratio figures and the touch feedback.
class GameManager : public SingletonGameObject<GameManager> {
    NM_TYPE(GameManager)
public:
    NM_NESTED_ENUM(kNOTIFY, PauseSoundEventOnTouch, PauseParticleEventOnTouch, ResumeSoundEventOnTouch, ResumeParticleEventOnTouch)

    Event<ZpLayer*> OnChangeTopLayer;
    Vector2 Ratio{1, 1};
    Vector2 DeviceScreenSize;
    Vector2 GameScreenSize;

    void Initialization() override;
    void SetDefaultScreenSize(int width, int height);
    void SetUIRootTag(std::string_view tag);
    void SetUIRootTag(kTAG tag) { SetUIRootTag(EnumName(tag)); }
    Transform* GetUIRoot() const { return m_TransUIRoot.Get(); }

    // Creates layer T from its template under `parent` (the UI root when null). A class that
    // is already registered is left as it is.
    template <class T>
    void Push(const std::string& prefabPath, std::function<void()> disposeCallback = nullptr, Transform* parent = nullptr) {
        PushLayer(std::string(T::StaticTypeName()), prefabPath, std::move(disposeCallback), parent, nullptr);
    }
    // Creates layer T under the UI root and hands it to `callback` (not called when T exists).
    template <class T>
    void Push(std::function<void(T*)> callback, const std::string& prefabPath) {
        PushLayer(std::string(T::StaticTypeName()), prefabPath, nullptr, nullptr, [callback](ZpObject* o) {
            if (callback) callback(o->GetNode()->GetComponent<T>());
        });
    }
    template <class T>
    void Pop() { PopLayer(T::StaticTypeName()); }
    // Push by class name, for callers below the screen's folder (the layer is made from the
    // template's root component).
    void PushTypeName(const std::string& typeName, const std::string& prefabPath) {
        PushLayer(typeName, prefabPath, nullptr, nullptr, nullptr);
    }
    bool HasKeyTypeName(std::string_view typeName) const { return Find(typeName) != nullptr; }
    // The registered object of a class the caller cannot name; null when none.
    ZpObject* FindTypeName(std::string_view typeName) const { return Find(typeName); }
    void PopTypeName(std::string_view typeName) { PopLayer(typeName); }

    template <class T, NmEnum E>
    void Notify(E value) {
        if (ZpObject* o = Find(T::StaticTypeName())) o->Notify(EnumValue(value));
    }
    // For senders below the receiver in the folder order, which cannot name its class.
    void NotifyTypeName(std::string_view typeName, const EnumValue& value) {
        if (ZpObject* o = Find(typeName)) o->Notify(value);
    }
    template <NmEnum E>
    void NotifyAll(E value) { NotifyAllValue(EnumValue(value)); }
    void NotifyAllValue(const EnumValue& value);

    template <class T>
    void Init() {
        if (ZpObject* o = Find(T::StaticTypeName())) o->Initialization();
    }
    template <class T>
    void Show() {
        if (ZpObject* o = Find(T::StaticTypeName())) o->Show();
    }
    template <class T>
    void Hide() {
        if (ZpObject* o = Find(T::StaticTypeName())) o->Hide();
    }
    template <class T>
    void RefreshPanel() {
        if (auto* layer = dynamic_cast<ZpLayer*>(Find(T::StaticTypeName()))) layer->RefreshPanel();
    }
    template <class T>
    bool HasKey() const { return Find(T::StaticTypeName()) != nullptr; }
    template <class T>
    T* GetObject() const { return dynamic_cast<T*>(Find(T::StaticTypeName())); }
    template <class T>
    bool TryGetObject(T*& out) const {
        out = GetObject<T>();
        return out != nullptr;
    }
    template <class T>
    bool IsTop() const {
        ZpLayer* top = GetTopLayer();
        return top && top->GetTypeName() == T::StaticTypeName();
    }
    template <class T>
    bool IsActive() const { return IsActiveByType(T::StaticTypeName()); }

    ZpLayer* GetTopLayer() const;
    void CheckTopLayer();
    // Disposes and destroys every registered object, without top-layer checks, then calls back.
    void Clear(std::function<void()> callback);
    // Disposes `obj` and destroys that component at once (not its node).
    void DestroyZpObject(ZpObject* obj);
    void Notify(const EnumValue& value) override;
    void DisposeObject() override;

    void OnSoundEventOnTouch(float volume, std::string fileName, std::optional<kBUNDLE> bundle);
    template <class T>
    void OnParticleEventOnTouch() { OnParticleEventOnTouchType(std::string(T::StaticTypeName())); }
    void OnParticleEventOnTouchType(std::string typeName);
    const SOUND_EVENT_ON_TOUCH* GetSoundEventOnTouch() const { return m_SoundEventOnTouch ? &*m_SoundEventOnTouch : nullptr; }
    const PARTICLE_EVENT_ON_TOUCH* GetParticleEventOnTouch() const { return m_ParticleEventOnTouch ? &*m_ParticleEventOnTouch : nullptr; }
    // Plays the touch sound; set by the sound player when it starts (the layer stack does not
    // depend on it).
    static inline std::function<void(const SOUND_EVENT_ON_TOUCH&)> s_PlayTouchSound;

    Event<bool>::Id AddApplicationFocusEvent(std::function<void(bool)> callback) { return m_EventOfApplicationFocus.Add(std::move(callback)); }
    void RemoveApplicationFocusEvent(Event<bool>::Id id) { m_EventOfApplicationFocus.Remove(id); }

    // Seconds of real time since the last ClearTick (the server clock's last reading), the
    // time spent out of focus included once.
    void ClearTick();
    double GetTick() const;
    void ClearPlayTime() { m_PlayTime = 0; }
    // Seconds played, in focus, since the counter was last cleared or reduced.
    double GetPlayTime() const { return m_PlayTime; }
    // Takes off time already saved, keeping what was played since.
    void ReducePlayTime(double seconds) { m_PlayTime = m_PlayTime > seconds ? m_PlayTime - seconds : 0; }

    // Registry keys in order (tests, diagnostics).
    std::vector<std::string> Keys() const;

    void OnCreate() override { ClearTick(); }
    void Update(float dt) override;
    void OnApplicationFocus(bool focus) override;

private:
    void PushLayer(const std::string& key, const std::string& prefabPath, std::function<void()> disposeCallback, Transform* parent,
                   const std::function<void(ZpObject*)>& created);
    void PopLayer(std::string_view key);
    ZpObject* Find(std::string_view key) const;
    bool IsActiveByType(std::string_view typeName) const;
    void TouchFeedback();
    void BackKey();

    Ref<ZpLayer> m_TopLayer;
    Event<bool> m_EventOfApplicationFocus;
    std::vector<std::pair<std::string, Ref<ZpObject>>> m_Dic;
    Ref<Node> m_TransUIRoot;
    bool m_bCleaning = false;
    double m_dTickStart = 0;
    double m_PlayTime = 0;
    std::optional<SOUND_EVENT_ON_TOUCH> m_SoundEventOnTouch;
    std::optional<PARTICLE_EVENT_ON_TOUCH> m_ParticleEventOnTouch;
};
