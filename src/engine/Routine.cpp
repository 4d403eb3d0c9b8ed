/*
 * Drives coroutines by polling: an awaiter records a condition in the promise, and Step resumes
 * the routine once it holds. An awaited routine becomes its parent's m_Child.
 */
#include "engine/Routine.h"

#include "engine/Engine.h"
#include "engine/Log.h"

// Swallowing the exception lets the routine reach its final suspend point, so it counts as ended
// and a waiting parent continues.
void Routine::promise_type::unhandled_exception() {
    m_bFailed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine", std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine", "routine ended by an unknown exception");
    }
}

void Routine::Begin(Handle h) {
    if (h && !h.done()) h.resume();
}

bool Routine::Step(Handle h) {
    if (!h || h.done()) return true;
    auto& p = h.promise();
    if (p.m_Child) {
        if (!Step(p.m_Child)) return false;
        p.m_Child.destroy();
        // Cleared before resuming, since the parent may at once await another routine and set
        // m_Child anew.
        p.m_Child = {};
        h.resume();
        return h.done();
    }
    if (p.m_Ready && !p.m_Ready()) return false;
    p.m_Ready = nullptr;
    h.resume();
    return h.done();
}

// Returning false resumes the parent without suspending, for a child that ended in its first run.
bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    Handle child = Release();
    child.resume();
    if (child.done()) {
        child.destroy();
        return false;
    }
    parent.promise().m_Child = child;
    parent.promise().m_Ready = nullptr;
    parent.promise().m_dWakeAt = 0;
    return true;
}

double Routine::WakeAt(Handle h) {
    while (h && !h.done() && h.promise().m_Child) h = h.promise().m_Child;
    return h && !h.done() ? h.promise().m_dWakeAt : 0;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    double until = Engine::Get().Time() + seconds;
    // The small tolerance absorbs rounding in summed frame times.
    h.promise().m_Ready = [until] { return Engine::Get().Time() >= until - 1e-9; };
    h.promise().m_dWakeAt = until;
}
