/*
 * Passes byte chunks through a queue to one worker thread, which hashes them, keeps them and
 * writes them to the file in arrival order. The mutex guards the queue and the flags; the hash,
 * the bytes and the write result belong to the worker until IsDrained returns true. Browser builds
 * apply each chunk directly in the call.
 */
#include "engine/HashingWriter.h"

#include "engine/Md5.h"

#include <unistd.h>

HashingWriter::HashingWriter(FILE* file, std::string have, size_t reserveBytes)
    : m_File(file), m_Md5(std::make_unique<Md5>()), m_sBytes(std::move(have)) {
    if (reserveBytes > m_sBytes.size()) m_sBytes.reserve(reserveBytes);
#ifdef __EMSCRIPTEN__
    m_Md5->Update(m_sBytes.data(), m_sBytes.size());
#else
    m_Thread = std::thread([this] { Run(); });
#endif
}

HashingWriter::~HashingWriter() {
#ifdef __EMSCRIPTEN__
    return;
#endif
    {
        // Stopping abandons chunks still queued, but the join waits for the one in progress. The
        // file is not closed here.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void HashingWriter::Push(std::string_view bytes) {
#ifdef __EMSCRIPTEN__
    Chunk chunk{std::string(bytes), false};
    return Apply(chunk);
#endif
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back({std::string(bytes), false});
    }
    m_Wake.notify_one();
}

void HashingWriter::Restart() {
#ifdef __EMSCRIPTEN__
    Chunk chunk{{}, true};
    return Apply(chunk);
#endif
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Queued like data, so it discards only what was pushed before it.
        m_Queue.push_back({{}, true});
    }
    m_Wake.notify_one();
}

void HashingWriter::End() {
#ifdef __EMSCRIPTEN__
    m_bEnded = m_bDrained = true;
    return;
#endif
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bEnded = true;
    }
    m_Wake.notify_one();
}

bool HashingWriter::IsDrained() {
    // Taking the lock also makes the worker's last changes visible, which lets the result getters
    // go without one.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bDrained;
}

std::string HashingWriter::HexDigest() { return m_Md5->HexDigest(); }

void HashingWriter::Run() {
    m_Md5->Update(m_sBytes.data(), m_sBytes.size());
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_bStop || m_bEnded || !m_Queue.empty(); });
            if (m_bStop) return;
            // End takes effect only once the queue is empty, so drained means every chunk was
            // applied.
            if (m_Queue.empty()) {
                m_bDrained = true;
                return;
            }
            chunk = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        // Runs outside the lock, so Push does not wait for the disk.
        Apply(chunk);
    }
}

void HashingWriter::Apply(Chunk& chunk) {
    if (chunk.restart) {
        m_sBytes.clear();
        m_Md5 = std::make_unique<Md5>();
        // Flushing first keeps old buffered bytes from landing after the truncation.
        if (std::fflush(m_File) != 0 || ::ftruncate(::fileno(m_File), 0) != 0) m_bWriteFailed = true;
        return;
    }
    // After a failure, later bytes are not hashed or kept either, so check WriteFailed before
    // using the digest. Restart does not clear it.
    if (m_bWriteFailed) return;
    m_Md5->Update(chunk.bytes.data(), chunk.bytes.size());
    m_sBytes.append(chunk.bytes);
    if (std::fwrite(chunk.bytes.data(), 1, chunk.bytes.size(), m_File) != chunk.bytes.size()) m_bWriteFailed = true;
}
