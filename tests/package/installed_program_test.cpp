// The installed desktop program as a person's launcher starts it: by name
// from the PATH, in the home folder, on a private desktop. Run by
// tests/package/package_test.sh once the package is installed, with
// ULVORA_PACKAGE_ROOT naming the folder that holds the user's home/ and
// xdg/config, xdg/data; without it there is nothing to test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "support/desktopsession.h"
#include "support/scenariochecks.h"

namespace ulvora::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kMainTitle = "^ulvora - ";
constexpr const char* kInputTitle = "^Vlož data$";

std::vector<unsigned char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned modeOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

class InstalledProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* root = std::getenv("ULVORA_PACKAGE_ROOT");
        if (root == nullptr) GTEST_SKIP() << "ULVORA_PACKAGE_ROOT is not set: no installed program";
        home_ = fs::path(root) / "home";
        config_ = fs::path(root) / "xdg" / "config";
        data_ = fs::path(root) / "xdg" / "data";
        fs::create_directories(home_);
    }

    // Starts `ulvora` as the desktop entry does and waits for its main window.
    XWindow start(const std::string& log) {
        const fs::path runtime = servers_.path() / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        const char* path = std::getenv("PATH");
        program_.emplace(
            std::vector<std::string>{"ulvora"},
            std::map<std::string, std::string>{
                {"PATH", path != nullptr ? path : "/usr/bin:/bin"},
                {"DISPLAY", display_.display()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"SDL_AUDIODRIVER", "pulseaudio"},
                {"PULSE_SERVER", pulse_.server()},
                {"HOME", home_.string()},
                {"XDG_RUNTIME_DIR", runtime.string()},
                {"XDG_CONFIG_HOME", config_.string()},
                {"XDG_DATA_HOME", data_.string()},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (servers_.path() / "no-bus").string()},
                {"SPEECHD_ADDRESS",
                 "unix_socket:" + (servers_.path() / "no-speechd.sock").string()},
            },
            servers_.path() / log, -1, home_);
        const auto window = display_.waitFor(kMainTitle, 30s);
        if (!window) failWith("the main window did not appear");
        // A window just mapped may not take a shortcut yet.
        std::this_thread::sleep_for(1s);
        return *window;
    }

    void stop(XWindow window) {
        display_.press(window, "alt+F4");
        if (!program_->waitForExit(20s)) failWith("Alt+F4 did not end the program");
    }

    [[noreturn]] void failWith(const std::string& what) {
        throw std::runtime_error(what + "\n--- the program's log ---\n" +
                                 (program_ ? program_->log() : std::string()) +
                                 "\n--- windows ---\n" + display_.windowList());
    }

    fs::path home_, config_, data_;
    PrivateFolder servers_{"ulvora-package"};
    PrivatePulseAudio pulse_{servers_.path()};
    PrivateDisplay display_{servers_.path()};
    std::optional<ChildProcess> program_;
};

TEST_F(InstalledProgram, KeepsItsMemoryInTheUsersDataFolderFromOneStartToTheNext) {
    const std::time_t began = std::time(nullptr);
    const XWindow first = start("first.log");
    const auto pressed = Clock::now();
    display_.press(first, "ctrl+s");
    // The title and the instructions question are said, then the dialog asks.
    const auto dialog = display_.waitFor(kInputTitle, 120s);
    if (!dialog) failWith("Ctrl+S opened no input dialog");
    const auto tookToAsk = Clock::now() - pressed;
    stop(*dialog);

    const fs::path ram = data_ / "ulvora" / "ram.dat";
    ASSERT_TRUE(fs::exists(ram)) << "no ram.dat in $XDG_DATA_HOME/ulvora";
    const auto image = readBytes(ram);
    ASSERT_EQ(image.size(), 65536u);
    expectDateRecordSince(image, began);
    EXPECT_TRUE(fs::exists(config_ / "ulvora" / "ulvora.ini")) << "the first start's settings";
    EXPECT_EQ(modeOf(data_ / "ulvora"), 0700u);
    EXPECT_EQ(modeOf(config_ / "ulvora"), 0700u);
    EXPECT_FALSE(fs::exists(home_ / "ram.dat")) << "nothing in the launcher's current folder";
    EXPECT_FALSE(fs::exists(home_ / "ulvora.ini"));

    // The next start reads it: the adventure knows it was played today and
    // refuses a new game, so no question is asked.
    if (!sameDaySince(began)) GTEST_SKIP() << "midnight passed: a new day allows a new game";
    const XWindow second = start("second.log");
    display_.press(second, "ctrl+s");
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(tookToAsk) + 10s;
    EXPECT_FALSE(display_.waitFor(kInputTitle, wait))
        << "a new game began: the memory of the first start was not read";
    EXPECT_TRUE(program_->running());
    const auto windows = display_.find(kMainTitle);
    if (!windows.empty()) stop(windows.front());
}

}  // namespace
}  // namespace ulvora::testing
