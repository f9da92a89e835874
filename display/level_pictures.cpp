/*
 * Chooses a level's picture from the number of whole pictures in the file, which pictureCount gets
 * from the stream's length. levelPictureNumber then needs no access to the file.
 */
#include "display/level_pictures.h"

#include "display/picture.h"

std::int16_t levelPictureNumber(std::int16_t level, std::int32_t pictureCount) {
    const std::int32_t direct = static_cast<std::int32_t>(level) + 2;
    // Levels start at 1; anything else is not ours to remap.
    if (level < 1 || direct < pictureCount || pictureCount <= 3)
        return static_cast<std::int16_t>(direct > INT16_MAX ? INT16_MAX : direct);
    // With 10 pictures, level 7 shows picture 9, and level 8 comes round to picture 3.
    const std::int32_t levelPictures = pictureCount - 3;
    return static_cast<std::int16_t>(3 + (static_cast<std::int32_t>(level) - 1) % levelPictures);
}

std::int32_t pictureCount(std::istream& file) {
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.clear();
    file.seekg(0);
    // A failed tellg gives -1, which counts as no pictures.
    if (size <= 0) return 0;
    const std::streamoff count = size / PICTURE_BYTES;
    return count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
}
