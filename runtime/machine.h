// The emulated machine: its process-wide values and the runtime operations
// that the built-in program calls (PRINT, INPUT, PEEK/POKE, READ, the small
// functions and the sounds).
//
// One Machine exists per process. It reaches the world only through its
// Host, SpeechOutput and SoundDevice, so the same machine runs in the
// desktop program, in the console front end and under tests. All texts are
// Windows-1250 bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/keymap.h"
#include "runtime/datafile.h"
#include "runtime/host.h"
#include "runtime/sounddevice.h"
#include "runtime/transcript.h"
#include "runtime/tscrcursor.h"
#include "runtime/turnhistory.h"
#include "speech/speechoutput.h"

namespace ulvora {

inline constexpr int kScreenRows = 24;
inline constexpr int kScreenColumns = 80;
inline constexpr std::size_t kRamSize = 65536;

class Machine {
  public:
    // Data files (data.dta) are opened by bare name in `folder`, the current
    // directory of the program, and so is ram.dat unless `ramfolder` names
    // another place (an installed program keeps it in the user's folder).
    Machine(Host& host, SpeechOutput& speech, SoundDevice& sounddev,
            std::filesystem::path folder = ".", std::filesystem::path ramfolder = {});

    Host& host;
    SpeechOutput& speech;                     // the machine's output and the screen review
    InterfaceSpeech interfacespeech{speech};  // dialogs, focus, key echo
    SoundDevice& sounddev;
    const std::filesystem::path folder;
    const std::filesystem::path ramfolder;

    // --- Process-wide values -------------------------------------------
    int languagebase = 1000;    // base of the current language's strings
    bool voiceallowed = false;  // speech output enabled
    bool ulvorasounds = true;   // the machine's sounds are played
    int sndvolume = 0;          // volume of all sounds, 1/100 dB, -10000..0
    std::uint8_t printsilent = 0;
    std::string inputbuffer;  // what INPUT items have not consumed yet
    std::string keybuffer;    // the code of the last key event on the main window
    // The screen-full pause is waiting for a key. A key that comes after the
    // one that ended the wait, before the program took it, waits in
    // laterkeys for the next pause: quick presses each end one pause.
    bool keywait = false;
    std::deque<std::string> laterkeys;
    std::array<std::uint8_t, kRamSize> ramimage{};
    bool soundplaying = false;
    KeyMap keymap;  // the spoken names of the keys, filled at start-up
    std::uint8_t lastoctave = 1;
    int lastduration = 1;

    // --- Text screen ----------------------------------------------------
    // printmemo's 24 lines; a line written to is padded to 80 characters.
    std::vector<std::string> printmemo;
    tscrcursor cursor;
    // Rows that have left the screen since the start, scrolled off its top
    // or wiped with it: screen row r is row rowsgone + r of all that was
    // printed. `turnstart` is the row of all printed on which the current
    // turn began (a run started, an answer taken).
    std::int64_t rowsgone = 0;
    std::int64_t turnstart = 0;
    // Marks the cursor's row as the current turn's first.
    void beginturn() { turnstart = rowsgone + cursor.row(); }
    // The screen row the current turn began on; 0 when above the screen.
    int turnrow() const {
        return static_cast<int>(std::max<std::int64_t>(turnstart - rowsgone, 0));
    }

    // String n of the current language.
    std::string getstring(int n) const;

    void print(const std::string& text, std::uint8_t mode);
    void cls();
    void resetrun();

    // --- The player's memory ----------------------------------------------
    // Every turn printed since the program started (paging, repeat, recall).
    TurnHistory history;
    // Each day's play in a text file beside ram.dat; off until a front end
    // turns it on from its settings.
    TranscriptWriter transcript;
    // Byte 50730 of the memory image at 1 switches the screen review off,
    // and with it paging, the repeat key and the recall of answers.
    bool reviewallowed() const { return ramimage[kReviewSwitch] != 1; }
    static constexpr std::size_t kReviewSwitch = 50730;

    // --- INPUT ------------------------------------------------------------
    void inputstr(std::string& variable, std::uint8_t mode);
    void inputnum(double& variable, std::uint8_t mode);
    std::string takekeys();
    // What a key event on the main window puts into keybuffer (see keywait).
    void putkey(std::string code);

    // --- Memory image and data file -----------------------------------
    std::uint8_t peek(double address) const;
    void poke(double address, double value);
    // Zeroes the image, then loads ram.dat if it exists. A ram.dat that is
    // there but cannot be read (or is no regular file) is reported once and
    // kept as it is: saveram then writes beside it under a new name, which
    // the report gives. False when that happened.
    bool loadram();
    void saveram();  // write the image atomically: temporary file, then rename
    std::filesystem::path rampath() const { return ramfolder / "ram.dat"; }
    // Where saveram writes: rampath(), unless loadram could not read it.
    std::filesystem::path ramsavepath() const { return ramsavepath_.value_or(rampath()); }
    std::filesystem::path datapath() const { return folder / "data.dta"; }

    // Opens data.dta for a run if it exists (Start); closes it after.
    void opendatafile();
    void closedatafile();
    void readnum(double& variable);
    void restoredata();

    // --- Functions ------------------------------------------------------
    std::string datestr();
    static std::string leftstr(const std::string& text, double count);
    static std::string rightstr(const std::string& text, double count);
    static std::string midstr(const std::string& text, double start, double count);
    static double val(const std::string& text);
    void setprintsilent(double value);

    // --- Sounds and pitch -----------------------------------------------
    void sound(const std::vector<double>& notes, double duration, double octave);
    void beep();
    void click(double n);
    // The same sounds as a key's feedback: cued on the device (see
    // SoundDevice::cueOnce) instead of waited for, so that a key's handler
    // returns at once and the next key is never held up.
    void cuesound(const std::vector<double>& notes, double duration, double octave);
    void cuebeep();
    void cueclick(double n);
    void TimerTimer();  // the duration clock's tick: ends a sound's wait
    void setpitch(double value) { speech.setpitch(value); }

  private:
    // The looped notes of a SOUND, with its octave and duration remembered;
    // empty when the machine's sounds are off.
    std::vector<LoopedNote> notesfor(const std::vector<double>& notes, double duration,
                                     double octave);
    void puttext(std::string_view text);
    void newlinestep(int& column, int& row);
    void screenfull(int& column, int& row);
    void overwriteline(int row, int column, std::string_view piece);
    bool asklinefor(std::uint8_t mode);
    // Asks the host for a line; an answer taken begins a new turn.
    bool askanswer(std::string& line);
    [[noreturn]] void missingfile(const std::string& name);

    std::uint8_t separator_ = 0;  // separator mode of the print in progress
    std::optional<std::filesystem::path> ramsavepath_;
    DataFile datafile_;
};

// BASIC's conversion to a whole number: the fraction is cut toward zero.
// Values beyond the 64-bit range saturate; NaN gives 0.
std::int64_t toWhole(double value);

// Removes leading and trailing blanks and control characters.
std::string trimmed(const std::string& text);

}  // namespace ulvora
