/*
 * Builds one Settings value out of the defaults, a file's lines and single options, gathering
 * messages about what is wrong instead of stopping. readFile hands its text to readText, which
 * splits it into lines and passes key and value to set, the same entry an option can use. A later
 * call overwrites an earlier one, so the file has to be read before the options for those to win.
 * Clashes between keys are judged only in finish, because a map may clash halfway through a swap
 * of two keys.
 */
#include "platform/settings.h"

#include "platform/settings_names.h"
#include "storage/files.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace settings {

namespace {

// Far more than any settings file needs; the rest is not read.
constexpr std::size_t MAX_FILE = 65536;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// No value means the word is none of these. The match is case-sensitive, so "On" is refused.
std::optional<bool> onOff(std::string_view v) {
    if (v == "on" || v == "yes" || v == "true" || v == "1") return true;
    if (v == "off" || v == "no" || v == "false" || v == "0") return false;
    return std::nullopt;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Indexed by GameKey, so the order has to stay that of the enum, from up to esc.
constexpr platform::KeyWord WORDS[GAME_KEYS] = {0x4800, 0x5000, 0x4B00, 0x4D00, 0x3920, 0x1C0D, 0x011B};

}  // namespace

platform::KeyWord keyWord(GameKey key) { return WORDS[key]; }

void Reader::say(const std::string& where, const std::string& what) {
    messages_.push_back(program_ + ": " + where + ": " + what);
}

bool Reader::set(std::string_view key, std::string_view value, const std::string& where) {
    // Keeps the bare problem for lastProblem() and adds the fallback to the message. A later
    // success does not clear lastProblem_.
    const auto refuse = [&](const std::string& what, const std::string& kept) {
        lastProblem_ = what;
        say(where, what + "; " + kept);
        return false;
    };
    if (key == "scaling") {
        if (value != "fit" && value != "whole")
            return refuse("scaling is fit or whole, not " + quoted(value), "using fit");
        settings_.scaling = value == "whole" ? Scaling::Whole : Scaling::Fit;
        return true;
    }
    if (key == "crt" || key == "mute") {
        const std::optional<bool> b = onOff(value);
        if (!b) return refuse(std::string(key) + " is on or off, not " + quoted(value), "using off");
        (key == "crt" ? settings_.crt : settings_.mute) = *b;
        return true;
    }
    if (key == "volume") {
        int n = -1;
        // from_chars takes no leading space or plus sign and stops at the first character that is
        // not a digit: "80%" leaves end before the end of the value and is refused. An empty value
        // or a number too large for int sets ec.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || end != value.data() + value.size() || n < 0 || n > 100)
            return refuse("volume is a number from 0 to 100, not " + quoted(value), "using 100");
        settings_.volume = n;
        return true;
    }
    const bool pad = key.substr(0, 4) == "pad.";
    if (key.substr(0, 4) == "key." || pad) {
        // Both prefixes are four characters long, so "key.up" and "pad.up" each leave "up".
        const std::optional<GameKey> g = gameKeyNamed(key.substr(4));
        if (!g)
            return refuse("unknown setting " + quoted(key) +
                              " (the game's keys are up, down, left, right, "
                              "space, enter and esc)",
                          "ignored");
        if (pad) {
            const std::optional<int> b = buttonNamed(value);
            if (!b) return refuse("no gamepad button is called " + quoted(value), "using the default");
            settings_.pad[*g] = *b;
            // Kept so that checkMap can name this place if the button clashes with another.
            padWhere_[*g] = where;
        } else {
            const std::optional<unsigned> k = keyNamed(value);
            if (!k) return refuse("no key that can be given is called " + quoted(value), "using the default");
            settings_.keys[*g] = *k;
            keyWhere_[*g] = where;
        }
        return true;
    }
    return refuse("unknown setting " + quoted(key), "ignored");
}

void Reader::readText(std::string_view text, const std::string& path) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline; npos + 1 would wrap to 0 and give the same line again
        // forever.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++number;
        // A # starts a comment wherever it stands, so no value can contain one.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::string where = path + ":" + std::to_string(number);
        // Only the first = splits the line; further ones belong to the value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            say(where, "not a setting (key = value): " + quoted(line) + "; ignored");
            continue;
        }
        set(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)), where);
    }
}

void Reader::readFile(const std::string& path) {
    const files::Opened f = files::openForReading(path);
    if (f.missing) return;
    if (!f) {
        messages_.push_back(program_ + ": cannot read " + path + ": " + f.error + "; using the defaults");
        return;
    }
    std::string text(MAX_FILE, '\0');
    const long n = files::readUpTo(f.fd, text.data(), text.size());
    // Saved at once, since close may change errno before the message is made.
    const int error = errno;
    close(f.fd);
    if (n < 0) {
        messages_.push_back(program_ + ": cannot read " + path + ": " + std::strerror(error) + "; using the defaults");
        return;
    }
    if (static_cast<std::size_t>(n) == MAX_FILE)
        messages_.push_back(program_ + ": " + path + " is longer than 64 KiB; the rest is not read");
    text.resize(static_cast<std::size_t>(n));
    readText(text, path);
}

// Compares each pair of game keys once. With only "key.up = down" set, up and down share a key,
// and the message names that line because down has no place of its own.
void Reader::checkMap(bool pad) {
    const auto& where = pad ? padWhere_ : keyWhere_;
    bool clash = false;
    for (int a = 0; a < GAME_KEYS; ++a)
        for (int b = a + 1; b < GAME_KEYS; ++b) {
            const bool same = pad ? settings_.pad[a] == settings_.pad[b] : settings_.keys[a] == settings_.keys[b];
            if (!same) continue;
            clash = true;
            // Named where the remapping that made the clash was set.
            const std::string& at = !where[b].empty() ? where[b] : where[a];
            const std::string name = pad ? buttonName(settings_.pad[a]) : keyName(settings_.keys[a]);
            say(at, std::string(gameKeyName(static_cast<GameKey>(a))) + " and " + gameKeyName(static_cast<GameKey>(b)) +
                        " are both on " + quoted(name) + ", which leaves one of them unreachable; using the default " +
                        (pad ? "buttons" : "keys"));
        }
    // The whole map goes back, not just the clashing pair: a single default put back could clash
    // with another remapping.
    if (!clash) return;
    if (pad)
        settings_.pad = DEFAULT_PAD;
    else
        settings_.keys = DEFAULT_KEYS;
}

Settings Reader::finish() {
    // Keys and buttons are separate maps, so a clash in one leaves the other as the player set it.
    checkMap(false);
    checkMap(true);
    return settings_;
}

std::string configPath(const char* xdgConfigHome, const char* home) {
    // An unset, empty or relative value fails this test, and the home directory is tried next.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/tarvolk/tarvolk.conf";
    if (home && home[0]) return std::string(home) + "/.config/tarvolk/tarvolk.conf";
    return {};
}

}  // namespace settings
