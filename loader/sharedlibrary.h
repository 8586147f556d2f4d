// A shared library opened at run time by its soname, and the table of
// functions a back end takes from it.
//
// The sound, voice and Braille libraries (and the dozens of libraries they
// pull in) are not linked: the loader would map them all before main, on
// the path to the first window. Each back end opens its library when it
// starts, on a thread of its own, into one table of the functions it calls,
// typed from the library's own header:
//
//     struct SdlApi {
//         explicit SdlApi(const std::string& soname) : library(soname) {
//             library.find(OpenAudioDevice, "SDL_OpenAudioDevice");
//         }
//         SharedLibrary library;
//         decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
//     };
//     const SdlApi& sdl = loadedlibrary<SdlApi>("libSDL2-2.0.so.0");
//
// A library that cannot be opened, or lacks a function, is a back end that
// cannot start: LibraryError carries the loader's own reason.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace ulvora {

class LibraryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SharedLibrary {
  public:
    // Throws LibraryError ("cannot open <soname> (<dlerror text>)").
    explicit SharedLibrary(const std::string& soname);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    const std::string& soname() const { return soname_; }

    // Sets `function` to the library's function `name`, taken to be of the
    // type it points to; throws LibraryError when the library lacks it.
    template <typename Function>
    void find(Function*& function, const char* name) const {
        function = reinterpret_cast<Function*>(symbol(name));
    }

  private:
    void* symbol(const char* name) const;

    std::string soname_;
    void* handle_ = nullptr;
};

// The table `Api` (constructed from a soname; it throws LibraryError) of the
// library `soname`, loaded by the first caller, from any thread, and kept to
// the end of the process: threads the library started, or that a back end
// leaves to end with the process, may call into it while the process exits.
// A failure is not kept: the next caller tries again, and is given the same
// reason.
template <typename Api>
const Api& loadedlibrary(const std::string& soname) {
    struct Loaded {
        std::mutex mutex;
        std::map<std::string, std::unique_ptr<const Api>> bySoname;
    };
    static Loaded& loaded = *new Loaded;  // deliberately never destroyed (see above)
    const std::lock_guard lock(loaded.mutex);
    std::unique_ptr<const Api>& api = loaded.bySoname[soname];
    if (!api) api = std::make_unique<const Api>(soname);
    return *api;
}

}  // namespace ulvora
