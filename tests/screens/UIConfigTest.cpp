/*
 * Drives the settings screen and checks each press at several levels: what the screen shows, what
 * the live managers do, and what the stored record holds. Tests share the fixture's engine,
 * preference file and recording device, and open the screen through the helpers below, after first
 * putting the stored settings in the state they need. Handlers are mostly called directly, while
 * one test sends a touch and the back key through the input source. Work that ends later, such as
 * linking, signing out or downloading, is waited for by pumping until a screen appears or goes.
 */
#ifdef NM_HAVE_SERVER
#include "screens/ConfigScreenFixture.h"

#include "content/BundleManager.h"
#include "content/UIValidClient.h"
#include "core/SoundManager.h"
#include "engine/Template.h"
#include "engine/meta/RecordText.h"
#include "engine/Input.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/Initialization.h"
#include "screens/UIConfig.h"
#include "screens/UITitle.h"
#include "screens/UITransferAccount.h"

#include <cstdlib>
#include <functional>

namespace {
// Adds ways to read the screen's nodes and the stored settings to the shared fixture. The lookups
// go by node path, so renaming a node in the template breaks them at run time, not at compile
// time.
class UIConfigTest : public ConfigScreenFixture {
protected:
    UIConfig* OpenConfig() { return Open<UIConfig>("UIConfig", Constants::kPREFAB_UI_CONFIG); }
    // Closing first makes the next open build its look from the stored settings again. Loops call
    // this for their first pass too.
    UIConfig* Reopen() {
        Close("UIConfig");
        return OpenConfig();
    }
    // Which of a switch's two roots is showing: 1 on, 0 off, -1 neither or both.
    static int Shown(UIConfig* config, const std::string& row) {
        Node* on = config->GetNode()->Find("Root/Switches/" + row + "/On");
        Node* off = config->GetNode()->Find("Root/Switches/" + row + "/Off");
        // A missing node counts as neither state, so a wrong row name gives -1 and fails a
        // comparison with 0 or 1 instead of passing by chance.
        if (!on || !off || on->ActiveSelf() == off->ActiveSelf()) return -1;
        return on->ActiveSelf() ? 1 : 0;
    }
    static float EntryAlpha(UIConfig* config, const char* path) {
        Node* n = config->GetNode()->Find(path);
        // -1 marks a missing node and matches neither of the alphas the tests expect, 0.5 and 1. A
        // node that exists must carry a UISprite, since the component is used unchecked.
        return n ? n->GetComponent<UISprite>()->alpha : -1;
    }
    // The caption is a child node with its own alpha, so dimming the sprite alone would not show
    // here.
    static float EntryLabelAlpha(UIConfig* config, const char* path) {
        Node* n = config->GetNode()->Find(std::string(path) + "/Label");
        return n ? n->GetComponent<UILabel>()->alpha : -1;
    }
    void StoreLogin(kLOGIN_TYPE type) {
        // Copies the whole record and changes one field, so the other settings survive the write.
        CONFIG_DATA c = DataManager::Instance()->ConfigData();
        c.LOGIN_TYPE = type;
        DataManager::Instance()->SetConfigData(c);
    }
    // The settings record as it is in the preference file on disk.
    std::optional<CONFIG_DATA> StoredOnDisk() {
        auto text = FileUtil::ReadText(m_sPrefsPath);
        if (!text) return std::nullopt;
        // With exceptions turned off, broken text gives a discarded value that is not an object,
        // so the next check returns an empty result instead of throwing.
        Json j = Json::parse(*text, nullptr, false);
        if (!j.is_object() || !j.contains("CONFIG_DATA") || !j["CONFIG_DATA"].is_string()) return std::nullopt;
        // The record is text inside a JSON string, so it takes a second parse of its own after the
        // file's.
        return RecordFromText<CONFIG_DATA>(j["CONFIG_DATA"].get<std::string>());
    }
};

// Undoes percent escaping.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the string: in "%5B" the index is 0 and 2 < 3, so it becomes
        // "[". A percent sign with fewer than two characters after it is copied as it stands. A
        // "+" is also copied, so a space escaped that way would not compare equal.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own increment steps past the percent sign.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}
}  // namespace

// Follows one switch from the press to the player, the file on disk, a fresh start and back on
// again.
TEST_F(UIConfigTest, MusicSwitchIsAppliedAtOnceAndKeptAcrossARestart) {
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    SoundManager* sound = SoundManager::Instance();
    EXPECT_FLOAT_EQ(sound->GetBGMVolume(), 1);
    EXPECT_EQ(Shown(config, "BGM"), 1);

    config->OnBtnBGM();
    EXPECT_FLOAT_EQ(sound->GetBGMVolume(), 0);
    EXPECT_FLOAT_EQ(sound->BGMSource()->GetVolume(), 0);  // the player itself, this frame
    EXPECT_EQ(Shown(config, "BGM"), 0);
    auto disk = StoredOnDisk();
    ASSERT_TRUE(disk);
    EXPECT_FALSE(disk->BGM_SOUND);
    // Switching the music off must leave its neighbours in the same record alone.
    EXPECT_TRUE(disk->EFFECT_SOUND && disk->VOICE);

    // A new run: every object gone, the store read again from its file by the real start-up.
    Engine::Get().Reset();
    // Closing and reopening the store, with the managers destroyed in between, makes later reads
    // come from the file and not from values left in memory.
    Preferences::Close();
    PreferenceManager::DestroyInstance();
    UtilManager::DestroyInstance();
    Preferences::Open(m_sPrefsPath);
    Node* scene = Template::Instantiate("Scenes/Start", nullptr);
    ASSERT_NE(scene, nullptr);
    // Fetched again because the earlier pointer belongs to the run that was just torn down.
    sound = SoundManager::Instance();
    // Checked before the settings screen is opened, so the silence can only come from start-up
    // applying the stored value.
    EXPECT_FLOAT_EQ(sound->GetBGMVolume(), 0);
    EXPECT_FLOAT_EQ(sound->BGMSource()->GetVolume(), 0);
    EXPECT_FLOAT_EQ(sound->GetEffectVolume(), 1);

    config = OpenConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(Shown(config, "BGM"), 0);
    config->OnBtnBGM();
    EXPECT_FLOAT_EQ(sound->GetBGMVolume(), 1);
    EXPECT_FLOAT_EQ(sound->BGMSource()->GetVolume(), 1);
    ASSERT_TRUE(StoredOnDisk());
    EXPECT_TRUE(StoredOnDisk()->BGM_SOUND);
}

// For each switch the live state is first set to the opposite of the stored one. A screen that
// only drew the stored value without applying it would fail.
TEST_F(UIConfigTest, EverySwitchShowsAppliesAndSavesItsStateBothWays) {
    struct Case {
        const char* row;
        // Handler and record field are member pointers, so one loop body serves all the switches
        // and a new switch needs only a new table row.
        void (UIConfig::*toggle)();
        bool CONFIG_DATA::*field;
        std::function<bool()> applied;      // what the rest of the game sees
        std::function<void(bool)> force;    // sets that state behind the screen's back
    };
    SoundManager* s = SoundManager::Instance();
    UtilManager* u = UtilManager::Instance();
    FirebaseManager* f = FirebaseManager::Instance();
    RecordingDevice* device = m_Device;
    const Case cases[] = {
        {"BGM", &UIConfig::OnBtnBGM, &CONFIG_DATA::BGM_SOUND,
         [=] { return s->GetBGMVolume() == 1 && s->BGMSource()->GetVolume() == 1; }, [=](bool on) { s->SetBGMVolume(on ? 1 : 0); }},
        {"Effect", &UIConfig::OnBtnEffect, &CONFIG_DATA::EFFECT_SOUND, [=] { return s->GetEffectVolume() == 1; },
         [=](bool on) { s->SetEffectVolume(on ? 1 : 0); }},
        {"Voice", &UIConfig::OnBtnVoice, &CONFIG_DATA::VOICE, [=] { return s->GetVoiceVolume() == 1; },
         [=](bool on) { s->SetVoiceVolume(on ? 1 : 0); }},
        {"Vibrate", &UIConfig::OnBtnVibrate, &CONFIG_DATA::VIBRATE,
         [=] {
             // Whether vibration is on is found by asking for one and seeing if the device's count
             // rises. The probe therefore adds to the count each time it runs with the switch on.
             int before = device->m_nVibrations;
             u->Vibrator(100);
             return device->m_nVibrations > before;
         },
         [=](bool on) { u->SetActiveVibrate(on); }},
        {"Push", &UIConfig::OnBtnPush, &CONFIG_DATA::PUSH, [=] { return f->IsPushable(); }, [=](bool on) { f->SetPushable(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Starts from the record's defaults, in which these switches are on. The login type and
        // bundle version are set as well, so that a handler which rebuilt the record instead of
        // editing it would be noticed.
        CONFIG_DATA start;
        start.LOGIN_TYPE = kLOGIN_TYPE::Guest;
        start.BUNDLE_VERSION = 4;
        DataManager::Instance()->SetConfigData(start);
        // Stored on, live off: opening has to turn it on.
        c.force(false);
        UIConfig* config = Reopen();
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(Shown(config, c.row), 1);
        EXPECT_TRUE(c.applied()) << "opening applies the stored switch";

        (config->*c.toggle)();
        EXPECT_EQ(Shown(config, c.row), 0);
        EXPECT_FALSE(c.applied());
        // The whole record is compared, with just this case's field flipped, so a handler touching
        // another setting fails too.
        CONFIG_DATA expected = start;
        expected.*c.field = false;
        EXPECT_EQ(DataManager::Instance()->ConfigData(), expected) << "only this switch changed";

        // The reverse mismatch: stored off, live on, and opening has to turn it off.
        c.force(true);
        config = Reopen();
        EXPECT_EQ(Shown(config, c.row), 0);
        EXPECT_FALSE(c.applied());

        (config->*c.toggle)();
        EXPECT_EQ(Shown(config, c.row), 1);
        EXPECT_TRUE(c.applied());
        EXPECT_EQ(DataManager::Instance()->ConfigData(), start);
    }
}

TEST_F(UIConfigTest, ReadingSpeedsTurnThroughTheirThreeStepsAndAreStoredWithTheOtherSettings) {
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    auto shown = [&](const char* row) {
        return config->GetNode()->Find(std::string("Root/Switches/") + row + "/Value/Label")->GetComponent<UILabel>()->GetText();
    };
    EXPECT_EQ(shown("TextSpeed"), "보통");
    EXPECT_EQ(shown("AutoSpeed"), "보통");
    // Each press moves one step and wraps after 2, so from the starting 1 the stored values run 2,
    // 0, 1, 2. The fourth press leaves a value other than the starting one, which gives the
    // reopening check below something to prove.
    const std::pair<int, const char*> steps[] = {{2, "빠르게"}, {0, "느리게"}, {1, "보통"}, {2, "빠르게"}};
    for (auto [stored, name] : steps) {
        config->OnBtnTextSpeed();
        EXPECT_EQ(shown("TextSpeed"), name);
        ASSERT_TRUE(StoredOnDisk());
        EXPECT_EQ(StoredOnDisk()->TEXT_SPEED, stored);
    }
    config->OnBtnAutoSpeed();
    EXPECT_EQ(shown("AutoSpeed"), "빠르게");
    auto disk = StoredOnDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->AUTO_SPEED, 2);
    EXPECT_EQ(disk->TEXT_SPEED, 2) << "one setting kept when the other changes";
    EXPECT_TRUE(disk->BGM_SOUND && disk->VOICE);
    // Opened again, the screen shows what is stored.
    GameManager::Instance()->Pop<UIConfig>();
    config = OpenConfig();
    EXPECT_EQ(shown("TextSpeed"), "빠르게");
    EXPECT_EQ(shown("AutoSpeed"), "빠르게");
}

TEST_F(UIConfigTest, OpeningShowsTheSwitchesWithoutWritingTheSettings) {
    // Starts with no stored record, so the key can exist afterwards only if opening the screen
    // wrote it.
    Preferences::DeleteAll();
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    for (const char* row : {"BGM", "Effect", "Voice", "Vibrate", "Push"}) EXPECT_EQ(Shown(config, row), 1) << row;
    EXPECT_FALSE(Preferences::HasKey("CONFIG_DATA"));
}

// Runs the account part of the screen once per login type, checking both the look of the entries
// and what touching them does.
TEST_F(UIConfigTest, AccountEntriesFollowTheStoredLoginType) {
    struct Case {
        kLOGIN_TYPE type;
        float signOut, link;
        bool reward, transfers, asksToSignOut;
    };
    // Only a guest can transfer and sees the reward. With no login both entries are dimmed to
    // half, and with a linked account only the transfer entry is.
    const Case cases[] = {
        {kLOGIN_TYPE::None, 0.5f, 0.5f, false, false, false},
        {kLOGIN_TYPE::Guest, 1, 1, true, true, true},
        {kLOGIN_TYPE::Google, 1, 0.5f, false, false, true},
        {kLOGIN_TYPE::Facebook, 1, 0.5f, false, false, true},
        {kLOGIN_TYPE::Twitter, 1, 0.5f, false, false, true},
        {kLOGIN_TYPE::GameCenter, 1, 0.5f, false, false, true},
    };
    GameManager* gm = GameManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.type));
        StoreLogin(c.type);
        UIConfig* config = Reopen();
        ASSERT_NE(config, nullptr);
        EXPECT_FLOAT_EQ(EntryAlpha(config, "Root/Account/BtnSignOut"), c.signOut);
        EXPECT_FLOAT_EQ(EntryLabelAlpha(config, "Root/Account/BtnSignOut"), c.signOut);
        EXPECT_FLOAT_EQ(EntryAlpha(config, "Root/Account/BtnTransfer"), c.link);
        EXPECT_FLOAT_EQ(EntryLabelAlpha(config, "Root/Account/BtnTransfer"), c.link);
        Node* reward = config->GetNode()->Find("Root/Account/BtnTransfer/Reward");
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward->ActiveSelf(), c.reward);
        if (c.reward) {
            EXPECT_EQ(reward->Find("Label")->GetComponent<UILabel>()->GetText(), "30");
        }

        // Touched in every case, dimmed or not, because a dimmed entry must also do nothing.
        config->OnTouchTransfer();
        EXPECT_EQ(gm->HasKey<UITransferAccount>(), c.transfers);
        if (c.transfers) {
            // Removes the transfer screen so that it cannot be mistaken for one opened by the next
            // case.
            gm->Pop<UITransferAccount>();
            Frames(1);
        }

        config->OnBtnSignOut();
        EXPECT_EQ(PopupShown(), c.asksToSignOut);
        if (c.asksToSignOut) {
            EXPECT_EQ(Popup()->MessageLabel()->GetText(), Local(40020));
            EXPECT_TRUE(Popup()->IsYesNoShown());
            // Answering no keeps the login in place for the check below and leaves no question
            // open for the next case.
            Popup()->OnBtnNo();
        }
        EXPECT_EQ(DataManager::Instance()->ConfigData().LOGIN_TYPE, c.type);  // nothing was signed out
        EXPECT_TRUE(gm->HasKey<UIConfig>());
    }
}

TEST_F(UIConfigTest, AGuestWhoLinksAnAccountLeavesBothScreensAndLosesTheTransferEntry) {
    SignInGuest();
    // Set before the touch, so that the account name is there when the Facebook login runs.
    setenv("NIGHTMARK_FACEBOOK_USER", "minseo.fb", 1);
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    config->OnTouchTransfer();
    GameManager* gm = GameManager::Instance();
    UITransferAccount* transfer = gm->GetObject<UITransferAccount>();
    ASSERT_NE(transfer, nullptr);
    transfer->OnTouchFacebook();
    // Linking finishes some time after the touch, so the frames are pumped until the transfer
    // screen has gone; the settings screen must have left with it.
    ASSERT_TRUE(PumpUntil([&] { return !gm->HasKey<UITransferAccount>(); }));
    EXPECT_FALSE(gm->HasKey<UIConfig>());
    // Matches the 30 shown on the entry's reward badge.
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 30);
    Frames(1);
    config = OpenConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_FLOAT_EQ(EntryAlpha(config, "Root/Account/BtnTransfer"), 0.5f);
    EXPECT_FALSE(config->GetNode()->Find("Root/Account/BtnTransfer/Reward")->ActiveSelf());
    config->OnTouchTransfer();
    EXPECT_FALSE(gm->HasKey<UITransferAccount>());
}

TEST_F(UIConfigTest, ATouchOnASwitchRowTogglesItAndTheBackKeyCloses) {
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    ScriptedInput input;
    Engine::Get().SetInputSource(&input);
    Node* row = config->GetNode()->Find("Root/Switches/Effect");
    ASSERT_NE(row, nullptr);
    Vector3 at = row->WorldPosition();
    // The row's position is in world units while taps are in screen units, hence the conversion.
    // Hitting 200 units left of the centre shows that the whole row takes the touch.
    input.Tap(Engine::Get().WorldToScreen({at.x - 200, at.y}));  // on the caption, not the switch picture
    Frames(3);
    EXPECT_FLOAT_EQ(SoundManager::Instance()->GetEffectVolume(), 0);
    EXPECT_EQ(Shown(config, "Effect"), 0);
    input.Back();
    Frames(3);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIConfig>());
    // The input source is a local object, so the engine has to let go of it before the test
    // returns.
    Engine::Get().SetInputSource(nullptr);
}

TEST_F(UIConfigTest, EveryButtonOfTheTemplateReachesAHandlerAndTheBackKeyCloses) {
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    auto buttons = config->GetNode()->GetComponentsInChildren<UIButton>(true);
    EXPECT_EQ(buttons.size(), 13u);  // five switches, two speeds, five entries, close
    // Buttons name their handler in a string, so a misspelt name would compile and show up only as
    // a dead button.
    for (UIButton* b : buttons) EXPECT_TRUE(config->HasHandler(b->onClick)) << b->GetNode()->GetName() << " -> " << b->onClick;
    EXPECT_TRUE(config->EscapeEvent);
    config->OnEscapeEvent();
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIConfig>());
}

TEST_F(UIConfigTest, SignOutAsksFirstThenReturnsToTheTitleWithTheAccountForgotten) {
    SignInGuest();
    bool directorDestroyed = false, bannerHidden = false;
    // Left empty until the hook runs, which tells a call with false from no call at all.
    std::optional<bool> achievementLogin;
    // Taken by reference, so the assignments below change the hooks the manager itself uses.
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    hooks.destroyStoryDirector = [&] { directorDestroyed = true; };
    hooks.hideBanner = [&] { bannerHidden = true; };
    hooks.setAchievementLogin = [&](bool login) { achievementLogin = login; };
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    config->OnBtnSignOut();
    ASSERT_TRUE(PopupShown());
    Popup()->OnBtnNo();  // changes nothing
    EXPECT_EQ(DataManager::Instance()->ConfigData().LOGIN_TYPE, kLOGIN_TYPE::Guest);
    EXPECT_FALSE(FirebaseManager::Instance()->GetUUID().empty());

    config->OnBtnSignOut();
    Popup()->OnBtnYes();
    ASSERT_TRUE(PumpUntil([] { return GameManager::Instance()->HasKey<UITitle>(); }));
    GameManager* gm = GameManager::Instance();
    // The exact list shows that the settings screen is gone and that nothing else was left open.
    EXPECT_EQ(gm->Keys(), (std::vector<std::string>{"UINetworkProgress", "UIBasePopup", "UITitle"}));
    EXPECT_EQ(DataManager::Instance()->ConfigData().LOGIN_TYPE, kLOGIN_TYPE::None);
    // Read through the preference manager as well, since the data manager's copy could be right
    // while the stored one is not.
    EXPECT_EQ(PreferenceManager::Instance()->Load<CONFIG_DATA>().LOGIN_TYPE, kLOGIN_TYPE::None);
    EXPECT_TRUE(FirebaseManager::Instance()->GetUUID().empty());
    EXPECT_TRUE(directorDestroyed);
    EXPECT_TRUE(bannerHidden);
    EXPECT_EQ(achievementLogin, std::optional<bool>(false));
    Frames(1);
    UITitle* title = gm->GetObject<UITitle>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->GetNode()->Find("Root/Buttons")->ActiveSelf());  // the player chooses again
    EXPECT_FALSE(gm->HasKey<UIValidClient>());
}

// Takes the mail link apart piece by piece: first the prefix, then the escaping, then the text
// after unescaping.
TEST_F(UIConfigTest, SupportMailNamesTheAccountAndIsEscapedAndFaqOpensItsPage) {
    SignInGuest();
    CONFIG_DATA c = DataManager::Instance()->ConfigData();
    c.BUNDLE_VERSION = 3;
    DataManager::Instance()->SetConfigData(c);
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    config->OnBtnSendMail();
    ASSERT_EQ(m_Device->m_ListOfURL.size(), 1u);
    const std::string url = m_Device->m_ListOfURL.back();

    const std::string head = "mailto:" + Local(40007) + "?subject=";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    ASSERT_EQ(url.rfind(head, 0), 0u) << url;
    size_t bodyAt = url.find("&body=");
    ASSERT_NE(bodyAt, std::string::npos);
    // The subject lies between the head and "&body=", and the body starts 6 characters further on,
    // the length of that marker.
    std::string subject = url.substr(head.size(), bodyAt - head.size()), body = url.substr(bodyAt + 6);
    // The percent sign is allowed because the escapes use it. A raw "&" or "=" in either part is
    // refused, as it could be read as part of the link's own structure.
    for (const std::string* part : {&subject, &body})
        for (char ch : *part)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || std::string("-_.*!()%").find(ch) != std::string::npos)
                << "unescaped '" << ch << "' in " << *part;
    EXPECT_EQ(subject.substr(0, 3), "%5B");  // "[" of the subject; spaces become %20, never "+"
    EXPECT_NE(subject.find("%20"), std::string::npos);
    EXPECT_EQ(Unescape(subject), Local(40008));
    const std::string rule(37, '=');
    // Rebuilds the body line by line, so the order of the lines, their labels and the line breaks
    // must match exactly.
    const std::string text = rule + "\n" + "ID : " + FirebaseManager::Instance()->GetUUID() + "\n" +
                             "DEVICE MODEL : Desktop\n" + "VERSION : " + Application::Version() + "\n" + "BUNDLE VERSION : 3\n" +
                             "PLATFORM : Android\n" + "LOGIN : Guest\n" + rule + "\n" + Local(40009);
    EXPECT_EQ(Unescape(body), text);

    config->OnBtnFAQ();
    ASSERT_EQ(m_Device->m_ListOfURL.size(), 2u);
    EXPECT_EQ(m_Device->m_ListOfURL.back(), Local(40042));
}

// Starts with the voice package refused, and checks that asking for it later fetches it without
// disturbing the rest of the record.
TEST_F(UIConfigTest, VoiceDownloadRunsTheValidationScreenForTheVoicePackageOnly) {
    SignInGuest();
    CONFIG_DATA c = DataManager::Instance()->ConfigData();
    c.VoiceDownload = kVOICE_DOWNLOAD::NotDownload;  // refused at the first start
    c.BUNDLE_VERSION = 1;
    DataManager::Instance()->SetConfigData(c);
    UIConfig* config = OpenConfig();
    ASSERT_NE(config, nullptr);
    config->OnTouchVoiceDownload();
    GameManager* gm = GameManager::Instance();
    // Checked before any frame is pumped: the choice is stored and the screens are swapped within
    // the touch itself.
    EXPECT_EQ(DataManager::Instance()->ConfigData().VoiceDownload, kVOICE_DOWNLOAD::Download);
    EXPECT_FALSE(gm->HasKey<UIConfig>());
    ASSERT_TRUE(gm->HasKey<UIValidClient>());

    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    std::string asked = Local(40065);
    // The part from "{0}" on is filled in at run time, so only the text before the placeholder is
    // compared.
    EXPECT_EQ(Popup()->MessageLabel()->GetText().substr(0, asked.find("{0}")), asked.substr(0, asked.find("{0}")));
    Popup()->OnBtnYes();
    ASSERT_TRUE(PumpUntil([&] { return !gm->HasKey<UIValidClient>(); }));
    EXPECT_TRUE(BundleManager::Instance()->GetBundle("voice"));
    CONFIG_DATA after = DataManager::Instance()->ConfigData();
    // The bundle version stays at the 1 stored above, and the guest is still signed in.
    EXPECT_EQ(after.BUNDLE_VERSION, 1);
    EXPECT_EQ(after.VoiceDownload, kVOICE_DOWNLOAD::Download);
    EXPECT_EQ(after.LOGIN_TYPE, kLOGIN_TYPE::Guest);
}
#endif
