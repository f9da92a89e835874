/*
 * Keeps a grid of ncols by nrows bytes in a counted block that several Arr objects can share.
 * Copying an Arr only raises the count, release lowers it and frees the block with its last owner,
 * and copyStorage gives an Arr its own block with the same bytes. Failed allocations and bad
 * indexes end the program through fail.
 */
#include "core/arr.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

[[noreturn]] void fail(const char* text, bool immediate) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (immediate) platform::exitImmediate(1);
    platform::exitNormal(1);
}

constexpr const char* NO_ARR = " Not enough memory to allocate Arr object";
constexpr const char* NO_XARR = " Not enough memory to allocate xarr object";
constexpr const char* BAD_INDEX = " Runtime error from Arr : index out of range. ";

}  // namespace

Arr::Arr() : store(nullptr), ncols(0), nrows(0) { makeStorage(); }

Arr::Arr(std::int16_t cols, std::int16_t rows) : store(nullptr), ncols(cols), nrows(rows) { makeStorage(); }

Arr::Arr(const Arr& other) : store(other.store), ncols(other.ncols), nrows(other.nrows) { ++store->refs; }

Arr& Arr::operator=(const Arr& other) {
    // Taking the new share first makes self-assignment harmless.
    xarr* shared = other.store;
    const std::int16_t cols = other.ncols;
    const std::int16_t rows = other.nrows;
    ++shared->refs;
    release();
    store = shared;
    ncols = cols;
    nrows = rows;
    return *this;
}

Arr::~Arr() { release(); }

// The old contents are not carried over: the new block is all zero, and other sharers keep the old
// one. The sizes are set first because makeStorage reads them through byteCount.
void Arr::resize(std::int16_t cols, std::int16_t rows) {
    ncols = cols;
    nrows = rows;
    release();
    makeStorage();
}

// The product is cut to 16 bits: 320 x 200 gives 64000, but 300 x 300 gives 90000 - 65536 = 24464.
std::uint16_t Arr::byteCount() const {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(ncols) * static_cast<std::uint16_t>(nrows));
}

void Arr::makeStorage() {
    store = new (std::nothrow) xarr;
    if (!store) fail(NO_ARR, true);
    std::uint16_t n = byteCount();
    // A 0-byte request still gets a minimal block.
    store->bytes = static_cast<std::uint8_t*>(std::calloc(n ? n : 1, 1));
    if (!store->bytes) fail(NO_XARR, true);
    store->refs = 1;
}

void Arr::release() {
    if (store->refs-- == 1) {
        std::free(store->bytes);
        delete store;
    }
    store = nullptr;
}

// For a block with other owners: the old count is lowered without a test for zero, so nothing here
// frees it.
void Arr::copyStorage() {
    xarr* old = store;
    store = new (std::nothrow) xarr;
    if (!store) {
        store = old;
        fail(NO_ARR, false);
    }
    std::uint16_t n = byteCount();
    store->bytes = static_cast<std::uint8_t*>(std::malloc(n ? n : 1));
    if (!store->bytes) {
        delete store;
        store = old;
        fail(NO_ARR, false);
    }
    store->refs = 1;
    std::memcpy(store->bytes, old->bytes, n);
    --old->refs;
}

void Arr::indexOutOfRange() { fail(BAD_INDEX, false); }
