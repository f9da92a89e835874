/*
 * Builds signs of text and draws them over the picture through a renderer, a surface or raw
 * pixels. pauseSign and noticeSign turn a viewport into a Sign: a cell size, lines of text and a
 * box in window pixels. Each drawing function passes that Sign to drawSign, which fetches letter
 * shapes through glyph and hands back filled rectangles, border and field before the letters. The
 * font and its index are constants checked at compile time, and no state is kept between calls.
 */
#include "platform/sdl/sdl_sign.h"

#include <algorithm>
#include <array>

namespace sdl {

namespace {

// One character's shape: GLYPH_H strings of GLYPH_W cells, read by row and then column. drawSign
// indexes the strings without looking at their length, so a new letter must have every row at full
// width.
struct Letter {
    char c;
    const char* rows[GLYPH_H];
};

// Printable ASCII but lower case, which is shown as upper case.
constexpr Letter FONT[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'"', {".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'\'', {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {',', {".....", ".....", ".....", ".....", ".....", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {':', {".....", ".....", "..#..", ".....", ".....", ".....", "..#.."}},
    {';', {".....", ".....", "..#..", ".....", ".....", "..#..", ".#..."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".####"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {'\\', {"#....", "#....", ".#...", "..#..", "...#.", "....#", "....#"}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'^', {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", "....."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'`', {".#...", "..#..", ".....", ".....", ".....", ".....", "....."}},
    {'{', {"...#.", "..#..", "..#..", ".#...", "..#..", "..#..", "...#."}},
    {'|', {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'}', {".#...", "..#..", "..#..", "...#.", "..#..", "..#..", ".#..."}},
    {'~', {".....", ".....", ".#...", "#.#.#", "...#.", ".....", "....."}},
};

// Where each byte's letter is in FONT; -1 for none.
constexpr std::array<int, 128> INDEX = [] {
    std::array<int, 128> index{};
    index.fill(-1);
    // Built from FONT itself, so letters may be added or reordered there without touching any
    // index. Should a character appear twice, the later entry wins.
    for (int i = 0; i < static_cast<int>(std::size(FONT)); ++i) index[static_cast<unsigned char>(FONT[i].c)] = i;
    return index;
}();

// Lower case is exempt because glyph turns it into upper case before looking it up. The check also
// guarantees that '?' has a letter, which glyph relies on as its fallback.
static_assert(
    [] {
        for (int c = ' '; c <= '~'; ++c)
            if ((c < 'a' || c > 'z') && INDEX[static_cast<std::size_t>(c)] < 0) return false;
        return true;
    }(),
    "a printable character without a letter");

// Cells across a sign of lines this many letters long, and down one of this
// many lines.
int signWidth(std::size_t letters) { return static_cast<int>(letters) * (GLYPH_W + 1) - 1 + 2 * SIGN_INSET; }
int signHeight(std::size_t lines) {
    return static_cast<int>(lines) * (GLYPH_H + SIGN_LINE_GAP) - SIGN_LINE_GAP + 2 * SIGN_INSET;
}

// The pause's letters are large, a notice's small enough for a line of words:
// cells per picture width.
constexpr int PAUSE_CELLS_ACROSS = 96, NOTICE_CELLS_ACROSS = 240;
// A notice keeps this many cells from the picture's sides and bottom.
constexpr int NOTICE_SIDE = 2, NOTICE_LIFT = 4;
// The most lines a notice may have. noticeSign shrinks the cells to keep to it and finally cuts
// the text.
constexpr std::size_t NOTICE_LINES = 2;

// Lines of at most width letters, broken between words; a word longer than a
// line is broken inside.
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // find gives npos for the last word, which min turns into the end of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end;
        while (!word.empty()) {
            // A word joining others needs one more column for the space before it; the first on a
            // line does not.
            if (line.empty() ? word.size() <= width : line.size() + 1 + word.size() <= width) {
                if (!line.empty()) line += ' ';
                line += word;
                word = {};
            } else if (line.empty()) {
                // Reached only when the word is longer than a whole empty line. It gives up one
                // full line and the rest goes round again.
                lines.emplace_back(word.substr(0, width));
                word.remove_prefix(width);
            } else {
                // The word is left untouched, so the next turn tries it on an empty line. The
                // clear is needed because a moved-from string has no promised content.
                lines.push_back(std::move(line));
                line.clear();
            }
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

const char* const* glyph(char c) {
    // char may be signed, and a byte above 127 would then be a negative index. As unsigned it
    // fails the size test below and gets the '?' shape.
    const auto byte = static_cast<unsigned char>(c);
    const unsigned char upper = byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
    const int i = upper < INDEX.size() ? INDEX[upper] : -1;
    // Points into the constant table, so the caller owns nothing and the result is never null.
    return FONT[i >= 0 ? i : INDEX['?']].rows;
}

Sign pauseSign(const Viewport& v) {
    Sign s;
    // At least one pixel per cell, so in a picture narrower than the word's 41 cells the box
    // sticks out on both sides. A picture 1440 wide gives cells of 15 pixels and a box of 615x195.
    s.cell = std::max(1, v.w / PAUSE_CELLS_ACROSS);
    s.lines = {"PAUSED"};
    const int w = signWidth(s.lines[0].size()) * s.cell, h = signHeight(1) * s.cell;
    s.box = {v.x + (v.w - w) / 2, v.y + (v.h - h) / 2, w, h};
    return s;
}

Sign noticeSign(const Viewport& v, std::string_view text) {
    Sign s;
    // The box stays empty, which drawSign takes as nothing to draw.
    if (v.w <= 0 || v.h <= 0) return s;
    std::size_t width = 1;
    // Tries the largest cells first and shrinks them a pixel at a time until the text fits on the
    // lines allowed. At one pixel it stops whatever the result, which also keeps the division by
    // s.cell sound.
    for (s.cell = std::max(1, v.w / NOTICE_CELLS_ACROSS);; --s.cell) {
        // signWidth turned round, with the + 1 for the gap that the last letter does not need. A
        // picture 1440 wide has cells of 6 pixels and 240 of them across, leaving 231 and so 38
        // letters: these take 233 cells, or 237 with both sides.
        const int across = v.w / s.cell - 2 * NOTICE_SIDE - 2 * SIGN_INSET + 1;
        // Never below 1, as wrap requires, even when the picture is too narrow for the margins.
        width = static_cast<std::size_t>(std::max(1, across / (GLYPH_W + 1)));
        s.lines = wrap(text, width);
        if (s.lines.size() <= NOTICE_LINES || s.cell == 1) break;
    }
    // Two lines of about even length read better than a full one and a stub.
    if (s.lines.size() == NOTICE_LINES)
        for (std::size_t even = (text.size() + 1) / 2; even < width; ++even) {
            std::vector<std::string> tried = wrap(text, even);
            if (tried.size() > NOTICE_LINES) continue;
            s.lines = std::move(tried);
            break;
        }
    // Text that is empty or all spaces has no lines; the box is still empty, so no bare frame
    // appears.
    if (s.lines.empty()) return s;
    // Only possible at one pixel per cell, where the loop had to give up; the remaining words are
    // dropped.
    if (s.lines.size() > NOTICE_LINES) s.lines.resize(NOTICE_LINES);
    std::size_t widest = 0;
    for (const std::string& l : s.lines) widest = std::max(widest, l.size());
    const int w = signWidth(widest) * s.cell, h = signHeight(s.lines.size()) * s.cell;
    // Centred across and measured up from the bottom edge, so a second line makes the sign grow
    // upwards. With cells of 6 pixels, 24 pixels stay free below it.
    s.box = {v.x + (v.w - w) / 2, v.y + v.h - h - NOTICE_LIFT * s.cell, w, h};
    return s;
}

void signOnRenderer(SDL_Renderer* renderer, const Sign& sign) {
    // The letters in one call: a notice has hundreds of strokes.
    std::vector<SDL_Rect> strokes;
    drawSign(sign, [&](SDL_Rect r, std::uint32_t rgb) {
        // Letters are recognised by their colour alone, so SIGN_TEXT must differ from the border
        // and field colours. Holding them back keeps the picture right, since drawSign gives those
        // two first and letter strokes do not overlap.
        if (rgb == SIGN_TEXT) {
            strokes.push_back(r);
            return;
        }
        SDL_SetRenderDrawColor(renderer, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
        SDL_RenderFillRect(renderer, &r);
    });
    // The renderer is left with this draw colour, even after an empty sign, so whatever is drawn
    // next has to set its own.
    SDL_SetRenderDrawColor(renderer, Uint8(SIGN_TEXT >> 16), Uint8(SIGN_TEXT >> 8), Uint8(SIGN_TEXT), 255);
    SDL_RenderFillRects(renderer, strokes.data(), static_cast<int>(strokes.size()));
}

void signOnSurface(SDL_Surface* surface, const Sign& sign) {
    drawSign(sign, [&](SDL_Rect r, std::uint32_t rgb) {
        // SDL_MapRGB packs the colour for the surface's own pixel format, and SDL_FillRect cuts
        // the rectangle to the surface's clip area, so no bounds check is needed here.
        SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb)));
    });
}

void signOnPixels(std::uint8_t* pixels, int pitch, const SDL_Rect& clip, const Sign& sign) {
    drawSign(sign, [&](SDL_Rect r, std::uint32_t rgb) {
        SDL_Rect part;
        // This writes straight to memory, so the cut to clip is what keeps a sign larger than the
        // picture from running outside the buffer. Strokes wholly outside are skipped.
        if (!SDL_IntersectRect(&r, &clip, &part)) return;
        for (int y = part.y; y < part.y + part.h; ++y) {
            // pitch counts bytes, so the row is found on the byte pointer before the cast.
            // Coordinates are those of the window, hence pixels must point at its top left corner
            // and not at clip's.
            auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
            // The sign's colours carry no alpha; the top byte is set to make the pixels opaque.
            std::fill(row + part.x, row + part.x + part.w, 0xFF000000u | rgb);
        }
    });
}

}  // namespace sdl
