/*
 * Shares pictures through Facebook and Twitter by way of a temporary PNG. Facebook authenticates,
 * writes the file, hands its path to the Android host and waits for a host message, so path and
 * callback live in members in between. Twitter writes the file before it authenticates, then opens
 * a compose dialog, and a closure carries path and callback instead.
 */
#include "core/UtilManager.h"
#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/render/Texture.h"
#include "platform/PlatformServices.h"
#include "services/AndroidManager.h"
#include "services/UISocialDialog.h"
#include "services/ZpFacebook.h"
#include "services/ZpTwitter.h"

#include <SDL.h>
#include <SDL_image.h>

namespace {
// A picture written as PNG under a fresh name in the persistent folder; empty on failure.
std::string WriteTempPicture(const std::shared_ptr<Texture>& picture) {
    if (!picture || !picture->Surface()) return {};
    // A fresh GUID keeps one share from overwriting the file of another still under way.
    std::string path = FileUtil::Join(Application::PersistentDataPath(), UtilManager::Instance()->GetNewGuid() + ".png");
    if (IMG_SavePNG(picture->Surface(), path.c_str()) != 0) {
        Log::Warning("SocialShare", std::string("cannot write the picture to share: ") + IMG_GetError());
        return {};
    }
    return path;
}
}  // namespace

// ---- Facebook ----

void ZpFacebook::OnCreate() {
    Ref<ZpFacebook> self(this);
    // Object and method names pick out the messages meant for this class, and the Ref is checked
    // in case one arrives after destruction.
    m_nHostSubscription = AndroidManager::OnHostMessage.Add([self](const std::string& object, const std::string& method, const std::string& message) {
        if (ZpFacebook* fb = self.Get(); fb && object == StaticTypeName() && method == "OnPostResult") fb->OnPostResult(message);
    });
}

void ZpFacebook::OnDestroy() { AndroidManager::OnHostMessage.Remove(m_nHostSubscription); }

void ZpFacebook::Initialization(std::string facebookId, std::string appId, std::string url) {
    m_sFacebookID = std::move(facebookId);
    m_sAppID = std::move(appId);
    m_sFacebookPageURL = std::move(url);
}

// Tells whether a client is installed, not whether Initialization has run.
bool ZpFacebook::IsInitialized() const { return PlatformServices::Facebook() != nullptr; }

std::string ZpFacebook::GetToken() const { return PlatformServices::Facebook() ? PlatformServices::Facebook()->GetToken() : std::string(); }

void ZpFacebook::Authenticate(std::function<void(const std::string&)> tokenCallback) {
    FacebookClient* client = PlatformServices::Facebook();
    if (!client) {
        if (tokenCallback) tokenCallback("");
        return;
    }
    // An empty token means failure. On success the host gets InitFacebook before the callback
    // runs, so Post's ShareWithFacebook call comes after it.
    client->Authenticate([tokenCallback](const std::string& token) {
        if (!token.empty()) AndroidManager::Instance()->CallMethod("InitFacebook");
        if (tokenCallback) tokenCallback(token);
    });
}

void ZpFacebook::Post(const std::string& message, const std::string& hashTag, std::shared_ptr<Texture> picture,
                      std::function<void(kPOST_RESULT)> successCallback) {
    Ref<ZpFacebook> self(this);
    Authenticate([self, picture, successCallback](const std::string& token) {
        ZpFacebook* fb = self.Get();
        if (!fb || token.empty()) {
            if (successCallback) successCallback(kPOST_RESULT::Error);
            return;
        }
        std::string path = WriteTempPicture(picture);
        if (path.empty()) {
            if (successCallback) successCallback(kPOST_RESULT::Error);
            return;
        }
        // Both members are set before the host call, so OnPostResult finds them however soon the
        // answer comes. Earlier failures report Error directly and leave them untouched.
        fb->m_PostCallback = successCallback;
        fb->m_sTmpImagePath = path;
        AndroidManager::Instance()->CallMethod("ShareWithFacebook", std::vector<HostValue>{HostValue(path)});
    });
}

void ZpFacebook::OnPostResult(const std::string& _result) {
    if (!m_sTmpImagePath.empty()) {
        FileUtil::Remove(m_sTmpImagePath);
        m_sTmpImagePath.clear();
    }
    auto callback = std::move(m_PostCallback);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly; doing so
    // before the call keeps a callback stored by a new Post.
    m_PostCallback = nullptr;
    if (!callback) return;
    if (_result == "Success") callback(kPOST_RESULT::Success);
    else if (_result == "Cancel") callback(kPOST_RESULT::Cancel);
    else if (_result == "Error") callback(kPOST_RESULT::Error);
}

void ZpFacebook::OpenURL() { Application::OpenURL(m_sFacebookPageURL); }

void ZpFacebook::SignOut() {
    if (FacebookClient* client = PlatformServices::Facebook(); client && client->HasToken()) client->SignOut();
}

// ---- Twitter ----

void ZpTwitter::Initialization(std::string url, std::string oauthToken, std::string oauthTokenSecret, std::string oauthConsumerKey,
                               std::string oauthConsumerSecret, std::string appID) {
    m_sTwitterURL = std::move(url);
    m_sOAuthToken = std::move(oauthToken);
    m_sOAuthTokenSecret = std::move(oauthTokenSecret);
    m_sOAuthConsumerKey = std::move(oauthConsumerKey);
    m_sOAuthConsumerSecret = std::move(oauthConsumerSecret);
    m_sAppID = std::move(appID);
}

void ZpTwitter::Authenticate(std::function<void(bool)> successCallback) {
    TwitterClient* client = PlatformServices::Twitter();
    if (!client) {
        if (successCallback) successCallback(false);
        return;
    }
    client->Authenticate(std::move(successCallback));
}

bool ZpTwitter::HasSession() const { return PlatformServices::Twitter() && PlatformServices::Twitter()->HasSession(); }

std::string ZpTwitter::GetSessionID() const {
    if (!HasSession()) return {};
    // The stand-in session has no numeric id of its own: a stable number from its token.
    std::string token = PlatformServices::Twitter()->SessionToken();
    // Each byte is xored in and the product wraps at 64 bits; the remainder keeps at most 12
    // digits. An empty token leaves the start value, giving "103934665603". Changing either
    // constant would change the id a given token yields.
    uint64_t h = 1469598103934665603ull;
    // unsigned char keeps bytes from 0x80 up from being sign-extended, which would make the id
    // depend on the platform's char.
    for (unsigned char c : token) h = (h ^ c) * 1099511628211ull;
    return std::to_string(h % 1000000000000ull);
}

void ZpTwitter::Tweet(std::shared_ptr<Texture> picture, const std::string& message, const std::vector<std::string>& tags,
                      std::function<void(bool)> successCallback) {
    // A picture that cannot be written leaves path empty and the tweet goes on with text alone,
    // unlike a Facebook post.
    std::string path = WriteTempPicture(picture);
    std::string text = message;
    // "Hi" with the tags "a" and "b" becomes "Hi #a #b".
    for (const auto& t : tags) text += " #" + t;
    // Serves a refused sign-in, a missing dialog and the dialog's own completion, so the file is
    // removed in each case. path is captured by value because Tweet may have returned by then.
    auto finish = [path, successCallback](bool sent) {
        if (!path.empty() && FileUtil::Exists(path)) FileUtil::Remove(path);
        if (successCallback) successCallback(sent);
    };
    if (HasSession()) {
        Compose(path, picture, text, finish);
        return;
    }
    Authenticate([path, picture, text, finish](bool ok) {
        if (!ok) return finish(false);
        // The instance is looked up when the answer arrives instead of capturing this.
        ZpTwitter::Instance()->Compose(path, picture, text, finish);
    });
}

void ZpTwitter::Compose(const std::string& path, std::shared_ptr<Texture> picture, const std::string& text, std::function<void(bool)> done) {
    // The compose dialog of the client library; the image is "file://" + path.
    UISocialDialog* dialog = UISocialDialog::Open();
    if (!dialog) return done(false);
    // path only tells whether a PNG was written; the dialog receives the texture itself.
    dialog->ShowCompose("Twitter", path.empty() ? nullptr : picture, text, std::move(done));
}

void ZpTwitter::OpenURL() { Application::OpenURL(m_sTwitterURL); }

void ZpTwitter::SignOut() {
    if (TwitterClient* client = PlatformServices::Twitter(); client && client->HasSession()) client->SignOut();
}
