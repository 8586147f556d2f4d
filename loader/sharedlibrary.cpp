#include "loader/sharedlibrary.h"

#include <dlfcn.h>

namespace ulvora {
namespace {

std::string lasterror() {
    const char* text = dlerror();
    return text != nullptr ? text : "no reason given";
}

}  // namespace

// RTLD_NODELETE: these libraries start threads of their own (the sound
// server's, libspeechd's listener) that can outlive their last user; the
// library stays mapped after dlclose, so a thread still in it never runs
// into unmapped code.
SharedLibrary::SharedLibrary(const std::string& soname)
    : soname_(soname), handle_(dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (handle_ == nullptr) throw LibraryError("cannot open " + soname + " (" + lasterror() + ")");
}

SharedLibrary::~SharedLibrary() {
    dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
    dlerror();  // cleared, so that the reason given is this lookup's
    void* found = dlsym(handle_, name);
    if (found == nullptr)
        throw LibraryError(soname_ + " has no function " + name + " (" + lasterror() + ")");
    return found;
}

}  // namespace ulvora
