#pragma once
#include <string>
#include <string_view>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

// The Hangul font every label uses, one face per pixel size. Found by the path setting, else
// fontconfig's match for NanumGothic. Without a usable font, measurement falls back to fixed
// advances (logged once) so layout still works; nothing is drawn then.
class Font {
public:
    // Overrides the font file (--font, $NIGHTMARK_FONT). Call before the first label is laid out.
    static void SetFontPath(std::string path);
    static const std::string& FontPath();

    // Advance of one code point at `size` pixels.
    static float Advance(char32_t codepoint, int size);
    // Width of a UTF-8 run, the sum of its advances (kerning is off, so parts add up).
    static float Measure(std::string_view utf8, int size);
    // Distance between baselines at `size` pixels.
    static float LineHeight(int size);
    // The face for `size`; null when no font could be opened.
    static TTF_Font* Face(int size);
    static bool Available();
    // Closes every face (end of run, tests).
    static void Shutdown();
};
