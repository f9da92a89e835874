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
    std::uint8_t& at(std::int16_t x, std::int16_t y);
    // Bounds-checked; never copies.
    std::uint8_t get(std::int16_t x, std::int16_t y) const;
    // Detaches shared storage; no bounds check.
    std::uint8_t* data();

    std::int16_t cols() const { return ncols; }
    std::int16_t rows() const { return nrows; }

    // For tests and the benchmarks: how many arrays show this one's storage.
    std::uint16_t shareCount() const { return store->refs; }
    bool sharesWith(const Arr& other) const { return store == other.store; }

private:
    void makeStorage();
    void release();
    void detach();
    void checkIndex(std::int16_t x, std::int16_t y) const;
    std::uint16_t byteCount() const;

    xarr* store;
    std::int16_t ncols;
    std::int16_t nrows;
};
