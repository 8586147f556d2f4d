// The 64 KiB memory image, its file ram.dat, and READ/RESTORE over data.dta.
#include <algorithm>
#include <cstdlib>

#include "runtime/files.h"
#include "runtime/machine.h"

namespace ulvora {
namespace {

std::size_t addressOf(double address) {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(toWhole(address)) % kRamSize);
}

}  // namespace

std::uint8_t Machine::peek(double address) const {
    return ramimage[addressOf(address)];
}

void Machine::poke(double address, double value) {
    ramimage[addressOf(address)] = static_cast<std::uint8_t>(toWhole(value) & 0xFF);
}

void Machine::loadram() {
    ramimage.fill(0);
    // A longer file gives its first 65,536 bytes; a shorter one fills the
    // start. A file that is missing or cannot be read leaves the image zero.
    const FileContent file = readWholeFile(rampath(), kRamSize);
    std::copy(file.bytes.begin(), file.bytes.end(), ramimage.begin());
}

void Machine::saveram() {
    try {
        writeFileAtomically(
            rampath(), std::string_view(reinterpret_cast<const char*>(ramimage.data()), kRamSize));
    } catch (const FileWriteError& error) {
        throw MachineError(error.what());
    }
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
