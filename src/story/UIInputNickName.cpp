/*
 * Asks the player for a nickname, checks it and sends it to the server. Initialization sets the
 * screen up for a first name and pauses a playing story; a Change notice then turns it into the
 * paid renaming screen that can be closed. OnBtnSubmit refuses bad names and missing keys before
 * it sends anything, and the reply pops the screen. DisposeObject resumes the story and tells the
 * talk box, which may be holding a line back for the name.
 */
#include "story/UIInputNickName.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "data/records/Constants.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Utf8.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "net/NetworkManager.h"
#include "story/ScriptManager.h"
#include "story/UIScript.h"

NM_REGISTER_COMPONENT(UIInputNickName);

namespace {
constexpr int kTEXT_INVALID_NICKNAME = 208, kTEXT_NICKNAME_DEFAULT = 209;  // downloaded text table
constexpr int kTEXT_TITLE_FIRST = 40801, kTEXT_TITLE_CHANGE = 40802, kTEXT_CHANGE_PRICE = 40804;  // local text table
constexpr std::string_view kFORBIDDEN = "[]{},#-:/<>";

// White space as the platform's string trim knows it, Unicode spaces included.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view Trim(std::string_view s) {
    // Starting begin at the size and end at 0 marks "nothing found": a text of white space alone
    // leaves them so, and the result is empty. For " Ann " begin becomes 1 and end 4, which cuts
    // out "Ann".
    size_t begin = s.size(), end = 0;
    for (size_t i = 0; i < s.size();) {
        size_t at = i;
        // Next moves i past the character it decodes, so `at` holds the character's start and i
        // its end. Spaces of several bytes are thus removed whole.
        if (!IsWhiteSpace(Utf8::Next(s, i))) {
            if (begin == s.size()) begin = at;
            end = i;
        }
    }
    return begin < end ? s.substr(begin, end - begin) : std::string_view{};
}

// Malformed bytes decode as U+FFFD one byte each, so they do not survive a round trip.
bool IsValidUtf8(std::string_view s) {
    std::string again;
    // A stray byte 0xFF comes back as the three bytes of U+FFFD and the texts differ. A U+FFFD
    // that was really typed comes back the same and passes.
    for (size_t i = 0; i < s.size();) Utf8::Append(again, Utf8::Next(s, i));
    return again == s;
}

size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    // Characters from 0x10000 up take a surrogate pair in UTF-16, so "A" followed by an emoji such
    // as U+1F600 counts as 3.
    for (size_t i = 0; i < s.size();) units += Utf8::Next(s, i) >= 0x10000 ? 2 : 1;
    return units;
}

bool IsStoryPlaying() { return ScriptManager::HasInstance() && ScriptManager::Instance()->IsPlay(); }
}  // namespace

std::optional<std::string> UIInputNickName::CheckNickName(std::string_view typed, int maxUnits) {
    std::string_view name = Trim(typed);
    // Works on the trimmed text, so spaces at the ends neither refuse a name nor use up its
    // length. White space inside the name is kept.
    if (name.empty() || name.find_first_of(kFORBIDDEN) != std::string_view::npos || !IsValidUtf8(name)) return std::nullopt;
    // The sign is tested before the cast, because a negative maximum would turn into a huge size_t
    // and let names of nearly unlimited length through.
    if (maxUnits < 0 || Utf16Length(name) > static_cast<size_t>(maxUnits)) return std::nullopt;
    return std::string(name);
}

void UIInputNickName::PushForChange(std::function<void()> onClose) {
    GameManager* gm = GameManager::Instance();
    gm->Push<UIInputNickName>(Constants::kPREFAB_UI_INPUT_NICKNAME);
    UIInputNickName* screen = gm->GetObject<UIInputNickName>();
    if (!screen) {
        // The caller gets its onClose even when no screen appears, so it need not handle that case
        // apart.
        if (onClose) onClose();
        return;
    }
    screen->SetDisposeCallback(std::move(onClose));
    // Must follow the push: Initialization sets up the first-name form, and this changes it.
    screen->Notify(EnumValue(kNOTIFY::Change));
}

void UIInputNickName::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    Node* field = n->Find("Root/Input");
    m_Input = Ref<UIInput>(field ? field->GetComponent<UIInput>() : nullptr);
    m_Label = Ref<UILabel>(m_Input ? m_Input->Label() : nullptr);
    m_RootOfClose = Ref<Node>(n->Find("Root/BtnClose"));
    Node* title = n->Find("Root/LabelTitle");
    m_LabelOfTitle = Ref<UILabel>(title ? title->GetComponent<UILabel>() : nullptr);
    Node* price = n->Find("Root/LabelPrice");
    m_LabelOfPrice = Ref<UILabel>(price ? price->GetComponent<UILabel>() : nullptr);
    AddHandler("OnBtnSubmit", [this] {
        if (UIInput* in = m_Input.Get()) OnBtnSubmit(in->GetValue());
    });
    AddHandler("OnBtnClose", [this] { OnEscapeEvent(); });
    m_bFirstInput = true;
    if (Node* close = m_RootOfClose.Get()) close->SetActive(false);
    if (UILabel* p = m_LabelOfPrice.Get()) p->GetNode()->SetActive(false);
    if (UILabel* t = m_LabelOfTitle.Get()) t->SetText(TextManager::Instance()->GetLocalText(kTEXT_TITLE_FIRST));
    // DisposeObject sends the matching Resume; the two have to stay paired or the story would
    // remain paused.
    if (IsStoryPlaying()) ScriptManager::Instance()->Notify(EnumValue(ScriptManager::kNOTIFY::Pause));
    if (UIInput* in = m_Input.Get()) {
        in->defaultText = TextManager::Instance()->GetBundleText(kTEXT_NICKNAME_DEFAULT);
        const std::string& nick = DataManager::Instance()->UserData().NICK;
        in->SetValue(nick);
        // The default text goes on the label alone. The field's value was just set to the empty
        // nickname, so the hint is not taken for a typed name.
        if (UILabel* l = m_Label.Get(); l && nick.empty()) l->SetText(in->defaultText);
    }
}

void UIInputNickName::Notify(const EnumValue& value) {
    auto v = ExtensionManager::Parse<kNOTIFY>(value);
    // Values that do not parse as kNOTIFY leave the screen in its first-name form.
    if (!v || *v != kNOTIFY::Change) return;
    m_bFirstInput = false;
    // The close button appears together with m_bFirstInput turning false, since OnEscapeEvent,
    // which the button calls, does nothing for a first name.
    if (Node* close = m_RootOfClose.Get()) close->SetActive(true);
    if (UILabel* t = m_LabelOfTitle.Get()) t->SetText(TextManager::Instance()->GetLocalText(kTEXT_TITLE_CHANGE));
    if (UILabel* p = m_LabelOfPrice.Get()) {
        std::string text = TextManager::Format(TextManager::Instance()->GetLocalText(kTEXT_CHANGE_PRICE),
                                               {std::to_string(DataManager::Instance()->GetValue(Constants::kIVALUE_EXCHANGE_NICK_PRICE))});
        p->SetText(text);
        p->GetNode()->SetActive(true);
    }
}

void UIInputNickName::OnEscapeEvent() {
    // A first name cannot be skipped; a change cannot be left while it is being stored.
    if (m_bFirstInput || IsRequestPending()) return;
    GameManager::Instance()->Pop<UIInputNickName>();
}

void UIInputNickName::OnBtnSubmit(const std::string& value) {
    if (IsRequestPending()) return;  // a second submit would send the change again
    DataManager* dm = DataManager::Instance();
    int maxUnits = dm->GetValue(Constants::kIVALUE_INPUT_NICKNAME_MAX);
    if (maxUnits <= 0) {
        Log::WarningOnce("UIInputNickName.Max", "UIInputNickName::OnBtnSubmit",
                         "the value table has no nickname maximum; using " + std::to_string(kDEFAULT_NICKNAME_MAX));
        // CheckNickName would refuse any name against a maximum of 0, and a first name could then
        // not be given at all.
        maxUnits = kDEFAULT_NICKNAME_MAX;
    }
    std::optional<std::string> name = CheckNickName(value, maxUnits);
    if (!name) {
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(kTEXT_INVALID_NICKNAME, 0, false);
        return;
    }
    // The server refuses a key count below zero; the shortage popup says why instead.
    int price = dm->GetValue(Constants::kIVALUE_EXCHANGE_NICK_PRICE);
    // A first name is free and skips the key check, as does a price of 0 or less. With a price of
    // 50 a renaming player needs 50 keys to get further.
    if (!m_bFirstInput && price > 0 && !dm->HasItem(Constants::kITEM_KEY, price, true)) return;
    // Begins after the last refusal, so a refused name leaves the screen open for another try.
    // From here on, submitting again and going back are both blocked.
    m_Request.Begin();
    // The reply may come when the screen is gone, so the callback holds a Ref and looks the screen
    // up again instead of capturing this.
    Ref<UIInputNickName> self(this);
    NetworkManager::Instance()->ReqInputNickName(*name, m_bFirstInput, [self] {
        if (UIInputNickName* me = self.Get()) {
            me->m_Request.End();
            GameManager::Instance()->Pop<UIInputNickName>();
        }
    });
}

void UIInputNickName::DisposeObject() {
    m_Request.End();
    if (IsStoryPlaying()) ScriptManager::Instance()->Notify(EnumValue(ScriptManager::kNOTIFY::Resume));
    // OnCloseNickName reads the stored nickname and shows the line it held back. When no line is
    // waiting, as with a change made from the profile, it returns at once.
    if (UIScript* talk = GameManager::Instance()->GetObject<UIScript>()) talk->OnCloseNickName();
    ZpObject::DisposeObject();
}
