// The system voice against a real, private speech-dispatcher on a private
// PulseAudio whose null sink is recorded: what these tests hear is what a
// user would hear. Each wait is the one the speech operations make (a flag
// set before Speak, cleared by EndStream), on the scripted host, which
// fails the test instead of hanging when no event comes for 30 s.
#include "speech/speechdvoice.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "l10n/cp1250.h"
#include "support/privateservers.h"
#include "support/scriptedhost.h"

namespace ulvora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PrivateFolder;
using testing::PrivateSpeechServers;
using testing::ScriptedHost;
using testing::SinkRecorder;

constexpr int kAsync = SpeechVoice::SVSFlagsAsync;
constexpr int kKey = SpeechVoice::SVSFlagsAsync | SpeechVoice::SVSFIsXML;
constexpr int kPurge = SpeechVoice::SVSFPurgeBeforeSpeak;

// How long a sound already played may take to show in the recording, and
// how far a busy machine may misdate it: checks of presence and absence
// leave this much room. Latencies are measured by bench/speechd_voice_bench.
constexpr auto kRecorded = 3s;
constexpr auto kDatingSlack = 300ms;

// About ten seconds of speech.
const char* const kLongText =
    "Stojíš na kraji hlubokého lesa. Na sever vede úzká pěšina mezi smrky, na jih se "
    "táhne louka až k řece. Z dálky slyšíš zvonit zvon a někde blízko praská suchá větev.";

// A voice on the machine's (the test's) thread, with the events it posted.
struct Listener {
    ScriptedHost host;
    bool speaking = false;  // `sapi5speaking`
    int starts = 0;
    int ends = 0;
    std::string events;  // "S" for each StartStream, "E" for each EndStream
    std::vector<std::string> failures;

    Listener() { host.postedTimeout = 30s; }

    void attach(SpeechVoice& voice) {
        voice.StartStream = [this] {
            ++starts;
            events += 'S';
        };
        voice.EndStream = [this] {
            ++ends;
            events += 'E';
            speaking = false;
        };
        voice.onfailure = [this](const std::string& why) { failures.push_back(why); };
    }

    // speakandwait's wait; returns how long it took.
    Clock::duration speakAndWait(SpeechVoice& voice, const std::string& utf8, int flags) {
        const auto begun = Clock::now();
        speaking = true;
        voice.Speak(fromUtf8(utf8), flags);
        host.waitUntil([this] { return !speaking; });
        return Clock::now() - begun;
    }

    // Runs the events posted so far, and those that come within `settle`.
    void drain(std::chrono::milliseconds settle) {
        const auto until = Clock::now() + settle;
        while (Clock::now() < until) {
            host.processPendingEvents();
            std::this_thread::sleep_for(5ms);
        }
        host.processPendingEvents();
    }
};

// Runs `action` on the machine's thread, posted from another thread after
// `delay`, or once sound after `since` has been heard (and a little more).
class Later {
  public:
    Later(ScriptedHost& host, std::chrono::milliseconds delay, std::function<void()> action)
        : thread_([&host, delay, action = std::move(action)] {
              std::this_thread::sleep_for(delay);
              host.post(action);
          }) {}
    Later(ScriptedHost& host, SinkRecorder& recorder, Clock::time_point since,
          std::function<void()> action)
        : thread_([&host, &recorder, since, action = std::move(action)] {
              if (!recorder.firstSoundAfter(since, 10s)) return;
              std::this_thread::sleep_for(300ms);
              host.post(action);
          }) {}
    ~Later() { thread_.join(); }

  private:
    std::thread thread_;
};

class SpeechdVoiceTest : public ::testing::Test {
  protected:
    PrivateSpeechServers servers;
    SinkRecorder recorder{servers.pulse};
    Listener listener;
    SpeechDispatcherVoice voice{listener.host, {.address = servers.speechd.address()}};

    void SetUp() override { listener.attach(voice); }
};

TEST_F(SpeechdVoiceTest, CzechSentenceIsHeardBetweenItsStartAndItsEnd) {
    const auto before = Clock::now();
    listener.speakAndWait(voice, "Dobrý den, vítej v jeskyni. Žluťoučký kůň úpěl ďábelské ódy.",
                          kAsync);
    const auto ended = Clock::now();
    EXPECT_EQ(listener.events, "SE");
    EXPECT_TRUE(listener.failures.empty());
    const auto sound = recorder.firstSoundAfter(before, kRecorded);
    ASSERT_TRUE(sound.has_value()) << "nothing was played";
    EXPECT_LT(*sound, ended);
    // The speech had finished when the end came: nothing more is played.
    EXPECT_FALSE(recorder.firstSoundAfter(ended + kDatingSlack, 600ms).has_value());
}

TEST_F(SpeechdVoiceTest, PurgeEndsEveryQueuedTextAndSilences) {
    // Three texts handed over without waiting, as speaknowait does; the
    // purge comes from a key press while the machine waits.
    voice.Speak(fromUtf8(kLongText), kAsync);
    voice.Speak(fromUtf8(kLongText), kAsync);
    voice.Speak(fromUtf8("Konec."), kAsync);
    const auto spoken = Clock::now();
    bool playing = false;
    {
        // The key comes once the first text is heard, however long a busy
        // machine takes to start it.
        const Later key(listener.host, recorder, spoken, [&] {
            playing = true;
            voice.Speak("", kPurge);
        });
        listener.host.waitUntil([&] { return listener.ends == 3; });
    }
    const auto ended = Clock::now();
    ASSERT_TRUE(playing) << "the first text was never heard";
    EXPECT_FALSE(recorder.firstSoundAfter(ended + kDatingSlack, 1s).has_value())
        << "sound went on after the purge ended the texts";
    listener.drain(300ms);
    EXPECT_EQ(listener.events, "SEEE");  // the two queued texts never began
    // The ends came from the server, not from the voice's time limit.
    EXPECT_TRUE(listener.failures.empty());

    // The voice speaks on afterwards.
    listener.speakAndWait(voice, "Ještě jednou.", kAsync);
    EXPECT_EQ(listener.ends, 4);
    EXPECT_TRUE(listener.failures.empty());
}

TEST_F(SpeechdVoiceTest, TextsWithMarkupCharactersAreSpoken) {
    struct Case {
        const char* text;
        int flags;
    };
    const Case cases[] = {
        // Key names: escaped into the markup document, or named as a character.
        {"<", kKey},
        {"&", kKey},
        {"menší než <", kKey},
        {"a & b", kKey},
        {"\"uvozovky\"", kKey},
        {"'", kKey},
        {"ž", kKey},
        // Plain text is never taken as markup.
        {"<speak>a</speak> & <b>", kAsync},
    };
    for (const auto& [text, flags] : cases) {
        SCOPED_TRACE(text);
        listener.events.clear();
        const auto before = Clock::now();
        listener.speakAndWait(voice, text, flags);
        EXPECT_EQ(listener.events, "SE");
        EXPECT_TRUE(recorder.firstSoundAfter(before, kRecorded).has_value()) << "nothing was heard";
    }
    EXPECT_TRUE(listener.failures.empty());
    EXPECT_FALSE(voice.failing());
}

// What goes wrong with the servers in the middle of a text.
struct Trouble {
    const char* name;
    void (*cause)(PrivateSpeechServers&);
    friend void PrintTo(const Trouble& trouble, std::ostream* out) { *out << trouble.name; }
};

class ServerTroubleTest : public SpeechdVoiceTest, public ::testing::WithParamInterface<Trouble> {};

TEST_P(ServerTroubleTest, WaitEndsAndTheVoiceFailsOnce) {
    listener.speakAndWait(voice, "Ahoj.", kAsync);
    {
        const Later trouble(listener.host, 500ms, [&] { GetParam().cause(servers); });
        listener.speakAndWait(voice, "Tahle věta se nedořekne.", kAsync);
    }
    EXPECT_EQ(listener.ends, 2);
    ASSERT_EQ(listener.failures.size(), 1u);
    EXPECT_TRUE(voice.failing());

    // A key press purges, the next texts end at once, and the failure is
    // not reported again.
    voice.Speak("", kPurge);
    listener.speakAndWait(voice, "Nikdo mě neuslyší.", kAsync);
    listener.speakAndWait(voice, "a", kKey);
    listener.drain(200ms);
    EXPECT_EQ(listener.ends, 4);
    EXPECT_EQ(listener.failures.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerTroubleTest,
    ::testing::Values(
        // The server is gone.
        Trouble{"ServerKilled",
                [](PrivateSpeechServers& s) { s.speechd.process().signal(SIGKILL); }},
        // The server stops answering: it neither ends the text nor reads
        // what it is sent.
        Trouble{"ServerFrozen",
                [](PrivateSpeechServers& s) { s.speechd.process().signal(SIGSTOP); }},
        // Its sound output fails.
        Trouble{"SoundServerKilled",
                [](PrivateSpeechServers& s) { s.pulse.process().signal(SIGKILL); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SpeechdVoiceTest, ServerKilledWhileIdleFailsAtTheNextText) {
    listener.speakAndWait(voice, "Ahoj.", kAsync);
    servers.speechd.process().signal(SIGKILL);
    ASSERT_TRUE(servers.speechd.process().waitForExit(5s));
    listener.speakAndWait(voice, "Je tu někdo?", kAsync);
    listener.speakAndWait(voice, "x", kKey);
    listener.drain(100ms);
    EXPECT_EQ(listener.ends, 3);
    EXPECT_EQ(listener.failures.size(), 1u);
    EXPECT_TRUE(voice.failing());
}

// Servers that are not there, or do not answer: the first text ends after
// the voice's time limit at most, and the failure is said once.
struct Unreachable {
    const char* name;
    bool listening;  // a socket that takes connections but never answers
    friend void PrintTo(const Unreachable& server, std::ostream* out) { *out << server.name; }
};

class UnreachableServerTest : public ::testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableServerTest, SpeakDoesNotHangAndFailsOnce) {
    const PrivateFolder folder("ulvora-nospeechd");
    const auto socketPath = folder.path() / "speechd.sock";
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    if (GetParam().listening) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(server, 4), 0);
    }
    Listener listener;
    {
        SpeechDispatcherVoice voice(listener.host,
                                    {.address = "unix_socket:" + socketPath.string()});
        listener.attach(voice);

        // Empty texts and purges before any text never reach the server.
        voice.Speak("", kPurge);
        listener.speakAndWait(voice, "", kAsync);
        EXPECT_EQ(listener.starts, 1);
        EXPECT_EQ(listener.ends, 1);
        EXPECT_TRUE(listener.failures.empty());

        listener.speakAndWait(voice, "Haló?", kAsync);
        EXPECT_EQ(listener.ends, 2);
        ASSERT_EQ(listener.failures.size(), 1u);
        EXPECT_TRUE(voice.failing());
        listener.speakAndWait(voice, "Haló!", kKey);
        listener.drain(100ms);
        EXPECT_EQ(listener.ends, 3);
        EXPECT_EQ(listener.failures.size(), 1u);
    }  // a worker stuck in the silent server must not hold this up
    ::close(server);
}

INSTANTIATE_TEST_SUITE_P(Servers, UnreachableServerTest,
                         ::testing::Values(Unreachable{"NothingListens", false},
                                           Unreachable{"NeverAnswers", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Without its client library the voice fails like an unreachable server,
// with the loader's reason, and never looks for a server.
TEST(SpeechdVoiceLibrary, ALibraryThatCannotBeOpenedFailsTheVoiceOnceAndSaysWhy) {
    Listener listener;
    SpeechDispatcherOptions options;
    options.library = "libspeechd-missing.so.2";
    SpeechDispatcherVoice voice(listener.host, options);
    listener.attach(voice);
    listener.speakAndWait(voice, "Haló?", kAsync);
    EXPECT_EQ(listener.ends, 1);
    ASSERT_EQ(listener.failures.size(), 1u);
    EXPECT_NE(listener.failures[0].find(
                  "cannot be reached (speech-dispatcher: cannot open libspeechd-missing.so.2 ("),
              std::string::npos)
        << listener.failures[0];
    listener.speakAndWait(voice, "Haló!", kAsync);
    listener.drain(100ms);
    EXPECT_EQ(listener.ends, 2);
    EXPECT_EQ(listener.failures.size(), 1u);
}

}  // namespace
}  // namespace ulvora
