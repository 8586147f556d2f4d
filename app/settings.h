// The program's settings, read and written one operation at a time.
#pragma once

#include <string>

#include "app/settingsfile.h"
#include "app/textsizes.h"
#include "input/typingecho.h"

namespace ulvora {

// The values "load settings" reads at start-up.
struct StartupSettings {
    bool voiceallowed = true;
    bool ulvorasounds = true;
    int sndvolume = 0;
    bool braillekeys = false;
    bool sapi5 = false;         // the check mark of the system-voice menu item
    bool screenreader = false;  // the interface is left to a screen reader
};

// The voice engine path's chosen voice and slider positions.
struct VoiceSettings {
    std::string person;
    int pitch = 0;
    int speed = 0;
    int volume = 255;
};

// [environment] language, default 1000.
int readlanguage(const SettingsFile& file);
void writelanguage(SettingsFile& file, int languagebase);

// At the first start (no file yet) only voiceallowed is written, true
// exactly when the voice enumerator exists; everything else keeps its
// default. Otherwise every value is read from the file.
StartupSettings loadsettings(SettingsFile& file, bool ttsenumExists);
// The two halves of the first start: its values, and the one key it writes,
// which creates the file.
StartupSettings firststartsettings(bool ttsenumExists);
void writefirststart(SettingsFile& file, const StartupSettings& settings);

// Writes voice/voiceallowed, sounds/ulvorasounds, sounds/sndvolume and
// keyboard/braillekeys, in this order.
void savesettings(SettingsFile& file, bool voiceallowed, bool ulvorasounds, int sndvolume,
                  bool braillekeys);

VoiceSettings readvoicesettings(const SettingsFile& file);
void writevoicesettings(SettingsFile& file, const VoiceSettings& voice);
// Only the voice's name, the other values kept as they are.
void writevoiceperson(SettingsFile& file, const std::string& person);
void writesapi5(SettingsFile& file, bool sapi5);
bool readspeechallowed(const SettingsFile& file);
bool readscreenreader(const SettingsFile& file);
bool readsapi5(const SettingsFile& file);
// [sounds] screenreader, off by default.
void writescreenreader(SettingsFile& file, bool screenreader);
// [environment] transcript, on by default; written only once changed.
bool readtranscript(const SettingsFile& file);
void writetranscript(SettingsFile& file, bool transcript);

// [environment] textsize, percent of the desktop's size (default 100; whether
// it is one of the offered steps is for the desktop to judge), and
// [environment] contrast (a number that is no choice reads as the desktop's).
int readtextsize(const SettingsFile& file);
void writetextsize(SettingsFile& file, int percent);
Contrast readcontrast(const SettingsFile& file);
void writecontrast(SettingsFile& file, Contrast contrast);

// [sounds] echo, what typing a key says (characters by default), written
// only once changed.
EchoMode readechomode(const SettingsFile& file);
void writeechomode(SettingsFile& file, EchoMode mode);

// The system voice's own rate and volume, -100 to 100 (0: the desktop's
// setting), under [voice5]; written only once changed.
struct SystemVoiceSettings {
    int rate = 0;
    int volume = 0;
};
SystemVoiceSettings readsystemvoice(const SettingsFile& file);
void writesystemvoice(SettingsFile& file, const SystemVoiceSettings& voice);

}  // namespace ulvora
