/*
 * Fills the profile screen from the film slot given to UpdateUI: picture, name, age, sex, job and
 * a column of comment lines borrowed from a pool. The player's character, code 1, takes its name
 * from the stored nickname and is the one that shows the rename button. Renaming runs from
 * OnBtnRename through a confirm popup to OpenNickName, and the nickname screen's dispose callback
 * ends in UpdateNick. The borrowed lines stay in m_List until ReleaseComments hands them back,
 * which happens before each refill and on disposal.
 */
#include "screens/UICaseFileProfile.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/CaseFileText.h"
#include "screens/MailText.h"
#include "screens/UICaseFileFilmSlot.h"
#include "screens/UICaseFileProfileComment.h"

NM_REGISTER_COMPONENT(UICaseFileProfile);

namespace {
constexpr int kPLAYER_CHARACTER = 1;
constexpr const char* kNICKNAME_SCREEN = "UIInputNickName";

UILabel* LabelAt(Node* root, const char* path) {
    Node* n = root->Find(path);
    return n ? n->GetComponent<UILabel>() : nullptr;
}

// 1-based position of the code among the characters; 0 when it is not one.
int CharacterPosition(int code) {
    // Counts along the enum's member order instead of using the code itself, so gaps in the codes
    // leave none in the positions: with members 1, 2 and 5, code 5 gives 3.
    const auto& members = EnumInfoOf<kCHARACTER>().members;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].value == code) return static_cast<int>(i) + 1;
    return 0;
}
}  // namespace

void UICaseFileProfile::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* s = n->Find("Root/Thumb/Thumbnail")) m_SpriteOfThumbnail = Ref<UISprite>(s->GetComponent<UISprite>());
    m_RootOfEditNick = Ref<Node>(n->Find("Root/Info/EditNick"));
    m_LabelOfName = Ref<UILabel>(LabelAt(n, "Root/Info/LabelName"));
    m_LabelOfAge = Ref<UILabel>(LabelAt(n, "Root/Info/LabelAge"));
    m_LabelOfSex = Ref<UILabel>(LabelAt(n, "Root/Info/LabelSex"));
    m_LabelOfJob = Ref<UILabel>(LabelAt(n, "Root/Info/LabelJob"));
    m_TransOfComment = Ref<Node>(n->Find("Root/Comments"));
    AddHandler("OnBtnRename", [this] { OnBtnRename(); });
    PoolManager* pool = PoolManager::Instance();
    // UpdateUI pops its lines from this pool type, so the type must exist before the first call; a
    // type that is already there is kept.
    if (!pool->HasType<UICaseFileProfileComment>()) pool->Create<UICaseFileProfileComment>(Constants::kPREFAB_UI_CASE_FILE_PROFILE_COMMENT, 3);
}

void UICaseFileProfile::UpdateUI(UICaseFileFilmSlot* _slot) {
    // Runs before the null check, so a null slot still clears the old lines, while the picture and
    // labels keep the previous character.
    ReleaseComments();
    if (!_slot) return;
    const int c = _slot->GetIndex();
    // Must be set before UpdateNick is called below, which does nothing unless this holds the
    // player's code.
    m_nCode = c;
    const TextManager* tm = TextManager::Instance();
    if (UISprite* s = m_SpriteOfThumbnail.Get()) {
        s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Char_" + std::to_string(c), ".prefab");
        s->spriteName = "char";
        // Without the picture the size would be halved again on every visit.
        const bool found = s->GetSpriteData() != nullptr;
        s->GetNode()->SetActive(found);
        if (found) {
            s->MakePixelPerfect();
            // Characters other than the player are drawn at half size: a 600 by 800 sprite shows
            // at 300 by 400.
            if (c != kPLAYER_CHARACTER) s->SetDimensions(s->width / 2, s->height / 2);
        }
        // Written on each visit, so the 30 unit shift of code 4 does not stay behind when another
        // character follows.
        s->GetNode()->localPosition = Vector3{c == 4 ? 30.f : 0.f, 131.f, 0.f};
    }
    if (c == kPLAYER_CHARACTER) {
        UpdateNick();
    } else if (UILabel* l = m_LabelOfName.Get()) {
        l->SetText(tm->GetBundleText(c));
    }
    if (Node* r = m_RootOfEditNick.Get()) r->SetActive(c == kPLAYER_CHARACTER);
    // The position, not the code, builds the text key: position 3 gives the prefix "6213", under
    // which 1, 2 and 3 pick age, sex and job. A code outside the enum gives "6210".
    const std::string p = std::to_string(CharacterPosition(c));
    if (UILabel* l = m_LabelOfAge.Get()) l->SetText(CaseFileText::BundleText("621" + p, 1, 2));
    if (UILabel* l = m_LabelOfSex.Get()) l->SetText(CaseFileText::BundleText("621" + p, 2, 2));
    if (UILabel* l = m_LabelOfJob.Get()) l->SetText(CaseFileText::BundleText("621" + p, 3, 2));

    Node* parent = m_TransOfComment.Get();
    // Without a parent node or profile data the fields above are still filled and the comment list
    // simply stays empty.
    if (!parent || !_slot->GetProfileData()) return;
    const auto& comments = _slot->GetProfileData()->COMMENT;
    // Centred on their parent, the first on top.
    const float n = static_cast<float>(comments.size());
    for (size_t i = 0; i < comments.size(); ++i) {
        auto* line = PoolManager::Instance()->Pop<UICaseFileProfileComment>(parent);
        if (!line) break;
        // With a height of 200, three comments land at y = 200, 0 and -200, and two at 100 and
        // -100.
        line->GetNode()->localPosition = Vector3{0, (n - 1) * kCOMMENT_SLOT_HEIGHT / 2 - static_cast<float>(i) * kCOMMENT_SLOT_HEIGHT, 0};
        line->UpdateUI(comments[i].CODE, comments[i].STRING);
        m_List.push_back(line);
    }
}

void UICaseFileProfile::UpdateNick() {
    // The nickname screen may close when another character is on show; without this test the
    // nickname would overwrite that character's name.
    if (m_nCode != kPLAYER_CHARACTER) return;
    const std::string& nick = DataManager::Instance()->UserData().NICK;
    // An empty nickname falls back to text 1, the same code-to-name lookup the other characters
    // use.
    if (UILabel* l = m_LabelOfName.Get()) l->SetText(nick.empty() ? TextManager::Instance()->GetBundleText(1) : nick);
}

void UICaseFileProfile::OnBtnRename() {
    const int price = DataManager::Instance()->GetValue(Constants::kIVALUE_EXCHANGE_NICK_PRICE);
    if (!DataManager::Instance()->HasItem(Constants::kITEM_KEY, price, true)) return;
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) return;
    popup->UpdateUI(MailText::Format(TextManager::Instance()->GetBundleText(51015), {std::to_string(price)}));
    // The popup can outlast this screen, so the button keeps a Ref and tests it instead of
    // capturing a bare this.
    Ref<UICaseFileProfile> self(this);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [self] {
        if (UICaseFileProfile* profile = self.Get()) profile->OpenNickName();
    });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
    popup->Show();
}

void UICaseFileProfile::OpenNickName() {
    // By type name: the nickname screen sits with the story screens. The keys are charged when
    // it sends the new name.
    GameManager* gm = GameManager::Instance();
    gm->PushTypeName(kNICKNAME_SCREEN, Constants::kPREFAB_UI_INPUT_NICKNAME);
    ZpObject* screen = gm->FindTypeName(kNICKNAME_SCREEN);
    if (!screen) return;
    Ref<UICaseFileProfile> self(this);
    // Set before the notification below, and run however the nickname screen is closed, so the
    // label is read again from the user data whether or not the name changed.
    screen->SetDisposeCallback([self] {
        if (UICaseFileProfile* profile = self.Get()) profile->UpdateNick();
    });
    gm->NotifyTypeName(kNICKNAME_SCREEN, kNICKNAME_NOTIFY::Change);
}

bool UICaseFileProfile::IsRenameShown() const {
    Node* r = m_RootOfEditNick.Get();
    return r && r->ActiveSelf();
}

void UICaseFileProfile::OnEscapeEvent() {
    // Copied out first because Pop may dispose of this screen and its members; the case file is
    // closed only after the profile is off the stack.
    std::function<void()> close = m_CloseCaseFile;
    GameManager::Instance()->Pop<UICaseFileProfile>();
    if (close) close();
}

void UICaseFileProfile::ReleaseComments() {
    // Disposing a line pushes it back to the pool, where it can be handed out again, so the
    // pointers must be dropped straight after.
    for (UICaseFileProfileComment* line : m_List) line->DisposeObject();
    m_List.clear();
}

void UICaseFileProfile::DisposeObject() {
    ReleaseComments();
    ZpObject::DisposeObject();
}
