#include "platform/PlatformPump.h"

#include "engine/Log.h"
#include "engine/Node.h"

namespace {
Ref<PlatformPump> s_Pump;
}

PlatformPump* PlatformPump::Get() {
    if (PlatformPump* live = s_Pump.Get(); live && !live->IsDestroyed()) return live;
    Node* node = Node::Create(std::string(StaticTypeName()));
    node->m_bDontDestroyOnLoad = true;
    PlatformPump* made = node->AddComponent<PlatformPump>();
    s_Pump = Ref<PlatformPump>(made);
    return made;
}

void PlatformPump::Post(std::function<void()> fn) { Get()->m_ListOfPost.push_back(std::move(fn)); }

void PlatformPump::Send(HttpRequest::Options options, HttpDone done) {
    // These calls are few and far between; an idle connection kept open would only hold a
    // socket on both ends.
    options.headers.push_back({"Connection", "close"});
    auto request = HttpRequest::Start(std::move(options));
    Get()->m_ListOfTransfer.push_back({std::move(request), std::move(done)});
}

size_t PlatformPump::PendingCount() {
    PlatformPump* live = s_Pump.Get();
    if (!live || live->IsDestroyed()) return 0;
    return live->m_ListOfPost.size() + live->m_ListOfTransfer.size();
}

void PlatformPump::Update(float) {
    // Calls posted while these run wait for the next frame.
    auto posts = std::move(m_ListOfPost);
    m_ListOfPost.clear();
    for (auto& fn : posts)
        if (fn) fn();

    auto transfers = std::move(m_ListOfTransfer);
    m_ListOfTransfer.clear();
    std::vector<Transfer> running;
    for (auto& t : transfers) {
        if (!t.request->IsDone() && t.request->Error().empty()) {
            running.push_back(std::move(t));
            continue;
        }
        if (t.done) t.done(*t.request);
    }
    // Transfers started by the callbacks above were appended to m_ListOfTransfer.
    for (auto& t : m_ListOfTransfer) running.push_back(std::move(t));
    m_ListOfTransfer = std::move(running);
}
