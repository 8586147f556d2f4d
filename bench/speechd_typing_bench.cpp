// Key echo at typing rates through one private speech-dispatcher, client
// beside client: the program's system voice (the voice class itself, called
// as the input dialog calls it for each key), and bare SSIP clients sending
// what other clients send for a key's echo, a screen reader's first among
// them. Every client types the same line at the same rates into the same
// server, whose null sink is recorded.
//
// At each rate, printed per client:
//   echoed:  keys whose slot holds sound, a slot running from the key to the
//            next key, both moved later by the client's echo latency of a
//            single key after a silence (measured first, the median of 5);
//   begun:   keys whose message the server began (its BEGIN notification),
//            and of them those begun before the next key was sent: the
//            server's own account of which echoes were started in time
//            (not known for the voice class, which counts its messages);
//   tail:    sound after the last key, until 400 ms of silence.
//
// Usage: speechd_typing_bench [repeats at each rate, default 2] [clients, e.g. voice,reader]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "keyecho.h"
#include "l10n/cp1250.h"
#include "speech/speechdvoice.h"
#include "ssipclient.h"
#include "support/privateservers.h"
#include "support/scriptedhost.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ulvora::SpeechDispatcherVoice;
using ulvora::SpeechVoice;
using namespace ulvora::bench;
using ulvora::testing::PrivateSpeechServers;
using ulvora::testing::ScriptedHost;
using ulvora::testing::SinkRecorder;

bool oneCharacter(const std::string& utf8) {
    return utf8.size() == 1 || (utf8.size() == 2 && (utf8[0] & 0xE0) == 0xC0);
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A client of the server, as it echoes keys.
class Client {
  public:
    virtual ~Client() = default;
    // Sends one key's echo.
    virtual void key(const std::string& name) = 0;
    // Lets the client run what it must on its own thread while it waits.
    virtual void idle(Clock::duration d) { std::this_thread::sleep_for(d); }
    // The message id of each key() since the last clear, -1 where unknown.
    virtual std::vector<long> messages() const { return {}; }
    virtual std::vector<SsipClient::Notification> notifications() const { return {}; }
    virtual void clear() {}
};

// The program's system voice: per key, stopspeech then speakkey.
class VoiceClient : public Client {
  public:
    explicit VoiceClient(const std::string& address) : voice_(host_, {.address = address}) {
        host_.postedTimeout = 30s;
        voice_.onfailure = [](const std::string& why) {
            std::fprintf(stderr, "the voice failed: %s\n", why.c_str());
            std::exit(1);
        };
    }
    void key(const std::string& name) override {
        voice_.Speak({}, SpeechVoice::SVSFPurgeBeforeSpeak);
        voice_.Speak(ulvora::fromUtf8(name), SpeechVoice::SVSFlagsAsync | SpeechVoice::SVSFIsXML);
    }
    void idle(Clock::duration d) override {
        const auto until = Clock::now() + d;
        while (Clock::now() < until) {
            host_.processPendingEvents();
            std::this_thread::sleep_for(std::min<Clock::duration>(2ms, until - Clock::now()));
        }
    }

  private:
    ScriptedHost host_;
    SpeechDispatcherVoice voice_;
};

// A bare SSIP client sending the commands of one way of echoing a key.
class SsipKeyClient : public Client {
  public:
    using Send = std::function<long(SsipClient&, const std::string& name)>;
    SsipKeyClient(const std::string& address, const std::vector<std::string>& setup, Send send)
        : ssip_(address, "bench"), send_(std::move(send)) {
        for (const auto& line : setup) ssip_.command(line);
    }
    void key(const std::string& name) override { messages_.push_back(send_(ssip_, name)); }
    std::vector<long> messages() const override { return messages_; }
    std::vector<SsipClient::Notification> notifications() const override {
        return ssip_.notifications();
    }
    void clear() override {
        messages_.clear();
        ssip_.clearNotifications();
    }

  private:
    SsipClient ssip_;
    Send send_;
    std::vector<long> messages_;
};

// The ways of echoing a key that are compared.
struct Way {
    const char* name;
    const char* description;
    std::function<std::unique_ptr<Client>(const std::string& address)> make;
};

std::vector<Way> ways() {
    auto ssip = [](std::vector<std::string> setup, SsipKeyClient::Send send) {
        return [setup, send](const std::string& address) -> std::unique_ptr<Client> {
            return std::make_unique<SsipKeyClient>(address, setup, send);
        };
    };
    return {
        {"voice", "this program's system voice (the voice class, stopspeech + speakkey)",
         [](const std::string& address) -> std::unique_ptr<Client> {
             return std::make_unique<VoiceClient>(address);
         }},
        {"reader",
         "a screen reader: priority message, SSML mode, per key CANCEL then SPEAK of the "
         "key's name as an SSML document with a word mark",
         ssip(kScreenReaderSetup, screenReaderKey)},
        {"msg-char", "priority message, per key CANCEL then CHAR (a name: SSML SPEAK)",
         ssip({"SET SELF PRIORITY message"},
              [](SsipClient& c, const std::string& name) {
                  c.command("CANCEL SELF");
                  if (oneCharacter(name)) return c.say("CHAR", name);
                  c.command("SET SELF SSML_MODE on");
                  const long id = c.speak("<speak>" + escapeMarkup(name) + "</speak>");
                  c.command("SET SELF SSML_MODE off");
                  return id;
              })},
        {"text-char", "priority text, no CANCEL: CHAR (a name: text SPEAK)",
         ssip({"SET SELF PRIORITY text"},
              [](SsipClient& c, const std::string& name) {
                  return oneCharacter(name) ? c.say("CHAR", name) : c.speak(name);
              })},
        {"text-cancel", "priority text, per key CANCEL then CHAR (a name: text SPEAK)",
         ssip({"SET SELF PRIORITY text"},
              [](SsipClient& c, const std::string& name) {
                  c.command("CANCEL SELF");
                  return oneCharacter(name) ? c.say("CHAR", name) : c.speak(name);
              })},
        {"notif", "priority notification, no CANCEL: CHAR (a name: text SPEAK)",
         ssip({"SET SELF PRIORITY notification"},
              [](SsipClient& c, const std::string& name) {
                  return oneCharacter(name) ? c.say("CHAR", name) : c.speak(name);
              })},
        {"msg-queue", "priority message, no CANCEL: CHAR (a name: text SPEAK)",
         ssip({"SET SELF PRIORITY message"},
              [](SsipClient& c, const std::string& name) {
                  return oneCharacter(name) ? c.say("CHAR", name) : c.speak(name);
              })},
    };
}

struct Trial {
    int keys = 0;
    int echoed = 0;
    int begun = -1;
    int inTime = -1;
    double tail = 0;
};

class Bench {
  public:
    // A single key's echo after a silence, from the request to the sound.
    Clock::duration latency(Client& client) {
        std::vector<Clock::duration> found;
        for (int i = 0; i < 5; ++i) {
            waitForQuiet(client, 400ms);
            const auto sent = Clock::now();
            client.key("a");
            client.idle(500ms);
            if (const auto heard = recorder_.firstSoundAfter(sent, 1s))
                found.push_back(*heard - sent);
        }
        if (found.empty()) throw std::runtime_error("a single key was not heard");
        std::sort(found.begin(), found.end());
        return found[found.size() / 2];
    }

    Trial type(Client& client, Clock::duration perKey, Clock::duration latency) {
        const auto names = keyNames(kTypedLine);
        waitForQuiet(client, 400ms);
        client.clear();
        std::vector<Clock::time_point> sent;
        auto next = Clock::now();
        for (const auto& name : names) {
            client.idle(next - Clock::now());
            sent.push_back(Clock::now());
            client.key(name);
            next += perKey;
        }
        Trial t;
        t.keys = static_cast<int>(names.size());
        const auto quiet = waitForQuiet(client, 400ms);
        t.tail = ms(quiet - sent.back());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const auto from = sent[i] + latency;
            const auto to = i + 1 < sent.size() ? sent[i + 1] + latency : from + 300ms;
            if (soundBetween(from, std::max(to, from + 10ms))) ++t.echoed;
        }
        const auto messages = client.messages();
        if (!messages.empty()) {
            const auto begun = begunKeys(messages, sent, client.notifications());
            t.begun = begun.begun;
            t.inTime = begun.inTime;
        }
        return t;
    }

    PrivateSpeechServers servers;

  private:
    Clock::time_point waitForQuiet(Client& client, Clock::duration hold) {
        const auto from = Clock::now();
        for (;;) {
            client.idle(50ms);
            if (const auto quiet = recorder_.silenceAfter(
                    from, std::chrono::duration_cast<std::chrono::milliseconds>(hold), 0ms);
                quiet && Clock::now() > *quiet + hold + 50ms)
                return *quiet;
            if (Clock::now() - from > 30s) throw std::runtime_error("the server never fell silent");
        }
    }
    bool soundBetween(Clock::time_point from, Clock::time_point to) {
        recorder_.firstSoundAfter(to, 500ms);  // the recording has reached `to`
        for (const auto& w : recorder_.windows())
            if (w.time >= from && w.time < to && w.level > SinkRecorder::kSoundLevel) return true;
        return false;
    }

    SinkRecorder recorder_{servers.pulse};
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const std::string chosen = argc > 2 ? argv[2] : "";
    const std::vector<int> rates = {10, 15, 20, 30, 40};
    try {
        Bench bench;
        struct Measured {
            Way way;
            std::unique_ptr<Client> client;
            Clock::duration latency{};
            std::map<int, Trial> sums{};  // by rate
        };
        std::vector<Measured> all;
        for (auto& way : ways()) {
            if (!chosen.empty() &&
                ("," + chosen + ",").find(std::string(",") + way.name + ",") == std::string::npos)
                continue;
            auto client = way.make(bench.servers.speechd.address());
            all.push_back({std::move(way), std::move(client)});
        }
        for (auto& m : all) m.latency = bench.latency(*m.client);
        // The clients take turns at each rate, so that a busy moment of
        // the machine falls on all of them alike.
        for (const int rate : rates) {
            for (int r = 0; r < repeats; ++r) {
                for (auto& m : all) {
                    const auto t = bench.type(
                        *m.client, std::chrono::duration_cast<Clock::duration>(1s) / rate,
                        m.latency);
                    auto& sum = m.sums[rate];
                    sum.keys += t.keys;
                    sum.echoed += t.echoed;
                    sum.begun = t.begun < 0 ? -1 : std::max(sum.begun, 0) + t.begun;
                    sum.inTime = t.inTime < 0 ? -1 : std::max(sum.inTime, 0) + t.inTime;
                    sum.tail = std::max(sum.tail, t.tail);
                }
            }
        }
        for (auto& m : all) {
            std::printf("%s: %s\n  single key echo latency (median of 5): %.0f ms\n", m.way.name,
                        m.way.description, ms(m.latency));
            std::printf("  %-8s %-9s %-15s %-12s\n", "keys/s", "echoed", "begun (in time)",
                        "longest tail ms");
            for (const int rate : rates) {
                const auto& t = m.sums[rate];
                char begun[32] = "-";
                if (t.begun >= 0) std::snprintf(begun, sizeof begun, "%d (%d)", t.begun, t.inTime);
                std::printf("  %-8d %3d/%-5d %-15s %-8.0f\n", rate, t.echoed, t.keys, begun,
                            t.tail);
            }
            std::printf("\n");
        }
    } catch (const std::exception& error) {
        std::printf("not measured: %.2000s\n", error.what());
        return 1;
    }
    return 0;
}
