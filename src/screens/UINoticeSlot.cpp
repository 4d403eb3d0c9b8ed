/*
 * Shows one notice picture, taken from a disk cache when a valid copy is there and downloaded
 * otherwise. UpdateUI tries LoadFromCache first and queues a DownloadFilePacket only when that
 * gives nothing; the answer reaches ResDownload, which shows the picture and then writes it to the
 * cache. Both paths end in UseTexture, which sizes the widget and its touch area and calls
 * OnLoaded. A cache entry is two files, a JSON record of the size and the PNG beside it, and it
 * counts only when the two agree.
 */
#include "screens/UINoticeSlot.h"

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/meta/RecordJson.h"
#include "engine/render/Texture.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UITexture.h"
#include "net/DownloadFilePacket.h"
#include "net/DownloadManager.h"

#include <SDL.h>
#include <SDL_image.h>

NM_REGISTER_COMPONENT(UINoticeSlot);

std::string UINoticeSlot::CachePath(const std::string& _imagePath) {
    std::string name = _imagePath;
    // Only the last path segment names the entry: "banners/event.png" is cached as
    // "NoticeCache/event", with its picture in "NoticeCache/event_IMAGE".
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (size_t png = name.rfind(".png"); png != std::string::npos) name = name.substr(0, png);
    // An empty or dot name would resolve to the cache folder itself or its parent, and a backslash
    // can act as a separator on some platforms. The empty result tells the callers to skip the
    // cache, both for reading and for writing.
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) return {};
    return FileUtil::Join(FileUtil::Join(Application::PersistentDataPath(), "NoticeCache"), name);
}

void UINoticeSlot::OnCreate() {
    m_BoxCollider = Ref<BoxCollider>(GetNode()->GetComponent<BoxCollider>());
    if (Node* t = GetNode()->Find("Texture")) m_Texture = Ref<UITexture>(t->GetComponent<UITexture>());
    AddHandler("OnBtn", [this] { OnBtn(); });
}

void UINoticeSlot::UpdateUI(const NOTICE_DATA& _data) {
    m_Data = _data;
    Show();
    std::string infoPath = CachePath(_data.IMAGE_PATH);
    // A damaged entry makes LoadFromCache return false, so control falls through to the download,
    // which then replaces the entry.
    if (!infoPath.empty() && FileUtil::Exists(infoPath) && LoadFromCache(infoPath)) return;
    if (_data.IMAGE_PATH.empty()) return;
    auto packet = std::make_unique<DownloadFilePacket>(
        [self = Ref<UINoticeSlot>(this)](const std::string& error, const std::vector<uint8_t>& bytes) {
            if (UINoticeSlot* slot = self.Get()) slot->ResDownload(error, bytes);
        });
    packet->SetPath(_data.IMAGE_PATH);
    // Set before the packet is handed over, so an answer arriving inside AddPacket would still
    // leave the flag cleared.
    m_bDownloading = true;
    DownloadManager::Instance()->AddPacket(std::move(packet));
}

bool UINoticeSlot::LoadFromCache(const std::string& infoPath) {
    NOTICE_FILE_DATA info;
    std::optional<std::string> text = FileUtil::ReadText(infoPath);
    // Parsing is told not to throw: broken text gives a discarded value and a missing file gives
    // null, and both fail the is_object test below.
    Json j = text ? Json::parse(*text, nullptr, false) : Json();
    // The picture always sits beside its information file; the stored path is not followed.
    std::optional<std::vector<uint8_t>> bytes = FileUtil::ReadBytes(infoPath + "_IMAGE");
    std::shared_ptr<Texture> texture;
    if (j.is_object() && nm_json::ReadJson(j, info) && bytes) texture = Texture::FromPNG(*bytes, infoPath);
    // The decoded size must match the record. A record of 600x200 beside a picture of 600x180 is
    // rejected.
    if (!texture || texture->Width() != info.WIDTH || texture->Height() != info.HEIGHT) {
        Log::Warning("UINoticeSlot::LoadFromCache", "damaged notice cache, downloading again: " + infoPath);
        return false;
    }
    UseTexture(std::move(texture));
    return true;
}

void UINoticeSlot::ResDownload(const std::string& error, const std::vector<uint8_t>& bytes) {
    m_bDownloading = false;
    if (!error.empty() || bytes.empty()) {
        Log::Warning("UINoticeSlot::ResDownload", m_Data.IMAGE_PATH + ": " + (error.empty() ? "no data" : error));
        return;
    }
    std::shared_ptr<Texture> texture = Texture::FromPNG(bytes, m_Data.IMAGE_PATH);
    if (!texture) return;
    // The picture is shown before it is saved, so a failed write costs only the cache. The pointer
    // is copied here because SaveCache still needs the texture.
    UseTexture(texture);
    std::string infoPath = CachePath(m_Data.IMAGE_PATH);
    if (!infoPath.empty()) SaveCache(infoPath, *texture);
}

void UINoticeSlot::SaveCache(const std::string& infoPath, const Texture& texture) {
    std::string picturePath = infoPath + "_IMAGE";
    FileUtil::MakeDirs(std::filesystem::path(infoPath).parent_path().string());
    // The picture first: an information file never points at a picture that is not there.
    std::string temp = picturePath + ".tmp";
    // The tests run in order: the PNG is written under a temporary name and renamed only when
    // complete, so a failed write leaves no partial file under the final name.
    if (!texture.Surface() || IMG_SavePNG(texture.Surface(), temp.c_str()) != 0 || std::rename(temp.c_str(), picturePath.c_str()) != 0) {
        Log::Warning("UINoticeSlot::SaveCache", "cannot write " + picturePath);
        FileUtil::Remove(temp);
        return;
    }
    NOTICE_FILE_DATA info;
    info.WIDTH = texture.Width();
    info.HEIGHT = texture.Height();
    info.IMAGE_PATH = picturePath;
    if (!FileUtil::WriteAtomic(infoPath, nm_json::WriteJson(info).dump())) Log::Warning("UINoticeSlot::SaveCache", "cannot write " + infoPath);
}

void UINoticeSlot::UseTexture(std::shared_ptr<Texture> texture) {
    UITexture* widget = m_Texture.Get();
    if (!widget || !texture) return;
    // The size is read here because the move below empties `texture`.
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    widget->mainTexture = std::move(texture);
    widget->MakePixelPerfect();
    if (BoxCollider* c = m_BoxCollider.Get()) {
        c->size = {w, h, 0};
        // The touch area hangs down from the origin: a 600x200 picture gets its centre at y -100
        // and covers y from 0 to -200.
        c->center = {0, -h / 2, 0};
    }
    // Set ahead of the callback, so a listener that asks for Height() already gets the picture's
    // height instead of 0.
    m_bLoaded = true;
    if (OnLoaded) OnLoaded();
}

float UINoticeSlot::Height() const {
    UITexture* t = m_Texture.Get();
    return m_bLoaded && t && t->mainTexture ? static_cast<float>(t->mainTexture->Height()) : 0;
}

void UINoticeSlot::OnBtn() {
    if (!m_Data.AOS_URL.empty()) Application::OpenURL(m_Data.AOS_URL);
}
