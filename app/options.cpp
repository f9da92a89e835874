/*
 * Takes a command line apart against a program's option table, and writes the same table out as
 * --help text or as roff for a manual page. The parser keeps pointers into argv and the table
 * instead of copies, so both must outlive its result. Help texts carry light markup: the --help
 * path strips it and wraps the words to a width, while the manual path turns it into font changes
 * and leaves the filling of lines to roff.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace options {

const char* const version = TARVOLK_VERSION;

namespace {

const Option* find(const Program& program, std::string_view arg) {
    for (const Option& o : program.options)
        if (arg == o.name || (o.alias && arg == o.alias)) return &o;
    return nullptr;
}

// "-h, --help" or "--seed N", as --help shows it.
std::string plainNames(const Option& o) {
    std::string s = o.alias ? std::string(o.alias) + ", " : std::string();
    s += o.name;
    if (o.value) s += std::string(" ") + o.value;
    return s;
}

// Roff shows a plain '-' as a hyphen, which is not what is typed.
std::string roffEscaped(char c) {
    if (c == '-') return "\\-";
    if (c == '\\') return "\\e";
    return std::string(1, c);
}

std::string roffWord(const char* word, const char* font) {
    std::string s = font;
    for (const char* p = word; *p; ++p) s += roffEscaped(*p);
    return s + "\\fR";
}

// A value's name in italics, its punctuation upright: MS:FILE.
std::string roffValue(const char* value) {
    std::string s;
    bool italic = false;
    for (const char* p = value; *p; ++p) {
        const bool letter = std::isupper(static_cast<unsigned char>(*p)) != 0;
        // A font change is written only where capitals start or stop: MS:FILE gives an italic MS,
        // an upright colon and an italic FILE.
        if (letter != italic) s += letter ? "\\fI" : "\\fR";
        italic = letter;
        s += roffEscaped(*p);
    }
    return italic ? s + "\\fR" : s;
}

// The text's words in lines of at most width characters, from column indent
// on, where out's last line has got to.
void wrap(std::string& out, const std::string& text, std::size_t indent, std::size_t width) {
    std::size_t column = indent;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view word(text.data() + start, end - start);
        // The 1 is the space before the word. At column 70 with width 79, a word of eight letters
        // ends at 79 and stays, while one of nine goes to the next line. The first word is not
        // moved, even if it is too long.
        if (!first && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
        start = end + 1;
    }
    out += '\n';
}

}  // namespace

Parsed parse(const Program& program, int argc, const char* const* argv) {
    Parsed parsed;
    for (int i = 1; i < argc; ++i) {
        const Option* o = find(program, argv[i]);
        // Tested before the value case, so --help and --version stay out of given; a second one is
        // dropped.
        if (o && o->info != Info::None) {
            if (!parsed.info) parsed.info = o;
            continue;
        }
        if (o && o->value) {
            // For --bot --limit, given holds --bot and missingValue is --limit: the option without
            // its value is not in given.
            if (i + 1 >= argc) {
                parsed.missingValue = argv[i];
                break;
            }
            parsed.given.push_back({o, argv[i], argv[i + 1]});
            ++i;
            continue;
        }
        // o is null for an argument the table lacks, such as --seed=7, since find compares whole
        // names.
        parsed.given.push_back({o, argv[i], nullptr});
    }
    return parsed;
}

void answerInfo(const Program& program, const Parsed& parsed) {
    if (!parsed.info) return;
    if (parsed.info->info == Info::Help)
        std::fputs(helpText(program).c_str(), stdout);
    else
        std::printf("%s %s\n", program.name, version);
    // _Exit need not flush stdio buffers, so without this the text could be lost when output goes
    // to a pipe or a file.
    std::fflush(stdout);
    std::_Exit(0);
}

std::string helpText(const Program& program) {
    constexpr std::size_t WIDTH = 79;
    std::string out = program.usage;
    if (program.about) out += std::string("\n") + program.about + "\n";
    std::size_t column = 0;
    for (const Option& o : program.options) column = std::max(column, plainNames(o).size());
    column += 4;  // two before the names, two after
    if (!program.keys.empty()) {
        out += "\nKeys:\n";
        std::size_t keyColumn = 0;
        for (const Key& k : program.keys) keyColumn = std::max(keyColumn, std::strlen(k.keys));
        keyColumn += 4;
        for (const Key& k : program.keys) {
            const std::string names = std::string("  ") + k.keys;
            out += names;
            out.append(keyColumn - names.size(), ' ');
            wrap(out, plain(k.help), keyColumn, WIDTH);
        }
        out += "\nOptions:\n";
    } else {
        out += '\n';
    }
    for (const Option& o : program.options) {
        const std::string names = "  " + plainNames(o);
        out += names;
        // column is the longest names plus 4, so this count is at least 2. In tarvolk-sim the
        // longest is --shot MS:FILE with 14 characters: column is 18, and 16 are written before
        // the padding.
        out.append(column - names.size(), ' ');
        wrap(out, plain(o.help), column, WIDTH);
    }
    return out;
}

namespace {

// A help text as roff lines, a sentence a line, as roff likes it.
std::string roffText(const char* marked) {
    std::string out;
    bool lineStart = true;
    bool bold = false;
    for (const char* p = marked; *p; ++p) {
        // Roff reads a line that starts with a period or an apostrophe as a request; the
        // zero-width escape in front keeps it text.
        if (lineStart && (*p == '.' || *p == '\'')) out += "\\&";
        lineStart = false;
        if (*p == '*') {
            bold = !bold;
            out += bold ? "\\fB" : "\\fR";
        } else if (*p == '<') {
            out += "\\fI";
        } else if (*p == '>') {
            out += "\\fR";
        } else if (*p == ' ' && p > marked && p[-1] == '.') {
            // The space after a period becomes the line break. The period in tarvolk.dat has no
            // space after it, so the name stays whole.
            out += '\n';
            lineStart = true;
        } else {
            out += roffEscaped(*p);
        }
    }
    return out + '\n';
}

}  // namespace

std::string plain(const char* marked) {
    std::string s;
    for (const char* p = marked; *p; ++p)
        if (*p != '*' && *p != '<' && *p != '>') s += *p;
    return s;
}

std::string manOptions(const Program& program) {
    std::string out;
    for (const Option& o : program.options) {
        out += ".TP\n";
        if (o.alias) out += roffWord(o.alias, "\\fB") + ", ";
        out += roffWord(o.name, "\\fB");
        if (o.value) {
            out += ' ';
            out += roffValue(o.value);
        }
        // Roff takes the line after .TP as the tag, so all the names must stand before this
        // newline.
        out += '\n';
        out += roffText(o.help);
    }
    return out;
}

std::string manKeys(const Program& program) {
    std::string out;
    for (const Key& k : program.keys) {
        // The tags are wider than the default indent: the first sets one for all.
        out += &k == program.keys.data() ? ".TP 18\n" : ".TP\n";
        out += roffWord(k.keys, "\\fB") + '\n';
        out += roffText(k.help);
    }
    return out;
}

}  // namespace options
