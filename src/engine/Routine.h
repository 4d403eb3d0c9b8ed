#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

// Resumable routines as C++20 coroutines. A function returning Routine may co_await
// NextFrame{}, WaitForSeconds{s} (game time), WaitUntil{pred}, or another Routine (which runs
// at once and resumes the caller when it ends). Start one with Component::StartRoutine.
using RoutineId = uint64_t;

class Routine {
public:
    struct promise_type {
        // What the routine waits for; empty means ready on the next step.
        std::function<bool()> m_Ready;
        // Game time a WaitForSeconds ends at; 0 while the routine is asked every frame.
        double m_dWakeAt = 0;
        std::coroutine_handle<promise_type> m_Child;
        bool m_bFailed = false;
        ~promise_type() {
            if (m_Child) m_Child.destroy();
        }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }

    bool IsDone() const { return !m_Handle || m_Handle.done(); }
    Handle Release() { return std::exchange(m_Handle, {}); }

    // Advances the routine if what it waits for has happened; returns true once it has ended.
    static bool Step(Handle h);
    // First run, up to the first wait.
    static void Begin(Handle h);
    // Game time at which the routine can next move on; 0 when it must be asked every frame.
    static double WakeAt(Handle h);

    // Awaiting a routine inside another one.
    bool await_ready() const noexcept { return IsDone(); }
    bool await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle m_Handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().m_Ready = nullptr;
        h.promise().m_dWakeAt = 0;
    }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h) {
        h.promise().m_Ready = predicate;
        h.promise().m_dWakeAt = 0;
    }
    void await_resume() const noexcept {}
};
