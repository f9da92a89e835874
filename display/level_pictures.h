// Which picture of the pictures file a level shows.
#pragma once

#include <cstdint>
#include <istream>

// Level n shows picture n + 2 while the file holds it; past the end the
// file's level pictures (3 onwards) come round again in turn. A file with no
// level picture at all keeps n + 2, which reads as the key-filled picture.
std::int16_t levelPictureNumber(std::int16_t level, std::int32_t pictureCount);

// Whole pictures in the file; the stream is left at its start.
std::int32_t pictureCount(std::istream& file);
