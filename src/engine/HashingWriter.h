#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class Md5;

// Takes a download's bytes as they arrive and, on a thread of its own, hashes them, writes
// them to a file and keeps them, so the frame that receives them only copies them (the
// browser build has no threads: there it does the work as the bytes come). The caller
// polls IsDrained after End and then takes the results; nothing here waits on the frame.
class HashingWriter {
public:
    // `file` (open for writing) is the writer's until the results are taken; `have` are bytes
    // already received (a resumed download), hashed and kept but not written again.
    HashingWriter(FILE* file, std::string have, size_t reserveBytes);
    ~HashingWriter();
    HashingWriter(const HashingWriter&) = delete;
    HashingWriter& operator=(const HashingWriter&) = delete;

    void Push(std::string_view bytes);
    // Drops what came so far, and the file's content: the source starts over.
    void Restart();
    void End();
    bool IsDrained();

    // After IsDrained: whether every byte reached the file, the hash, and the bytes.
    bool WriteFailed() const { return m_bWriteFailed; }
    std::string HexDigest();
    std::string TakeBytes() { return std::move(m_sBytes); }
    FILE* File() const { return m_File; }

private:
    void Run();
    struct Chunk;
    void Apply(Chunk& chunk);

    struct Chunk {
        std::string bytes;
        bool restart = false;
    };
    FILE* m_File;
    std::unique_ptr<Md5> m_Md5;
    std::string m_sBytes;
    bool m_bWriteFailed = false;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Chunk> m_Queue;
    bool m_bEnded = false, m_bStop = false, m_bDrained = false;
    std::thread m_Thread;
};
