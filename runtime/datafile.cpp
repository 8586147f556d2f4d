/*
 * Holds the whole number file in memory and reads it front to back through one position. open and
 * load both reset that position, and next needs one of them to have run first, since the end
 * checks read the stored bytes. Each call to next collects one token, steps over the comma or line
 * end after it, and converts the token with decimalNumber.
 */
#include "runtime/datafile.h"

#include <cerrno>

#include "runtime/decimal.h"
#include "runtime/files.h"
#include "runtime/host.h"

namespace ulvora {
namespace {

// A byte of value 26 ends reading as if the file stopped there, even if more bytes follow it.
constexpr char kEndOfFile = 26;

}  // namespace

bool DataFile::open(const std::filesystem::path& path) {
    content_.reset();
    FileContent file = readWholeFile(path);
    // A missing file returns false instead of throwing; the content was already reset, so isOpen
    // reports false.
    if (file.error == ENOENT) return false;
    if (file.error != 0) {
        throw MachineError(cannotRead(path, file.error));
    }
    load(std::move(file.bytes));
    return true;
}

void DataFile::load(std::string bytes) {
    content_ = std::move(bytes);
    position_ = 0;
}

void DataFile::close() {
    content_.reset();
    position_ = 0;
}

bool DataFile::atEnd() const {
    return position_ >= content_->size() || (*content_)[position_] == kEndOfFile;
}

// A carriage return ends a line; so does a lone line feed, so that a file
// written with Unix line ends reads the same.
bool DataFile::atLineEnd() const {
    const char c = (*content_)[position_];
    return c == '\r' || c == '\n';
}

double DataFile::next() {
    std::string token;
    char last = 0;
    // The comma is read and dropped inside the loop, so the position lands just past it.
    while (!atEnd() && !atLineEnd() && last != ',') {
        last = (*content_)[position_++];
        if (last != ',' && static_cast<unsigned char>(last) > ' ') token += last;
    }
    // A carriage return followed by a line feed counts as one line end: "3\r\n4" gives 3, then 4,
    // rather than an empty token that would throw.
    if (!atEnd() && atLineEnd()) {
        if ((*content_)[position_++] == '\r' && !atEnd() && (*content_)[position_] == '\n')
            ++position_;
    }
    const auto value = decimalNumber(token);
    if (!value) throw MachineError("data.dta: " + quotedPiece(token) + " is not a valid number");
    return *value;
}

}  // namespace ulvora
