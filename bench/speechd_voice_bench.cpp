// The system voice path, measured where a user hears it: a private
// speech-dispatcher plays into a private PulseAudio's null sink, whose
// monitor is recorded (the time of a sample is when the sink played it).
//
//   key echo:   Speak(letter, flags 9) to the StartStream event, to the first
//               audible window (10 ms above -50 dBFS), and to EndStream;
//               alone, and after a purge as the input dialog does it
//               (stopspeech, then speakkey);
//   a word:     a key's name of several letters (markup);
//   purge:      Speak("", flags 2) during a long text, to silence at the
//               sink (200 ms without sound) and to the text's EndStream.
//
// Usage: speechd_voice_bench [keys, default 50]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "l10n/cp1250.h"
#include "speech/speechdvoice.h"
#include "support/privateservers.h"
#include "support/scriptedhost.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ulvora::SpeechDispatcherVoice;
using ulvora::SpeechVoice;
using ulvora::testing::PrivateSpeechServers;
using ulvora::testing::ScriptedHost;
using ulvora::testing::SinkRecorder;

// Converts a steady-clock duration to fractional milliseconds.
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One measured quantity across runs; runs with no value are counted in missing rather than stored.
struct Series {
    explicit Series(const char* n) : name(n) {}
    const char* name;
    std::vector<double> values;
    int missing = 0;

    void add(std::optional<Clock::duration> d) {
        if (d) {
            values.push_back(ms(*d));
        } else {
            ++missing;
        }
    }
    // Sorts in place, so the median is values[size / 2], the upper middle for an even count: with
    // 4 values it is the third smallest.
    void print() {
        std::sort(values.begin(), values.end());
        if (values.empty()) {
            std::printf("  %-34s no value (%d missing)\n", name, missing);
            return;
        }
        std::printf("  %-34s median %7.1f ms  min %7.1f  max %7.1f  (n=%zu", name,
                    values[values.size() / 2], values.front(), values.back(), values.size());
        if (missing > 0) std::printf(", %d without sound", missing);
        std::printf(")\n");
    }
};

class Bench {
  public:
    // servers_ and recorder_ are declared before voice_, so the server address exists when the
    // voice is built; EndStream clears speaking_, which is the flag every wait below polls.
    Bench() : voice_(host_, {.address = servers_.speechd.address()}) {
        host_.postedTimeout = 30s;
        voice_.StartStream = [this] { started_ = Clock::now(); };
        voice_.EndStream = [this] {
            ended_ = Clock::now();
            speaking_ = false;
        };
        // A failing voice ends the process with status 1 instead of leaving a wait that never
        // ends.
        voice_.onfailure = [](const std::string& why) {
            std::fprintf(stderr, "the voice failed: %s\n", why.c_str());
            std::exit(1);
        };
    }

    // Speaks and waits for the end, as speakandwait does.
    void speak(const std::string& utf8, int flags, bool purgeFirst = false) {
        // speaking_ is set before Speak so this text's EndStream is the one that clears it;
        // started_ is reset so a missing StartStream shows up as missing instead of a stale time.
        speaking_ = true;
        started_.reset();
        // The purge is sent before requested_ is taken, so every latency starts at the key's own
        // request.
        if (purgeFirst) voice_.Speak("", SpeechVoice::SVSFPurgeBeforeSpeak);
        requested_ = Clock::now();
        voice_.Speak(ulvora::fromUtf8(utf8), flags);
        host_.waitUntil([this] { return !speaking_; });
    }

    void keys(int count) {
        // The letters are cycled by i % 30, mixing plain, accented, digit and punctuation keys.
        const char* const letters[] = {"a", "b", "c", "č", "d", "e", "f", "g", "h", "i",
                                       "j", "k", "l", "m", "n", "o", "p", "r", "ř", "s",
                                       "š", "t", "u", "v", "z", "ž", "1", "7", ".", ","};
        constexpr int kKey = SpeechVoice::SVSFlagsAsync | SpeechVoice::SVSFIsXML;
        for (const bool purgeFirst : {false, true}) {
            Series begin{"request to StartStream"}, sound{"request to first sound"},
                end{"request to EndStream"}, tail{"last sound to EndStream"};
            for (int i = 0; i < count; ++i) {
                speak(letters[i % std::size(letters)], kKey, purgeFirst);
                record(begin, sound, end);
                // The tail runs from the first 150 ms of silence after the sound began to
                // EndStream; ended_ is set because speak() waited for EndStream.
                const auto heard = recorder_.firstSoundAfter(requested_, 0ms);
                const auto quiet = heard ? recorder_.silenceAfter(*heard, 150ms, 1s) : std::nullopt;
                if (quiet) tail.values.push_back(ms(*ended_ - *quiet));
            }
            std::printf("Key echo, a letter (flags 9)%s, %d keys:\n",
                        purgeFirst ? " right after a purge" : "", count);
            begin.print();
            sound.print();
            end.print();
            tail.print();
        }
        Series begin{"request to StartStream"}, sound{"request to first sound"},
            end{"request to EndStream"};
        // Words are measured half as many times, always after a purge; main keeps count at least
        // 4, so there are at least two.
        for (int i = 0; i < count / 2; ++i) {
            speak("mezera", kKey, true);
            record(begin, sound, end);
        }
        std::printf("Key echo, a word (\"mezera\", markup) after a purge, %d keys:\n", count / 2);
        begin.print();
        sound.print();
        end.print();
    }

    void purges(int count) {
        const std::string text = ulvora::fromUtf8(
            "Stojíš na kraji hlubokého lesa. Na sever vede úzká pěšina mezi smrky, na jih se "
            "táhne louka až k řece.");
        Series silence{"purge to silence at the sink"}, end{"purge to EndStream"};
        for (int i = 0; i < count; ++i) {
            // speak() is not used here, so speaking_ must be set by hand before the asynchronous
            // Speak.
            speaking_ = true;
            const auto asked = Clock::now();
            voice_.Speak(text, SpeechVoice::SVSFlagsAsync);
            // Into the text by a varying amount, as a key press would come.
            const auto heard = recorder_.firstSoundAfter(asked, 5s);
            // With no sound within 5 s, the run waits for the text to end and counts only as a
            // missing silence.
            if (!heard) {
                ++silence.missing;
                host_.waitUntil([this] { return !speaking_; });
                continue;
            }
            // 37 * i % 500 binds as (37 * i) % 500, so the delay is 300 to 799 ms; for i = 14 it
            // is 300 + 518 % 500 = 318 ms.
            std::this_thread::sleep_until(*heard + std::chrono::milliseconds(300 + 37 * i % 500));
            const auto purged = Clock::now();
            // The empty purge is expected to end the long text, whose EndStream then ends the
            // wait.
            voice_.Speak("", SpeechVoice::SVSFPurgeBeforeSpeak);
            host_.waitUntil([this] { return !speaking_; });
            end.values.push_back(ms(*ended_ - purged));
            const auto quiet = recorder_.silenceAfter(purged, 200ms, 3s);
            silence.add(quiet ? std::optional(*quiet - purged) : std::nullopt);
            // The pause lets the sink fall quiet before the next text is started.
            std::this_thread::sleep_for(300ms);
        }
        std::printf("Purge during a long text, %d times:\n", count);
        silence.print();
        end.print();
    }

    // main runs this before anything else, so the first text also carries the cost of connecting
    // to the server.
    void firstUtterance() {
        speak("Ahoj", SpeechVoice::SVSFlagsAsync);
        Series begin{"request to StartStream"}, sound{"request to first sound"},
            end{"request to EndStream"};
        record(begin, sound, end);
        std::printf("First text after the server started (connects):\n");
        begin.print();
        sound.print();
        end.print();
    }

  private:
    // A first sound heard after EndStream is not counted for this request; end always gets a
    // value, which assumes EndStream has arrived.
    void record(Series& begin, Series& sound, Series& end) {
        begin.add(started_ ? std::optional(*started_ - requested_) : std::nullopt);
        const auto heard = recorder_.firstSoundAfter(requested_, 0ms);
        sound.add(heard && *heard < *ended_ ? std::optional(*heard - requested_) : std::nullopt);
        end.add(*ended_ - requested_);
    }

    // Member order matters: recorder_ uses servers_.pulse and voice_ uses the server's address, so
    // servers_ must be constructed first.
    PrivateSpeechServers servers_;
    SinkRecorder recorder_{servers_.pulse};
    ScriptedHost host_;
    SpeechDispatcherVoice voice_;
    bool speaking_ = false;
    Clock::time_point requested_;
    std::optional<Clock::time_point> started_;
    std::optional<Clock::time_point> ended_;
};

}  // namespace

int main(int argc, char** argv) {
    // At least 4 keys, 50 when no argument is given; a non-number reads as 0 and is raised to 4.
    const int keys = argc > 1 ? std::max(4, std::atoi(argv[1])) : 50;
    Bench bench;
    bench.firstUtterance();
    bench.keys(keys);
    bench.purges(20);
    return 0;
}
