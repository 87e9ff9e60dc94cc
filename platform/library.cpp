// Loading libraries: built-in look-ups and dlopen.
#include "platform/library.h"

#include "platform/process.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace plat::library {

namespace {

// A loaded library: either a built-in lookup or a dlopen handle.
struct Loaded {
    // Exactly one of the two members is set, and that decides how symbol looks up a name and
    // whether close has anything to unload.
    Lookup builtin = nullptr;
    void* dl = nullptr;
};

// Guards the table of built-ins. Opening copies the lookup into the handle, so unregistering a
// name does not affect handles already open.
std::mutex gLock;
// A local static is built on first use, so registration also works during the start-up of other
// globals.
std::map<std::string, Lookup>& builtins() {
    static std::map<std::string, Lookup> table;
    return table;
}

// RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
// RTLD_LOCAL keeps its symbols from satisfying those of libraries loaded afterwards.
void* tryOpen(const std::string& path) {
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

// For example "Bin\Tools.DLL" becomes "libtools.so". The result is also the key of the built-in
// table, so spellings that differ in folder, case or extension name the same library.
std::string hostLibraryName(const std::string& windowsName) {
    std::string name = windowsName;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The name must be longer than the extension, so a bare ".dll" is kept and gives "lib.dll.so".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) {
        name.resize(name.size() - 4);
    }
    return "lib" + name + ".so";
}

// Registering a name again replaces its lookup.
void registerBuiltin(const std::string& windowsName, const Lookup lookup) {
    const std::lock_guard<std::mutex> guard(gLock);
    builtins()[hostLibraryName(windowsName)] = lookup;
}

void unregisterBuiltin(const std::string& windowsName) {
    const std::lock_guard<std::mutex> guard(gLock);
    builtins().erase(hostLibraryName(windowsName));
}

Handle openBuiltin(const std::string& windowsName) {
    const std::lock_guard<std::mutex> guard(gLock);
    const auto found = builtins().find(hostLibraryName(windowsName));
    return found == builtins().end() ? nullptr : new Loaded{found->second, nullptr};
}

Handle openFile(const std::string& hostPath) {
    if (hostPath.empty() || hostPath[0] != '/') {
        return nullptr;
    }
    void* const dl = tryOpen(hostPath);
    return dl == nullptr ? nullptr : new Loaded{nullptr, dl};
}

Handle open(const std::string& windowsName) {
    // The lock is released before any dlopen below, so a library whose constructors register
    // built-ins does not deadlock.
    if (const Handle builtin = openBuiltin(windowsName)) {
        return builtin;
    }
    const std::string fileName = hostLibraryName(windowsName);
    void* dl = nullptr;
    const char* const libDir = std::getenv("VYX_LIBDIR");
    if (libDir != nullptr && libDir[0] != '\0') {
        dl = tryOpen(std::string(libDir) + "/" + fileName);
    }
    if (dl == nullptr) {
        dl = tryOpen(process::exeDir() + "/" + fileName);
    }
    if (dl == nullptr) {
        // Without a slash, dlopen searches the system's library path.
        dl = tryOpen(fileName);
    }
    return dl == nullptr ? nullptr : new Loaded{nullptr, dl};
}

void* symbol(const Handle library, const char* const exportName) {
    if (library == nullptr) {
        return nullptr;
    }
    const auto* const loaded = static_cast<const Loaded*>(library);
    return loaded->builtin != nullptr ? loaded->builtin(exportName) : ::dlsym(loaded->dl, exportName);
}

void close(const Handle library) {
    auto* const loaded = static_cast<Loaded*>(library);
    if (loaded == nullptr) {
        return;
    }
    // A built-in has no dlopen handle; only its record is freed.
    if (loaded->dl != nullptr) {
        ::dlclose(loaded->dl);
    }
    delete loaded;
}

}  // namespace plat::library
