#pragma once
#include "core/ZpLayer.h"
#include "engine/Event.h"

#include <functional>
#include <string>
#include <vector>

// The busy overlay: shown while the request queue, the authentication service or an ad
// network works. It blocks touches at once (full-screen collider) but shows its spinner only
// after kDELAY_TIME, so short waits do not flash. It never counts as the top layer and
// swallows the back key.
class UINetworkProgress : public ZpLayer {
    NM_TYPE(UINetworkProgress)
public:
    NM_NESTED_ENUM(kNOTIFY, ConnectDownloadProgress, DisconnectDownloadProgress)
    static constexpr float kDELAY_TIME = 0.15f;

    // A service's busy event (true: working). Services above the core register theirs at
    // start-up; the request queue registers under kDOWNLOAD_SOURCE, which Notify connects and
    // disconnects.
    static void AddBusySource(std::string name, std::function<Event<bool>*()> source);
    static void ClearBusySources();
    static constexpr const char* kDOWNLOAD_SOURCE = "DownloadManager";

    void Initialization() override;
    void Show() override;
    void Update(float dt) override;
    void Notify(const EnumValue& value) override;
    void DisposeObject() override;
    void UpdateState(bool connect);
    bool IsSpinnerShown() const;

    Ref<Node> m_Root;
    float m_fShowTime = 0;

private:
    void Subscribe(const std::string& name);
    void Unsubscribe(const std::string& name);
    std::vector<std::pair<std::string, Event<bool>::Id>> m_Subscriptions;
};
