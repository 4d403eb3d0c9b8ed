/*
 * Offers helpers that mostly compute from their arguments or pass a request to the engine. What
 * lasts between calls is the vibration switch and two static callbacks that read content text:
 * LoadBundleText asks the override first, then the loader, and ParseToBundleData builds its rows
 * from the result. The mail path runs from SendToMail through BuildMailURL, which escapes subject
 * and body, to Application::OpenURL.
 */
#include "core/UtilManager.h"

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/ui/Camera.h"

#ifdef __EMSCRIPTEN__
#include "core/EncryptManager.h"
#else
#include <openssl/evp.h>
#endif

namespace {
// A function-local static is built on first use, so a loader can be installed even during static
// initialisation.
UtilManager::BundleTextLoader& Loader() {
    static UtilManager::BundleTextLoader loader;
    return loader;
}
UtilManager::BundleTextLoader& Override() {
    static UtilManager::BundleTextLoader loader;
    return loader;
}
}  // namespace

Node* UtilManager::FindObject(std::string_view tag) const { return Engine::Get().FindWithTag(tag); }

Node* UtilManager::GetTouchObject(const Camera* camera) const {
    if (!camera) return nullptr;
    return camera->RaycastNode(Engine::Get().Input().pointerPosition);
}

Vector2 UtilManager::InputPosToUIPos(Vector2 p) const {
    const GameManager* gm = GameManager::Instance();
    Vector2 r = gm->Ratio, d = gm->DeviceScreenSize, g = gm->GameScreenSize;
    // A zero screen size would divide by zero below, so the result is (0, 0).
    if (d.x == 0 || d.y == 0) return {};
    // Scales pixels to game units, then moves the origin to the centre: with Ratio 1, a 1920x1080
    // device and a 1280x720 game, (1920, 1080) gives (640, 360) and (960, 540) gives (0, 0).
    return {r.x * (p.x / d.x * g.x) - r.x * (g.x * 0.5f), r.y * (p.y / d.y * g.y) - r.y * (g.y * 0.5f)};
}

bool UtilManager::IsValidTime(int64_t stdt, int64_t checkTime, int64_t eddt) const {
    // Only a positive difference rejects, so both bounds are inclusive: start 1000 and check 500
    // give 0.5 and fail, while equal stamps give 0 and pass.
    if (stdt != 0 && GetDifferentSec(stdt, checkTime) > 0) return false;
    if (eddt != 0 && GetDifferentSec(checkTime, eddt) > 0) return false;
    return true;
}

// Stamps are true UTC instants, so their difference is taken directly: subtracting local
// wall-clock readings would be off by an hour across a daylight-saving change.
double UtilManager::GetDifferentSec(int64_t a, int64_t b) const {
    if (a == 0 || b == 0) return 0;
    return static_cast<double>(a - b) / 1000.0;
}

double UtilManager::GetRemainTime(int64_t now, int64_t eddt, double addSec) const {
    // Unlike in GetDifferentSec, a 0 stamp is not special here: now 1000, eddt 4000 and addSec 2
    // give 5.
    return static_cast<double>(eddt - now) / 1000.0 + addSec;
}

// The upper bound 101 is exclusive, so a rate of 0 never passes and 100 always does.
bool UtilManager::CheckRate(int rate) const { return Random::Range(1, 101) <= rate; }

void UtilManager::Vibrator(int64_t ms) const {
    // ms only decides whether to vibrate; the length is not passed on.
    if (ms > 0 && m_bVibrate) Application::GetDevice().Vibrate();
}

std::string UtilManager::BuildMailURL(const std::string& emailAddress, const std::string& subject, const std::string& body,
                                      const std::string& uuid, const std::string& loginType, int bundleVer) const {
    const std::string rule(37, '=');
    Device& device = Application::GetDevice();
    std::string text;
    text += rule + "\n";
    text += "ID : " + uuid + "\n";
    text += "DEVICE MODEL : " + device.Model() + "\n";
    text += "VERSION : " + std::string(Application::Version()) + "\n";
    text += "BUNDLE VERSION : " + std::to_string(bundleVer) + "\n";
    text += "PLATFORM : " + device.PlatformName() + "\n";
    text += "LOGIN : " + loginType + "\n";
    text += rule + "\n";
    text += body;
    return "mailto:" + emailAddress + "?subject=" + EscapeURL(subject) + "&body=" + EscapeURL(text);
}

void UtilManager::SendToMail(const std::string& emailAddress, const std::string& subject, const std::string& body,
                             const std::string& uuid, const std::string& loginType, int bundleVer) const {
    Application::OpenURL(BuildMailURL(emailAddress, subject, body, uuid, loginType, bundleVer));
}

std::string UtilManager::EscapeURL(std::string_view url) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up stay positive when they index the hex digits.
    for (unsigned char c : url) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                     c == '.' || c == '*' || c == '!' || c == '(' || c == ')';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // form escaping gives "+", which the mail link reads as a plus
        } else {
            out += '%';
            // High half of the byte, then the low half: a newline, 0x0A, becomes "%0A", and each
            // byte of a UTF-8 sequence is escaped separately.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void UtilManager::KillApp() const { Application::Quit(); }

std::string UtilManager::GetNewGuid() const {
    auto bytes = Random::Bytes(16);
#ifdef __EMSCRIPTEN__
    std::string text = EncryptManager::Instance()->EncryptBase64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
#else
    unsigned char out[32] = {};
    // 16 bytes encode to 24 characters plus a terminating zero, which fits the buffer; n leaves
    // the zero out.
    int n = EVP_EncodeBlock(out, bytes.data(), static_cast<int>(bytes.size()));
    std::string text(reinterpret_cast<char*>(out), static_cast<size_t>(n));
#endif
    // Dropping slashes makes the length vary, up to 24 characters.
    std::erase(text, '/');
    return text;
}

Animation::State* UtilManager::GetAnimationState(Animation* animation, int findIndex) const {
    // The sign is tested before the cast to size_t, where a negative index would turn into a huge
    // one.
    if (!animation || findIndex <= 0 || static_cast<size_t>(findIndex) > animation->states.size()) return nullptr;
    return &animation->states[static_cast<size_t>(findIndex - 1)];
}

std::optional<std::string> UtilManager::LoadBundleText(kBUNDLE bundle, const std::string& pathWithExtension) const {
    if (Override())
        if (auto text = Override()(bundle, pathWithExtension)) return text;
    if (!Loader()) return std::nullopt;
    return Loader()(bundle, pathWithExtension);
}

void UtilManager::SetBundleTextLoader(BundleTextLoader loader) { Loader() = std::move(loader); }
void UtilManager::SetBundleTextOverride(BundleTextLoader loader) { Override() = std::move(loader); }
