// The real desktop program on a private desktop, driven and heard the way a
// user drives and hears it: a private X server with a window manager, real
// key events (xdotool), the program's sound on a private PulseAudio whose
// null sink is recorded. Nothing here touches the machine's own X, sound or
// speech sessions; every process is started in a private folder and ended
// by its process id.
//
//   DesktopSession session;                  // servers ready, program not yet
//   session.startProgram();                  // waits for the main window
//   const auto pressed = session.press(session.mainWindow(), "ctrl+s");
//   session.recorder.firstSoundAfter(pressed, 3s);
//
// Every wait is bounded; failures throw std::runtime_error carrying the
// program's log and the list of windows (see diagnostics()).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/privateservers.h"

namespace ulvora::testing {

// What the scenarios allow: sound caused by an action begins within
// kHeardWithin, and the adventure's longest reading ends within kReadingEnds.
inline constexpr std::chrono::seconds kHeardWithin{3};
inline constexpr std::chrono::seconds kReadingEnds{90};

using XWindow = unsigned long;

// The result of a tool run to its end.
struct ToolResult {
    int status = -1;  // exit status; -1 when it did not end in time
    std::string out;  // standard output and error
};

// Runs a tool to its end, at most `timeout`, then kills it by its id.
ToolResult runTool(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& environment,
                   std::chrono::milliseconds timeout);

// A private X server (Xvfb on a free display number) with openbox.
class PrivateDisplay {
  public:
    explicit PrivateDisplay(const std::filesystem::path& folder);
    // The value for DISPLAY, ":<n>".
    const std::string& display() const { return display_; }

    // xdotool on this display, bounded.
    ToolResult xdotool(const std::vector<std::string>& arguments) const;
    // Visible windows whose title matches the regular expression.
    std::vector<XWindow> find(const std::string& titlePattern) const;
    std::optional<XWindow> waitFor(const std::string& titlePattern,
                                   std::chrono::milliseconds timeout) const;
    bool waitUntilGone(const std::string& titlePattern, std::chrono::milliseconds timeout) const;
    // Every named window, one a line, for failure messages.
    std::string windowList() const;

    // Makes the window the active one (a modal dialog must be active before
    // it is typed into) and sends the keys (xdotool key syntax, e.g.
    // "ctrl+s Return"). Returns the moment just before the key events were
    // sent, once the window is active.
    SteadyTime press(XWindow window, const std::string& keys) const;
    // Holds the keys down in order, then releases them in reverse order
    // (a Braille chord). Returns the moment just before the presses were sent.
    SteadyTime chord(XWindow window, const std::vector<std::string>& keys) const;
    // Chords one after another, one every `period`: each held down for half
    // of it, released, then half of it up. One xdotool run keeps the pace.
    void chords(XWindow window, const std::vector<std::vector<std::string>>& chords,
                std::chrono::milliseconds period) const;
    // Types text (letters, Czech ones too) with a reliable delay.
    void type(XWindow window, const std::string& text) const;
    // Types text at a typist's pace, a key every `perKey` (xdotool type).
    // Returns the moment xdotool was started, a little before the first key
    // went out.
    SteadyTime typeAt(XWindow window, const std::string& text,
                      std::chrono::milliseconds perKey) const;
    void activate(XWindow window) const;
    // The text the X clipboard's owner gives as UTF-8; empty when nobody
    // holds the clipboard.
    std::string clipboard() const;
    // The keyboard layout of the display (setxkbmap), e.g. "cz".
    void setLayout(const std::string& layout) const;

    // Watches a window from its creation on for being unmapped (closed or
    // hidden), which a look at the windows misses when the window is shown
    // again at once: a dialog the program opens again for its next question.
    class UnmapWatch {
      public:
        UnmapWatch(const PrivateDisplay& display, XWindow window);
        // Whether the window has been unmapped, waiting up to `timeout`.
        bool unmapped(std::chrono::milliseconds timeout) const;

      private:
        std::string events() const;
        std::filesystem::path log_;
        std::optional<ChildProcess> xev_;
    };

  private:
    // Starts Xvfb; its display number, or empty when it told none.
    std::string startServer(const std::filesystem::path& log);
    void startWindowManager();

    std::filesystem::path folder_;
    std::string display_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> windowManager_;
};

// A stretch of sound in the recording.
struct SoundSegment {
    SteadyTime begin;
    SteadyTime end;
    std::chrono::milliseconds length() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(end - begin);
    }
};

// Words a minute of the voice engine's Czech voice in the sessions.
inline constexpr int kFastSpeed = 450;

struct DesktopOptions {
    int language = 1000;          // [environment] language
    bool systemVoice = false;     // a private speech-dispatcher runs for the program
    bool useSystemVoice = false;  // [Voice] SAPI5 at start-up
    bool fastSpeech = true;       // the voice engine speaks at kFastSpeed
    bool screenReader = false;    // [sounds] screenreader: one runs beside the program
    bool speech = true;           // [voice] voiceallowed: the program speaks
};

class DesktopSession {
  public:
    explicit DesktopSession(DesktopOptions options = {});
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // The window titles of the program (regular expressions for xdotool).
    static constexpr const char* kMainTitle = "^ulvora - ";
    static constexpr const char* kInputTitle = "^Vlož data$";
    static constexpr const char* kScreenTitle = "^Obrazovka$";

    PrivateFolder folder{"ulvora-e2e"};
    PrivatePulseAudio pulse;
    PrivateDisplay display;
    std::optional<PrivateSpeechDispatcher> speechd;
    SinkRecorder recorder;

    // Added to (or replacing) the program's environment at its start.
    std::map<std::string, std::string> programEnvironment;

    // The folder the program runs in: a copy of the build's run folder.
    const std::filesystem::path& programFolder() const { return programFolder_; }
    // Starts the program, waits for its main window, then lets it settle:
    // a window that has just been mapped may not take a shortcut yet (the
    // toolkit's doing, about 0.3 s here). Returns the moment the window was
    // found.
    SteadyTime startProgram(std::chrono::milliseconds settle = std::chrono::seconds(1),
                            std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Starts the program and returns at once: for a start that ends before
    // the main window shows. Returns the moment it was started.
    SteadyTime launchProgram();
    XWindow mainWindow() const;
    ChildProcess& program();
    bool programRunning();
    // Waits for the program to end by itself.
    bool waitForProgramExit(std::chrono::milliseconds timeout);
    // Ends the program (SIGTERM: it saves the memory image) and waits.
    void stopProgram();

    // The input dialog, waited for; throws with diagnostics when it does not come.
    XWindow waitForInputDialog(std::chrono::milliseconds timeout, const std::string& why);
    // Types an answer into the input dialog and presses Enter; returns the
    // moment Enter was sent.
    SteadyTime answer(const std::string& text,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The same at a typist's pace: a key every `perKey`.
    SteadyTime answerAt(const std::string& text, std::chrono::milliseconds perKey,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // What the user reads back, copied to the X clipboard with Ctrl+A,
    // Ctrl+C as a user of a screen reader would copy it:
    // the line in the open input dialog (left selected);
    std::string inputLine(XWindow dialog);
    // the text screen, from the virtual screen that Up opens from `from`
    // (the input dialog, or the main window once a run was started) and
    // that Escape closes again;
    std::string screenText(XWindow from);
    // the whole text of an open window's focused text (the screen review's page).
    std::string copyText(XWindow window);

    SteadyTime press(XWindow window, const std::string& keys) {
        const auto sent = display.press(window, keys);
        note("keys " + keys);
        return sent;
    }

    // A line of the session's timeline (shown with the diagnostics, and on
    // standard error at once when ULVORA_E2E_VERBOSE is set).
    void note(const std::string& what);

    // Stretches of sound between the two moments; gaps shorter than
    // `bridge` do not split a stretch.
    std::vector<SoundSegment> segments(SteadyTime from, SteadyTime to,
                                       std::chrono::milliseconds bridge) const;
    // The total sounding time between the two moments.
    std::chrono::milliseconds soundBetween(SteadyTime from, SteadyTime to) const;
    // Waits until nothing has sounded for `hold`, at most `timeout`; returns
    // the start of that quiet, or nothing.
    std::optional<SteadyTime> waitForQuiet(SteadyTime after, std::chrono::milliseconds hold,
                                           std::chrono::milliseconds timeout);

    // The program's log, the windows and the recent sound, for a failure message.
    std::string diagnostics();
    [[noreturn]] void fail(const std::string& what);

  private:
    void prepareProgramFolder(const DesktopOptions& options);

    std::filesystem::path programFolder_;
    SteadyTime began_ = std::chrono::steady_clock::now();
    std::string timeline_;
    std::optional<ChildProcess> program_;
    XWindow mainWindow_ = 0;
};

}  // namespace ulvora::testing
