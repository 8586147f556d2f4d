/*
 * Keeps the place and default of every setting in one table of typed constants: a section, a key
 * and a fallback. Overloads of read and write pick the file's integer, bool or string operation
 * from the constant's type. The public functions build on these: the start-up group that
 * loadsettings and savesettings handle, the voice's name, pitch, speed and volume, the language,
 * the text look, the echo mode, and the system voice's rate and volume. A missing file is treated
 * as a first start and gets its first value written.
 */
#include "app/settings.h"

#include <algorithm>

namespace ulvora {

namespace {

// Where each setting lives and what it is when the file does not say.
template <typename T>
struct Setting {
    // The section and key name the entry in the settings file; the fallback is returned when the
    // file has no such entry.
    const char* section;
    const char* key;
    T fallback;
};

constexpr Setting<int> kLanguage{"environment", "language", 1000};
constexpr Setting<bool> kVoiceallowed{"voice", "voiceallowed", true};
constexpr Setting<const char*> kPerson{"Voice", "person", ""};
constexpr Setting<int> kPitch{"Voice", "pitch", 0};
constexpr Setting<int> kSpeed{"Voice", "speed", 0};
constexpr Setting<int> kVolume{"Voice", "volume", 255};
// Read by loadsettings and readsapi5; writesapi5 writes through kSapi5Written instead.
constexpr Setting<bool> kSapi5{"Voice", "sapi5", false};
// The SAPI 5 menu item has always written the key in capitals; the names
// match without regard to case, so both spellings are the one key.
constexpr Setting<bool> kSapi5Written{"Voice", "SAPI5", false};
constexpr Setting<bool> kUlvorasounds{"sounds", "ulvorasounds", true};
constexpr Setting<int> kSndvolume{"sounds", "sndvolume", 0};
constexpr Setting<bool> kBraillekeys{"keyboard", "braillekeys", false};
// The text size is a percentage, as writetextsize names its value.
constexpr Setting<int> kTextsize{"environment", "textsize", kDefaultTextSize};
// Enum settings are stored as their integer values and turned back by contrastof and echomodeof on
// reading.
constexpr Setting<int> kContrast{"environment", "contrast", static_cast<int>(Contrast::desktop)};
constexpr Setting<bool> kScreenreader{"sounds", "screenreader", false};
constexpr Setting<bool> kTranscript{"environment", "transcript", true};
constexpr Setting<int> kEchoMode{"sounds", "echo", static_cast<int>(EchoMode::characters)};
constexpr Setting<int> kVoice5Rate{"voice5", "rate", 0};
constexpr Setting<int> kVoice5Volume{"voice5", "volume", 0};

int read(const SettingsFile& file, const Setting<int>& setting) {
    return file.readInteger(setting.section, setting.key, setting.fallback);
}

bool read(const SettingsFile& file, const Setting<bool>& setting) {
    return file.readBool(setting.section, setting.key, setting.fallback);
}

// The const char* fallback becomes the std::string result when the entry is absent.
std::string read(const SettingsFile& file, const Setting<const char*>& setting) {
    return file.readString(setting.section, setting.key, setting.fallback);
}

void write(SettingsFile& file, const Setting<int>& setting, int value) {
    file.writeInteger(setting.section, setting.key, value);
}

void write(SettingsFile& file, const Setting<bool>& setting, bool value) {
    file.writeBool(setting.section, setting.key, value);
}

void write(SettingsFile& file, const Setting<const char*>& setting, const std::string& value) {
    file.writeString(setting.section, setting.key, value);
}

}  // namespace

int readlanguage(const SettingsFile& file) {
    return read(file, kLanguage);
}

void writelanguage(SettingsFile& file, int languagebase) {
    write(file, kLanguage, languagebase);
}

// Only voiceallowed is set; every other field keeps StartupSettings' own default.
StartupSettings firststartsettings(bool ttsenumExists) {
    // Speech is on only if an engine can speak.
    StartupSettings settings;
    settings.voiceallowed = ttsenumExists;
    return settings;
}

void writefirststart(SettingsFile& file, const StartupSettings& settings) {
    write(file, kVoiceallowed, settings.voiceallowed);
}

StartupSettings loadsettings(SettingsFile& file, bool ttsenumExists) {
    // At a first start only voiceallowed is written. Because the write creates the file, the next
    // start takes the reading branch.
    if (!file.exists()) {
        const StartupSettings settings = firststartsettings(ttsenumExists);
        writefirststart(file, settings);
        return settings;
    }
    // The language, text size and voice are not part of this group; they are read by their own
    // functions.
    StartupSettings settings;
    settings.voiceallowed = read(file, kVoiceallowed);
    settings.ulvorasounds = read(file, kUlvorasounds);
    settings.sndvolume = read(file, kSndvolume);
    settings.braillekeys = read(file, kBraillekeys);
    settings.sapi5 = read(file, kSapi5);
    settings.screenreader = read(file, kScreenreader);
    return settings;
}

// Four of the six fields loadsettings reads; sapi5 and screenreader are written through writesapi5
// and writescreenreader.
void savesettings(SettingsFile& file, bool voiceallowed, bool ulvorasounds, int sndvolume,
                  bool braillekeys) {
    write(file, kVoiceallowed, voiceallowed);
    write(file, kUlvorasounds, ulvorasounds);
    write(file, kSndvolume, sndvolume);
    write(file, kBraillekeys, braillekeys);
}

VoiceSettings readvoicesettings(const SettingsFile& file) {
    VoiceSettings voice;
    voice.person = read(file, kPerson);
    voice.pitch = read(file, kPitch);
    voice.speed = read(file, kSpeed);
    voice.volume = read(file, kVolume);
    return voice;
}

void writevoicesettings(SettingsFile& file, const VoiceSettings& voice) {
    write(file, kPerson, voice.person);
    write(file, kPitch, voice.pitch);
    write(file, kSpeed, voice.speed);
    write(file, kVolume, voice.volume);
}

// Changes only the name, leaving the saved pitch, speed and volume as they are.
void writevoiceperson(SettingsFile& file, const std::string& person) {
    write(file, kPerson, person);
}

void writesapi5(SettingsFile& file, bool sapi5) {
    write(file, kSapi5Written, sapi5);
}

bool readspeechallowed(const SettingsFile& file) {
    return read(file, kVoiceallowed);
}

bool readscreenreader(const SettingsFile& file) {
    return read(file, kScreenreader);
}

bool readsapi5(const SettingsFile& file) {
    return read(file, kSapi5);
}

int readtextsize(const SettingsFile& file) {
    return read(file, kTextsize);
}

void writetextsize(SettingsFile& file, int percent) {
    write(file, kTextsize, percent);
}

Contrast readcontrast(const SettingsFile& file) {
    return contrastof(read(file, kContrast));
}

void writecontrast(SettingsFile& file, Contrast contrast) {
    write(file, kContrast, static_cast<int>(contrast));
}

void writescreenreader(SettingsFile& file, bool screenreader) {
    write(file, kScreenreader, screenreader);
}

bool readtranscript(const SettingsFile& file) {
    return read(file, kTranscript);
}

void writetranscript(SettingsFile& file, bool transcript) {
    write(file, kTranscript, transcript);
}

EchoMode readechomode(const SettingsFile& file) {
    return echomodeof(read(file, kEchoMode));
}

void writeechomode(SettingsFile& file, EchoMode mode) {
    write(file, kEchoMode, static_cast<int>(mode));
}

SystemVoiceSettings readsystemvoice(const SettingsFile& file) {
    // Values outside -100..100 are held to the range: 250 reads as 100 and -300 as -100.
    // writesystemvoice writes whatever it is given, without this limit.
    const auto level = [](int value) { return std::clamp(value, -100, 100); };
    return {level(read(file, kVoice5Rate)), level(read(file, kVoice5Volume))};
}

void writesystemvoice(SettingsFile& file, const SystemVoiceSettings& voice) {
    write(file, kVoice5Rate, voice.rate);
    write(file, kVoice5Volume, voice.volume);
}

}  // namespace ulvora
