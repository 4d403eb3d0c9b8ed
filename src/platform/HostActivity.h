#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// One argument of a host method, boxed as the host expects it.
using HostValue = std::variant<int32_t, int64_t, std::string>;

// The host application that embeds the game (the phone's activity): methods called by name,
// answers sent back later as messages to a named game object.
class HostActivity {
public:
    using Receiver = std::function<void(const std::string& objectName, const std::string& method, const std::string& message)>;
    virtual ~HostActivity() = default;

    // False when the host has no such method or the call failed.
    virtual bool Call(const std::string& method, const std::vector<HostValue>& args) = 0;
    // The package manager has a launch intent for this application id.
    virtual bool HasLaunchIntent(const std::string& packageId) = 0;
    // Where answers go; they are delivered on the main thread.
    void SetReceiver(Receiver receiver) { m_Receiver = std::move(receiver); }

protected:
    void Send(const std::string& objectName, const std::string& method, const std::string& message) {
        if (m_Receiver) m_Receiver(objectName, method, message);
    }

private:
    Receiver m_Receiver;
};
