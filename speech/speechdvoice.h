// The system voice path on speech-dispatcher (`voice5`).
//
// One worker thread owns the connection and makes every libspeechd call, so
// the machine's thread never waits on the server: Speak queues a request and
// returns at once. The server's BEGIN, END and CANCEL notifications come on
// libspeechd's own listener thread and are posted to the machine's thread
// (Host::post) as StartStream and EndStream.
//
// Every Speak that is not only a purge gets exactly one EndStream, whatever
// happens to the server, so a wait on the end of speech always ends: a
// watchdog gives each text a time limit that grows with its length, and when
// the server does not answer in time (not running, connection lost, its
// audio stuck), the voice turns failing: every stream in progress is ended,
// onfailure is called once, and later texts end at once without speaking.
//
// The host must outlive the voice. The destructor never waits on the
// server: the connection is closed by the worker after it (see there).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "runtime/host.h"
#include "speech/speechvoice.h"

namespace ulvora {

struct SpeechDispatcherOptions {
    // The server's address as in SPEECHD_ADDRESS ("unix_socket:/path" or
    // "inet_socket:host:port"). Empty: SPEECHD_ADDRESS, or else the user's
    // default server, which libspeechd starts when it is not running yet.
    std::string address;
    // A text must have ended (END or CANCEL) within this much after the
    // texts queued before it, plus perCharacter for each of its characters:
    // Czech at the slowest rate of the espeak-ng module (rate -100) measured
    // 92 ms a character; short enough that nobody waits long for nothing.
    std::chrono::milliseconds baseLimit{2000};
    std::chrono::milliseconds perCharacter{150};
    // Extra time for the first text, which waits for the connection (and
    // perhaps for libspeechd to start the server).
    std::chrono::milliseconds connectLimit{3000};
    // After a purge every text in progress or queued must have ended within this.
    std::chrono::milliseconds purgeLimit{2000};
    // The client library, opened when the voice first connects (tests name
    // one that cannot be opened, to see the voice fail).
    std::string library = "libspeechd.so.2";
};

class SpeechDispatcherVoice : public SpeechVoice {
  public:
    explicit SpeechDispatcherVoice(Host& host, SpeechDispatcherOptions options = {});
    ~SpeechDispatcherVoice() override;
    SpeechDispatcherVoice(const SpeechDispatcherVoice&) = delete;
    SpeechDispatcherVoice& operator=(const SpeechDispatcherVoice&) = delete;

    void Speak(const std::string& text, int flags) override;
    void setrateandvolume(int rate, int volume) override;

    // True once the voice has failed for good (onfailure has been posted).
    bool failing() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    std::thread watchdog_;
};

}  // namespace ulvora
