#include "tools/generate.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "tools/roles.h"

namespace pics {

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
