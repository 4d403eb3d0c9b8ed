#pragma once
// The client's fixed numbers, paths and enumerations; the codes it shares with the server come
// from shared/WireConstants.h. Enumeration member names double as resource names, scene tags
// and keys, so their spelling is what is looked up.
#include "engine/meta/Enum.h"
#include "shared/WireConstants.h"

#include <cstdint>
#include <string>
#include <vector>

// Content packages; the member name is the package name (lower-cased when opened).
NM_ENUM(kBUNDLE, Ads, Atlas, Object, Scripts, BGM, Effect, Voice, BG, CutScene, Etc, Illust, ImageChoice, Lobby, Record, Share)

// Scene tags; the member name is the tag text.
NM_ENUM(kTAG, UIRoot, MainCamera, AudioSourceForBGM, AudioSourceForEffect, AudioSourceForVoice, InputTouchObject, Initialization)

NM_ENUM(kLOGIN_TYPE, None, Guest, Google, Facebook, Twitter, GameCenter)
NM_ENUM(kVOICE_DOWNLOAD, None, Download, NotDownload)
// Advertisement placements; the member name is the placement name.
NM_ENUM(kAD, Investigation, Select, BadEnding, DefaultBanner)
// Effect sounds by file name; member 0 is also the touch sound.
NM_ENUM(kSOUND_EFFECT, btn003MenuSelect, btn002Film, FILM, FilmChoice, Confirm, Cancel, Popup, Purchase, Choice, JOURNAL,
        ToastString, Newspaper, Reward, Store, Notopen, open, pricechoice)
NM_ENUM(kSOUND_BGM, NightmarkTitle)
NM_ENUM(kACHIEVEMENT, MomentOfChoice_1 = 1, WrongChoice_1, LuckyFourLeafClover_1, RightChoice_1, WrongChoice_2,
        LuckyFourLeafClover_2, WhoIsTheKiller, RightChoice_2, WrongChoice_3, LuckyFourLeafClover_3, WrongChoice_4,
        LuckyFourLeafClover_4, WrongChoice_5, RightChoice_3, MomentOfChoice_2, CorrectResult, LuckyFourLeafClover_5,
        PerfectResult, TheKeyToOpeningTheTruth_1, HiddenStory_1, TheKeyToOpeningTheTruth_2, TheKeyToOpeningTheTruth_3,
        HiddenStory_2, HiddenStory_3, TheKeyToOpeningTheTruth_4, HiddenStory_4, TheKeyToOpeningTheTruth_5)
// The story's eight characters, valued by their character codes (the heroine is 1; her
// second portrait set uses code 2 in scripts).
NM_ENUM(kCHARACTER, Yeonhwa = 1, Jiho = 3, Seokjin = 4, Mirae = 5, Daeho = 6, Sora = 7, Wonsik = 9, Haneul = 13)
NM_ENUM(kTUTORIAL, ImageSelect)

class Constants : public WireConstants {
public:
    static constexpr int kTEXT_CONFIRM = 40001;
    static constexpr int kTEXT_CANCEL = 40002;


    // Screen and item template paths: "Prefabs/UI/" + folder + "/" + file.
    static const std::string kPREFAB_UI_AD_INTERSTITIAL;
    static const std::string kPREFAB_UI_NETWORK_PROGRESS;
    static const std::string kPREFAB_UI_ASSET_DIRECTION;
    static const std::string kPREFAB_UI_FADE;
    static const std::string kPREFAB_UI_TOPBAR;
    static const std::string kPREFAB_UI_TOUCH_EFFECT;
    static const std::string kPREFAB_UI_TOAST;
    static const std::string kPREFAB_UI_CASE_FILE;
    static const std::string kPREFAB_UI_CASE_FILE_FILM;
    static const std::string kPREFAB_UI_CASE_FILE_FILM_SLOT;
    static const std::string kPREFAB_UI_CASE_FILE_ILLUST;
    static const std::string kPREFAB_UI_CASE_FILE_PROFILE;
    static const std::string kPREFAB_UI_CASE_FILE_PROFILE_COMMENT;
    static const std::string kPREFAB_UI_CASE_FILE_PHOTO;
    static const std::string kPREFAB_UI_CASE_FILE_RECORD;
    static const std::string kPREFAB_UI_CASE_FILE_ENDING_SLOT;
    static const std::string kPREFAB_UI_CASE_FILE_BAD_ENDING_SLOT;
    static const std::string kPREFAB_UI_CASE_FILE_BAD_ENDING_POPUP;
    static const std::string kPREFAB_UI_CAUTION;
    static const std::string kPREFAB_UI_CREDIT;
    static const std::string kPREFAB_UI_CUT_SCENE;
    static const std::string kPREFAB_UI_INVESTIGATION;
    static const std::string kPREFAB_UI_INVESTIGATION_REWARD;
    static const std::string kPREFAB_UI_LOBBY;
    static const std::string kPREFAB_UI_LOG_SCRIPT;
    static const std::string kPREFAB_UI_LOG_SCRIPT_SLOT;
    static const std::string kPREFAB_UI_LOGO;
    static const std::string kPREFAB_UI_MAIL;
    static const std::string kPREFAB_UI_MAIL_ATTACH_ITEM;
    static const std::string kPREFAB_UI_MAIL_POPUP;
    static const std::string kPREFAB_UI_MAIL_SLOT;
    static const std::string kPREFAB_UI_NOTICE;
    static const std::string kPREFAB_UI_NOTICE_SLOT;
    static const std::string kPREFAB_UI_QUIT;
    static const std::string kPREFAB_UI_QUIT_BANNER;
    static const std::string kPREFAB_UI_TITLE;
    static const std::string kPREFAB_UI_VALID_CLIENT;
    static const std::string kPREFAB_UI_ENTRY_POPUP;
    static const std::string kPREFAB_UI_POPUP;
    static const std::string kPREFAB_UI_REVIEW_POPUP;
    static const std::string kPREFAB_UI_INPUT_NICKNAME;
    static const std::string kPREFAB_UI_SCRIPT;
    static const std::string kPREFAB_UI_SCRIPT_OPTION;
    static const std::string kPREFAB_UI_ENDING_SELECTOR;
    static const std::string kPREFAB_UI_SELECT;
    static const std::string kPREFAB_UI_SELECT_IMAGE;
    static const std::string kPREFAB_UI_SELECT_TEXT;
    static const std::string kPREFAB_UI_SELECT_TIMER;
    static const std::string kPREFAB_UI_SHOP;
    static const std::string kPREFAB_UI_SHOP_AD_SLOT;
    static const std::string kPREFAB_UI_SHOP_ITEM_SLOT;
    static const std::string kPREFAB_UI_SHOP_PACKAGE_SLOT;
    static const std::string kPREFAB_UI_SHOP_SPECIAL_POPUP;
    static const std::string kPREFAB_UI_SIDE_STORY;
    static const std::string kPREFAB_UI_SIDE_STORY_POPUP;
    static const std::string kPREFAB_UI_SIDE_STORY_SLOT;
    static const std::string kPREFAB_UI_CHARACTER;
    static const std::string kPREFAB_UI_BACKGROUND;
    static const std::string kPREFAB_UI_CONFIG;
    static const std::string kPREFAB_UI_CONFIG_TRANSFER_ACCOUNT;
    // Every template path above, for tools and tests that walk them.
    static const std::vector<const std::string*>& AllPrefabPaths();
};
