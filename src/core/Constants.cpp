/*
 * Defines the paths of the UI prefabs and a list that gathers them. A path is made of
 * "Prefabs/UI/", a folder and the prefab's name, without an extension. AllPrefabPaths hands out
 * pointers to these same strings, so a caller can go through the prefabs without naming them one
 * by one. The two parts are kept in step by hand: a new prefab needs a definition here and an
 * entry in the list, and the compiler does not notice a forgotten entry.
 */
#include "core/Constants.h"

// These strings are built during static initialisation, whose order between source files is not
// fixed. A static initialiser in another file therefore cannot count on reading them; code that
// runs after start-up can.
const std::string Constants::kPREFAB_UI_AD_INTERSTITIAL = "Prefabs/UI/Ads/UIInterstitialAd";
const std::string Constants::kPREFAB_UI_NETWORK_PROGRESS = "Prefabs/UI/Common/UINetworkProgress";
const std::string Constants::kPREFAB_UI_ASSET_DIRECTION = "Prefabs/UI/Common/UIAssetDirection";
const std::string Constants::kPREFAB_UI_FADE = "Prefabs/UI/Common/UIFade";
const std::string Constants::kPREFAB_UI_TOPBAR = "Prefabs/UI/Common/UITopbar";
const std::string Constants::kPREFAB_UI_TOUCH_EFFECT = "Prefabs/UI/Common/UITouchEffect";
const std::string Constants::kPREFAB_UI_TOAST = "Prefabs/UI/Common/UIToast";
const std::string Constants::kPREFAB_UI_CASE_FILE = "Prefabs/UI/CaseFile/UICaseFile";
const std::string Constants::kPREFAB_UI_CASE_FILE_FILM = "Prefabs/UI/CaseFile/UICaseFileFilm";
const std::string Constants::kPREFAB_UI_CASE_FILE_FILM_SLOT = "Prefabs/UI/CaseFile/UICaseFileFilmSlot";
const std::string Constants::kPREFAB_UI_CASE_FILE_ILLUST = "Prefabs/UI/CaseFile/UICaseFileIllust";
const std::string Constants::kPREFAB_UI_CASE_FILE_PROFILE = "Prefabs/UI/CaseFile/UICaseFileProfile";
const std::string Constants::kPREFAB_UI_CASE_FILE_PROFILE_COMMENT = "Prefabs/UI/CaseFile/UICaseFileProfileComment";
const std::string Constants::kPREFAB_UI_CASE_FILE_PHOTO = "Prefabs/UI/CaseFile/UICaseFilePhoto";
const std::string Constants::kPREFAB_UI_CASE_FILE_RECORD = "Prefabs/UI/CaseFile/UICaseFileRecord";
// The constants of the three ending prefabs leave out the "Record" that the prefab names carry, so
// search for the path rather than for a name derived from the constant.
const std::string Constants::kPREFAB_UI_CASE_FILE_ENDING_SLOT = "Prefabs/UI/CaseFile/UICaseFileRecordEndingSlot";
const std::string Constants::kPREFAB_UI_CASE_FILE_BAD_ENDING_SLOT = "Prefabs/UI/CaseFile/UICaseFileRecordBadEndingSlot";
const std::string Constants::kPREFAB_UI_CASE_FILE_BAD_ENDING_POPUP = "Prefabs/UI/CaseFile/UICaseFileRecordBadEndingPopup";
const std::string Constants::kPREFAB_UI_CAUTION = "Prefabs/UI/Caution/UICaution";
const std::string Constants::kPREFAB_UI_CREDIT = "Prefabs/UI/Credit/UICredit";
const std::string Constants::kPREFAB_UI_CUT_SCENE = "Prefabs/UI/CutScene/UICutScene";
// Shorter than the prefab's name: both investigation constants stand for "InvestigationReport"
// prefabs.
const std::string Constants::kPREFAB_UI_INVESTIGATION = "Prefabs/UI/InvestigationReport/UIInvestigationReport";
const std::string Constants::kPREFAB_UI_INVESTIGATION_REWARD = "Prefabs/UI/InvestigationReport/UIInvestigationReportReward";
const std::string Constants::kPREFAB_UI_LOBBY = "Prefabs/UI/Lobby/UILobby";
// The words change places here: LOG_SCRIPT in the constant is "ScriptLog" in the prefab name, and
// the folder is just "Log".
const std::string Constants::kPREFAB_UI_LOG_SCRIPT = "Prefabs/UI/Log/UIScriptLog";
const std::string Constants::kPREFAB_UI_LOG_SCRIPT_SLOT = "Prefabs/UI/Log/UIScriptLogSlot";
const std::string Constants::kPREFAB_UI_LOGO = "Prefabs/UI/Logo/UILogo";
const std::string Constants::kPREFAB_UI_MAIL = "Prefabs/UI/Mail/UIMail";
const std::string Constants::kPREFAB_UI_MAIL_ATTACH_ITEM = "Prefabs/UI/Mail/UIMailAttachItem";
const std::string Constants::kPREFAB_UI_MAIL_POPUP = "Prefabs/UI/Mail/UIMailPopup";
const std::string Constants::kPREFAB_UI_MAIL_SLOT = "Prefabs/UI/Mail/UIMailSlot";
const std::string Constants::kPREFAB_UI_NOTICE = "Prefabs/UI/Notice/UINotice";
const std::string Constants::kPREFAB_UI_NOTICE_SLOT = "Prefabs/UI/Notice/UINoticeSlot";
// The folder is named after the popup, and the quit banner shares it.
const std::string Constants::kPREFAB_UI_QUIT = "Prefabs/UI/QuitPopup/UIQuitPopup";
const std::string Constants::kPREFAB_UI_QUIT_BANNER = "Prefabs/UI/QuitPopup/UIQuitBanner";
const std::string Constants::kPREFAB_UI_TITLE = "Prefabs/UI/Title/UITitle";
const std::string Constants::kPREFAB_UI_VALID_CLIENT = "Prefabs/UI/ValidClient/UIValidClient";
// These three popups share the "Popup" folder, while those of a single feature, such as mail, shop
// or side story, lie in that feature's folder.
const std::string Constants::kPREFAB_UI_ENTRY_POPUP = "Prefabs/UI/Popup/UIEntryPopup";
const std::string Constants::kPREFAB_UI_POPUP = "Prefabs/UI/Popup/UIPopup";
const std::string Constants::kPREFAB_UI_REVIEW_POPUP = "Prefabs/UI/Popup/UIReviewPopup";
// Kept in the "Script" folder although the constant does not say so. The path writes "NickName"
// with a second capital, unlike the single word in the constant.
const std::string Constants::kPREFAB_UI_INPUT_NICKNAME = "Prefabs/UI/Script/UIInputNickName";
const std::string Constants::kPREFAB_UI_SCRIPT = "Prefabs/UI/Script/UIScript";
const std::string Constants::kPREFAB_UI_SCRIPT_OPTION = "Prefabs/UI/Script/UIScriptOption";
// Shares the "Select" folder with the choice prefabs below.
const std::string Constants::kPREFAB_UI_ENDING_SELECTOR = "Prefabs/UI/Select/UIEndingSelector";
const std::string Constants::kPREFAB_UI_SELECT = "Prefabs/UI/Select/UISelect";
const std::string Constants::kPREFAB_UI_SELECT_IMAGE = "Prefabs/UI/Select/UISelectImage";
const std::string Constants::kPREFAB_UI_SELECT_TEXT = "Prefabs/UI/Select/UISelectText";
const std::string Constants::kPREFAB_UI_SELECT_TIMER = "Prefabs/UI/Select/UISelectTimer";
const std::string Constants::kPREFAB_UI_SHOP = "Prefabs/UI/Shop/UIShop";
const std::string Constants::kPREFAB_UI_SHOP_AD_SLOT = "Prefabs/UI/Shop/UIShopAdSlot";
const std::string Constants::kPREFAB_UI_SHOP_ITEM_SLOT = "Prefabs/UI/Shop/UIShopItemSlot";
const std::string Constants::kPREFAB_UI_SHOP_PACKAGE_SLOT = "Prefabs/UI/Shop/UIShopPackageSlot";
const std::string Constants::kPREFAB_UI_SHOP_SPECIAL_POPUP = "Prefabs/UI/Shop/UIShopSpecialPopup";
const std::string Constants::kPREFAB_UI_SIDE_STORY = "Prefabs/UI/SideStory/UISideStory";
const std::string Constants::kPREFAB_UI_SIDE_STORY_POPUP = "Prefabs/UI/SideStory/UISideStoryPopup";
const std::string Constants::kPREFAB_UI_SIDE_STORY_SLOT = "Prefabs/UI/SideStory/UISideStorySlot";
const std::string Constants::kPREFAB_UI_CHARACTER = "Prefabs/UI/Character/UICharacter";
const std::string Constants::kPREFAB_UI_BACKGROUND = "Prefabs/UI/Background/UIBackground";
const std::string Constants::kPREFAB_UI_CONFIG = "Prefabs/UI/Config/UIConfig";
// The prefab's name has no "Config" in it; only the folder and the constant do.
const std::string Constants::kPREFAB_UI_CONFIG_TRANSFER_ACCOUNT = "Prefabs/UI/Config/UITransferAccount";
// Returns pointers to the constants instead of copies, so an entry can be compared by address as
// well as by text. Taking an address is valid even before the string behind it is built, but
// reading through it is not. The entries follow the order of the definitions above, which makes a
// missing one easier to spot.
const std::vector<const std::string*>& Constants::AllPrefabPaths() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls. The language makes this first initialisation happen once, even if
    // several threads arrive together.
    static const std::vector<const std::string*> all = {
        &kPREFAB_UI_AD_INTERSTITIAL,
        &kPREFAB_UI_NETWORK_PROGRESS,
        &kPREFAB_UI_ASSET_DIRECTION,
        &kPREFAB_UI_FADE,
        &kPREFAB_UI_TOPBAR,
        &kPREFAB_UI_TOUCH_EFFECT,
        &kPREFAB_UI_TOAST,
        &kPREFAB_UI_CASE_FILE,
        &kPREFAB_UI_CASE_FILE_FILM,
        &kPREFAB_UI_CASE_FILE_FILM_SLOT,
        &kPREFAB_UI_CASE_FILE_ILLUST,
        &kPREFAB_UI_CASE_FILE_PROFILE,
        &kPREFAB_UI_CASE_FILE_PROFILE_COMMENT,
        &kPREFAB_UI_CASE_FILE_PHOTO,
        &kPREFAB_UI_CASE_FILE_RECORD,
        &kPREFAB_UI_CASE_FILE_ENDING_SLOT,
        &kPREFAB_UI_CASE_FILE_BAD_ENDING_SLOT,
        &kPREFAB_UI_CASE_FILE_BAD_ENDING_POPUP,
        &kPREFAB_UI_CAUTION,
        &kPREFAB_UI_CREDIT,
        &kPREFAB_UI_CUT_SCENE,
        &kPREFAB_UI_INVESTIGATION,
        &kPREFAB_UI_INVESTIGATION_REWARD,
        &kPREFAB_UI_LOBBY,
        &kPREFAB_UI_LOG_SCRIPT,
        &kPREFAB_UI_LOG_SCRIPT_SLOT,
        &kPREFAB_UI_LOGO,
        &kPREFAB_UI_MAIL,
        &kPREFAB_UI_MAIL_ATTACH_ITEM,
        &kPREFAB_UI_MAIL_POPUP,
        &kPREFAB_UI_MAIL_SLOT,
        &kPREFAB_UI_NOTICE,
        &kPREFAB_UI_NOTICE_SLOT,
        &kPREFAB_UI_QUIT,
        &kPREFAB_UI_QUIT_BANNER,
        &kPREFAB_UI_TITLE,
        &kPREFAB_UI_VALID_CLIENT,
        &kPREFAB_UI_ENTRY_POPUP,
        &kPREFAB_UI_POPUP,
        &kPREFAB_UI_REVIEW_POPUP,
        &kPREFAB_UI_INPUT_NICKNAME,
        &kPREFAB_UI_SCRIPT,
        &kPREFAB_UI_SCRIPT_OPTION,
        &kPREFAB_UI_ENDING_SELECTOR,
        &kPREFAB_UI_SELECT,
        &kPREFAB_UI_SELECT_IMAGE,
        &kPREFAB_UI_SELECT_TEXT,
        &kPREFAB_UI_SELECT_TIMER,
        &kPREFAB_UI_SHOP,
        &kPREFAB_UI_SHOP_AD_SLOT,
        &kPREFAB_UI_SHOP_ITEM_SLOT,
        &kPREFAB_UI_SHOP_PACKAGE_SLOT,
        &kPREFAB_UI_SHOP_SPECIAL_POPUP,
        &kPREFAB_UI_SIDE_STORY,
        &kPREFAB_UI_SIDE_STORY_POPUP,
        &kPREFAB_UI_SIDE_STORY_SLOT,
        &kPREFAB_UI_CHARACTER,
        &kPREFAB_UI_BACKGROUND,
        &kPREFAB_UI_CONFIG,
        &kPREFAB_UI_CONFIG_TRANSFER_ACCOUNT};
    return all;
}
