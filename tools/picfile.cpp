/*
 * Stores a picture as its palette followed by its pixels, each byte XORed with PICTURE_KEY; the
 * same XOR undoes it. readPictures measures the file first, then decodes each picture into one
 * reused buffer and hands it to visit, whose answer decides whether reading goes on. writePictures
 * runs each picture through encodePicture and leaves putting the new file in place to
 * files::replaceFile.
 */
#include "tools/picfile.h"

#include "storage/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace pics {

bool readPictures(const std::string& path, FileShape& shape,
                  const std::function<bool(std::uint64_t, const RawPicture&)>& visit, std::string& error) {
    files::Opened file = files::openForReading(path);
    if (!file) {
        error = "cannot read " + path + ": " + file.error;
        return false;
    }
    // Filled in before the count is checked, so the caller has the sizes even when the file is
    // refused; leftover bytes are no error here.
    shape.size = file.size;
    shape.pictures = file.size / PICTURE_BYTES;
    shape.leftover = file.size % PICTURE_BYTES;
    bool ok = true;
    if (shape.pictures > MAX_PICTURES) {
        error = path + ": " + std::to_string(file.size) + " bytes would be " + std::to_string(shape.pictures) +
                " pictures; a pictures file holds at most " + std::to_string(MAX_PICTURES);
        ok = false;
    }
    auto picture = std::make_unique<RawPicture>();
    for (std::uint64_t i = 0; ok && i < shape.pictures; ++i) {
        const long a = files::readUpTo(file.fd, picture->palette.data(), PALETTE_BYTES);
        const long b = a == PALETTE_BYTES ? files::readUpTo(file.fd, picture->pixels.data(), IMAGE_BYTES) : 0;
        if (a != PALETTE_BYTES || b != IMAGE_BYTES) {
            error = "cannot read " + path + ": " +
                    (a < 0 || b < 0 ? std::strerror(errno) : "the file ended early (changed while read?)");
            ok = false;
            break;
        }
        for (auto& c : picture->palette) c ^= PICTURE_KEY;
        for (auto& c : picture->pixels) c ^= PICTURE_KEY;
        // The next round overwrites the picture, so visit must copy what it wants to keep.
        ok = visit(i, *picture);
    }
    ::close(file.fd);
    return ok;
}

void encodePicture(const RawPicture& p, std::uint8_t* out) {
    // Masked before the XOR, so what readPictures unscrambles is within six bits: a component of
    // 64 is stored as 0 and reads back as 0.
    for (int i = 0; i < PALETTE_BYTES; ++i) out[i] = static_cast<std::uint8_t>((p.palette[i] & 63) ^ PICTURE_KEY);
    for (int i = 0; i < IMAGE_BYTES; ++i) out[PALETTE_BYTES + i] = static_cast<std::uint8_t>(p.pixels[i] ^ PICTURE_KEY);
}

bool writePictures(const std::string& path, const std::vector<RawPicture>& pictures, std::string& error) {
    return files::replaceFile(
        path,
        [&](std::FILE* f) {
            std::vector<std::uint8_t> buf(PICTURE_BYTES);
            for (const RawPicture& p : pictures) {
                encodePicture(p, buf.data());
                if (!files::writeAll(f, buf.data(), buf.size())) return false;
            }
            return true;
        },
        error);
}

}  // namespace pics
