// The shared record reader on any text: what a broken or hostile server answer, a cached table
// or an old stored record can hold. Reading never fails hard, and what it read writes back to
// text that reads as the same record.
#include "data/records/ASSET_BUNDLE_DATA.h"
#include "data/records/SERVER_DATA.h"
#include "data/records/TableRecords.h"
#include "data/records/USER_DATA.h"
#include "engine/meta/RecordText.h"
#include "story/records/DIRECTION_SEQ_DATA.h"
#include "story/records/EPISODE_DATA.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <class T>
void RoundTrip(std::string_view text) {
    auto first = RecordFromText<T>(text);
    if (!first) return;
    auto again = RecordFromText<T>(RecordToText(*first));
    if (!again || !(*again == *first)) std::abort();
}

template <class T>
void ListRoundTrip(std::string_view text) {
    auto first = RecordListFromText<T>(text);
    auto again = RecordListFromText<T>(nm_json::WriteJson(first).dump());
    if (again != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip<USER_DATA>(text);
    RoundTrip<SERVER_DATA>(text);
    RoundTrip<ASSET_BUNDLE_DATA>(text);
    ListRoundTrip<EPISODE_DATA>(text);
    ListRoundTrip<DIRECTION_SEQ_DATA>(text);
    ListRoundTrip<SHOP_DATA>(text);
    return 0;
}
