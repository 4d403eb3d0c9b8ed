/*
 * Shows one line of dialogue at a time in the talk box, with the speaker's name tag or the
 * heroine's picture beside the text. UpdateUI fills the nickname into the line, or parks the line
 * and opens the nickname screen when there is none yet; OnCloseNickName picks it up again. Both
 * lead to ShowLine, which lays out the box, passes the text to the base class and starts the
 * voice. When the text is finished, OnFinishText places the blinking end mark behind the last
 * word.
 */
#include "story/UIScript.h"

#include "content/ResourceManager.h"
#include "core/Constants.h"
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UITweenAlpha.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "story/ReadLineRecord.h"
#include "story/ScriptDirector.h"

NM_REGISTER_COMPONENT(UIScript);

namespace {
const Color kINK_MARK{0.172f, 0.184f, 0.313f, 1};

template <class T>
Ref<T> At(Node* root, std::string_view path) {
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}

bool IsHeroine(int code) { return code == 1 || code == 2; }
}  // namespace

void UIScript::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    m_SpriteOfBG = At<UISprite>(n, "Root/BG");
    m_LabelTalk = At<UILabel>(n, "Root/LabelTalk");
    m_LabelOfEndPoint = At<UILabel>(n, "Root/LabelEndPoint");
    m_TweenAlpha = At<UITweenAlpha>(n, "Root/LabelEndPoint");
    // A template's "type" key names the component, so the blink's style is set here.
    if (UITweenAlpha* t = m_TweenAlpha.Get()) t->m_Type = UITweenAlpha::kTYPE::PingPong;
    m_RootOfNameTag = Ref<Node>(n->Find("Root/NameTag"));
    m_LabelOfName = At<UILabel>(n, "Root/NameTag/Label");
    m_RootOfChar = Ref<Node>(n->Find("Root/Char"));
    m_SpriteOfChar = At<UISprite>(n, "Root/Char/Body");
    m_SpriteOfFace = At<UISprite>(n, "Root/Char/Body/Face");
    m_CharacterConstants = CharacterConstants::LoadFromBundle();
    if (Node* e = m_LabelOfEndPoint.Get() ? m_LabelOfEndPoint->GetNode() : nullptr) e->SetActive(false);
    // A story layer, not a screen of its own: it never becomes the top layer.
    TopCheckable = false;
}

void UIScript::UpdateUI(const VN_CHARACTER_DATA& characterData, const VN_TALKBOX_DATA& talkData, std::function<void()> callback) {
    if (UILabel* e = m_LabelOfEndPoint.Get()) e->GetNode()->SetActive(false);
    m_bWaitNickName = false;
    VN_TALKBOX_DATA talk = talkData;
    // "{0}" stands for the player's nickname. Lines without it are shown even when no nickname is
    // stored.
    if (!talk.SCRIPT.empty() && talk.SCRIPT.find("{0}") != std::string::npos) {
        const std::string& nick = DataManager::Instance()->UserData().NICK;
        if (nick.empty()) {
            // The line goes on once the nickname screen has stored a nickname.
            m_bWaitNickName = true;
            m_WaitCharacter = characterData;
            // Parked with "{0}" still in the text; OnCloseNickName fills it in, since the name is
            // not known yet.
            m_WaitTalk = talk;
            m_WaitCallback = std::move(callback);
            Hide();
            const std::string screen = "UIInputNickName";
            if (ComponentRegistry::Has(screen)) GameManager::Instance()->PushTypeName(screen, Constants::kPREFAB_UI_INPUT_NICKNAME);
            else Log::WarningOnce("UIScript.NickName", "UIScript::UpdateUI", "no nickname screen; the line waits for a nickname");
            return;
        }
        talk.SCRIPT = TextManager::Format(std::move(talk.SCRIPT), {nick});
    }
    ShowLine(characterData, std::move(talk), std::move(callback));
}

void UIScript::OnCloseNickName() {
    // The nickname screen calls this whenever it is disposed of, also after a change of name, so a
    // call with no line waiting is normal.
    if (!m_bWaitNickName) return;
    const std::string& nick = DataManager::Instance()->UserData().NICK;
    if (nick.empty()) return;  // still none: the line keeps waiting
    // Cleared before the line is shown, so a second closing cannot show the same line twice.
    m_bWaitNickName = false;
    VN_TALKBOX_DATA talk = m_WaitTalk;
    // "Hello, {0}!" with the nickname Ann becomes "Hello, Ann!".
    talk.SCRIPT = TextManager::Format(std::move(talk.SCRIPT), {nick});
    ShowLine(m_WaitCharacter, std::move(talk), std::move(m_WaitCallback));
    // A moved-from std::function has no specified content, so it is emptied explicitly.
    m_WaitCallback = nullptr;
}

void UIScript::ShowLine(const VN_CHARACTER_DATA& characterData, VN_TALKBOX_DATA talkData, std::function<void()> callback) {
    int code = characterData.CHAR_CODE;
    std::string box = "talkbox_02";
    // Size of the text area for ordinary speakers. The heroine's lines get 400 by 160, as her
    // picture shares the box; a monologue gets 600 by 160, whoever speaks it, because that test
    // comes first.
    float w = 600, h = 190;
    Color mark = kINK_MARK;
    if (talkData.TEXT_BOX == static_cast<int>(kTALK_BOX_TYPE::Monolog)) {
        box = "talkbox_03";
        h = 160;
        m_sTalkColor = "FFFFFF";
        mark = Color{1, 1, 1, 1};
    } else {
        if (IsHeroine(code)) {
            w = 400;
            h = 160;
        }
        m_sTalkColor = "2C2F50";
    }
    if (UISprite* bg = m_SpriteOfBG.Get()) bg->spriteName = box;
    if (UILabel* l = m_LabelTalk.Get()) l->SetDimensions(w, h);
    if (UILabel* e = m_LabelOfEndPoint.Get()) {
        e->color = mark;
        e->SetOverflowWidth(w);
    }

    // Skipping ends at a line not read before, which then types as usual.
    if (!talkData.SCRIPT.empty()) {
        ReadLineRecord* read = ReadLineRecord::Instance();
        // Has to come before MarkRead: once marked, a new line would look like one already read
        // and skipping would not stop at it. Both come before the base class gets the text, so the
        // speed is settled by then.
        read->OnLine(code, talkData.SCRIPT);
        read->MarkRead(code, talkData.SCRIPT);
    }
    // The label's size and m_sTalkColor are set above, before the base class takes over the text.
    UIBaseTalkBox::UpdateUI(characterData, talkData, std::move(callback));

    if (IsHeroine(code)) {
        auto atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Char_" + std::to_string(code), ".prefab");
        if (UISprite* s = m_SpriteOfChar.Get()) {
            s->atlas = atlas;
            s->spriteName = "char";
            s->MakePixelPerfect();
        }
        // The atlas goes in before SetFace, which sizes the sprite by the picture named in it.
        if (UISprite* f = m_SpriteOfFace.Get()) f->atlas = atlas;
        SetFace(code, characterData.CHAR_FACE);
        if (Node* r = m_RootOfChar.Get()) r->SetActive(true);
    } else {
        // Face 0 switches the sprite off, so the heroine's last expression does not linger for
        // another speaker.
        SetFace(code, 0);
        if (Node* r = m_RootOfChar.Get()) r->SetActive(false);
    }

    // Code 0 has no name to show, and the heroine is recognised by her picture. For the rest the
    // code doubles as a text number: code 5 shows bundle text 5.
    bool named = code != 0 && !IsHeroine(code);
    if (named)
        if (UILabel* l = m_LabelOfName.Get()) l->SetText(TextManager::Instance()->GetBundleText(code));
    if (Node* t = m_RootOfNameTag.Get()) t->SetActive(named);

    // The log receives the text with the nickname already filled in, so it reads as the player saw
    // it.
    if (ScriptDirector* d = ScriptDirector::Current()) d->AddLog(code, talkData.SCRIPT);

    // Reset first, so a line without voice, or one passed in fast mode, does not inherit the
    // length of the line before.
    m_fVoiceTime = 0;
    if (!m_IsFastAuto && !talkData.VOICE.empty()) m_fVoiceTime = SoundManager::Instance()->PlayVoice(kBUNDLE::Voice, talkData.VOICE, ".ogg");
}

void UIScript::SetFace(int charCode, int face) {
    UISprite* f = m_SpriteOfFace.Get();
    if (!f) return;
    if (face == 0) {
        f->GetNode()->SetActive(false);
        return;
    }
    f->spriteName = std::to_string(face);
    f->MakePixelPerfect();
    Vector2 pos = m_CharacterConstants.GetFacePos(charCode);
    // The offset depends on the character, not on the expression, so changing faces keeps the same
    // spot.
    f->GetNode()->localPosition = {pos.x, pos.y, 0};
    f->GetNode()->SetActive(true);
}

void UIScript::OnFinishText() { UpdateEndPoint(); }

void UIScript::UpdateEndPoint() {
    UILabel* mark = m_LabelOfEndPoint.Get();
    UILabel* talk = m_LabelTalk.Get();
    // Nothing can be placed without both labels; the line is then left without an end mark.
    if (!mark || !talk) return;
    // The talk label's own layout says where its last line ends. Measuring the text again with
    // the mark appended moved the last word, glued to the mark, onto a line of its own.
    const auto& lines = talk->Lines();
    std::string lastLine;
    if (!lines.empty())
        for (const auto& seg : lines.back().segments) lastLine += seg.text;
    const int line = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
    const float wrap = mark->overflowWidth;
    // With wrapping on, a nearly full last line plus the mark would break in two and measure too
    // short. The old width is put back after measuring.
    mark->SetOverflowWidth(0);  // measured on one line
    mark->SetText(lastLine + "▼");
    // Line and mark are measured together and the mark's width is taken off again. If they measure
    // 230 and the constant were 20, the mark would start at 210.
    const int x = static_cast<int>(mark->MeasuredWidth()) - kEND_POINT_CHAR_WIDTH;
    mark->SetOverflowWidth(wrap);
    m_nPrevEndPointWidth = x;
    m_EndPointPosX = x;
    m_nTextLine = line;
    Node* markNode = mark->GetNode();
    Vector3 base = talk->GetNode()->localPosition;
    // y grows upward, so lower lines are subtracted. On the third line `line` is 2, and a line
    // height of 30 puts the mark 60 below the label's origin.
    markNode->localPosition = {base.x + x, base.y - talk->LineHeight() * line, base.z};
    mark->SetText("▼");
    // Made invisible before the node is switched on, so the mark does not flash at full strength
    // before the blink restarts.
    mark->alpha = 0;
    markNode->SetActive(true);
    if (UITweenAlpha* t = m_TweenAlpha.Get()) t->ResetToPlay();
}

void UIScript::Notify(const EnumValue& value) {
    auto v = ExtensionManager::Parse<kNOTIFY>(value);
    if (!v) return;
    Node* n = GetNode();
    switch (*v) {
        case kNOTIFY::Off:
            if (n->ActiveSelf()) {
                Hide();
                // Set only when this call did the hiding, so On does not bring up a box that was
                // hidden for another reason, such as a line waiting for a nickname.
                m_bWaitforSec = true;
            }
            break;
        case kNOTIFY::On:
            if (m_bWaitforSec && !n->ActiveSelf()) Show();
            m_bWaitforSec = false;
            break;
        case kNOTIFY::Pause: m_bPause = true; break;
        case kNOTIFY::Resume: m_bPause = false; break;
        // ShowLine reads this flag and plays no voice while it is set.
        case kNOTIFY::FastSpeed: m_IsFastAuto = true; break;
        case kNOTIFY::NormalSpeed: m_IsFastAuto = false; break;
    }
}

void UIScript::DisposeObject() {
    // Drops the parked line, so a nickname screen closing later does not show it on a disposed
    // box. Emptying the callbacks also releases what they captured.
    m_bWaitNickName = false;
    m_WaitCallback = nullptr;
    m_EndCallback = nullptr;
    m_arrStringChar.clear();
    m_fEndDelay = 0;
    m_bPause = false;
    ZpObject::DisposeObject();
}
