// A host for fuzz targets: INPUT lines come from a list, nothing waits.
#pragma once

#include <cstdlib>
#include <deque>
#include <string>

#include "runtime/host.h"
#include "runtime/sounddevice.h"
#include "speech/speechoutput.h"

namespace ulvora::fuzz {

class FuzzHost final : public Host {
  public:
    std::deque<std::string> lines;  // Windows-1250 bytes
    int asked = 0;

    void waitUntil(const std::function<bool()>&) override {}
    void processPendingEvents() override {}
    bool askLine(std::string& line) override {
        ++asked;
        if (lines.empty()) return false;  // the dialog closed without OK
        line = std::move(lines.front());
        lines.pop_front();
        return true;
    }
    void showMessage(const std::string&) override {}
    void startTimer(int, std::function<void()>) override {}
    void stopTimer() override {}
    void sleepBlocking(int) override {}
    Date today() override { return {}; }
    [[noreturn]] void endProcess(int) override { std::abort(); }
    void post(std::function<void()> task) override { task(); }
    void wake() override {}
};

}  // namespace ulvora::fuzz
