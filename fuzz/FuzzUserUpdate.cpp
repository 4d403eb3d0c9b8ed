// Applying an update packet to a stored user record. The input is the stored record and the
// packet, separated by one NUL byte (no JSON text holds one); without it the input is the
// packet, applied to a fresh record. A refusal leaves the record as it was; an accepted packet
// gives a record that is still an object the next packet can be applied to.
#include "UserUpdate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(text, 0, size);
    Json record, packet;
    if (nul) {
        size_t cut = static_cast<const char*>(nul) - text;
        record = Json::parse(text, text + cut, nullptr, false);
        packet = Json::parse(text + cut + 1, text + size, nullptr, false);
        if (record.is_discarded()) return 0;
    } else {
        record = UserUpdate::NewRecord(1700000000000LL);
        packet = Json::parse(text, text + size, nullptr, false);
    }
    if (packet.is_discarded()) return 0;

    constexpr int64_t kNow = 1750000000000LL;
    UpdateResult r = UserUpdate::Apply(record, packet, kNow);
    if (r.error != 0) {
        if (r.record != record) std::abort();
        return 0;
    }
    (void)r.answer.dump();
    (void)UserUpdate::PublicView(r.record).dump();
    UpdateResult again = UserUpdate::Apply(r.record, packet, kNow + 1);
    if (again.error == 0) (void)again.record.dump();
    return 0;
}
