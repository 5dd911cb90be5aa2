// What the recorder fixture writes when it is started as a browser or as the
// product: through it the tests see what setup opened or started for real.
#pragma once

#include <windows.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/wine_test.h"

namespace qs::test {

inline std::string RecorderPath() {
    return BuildPath("fixtures/recorder.exe");
}

// One start of the recorder.
struct RecordedStart {
    std::string program;
    DWORD parent = 0;  // the process that started it
    std::string folder;
    std::string commandLine;
    std::vector<std::string> args;
};

inline std::vector<RecordedStart> ReadStarts(const std::string& record) {
    std::vector<RecordedStart> starts;
    std::istringstream lines(ReadFile(record));
    RecordedStart start;
    for (std::string line; std::getline(lines, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : "";
        if (key == "program")
            start.program = value;
        else if (key == "parent")
            start.parent = std::stoul(value);
        else if (key == "folder")
            start.folder = value;
        else if (key == "command")
            start.commandLine = value;
        else if (key == "arg")
            start.args.push_back(value);
        else if (key == "end")
            starts.push_back(std::exchange(start, {}));
    }
    return starts;
}

// Waits until the record holds `count` starts (polling: the recorder is no
// child of this process) and returns them.
inline std::vector<RecordedStart> WaitForStarts(const std::string& record, size_t count) {
    std::vector<RecordedStart> starts;
    (void)WaitUntil([&] {
        starts = ReadStarts(record);
        return starts.size() >= count;
    });
    return starts;
}

// A copy of the recorder at `path` that records into `record` whatever
// environment it is started with (the shell's, when the desktop's shell starts
// it).
inline void PlaceRecorder(const std::string& path, const std::string& record) {
    CopyFileA(RecorderPath().c_str(), path.c_str(), FALSE);
    WriteFile(path + ".record", record);
}

// For the life of the object the recorder (or the copy of it at `program`) is
// the handler of http and https addresses in this prefix, for every process,
// and this process and the ones it starts record into `record`. The handlers
// that were there come back after.
class RecordingUrlHandler {
  public:
    explicit RecordingUrlHandler(const std::string& record,
                                 const std::string& program = RecorderPath())
        : recordFile_("QS_RECORD_FILE", record) {
        for (const char* scheme : {"http", "https"}) {
            Saved saved{CommandKey(scheme), std::nullopt};
            saved.command = ReadDefault(saved.key);
            saved_.push_back(saved);
            WriteDefault(saved.key, "\"" + program + "\" \"%1\"");
        }
    }
    ~RecordingUrlHandler() {
        for (const Saved& saved : saved_) {
            if (saved.command) {
                WriteDefault(saved.key, *saved.command);
            } else {
                HKEY key = nullptr;
                if (RegOpenKeyExA(HKEY_CLASSES_ROOT, saved.key.c_str(), 0, KEY_SET_VALUE, &key) ==
                    ERROR_SUCCESS) {
                    RegDeleteValueA(key, nullptr);
                    RegCloseKey(key);
                }
            }
        }
    }
    RecordingUrlHandler(const RecordingUrlHandler&) = delete;
    RecordingUrlHandler& operator=(const RecordingUrlHandler&) = delete;

  private:
    ScopedEnvironment recordFile_;
    struct Saved {
        std::string key;
        std::optional<std::string> command;
    };

    static std::string CommandKey(const char* scheme) {
        return std::string(scheme) + "\\shell\\open\\command";
    }
    static std::optional<std::string> ReadDefault(const std::string& path) {
        char value[1024] = {};
        LONG size = sizeof value;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, path.c_str(), value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::string(value);
    }
    static void WriteDefault(const std::string& path, const std::string& command) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>(command.size() + 1));
            RegCloseKey(key);
        }
    }

    std::vector<Saved> saved_;
};

}  // namespace qs::test
