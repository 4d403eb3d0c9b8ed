#pragma once
#include "HttpServer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The web client's files (index.html, nightmark.js/.wasm/.data) served from one folder, so the
// page, the content and the endpoints share one origin. Answers are revalidated on each visit
// (the file names carry no version), compressed with gzip when the client takes it and it helps.
class WebRoot {
public:
    explicit WebRoot(std::filesystem::path root);

    // Answers a GET for `path` ("/" is index.html). False when no file of this folder is named.
    bool Serve(const HttpServer::Request& req, HttpServer::Response& res);
    static std::string ContentType(const std::filesystem::path& file);

private:
    struct Packed {
        std::filesystem::file_time_type mtime;
        uint64_t size = 0;
        std::shared_ptr<const std::string> gzip;  // null: not worth compressing
    };
    std::shared_ptr<const std::string> Gzipped(const std::filesystem::path& file, std::filesystem::file_time_type mtime, uint64_t size);

    std::filesystem::path m_Root;
    std::mutex m_Mutex;
    std::map<std::filesystem::path, Packed> m_Packed;
};
