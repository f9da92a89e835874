// The build installed into a throw-away folder, as the install tests use it.
#pragma once

#include "xsession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace installtree {

// Installs the build into a fresh folder; returns where the prefix landed.
// With DESTDIR the prefix is a system one (/usr) under the staging folder.
inline std::filesystem::path install(const std::filesystem::path& root, bool destdir) {
    int status = -1;
    std::vector<std::string> argv{CMAKE_COMMAND, "--install", TARVOLK_BUILD_DIR, "--prefix",
                                  destdir ? "/usr" : root.string()};
    std::map<std::string, std::string> env{{"DESTDIR", destdir ? root.string() : ""}};
    std::string out = xsession::capture(argv, env, &status);
    EXPECT_EQ(status, 0) << out;
    return destdir ? root / "usr" : root;
}

}  // namespace installtree
