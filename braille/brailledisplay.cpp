#include "braille/brailledisplay.h"

#include <brlapi.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

#include "l10n/cp1250.h"
#include "loader/sharedlibrary.h"

namespace ulvora {
namespace {

// The functions of BrlAPI the display calls, on handles of its own.
struct BrlapiApi {
    explicit BrlapiApi(const std::string& soname) : library(soname) {
        library.find(getHandleSize, "brlapi_getHandleSize");
        library.find(openConnection, "brlapi__openConnection");
        library.find(closeConnection, "brlapi__closeConnection");
        library.find(setClientData, "brlapi__setClientData");
        library.find(getClientData, "brlapi__getClientData");
        library.find(setExceptionHandler, "brlapi__setExceptionHandler");
        library.find(enterTtyModeWithPath, "brlapi__enterTtyModeWithPath");
        library.find(setParameter, "brlapi__setParameter");
        library.find(getDisplaySize, "brlapi__getDisplaySize");
        library.find(write, "brlapi__write");
        library.find(readKey, "brlapi__readKey");
    }
    SharedLibrary library;
    decltype(&brlapi_getHandleSize) getHandleSize = nullptr;
    decltype(&brlapi__openConnection) openConnection = nullptr;
    decltype(&brlapi__closeConnection) closeConnection = nullptr;
    decltype(&brlapi__setClientData) setClientData = nullptr;
    decltype(&brlapi__getClientData) getClientData = nullptr;
    decltype(&brlapi__setExceptionHandler) setExceptionHandler = nullptr;
    decltype(&brlapi__enterTtyModeWithPath) enterTtyModeWithPath = nullptr;
    decltype(&brlapi__setParameter) setParameter = nullptr;
    decltype(&brlapi__getDisplaySize) getDisplaySize = nullptr;
    decltype(&brlapi__write) write = nullptr;
    decltype(&brlapi__readKey) readKey = nullptr;
};

// Opened when the display's thread starts; throws LibraryError when it
// cannot be. Every other call comes after one that succeeded.
const BrlapiApi& brlapi() {
    return loadedlibrary<BrlapiApi>("libbrlapi.so.0.8");
}

constexpr int kRetryMs = 2000;
// How long the owner waits for the thread to end before leaving it to the
// process's end (a connect that the host never answers).
constexpr auto kEndingWait = std::chrono::milliseconds(300);

constexpr int kDot7 = BRLAPI_DOT7;
constexpr int kDot8 = BRLAPI_DOT8;
constexpr int kSixDots = 0x3f;
constexpr char32_t kPatternBase = 0x2800;  // Unicode's Braille patterns
constexpr char32_t kPatternLast = 0x28ff;

struct SymKey {
    unsigned long long sym;
    BrailleKey::Kind kind;
};

// clang-format off
constexpr std::array<SymKey, 9> kSymKeys = {{
    {BRLAPI_KEY_SYM_LINEFEED,  BrailleKey::Kind::enter},
    {BRLAPI_KEY_SYM_BACKSPACE, BrailleKey::Kind::backspace},
    {BRLAPI_KEY_SYM_DELETE,    BrailleKey::Kind::del},
    {BRLAPI_KEY_SYM_LEFT,      BrailleKey::Kind::left},
    {BRLAPI_KEY_SYM_RIGHT,     BrailleKey::Kind::right},
    {BRLAPI_KEY_SYM_UP,        BrailleKey::Kind::up},
    {BRLAPI_KEY_SYM_DOWN,      BrailleKey::Kind::down},
    {BRLAPI_KEY_SYM_HOME,      BrailleKey::Kind::home},
    {BRLAPI_KEY_SYM_END,       BrailleKey::Kind::end},
}};
struct CommandKey {
    unsigned long long command;
    BrailleKey::Kind kind;
};

// The display's reading and panning keys. Many displays send TOP_LEFT and
// BOT_LEFT for their top and bottom keys: they do the same here, as every
// line being read starts at its left end.
constexpr std::array<CommandKey, 8> kCommandKeys = {{
    {BRLAPI_KEY_CMD_LNUP,     BrailleKey::Kind::lineup},
    {BRLAPI_KEY_CMD_LNDN,     BrailleKey::Kind::linedown},
    {BRLAPI_KEY_CMD_TOP,      BrailleKey::Kind::top},
    {BRLAPI_KEY_CMD_TOP_LEFT, BrailleKey::Kind::top},
    {BRLAPI_KEY_CMD_BOT,      BrailleKey::Kind::bottom},
    {BRLAPI_KEY_CMD_BOT_LEFT, BrailleKey::Kind::bottom},
    {BRLAPI_KEY_CMD_FWINLT,   BrailleKey::Kind::panleft},
    {BRLAPI_KEY_CMD_FWINRT,   BrailleKey::Kind::panright},
}};
// clang-format on

std::optional<BrailleKey> dotkeys(int dots) {
    if (dots == kDot7) return BrailleKey{BrailleKey::Kind::backspace};
    if (dots == kDot8) return BrailleKey{BrailleKey::Kind::enter};
    // Dots 7 and 8 with others: the six-dot table has no meaning for them.
    if (dots == (kDot7 | kDot8)) return std::nullopt;
    return BrailleKey{BrailleKey::Kind::dots, dots & kSixDots};
}

std::optional<BrailleKey> symkey(unsigned long long sym) {
    for (const SymKey& row : kSymKeys)
        if (row.sym == sym) return BrailleKey{row.kind};
    char32_t codepoint = 0;
    if ((sym & 0xff000000ULL) == BRLAPI_KEY_SYM_UNICODE) {
        codepoint = static_cast<char32_t>(sym & 0x00ffffffULL);
    } else if (sym >= 0x20 && sym < 0x100 && sym != 0x7f) {
        codepoint = static_cast<char32_t>(sym);  // Latin-1 keysyms are their code points
    } else {
        return std::nullopt;
    }
    // A server that does not keep the dots sends a chord as the Braille
    // pattern of its dots when the user's text table gives it no character.
    if (codepoint >= kPatternBase && codepoint <= kPatternLast)
        return dotkeys(static_cast<int>(codepoint - kPatternBase));
    return BrailleKey{BrailleKey::Kind::character, static_cast<int>(codepoint)};
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) appendUtf8(out, c);
    return out;
}

// The two ends of a pipe that wakes the display's thread.
class WakePipe {
  public:
    WakePipe() {
        if (::pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) fds_ = {-1, -1};
    }
    ~WakePipe() {
        for (const int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int readfd() const { return fds_[0]; }
    void wake() const {
        const char byte = 1;
        if (fds_[1] >= 0) [[maybe_unused]]
            const auto written = ::write(fds_[1], &byte, 1);
    }
    void drain() const {
        std::array<char, 64> bytes{};
        while (fds_[0] >= 0 && ::read(fds_[0], bytes.data(), bytes.size()) > 0) {
        }
    }

  private:
    std::array<int, 2> fds_{-1, -1};
};

// One connection to the server on a handle of its own.
class Connection {
  public:
    Connection() : handle_(std::make_unique<unsigned char[]>(brlapi().getHandleSize())) {}
    ~Connection() {
        if (fd_ >= 0) brlapi().closeConnection(handle());
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open() {
        brlapi_connectionSettings_t actual{};
        fd_ = brlapi().openConnection(handle(), nullptr, &actual);
        if (fd_ < 0) return false;
        // The library's own handler ends the process on an error the
        // server reports; ours only drops the connection.
        brlapi().setClientData(handle(), this);
        brlapi().setExceptionHandler(handle(), &Connection::exception);
        return true;
    }

    brlapi_handle_t* handle() { return reinterpret_cast<brlapi_handle_t*>(handle_.get()); }
    int fd() const { return fd_; }
    bool broken = false;

  private:
    static void exception(brlapi_handle_t* handle, int, brlapi_packetType_t, const void*,
                          std::size_t) {
        static_cast<Connection*>(brlapi().getClientData(handle))->broken = true;
    }

    std::unique_ptr<unsigned char[]> handle_;
    int fd_ = -1;
};

}  // namespace

std::string chordofdots(int dots) {
    std::string chord;
    for (int dot = 1; dot <= 6; ++dot)
        if ((dots & (1 << (dot - 1))) != 0) chord += static_cast<char>('0' + dot);
    return chord.empty() ? " " : chord;
}

std::optional<BrailleKey> decodebraillekey(unsigned long long code) {
    if ((code & BRLAPI_KEY_TYPE_MASK) == BRLAPI_KEY_TYPE_SYM)
        return symkey(code & BRLAPI_KEY_CODE_MASK);
    const unsigned long long block = code & BRLAPI_KEY_CMD_BLK_MASK;
    const int argument = static_cast<int>(code & BRLAPI_KEY_CMD_ARG_MASK);
    if (block == BRLAPI_KEY_CMD_ROUTE) return BrailleKey{BrailleKey::Kind::route, argument};
    if (block == BRLAPI_KEY_CMD_PASSDOTS) return dotkeys(argument);
    const unsigned long long command = code & BRLAPI_KEY_CODE_MASK;
    for (const CommandKey& row : kCommandKeys)
        if (row.command == command) return BrailleKey{row.kind};
    return std::nullopt;
}

struct BrailleDisplay::Shared {
    std::mutex mutex;
    std::u32string cells;
    int cursor = 0;
    bool released = false;
    bool stop = false;
    bool changed = true;  // the cells changed since the thread took them
    bool finished = false;
    std::condition_variable ended;
    std::atomic<bool> connected{false};
    std::string failure;  // why the thread ended before it could connect
    WakePipe wake;

    // The owner's outlet has a lock of its own, held only while an event
    // is handed out: the outlet may call the display, and the owner's end
    // waits for an event on its way before the owner goes.
    std::mutex outletmutex;
    Outlet outlet;  // empty once the owner is gone

    bool stopping() {
        const std::lock_guard lock(mutex);
        return stop;
    }
    bool releasedorstopping() {
        const std::lock_guard lock(mutex);
        return stop || released;
    }
    // Waits for a wake-up or `ms` milliseconds (-1: no limit).
    void sleep(int ms) {
        pollfd woken{wake.readfd(), POLLIN, 0};
        ::poll(&woken, 1, ms);
        wake.drain();
    }
    void handout(const BrailleDisplayEvent& event) {
        const std::lock_guard lock(outletmutex);
        if (outlet) outlet(event);
    }
};

namespace {

bool writecells(Connection& connection, const std::u32string& cells, int cursor) {
    const std::string text = utf8(cells);
    brlapi_writeArguments_t arguments = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    arguments.regionBegin = 1;
    arguments.regionSize = static_cast<int>(cells.size());
    arguments.text = text.c_str();
    arguments.textSize = static_cast<int>(text.size());
    arguments.charset = const_cast<char*>("UTF-8");
    arguments.cursor = cursor;
    return brlapi().write(connection.handle(), &arguments) >= 0 && !connection.broken;
}

// Hands out the keys the library has; false when the server closed the
// connection or went away.
template <typename SharedState>
bool takekeys(SharedState& shared, Connection& connection) {
    brlapi_keyCode_t code = 0;
    int read = 0;
    while ((read = brlapi().readKey(connection.handle(), 0, &code)) > 0) {
        if (const std::optional<BrailleKey> key = decodebraillekey(code)) shared.handout(*key);
    }
    return read >= 0 && !connection.broken;
}

template <typename SharedState>
void serve(SharedState& shared, Connection& connection) {
    brlapi_handle_t* handle = connection.handle();
    // An X program: no terminal to name; the server gives it the display.
    if (brlapi().enterTtyModeWithPath(handle, nullptr, 0, nullptr) < 0) return;
    // Dot keys as dots, where the server keeps them; otherwise they come as
    // characters of the user's text table.
    const brlapi_param_retainDots_t retain = 1;
    brlapi().setParameter(handle, BRLAPI_PARAM_RETAIN_DOTS, 0, BRLAPI_PARAMF_LOCAL, &retain,
                          sizeof retain);
    unsigned int columns = 0;
    unsigned int rows = 0;
    if (brlapi().getDisplaySize(handle, &columns, &rows) < 0 || columns == 0) return;

    const auto size = static_cast<std::size_t>(columns);
    shared.connected = true;
    shared.handout(BrailleCells{static_cast<int>(columns)});
    std::u32string cells;
    int cursor = 0;
    bool dirty = false;
    for (;;) {
        {
            const std::lock_guard lock(shared.mutex);
            if (shared.stop || shared.released) break;
            if (shared.changed) {
                cells = shared.cells;
                cursor = shared.cursor;
                shared.changed = false;
                // Cells made for another size wait for the owner's new ones.
                dirty = cells.size() == size;
            }
        }
        if (dirty) {
            if (!writecells(connection, cells, cursor)) break;
            dirty = false;
        }
        // Keys that came while the library waited for the server's answer
        // to a write were read from the socket already: they are taken
        // before the socket is waited on.
        if (!takekeys(shared, connection)) break;
        std::array<pollfd, 2> watched{
            {{connection.fd(), POLLIN, 0}, {shared.wake.readfd(), POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[1].revents != 0) shared.wake.drain();
        if (watched[0].revents != 0 && !takekeys(shared, connection)) break;
    }
    shared.connected = false;
    const std::lock_guard lock(shared.mutex);
    shared.changed = true;  // written again in full on the next connection
}

template <typename SharedState>
void run(SharedState& shared) {
    // A write to a server that has just gone away must fail, not end the
    // process: the signal stays blocked on this thread alone.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    try {
        brlapi();
    } catch (const LibraryError& error) {
        // Without the library there is no display to wait for.
        const std::lock_guard lock(shared.mutex);
        shared.failure = error.what();
        return;
    }
    while (!shared.stopping()) {
        if (shared.releasedorstopping()) {
            shared.sleep(-1);
            continue;
        }
        {
            Connection connection;
            if (connection.open()) serve(shared, connection);
        }
        if (shared.releasedorstopping()) continue;
        shared.sleep(kRetryMs);
    }
}

}  // namespace

BrailleDisplay::BrailleDisplay(Outlet outlet) : shared_(std::make_shared<Shared>()) {
    shared_->outlet = std::move(outlet);
    thread_ = std::thread([shared = shared_] {
        run(*shared);
        const std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->ended.notify_all();
    });
}

BrailleDisplay::~BrailleDisplay() {
    {
        const std::lock_guard outletlock(shared_->outletmutex);
        shared_->outlet = nullptr;
    }
    std::unique_lock lock(shared_->mutex);
    shared_->stop = true;
    shared_->wake.wake();
    const bool finished =
        shared_->ended.wait_for(lock, kEndingWait, [this] { return shared_->finished; });
    lock.unlock();
    if (finished) {
        thread_.join();
    } else {
        thread_.detach();  // it holds its own share of the state
    }
}

void BrailleDisplay::write(std::u32string cells, int cursor) {
    const std::lock_guard lock(shared_->mutex);
    if (cells == shared_->cells && cursor == shared_->cursor) return;
    shared_->cells = std::move(cells);
    shared_->cursor = cursor;
    shared_->changed = true;
    shared_->wake.wake();
}

void BrailleDisplay::setreleased(bool released) {
    const std::lock_guard lock(shared_->mutex);
    if (released == shared_->released) return;
    shared_->released = released;
    shared_->changed = true;
    shared_->wake.wake();
}

bool BrailleDisplay::connected() const {
    return shared_->connected;
}

std::string BrailleDisplay::failure() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}

}  // namespace ulvora
