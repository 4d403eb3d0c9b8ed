#pragma once
#include "core/ZpObject.h"
#include "shared/SERVER_DATA.h"

#include <functional>
#include <memory>
#include <string>

class BoxCollider;
class Texture;
class UITexture;

// One notice: its picture, from the device's notice cache or downloaded once into it; touching
// it opens the notice's link.
class UINoticeSlot : public ZpObject {
    NM_TYPE(UINoticeSlot)
public:
    // The cache's information file for a picture address; empty when the address names no file.
    // The picture itself is this path followed by "_IMAGE".
    static std::string CachePath(const std::string& _imagePath);

    void OnCreate() override;
    void UpdateUI(const NOTICE_DATA& _data);
    // Called once the picture is shown (the list lays its slots out again).
    std::function<void()> OnLoaded;
    void OnBtn();

    const NOTICE_DATA& GetData() const { return m_Data; }
    // Height of the loaded picture; 0 until it is loaded.
    float Height() const;
    bool IsLoaded() const { return m_bLoaded; }
    bool IsDownloading() const { return m_bDownloading; }
    UITexture* GetTexture() const { return m_Texture.Get(); }
    BoxCollider* Collider() const { return m_BoxCollider.Get(); }

private:
    bool LoadFromCache(const std::string& infoPath);
    void ResDownload(const std::string& error, const std::vector<uint8_t>& bytes);
    void SaveCache(const std::string& infoPath, const Texture& texture);
    void UseTexture(std::shared_ptr<Texture> texture);

    Ref<BoxCollider> m_BoxCollider;
    Ref<UITexture> m_Texture;
    NOTICE_DATA m_Data;
    // The request queue owns the running download; its answer finds the slot through a weak
    // handle, so a slot destroyed meanwhile drops it.
    bool m_bDownloading = false;
    bool m_bLoaded = false;
};
