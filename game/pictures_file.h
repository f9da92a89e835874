// The pictures file as the screens and the level start open it.
#pragma once

#include "core/keyboard.h"
#include "display/picture.h"
#include "storage/files.h"
#include "game/game.h"
#include "platform/platform.h"

#include <cstdint>

// Read by a level start, which counts the pictures: the whole file.
constexpr std::int32_t ALL_PICTURES = -1;

// The pictures file, open for one screen or level start that reads its first
// `needed` pictures (or ALL_PICTURES), once they are there. When it cannot be
// opened, unopened(file) runs; it ends the program.
class PicturesFile : public files::InputFile {
public:
    template <class Missing>
    PicturesFile(std::int32_t needed, Missing unopened) : files::InputFile(arrived(needed)) {
        if (!isOpen()) unopened(static_cast<const files::InputFile&>(*this));
    }

    // Picture k over a black palette: drawn, faded in, held while hold() runs
    // (which may draw over it), faded out. Returns the key hold() returned.
    template <class Hold>
    KeyWord show(std::int16_t k, Hold hold) {
        Picture picture(*this, k);
        picture.blackenPalette();
        picture.draw();
        picture.fadeIn(0, 0, 255);
        const KeyWord key = hold();
        picture.fadeOut(0, 0, 255);
        return key;
    }

private:
    // A browser may still be fetching the rest of the file.
    static const char* arrived(std::int32_t needed) {
        platform::awaitFile(PICTURES_FILE, needed < 0 ? -1 : std::int64_t{needed} * PICTURE_BYTES);
        return PICTURES_FILE;
    }
};
