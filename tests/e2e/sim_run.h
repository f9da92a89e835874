// Running tarvolk-sim from the end-to-end tests, in the current folder.
#pragma once

#include "fixtures.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using fixtures::readFile;

struct SimRun {
    int status = -1;
    std::string out, err;
};

// Runs tarvolk-sim in the current folder; shell goes before the command
// (limits for it, say).
inline SimRun simNoKeys(const std::string& args, const std::string& shell = "") {
    const std::string cmd = shell + std::string(TARVOLK_SIM) + " " + args + " >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    SimRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readFile("out.txt");
    r.err = readFile("err.txt");
    return r;
}

// The same with a key script, at seed 1.
inline SimRun sim(const std::string& keys, const std::string& args = "", const std::string& shell = "") {
    std::ofstream("keys.txt") << keys;
    return simNoKeys("--seed 1 --keys keys.txt " + args, shell);
}

inline void usePictures(const std::filesystem::path& folder = ".") {
    std::filesystem::copy_file(TARVOLK_PICTURES, folder / "tarvolk.pic",
                               std::filesystem::copy_options::overwrite_existing);
}

// Intro: a key during the title ends it; the level runs from about 3.6 s.
constexpr const char* SKIP_INTRO = "1000 Space\n";
