/*
 * Turns packets into HTTP transfers that advance as routines, one step per frame. Each Execute
 * builds its request options from the packet's path, form and headers and passes them to Transfer,
 * which polls until the request ends. The packet's result callback then gets either the body or an
 * error, and the completion callback runs last. The running transfer keeps a pointer to its
 * packet, so the packet must outlive it; DisposePacket only empties the callbacks.
 */
#include "core/UtilManager.h"
#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "net/DownloadFilePacket.h"
#include "net/DownloadTextPacket.h"
#include "net/WWWGetPacket.h"

#include <utility>

namespace {
// One step per frame until the transfer completes or fails; the body is handed over only on
// completion, never a partial one.
template <class OnDone, class OnFail>
Routine Transfer(DownloadBasedPacket* packet, HttpRequest::Options options, OnDone onDone, OnFail onFail, std::function<void()> completion) {
    auto request = HttpRequest::Start(std::move(options));
    for (;;) {
        if (request->IsDone()) {
            packet->InvokeProgress(request->Progress());
            onDone(*request);
            break;
        }
        // Not done and no error means still running: report progress and look again next frame.
        if (request->Error().empty()) {
            packet->InvokeProgress(request->Progress());
            co_await NextFrame{};
            continue;
        }
        onFail(request->Error());
        break;
    }
    // The request is released before the completion runs, so whatever that starts does not overlap
    // with this transfer.
    request.reset();
    // Runs after success and failure alike, and after the result callback.
    if (completion) completion();
}

// A transfer whose answer is text, handed to `result` (a packet's own callback) with the error or
// the body.
template <class Callback>
Routine TransferText(DownloadBasedPacket* packet, HttpRequest::Options options, Callback* result, std::function<void()> completion) {
    // Takes the callback by pointer and reads it only when the transfer ends, so one cleared by
    // DisposePacket in the meantime is skipped.
    return Transfer(
        packet, std::move(options),
        [result](HttpRequest& r) {
            if (*result) (*result)("", r.Text());
        },
        [result](const std::string& e) {
            if (*result) (*result)(e, "");
        },
        std::move(completion));
}
}  // namespace

std::string DownloadTextPacket::EncodeForm() const {
    std::string out;
    // Fields a = 1 and b = 2 give "a=1&b=2"; an empty form gives an empty body.
    for (const auto& [k, v] : m_Form) {
        if (!out.empty()) out += '&';
        out += UtilManager::EscapeURL(k) + "=" + UtilManager::EscapeURL(v);
    }
    return out;
}

Routine DownloadTextPacket::Execute(std::function<void()> _callback) {
    // The hook is emptied before it runs, so it runs at most once. It comes before the path, form
    // and headers are read, so its changes to them still go out.
    if (auto before = std::exchange(m_BeforeSend, nullptr)) before(*this);
    HttpRequest::Options o;
    o.method = "POST";
    o.url = m_sPath;
    o.body = EncodeForm();
    o.contentType = "application/x-www-form-urlencoded";
    o.headers = m_ListOfHeader;
    return TransferText(this, std::move(o), &m_ResultCallback, std::move(_callback));
}

void DownloadTextPacket::DisposePacket() {
    DownloadBasedPacket::DisposePacket();
    m_BeforeSend = nullptr;
    m_ResultCallback = nullptr;
}

Routine DownloadFilePacket::Execute(std::function<void()> _callback) {
    HttpRequest::Options o;
    o.url = m_sPath;
    return Transfer(
        this, std::move(o),
        [this](HttpRequest& r) {
            if (m_ResultCallback) m_ResultCallback("", r.Bytes());
        },
        [this](const std::string& e) {
            if (m_ResultCallback) m_ResultCallback(e, {});
        },
        std::move(_callback));
}

void DownloadFilePacket::DisposePacket() {
    DownloadBasedPacket::DisposePacket();
    m_ResultCallback = nullptr;
}

void WWWGetPacket::AddHeader(std::string _key, std::string _value) {
    // emplace keeps the first value when a key is repeated; the second is dropped with a warning.
    if (!m_DicOfHeader.emplace(std::move(_key), std::move(_value)).second) Log::Warning("WWWGetPacket::AddHeader", "header given twice");
}

Routine WWWGetPacket::Execute(std::function<void()> _callback) {
    HttpRequest::Options o;
    o.url = m_sPath;
    for (const auto& kv : m_DicOfHeader) o.headers.push_back(kv);
    return TransferText(this, std::move(o), &m_ResultCallback, std::move(_callback));
}

void WWWGetPacket::DisposePacket() {
    DownloadBasedPacket::DisposePacket();
    m_ResultCallback = nullptr;
}
