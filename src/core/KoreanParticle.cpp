/*
 * Chooses the form of a Korean particle from the sound that ends the text before it. Pick and
 * Resolve both rely on FinalBefore, which steps back over markup and closing punctuation to the
 * last readable code point, and on FinalOf, which turns that into a final-consonant index for Fit.
 * They differ on an unreadable end: Pick falls back to the closed form, while Resolve leaves the
 * marker as it stands.
 */
#include "core/KoreanParticle.h"

#include <array>
#include <cstdint>

namespace {
struct Pair {
    std::string_view closed, open;  // after a final consonant, after a vowel
};
constexpr std::array<Pair, 5> kPAIRS = {{{"을", "를"}, {"이", "가"}, {"은", "는"}, {"과", "와"}, {"으로", "로"}}};

// The code point that ends `s` before `end`, and where it starts; 0 when there is none.
char32_t LastCodePoint(std::string_view s, size_t end, size_t* start) {
    if (end == 0) return 0;
    size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    *start = i;
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. A Hangul syllable takes three bytes, so four bits
    // come from the lead and six from each of the two that follow.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + k < end; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Colour markup closing at `end` ("[-]" or "[rrggbb]"): its length, else 0.
size_t MarkupBefore(std::string_view s, size_t end) {
    if (end >= 3 && s.substr(end - 3, 3) == "[-]") return 3;
    if (end >= 8 && s[end - 8] == '[' && s[end - 1] == ']') {
        for (size_t k = end - 7; k < end - 1; ++k)
            if (!IsHex(s[k])) return 0;
        return 8;
    }
    return 0;
}

bool IsSkipped(char32_t cp) {
    switch (cp) {
        case U' ': case U'"': case U'\'': case U')': case U']': case U'>':
        case U'\u201D': case U'\u2019': case U'\u300D': case U'\u300F': case U'\u300B': case U'\u3009': case U'\uFF09':
            return true;
        default: return false;
    }
}

// Syllables are laid out in blocks of 28, one per final, with the open syllable first. For 한
// (U+D55C) the offset is 10588, and 10588 % 28 = 4, the index of ㄴ. A number is judged by its last
// digit alone, so 10 ends like 영 and gives 21.
int FinalOf(char32_t cp) {
    if (cp >= 0xAC00 && cp <= 0xD7A3) return static_cast<int>((cp - 0xAC00) % 28);
    if (cp >= U'0' && cp <= U'9') {
        // 영 일 이 삼 사 오 육 칠 팔 구
        static constexpr int kDIGITS[10] = {21, 8, 0, 16, 0, 0, 1, 8, 8, 0};
        return kDIGITS[cp - U'0'];
    }
    if ((cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z')) {
        switch (cp | 0x20) {  // letters as spoken: 엘 알 엠 엔 end closed
            case U'l': case U'r': return KoreanParticle::kRIEUL;
            case U'm': return 16;
            case U'n': return 4;
            default: return 0;
        }
    }
    return -1;
}

int FinalBefore(std::string_view s, size_t end) {
    while (end > 0) {
        // Markup must be tried before single characters: ']' is itself skippable, so "[-]" would
        // otherwise lose its bracket and stop at '-', which is unreadable.
        if (size_t m = MarkupBefore(s, end)) {
            end -= m;
            continue;
        }
        size_t start = 0;
        char32_t cp = LastCodePoint(s, end, &start);
        if (!IsSkipped(cp)) return FinalOf(cp);
        end = start;
    }
    return -1;
}

std::string_view Fit(const Pair& p, int final) {
    // ㄹ counts as open for this pair only: 서울 takes 로 here, yet 을 from the first pair.
    if (p.closed == "으로") return final == 0 || final == KoreanParticle::kRIEUL ? p.open : p.closed;
    return final == 0 ? p.open : p.closed;
}
}  // namespace

int KoreanParticle::FinalConsonant(std::string_view word) { return FinalBefore(word, word.size()); }

std::string KoreanParticle::Pick(std::string_view word, std::string_view pair) {
    for (const Pair& p : kPAIRS) {
        if (pair.find(p.closed) != 0) continue;
        int final = FinalConsonant(word);
        // An unreadable end becomes 1, a closed final other than ㄹ, so every pair yields its first
        // form.
        return std::string(Fit(p, final < 0 ? 1 : final));
    }
    return std::string(pair);
}

std::string KoreanParticle::Resolve(std::string text) {
    for (size_t at = 0; at < text.size();) {
        size_t found = std::string::npos, length = 0;
        const Pair* which = nullptr;
        for (const Pair& p : kPAIRS) {
            // Both orders, and "(으)로" for the one whose forms nest.
            std::string forms[3] = {std::string(p.closed) + "(" + std::string(p.open) + ")",
                                    std::string(p.open) + "(" + std::string(p.closed) + ")", ""};
            if (p.closed == "으로") forms[2] = "(으)로";
            for (const std::string& f : forms) {
                if (f.empty()) continue;
                size_t i = text.find(f, at);
                // Keeps the earliest marker of any pair, so the text is resolved from left to
                // right.
                if (i < found) found = i, length = f.size(), which = &p;
            }
        }
        if (!which) break;
        int final = FinalBefore(text, found);
        if (final < 0) {
            at = found + length;
            continue;
        }
        std::string_view fit = Fit(*which, final);
        text.replace(found, length, fit);
        // Resumes after the inserted form, whose length differs from the marker's. 사과을(를) becomes
        // 사과를, and the scan goes on behind 를.
        at = found + fit.size();
    }
    return text;
}
