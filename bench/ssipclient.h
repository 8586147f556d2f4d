// A bare SSIP client for the benchmarks: it sends speech-dispatcher exactly
// the commands it is given, with no library in between, so that the
// requests of another client (a screen reader's key echo) can be replayed
// byte for byte through the same server as the program's own voice.
//
// A reader thread takes the server's lines: replies go to the command that
// waits for them, notifications (BEGIN, END, CANCEL) are kept with the
// moment they arrived and the message they concern.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ulvora::bench {

class SsipClient {
  public:
    using Clock = std::chrono::steady_clock;

    struct Reply {
        int code = 0;
        std::vector<std::string> data;  // the "NNN-..." lines
    };
    enum class Event { Begin, End, Cancel, Other };
    struct Notification {
        Event event;
        long message;
        Clock::time_point time;
    };

    // `address`: "unix_socket:/path", as SPEECHD_ADDRESS gives it.
    SsipClient(const std::string& address, const std::string& name) {
        const std::string prefix = "unix_socket:";
        if (!address.starts_with(prefix)) throw std::runtime_error("not a Unix socket: " + address);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, address.c_str() + prefix.size(), sizeof where.sun_path - 1);
        if (socket_ < 0 ||
            ::connect(socket_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
            if (socket_ >= 0) ::close(socket_);
            throw std::runtime_error("cannot connect to " + address);
        }
        reader_ = std::thread([this] { read(); });
        command("SET SELF CLIENT_NAME user:" + name + ":main");
        for (const char* event : {"begin", "end", "cancel"})
            command(std::string("SET SELF NOTIFICATION ") + event + " on");
    }
    ~SsipClient() {
        ::send(socket_, "QUIT\r\n", 6, MSG_NOSIGNAL);
        ::shutdown(socket_, SHUT_RDWR);
        reader_.join();
        ::close(socket_);
    }
    SsipClient(const SsipClient&) = delete;
    SsipClient& operator=(const SsipClient&) = delete;

    // Sends one command line and waits for its reply.
    Reply command(const std::string& line) { return exchange(line + "\r\n"); }

    // SPEAK with the text as its data; returns the message's id (-1: refused).
    long speak(const std::string& text) {
        if (command("SPEAK").code != 230) return -1;
        std::string data;
        std::size_t from = 0;
        while (from <= text.size()) {
            auto to = text.find('\n', from);
            if (to == std::string::npos) to = text.size();
            const auto line = text.substr(from, to - from);
            data += (line.starts_with(".") ? "." : "") + line + "\r\n";
            from = to + 1;
        }
        return messageId(exchange(data + ".\r\n"));
    }
    // CHAR or KEY: one character or key name; returns the message's id.
    long say(const std::string& command, const std::string& argument) {
        return messageId(this->command(command + " " + argument));
    }

    std::vector<Notification> notifications() const {
        const std::lock_guard lock(mutex_);
        return notifications_;
    }
    void clearNotifications() {
        const std::lock_guard lock(mutex_);
        notifications_.clear();
    }

  private:
    static long messageId(const Reply& reply) {
        if (reply.code / 100 != 2 || reply.data.empty()) return -1;
        return std::stol(reply.data.front());
    }

    Reply exchange(const std::string& bytes) {
        std::unique_lock lock(mutex_);
        if (::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("the server is gone");
        if (!replied_.wait_for(lock, std::chrono::seconds(10),
                               [this] { return !replies_.empty() || closed_; }))
            throw std::runtime_error("the server did not answer");
        if (replies_.empty()) throw std::runtime_error("the server closed the connection");
        Reply reply = std::move(replies_.front());
        replies_.pop_front();
        return reply;
    }

    void read() {
        std::string buffer;
        Reply pending;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(got));
            for (auto end = buffer.find("\r\n"); end != std::string::npos;
                 end = buffer.find("\r\n")) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (line.size() < 4) continue;
                pending.code = std::atoi(line.substr(0, 3).c_str());
                if (line[3] == '-') {
                    pending.data.push_back(line.substr(4));
                    continue;
                }
                finish(std::move(pending));
                pending = {};
            }
        }
        const std::lock_guard lock(mutex_);
        closed_ = true;
        replied_.notify_all();
    }

    void finish(Reply line) {
        const auto now = Clock::now();
        const std::lock_guard lock(mutex_);
        if (line.code / 100 == 7) {
            const Event event = line.code == 701   ? Event::Begin
                                : line.code == 702 ? Event::End
                                : line.code == 703 ? Event::Cancel
                                                   : Event::Other;
            const long message = line.data.empty() ? -1 : std::stol(line.data.front());
            notifications_.push_back({event, message, now});
            return;
        }
        replies_.push_back(std::move(line));
        replied_.notify_all();
    }

    int socket_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable replied_;
    std::deque<Reply> replies_;
    std::vector<Notification> notifications_;
    bool closed_ = false;
    std::thread reader_;
};

}  // namespace ulvora::bench
