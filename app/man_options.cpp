// tarvolk-man-options PROGRAM [--keys]: the option list (or the keys) of
// PROGRAM's manual page, from the same table as its --help. The build puts it
// into the page.
#include "app/programs.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (const options::Program* p : {&simProgram, &gameProgram}) {
        const bool keys = argc == 3 && !std::strcmp(argv[2], "--keys");
        if ((argc == 2 || keys) && !std::strcmp(argv[1], p->name)) {
            std::fputs((keys ? options::manKeys(*p) : options::manOptions(*p)).c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    std::fputs("usage: tarvolk-man-options tarvolk|tarvolk-sim [--keys]\n", stderr);
    return 64;
}
