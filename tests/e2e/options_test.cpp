// The programs' option tables: how a command line is taken apart, and --help
// against the manual pages, both made from the tables.
#include "app/programs.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out{"program"};
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The parse as one line: each option with its value ("--seed=1"), an
// argument the table does not know as "?ARG", then "help"/"version" and
// "missing ARG".
std::string outcome(const options::Program& program, const std::string& line) {
    const std::vector<std::string> args = words(line);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    const options::Parsed p = options::parse(program, static_cast<int>(argv.size()), argv.data());
    std::string s;
    for (const options::Given& g : p.given) {
        if (!s.empty()) s += ' ';
        s += g.option ? std::string(g.option->name) : "?" + std::string(g.arg);
        if (g.value) s += "=" + std::string(g.value);
    }
    if (p.info) s += p.info->info == options::Info::Help ? " help" : " version";
    if (p.missingValue) s += " missing " + std::string(p.missingValue);
    return s;
}

TEST(Options, ValuesAreTheNextArgumentWhateverTheyLookLike) {
    struct Case {
        const options::Program& program;
        const char* line;
        const char* parsed;
    };
    const Case cases[] = {
        {simProgram, "--record --version", "--record=--version"},
        {simProgram, "--keys --version", "--keys=--version"},
        {simProgram, "--dir --help --bot", "--dir=--help --bot"},
        {simProgram, "--shot 1:a.png --shot 2:-h", "--shot=1:a.png --shot=2:-h"},
        {simProgram, "--version --record run.tvr", "--record=run.tvr version"},
        {simProgram, "--seed 1 --help", "--seed=1 help"},
        {simProgram, "-h --version", " help"},
        {simProgram, "--version -h", " version"},
        {simProgram, "--bot --seed", "--bot missing --seed"},
        {simProgram, "--limit", " missing --limit"},
        {simProgram, "--fast --seed 2", "?--fast --seed=2"},
        {simProgram, "--fullscreen stray", "?--fullscreen ?stray"},
        {simProgram, "--seed=1", "?--seed=1"},
        {gameProgram, "--record --version", "--record=--version"},
        {gameProgram, "--replay r.tvr --speed --help", "--replay=r.tvr --speed=--help"},
        {gameProgram, "--fullscreen --help --speed", "--fullscreen help missing --speed"},
        {gameProgram, "--seed 1", "?--seed ?1"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(c.program, c.line), c.parsed) << c.program.name << " " << c.line;
}

// The usage lines name exactly the table's options, with the same values.
TEST(Options, UsageLinesNameTheTablesOptions) {
    for (const options::Program* program : {&simProgram, &gameProgram}) {
        const std::string usage = program->usage;
        const std::regex option(R"((--[a-z]+)(?: ([A-Z:]+))?)");
        std::map<std::string, std::string> named;
        for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
            named[(*it)[1]] = (*it)[2];
        std::map<std::string, std::string> table;
        for (const options::Option& o : program->options)
            if (o.info == options::Info::None) table[o.name] = o.value ? o.value : "";
        EXPECT_EQ(named, table) << program->name;
    }
}

// --- --help against the manual pages --------------------------------------

struct Described {
    std::string value;
    std::string text;
    bool operator==(const Described&) const = default;
};
void PrintTo(const Described& d, std::ostream* os) { *os << "[" << d.value << "] " << d.text; }
using Descriptions = std::map<std::string, Described>;  // by the names as written: "-h, --help"

std::string run(const std::string& command, int& status) {
    const int rc = std::system((command + " >help.txt 2>&1").c_str());
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return fixtures::readFile("help.txt");
}

// "  --seed N   text" and the lines below it, indented further.
Descriptions fromHelp(const std::string& help) {
    Descriptions d;
    const std::regex first(R"(^  (-\S*(?:, -\S+)?)(?: ([A-Z:]+))?  +(.*)$)");
    std::istringstream in(help);
    std::string* text = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, first)) {
            d[m[1]] = {m[2], m[3]};
            text = &d[m[1]].text;
        } else if (text && line.size() > 4 && line.rfind("    ", 0) == 0) {
            *text += " " + line.substr(line.find_first_not_of(' '));
        } else {
            text = nullptr;
        }
    }
    return d;
}

// Roff's marks taken off: fonts, escaped hyphens and backslashes, the
// zero-width character.
std::string unroff(std::string s) {
    s = std::regex_replace(s, std::regex(R"(\\f[BIR])"), "");
    s = std::regex_replace(s, std::regex(R"(\\&)"), "");
    s = std::regex_replace(s, std::regex(R"(\\-)"), "-");
    return std::regex_replace(s, std::regex(R"(\\e)"), "\\");
}

// The .TP paragraphs: the tag line, then the text lines.
Descriptions fromManual(const std::string& roff) {
    Descriptions d;
    std::istringstream in(roff);
    std::string line;
    std::getline(in, line);
    while (line == ".TP" && std::getline(in, line)) {
        const std::string tag = unroff(line);
        const std::size_t space = tag.find(' ', tag.find("--"));
        Described& entry = d[tag.substr(0, space)];
        if (space != std::string::npos) entry.value = tag.substr(space + 1);
        while (std::getline(in, line) && line != ".TP") {
            if (!entry.text.empty()) entry.text += ' ';
            entry.text += unroff(line);
        }
    }
    return d;
}

struct Page {
    const char* program;
    std::string command;
};

TEST(Options, HelpAndManualPageDescribeTheSameOptions) {
    fixtures::TempDir dir;
    std::vector<Page> pages{{"tarvolk-sim", TARVOLK_SIM}};
#ifdef TARVOLK_GAME
    pages.push_back({"tarvolk", std::string("DISPLAY= ") + TARVOLK_GAME});
#endif
    for (const Page& p : pages) {
        SCOPED_TRACE(p.program);
        int status = 0;
        const Descriptions help = fromHelp(run(p.command + " --help", status));
        EXPECT_EQ(status, 0);
        const std::string list = fixtures::readFile(std::string(TARVOLK_MAN_OPTIONS) + "/" + p.program + ".options");
        const Descriptions manual = fromManual(list);
        EXPECT_GE(help.size(), 3u) << "options not found in --help";
        EXPECT_EQ(help, manual);
        // The option list is what the page's OPTIONS section holds.
        const std::string page = fixtures::readFile(std::string(TARVOLK_MAN_SOURCE) + "/" + p.program + ".6.in");
        EXPECT_NE(page.find(".SH OPTIONS\n@TARVOLK_OPTIONS@\n"), std::string::npos);
    }
}

using KeyTexts = std::map<std::string, std::string>;

// The rows of the README's table of keys, code marks taken off.
KeyTexts fromReadme(const std::string& readme) {
    KeyTexts k;
    std::istringstream in(readme.substr(readme.find("## How to play")));
    const std::regex row(R"(^\| ([^|]+) \| ([^|]+) \|$)");
    for (std::string line; std::getline(in, line) && line.rfind("## Where", 0) != 0;) {
        std::smatch m;
        if (!std::regex_match(line, m, row) || m[1] == "Key") continue;
        k[m[1]] = std::regex_replace(std::string(m[2]), std::regex("`"), "");
    }
    return k;
}

// The "Keys:" block of --help: a key, two spaces or more, its text, and the
// lines below it indented further.
KeyTexts fromHelpKeys(const std::string& help) {
    KeyTexts k;
    std::istringstream in(help.substr(help.find("\nKeys:\n") + 7));
    const std::regex first(R"(^  (\S+(?: \S+)*)  +(.*)$)");
    std::string* text = nullptr;
    for (std::string line; std::getline(in, line) && !line.empty();) {
        std::smatch m;
        if (line.rfind("   ", 0) != 0 && std::regex_match(line, m, first)) {
            text = &(k[m[1]] = m[2]);
        } else if (text) {
            *text += " " + line.substr(line.find_first_not_of(' '));
        }
    }
    return k;
}

// The manual's .TP paragraphs of the keys.
KeyTexts fromManualKeys(const std::string& roff) {
    KeyTexts k;
    std::istringstream in(roff);
    std::string line, *text = nullptr;
    bool tag = false;
    while (std::getline(in, line)) {
        if (line.rfind(".TP", 0) == 0) {
            tag = true;
        } else if (tag) {
            text = &k[unroff(line)];
            tag = false;
        } else if (text) {
            *text += (text->empty() ? "" : " ") + unroff(line);
        }
    }
    return k;
}

// Every key is described in the same words by --help, the manual and the
// README: a text changed in one place only fails here.
TEST(Options, KeysAreDescribedAlikeEverywhere) {
    KeyTexts table;
    for (const options::Key& k : gameProgram.keys) table[k.keys] = options::plain(k.help);
    ASSERT_GE(table.size(), 5u);
    EXPECT_EQ(fromReadme(fixtures::readFile(TARVOLK_README)), table) << "README.md's table of keys";
#ifdef TARVOLK_GAME
    fixtures::TempDir dir;
    int status = 0;
    EXPECT_EQ(fromHelpKeys(run(std::string("DISPLAY= ") + TARVOLK_GAME + " --help", status)), table);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fromManualKeys(fixtures::readFile(std::string(TARVOLK_MAN_OPTIONS) + "/tarvolk.keys")), table);
    const std::string page = fixtures::readFile(std::string(TARVOLK_MAN_SOURCE) + "/tarvolk.6.in");
    EXPECT_NE(page.find(".SH KEYS\n@TARVOLK_KEYS@\n"), std::string::npos);
#endif
}

}  // namespace
