#pragma once
#include "core/SingletonObject.h"

#include <cstdint>
#include <set>
#include <string_view>

// The lines read on this device (kept in the device store, not on the server), and the skip
// mode of the option bar: skipping plays read lines at fast-auto speed and stops at the first
// unread line and at a choice.
class ReadLineRecord : public SingletonObject<ReadLineRecord> {
    NM_PLAIN_TYPE(ReadLineRecord)
public:
    bool IsRead(int charCode, std::string_view text);
    // Marks a shown line; the record is written now and then and by Save.
    void MarkRead(int charCode, std::string_view text);
    // Writes the record when it changed.
    void Save();

    bool IsSkipping() const { return m_bSkipping; }
    // Starts skipping (the director plays at fast-auto speed) or ends it (auto mode off).
    void StartSkipping();
    void StopSkipping();
    // A line is about to be shown: skipping ends at an unread one. Call before marking it.
    void OnLine(int charCode, std::string_view text);

private:
    static int64_t Key(int charCode, std::string_view text);
    void Load();

    std::set<int64_t> m_Read;
    bool m_bLoaded = false;
    int m_nUnsaved = 0;
    bool m_bSkipping = false;
};
