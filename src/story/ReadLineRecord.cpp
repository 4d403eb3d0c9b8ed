/*
 * Keeps a set of hashed lines that is loaded on first use and written back in batches, and ends
 * skip mode when a line is not in that set. OnLine has to run before MarkRead for the same line,
 * or every line would look read.
 */
#include "story/ReadLineRecord.h"

#include "core/PreferenceManager.h"
#include "story/ScriptDirector.h"
#include "story/records/READ_LINE_DATA.h"

namespace {
// Marks between writes: the store writes its whole file, so not on every line.
constexpr int kSAVE_EVERY = 20;
}  // namespace

// Hashes the four bytes of the speaker code, lowest first, then the text, so the same words from
// another speaker are another line. Stored keys depend on this exact mixing.
int64_t ReadLineRecord::Key(int charCode, std::string_view text) {
    uint32_t h = 2166136261u;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
    for (int k = 0; k < 4; ++k) mix(static_cast<unsigned char>(static_cast<uint32_t>(charCode) >> (8 * k)));
    for (unsigned char c : text) mix(c);
    return static_cast<int64_t>(h);
}

void ReadLineRecord::Load() {
    if (m_bLoaded) return;
    m_bLoaded = true;
    READ_LINE_DATA stored = PreferenceManager::Instance()->Load<READ_LINE_DATA>();
    m_Read.insert(stored.LINES.begin(), stored.LINES.end());
}

bool ReadLineRecord::IsRead(int charCode, std::string_view text) {
    Load();
    return m_Read.count(Key(charCode, text)) > 0;
}

void ReadLineRecord::MarkRead(int charCode, std::string_view text) {
    Load();
    if (!m_Read.insert(Key(charCode, text)).second) return;
    if (++m_nUnsaved >= kSAVE_EVERY) Save();
}

// A count above zero means MarkRead has already loaded the stored lines, so this full rewrite
// keeps them.
void ReadLineRecord::Save() {
    if (m_nUnsaved == 0) return;
    READ_LINE_DATA data;
    data.LINES.assign(m_Read.begin(), m_Read.end());
    PreferenceManager::Instance()->Save(data);
    m_nUnsaved = 0;
}

void ReadLineRecord::StartSkipping() {
    ScriptDirector* d = ScriptDirector::Current();
    if (!d) return;
    m_bSkipping = true;
    d->SetAuto(kAUTO::FastAuto);
}

// The guard leaves an auto mode alone that skipping did not start.
void ReadLineRecord::StopSkipping() {
    if (!m_bSkipping) return;
    m_bSkipping = false;
    if (ScriptDirector* d = ScriptDirector::Current()) d->SetAuto(kAUTO::None);
}

void ReadLineRecord::OnLine(int charCode, std::string_view text) {
    if (m_bSkipping && !IsRead(charCode, text)) StopSkipping();
}
