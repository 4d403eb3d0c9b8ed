#include "engine/Log.h"
#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {
// Sets or clears one environment variable for the test's length.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (m_Old) setenv(m_Name, m_Old->c_str(), 1);
        else unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

struct AudioDeviceTest : ::testing::Test {
    void SetUp() override {
        m_Dir = std::filesystem::temp_directory_path() / ("nm-audio-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Dir);
        m_OldSink = Log::SetSink([this](Log::Level level, const std::string& line) {
            if (level != Log::Level::Info) warnings.push_back(line);
        });
    }
    void TearDown() override {
        AudioDevice::Close();
        Log::SetSink(m_OldSink);
        std::filesystem::remove_all(m_Dir);
    }
    std::filesystem::path m_Dir;
    std::vector<std::string> warnings;
    Log::Sink m_OldSink;
};
}  // namespace

#ifdef __linux__
// A machine with no sound card and no sound server: one plain line, the mixer never opened
// (its library would print a page of errors), and the game plays on silently.
TEST_F(AudioDeviceTest, WithoutSoundHardwareSaysSoOnceAndStaysSilent) {
    EnvVar driver("SDL_AUDIODRIVER", std::nullopt), pulse("PULSE_SERVER", std::nullopt);
    EnvVar runtime("XDG_RUNTIME_DIR", m_Dir.string());  // no pulse or pipewire socket in it
    const std::string noCards = (m_Dir / "snd").string();
    testing::internal::CaptureStderr();
    AudioDevice::Open(false, noCards);
    AudioDevice::Open(false, noCards);  // a second try stays quiet
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(AudioDevice::IsSilent());
    ASSERT_EQ(warnings.size(), 1u) << printed;
    EXPECT_NE(warnings[0].find("plays silently"), std::string::npos) << warnings[0];
    EXPECT_EQ(printed.find("ALSA"), std::string::npos) << printed;
}

// A driver asked for by name is tried even without a card: here SDL's dummy output, which
// opens and plays.
TEST_F(AudioDeviceTest, AnAskedForDriverOpensTheMixer) {
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    AudioDevice::Open(false, (m_Dir / "snd").string());
    EXPECT_FALSE(AudioDevice::IsSilent());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    AudioDevice::Close();
    EXPECT_TRUE(AudioDevice::IsSilent());
}
#endif
