#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A decoded sound. Its length is known on every device, the silent one included (read from
// the WAV or Ogg headers), so voice timing works the same with or without a sound card.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Null when the bytes are neither WAV nor Ogg Vorbis (logged once with `name`).
    static std::shared_ptr<AudioClip> FromBytes(const std::vector<uint8_t>& bytes, std::string name);
    // A built-in sound by path without extension (".ogg", then ".wav"); null when missing.
    static std::shared_ptr<AudioClip> LoadBuiltIn(const std::string& path);
    // A silent clip of a given length (tests).
    static std::shared_ptr<AudioClip> Silent(std::string name, float seconds);

    const std::string& Name() const { return m_sName; }
    float Length() const { return m_fLength; }
    // The mixer's chunk; null on the silent device.
    void* Chunk() const { return m_Chunk; }

    // Length from the headers; negative when unknown.
    static float ReadLength(const std::vector<uint8_t>& bytes);

private:
    AudioClip() = default;
    std::string m_sName;
    float m_fLength = 0;
    void* m_Chunk = nullptr;
};
