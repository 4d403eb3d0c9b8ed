/*
 * Runs requests on one shared libcurl multi handle: a request joins it in Start and moves on when
 * a question such as IsDone calls Pump. The first request asked in a frame drives the transfers of
 * the others too, with body bytes coming in through Write and results going out through Finish;
 * those asked later in that frame just check their own limits. The map of running transfers holds
 * plain pointers, so a request has to leave it before it is destroyed.
 */
#include "engine/HttpRequest.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <curl/curl.h>

#include <cstdio>
#include <map>

namespace {
// performedFrame starts at a value no real frame count reaches, so the first question is not taken
// for a repeat. The map leads from the easy handle in a curl message back to its request.
struct Multi {
    CURLM* handle = nullptr;
    std::map<CURL*, HttpRequest*> running;
    uint64_t performedFrame = ~0ull;
    Multi() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        handle = curl_multi_init();
    }
};
Multi& M() {
    static Multi m;
    return m;
}
}  // namespace

struct HttpRequest::Impl {
    // Curl takes a return other than `bytes` as a failed write and ends the transfer, which is how
    // a full body or a refusing receiver stops it. The status is asked of curl here because
    // m_nStatus is not filled until Finish.
    static size_t Write(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<HttpRequest*>(user);
        size_t bytes = size * n;
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(self->m_Easy), CURLINFO_RESPONSE_CODE, &status);
        return self->Receive(std::string_view(data, bytes), status) ? bytes : 0;
    }
};

std::unique_ptr<HttpRequest> HttpRequest::Start(Options options) {
    if (auto standIn = StartStandIn(options)) return standIn;
    std::unique_ptr<HttpRequest> r(new HttpRequest());
    r->m_Options = std::move(options);
    CURL* easy = curl_easy_init();
    r->m_Easy = easy;
    if (!easy) {
        r->m_sError = "cannot start a transfer";
        r->m_bDone = true;
        return r;
    }
    const Options& o = r->m_Options;
    curl_easy_setopt(easy, CURLOPT_URL, o.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, o.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (o.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Curl does not copy POSTFIELDS, so the pointer aims at the body in m_Options, which lives
        // as long as the request. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(o.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, o.body.c_str());
    }
    curl_slist* headers = nullptr;
    if (!o.contentType.empty()) headers = curl_slist_append(headers, ("Content-Type: " + o.contentType).c_str());
    for (const auto& [k, v] : o.headers) {
        // A line break would start another header line and a colon would cut the name short, so
        // such pairs are left out without an error.
        if (k.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos) continue;
        headers = curl_slist_append(headers, (k + ": " + v).c_str());
    }
    r->m_Headers = headers;
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (o.onData) {
        // Streamed bodies are large: fewer, larger reads.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024);
        if (o.resumeFrom > 0) curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(o.resumeFrom));
    }
    r->m_dStart = r->m_dLastProgress = Now();
    curl_multi_add_handle(M().handle, easy);
    M().running[easy] = r.get();
    return r;
}

// The request leaves the map first, so that no later message is handed to a destroyed object. The
// header list goes last, since curl reads it for as long as the easy handle may use it.
HttpRequest::~HttpRequest() {
    if (m_Easy) {
        M().running.erase(static_cast<CURL*>(m_Easy));
        curl_multi_remove_handle(M().handle, static_cast<CURL*>(m_Easy));
        curl_easy_cleanup(static_cast<CURL*>(m_Easy));
    }
    if (m_Headers) curl_slist_free_all(static_cast<curl_slist*>(m_Headers));
}


void HttpRequest::Pump() {
    if (m_bDone) return;
    if (m_pStandIn) return PumpStandIn();
    uint64_t frame = Engine::Get().FrameCount();
    // Headless tools without a frame loop pump on every question.
    if (frame == m_nPumpedFrame && frame != 0) return;
    m_nPumpedFrame = frame;
    Multi& m = M();
    if (m.performedFrame != frame || frame == 0) {
        m.performedFrame = frame;
        int still = 0;
        curl_multi_perform(m.handle, &still);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(m.handle, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = m.running.find(msg->easy_handle);
            if (it != m.running.end()) it->second->Finish(msg->data.result);
        }
    }
    // The loop above may have finished this very request; without the return it could run over a
    // limit and finish a second time.
    if (m_bDone) return;
    curl_off_t total = 0;
    curl_easy_getinfo(static_cast<CURL*>(m_Easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (total > 0) m_nExpected = total;
    // No curl result stands behind this code: OverLimit has set m_sLimitError, and Settle prefers
    // that text to the one made from the code.
    if (OverLimit()) Finish(CURLE_OPERATION_TIMEDOUT);
}

void HttpRequest::Finish(int code) {
    m_bDone = true;
    CURL* easy = static_cast<CURL*>(m_Easy);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &m_nStatus);
    curl_off_t total = 0;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (total > 0) m_nExpected = total;
    std::string transportError;
    if (code != CURLE_OK) {
        transportError = curl_easy_strerror(static_cast<CURLcode>(code));
        if (code == CURLE_OPERATION_TIMEDOUT) transportError = "timed out: " + transportError;
    }
    Settle(transportError);
    M().running.erase(easy);
    curl_multi_remove_handle(M().handle, easy);
}
