#pragma once
#include "engine/Component.h"
#include "engine/HttpRequest.h"

#include <functional>
#include <memory>
#include <vector>

// Drives the stand-in services from the frame loop: deferred calls run on the next frame and
// HTTP transfers are polled once per frame, all on the main thread. The pump is a component of
// its own node, made on first use; work still pending when the scene is reset is dropped
// without calling back.
class PlatformPump : public Component {
    NM_TYPE(PlatformPump)
public:
    using HttpDone = std::function<void(HttpRequest&)>;

    // Runs `fn` during the next frame, never inside this call.
    static void Post(std::function<void()> fn);
    // Starts the transfer and calls `done` in the frame it ends (success or error).
    static void Send(HttpRequest::Options options, HttpDone done);
    // Pending calls and transfers (tests).
    static size_t PendingCount();

    void Update(float dt) override;

private:
    static PlatformPump* Get();
    struct Transfer {
        std::unique_ptr<HttpRequest> request;
        HttpDone done;
    };
    std::vector<std::function<void()>> m_ListOfPost;
    std::vector<Transfer> m_ListOfTransfer;
};
