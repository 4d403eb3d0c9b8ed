/*
 * Encodes mono float samples with libvorbis and writes the resulting Ogg pages to a file. Write
 * sets up the encoder, sends out three header packets, then feeds samples in chunks and drains the
 * blocks, packets and pages that each chunk yields. A failed open or page write clears ok, which
 * skips the remaining output but still runs the clean-up.
 */
#include "OggVorbis.h"

#include "Sounds.h"

#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace OggVorbis {
namespace {

bool WritePage(FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) == static_cast<size_t>(page.body_len);
}

// Hashes the file name without its folder, so writing to another folder keeps the bytes the same.
// The mask keeps the value non-negative when it is cast to int.
uint32_t SerialOf(const std::string& path) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : std::filesystem::path(path).filename().string()) h = (h ^ ch) * 16777619u;
    return h & 0x7FFFFFFF;
}

}  // namespace

bool Write(const std::string& path, const std::vector<float>& samples, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, Sounds::kRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(SerialOf(path)));

    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    ogg_page page;
    ogg_packet packet;
    if (ok) {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // The headers end on a page of their own, as players expect.
        while (ok && ogg_stream_flush(&stream, &page)) ok = WritePage(f, page);
    }
    const size_t chunk = 1024;
    size_t at = 0;
    bool eos = false;
    while (ok && !eos) {
        // at never passes samples.size(), so the unsigned subtraction can't wrap. 2500 samples go
        // in as 1024, 1024, 452 and then 0.
        size_t n = std::min(chunk, samples.size() - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = samples[at + i];
            at += n;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0 marks the end of the input
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page)) {
                    ok = WritePage(f, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything is in; flush what is left.
            while (ok && ogg_stream_flush(&stream, &page)) ok = WritePage(f, page);
            // Ends the loop even if no page carried the end mark; without it the loop would go on
            // with empty chunks.
            eos = true;
        }
    }
    // Cleared in the reverse order of set-up, with info last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (f && std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace OggVorbis
