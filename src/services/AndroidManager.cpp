/*
 * Calls methods of the host activity by name and routes its answers back to the waiting callbacks.
 * CallMethod stores the callback in the slot for its answer type, Invoke makes the call, and the
 * receiver set in Initialization passes the answer to ReceiveBooleanCallback or
 * ReceiveStringCallback. The host pointer is not owned and is used only while it is still the
 * installed host. Each slot is emptied before its callback runs.
 */
#include "services/AndroidManager.h"

#include "engine/Log.h"
#include "platform/PlatformServices.h"

void AndroidManager::Initialization() {
    m_JavaObject = PlatformServices::Host();
    if (!m_JavaObject) return;
    // Answers arrive as messages; the handle reads null once this bridge is gone.
    m_JavaObject->SetReceiver([self = Ref<AndroidManager>(this)](const std::string& object, const std::string& method,
                                                                 const std::string& message) {
        AndroidManager* bridge = self.Get();
        // Only the two answer methods addressed to this class are handled here. Other messages,
        // and those arriving once the bridge is gone, go on to OnHostMessage.
        if (object == StaticTypeName() && bridge && !bridge->IsDestroyed()) {
            if (method == "ReceiveBooleanCallback") return bridge->ReceiveBooleanCallback(message);
            if (method == "ReceiveStringCallback") return bridge->ReceiveStringCallback(message);
        }
        OnHostMessage.Invoke(object, method, message);
    });
}

void AndroidManager::DisposeObject() {
    ZpObject::DisposeObject();
    // The receiver is removed only from a host that is still installed; a replaced one may no
    // longer exist. The pending callbacks are then dropped without being called.
    if (m_JavaObject && m_JavaObject == PlatformServices::Host()) m_JavaObject->SetReceiver(nullptr);
    m_JavaObject = nullptr;
    m_ResultBoolean = nullptr;
    m_ResultString = nullptr;
}

// Returns false both when there is no usable host and when the host reports failure, so callers
// treat the two alike.
bool AndroidManager::Invoke(const std::string& methodName, const std::vector<HostValue>& args) {
    // The activity taken at initialisation, while it is still the installed host.
    if (!m_JavaObject || m_JavaObject != PlatformServices::Host()) return false;
    return m_JavaObject->Call(methodName, args);
}

void AndroidManager::CallMethod(const std::string& methodName, const std::vector<HostValue>& args) {
    if (!Invoke(methodName, args)) Log::Warning("AndroidManager::CallMethod", "the host call " + methodName + " failed");
}

void AndroidManager::CallMethod(const std::string& methodName, std::function<void(bool)> callback) {
    // Stored before the call, because the host may answer while Invoke is still running.
    m_ResultBoolean = std::move(callback);
    if (Invoke(methodName, {})) return;
    Log::Warning("AndroidManager::CallMethod", "the host call " + methodName + " failed");
    // exchange empties the slot first, so the callback can start a new request without having it
    // overwritten. If the host already answered during the call, the slot is empty and nothing is
    // called twice.
    if (auto cb = std::exchange(m_ResultBoolean, nullptr)) cb(false);
}

// As above, with one argument passed to the host method.
void AndroidManager::CallMethod(const std::string& methodName, const HostValue& obj, std::function<void(bool)> callback) {
    m_ResultBoolean = std::move(callback);
    if (Invoke(methodName, {obj})) return;
    Log::Warning("AndroidManager::CallMethod", "the host call " + methodName + " failed");
    if (auto cb = std::exchange(m_ResultBoolean, nullptr)) cb(false);
}

// Text answers use their own slot, so a yes/no request and a text request can wait at the same
// time.
void AndroidManager::CallMethod(const std::string& methodName, std::function<void(const std::string&)> callback) {
    m_ResultString = std::move(callback);
    if (Invoke(methodName, {})) return;
    Log::Warning("AndroidManager::CallMethod", "the host call " + methodName + " failed");
    if (auto cb = std::exchange(m_ResultString, nullptr)) cb("");
}

void AndroidManager::CallMethod(const std::string& methodName, const HostValue& obj, std::function<void(const std::string&)> callback) {
    m_ResultString = std::move(callback);
    if (Invoke(methodName, {obj})) return;
    Log::Warning("AndroidManager::CallMethod", "the host call " + methodName + " failed");
    // The caller sees an empty text on failure and cannot tell it from an empty answer.
    if (auto cb = std::exchange(m_ResultString, nullptr)) cb("");
}

// Only the exact text "true" counts as true; "True" or "1" gives false. An answer with no pending
// callback is ignored.
void AndroidManager::ReceiveBooleanCallback(const std::string& result) {
    if (auto cb = std::exchange(m_ResultBoolean, nullptr)) cb(result == "true");
}

void AndroidManager::ReceiveStringCallback(const std::string& result) {
    if (auto cb = std::exchange(m_ResultString, nullptr)) cb(result);
}

// The argument order (uid, title, content, delay) is part of the call to the host and must match
// its method. A failure is only logged.
void AndroidManager::RegistLocalPush(int32_t uid, const std::string& title, const std::string& content, int64_t addSec) {
    if (!Invoke("RegistLocalPush", {HostValue(uid), HostValue(title), HostValue(content), HostValue(addSec)}))
        Log::Warning("AndroidManager::RegistLocalPush", "reminder " + std::to_string(uid) + " was not registered");
}

// Uses the same uid the reminder was registered with.
void AndroidManager::UnregistLocalPush(int32_t uid) {
    if (!Invoke("UnregistLocalPush", {HostValue(uid)}))
        Log::Warning("AndroidManager::UnregistLocalPush", "reminder " + std::to_string(uid) + " was not cancelled");
}

// Asks whether the host has a launch intent for the bundle id, so an application without one
// counts as not installed.
bool AndroidManager::IsInstalled(const std::string& bundleID) {
    if (!m_JavaObject || m_JavaObject != PlatformServices::Host()) {
        Log::WarningOnce("AndroidManager:noactivity", "AndroidManager::IsInstalled", "no host activity; nothing counts as installed");
        return false;
    }
    return m_JavaObject->HasLaunchIntent(bundleID);
}
