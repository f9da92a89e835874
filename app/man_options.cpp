// tarvolk-man-options PROGRAM: the option list of PROGRAM's manual page, from
// the same table as its --help. The build puts it into the page.
#include "app/programs.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (const options::Program* p : {&simProgram, &gameProgram}) {
        if (argc == 2 && !std::strcmp(argv[1], p->name)) {
            std::fputs(options::manOptions(*p).c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    std::fputs("usage: tarvolk-man-options tarvolk|tarvolk-sim\n", stderr);
    return 64;
}
