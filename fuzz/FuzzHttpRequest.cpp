// The server's request reading on any bytes a client can send on one connection: Beast's parser
// with our limits, the framing and Host rules, the target's decoding, the routes and the handlers'
// view of the request. Whatever comes in, what goes out is a sequence of HTTP answers, and no
// handler sees more than the limits let through.
#include "HttpServer.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

constexpr size_t kMAX_HEADER = 2048;
constexpr size_t kMAX_BODY = 4096;

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckRequest(const HttpServer::Request& req) {
    Check(req.body.size() <= kMAX_BODY);
    Check(!req.path.empty() || req.matches.empty());
    Check(req.matches.empty() || req.matches[0] == req.path);
}

HttpServer& Server() {
    static HttpServer* server = [] {
        HttpLimits limits;
        limits.maxHeaderBytes = kMAX_HEADER;
        limits.maxBodyBytes = kMAX_BODY;
        auto* s = new HttpServer(limits, 1);
        using Request = HttpServer::Request;
        using Response = HttpServer::Response;
        // Shaped like the game server's: form posts, a pattern with groups, a file answer, a failure.
        s->Post("/game/reqUpdateUserData", [](const Request& req, Response& res) {
            CheckRequest(req);
            HttpServer::Params form;
            HttpServer::ParseForm(req.body, form);
            res.SetContent(std::to_string(form.size()), "application/json");
        });
        s->Get(R"(/content/AOS/([^/]+)/(.+))", [](const Request& req, Response& res) {
            CheckRequest(req);
            Check(req.matches.size() == 3);
            if (req.HasHeader("Range")) res.status = 206;
            res.SetHeader("Accept-Ranges", "bytes");
            res.filePart = Response::FilePart{"/nonexistent", 0, req.matches[2].size()};
        });
        s->Get("/auth/me", [](const Request& req, Response& res) {
            CheckRequest(req);
            res.SetContent(req.Header("Authorization"), "text/plain");
        });
        s->Post("/fail", [](const Request& req, Response&) {
            CheckRequest(req);
            throw std::runtime_error("handler failed");
        });
        s->Get(R"(/(.*))", [](const Request& req, Response& res) {
            CheckRequest(req);
            res.SetContent(req.body, "text/plain");
            if (req.params.count("close")) res.close = true;
        });
        s->SetExceptionHandler([](const Request&, Response& res, const std::string& what) {
            res.SetContent(what, "text/plain");
        });
        return s;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string out = Server().Replay(bytes);
    Check(out.empty() || out.rfind("HTTP/1.", 0) == 0);
    return 0;
}
