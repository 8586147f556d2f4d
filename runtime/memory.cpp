// The 64 KiB memory image, its file ram.dat, and READ/RESTORE over data.dta.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "l10n/cp1250.h"
#include "runtime/files.h"
#include "runtime/machine.h"

namespace ulvora {
namespace {

std::size_t addressOf(double address) {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(toWhole(address)) % kRamSize);
}

// The first of ram.dat.saved, ram.dat.saved-2, ... that nothing takes, so
// that no earlier session's saved image is replaced either. (Not a name of
// the form ram.dat.XXXXXX, which a start takes for a killed save's leftover.)
std::filesystem::path unusedsavepath(const std::filesystem::path& ram) {
    constexpr int kTries = 1000;
    std::filesystem::path candidate;
    for (int n = 1; n <= kTries; ++n) {
        candidate = ram.string() + ".saved" + (n == 1 ? std::string() : "-" + std::to_string(n));
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) break;
    }
    return candidate;
}

}  // namespace

std::uint8_t Machine::peek(double address) const {
    return ramimage[addressOf(address)];
}

void Machine::poke(double address, double value) {
    ramimage[addressOf(address)] = static_cast<std::uint8_t>(toWhole(value) & 0xFF);
}

bool Machine::loadram() {
    ramimage.fill(0);
    removeStaleTemporaries(rampath());
    // A longer file gives its first 65,536 bytes; a shorter one fills the
    // start; a missing one leaves the image zero.
    const FileContent file = readWholeFile(rampath(), kRamSize);
    if (file.error == 0 || file.error == ENOENT) {
        std::copy(file.bytes.begin(), file.bytes.end(), ramimage.begin());
        return true;
    }
    // Unreadable now is not empty: a passing error or wrong permissions
    // must not cost the user the image that is still in the file.
    ramsavepath_ = unusedsavepath(rampath());
    host.showMessage(fromUtf8(cannotRead(rampath(), file.error) + ". It is left as it is; " +
                              "this session's memory image will be saved as " +
                              ramsavepath_->string() + "."));
    return false;
}

void Machine::saveram() {
    // Every way of ending saves the image, first: the system may end the
    // process soon after asking it to, and the transcript's writer may be
    // stuck on a slow disk. Its last lines follow, waited for no longer than
    // a slow disk deserves, also when the image could not be written.
    std::optional<std::string> failure;
    try {
        writeFileAtomically(
            ramsavepath(),
            std::string_view(reinterpret_cast<const char*>(ramimage.data()), kRamSize));
    } catch (const FileWriteError& error) {
        failure = error.what();
    }
    transcript.flush(transcript.endingwait);
    if (failure) throw MachineError(*failure);
}

void Machine::opendatafile() {
    datafile_.open(datapath());
}

void Machine::closedatafile() {
    datafile_.close();
}

void Machine::missingfile(const std::string& name) {
    host.showMessage(getstring(42) + " " + name);
    host.endProcess(1);
    std::abort();  // endProcess does not return; this keeps the promise if a host breaks it
}

void Machine::readnum(double& variable) {
    if (!std::filesystem::exists(datapath())) missingfile("data.dta");
    if (!datafile_.isOpen() && !datafile_.open(datapath())) missingfile("data.dta");
    variable = datafile_.next();
}

void Machine::restoredata() {
    // Reopening reads the file afresh; a file that is gone cannot be opened.
    if (!datafile_.open(datapath())) missingfile("data.dta");
}

}  // namespace ulvora
