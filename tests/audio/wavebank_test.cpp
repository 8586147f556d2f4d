/*
 * Tests that WaveBank keeps every field through serialize and parse, that load treats a missing
 * file as absent but names the file in its errors, and that parse rejects each malformed layout
 * with a reason. The helpers build bank bytes by hand. le writes little-endian integers, RawWave
 * lays out one wave, and rawBank puts the magic and a wave count in front. That way each case can
 * spoil exactly one field of an otherwise well-formed bank. TempFolder gives each test its own
 * directory and removes it afterwards.
 */
#include "audio/wavebank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ulvora {
namespace {

// Emits the low width bytes of value, least significant first, and drops any higher bytes; for
// example le(48000, 2) gives 0x80 then 0xBB.
std::string le(std::uint32_t value, int width) {
    std::string out;
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// One wave's bytes, written field by field, so a case can spoil one field.
struct RawWave {
    std::string name = "w";
    std::uint32_t rate = 48000;
    std::uint32_t flags = 0;
    std::uint32_t frames = 2;
    std::size_t sampleBytes = 4;

    std::string bytes() const {
        // Layout: a one-byte name length, the name, a four-byte rate, a one-byte flags field, a
        // four-byte frame count, then sampleBytes filler bytes. The defaults of 2 frames in 4
        // bytes fit 16-bit samples, so changing frames alone leaves the samples short.
        return le(static_cast<std::uint32_t>(name.size()), 1) + name + le(rate, 4) + le(flags, 1) +
               le(frames, 4) + std::string(sampleBytes, '\x01');
    }
};

std::string rawBank(std::uint32_t count, const std::vector<RawWave>& waves, std::string tail = "") {
    // An 8-byte magic plus a 4-byte count makes the 12-byte header. The count is written apart
    // from waves.size(), so a case can claim more or fewer waves than follow.
    std::string out = "ULVWAVE1" + le(count, 4);
    for (const auto& wave : waves) out += wave.bytes();
    return out + tail;
}

class TempFolder {
  public:
    TempFolder() {
        // Joining the run's random seed and the current test's name gives each test in a run its
        // own folder.
        path = std::filesystem::temp_directory_path() /
               ("ulvora-wavebank-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    // remove_all deletes the folder together with anything a test wrote into it.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

TEST(WaveBank, KeepsEveryFieldThroughTheFile) {
    WaveBank bank;
    bank.add({"snd11", 64000, true, {0.0f, 0.5f, -0.5f, -1.0f, 0.999f}});
    bank.add({"click2", 44100, false, {0.25f}});

    // Only the serialized bytes reach the parsed bank, so every checked field must survive the
    // format.
    const WaveBank read = WaveBank::parse(bank.serialize());

    ASSERT_EQ(read.waves().size(), 2u);
    const auto note = read.find("snd11");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->sampleRate, 64000u);
    EXPECT_TRUE(note->looped);
    ASSERT_EQ(note->samples.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // The tolerance is one 16-bit step, because samples are stored as 16-bit values and come
        // back only approximately.
        EXPECT_NEAR(note->samples[i], bank.find("snd11")->samples[i], 1.0 / 32768) << i;
    }
    const auto click = read.find("click2");
    ASSERT_TRUE(click);
    EXPECT_FALSE(click->looped);
    EXPECT_EQ(click->sampleRate, 44100u);
    EXPECT_EQ(read.find("SND11"), nullptr);  // names match exactly
    // A prefix of a stored name does not match either.
    EXPECT_EQ(read.find("snd1"), nullptr);
}

TEST(WaveBank, MissingFileIsReportedAsAbsentNotAsAnError) {
    TempFolder folder;
    // A file that does not exist gives an empty optional rather than a WaveBankError.
    EXPECT_FALSE(WaveBank::load(folder.path / "sounds.dat").has_value());
}

TEST(WaveBank, LoadsTheFileAndNamesItInErrors) {
    TempFolder folder;
    WaveBank bank;
    bank.add({"beep", 48000, false, {0.1f, 0.2f}});
    const auto file = folder.path / "sounds.dat";
    // The temporary stream is flushed and closed at the end of this statement, before load reads
    // the file.
    std::ofstream(file, std::ios::binary) << bank.serialize();

    const auto loaded = WaveBank::load(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->find("beep"));

    // trunc replaces the valid bank with bytes that lack the magic, so the same path now fails.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "RIFF....WAVE";
    try {
        WaveBank::load(file);
        FAIL() << "a malformed bank must not load";
    } catch (const WaveBankError& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("not a wave bank"), std::string::npos);
    }
}

struct Malformed {
    const char* what;
    std::string bytes;
    const char* message;
};

TEST(WaveBank, RejectsMalformedFilesWithTheReason) {
    // Each case departs from the well-formed base rawBank(1, {RawWave{}}) in one place. For
    // example, "header cut short" ends two bytes into the rate, and "too many waves" must be
    // refused for its count alone.
    const std::vector<Malformed> cases = {
        {"empty file", "", "file ends inside the header"},
        {"other magic", "ULVWAVE2" + le(1, 4) + RawWave{}.bytes(), "not a wave bank"},
        {"no waves", rawBank(0, {}), "wave count 0"},
        {"too many waves", rawBank(5000, {RawWave{}}), "wave count 5000"},
        {"fewer waves than counted", rawBank(2, {RawWave{}}), "file ends inside a wave name"},
        {"short samples", rawBank(1, {RawWave{.frames = 3}}), "file ends inside the samples"},
        {"header cut short", rawBank(1, {}) + le(1, 1) + "w" + le(48000, 2),
         "file ends inside a wave header"},
        {"zero rate", rawBank(1, {RawWave{.rate = 0}}), "sample rate 0"},
        {"absurd rate", rawBank(1, {RawWave{.rate = 10'000'000}}), "sample rate 10000000"},
        {"unknown flag", rawBank(1, {RawWave{.flags = 2}}), "unknown flags 2"},
        {"no samples", rawBank(1, {RawWave{.frames = 0, .sampleBytes = 0}}), "has 0 samples"},
        {"empty name", rawBank(1, {RawWave{.name = ""}}), "1 to 64 characters"},
        {"blank in name", rawBank(1, {RawWave{.name = "a b"}}), "not printable ASCII"},
        {"same name twice", rawBank(2, {RawWave{.name = "x"}, RawWave{.name = "x"}}),
         "'x' appears twice"},
        {"bytes after the end", rawBank(1, {RawWave{}}, "!"),
         "unexpected bytes after the last wave"},
    };
    for (const auto& bad : cases) {
        try {
            WaveBank::parse(bad.bytes, "test.dat");
            ADD_FAILURE() << bad.what << ": accepted";
        } catch (const WaveBankError& error) {
            const std::string message = error.what();
            // rfind at position 0 checks that the message starts with the name passed to parse.
            EXPECT_EQ(message.rfind("test.dat: ", 0), 0u) << bad.what << ": " << message;
            EXPECT_NE(message.find(bad.message), std::string::npos) << bad.what << ": " << message;
        }
    }
    // The well-formed base of these cases loads.
    EXPECT_EQ(WaveBank::parse(rawBank(1, {RawWave{}})).waves().size(), 1u);
}

TEST(WaveBank, RefusesWavesItCouldNotWrite) {
    WaveBank bank;
    bank.add({"a", 48000, false, {0.0f}});
    // A duplicate name, empty samples, a zero rate and a 65-character name each throw, and the
    // final size of 1 shows that a refused add leaves the bank unchanged.
    EXPECT_THROW(bank.add({"a", 48000, false, {0.0f}}), WaveBankError);
    EXPECT_THROW(bank.add({"b", 48000, false, {}}), WaveBankError);
    EXPECT_THROW(bank.add({"c", 0, false, {0.0f}}), WaveBankError);
    EXPECT_THROW(bank.add({std::string(65, 'n'), 48000, false, {0.0f}}), WaveBankError);
    EXPECT_EQ(bank.waves().size(), 1u);
}

TEST(WaveBank, StoresSamplesAsSixteenBitsClipped) {
    WaveBank bank;
    // 2.0 and -2.0 lie past full scale and clip to 32767 and -32768; 0.5 becomes 0.5 × 32768 =
    // 16384, and each is written as two little-endian bytes.
    bank.add({"loud", 48000, false, {2.0f, -2.0f, 0.5f}});
    const std::string bytes = bank.serialize();
    // Header (12) + name length, name, rate, flags, frames (1 + 4 + 4 + 1 + 4).
    const std::string pcm = bytes.substr(12 + 14);
    // Three samples at two bytes each.
    ASSERT_EQ(pcm.size(), 6u);
    EXPECT_EQ(pcm.substr(0, 2), std::string("\xFF\x7F", 2));  // 32767
    EXPECT_EQ(pcm.substr(2, 2), std::string("\x00\x80", 2));  // -32768
    EXPECT_EQ(pcm.substr(4, 2), std::string("\x00\x40", 2));  // 16384
}

}  // namespace
}  // namespace ulvora
