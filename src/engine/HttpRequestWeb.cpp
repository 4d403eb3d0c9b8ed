// HttpRequest in the browser, on emscripten_fetch. The browser runs the transfer between
// frames and its callbacks only record what happened; the frame loop's questions read that,
// and enforce the connect and stall time-outs the browser itself does not have.
#include "engine/HttpRequest.h"

#include "engine/Log.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
// What the transfer holds on to: the header strings the fetch points at and its clocks.
struct Held {
    // Both times come from HttpRequest::Now, so a replaced clock drives these limits too.
    double started = 0;
    double lastProgress = 0;
    std::vector<std::string> strings;
    std::vector<const char*> headers;
};
}  // namespace

// Fields the browser sets itself and refuses from a page.
static bool BrowserOwned(std::string name) {
    // Header names are the same in any case, so the name is put in lower case before it is
    // compared with the list.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* owned[] = {"connection", "keep-alive", "content-length", "host", "accept-encoding", "te",
                                  "transfer-encoding", "upgrade", "expect", "date", "cookie", "origin", "referer"};
    for (const char* o : owned)
        if (name == o) return true;
    return false;
}

struct HttpRequest::Impl {
    static HttpRequest* Owner(emscripten_fetch_t* f) { return static_cast<HttpRequest*>(f->userData); }

    static void OnProgress(emscripten_fetch_t* f) {
        HttpRequest* self = Owner(f);
        if (!self) return;
        // The offset of this piece plus its length is the count so far: offset 4096 with 1024
        // bytes gives 5120.
        self->m_nReceived = static_cast<int64_t>(f->dataOffset + f->numBytes);
        if (f->totalBytes > 0) self->m_nExpected = static_cast<int64_t>(f->totalBytes);
        static_cast<Held*>(self->m_Headers)->lastProgress = HttpRequest::Now();
    }
    // Serves both onsuccess and onerror; Finish tells the outcomes apart by the status. A null
    // owner means that the request has already let go of the fetch, and the call is ignored.
    static void OnDone(emscripten_fetch_t* f) {
        if (HttpRequest* self = Owner(f)) self->Finish(0);
    }
};


std::unique_ptr<HttpRequest> HttpRequest::Start(Options options) {
    if (auto standIn = StartStandIn(options)) return standIn;
    std::unique_ptr<HttpRequest> r(new HttpRequest());
    r->m_Options = std::move(options);
    const Options& o = r->m_Options;
    auto* held = new Held;
    // In this transport m_Headers owns a Held, not a curl list. It is set before anything else can
    // go wrong, so the destructor frees it on each path.
    r->m_Headers = held;
    held->started = held->lastProgress = Now();
    if (!o.contentType.empty()) held->strings.insert(held->strings.end(), {"Content-Type", o.contentType});
    for (const auto& [k, v] : o.headers) {
        if (k.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos) continue;
        if (BrowserOwned(k)) continue;
        held->strings.insert(held->strings.end(), {k, v});
    }
    // A resume from 500 asks for "bytes=500-", that is from byte 500 to the end.
    if (o.onData && o.resumeFrom > 0)
        held->strings.insert(held->strings.end(), {"Range", "bytes=" + std::to_string(o.resumeFrom) + "-"});
    // The pointers are taken only once the strings are complete: a growing vector moves its
    // strings, and pointers taken earlier would dangle. The fetch expects names and values in
    // turn, closed by a null.
    for (const auto& s : held->strings) held->headers.push_back(s.c_str());
    held->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", o.method == "POST" ? "POST" : "GET");
    // The body is gathered in memory first, so here a receiver gets it in a single call from
    // Finish, and the size cap is tested once the body is complete.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = r.get();
    attr.onsuccess = &Impl::OnDone;
    attr.onerror = &Impl::OnDone;
    attr.onprogress = &Impl::OnProgress;
    attr.requestHeaders = held->headers.data();
    if (o.method == "POST") {
        attr.requestData = o.body.data();
        attr.requestDataSize = o.body.size();
    }
    emscripten_fetch_t* f = emscripten_fetch(&attr, o.url.c_str());
    r->m_Easy = f;
    if (!f) {
        r->m_sError = "cannot start a transfer";
        r->m_bDone = true;
    }
    return r;
}

HttpRequest::~HttpRequest() {
    // Closing a fetch that is still running calls onerror, so the owner is cleared first to keep
    // OnDone away from a request being destroyed. Held goes after the fetch that points at its
    // strings.
    if (auto* f = static_cast<emscripten_fetch_t*>(m_Easy)) {
        f->userData = nullptr;
        emscripten_fetch_close(f);
    }
    delete static_cast<Held*>(m_Headers);
}

void HttpRequest::Pump() {
    if (m_bDone) return;
    if (m_pStandIn) return PumpStandIn();
    if (!m_Easy) return;
    auto* f = static_cast<emscripten_fetch_t*>(m_Easy);
    auto* held = static_cast<Held*>(m_Headers);
    double now = Now();
    // readyState 2: the answer's headers arrived, so the server is connected.
    bool connected = f->readyState >= 2;
    // The two phases have their own limit and starting point. With a connect limit of 10 s, a
    // request started at 100.0 that has no headers yet is ended by the first question after 110.0.
    double limit = connected ? m_Options.stallTimeoutSeconds : m_Options.connectTimeoutSeconds;
    double since = connected ? held->lastProgress : held->started;
    std::string error;
    if (now - since > limit)
        error = connected ? "timed out: no data for " + std::to_string(m_Options.stallTimeoutSeconds) + " s"
                          : "timed out: could not connect within " + std::to_string(m_Options.connectTimeoutSeconds) + " s";
    else if (m_Options.totalTimeoutSeconds > 0 && now - held->started >= m_Options.totalTimeoutSeconds)
        error = "timed out: the transfer took longer than " + std::to_string(static_cast<long>(m_Options.totalTimeoutSeconds)) + " s";
    if (error.empty()) return;
    // The owner is cleared before the close, or the onerror it triggers would run Finish on this
    // request. A null m_Easy then keeps the destructor from closing the fetch again.
    f->userData = nullptr;
    emscripten_fetch_close(f);
    m_Easy = nullptr;
    m_bDone = true;
    m_sError = error;
}

// Ends the request without Receive or Settle, applying their rules to the complete body. The code
// argument is ignored, as the fetch itself holds the status.
void HttpRequest::Finish(int) {
    auto* f = static_cast<emscripten_fetch_t*>(m_Easy);
    m_bDone = true;
    m_nStatus = f->status;
    if (f->totalBytes > 0) m_nExpected = static_cast<int64_t>(f->totalBytes);
    m_nReceived = static_cast<int64_t>(f->numBytes);
    m_bResumed = m_Options.resumeFrom > 0 && m_nStatus == 206;
    const char* data = f->data;
    size_t size = static_cast<size_t>(f->numBytes);
    // Status 0 means that no HTTP answer came at all, so there is no body to hand on.
    if (m_nStatus == 0) {
        m_sError = "could not connect to " + m_Options.url;
    } else if (m_Options.onData && m_nStatus < 400) {
        // A server that ignores the range sends the whole file: the receiver starts it over.
        const bool restart = m_Options.resumeFrom > 0 && m_nStatus == 200;
        if (!m_Options.onData(std::string_view(data ? data : "", size), restart)) m_sError = "the receiver refused the data";
    } else if (size > m_Options.maxBodyBytes) {
        m_sError = "answer larger than " + std::to_string(m_Options.maxBodyBytes) + " bytes";
    } else {
        m_sBody.assign(data ? data : "", size);
    }
    // An earlier error, such as a body over the cap, keeps its text even when the status is an
    // error too.
    if (m_sError.empty() && m_nStatus >= 400) m_sError = "HTTP " + std::to_string(m_nStatus);
    // Everything needed has been copied or handed on by now: the close frees the fetch along with
    // its data.
    f->userData = nullptr;
    emscripten_fetch_close(f);
    m_Easy = nullptr;
}
