#include "speech/speechdvoice.h"

#include <libspeechd.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "l10n/cp1250.h"
#include "loader/sharedlibrary.h"

namespace ulvora {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The functions of libspeechd the voice calls.
struct SpeechdApi {
    explicit SpeechdApi(const std::string& soname) : library(soname) {
        library.find(get_default_address, "spd_get_default_address");
        library.find(ConnectionAddress__free, "SPDConnectionAddress__free");
        library.find(open2, "spd_open2");
        library.find(close, "spd_close");
        library.find(get_client_id, "spd_get_client_id");
        library.find(set_notification_on, "spd_set_notification_on");
        library.find(set_data_mode, "spd_set_data_mode");
        library.find(say, "spd_say");
        library.find(char_, "spd_char");
        library.find(cancel, "spd_cancel");
        library.find(set_voice_rate, "spd_set_voice_rate");
        library.find(set_volume, "spd_set_volume");
    }
    SharedLibrary library;
    decltype(&spd_get_default_address) get_default_address = nullptr;
    decltype(&SPDConnectionAddress__free) ConnectionAddress__free = nullptr;
    decltype(&spd_open2) open2 = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_get_client_id) get_client_id = nullptr;
    decltype(&spd_set_notification_on) set_notification_on = nullptr;
    decltype(&spd_set_data_mode) set_data_mode = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_char) char_ = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_set_voice_rate) set_voice_rate = nullptr;
    decltype(&spd_set_volume) set_volume = nullptr;
};

// Why the voice failed, as onfailure says it.
enum class Failure { Unreachable, ConnectionLost, NoAnswer };

std::string failureText(Failure failure, const std::string& detail) {
    switch (failure) {
        case Failure::Unreachable:
            return "The system voice cannot be reached (speech-dispatcher: " + detail + ").";
        case Failure::ConnectionLost:
            return "The connection to the system voice was lost.";
        case Failure::NoAnswer:
            return "The system voice stopped answering.";
    }
    return {};
}

// How a text goes to the server.
enum class Kind {
    Text,       // spd_say in text mode
    Markup,     // spd_say in SSML mode, the text already made a document
    Character,  // spd_char: one character, read the way the voice names it
    Purge,      // spd_cancel
    Settings,   // spd_set_voice_rate and spd_set_volume, for the texts that follow
};

struct Request {
    Kind kind;
    std::string utf8;
    int rate = 0;  // of Settings, -100 to 100
    int volume = 0;
};

// A text handed to the server whose END or CANCEL has not come yet.
struct Utterance {
    Clock::time_point deadline;
};

// Texts for the server: UTF-8 without control characters. The server's
// protocol is made of lines, and a carriage return in the machine's texts
// means nothing to a listener.
std::string forServer(const std::string& cp1250) {
    std::string utf8 = toUtf8(cp1250);
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return utf8;
}

// The server hangs on an empty text and says nothing for blanks.
bool nothingToSay(const std::string& utf8) {
    return utf8.find_first_not_of(' ') == std::string::npos;
}

std::size_t characterCount(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string escapeMarkup(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A key's name goes to the voice as markup. A name of one character is
// spoken with spd_char instead: inside SSML the server rewrites or drops
// punctuation (a lone "." or "<" would be silent), while spd_char names
// every character in the voice's language. Names of more characters are
// words ("mezera", "čárka"), for which markup is right.
Request keyNameRequest(const std::string& utf8) {
    if (characterCount(utf8) == 1) return {Kind::Character, utf8};
    return {Kind::Markup, "<speak>" + escapeMarkup(utf8) + "</speak>"};
}

}  // namespace

struct SpeechDispatcherVoice::Shared : std::enable_shared_from_this<Shared> {
    Shared(Host& h, SpeechDispatcherOptions o) : host(&h), options(std::move(o)) {}

    std::mutex mutex;
    std::condition_variable workerWake;    // a request, a failure or the end
    std::condition_variable watchdogWake;  // the deadlines changed, or the end

    Host* host;  // null once the voice is gone: nothing is posted any more
    std::atomic<SpeechDispatcherVoice*> owner{nullptr};
    const SpeechDispatcherOptions options;

    std::deque<Request> requests;
    // In the order they were queued. The server ends one client's messages
    // in that order, except that a cancel ends the queued ones before the
    // one being spoken; every END or CANCEL ends exactly one of them, so
    // they are counted rather than matched (spd_char gives no message id).
    std::deque<Utterance> outstanding;
    bool connected = false;
    // The connection's socket while the worker holds it open, so that the
    // watchdog sees at once when the server goes away; -1 otherwise.
    int serverSocket = -1;
    bool failing = false;
    bool stopping = false;
    // The rate and volume the user chose, applied once connected.
    int rate = 0;
    int volume = 0;

    // Runs the handler on the machine's thread, if the voice still exists then.
    void postLocked(void (*handler)(SpeechDispatcherVoice&)) {
        if (host == nullptr) return;
        host->post([self = shared_from_this(), handler] {
            if (auto* voice = self->owner.load()) handler(*voice);
        });
    }
    void postStartLocked() {
        postLocked([](SpeechDispatcherVoice& v) {
            if (v.StartStream) v.StartStream();
        });
    }
    void postEndLocked() {
        postLocked([](SpeechDispatcherVoice& v) {
            if (v.EndStream) v.EndStream();
        });
    }

    // Ends every stream in progress, says why once, and makes later texts
    // end at once.
    void failLocked(Failure failure, const std::string& detail = {});

    void onNotification(SPDNotificationType type) {
        const std::lock_guard lock(mutex);
        if (failing) return;
        if (type == SPD_EVENT_BEGIN) {
            postStartLocked();
        } else if ((type == SPD_EVENT_END || type == SPD_EVENT_CANCEL) && !outstanding.empty()) {
            outstanding.pop_front();
            postEndLocked();
            watchdogWake.notify_all();
        }
    }

    bool givenUp() {
        const std::lock_guard lock(mutex);
        return stopping || failing;
    }

    void runWorker();
    void runWatchdog();
};

namespace {

// libspeechd's callbacks carry no user data, only the server's client id:
// this table finds the voice of a connection. It is never destroyed, since
// a listener thread of a connection left behind may still call in while
// the process exits.
class Listeners {
  public:
    static Listeners& instance() {
        static auto* listeners = new Listeners;  // deliberately never freed
        return *listeners;
    }
    void add(std::size_t client, const std::shared_ptr<SpeechDispatcherVoice::Shared>& shared) {
        const std::lock_guard lock(mutex_);
        byClient_[client] = shared;
    }
    // Another server may have given a later voice the same client id.
    void remove(std::size_t client, const SpeechDispatcherVoice::Shared* shared) {
        const std::lock_guard lock(mutex_);
        const auto it = byClient_.find(client);
        if (it != byClient_.end() && (it->second.expired() || it->second.lock().get() == shared))
            byClient_.erase(it);
    }
    std::shared_ptr<SpeechDispatcherVoice::Shared> find(std::size_t client) {
        const std::lock_guard lock(mutex_);
        const auto it = byClient_.find(client);
        return it == byClient_.end() ? nullptr : it->second.lock();
    }

  private:
    std::mutex mutex_;
    std::map<std::size_t, std::weak_ptr<SpeechDispatcherVoice::Shared>> byClient_;
};

// On libspeechd's listener thread: no libspeechd call may be made here.
void onServerEvent(std::size_t /*message*/, std::size_t client, SPDNotificationType type) {
    if (const auto shared = Listeners::instance().find(client)) shared->onNotification(type);
}

// True when the server has closed the connection; never blocks. libspeechd's
// listener closes its socket when it reads the end of the stream, so a
// descriptor that is no longer open (POLLNVAL) means the same. (Should the
// number be reused meanwhile the hang-up goes unseen here, and the texts'
// time limits end the wait instead.)
bool hungUp(int socket) {
    pollfd entry{socket, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 &&
           (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

struct AddressDeleter {
    const SpeechdApi* spd;
    void operator()(SPDConnectionAddress* address) const { spd->ConnectionAddress__free(address); }
};
using AddressPtr = std::unique_ptr<SPDConnectionAddress, AddressDeleter>;

// "unix_socket:/path" or "inet_socket:host:port", as libspeechd reads
// SPEECHD_ADDRESS; null when the text is neither.
AddressPtr parseAddress(const SpeechdApi& spd, const std::string& text, std::string& error) {
    AddressPtr address(
        static_cast<SPDConnectionAddress*>(std::calloc(1, sizeof(SPDConnectionAddress))),
        AddressDeleter{&spd});
    if (text.starts_with("unix_socket:")) {
        address->method = SPD_METHOD_UNIX_SOCKET;
        address->unix_socket_name = strdup(text.substr(12).c_str());
        return address;
    }
    if (text.starts_with("inet_socket:")) {
        const auto rest = text.substr(12);
        const auto colon = rest.rfind(':');
        address->method = SPD_METHOD_INET_SOCKET;
        address->inet_socket_host = strdup(rest.substr(0, colon).c_str());
        address->inet_socket_port =
            colon == std::string::npos ? 6560 : std::atoi(rest.substr(colon + 1).c_str());
        return address;
    }
    error = "unknown address \"" + text + "\"";
    return nullptr;
}

// The connection of the worker thread.
class Connection {
  public:
    ~Connection() { close(); }
    SPDConnection* get() const { return connection_; }

    // Opens the library (once per process) and connects; returns the error
    // text, empty on success.
    std::string open(const std::string& library, const std::string& configured) {
        try {
            spd_ = &loadedlibrary<SpeechdApi>(library);
        } catch (const LibraryError& failure) {
            return failure.what();
        }
        std::string error;
        AddressPtr address(nullptr, AddressDeleter{spd_});
        // Only the user's own default server is started on demand: a given
        // address means a server someone else runs (a test's private one).
        int autospawn = 0;
        if (!configured.empty()) {
            address = parseAddress(*spd_, configured, error);
        } else {
            char* text = nullptr;
            address.reset(spd_->get_default_address(&text));
            if (text != nullptr) error = text;
            std::free(text);
            autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr ? 1 : 0;
        }
        if (!address) return error.empty() ? "no address" : error;
        char* text = nullptr;
        connection_ = spd_->open2("ulvora", "main", nullptr, SPD_MODE_THREADED, address.get(),
                                  autospawn, &text);
        if (text != nullptr) error = text;
        std::free(text);
        if (connection_ == nullptr) return error.empty() ? "cannot connect" : error;
        return {};
    }

    std::size_t clientId() const {
        return static_cast<std::size_t>(spd_->get_client_id(connection_));
    }

    // Subscribes to the notifications; the callbacks must be in place first,
    // or an early notification finds none.
    bool listen() {
        connection_->callback_begin = onServerEvent;
        connection_->callback_end = onServerEvent;
        connection_->callback_cancel = onServerEvent;
        return spd_->set_notification_on(connection_, SPD_BEGIN) == 0 &&
               spd_->set_notification_on(connection_, SPD_END) == 0 &&
               spd_->set_notification_on(connection_, SPD_CANCEL) == 0;
    }

    int socket() const { return connection_->socket; }

    // libspeechd dereferences the reply of a server that has closed the
    // connection, so a connection whose server hung up is never used again.
    bool serverGone() const { return hungUp(connection_->socket); }

    // Sends one request; false when the server refused it or is gone.
    bool send(const Request& request) {
        if (serverGone()) return false;
        switch (request.kind) {
            case Kind::Purge:
                return spd_->cancel(connection_) == 0;
            case Kind::Settings:
                return spd_->set_voice_rate(connection_, request.rate) == 0 &&
                       spd_->set_volume(connection_, request.volume) == 0;
            case Kind::Text:
                return mode(SPD_DATA_TEXT) &&
                       spd_->say(connection_, SPD_MESSAGE, request.utf8.c_str()) > 0;
            case Kind::Markup:
                return mode(SPD_DATA_SSML) &&
                       spd_->say(connection_, SPD_MESSAGE, request.utf8.c_str()) > 0;
            case Kind::Character:
                // spd_char refuses some characters the server cannot name
                // (a blank): the character then goes as markup like a word.
                return spd_->char_(connection_, SPD_MESSAGE, request.utf8.c_str()) == 0 ||
                       send(Request{Kind::Markup,
                                    "<speak>" + escapeMarkup(request.utf8) + "</speak>"});
        }
        return false;
    }

    // When the server went away, libspeechd has already closed the socket,
    // and spd_close would close its number again, perhaps someone else's
    // file by then: that connection's few bytes are left behind instead
    // (once per failed voice).
    void close() {
        if (connection_ != nullptr && !serverGone()) spd_->close(connection_);
        connection_ = nullptr;
    }

  private:
    bool mode(SPDDataMode wanted) {
        if (mode_ == wanted) return true;
        if (spd_->set_data_mode(connection_, wanted) != 0) return false;
        mode_ = wanted;
        return true;
    }

    const SpeechdApi* spd_ = nullptr;  // once open() has opened the library
    SPDConnection* connection_ = nullptr;
    SPDDataMode mode_ = SPD_DATA_TEXT;
};

}  // namespace

void SpeechDispatcherVoice::Shared::failLocked(Failure failure, const std::string& detail) {
    if (failing) return;
    failing = true;
    // The reason comes first, so that a wait that the ends release already
    // knows why the voice fell silent.
    if (host != nullptr) {
        host->post([self = shared_from_this(), why = failureText(failure, detail)] {
            if (auto* voice = self->owner.load(); voice != nullptr && voice->onfailure)
                voice->onfailure(why);
        });
    }
    for (std::size_t i = 0; i < outstanding.size(); ++i) postEndLocked();
    outstanding.clear();
    requests.clear();
    workerWake.notify_all();
    watchdogWake.notify_all();
}

void SpeechDispatcherVoice::Shared::runWorker() {
    // A write to a server that has gone must fail with EPIPE, not end the
    // process; libspeechd's listener thread, started from here, inherits this.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    Connection connection;
    std::size_t client = 0;
    bool listening = false;
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex);
            workerWake.wait(lock, [this] { return stopping || failing || !requests.empty(); });
            if (stopping || failing) break;
            request = std::move(requests.front());
            requests.pop_front();
        }
        // Connected lazily: a program that never speaks on this path never
        // needs the server, and is never told it is missing.
        if (connection.get() == nullptr) {
            const auto error = connection.open(options.library, options.address);
            if (!error.empty()) {
                const std::lock_guard lock(mutex);
                failLocked(Failure::Unreachable, error);
                break;
            }
            if (givenUp()) break;
            if (connection.serverGone()) {
                const std::lock_guard lock(mutex);
                failLocked(Failure::ConnectionLost);
                break;
            }
            client = connection.clientId();
            if (givenUp()) break;
            Listeners::instance().add(client, shared_from_this());
            listening = true;
            const bool subscribed = connection.listen();
            const std::lock_guard lock(mutex);
            if (!subscribed) {
                failLocked(Failure::ConnectionLost);
                break;
            }
            connected = true;
            serverSocket = connection.socket();
            // Ahead of the first text: it is spoken at the user's rate and volume.
            if (rate != 0 || volume != 0) {
                requests.push_front(std::move(request));
                request = Request{Kind::Settings, {}, rate, volume};
            }
        }
        const bool sent = connection.send(request);
        // A call may have blocked until the watchdog gave the server up:
        // then the connection is not touched again.
        if (givenUp()) break;
        if (!sent) {
            const std::lock_guard lock(mutex);
            failLocked(Failure::ConnectionLost);
            break;
        }
    }
    if (listening) Listeners::instance().remove(client, this);
    {
        const std::lock_guard lock(mutex);
        serverSocket = -1;  // the watchdog must not look at a closed (reused) descriptor
    }
    connection.close();
}

void SpeechDispatcherVoice::Shared::runWatchdog() {
    // How often a connection is looked at while texts are in progress: a
    // server that went away ends them within this, not at their limit.
    constexpr auto kLook = 100ms;
    std::unique_lock lock(mutex);
    while (!stopping && !failing) {
        if (outstanding.empty()) {
            watchdogWake.wait(lock);
            continue;
        }
        if (serverSocket >= 0 && hungUp(serverSocket)) {
            failLocked(Failure::ConnectionLost);
            break;
        }
        const auto first = std::min_element(
            outstanding.begin(), outstanding.end(),
            [](const Utterance& a, const Utterance& b) { return a.deadline < b.deadline; });
        const auto deadline = first->deadline;
        if (Clock::now() >= deadline) {
            failLocked(Failure::NoAnswer);
            break;
        }
        watchdogWake.wait_until(lock, std::min(deadline, Clock::now() + kLook));
    }
}

SpeechDispatcherVoice::SpeechDispatcherVoice(Host& host, SpeechDispatcherOptions options)
    : shared_(std::make_shared<Shared>(host, std::move(options))) {
    shared_->owner = this;
    worker_ = std::thread([shared = shared_] { shared->runWorker(); });
    watchdog_ = std::thread([shared = shared_] { shared->runWatchdog(); });
}

SpeechDispatcherVoice::~SpeechDispatcherVoice() {
    shared_->owner = nullptr;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->host = nullptr;
        shared_->workerWake.notify_all();
        shared_->watchdogWake.notify_all();
    }
    watchdog_.join();  // it never calls libspeechd, so it ends at once
    // The worker closes the connection on its own and is not waited for:
    // closing waits on the server (its reply, libspeechd's listener thread,
    // or for ever when its audio failed), and the voice goes away when the
    // program ends, which must not wait on a speech server. The worker owns
    // a reference to the shared state and posts nothing any more.
    worker_.detach();
}

void SpeechDispatcherVoice::Speak(const std::string& text, int flags) {
    const std::string utf8 = forServer(text);
    const std::lock_guard lock(shared_->mutex);
    auto& s = *shared_;
    const auto now = Clock::now();
    if ((flags & SVSFPurgeBeforeSpeak) != 0) {
        // Before the first text there is nothing to purge, and no reason to
        // connect (stopspeech comes with every key).
        const bool idle = !s.connected && s.requests.empty() && s.outstanding.empty();
        if (!s.failing && !idle) {
            s.requests.push_back({Kind::Purge, {}});
            for (auto& utterance : s.outstanding)
                utterance.deadline = std::min(utterance.deadline, now + s.options.purgeLimit);
            s.workerWake.notify_all();
            s.watchdogWake.notify_all();
        }
        if (nothingToSay(utf8)) return;
    }
    if (s.failing) {
        s.postEndLocked();
        return;
    }
    if (nothingToSay(utf8)) {
        s.postStartLocked();
        s.postEndLocked();
        return;
    }
    Request request = (flags & SVSFIsXML) != 0 ? keyNameRequest(utf8) : Request{Kind::Text, utf8};
    // A text is spoken after those queued before it, so its limit counts
    // from their end.
    auto start = now;
    for (const auto& utterance : s.outstanding) start = std::max(start, utterance.deadline);
    if (!s.connected) start += s.options.connectLimit;
    s.outstanding.push_back(
        {start + s.options.baseLimit + s.options.perCharacter * characterCount(utf8)});
    s.requests.push_back(std::move(request));
    s.workerWake.notify_all();
    s.watchdogWake.notify_all();
}

void SpeechDispatcherVoice::setrateandvolume(int rate, int volume) {
    const std::lock_guard lock(shared_->mutex);
    auto& s = *shared_;
    s.rate = rate;
    s.volume = volume;
    // Not connected yet: the connection applies them (a voice never spoken
    // with never needs the server).
    if (!s.connected || s.failing) return;
    s.requests.push_back({Kind::Settings, {}, rate, volume});
    s.workerWake.notify_all();
}

bool SpeechDispatcherVoice::failing() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->failing;
}

}  // namespace ulvora
