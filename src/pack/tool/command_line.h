// The publisher's tool's command line, said by a table: each command with its
// operand, its options and a line of help, from which the parser takes what it
// accepts and the usage texts are written. A new command is a function and an
// entry of the table.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The tool's exit statuses, every command's: all is well (or help asked for),
// errors in the package (or in the file a command reads it from), and wrong
// usage or something that cannot be read or written.
constexpr int kOk = 0;
constexpr int kPackageErrors = 1;
constexpr int kUsage = 2;

struct Option {
    const char* name;   // "--out"
    const char* value;  // what follows it ("PACKAGE_DIR"), or null for a flag
    const char* help;
    bool required = false;
};

struct Invocation;

struct Command {
    const char* name;
    const char* operand;  // "PACKAGE_DIR"
    const char* summary;  // what the command does, in a line or two
    std::vector<Option> options;
    int (*run)(const Invocation&);
};

// A command as the command line asks for it.
struct Invocation {
    const Command* command = nullptr;
    std::string operand;
    std::map<std::string, std::string> values;  // options that take a value
    std::set<std::string> flags;

    bool Has(std::string_view option) const;
    // The option's value, empty when it is not given.
    std::string Value(std::string_view option) const;
};

// What the command line asks for.
struct Parsed {
    enum class Asked {
        Run,      // the invocation
        Help,     // usage to standard output: the command's, or the tool's without one
        Version,  // the tool's version to standard output
        Wrong,    // `problem` and usage (the command's, when known) to standard error
    };
    Asked asked = Asked::Wrong;
    Invocation invocation;
    std::string problem;
};

// "qspack --help", "-h" and "help" ask for the tool's usage, "qspack help
// COMMAND" and a "--help" or "-h" after a command for that command's;
// "--version" for the version.
Parsed ParseCommandLine(const std::vector<Command>& commands, const std::vector<std::string>& args);

// The tool's usage: every command's synopsis and summary, then `epilogue`.
std::string ToolUsage(std::string_view tool, const std::vector<Command>& commands,
                      std::string_view epilogue);

// One command's synopsis, summary and options.
std::string CommandUsage(std::string_view tool, const Command& command);

}  // namespace qs
