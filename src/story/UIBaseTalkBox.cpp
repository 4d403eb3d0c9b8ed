/*
 * Types a line of talk into a label, waits, then runs the continuation once. UpdateUI picks one of
 * three courses: an empty line finishes at once, fast auto shows the whole text with a short
 * pause, and otherwise the text is queued in m_arrStringChar. Update then calls RevealNext at the
 * typing speed, and once the queue is empty counts m_fEndDelay down to FinishDirection. That
 * method is also the way to skip, as it fills in whatever has not been typed.
 */
#include "story/UIBaseTalkBox.h"

#include "data/DataManager.h"
#include "engine/Utf8.h"
#include "story/ScriptDirector.h"
#include "engine/ui/UILabel.h"

#include <algorithm>

namespace {
std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = Utf8::Next(s, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives the pair D83D
            // DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Joins a high half with the low half after it and steps over both; a half without its
        // partner goes to Append as it is.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        Utf8::Append(out, cp);
    }
    return out;
}

// A stored speed setting as an index into the speed tables.
int SpeedIndex(int setting) { return setting >= 0 && setting <= 2 ? setting : 1; }

bool IsHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
}  // namespace

float UIBaseTalkBox::TextSpeedFactor(int setting) { return kTEXT_SPEED_FACTOR[SpeedIndex(setting)]; }

float UIBaseTalkBox::AutoWait(int setting) { return kAUTO_WAIT[SpeedIndex(setting)]; }

void UIBaseTalkBox::UpdateUI(const VN_CHARACTER_DATA&, const VN_TALKBOX_DATA& talkData, std::function<void()> callback) {
    m_EndCallback = std::move(callback);
    m_fTypingEndDelay = 0;
    m_sFullText = talkData.SCRIPT;
    if (talkData.SCRIPT.empty()) {
        m_arrStringChar.clear();
        m_sPrintText.clear();
        ApplyLabel();
        FinishDirection();
    } else if (m_IsFastAuto) {
        m_arrStringChar.clear();
        m_sPrintText = talkData.SCRIPT;
        ApplyLabel();
        // A tenth of the usual pause, 0.025 seconds, which Update still holds back while voice
        // time remains.
        m_fEndDelay = kTYPING_END_DELAY * 0.1f;
    } else {
        m_sPrintText.clear();
        if (UILabel* l = m_LabelTalk.Get()) l->SetText("");
        m_nTypingPos = 0;
        m_fEndDelay = 0;
        m_arrStringChar = ToUtf16(talkData.SCRIPT);
        // TEXT_SPEED 2 gives 0.125 seconds per step, and the fast setting shortens that to about
        // 0.07. Zero or a negative speed falls back to the plain delay, which also avoids dividing
        // by zero.
        m_fTypingSpeed = talkData.TEXT_SPEED > 0 ? kTYPING_DELAY / talkData.TEXT_SPEED : kTYPING_DELAY;
        m_fTypingSpeed /= TextSpeedFactor(DataManager::Instance()->ConfigData().TEXT_SPEED);
        m_fTypingTime = m_fTypingSpeed;  // the first character shows on the first frame
    }
    Show();
}

void UIBaseTalkBox::ApplyLabel() {
    if (UILabel* l = m_LabelTalk.Get()) l->SetText("[" + m_sTalkColor + "]" + m_sPrintText + "[-]");
}

void UIBaseTalkBox::Update(float dt) {
    if (m_bPause) return;
    m_fVoiceTime = std::max(0.0f, m_fVoiceTime - dt);
    if (m_fEndDelay > 0) {
        // The end pause starts to run only when the voice time is used up, so a long voice holds
        // the finished line.
        if (m_fVoiceTime <= 0) {
            m_fEndDelay -= dt;
            if (m_fEndDelay <= 0) FinishDirection();
        }
        return;
    }
    if (m_arrStringChar.empty()) return;
    m_fTypingTime += dt;
    if (m_fTypingTime <= m_fTypingSpeed) return;
    // Subtracting keeps the surplus of a long frame for the next ones; at most one step is
    // revealed per frame.
    m_fTypingTime -= m_fTypingSpeed;
    RevealNext();
}

void UIBaseTalkBox::RevealNext() {
    const std::u16string& u = m_arrStringChar;
    size_t n = u.size(), start = static_cast<size_t>(m_nTypingPos), last = start;
    if (start >= n) return;
    auto colorCode = [&] {
        if (u[start] != u'[' || start + 6 >= n) return false;
        for (size_t k = start + 1; k <= start + 6; ++k)
            if (!IsHex(u[k])) return false;
        return true;
    };
    bool closeCode = u[start] == u'[' && start + 1 < n && u[start + 1] == u'-' && (start + 2 == n || u[start + 2] == u']');
    // In "[FF0000]A" the code fills places 0 to 7, so last is 8 and the A appears with its colour.
    // For "[-]B" it is 3.
    if (colorCode()) last = start + 8;
    else if (closeCode) last = start + 3;
    if (last + 1 < n && u[last] >= 0xD800 && u[last] < 0xDC00) ++last;  // never split a surrogate pair
    // A code at the very end has no character after it, so last would point past the text.
    last = std::min(last, n - 1);
    m_sPrintText += ToUtf8(std::u16string_view(u).substr(start, last - start + 1));
    ApplyLabel();
    m_nTypingPos = static_cast<int>(last + 1);
    if (static_cast<size_t>(m_nTypingPos) >= n) {
        m_arrStringChar.clear();
        m_fEndDelay = kTYPING_END_DELAY;
        // Auto mode reads on by itself, so the line stays long enough to be read.
        ScriptDirector* d = ScriptDirector::Current();
        // At the normal setting the line stays 0.25 + 1.1 = 1.35 seconds after its last character.
        if (d && d->GetAuto() == kAUTO::Auto) m_fEndDelay += AutoWait(DataManager::Instance()->ConfigData().AUTO_SPEED);
    }
}

void UIBaseTalkBox::FinishDirection() {
    if (!EnableDirection) return;
    // Text left in the queue means typing was cut short, so the full line replaces the part shown
    // so far.
    if (!m_arrStringChar.empty()) {
        m_arrStringChar.clear();
        m_sPrintText = m_sFullText;
        ApplyLabel();
    }
    // Cleared before the hook and the continuation, so a call back into this method from either
    // returns at once unless a new line has set it again.
    EnableDirection = false;
    m_fEndDelay = 0;
    OnFinishText();
    // Emptied before the call, because the continuation may start the next line and store its own.
    if (auto callback = std::move(m_EndCallback)) {
        m_EndCallback = nullptr;
        callback();
    }
}
