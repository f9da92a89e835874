// The web page's packer of a player's own images (tarvolk-pack.js, one in
// each of the page's packing workers): the browser decodes an image into the
// buffer asked for, the picture is prepared here and, once the pictures
// before it are done, finished; a last call makes the file. The same steps
// as `tarvolk-pics pack --screens default`.
#include "tools/generate.h"
#include "tools/pack.h"
#include "tools/picfile.h"

#include <emscripten.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct State {
    pics::RgbaImage image;
    std::map<int, pics::PreparedPicture> prepared;
    int next = 0;
    std::string message;
    std::vector<std::uint8_t> out;
};

State& state() {
    static auto* s = new State;
    return *s;
}

// A picture unscrambled, palette then pixels, for the page to pass on.
std::uint8_t* hand(const pics::RawPicture& p) {
    std::vector<std::uint8_t>& out = state().out;
    out.assign(p.palette.begin(), p.palette.end());
    out.insert(out.end(), p.pixels.begin(), p.pixels.end());
    return out.data();
}

pics::RawPicture taken(const std::uint8_t* bytes) {
    pics::RawPicture p;
    std::copy_n(bytes, PALETTE_BYTES, p.palette.begin());
    std::copy_n(bytes + PALETTE_BYTES, IMAGE_BYTES, p.pixels.begin());
    return p;
}

}  // namespace

extern "C" {

// The last message: why a call failed, or the warning of a prepared image.
EMSCRIPTEN_KEEPALIVE const char* tarvolk_pack_message() { return state().message.c_str(); }

EMSCRIPTEN_KEEPALIVE int tarvolk_pack_covers_remembered() { return static_cast<int>(pics::COVERS_REMEMBERED); }

// Room for a w x h RGBA image; null, with the message, when the size is
// beyond what pack takes. The name is for the message.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tarvolk_pack_pixels(int w, int h, const char* name) {
    State& s = state();
    s.image = {};
    if (!pics::sizeAllowed(w, h, name, s.message)) return nullptr;
    s.image.w = w;
    s.image.h = h;
    s.image.pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    return s.image.pixels.data();
}

// Prepares the image in the buffer; a number for the picture to finish, or
// -1 with the message. The message is then the warning for a small image,
// or empty.
EMSCRIPTEN_KEEPALIVE int tarvolk_pack_prepare(const char* name) {
    State& s = state();
    pics::PreparedPicture prepared;
    const bool ok = pics::preparePicture(s.image, name, prepared, s.message);
    if (ok) s.message = pics::smallImageWarning(s.image, name);
    s.image = {};
    if (!ok) return -1;
    s.prepared.emplace(s.next, std::move(prepared));
    return s.next++;
}

// The prepared picture at place order in the file, after the pictures whose
// palettes are given (count of them, one after another; the last few before
// it). Hands back the picture.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tarvolk_pack_finish(int id, int order, const std::uint8_t* palettes, int count) {
    State& s = state();
    auto at = s.prepared.find(id);
    if (at == s.prepared.end()) return nullptr;
    std::vector<pics::RawPicture> before(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < before.size(); ++k)
        std::copy_n(palettes + k * PALETTE_BYTES, PALETTE_BYTES, before[k].palette.begin());
    pics::RawPicture picture;
    pics::finishPicture(at->second, static_cast<std::size_t>(order), pics::coversBefore(before, before.size()),
                        picture);
    s.prepared.erase(at);
    return hand(picture);
}

// Screen i of the default set (0: title, 1: help, 2: high scores).
EMSCRIPTEN_KEEPALIVE std::uint8_t* tarvolk_pack_screen(int i) {
    pics::RawPicture picture;
    pics::makeScreenPicture(static_cast<std::size_t>(i), picture);
    return hand(picture);
}

// Room for count pictures as handed out, one after another.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tarvolk_pack_set(int count) {
    state().out.assign(std::size_t(count > 0 ? count : 0) * PICTURE_BYTES, 0);
    return state().out.data();
}

// The pictures file of the pictures put in the room: the help screen shows
// the first level's colours. Encoded in place.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tarvolk_pack_file() {
    std::vector<std::uint8_t>& out = state().out;
    std::vector<pics::RawPicture> set;
    for (std::size_t at = 0; at + PICTURE_BYTES <= out.size(); at += PICTURE_BYTES) set.push_back(taken(&out[at]));
    pics::showFirstLevelsColoursInHelp(set);
    for (std::size_t i = 0; i < set.size(); ++i) pics::encodePicture(set[i], &out[i * PICTURE_BYTES]);
    return out.data();
}

}  // extern "C"
