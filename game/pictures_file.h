// The pictures file as the screens and the level start open it.
#pragma once

#include "core/keyboard.h"
#include "display/picture.h"
#include "storage/files.h"
#include "game/game.h"

#include <cstdint>

// The pictures file, open for one screen or level start. When it cannot be
// opened, unopened(file) runs; it ends the program.
class PicturesFile : public files::InputFile {
public:
    template <class Missing>
    explicit PicturesFile(Missing unopened) : files::InputFile(PICTURES_FILE) {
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
};
