#pragma once
#include "core/SingletonGameObject.h"
#include "engine/Event.h"
#include "platform/HostActivity.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The bridge to the host application: host methods by name, with at most one pending answer
// of each kind (a second request replaces the first, whose callback is then never called).
class AndroidManager : public SingletonGameObject<AndroidManager> {
    NM_TYPE(AndroidManager)
public:
    // Obtains the host activity; without one every call fails quietly.
    void Initialization() override;
    void DisposeObject() override;

    void CallMethod(const std::string& methodName) { CallMethod(methodName, std::vector<HostValue>{}); }
    void CallMethod(const std::string& methodName, const std::vector<HostValue>& args);
    // The pending callback gets the host's answer; false / empty text at once when the call fails.
    void CallMethod(const std::string& methodName, std::function<void(bool)> callback);
    void CallMethod(const std::string& methodName, const HostValue& obj, std::function<void(bool)> callback);
    void CallMethod(const std::string& methodName, std::function<void(const std::string&)> callback);
    void CallMethod(const std::string& methodName, const HostValue& obj, std::function<void(const std::string&)> callback);

    // The host's answers.
    void ReceiveBooleanCallback(const std::string& result);
    void ReceiveStringCallback(const std::string& result);

    void RegistLocalPush(int32_t uid, const std::string& title, const std::string& content, int64_t addSec);
    void UnregistLocalPush(int32_t uid);
    bool IsInstalled(const std::string& bundleID);

    bool HasActivity() const { return m_JavaObject != nullptr; }
    // Host messages for other game objects (ZpFacebook's OnPostResult): object, method, text.
    static inline Event<const std::string&, const std::string&, const std::string&> OnHostMessage;

private:
    bool Invoke(const std::string& methodName, const std::vector<HostValue>& args);

    HostActivity* m_JavaObject = nullptr;
    std::function<void(bool)> m_ResultBoolean;
    std::function<void(const std::string&)> m_ResultString;
};
