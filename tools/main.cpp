// tarvolk-pics: makes, packs, unpacks and checks Tarvolk pictures files.
#include "formats/png.h"
#include "tools/colour.h"
#include "tools/contrast.h"
#include "tools/generate.h"
#include "tools/image_file.h"
#include "tools/pack.h"
#include "tools/picfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Turns one command line into one of four jobs on a pictures file: generate, pack, unpack or info.
// main strips the options and checks the argument counts, then hands over to a cmd function whose
// result becomes the exit status: 0 for success, 1 for a failure or for problems found by info, 64
// for a wrong command line. generate and pack build the pictures in memory and write them in one
// call at the end; unpack and info take them one at a time in a callback from readPictures. Error
// texts come back in a string that fail prints to stderr.
constexpr int USAGE = 64;

const char* const USAGE_TEXT =
    "usage: tarvolk-pics COMMAND ...\n"
    "\n"
    "  generate OUT.pic                        write the default picture set\n"
    "  pack [--screens default] OUT.pic IMAGE...\n"
    "                                          make a pictures file of your own images\n"
    "                                          (PNG, JPEG or BMP); the first three are the\n"
    "                                          title, help and high-score screens unless\n"
    "                                          --screens default keeps the default ones\n"
    "  unpack [--cover] FILE.pic DIR           write each picture as DIR/picture-NN.png;\n"
    "                                          --cover adds picture-NN-cover.png, the\n"
    "                                          picture under the playing field's cover\n"
    "  info FILE.pic                           count the pictures and check their colours\n"
    "  --help                                  show this\n";

// A null reason prints the usage text alone, as when no command was given.
int usage(const char* why) {
    if (why) std::fprintf(stderr, "tarvolk-pics: %s\n", why);
    std::fputs(USAGE_TEXT, stderr);
    return USAGE;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tarvolk-pics: %s\n", message.c_str());
    return 1;
}

int cmdGenerate(const std::string& out) {
    std::string error;
    if (!pics::writePictures(out, pics::defaultSet(), error)) return fail(error);
    return 0;
}

// A picture's index in the vector is its place in the file, so the order of filling matters: with
// default screens the first image lands at index 3, without them at index 0, as the title. An
// image that fails ends the command before anything is written.
int cmdPack(const std::string& out, const std::vector<std::string>& images, bool defaultScreens) {
    std::vector<pics::RawPicture> pictures;
    if (defaultScreens) {
        pictures.resize(pics::SCREEN_PICTURES);
        for (std::size_t i = 0; i < pics::SCREEN_PICTURES; ++i) pics::makeScreenPicture(i, pictures[i]);
    }
    for (const std::string& path : images) {
        pics::RgbaImage image;
        pics::PreparedPicture prepared;
        std::string error;
        if (!pics::loadImage(path, image, error)) return fail(error);
        const std::string warning = pics::smallImageWarning(image, path);
        if (!warning.empty()) std::fprintf(stderr, "tarvolk-pics: warning: %s\n", warning.c_str());
        if (!pics::preparePicture(image, path, prepared, error)) return fail(error);
        // The empty slot goes in first, so size() - 1 is already this picture's own index, both as
        // its order and as the point before which covers are compared.
        pictures.emplace_back();
        pics::finishPicture(prepared, pictures.size() - 1, pics::coversBefore(pictures, pictures.size() - 1),
                            pictures.back());
    }
    // Has to wait for the loop above: the help screen borrows the role colours of the first level,
    // and they exist only once that image is finished.
    if (defaultScreens) pics::showFirstLevelsColoursInHelp(pictures);
    // Indexes 0 to 2 are the screens, so three pictures or fewer leave no level. This only warns;
    // the file is still written.
    if (pictures.size() <= 3)
        std::fprintf(stderr,
                     "tarvolk-pics: warning: %s holds no level picture; every level will show "
                     "an empty picture\n",
                     out.c_str());
    std::string error;
    if (!pics::writePictures(out, pictures, error)) return fail(error);
    return 0;
}

// The picture as a level shows it at its start: the cover over the field, the
// frame, black outside, a little trail and the player.
void coverPicture(const pics::RawPicture& p, std::vector<std::uint8_t>& px) {
    // The caller reuses px from picture to picture, so it is overwritten whole before anything is
    // drawn.
    px.assign(p.pixels.begin(), p.pixels.end());
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            std::uint8_t& c = px[static_cast<std::size_t>(y * SCREEN_W + x)];
            // The tests run from the outside in. What matches none of them keeps the picture: a
            // band 8 pixels wide between frame and cover, such as x 6 to 13 on the left.
            if (x < 5 || x > 314 || y < 11 || y > 196)
                c = 0;
            else if (x == 5 || x == 314 || y == 11 || y == 196)
                c = 3;
            else if (x >= 14 && x <= 305 && y >= 20 && y <= 187)
                c = 3;
        }
    // An uncovered block on the right so both sides show together.
    for (int y = 60; y < 140; ++y)
        for (int x = 200; x < 290; ++x)
            px[static_cast<std::size_t>(y * SCREEN_W + x)] = p.pixels[static_cast<std::size_t>(y * SCREEN_W + x)];
    // Cell (0, 0) starts at pixel (6, 12), just inside the frame, and each cell is 4 pixels
    // square; cell (24, 28) starts at (102, 124). Nothing is clipped, so cells must stay within 0
    // to 76 across and 0 to 45 down.
    auto block = [&](int cx, int cy, std::uint8_t c) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) px[static_cast<std::size_t>((12 + 4 * cy + y) * SCREEN_W + 6 + 4 * cx + x)] = c;
    };
    // The trail runs right through cells 10 to 23 of row 20, then down column 24 to row 27, so the
    // player at (24, 28) sits right at its end.
    for (int i = 0; i < 14; ++i) block(10 + i, 20, 1);
    for (int i = 0; i < 8; ++i) block(24, 20 + i, 1);
    block(24, 28, 5);
    // A ball: ring of 4 round a centre of 0.
    block(40, 10, 4);
    block(41, 10, 4);
    block(40, 11, 4);
    block(41, 11, 0);
}

int cmdUnpack(const std::string& file, const std::string& dir, bool cover) {
    std::error_code ec;
    // A folder that already exists is no error, and missing parents are made too. With ec passed
    // in, a failure is reported here instead of thrown.
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot make " + dir + ": " + ec.message());
    std::vector<std::uint8_t> px;
    pics::FileShape shape;
    std::string error;
    // The callback and readPictures share one error string, so a PNG that cannot be written leaves
    // its message where fail looks for it.
    const bool ok = pics::readPictures(
        file, shape,
        [&](std::uint64_t i, const pics::RawPicture& p) {
            char name[64];
            // Two digits are a minimum: picture 7 becomes picture-07.png and picture 100 becomes
            // picture-100.png.
            std::snprintf(name, sizeof name, "picture-%02llu.png", static_cast<unsigned long long>(i));
            const std::string path = (std::filesystem::path(dir) / name).string();
            if (!pngfile::writeIndexed(path, p.pixels.data(), SCREEN_W, SCREEN_H, p.palette.data(), error))
                return false;
            if (!cover) return true;
            std::snprintf(name, sizeof name, "picture-%02llu-cover.png", static_cast<unsigned long long>(i));
            coverPicture(p, px);
            return pngfile::writeIndexed((std::filesystem::path(dir) / name).string(), px.data(), SCREEN_W, SCREEN_H,
                                         p.palette.data(), error);
        },
        error);
    return ok ? 0 : fail(error);
}

constexpr std::uint64_t LEVEL_PICTURES_FROM = 3;

std::string contrastLine(const pics::RawPicture& p) {
    const auto f = pics::measureContrast(p);
    char line[160];
    // Values are rounded down because %.0f alone would round to nearest: against a limit of 20, a
    // failing 19.7 would print as 20 and seem to pass.
    std::snprintf(line, sizeof line,
                  "contrast: player %.0f on cover, %.0f on picture; trail %.0f; sea ball %.0f; land ball %.0f",
                  std::floor(f[0].value), std::floor(f[1].value), std::floor(f[2].value), std::floor(f[3].value),
                  std::floor(f[4].value));
    return line;
}

// The lines are collected while reading and printed afterwards, so the picture count comes first
// and a failed read prints no partial report.
int cmdInfo(const std::string& file) {
    pics::FileShape shape;
    std::string error;
    bool ok = true;
    std::vector<std::string> lines;
    const bool read = pics::readPictures(
        file, shape,
        [&](std::uint64_t i, const pics::RawPicture& p) {
            auto problems = pics::checkRoles(p);
            char head[32];
            std::snprintf(head, sizeof head, "picture %2llu: ", static_cast<unsigned long long>(i));
            // The title, help and high-score screens show no playing field.
            if (i >= LEVEL_PICTURES_FROM) {
                lines.push_back(head + contrastLine(p));
                for (std::string& problem : pics::checkContrast(p)) problems.push_back(std::move(problem));
            }
            if (problems.empty()) lines.push_back(head + std::string("ok"));
            for (const std::string& problem : problems) lines.push_back(head + problem);
            // One bad picture settles the exit status, but the callback still returns true so that
            // the later pictures are checked as well.
            ok = ok && problems.empty();
            return true;
        },
        error);
    if (!read) return fail(error);
    std::printf("%s: %llu pictures\n", file.c_str(), static_cast<unsigned long long>(shape.pictures));
    // Leftover bytes make the result 1, yet the whole pictures before them are still listed.
    if (shape.leftover) {
        std::printf(
            "%s: %llu bytes is not a whole number of pictures (%d bytes each): %llu "
            "bytes at the end are left over\n",
            file.c_str(), static_cast<unsigned long long>(shape.size), PICTURE_BYTES,
            static_cast<unsigned long long>(shape.leftover));
        ok = false;
    }
    // An empty file fails the check, while 1 to 11 pictures earn only a note and leave the status
    // alone.
    if (shape.pictures == 0) {
        std::printf("%s: holds no picture; the game would show only empty screens\n", file.c_str());
        ok = false;
    } else if (shape.pictures < 12) {
        std::printf("note: fewer than 12 pictures; levels reuse the level pictures there are\n");
    }
    // Explains the contrast lines, so it appears only when there are some, from four pictures up.
    // A spare share of 0.1 would print as 90%.
    if (shape.pictures > LEVEL_PICTURES_FROM)
        std::printf(
            "contrast: CIE Lab delta E of each piece against what it is drawn on, against the picture the "
            "difference %.0f%% of its pixels reach; a piece reads at %.0f or more\n",
            100 * (1 - pics::PICTURE_SPARE_SHARE), pics::MIN_CONTRAST);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage(nullptr);
    const std::string cmd = args[0];
    // With the command gone, args[0] is the first option or operand in each branch below.
    args.erase(args.begin());
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        // Help that was asked for goes to stdout with status 0; the same text after a mistake goes
        // to stderr with 64.
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (cmd == "generate") {
        if (args.size() != 1) return usage("generate takes one file name");
        return cmdGenerate(args[0]);
    }
    if (cmd == "pack") {
        bool defaultScreens = false;
        // The option counts only in first place. The size test guards args[1]; a lone --screens
        // falls through to the count check below and gets the usage text.
        if (args.size() >= 2 && args[0] == "--screens") {
            if (args[1] != "default") return usage("--screens takes only \"default\"");
            defaultScreens = true;
            args.erase(args.begin(), args.begin() + 2);
        }
        if (args.size() < 2) return usage("pack needs an output file and at least one image");
        const std::string out = args[0];
        args.erase(args.begin());
        return cmdPack(out, args, defaultScreens);
    }
    if (cmd == "unpack") {
        bool cover = false;
        // Recognised only before the file name; placed later it makes three arguments and is
        // refused by the count check.
        if (!args.empty() && args[0] == "--cover") {
            cover = true;
            args.erase(args.begin());
        }
        if (args.size() != 2) return usage("unpack takes a pictures file and a folder");
        return cmdUnpack(args[0], args[1], cover);
    }
    if (cmd == "info") {
        if (args.size() != 1) return usage("info takes one pictures file");
        return cmdInfo(args[0]);
    }
    return usage(("unknown command " + cmd).c_str());
}
