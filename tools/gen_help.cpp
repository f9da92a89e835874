// The help screen of the default set: the pieces, the rules and the keys.
#include "field/sprites.h"
#include "tools/gen_util.h"
#include "tools/generate.h"

#include <string>

namespace pics::gen {

namespace {

// The game's own colours, drawn over a picture as the game draws them.
constexpr std::int8_t ROLE_BRIGHT = 1, ROLE_GAUGE = 2, ROLE_COVER = 3, ROLE_FILL = 4;

struct RoleLayer {
    std::vector<std::int8_t> px = std::vector<std::int8_t>(320 * 200, NO_ROLE);
    void set(int x, int y, std::int8_t role) {
        if (x >= 0 && y >= 0 && x < 320 && y < 200) px[static_cast<std::size_t>(y * 320 + x)] = role;
    }
    void fill(int x, int y, int w, int h, std::int8_t role) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) set(x + i, y + j, role);
    }
    // A 4x4 sprite table of the game, each of its pixels k x k.
    void sprite(int x, int y, const std::uint8_t* table, int k) {
        for (int j = 0; j < SPRITE_PX; ++j)
            for (int i = 0; i < SPRITE_PX; ++i)
                fill(x + i * k, y + j * k, k, k, static_cast<std::int8_t>(table[i + SPRITE_PX * j]));
    }
    // A gauge as the game paints it: the bar, its fill from the top, and the
    // mark when there is one, drawn after the fill like the game's first frame.
    void gauge(int x, int y, int w, int rows, double share, double mark) {
        fill(x, y, w, rows, ROLE_GAUGE);
        if (mark > 0) {
            const double m = mark * rows;
            for (int i = static_cast<int>(m); i < rows && i < m + 2; ++i) fill(x, y + i, w, 1, ROLE_BRIGHT);
        }
        for (int i = 0; i < rows && i < share * rows; ++i) fill(x, y + i, w, 1, ROLE_FILL);
    }
};

// Text in which {braces} switch to the highlight colour.
void drawMarked(Canvas& cv, int x, int y, const char* text, Rgb plain, Rgb marked, Rgb shadow) {
    std::string part;
    bool on = false;
    auto flush = [&] {
        if (part.empty()) return;
        drawText(cv, x, y, part.c_str(), 1, on ? marked : plain, shadow);
        x += 6 * static_cast<int>(part.size());
        part.clear();
    };
    for (const char* p = text; *p; ++p) {
        if (*p == '{' || *p == '}') {
            flush();
            on = *p == '{';
        } else {
            part.push_back(*p);
        }
    }
    flush();
}

// The pieces as the game draws them, twice their size, each with its name:
// the trail and you on the cover, a sea ball on the cover, a land ball on land.
void drawLegend(Canvas& cv, RoleLayer& roles, Rgb ink, Rgb shadow) {
    auto land = [](double x, double y) {
        return mix(rgb8(40, 150, 90), rgb8(230, 190, 80), clamp01(0.5 + 0.5 * std::sin(x / 4 + y / 9)));
    };
    struct Item {
        int x, y;
        const char* name;
    };
    const Item items[] = {{20, 22, "YOUR TRAIL"}, {168, 22, "YOU"}, {20, 36, "SEA BALL"}, {168, 36, "LAND BALL"}};
    for (const Item& it : items) drawText(cv, it.x + 36, it.y + 3, it.name, 1, ink, shadow);
    roles.fill(items[0].x, items[0].y, 32, 12, ROLE_COVER);
    roles.fill(items[0].x + 2, items[0].y + 2, 28, 8, ROLE_BRIGHT);
    roles.fill(items[1].x, items[1].y, 32, 12, ROLE_COVER);
    roles.fill(items[1].x + 2, items[1].y + 2, 16, 8, ROLE_BRIGHT);
    roles.sprite(items[1].x + 18, items[1].y + 2, PLAYER_FRAMES[0], 2);
    roles.fill(items[2].x, items[2].y, 32, 12, ROLE_COVER);
    roles.sprite(items[2].x + 12, items[2].y + 2, SEA_BALL_SPRITE, 2);
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 32; ++i) cv.at(items[3].x + i, items[3].y + j) = land(i, j);
    roles.sprite(items[3].x + 12, items[3].y + 2, LAND_BALL_SPRITE, 2);
}

}  // namespace

Art helpScreen() {
    auto f = [&](double x, double y) -> Rgb {
        Rgb c = mix(rgb8(4, 18, 40), rgb8(10, 4, 30), y / UNITS_H);
        // Faint diagonal waves behind the panel.
        const double w = std::sin((x + y) / 9) * std::sin((x - y) / 13);
        c = add(c, scale(rgb8(10, 30, 50), 0.25 * (w + 1)));
        const double px = std::max(std::fabs(x - 160) - 146, 0.0);
        const double py = std::max(std::fabs(y - 121) - 110, 0.0);
        const double box = std::hypot(px, py) - 4;  // rounded panel edge
        if (box < 0) c = mix(rgb8(6, 14, 34), rgb8(2, 6, 20), y / UNITS_H);
        c = add(c, scale(rgb8(60, 200, 255), 0.8 * std::exp(-std::fabs(box) * 0.9)));
        return c;
    };
    Canvas cv{render(f, 2)};
    RoleLayer roles;
    const Rgb shadow = rgb8(0, 0, 8);
    const Rgb gold = rgb8(255, 215, 70), white = rgb8(236, 240, 255), cyan = rgb8(110, 230, 255);
    const char* head = "HOW TO PLAY";
    drawText(cv, 160 - textWidth(head, 2) / 2, 3, head, 2, gold, rgb8(90, 30, 0));
    drawLegend(cv, roles, white, shadow);

    constexpr int TEXT_X = 16, LINE = 9;
    int y = 50;
    auto lines = [&](std::initializer_list<const char*> text) {
        const int top = y;
        for (const char* t : text) {
            drawMarked(cv, TEXT_X, y, t, white, cyan, shadow);
            y += LINE;
        }
        y += 3;
        return top;
    };
    lines({"{ARROWS} STEER YOU, {SPACE} STOPS. OUT ON THE SEA", "YOU LEAVE A TRAIL. BACK ON LAND, ALL SEA YOU CUT",
           "OFF FROM THE SEA BALLS IS UNCOVERED."});
    lines({"{SEA BALLS} ROAM THE SEA. ONE THAT HITS YOU OR", "YOUR OPEN TRAIL COSTS A LIFE. {LAND BALLS} ROAM",
           "THE LAND AND KILL YOU. SO DOES YOUR OWN TRAIL."});
    lines({"{5 LIVES}. EACH MOVE SCORES BY ITS AREA SQUARED."});
    // The two gauges full size at the screen's edges, with arrows to them.
    auto arrow = [&](int x0, int x1, int ay) {
        const int dir = x1 < x0 ? -1 : 1;
        for (int x = x0; x != x1; x += dir) cv.blend(x, ay, cyan, 1.0);
        for (int k = 1; k <= 2; ++k) {
            cv.blend(x1 - dir * k, ay - k, cyan, 1.0);
            cv.blend(x1 - dir * k, ay + k, cyan, 1.0);
        }
    };
    int top = lines({"{LEFT GAUGE}: HOW MUCH IS UNCOVERED. GET PAST ITS", "70% MARK TO CLEAR THE LEVEL."});
    arrow(TEXT_X - 3, 4, top + 3);
    top = lines({"{RIGHT GAUGE}: THE TIMER. EACH TIME IT FILLS, A", "LAND BALL COMES IN. LOSING A LIFE PUSHES IT ON."});
    arrow(TEXT_X + 6 * 46, 315, top + 3);
    roles.gauge(0, 8, 3, 188, 0.45, 0.7);
    roles.gauge(317, 8, 3, 188, 0.55, 0);

    const char* esc = "{ESC} GIVES UP THE WHOLE GAME, NOT ONE LEVEL.";
    drawMarked(cv, 160 - (textWidth(esc, 1) - 12) / 2, 165, esc, rgb8(255, 140, 170), cyan, shadow);
    const char* keys = "{PAUSE} PAUSES  {F11} FULL SCREEN  {F12} SCREENSHOT";
    drawMarked(cv, 160 - (textWidth(keys, 1) - 36) / 2, 175, keys, white, cyan, shadow);
    const char* any = "UNCOVER MORE THAN 70% - PRESS ANY KEY";
    drawText(cv, 160 - textWidth(any, 1) / 2, 186, any, 1, gold, shadow);
    return {cv.px, roles.px};
}

}  // namespace pics::gen
