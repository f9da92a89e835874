#include "tools/generate.h"

#include <atomic>
#include <functional>
#include <thread>

namespace pics {

void makePicture(const gen::Art& art, RawPicture& out) {
    quantise(art.image, out);
    chooseRoles(out, art.covers);
    for (std::size_t i = 0; i < art.roles.size() && i < out.pixels.size(); ++i)
        if (art.roles[i] != gen::NO_ROLE) out.pixels[i] = static_cast<std::uint8_t>(art.roles[i]);
}

std::vector<RawPicture> defaultSet() {
    const std::size_t levels = gen::levelArtCount();
    const std::size_t total = 3 + levels;
    std::vector<RawPicture> out(total);
    std::atomic<std::size_t> next{0};
    // Every picture is made on its own, so the thread that makes it does not
    // change a byte.
    auto work = [&] {
        for (std::size_t i = next++; i < total; i = next++) {
            const gen::Art art = i == 0   ? gen::titleScreen()
                                 : i == 1 ? gen::helpScreen()
                                 : i == 2 ? gen::scoresScreen()
                                          : gen::levelArt(i - 3);
            makePicture(art, out[i]);
        }
    };
    const unsigned n = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    return out;
}

}  // namespace pics
