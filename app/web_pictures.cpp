// The page's check of a pictures file a player chose, the same as
// `tarvolk-pics info` makes: the page writes the file's bytes into the buffer
// asked for, then asks what is wrong with them.
#include "tools/pic_check.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t>& buffer() {
    static auto* bytes = new std::vector<std::uint8_t>;
    return *bytes;
}

}  // namespace

extern "C" {

// Room for size bytes; the page asks for no more than a set of 1000 pictures.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tarvolk_web_pictures_buffer(int size) {
    buffer().assign(static_cast<std::size_t>(size > 0 ? size : 0), 0);
    return buffer().data();
}

// What is wrong with the bytes in the buffer; empty when they are fine. The
// buffer is let go of.
EMSCRIPTEN_KEEPALIVE const char* tarvolk_web_check_pictures() {
    static std::string problem;
    problem = pics::pictureFileProblem(buffer().data(), buffer().size());
    buffer() = {};
    return problem.c_str();
}

}  // extern "C"
