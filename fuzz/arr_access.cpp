// Arr's accessors are inline, and of the out-of-line copies the linker keeps
// the first it meets. Without these, it is one from the field's code, with
// comparison tracing on every pixel a picture draws: this file, without it,
// comes before the libraries on every target's link line.
#include "core/arr.h"

namespace {

[[gnu::used]] std::uint8_t& (Arr::*const at)(std::int16_t, std::int16_t) = &Arr::at;
[[gnu::used]] std::uint8_t (Arr::*const get)(std::int16_t, std::int16_t) const = &Arr::get;
[[gnu::used]] std::uint8_t* (Arr::*const data)() = &Arr::data;

}  // namespace
