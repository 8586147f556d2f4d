// What the key echo benchmarks share: the line they type, as the keys'
// spoken names; a screen reader's requests for a key's echo; and the
// server's account of which echoes it began in time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ssipclient.h"

namespace ulvora::bench {

// Czech letters on the Czech layout's own keys; no dead keys.
inline const std::string kTypedLine = "řekni ano, běž dál a čti znaky";

// The keys of a line (UTF-8, letters of at most two bytes) by their spoken
// names: letters as themselves, the space and the comma by the names the
// Czech key map gives them.
inline std::vector<std::string> keyNames(const std::string& line) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = (static_cast<unsigned char>(line[i]) & 0x80) != 0 ? 2 : 1;
        const std::string c = line.substr(i, length);
        names.push_back(c == " " ? "mezera" : c == "," ? "čárka" : c);
        i += length;
    }
    return names;
}

inline std::string escapeMarkup(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

// A screen reader's key echo: its connection speaks at priority message in
// SSML mode; each key cancels what the client is saying, then speaks the
// key's name as a document with a mark before the word.
inline const std::vector<std::string> kScreenReaderSetup = {"SET SELF PRIORITY message",
                                                            "SET SELF SSML_MODE on"};
inline long screenReaderKey(SsipClient& client, const std::string& name) {
    client.command("CANCEL SELF");
    return client.speak("<speak><mark name=\"0:1\"/>" + escapeMarkup(name) + " </speak>");
}

struct BegunKeys {
    int begun = 0;   // keys whose message the server began
    int inTime = 0;  // of them, begun before the next key was sent
};

// `messages[i]` is the id of key i's message, sent at `sent[i]`.
inline BegunKeys begunKeys(const std::vector<long>& messages,
                           const std::vector<SsipClient::Clock::time_point>& sent,
                           const std::vector<SsipClient::Notification>& notifications) {
    std::map<long, SsipClient::Clock::time_point> begins;
    for (const auto& n : notifications)
        if (n.event == SsipClient::Event::Begin) begins.emplace(n.message, n.time);
    BegunKeys result;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto it = begins.find(messages[i]);
        if (it == begins.end()) continue;
        ++result.begun;
        if (i + 1 == messages.size() || it->second < sent[i + 1]) ++result.inTime;
    }
    return result;
}

}  // namespace ulvora::bench
