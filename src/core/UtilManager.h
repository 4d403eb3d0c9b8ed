#pragma once
#include "core/Constants.h"
#include "core/DateTime.h"
#include "core/SingletonObject.h"
#include "engine/Node.h"
#include "engine/meta/Math.h"
#include "engine/meta/RecordText.h"
#include "engine/ui/Animation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Camera;

// Shared utilities: scene lookups, touch conversion, time arithmetic on millisecond stamps,
// percentage rolls, vibration, the support mail, identifiers and content-table reading.
class UtilManager : public SingletonObject<UtilManager> {
    NM_PLAIN_TYPE(UtilManager)
public:
    bool m_bVibrate = true;

    Node* FindObject(std::string_view tag) const;
    template <class T>
    T* FindObject(kTAG tag) const {
        Node* n = FindObject(EnumName(tag));
        return n ? n->template GetComponent<T>() : nullptr;
    }
    // The node whose collider is hit first under the current pointer position; null if none.
    Node* GetTouchObject(const Camera* camera) const;
    // Device pixels (origin bottom-left) to UI units centred on the screen middle.
    Vector2 InputPosToUIPos(Vector2 inputPos) const;

    // Whether checkTime lies in [stdt, eddt]; a 0 bound is open and a 0 checkTime is inside.
    bool IsValidTime(int64_t stdt, int64_t checkTime, int64_t eddt) const;
    // Seconds from b to a; 0 when either stamp is 0.
    double GetDifferentSec(int64_t a, int64_t b) const;
    // Seconds from now to eddt + addSec; negative once passed.
    double GetRemainTime(int64_t now, int64_t eddt, double addSec) const;
    DateTime ParseToLocalTime(int64_t ms) const { return DateTime::FromEpochMsLocal(ms); }

    // True when a uniform draw from 1 to 100 is at most `rate`.
    bool CheckRate(int rate) const;
    void Vibrator(int64_t ms) const;
    void SetActiveVibrate(bool active) { m_bVibrate = active; }
    // Opens the mail program with the support mail (the address, subject and body are texts).
    void SendToMail(const std::string& emailAddress, const std::string& subject, const std::string& body, const std::string& uuid,
                    const std::string& loginType, int bundleVer) const;
    // The support mail's address, as SendToMail opens it.
    std::string BuildMailURL(const std::string& emailAddress, const std::string& subject, const std::string& body,
                             const std::string& uuid, const std::string& loginType, int bundleVer) const;
    // Form-style escaping of UTF-8, with spaces (and every "+") as "%20".
    static std::string EscapeURL(std::string_view url);
    void KillApp() const;
    // 16 random bytes in standard Base64 with every "/" removed.
    std::string GetNewGuid() const;
    // The findIndex-th clip state (from 1) of an animation; null past the end or for <= 0.
    Animation::State* GetAnimationState(Animation* animation, int findIndex) const;
    static float GetFirstObjectPositionX(float cellWidth, int count) { return -((count - 1) * 0.5f * cellWidth); }
    static float GetFirstObjectPositionY(float cellHeight, int count) { return (count - 1) * 0.5f * cellHeight; }

    // Reads a content table (a JSON array of T) from a loaded content package; empty when the
    // package or the file is missing or malformed.
    template <class T>
    std::vector<T> ParseToBundleData(kBUNDLE bundle, const std::string& path, const std::string& extension) const {
        auto text = LoadBundleText(bundle, path + extension);
        if (!text) return {};
        return RecordListFromText<T>(*text);
    }
    std::optional<std::string> LoadBundleText(kBUNDLE bundle, const std::string& pathWithExtension) const;
    // The resource loader installs how a text asset is read from a package.
    using BundleTextLoader = std::function<std::optional<std::string>(kBUNDLE, const std::string&)>;
    static void SetBundleTextLoader(BundleTextLoader loader);
    // Asked before the packages (a writer's preview of story files on disk); nullopt falls through.
    static void SetBundleTextOverride(BundleTextLoader loader);
};
