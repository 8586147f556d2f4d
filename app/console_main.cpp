// ulvora-console: the machine on a terminal. Started in a folder holding
// data.dta (or installed, see app/layout.h), it runs the built-in program
// once, as Start does in the desktop program, and saves ram.dat however the
// session ends: at the end of the program, at the end of standard input, on
// SIGTERM, SIGINT or SIGHUP, and after an error, which is reported on
// standard error.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/consolehost.h"
#include "app/consolesignals.h"
#include "app/layout.h"
#include "app/settings.h"
#include "l10n/cp1250.h"
#include "program/ulvprog.h"
#include "runtime/machine.h"

namespace {

using namespace ulvora;

std::filesystem::path executablePath(const char* argv0) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::absolute(argv0) : path;
}

// Errors the machine did not foresee (a file that cannot be read, a
// failed allocation) end the run like its own errors do: reported, and
// the memory image still saved.
template <typename Action>
bool reporting(ConsoleHost& host, Action action) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        host.showMessage(fromUtf8(error.what()));
    } catch (...) {
        host.showMessage("Unexpected error");
    }
    return false;
}

int runConsole(const char* argv0) {
    // A reader of the output that goes away (a closed pipe) must not end
    // the process before the memory image is saved; the output is simply lost.
    std::signal(SIGPIPE, SIG_IGN);
    const ConsoleSignals signals;
    ConsoleHost host(STDIN_FILENO, std::cout, std::cerr, signals);
    NoSpeech speech;
    NoSoundDevice sounddev;
    const Layout layout =
        chooselayout(executablePath(argv0), processenvironment(), ULVORA_INSTALLED_DATA_DIR);
    Machine machine(host, speech, sounddev, layout.datafolder, layout.ramfolder);
    host.attach(machine);

    const SettingsFile settings(layout.settingsfile);
    machine.languagebase = readlanguage(settings);
    machine.transcript.setenabled(readtranscript(settings));
    // An installed program without its data cannot run; said before anything
    // is created in the user's folders.
    if (const auto missing = missingdatafile(layout, {"data.dta"})) {
        host.showMessage(machine.getstring(42) + " " + fromUtf8(missing->string()));
        return 1;
    }
    // A folder that cannot be made shows as the failed save of ram.dat.
    createuserfolders(layout);
    // The terminal's own screen reader speaks; the machine behaves as one
    // with speech allowed (CLS clears), and it plays no sounds.
    machine.voiceallowed = true;
    machine.ulvorasounds = false;
    // An unreadable ram.dat is reported there and then, and kept; the
    // session saves beside it, and the exit code tells a script.
    const bool ramread = machine.loadram();

    bool ok = reporting(host, [&] {
        try {
            machine.opendatafile();
            machine.resetrun();
            runprogram(machine);
            machine.print(machine.getstring(25), 0);
        } catch (const SessionEnded&) {
            // Ended where it waited, as the input dialog's exit button ends it.
        }
    });
    machine.closedatafile();
    // The memory image is written first (saving waits for the transcript's
    // last lines after it). A failure of the transcript is told first (if no
    // question told it already), and the game still counts as played; then
    // a failure of the image.
    std::exception_ptr ramfailure;
    try {
        machine.saveram();
    } catch (...) {
        ramfailure = std::current_exception();
    }
    if (auto error = machine.transcript.takeerror()) host.showMessage(fromUtf8(*error));
    if (ramfailure) ok = reporting(host, [&] { std::rethrow_exception(ramfailure); }) && ok;
    std::cout.flush();
    return ok && ramread ? 0 : 1;
}

}  // namespace

int main(int /*argc*/, char** argv) {
    try {
        return runConsole(argv[0]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
    } catch (...) {
        std::cerr << "Unexpected error" << std::endl;
    }
    return 1;
}
