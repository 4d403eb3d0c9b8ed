/*
 * Builds the scene in which side-story and investigation screens can be opened, paid for and
 * inspected in memory. SetUp holds the packages first, then loads the texts from them, fills in
 * the values and server data, and installs the story director last. Derived fixtures change the
 * content by overriding Scripts or Atlas, which SetUp calls. Tests write the player's record
 * through User and its helpers, open a screen, and look at its slots, popup text or toasts.
 */
#pragma once
// The side-story list and the investigation report on a scene like the game's: the sample
// story's tables and texts held as an in-memory Scripts package, a side-story atlas drawn in
// memory, the story director, and a game server stand-in that answers every update with the
// values it was sent (as the game server merges them).
#include "app/CompositionRoot.h"
#include "story/StoryScreenFixture.h"
#include "support/ScreenScene.h"
#include "support/ShownToasts.h"
#include "support/EchoedUpdates.h"
#include "support/SampleScripts.h"

#include "core/UIToast.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "screens/UIInvestigationReport.h"
#include "screens/UIInvestigationReportReward.h"
#include "screens/UISideStory.h"
#include "screens/UISideStoryPopup.h"
#include "screens/UISideStorySlot.h"
#include "story/ScriptManager.h"

#include <atomic>

namespace side_story_test {

// Thumbnails of the sample side stories: a lit street band, dimmed when not bought.
inline std::map<std::string, std::string> SideStoryAtlas() {
    using story_test::Mix;
    using story_test::Rgba;
    const int w = 600, h = 180;
    // Each sprite name is paired with its row in the sheet. Three stories with three states make 9
    // rows, so the image is 600 x 1620; SS_12_ENABLE is row 4 and starts at y 720.
    std::vector<std::pair<std::string, int>> names;
    for (const char* base : {"SS_11", "SS_12", "SS_13"})
        for (const char* suffix : {"", "_ENABLE", "_DISABLE"}) names.emplace_back(std::string(base) + suffix, int(names.size()));
    std::string png = story_test::Png(w, h * int(names.size()), [&](int x, int y) {
        int row = y / h, ry = y % h;
        bool disabled = names[row].first.ends_with("_DISABLE");
        uint32_t sky = Mix(Rgba(0x2C2F50), Rgba(0x141630), ry / float(h));
        bool lamp = (x - 120 * (1 + row % 3)) * (x - 120 * (1 + row % 3)) + (ry - 60) * (ry - 60) < 900;
        uint32_t c = lamp ? Rgba(0xE9A23B) : ry > 120 ? Rgba(0x1B1D33) : sky;
        // The 4-pixel border is painted last, over lamp and ground, so it is unbroken. Amber marks
        // the _ENABLE state, and the other two states get a dull blue.
        if (x < 4 || x >= w - 4 || ry < 4 || ry >= h - 4) c = Rgba(names[row].first.ends_with("_ENABLE") ? 0xE9A23B : 0x3A3E66);
        // Dimming covers the finished cell, border included.
        return disabled ? Mix(c, Rgba(0x101122), 0.55f) : c;
    });
    Json sprites = Json::array();
    // The rectangles use the same row numbers as the drawing above, so a name and its picture stay
    // together if the lists change.
    for (const auto& [name, row] : names) sprites.push_back({{"name", name}, {"x", 0}, {"y", row * h}, {"w", w}, {"h", h}});
    Json prefab = {{"sheet", "Atlas/SideStory.png"}, {"sprites", sprites}};
    // The package keys carry the "Pre/" prefix, while the sheet path inside the prefab is written
    // without it.
    return {{"Pre/Atlas/SideStory.prefab", prefab.dump()}, {"Pre/Atlas/SideStory.png", png}};
}

class SideStoryScreenFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseGameResources();
        // The network client is reset here and again at the end of TearDown, so state from one
        // test doesn't reach the next.
        ResetNetworkClient();
        gm = BuildStoryScene(&input);
        // Held before the bundle text table is loaded below, since that table comes from this
        // package. Scripts and Atlas are virtual and SetUp is no constructor, so a derived
        // fixture's versions are used.
        Hold("scripts", Scripts());
        Hold("atlas", Atlas());
        Hold("bg", {{"Pre/Textures/BG/TAXI.png", story_test::NightStreetPng()}});
        // Gives a half-second silent clip for whatever path is asked for, so no sound files have
        // to be in the packages.
        SoundManager::SetBundleClipLoader([](kBUNDLE, const std::string& path) { return AudioClip::Silent(path, 0.5f); });
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        popup = PushHiddenPopup();
        // SetRemain calculates with the same 1800 seconds; change both together.
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INVESTIGATION_DELAY, 1800}});
        ASSERT_TRUE(DataManager::Instance()->SetServerData(R"({"PLATFORM_DATA":{"AOS":{}},"DT":1700000000000})"));
        gm->ClearTick();
        ServeEchoedUpdates(http, updates);
        sm = ScriptManager::Instance();
        sm->Initialization();
        CompositionRoot::InstallStoryDirector();
    }
    void TearDown() override {
        SoundManager::SetBundleClipLoader(nullptr);
        // BuildStoryScene was given the address of input, a member that dies with this fixture, so
        // the engine must let go of it here.
        Engine::Get().SetInputSource(nullptr);
        ScriptManager::GetHooks() = {};
        NetworkManager::GetHooks() = {};
        GameFixture::TearDown();
        ResetNetworkClient();
    }
    virtual std::map<std::string, std::string> Scripts() const { return SampleScripts(); }
    virtual std::map<std::string, std::string> Atlas() const { return SideStoryAtlas(); }
    void Hold(const std::string& name, const std::map<std::string, std::string>& assets) { HoldAssets(name, assets); }
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    // Replaces the whole item list, so other items the player held are gone afterwards.
    void SetKeys(int keys) { User().ITEM = {{Constants::kITEM_KEY, keys}}; }
    int Keys() const { return DataManager::Instance()->GetItemCount(Constants::kITEM_KEY); }
    UISideStory* OpenList() {
        gm->Push<UISideStory>(Constants::kPREFAB_UI_SIDE_STORY);
        Frames(1);
        return gm->GetObject<UISideStory>();
    }
    UISideStorySlot* SlotOf(UISideStory* list, int index) const {
        for (UISideStorySlot* s : list->Slots())
            if (s->GetData().INDEX == index) return s;
        return nullptr;
    }
    UISideStoryPopup* StoryPopup() const { return gm->GetObject<UISideStoryPopup>(); }
    UIInvestigationReport* OpenReport() {
        gm->Push<UIInvestigationReport>(Constants::kPREFAB_UI_INVESTIGATION);
        Frames(1);
        return gm->GetObject<UIInvestigationReport>();
    }
    // INVESTIGATION_DT such that `seconds` of the cool-down are left now.
    void SetRemain(double seconds) {
        // The start time is put back by the part of the 1800 seconds already spent, in
        // milliseconds. SetRemain(65) gives now - 1,735,000; SetRemain(0) gives a cool-down that
        // has just run out.
        int64_t now = NetworkManager::Instance()->GetCurrentUTCTime();
        User().INVESTIGATION_DT = now - static_cast<int64_t>((1800 - seconds) * 1000);
    }
    std::vector<UIToast*> Toasts() const { return ShownToasts(); }
    bool PopupShown() const { return popup->GetNode()->ActiveSelf(); }
    std::string PopupText() const { return popup->MessageLabel() ? popup->MessageLabel()->GetText() : ""; }
    static std::string Bundle(int code) { return TextManager::Instance()->GetBundleText(code); }
    static std::string Local(int code) { return TextManager::Instance()->GetLocalText(code); }
    static const DIRECTION_SEQ_DATA* Row(int index) {
        // The list is kept in a static so that the returned pointer outlives the call. The next
        // call assigns it again, so use or copy one row before asking for another.
        static std::vector<DIRECTION_SEQ_DATA> rows;
        rows = ScriptManager::Instance()->SideStorySeqList();
        for (const auto& r : rows)
            if (r.INDEX == index) return &r;
        return nullptr;
    }

    ScriptedInput input;
    TestHttpServer http;
    std::atomic<int> updates{0};
    GameManager* gm = nullptr;
    ScriptManager* sm = nullptr;
    UIBasePopup* popup = nullptr;
};

}  // namespace side_story_test
