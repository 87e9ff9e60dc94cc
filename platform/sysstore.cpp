// The system store: named values kept in a file in the configuration folder.
#include "platform/sysstore.h"

#include "platform/fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

namespace plat::sysstore {

namespace {

using Store = std::map<std::pair<std::string, std::string>, std::string>;

// Held through a whole read or write call. writeString loads, changes and rewrites the complete
// file, and two threads doing so at once would lose one of the values. It guards gUnsaved as well.
std::mutex gStoreMutex;
// Values written while the file could not be: kept for the rest of the run.
Store gUnsaved;

std::string configFolder() {
    const char* const config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset. With neither variable the folder is
    // /tmp/.config/veltmoor.
    if (config != nullptr && config[0] != '\0') {
        return std::string(config) + "/veltmoor";
    }
    const char* const home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.config/veltmoor";
}

// One line per value: key, tab, value name, tab, text; tabs, line ends and backslashes escaped.
std::string escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Undoes escape: a backslash and t become a tab, a doubled backslash becomes one. A lone
        // backslash at the end of the text is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

Store load() {
    Store store;
    std::ifstream in(storePath());
    std::string line;
    while (std::getline(in, line)) {
        // The first two tabs split the line. In a, tab, b, tab, c they stand at 1 and 3, giving
        // key a, name b and text c. A line with fewer tabs is skipped.
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        store[{unescape(line.substr(0, first)), unescape(line.substr(first + 1, second - first - 1))}] =
            unescape(line.substr(second + 1));
    }
    return store;
}

bool save(const Store& store) {
    const std::string folder = configFolder();
    // mkdir makes one level at a time, so the parent goes first. The results are not needed: a
    // folder may exist already, and one that could not be made shows when the file fails to open.
    const size_t slash = folder.rfind('/');
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    const std::string path = storePath();
    // Written beside the store and then renamed over it, so a reader does not meet a half-written
    // file. The process id keeps two running copies off each other's temporary.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    FILE* const file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    for (const auto& [name, text] : store) {
        const std::string line = escape(name.first) + "\t" + escape(name.second) + "\t" + escape(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), file);
    }
    if (!fs::closeDurably(file) || !fs::rename(temporary, path)) {
        fs::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace

std::string storePath() {
    return configFolder() + "/sysstore.txt";
}

void writeString(const std::string& key, const std::string& valueName, const std::string& text) {
    const std::lock_guard<std::mutex> lock(gStoreMutex);
    Store store = load();
    store[{key, valueName}] = text;
    if (save(store)) {
        // The file has the new text now. A value left from an earlier failed write would hide it
        // from readString.
        gUnsaved.erase({key, valueName});
    } else {
        gUnsaved[{key, valueName}] = text;
    }
}

bool readString(const std::string& key, const std::string& valueName, std::string& out) {
    const std::lock_guard<std::mutex> lock(gStoreMutex);
    out.clear();
    // Looked up first, as the file may still hold an older text.
    const auto unsaved = gUnsaved.find({key, valueName});
    if (unsaved != gUnsaved.end()) {
        out = unsaved->second;
        return true;
    }
    const Store store = load();
    const auto found = store.find({key, valueName});
    if (found == store.end()) {
        return false;
    }
    out = found->second;
    return true;
}

}  // namespace plat::sysstore
