// Arr: the shared two-dimensional byte array behind every picture and the
// playfield grid. Copies share one reference-counted xarr until the first
// access through at() or data(), which gives the accessing array its own.
#pragma once

#include <cstdint>

struct xarr {
    std::uint8_t* bytes;
    std::uint16_t refs;
};

class Arr {
public:
    Arr();
    Arr(std::int16_t cols, std::int16_t rows);
    Arr(const Arr& other);
    Arr& operator=(const Arr& other);
    virtual ~Arr();

    // Old contents are dropped, also at the same size.
    void resize(std::int16_t cols, std::int16_t rows);

    // Bounds-checked; detaches shared storage first.
    std::uint8_t& at(std::int16_t x, std::int16_t y) {
        checkIndex(x, y);
        detach();
        return store->bytes[static_cast<std::uint16_t>(x + y * ncols)];
    }
    // Bounds-checked; never copies.
    std::uint8_t get(std::int16_t x, std::int16_t y) const {
        checkIndex(x, y);
        return store->bytes[static_cast<std::uint16_t>(x + y * ncols)];
    }
    // Never copies; no bounds check. For runs of bytes known to lie inside.
    const std::uint8_t* bytes() const { return store->bytes; }
    // Detaches shared storage; no bounds check.
    std::uint8_t* data() {
        detach();
        return store->bytes;
    }

    std::int16_t cols() const { return ncols; }
    std::int16_t rows() const { return nrows; }

    // For tests and the benchmarks: how many arrays show this one's storage.
    std::uint16_t shareCount() const { return store->refs; }
    bool sharesWith(const Arr& other) const { return store == other.store; }

private:
    void makeStorage();
    void release();
    // The two accessors run on every cell and pixel the game touches, so
    // their common case (in range, storage of its own) is inline.
    void detach() {
        if (store->refs != 1) copyStorage();
    }
    void checkIndex(std::int16_t x, std::int16_t y) const {
        if (x < 0 || x >= ncols || y < 0 || y >= nrows) indexOutOfRange();
    }
    void copyStorage();
    [[noreturn]] static void indexOutOfRange();
    std::uint16_t byteCount() const;

    xarr* store;
    std::int16_t ncols;
    std::int16_t nrows;
};
