#pragma once
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/meta/Math.h"

#include <functional>
#include <memory>
#include <vector>

class Component;
class Node;

// Draws a frame after the game has updated; the SDL renderer or nothing.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    // False when the frame would show exactly what the last one shows: nothing is drawn.
    virtual bool Render() = 0;
    // The next frame is drawn even if unchanged (the window's pixels were lost).
    virtual void Invalidate() {}
};

// The frame loop and scene. One per process (the game has one main thread).
// Tick(dt): platform input (and the UI pointer events it makes) -> Update of every enabled
// component in creation order -> one step of every running routine -> deferred destroys ->
// render.
class Engine {
public:
    static Engine& Get();

    void Tick(float dt);
    uint64_t FrameCount() const { return m_nFrame; }
    float DeltaTime() const { return m_fDeltaTime; }
    // Game time: the sum of frame times.
    double Time() const { return m_dTime; }
    // Real time since start-up, in seconds. Headless runs use a manual clock that advances with
    // the frames and with AdvanceRealTime (time spent in the background, say).
    double RealTime() const;
    void UseManualClock(bool manual);
    void AdvanceRealTime(double seconds) { m_dManualReal += seconds; }
    int TargetFrameRate = 60;
    bool NeverSleep = false;

    const InputFrame& Input() const { return m_Input; }
    InputFrame& MutableInput() { return m_Input; }
    void SetInputSource(InputSource* source) { m_InputSource = source; }
    void SetRenderer(FrameRenderer* renderer) { m_Renderer = renderer; }
    // Whether the last Tick drew anything: an idle frame changes no pixel.
    bool LastFrameDrawn() const { return m_bFrameDrawn; }
    void InvalidateFrame() {
        if (m_Renderer) m_Renderer->Invalidate();
    }

    // Device screen in pixels; portrait when height >= width.
    Vector2 ScreenSize() const { return m_vScreen; }
    void SetScreenSize(Vector2 pixels) { m_vScreen = pixels; }
    bool IsPortrait() const { return m_vScreen.y >= m_vScreen.x; }
    // World extent that the screen shows, in UI units (design size stretched by the layout
    // ratio); the camera and the renderer map pixels through it.
    Vector2 ViewSize() const { return m_vView; }
    void SetViewSize(Vector2 units) { m_vView = units; }
    Vector2 ScreenToWorld(Vector2 devicePixels) const;
    Vector2 WorldToScreen(Vector2 world) const;  // device pixels, y up

    // Focus change: every component's OnApplicationFocus, in creation order.
    void SetApplicationFocus(bool focus);
    bool HasFocus() const { return m_bFocus; }
    bool IsPlaying() const { return true; }

    const std::vector<std::unique_ptr<Node>>& Roots() const { return m_Roots; }
    Node* FindWithTag(std::string_view tag) const;
    Node* FindRoot(std::string_view name) const;

    // Deferred: the object goes at the end of this frame (Refs read null from then on).
    void Destroy(Object* object);
    // Immediate: the object goes now. A node takes its subtree and components along.
    void DestroyImmediate(Object* object);

    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component* owner);
    size_t RoutineCount() const { return m_Routines.size(); }
    // Game seconds until a running routine's timer ends: 0 when one is asked every frame,
    // infinity when none runs. The window loop sleeps that long when nothing moves.
    double SecondsToNextRoutine() const;

    // Destroys every node, routine and pending destroy: a fresh scene (tests, sign-out).
    void Reset();
    bool QuitRequested() const { return m_bQuit; }
    void RequestQuit() { m_bQuit = true; }

private:
    friend class Node;
    Engine();
    void RegisterComponent(Component* c);
    void AdoptRoot(std::unique_ptr<Node> node);
    std::unique_ptr<Node> ReleaseRoot(Node* node);
    void DestroyNow(Object* object);
    void StepRoutines();
    void FlushDestroys();

    struct RoutineEntry {
        RoutineId id;
        Ref<Component> owner;
        Routine::Handle handle;
        bool stopped = false;
    };

    std::vector<std::unique_ptr<Node>> m_Roots;
    std::vector<Ref<Component>> m_Components;
    std::vector<Ref<Object>> m_DestroyQueue;
    std::vector<RoutineEntry> m_Routines;
    RoutineId m_nNextRoutine = 0;
    bool m_bSteppingRoutines = false;
    InputFrame m_Input;
    InputSource* m_InputSource = nullptr;
    FrameRenderer* m_Renderer = nullptr;
    Vector2 m_vScreen{720, 1280};
    Vector2 m_vView{720, 1280};
    uint64_t m_nFrame = 0;
    float m_fDeltaTime = 0;
    double m_dTime = 0;
    bool m_bManualClock = true;
    double m_dManualReal = 0;
    double m_dRealStart = 0;
    bool m_bFocus = true;
    bool m_bQuit = false;
    bool m_bFrameDrawn = false;
};
