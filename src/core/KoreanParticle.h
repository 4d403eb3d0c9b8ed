#pragma once
#include <string>
#include <string_view>

// Korean particles chosen by the word they follow. Texts with a placeholder write both forms,
// "을(를)", "이(가)", "은(는)", "와(과)", "(으)로" (either order), and once the placeholder is
// filled the form that fits the syllable before the marker replaces it.
class KoreanParticle {
public:
    // Whether `word` ends in a final consonant (a closed syllable); digits and Latin letters read
    // as spoken. Closing quotes, brackets, spaces and colour markup at the end are skipped.
    // The final consonant's index in the syllable (1..27; ㄹ is kRIEUL), 0 for an open
    // syllable, -1 when the end cannot be read (nothing, or a symbol).
    static int FinalConsonant(std::string_view word);
    static constexpr int kRIEUL = 8;
    // The particle of `pair` ("을/를", "이/가", "은/는", "과/와", "으로/로": the form after a
    // closed syllable first) that fits after `word`.
    static std::string Pick(std::string_view word, std::string_view pair);
    // `text` with every two-form marker replaced by the form that fits what precedes it; a
    // marker after an unreadable end keeps both forms.
    static std::string Resolve(std::string text);
};
