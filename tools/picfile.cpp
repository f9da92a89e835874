#include "tools/picfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace pics {

bool readPictures(const std::string& path, FileContents& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = "cannot read " + path;
        return false;
    }
    in.seekg(0);
    out.size = static_cast<std::uint64_t>(size);
    out.leftover = out.size % PICTURE_BYTES;
    out.pictures.assign(out.size / PICTURE_BYTES, RawPicture{});
    for (RawPicture& p : out.pictures) {
        in.read(reinterpret_cast<char*>(p.palette.data()), PALETTE_BYTES);
        in.read(reinterpret_cast<char*>(p.pixels.data()), IMAGE_BYTES);
        if (!in) {
            error = "cannot read " + path;
            return false;
        }
        for (auto& b : p.palette) b ^= PICTURE_KEY;
        for (auto& b : p.pixels) b ^= PICTURE_KEY;
    }
    return true;
}

bool writePictures(const std::string& path, const std::vector<RawPicture>& pictures,
                   std::string& error) {
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    std::vector<std::uint8_t> buf(PICTURE_BYTES);
    for (const RawPicture& p : pictures) {
        for (int i = 0; i < PALETTE_BYTES; ++i)
            buf[i] = static_cast<std::uint8_t>((p.palette[i] & 63) ^ PICTURE_KEY);
        for (int i = 0; i < IMAGE_BYTES; ++i)
            buf[PALETTE_BYTES + i] = static_cast<std::uint8_t>(p.pixels[i] ^ PICTURE_KEY);
        if (std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) ok = false;
    }
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace pics
