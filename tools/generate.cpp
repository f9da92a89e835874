#include "tools/generate.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "tools/roles.h"

namespace pics {

namespace {
constexpr std::size_t HELP = 1, FIRST_LEVEL = 3;
constexpr int ROLE_COLOURS = 7;
// How many pictures before one its cover is told apart from.
constexpr std::size_t COVERS_REMEMBERED = 3;

void paintRoles(const std::vector<std::int8_t>& roles, RawPicture& out) {
    for (std::size_t i = 0; i < roles.size() && i < out.pixels.size(); ++i)
        if (roles[i] != gen::NO_ROLE) out.pixels[i] = static_cast<std::uint8_t>(roles[i]);
}

}  // namespace

void makePicture(const gen::Art& art, std::size_t order, RawPicture& out) {
    quantise(art.image, out);
    chooseRoles(out, order);
    paintRoles(art.roles, out);
}

void showFirstLevelsColoursInHelp(std::vector<RawPicture>& set) {
    if (set.size() <= FIRST_LEVEL) return;
    RawPicture help = set[HELP];
    std::copy_n(set[FIRST_LEVEL].palette.begin(), 3 * ROLE_COLOURS, help.palette.begin());
    // A player's own first level may bring colours the help's text is full of.
    if (checkRoles(help).empty()) set[HELP] = help;
}

std::vector<Rgb> coversBefore(const std::vector<RawPicture>& set, std::size_t i) {
    std::vector<Rgb> covers;
    for (std::size_t k = i > COVERS_REMEMBERED ? i - COVERS_REMEMBERED : 0; k < i; ++k)
        covers.push_back(paletteEntry(set[k], 3));
    return covers;
}

std::vector<RawPicture> defaultSet() {
    const std::size_t levels = gen::levelArtCount();
    const std::size_t total = 3 + levels;
    std::vector<RawPicture> out(total);
    std::vector<std::vector<std::int8_t>> roleLayers(total);
    std::vector<std::shared_ptr<const roles::Options>> options(total);
    std::atomic<std::size_t> next{0};
    // Every picture is drawn and measured on its own, so the thread that makes
    // it does not change a byte; the colours are then chosen in turn.
    auto work = [&] {
        for (std::size_t i = next++; i < total; i = next++) {
            gen::Art art = i == 0   ? gen::titleScreen()
                           : i == 1 ? gen::helpScreen()
                           : i == 2 ? gen::scoresScreen()
                                    : gen::levelArt(i - 3);
            quantise(art.image, out[i]);
            options[i] = roleOptions(out[i]);
            roleLayers[i] = std::move(art.roles);
        }
    };
    const unsigned n = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < total; ++i) {
        setRoles(out[i], *options[i], i, coversBefore(out, i));
        paintRoles(roleLayers[i], out[i]);
    }
    showFirstLevelsColoursInHelp(out);
    return out;
}

}  // namespace pics
