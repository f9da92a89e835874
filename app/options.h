// Command-line options: each program's one table drives its early scan, its
// main parse, its --help and its manual page's option list, so that none of
// them can disagree about which options take a value.
//
// Everything here may run from a constructor that goes before static
// initialisation: the tables are constant-initialised and nothing here relies
// on another file's static objects.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace options {

// The options a program answers before anything else is set up.
enum class Info { None, Help, Version };

struct Option {
    int id;             // the program's own name for it
    const char* name;   // "--seed"
    const char* alias;  // "-h", or nullptr
    const char* value;  // the value's name ("N", "MS:FILE"), or nullptr for a flag
    // What it does, in sentences. *bold* and <italic> mark words for the
    // manual page; --help shows them plain.
    const char* help;
    Info info = Info::None;
};

// A key of the game and what it does, for --help, the manual and the README,
// which a test holds to the same words. Marked up as Option::help.
struct Key {
    const char* keys;  // "Alt+Enter, F11"
    const char* help;
};

struct Program {
    const char* name;   // as the version line and the messages name it
    const char* usage;  // the "usage:" lines, each ending in a newline
    const char* about;  // a paragraph --help shows before the options, or nullptr
    std::span<const Option> options;
    std::span<const Key> keys = {};
};

struct Given {
    const Option* option;  // nullptr: not in the table (the backend may take it)
    const char* arg;       // as written
    const char* value;     // nullptr for a flag
};

// A command line taken apart. A value is the next argument whatever it looks
// like: "--keys --version" reads the file --version. An argument the table
// does not know takes no value.
struct Parsed {
    std::vector<Given> given;            // in order, without --help and --version
    const Option* info = nullptr;        // the first --help or --version given
    const char* missingValue = nullptr;  // the last argument, an option without its value
};

Parsed parse(const Program& program, int argc, const char* const* argv);

// When --help or --version was given: its text on standard output and the
// program ends at once with status 0, before any data file is looked at.
void answerInfo(const Program& program, const Parsed& parsed);

// The usage lines, then the about paragraph and the options.
std::string helpText(const Program& program);
// The options as the .TP paragraphs of a manual page.
std::string manOptions(const Program& program);
// The keys likewise.
std::string manKeys(const Program& program);
// Text marked up for the manual, plain.
std::string plain(const char* marked);

// The version every program and replay file carries.
extern const char* const version;

}  // namespace options
