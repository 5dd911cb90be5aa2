/*
 * Reads the tool's arguments against a table of commands and writes the usage texts from that same
 * table, so the two agree on what exists. ParseCommandLine runs no command: it returns a Parsed,
 * which starts out as Asked::Wrong and becomes Run only after every check has passed. An early
 * return with just a problem set therefore reports wrong usage. The result points into the
 * caller's table, which must outlive it.
 */
#include "pack/tool/command_line.h"

namespace qs {
namespace {

bool IsHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// The pointer leads into the vector, so it is good only while the vector lives and is not changed.
// Null means no such command.
const Command* Find(const std::vector<Command>& commands, std::string_view name) {
    for (const Command& command : commands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

// Required options stand bare and the others in brackets, as in "tool build DIR --out FILE
// [--force]".
std::string Synopsis(std::string_view tool, const Command& command) {
    std::string text = std::string(tool) + " " + command.name + " " + command.operand;
    for (const Option& option : command.options) {
        std::string written = option.name;
        if (option.value) written += std::string(" ") + option.value;
        text += option.required ? " " + written : " [" + written + "]";
    }
    return text;
}

// Text set in lines of at most `width` characters after `indent` blanks.
std::string Wrapped(std::string_view text, size_t indent, size_t width) {
    // Fills each line with as many words as fit. The first line gets no indent, because callers
    // have already written what precedes it. A word longer than the width is not cut but gets a
    // line of its own, and the result ends in a line break even for empty text.
    std::string lines, line;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        // The 1 is the blank before the word: at width 10, "abcd" and a five-letter word make
        // exactly 10 and share a line, while a six-letter word moves to the next.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    return lines + line + "\n";
}

constexpr size_t kWidth = 78;

}  // namespace

bool Invocation::Has(std::string_view option) const {
    return flags.count(std::string(option)) != 0 || values.count(std::string(option)) != 0;
}

// Empty also results when the option was given with an empty value; Has tells the two apart.
std::string Invocation::Value(std::string_view option) const {
    auto found = values.find(std::string(option));
    return found == values.end() ? std::string() : found->second;
}

Parsed ParseCommandLine(const std::vector<Command>& commands,
                        const std::vector<std::string>& args) {
    Parsed parsed;
    // No arguments count as wrong usage, with neither a problem nor a command to name.
    if (args.empty()) return parsed;
    const std::string& first = args[0];
    if (IsHelp(first) || first == "help") {
        if (args.size() > 1 && first == "help") {
            parsed.invocation.command = Find(commands, args[1]);
            if (!parsed.invocation.command) {
                parsed.problem = "unknown command " + args[1];
                return parsed;
            }
        }
        parsed.asked = Parsed::Asked::Help;
        return parsed;
    }
    if (first == "--version") {
        parsed.asked = Parsed::Asked::Version;
        return parsed;
    }
    Invocation& invocation = parsed.invocation;
    invocation.command = Find(commands, first);
    if (!invocation.command) {
        parsed.problem = "unknown command " + first;
        return parsed;
    }
    // Help is looked for in a pass of its own, so it wins over any error in the other arguments,
    // wherever it stands.
    for (size_t i = 1; i < args.size(); ++i) {
        if (IsHelp(args[i])) {
            parsed.asked = Parsed::Asked::Help;
            return parsed;
        }
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Whatever does not begin with two dashes is the operand, even "-x"; it may stand before,
        // between or after the options.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!invocation.operand.empty()) {
                parsed.problem = "one " + std::string(invocation.command->operand) +
                                 " only: " + arg + " is one more";
                return parsed;
            }
            invocation.operand = arg;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& known : invocation.command->options) {
            if (arg == known.name) option = &known;
        }
        if (!option) {
            parsed.problem = "unknown option " + arg + " for " + invocation.command->name;
            return parsed;
        }
        if (!option->value) {
            invocation.flags.insert(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            parsed.problem = arg + " needs " + option->value;
            return parsed;
        }
        // Takes the next argument whatever it looks like, even one beginning with "--", and steps
        // over it so that it is not read again as an option or operand. If an option is repeated,
        // the last value stands.
        invocation.values[arg] = args[++i];
    }
    if (invocation.operand.empty()) {
        parsed.problem = std::string("no ") + invocation.command->operand + " given";
        return parsed;
    }
    // Can be checked only after the loop, as options come in any order. The message appends
    // option.value, so a required option in the table must be one that takes a value.
    for (const Option& option : invocation.command->options) {
        if (option.required && !invocation.Has(option.name)) {
            parsed.problem = std::string(invocation.command->name) + " needs " + option.name + " " +
                             option.value;
            return parsed;
        }
    }
    parsed.asked = Parsed::Asked::Run;
    return parsed;
}

std::string ToolUsage(std::string_view tool, const std::vector<Command>& commands,
                      std::string_view epilogue) {
    std::string text;
    // Both leads are 7 characters wide, which lines the synopses up; their continuation lines hang
    // 4 deeper, at 11.
    const char* lead = "usage: ";
    for (const Command& command : commands) {
        text += lead + Wrapped(Synopsis(tool, command), 11, kWidth - 7);
        lead = "       ";
    }
    text += std::string(lead) + std::string(tool) + " help [COMMAND] | --help | --version\n\n";
    for (const Command& command : commands) {
        std::string name = command.name;
        // Two blanks and 8 characters make the 10 by which further summary lines are indented.
        // resize also cuts, so a command name must stay below 8 characters to keep a gap before
        // its summary.
        name.resize(8, ' ');
        text += "  " + name + Wrapped(command.summary, 10, kWidth - 10);
    }
    return text + "\n" + std::string(epilogue);
}

std::string CommandUsage(std::string_view tool, const Command& command) {
    // The summary as a sentence of its own.
    std::string summary = command.summary;
    if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z') summary[0] -= 'a' - 'A';
    std::string text = "usage: " + Wrapped(Synopsis(tool, command), 11, kWidth - 7) + "\n" +
                       Wrapped(summary + ".", 0, kWidth) + "\n";
    constexpr size_t kColumn = 20;
    for (const Option& option : command.options) {
        std::string written = option.name;
        if (option.value) written += std::string(" ") + option.value;
        // Pads only, so a long option is never cut; its help just starts further right. Otherwise
        // help begins at 2 + 20 + 1 = 23, the same kColumn + 3 that indents its further lines.
        if (written.size() < kColumn) written.resize(kColumn, ' ');
        text += "  " + written + " " + Wrapped(option.help, kColumn + 3, kWidth - kColumn - 3);
    }
    return text;
}

}  // namespace qs
