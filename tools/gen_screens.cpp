// The title and high-score screens of the default set.
#include "tools/generate.h"
#include "tools/gen_util.h"

#include <array>
#include <string>

namespace pics::gen {

namespace {

// The name, drawn as thick strokes on a 4 x 6 grid per letter.
struct Stroke {
    // End points a and b of one straight piece, y growing downward. The same struct holds grid
    // units when it leaves nameStrokes and screen units once placeName has scaled it.
    double ax, ay, bx, by;
};

// Appends an elliptical arc as 14 straight chords, since nameDistance can only measure straight
// pieces. Neighbouring chords share an end point, so the outline has no breaks. With y pointing
// down, rising angles run clockwise on the screen; ox is the left edge of the letter.
void arc(std::vector<Stroke>& out, double cx, double cy, double rx, double ry, double a0, double a1, double ox) {
    constexpr int N = 14;
    for (int i = 0; i < N; ++i) {
        const double t0 = a0 + (a1 - a0) * i / N, t1 = a0 + (a1 - a0) * (i + 1) / N;
        out.push_back(
            {ox + cx + rx * std::cos(t0), cy + ry * std::sin(t0), ox + cx + rx * std::cos(t1), cy + ry * std::sin(t1)});
    }
}

std::vector<Stroke> nameStrokes() {
    std::vector<Stroke> s;
    // A letter is at most 4 wide, so 5.3 leaves a gap of 1.3 before the next one.
    const double step = 5.3;
    double o = 0;
    // T
    s.push_back({o, 0, o + 4, 0});
    s.push_back({o + 2, 0, o + 2, 6});
    o += step;
    // A
    s.push_back({o, 6, o + 2, 0});
    s.push_back({o + 2, 0, o + 4, 6});
    s.push_back({o + 0.9, 3.8, o + 3.1, 3.8});
    o += step;
    // R
    s.push_back({o, 0, o, 6});
    s.push_back({o, 0, o + 2.4, 0});
    s.push_back({o, 3.1, o + 2.4, 3.1});
    // The half circle runs from (2.4, 0) round the right to (2.4, 3.1), just where the two bars
    // above end. Changing its centre or radius means moving those bars too.
    arc(s, 2.4, 1.55, 1.55, 1.55, -PI / 2, PI / 2, o);
    s.push_back({o + 2.1, 3.1, o + 4, 6});
    o += step;
    // V
    s.push_back({o, 0, o + 2, 6});
    s.push_back({o + 2, 6, o + 4, 0});
    o += step;
    // O
    arc(s, 2, 3, 2, 3, 0, 2 * PI, o);
    o += step;
    // L
    s.push_back({o, 0, o, 6});
    s.push_back({o, 6, o + 3.8, 6});
    // The foot of this letter stops at 3.8 and its upper right is empty, so the next one moves 0.4
    // closer.
    o += step - 0.4;
    // K
    s.push_back({o, 0, o, 6});
    s.push_back({o + 3.8, 0, o, 3.9});
    s.push_back({o + 1.5, 2.5, o + 4, 6});
    return s;
}

// top and bottom are the edges of the letter grid, not of the paint: strokes reach a further
// radius beyond them.
struct Name {
    std::vector<Stroke> strokes;  // in pixels
    double top, bottom, radius;
};

// Letters a little taller than their grid, as a title wants them.
Name placeName(double left, double top, double unitX, double unitY) {
    Name n;
    // Scaling happens before any distance is measured, so strokes keep one thickness although
    // unitX and unitY differ.
    for (const Stroke& st : nameStrokes())
        n.strokes.push_back({left + st.ax * unitX, top + st.ay * unitY, left + st.bx * unitX, top + st.by * unitY});
    n.top = top;
    n.bottom = top + 6 * unitY;
    n.radius = 0.62 * unitX;
    return n;
}

double nameDistance(const Name& n, double x, double y) {
    // A forward lean.
    const double xs = x + (y - n.bottom) * 0.2;
    // Starts far beyond any screen distance; the nearest stroke wins, which also merges
    // overlapping strokes without seams.
    double d = 1e9;
    for (const Stroke& s : n.strokes) d = std::min(d, segmentDistance(xs, y, s.ax, s.ay, s.bx, s.by));
    return d;
}

}  // namespace

// Paints back to front: f works out the colour of one point, each layer changing or replacing c,
// so the order of the steps decides what covers what. The caption is drawn last, on the rendered
// canvas.
Art titleScreen() {
    const Name name = placeName(18, 29, 7.9, 9.5);
    const Gradient sky({{0.0, rgb8(6, 2, 30)},
                        {0.35, rgb8(40, 10, 90)},
                        {0.62, rgb8(150, 30, 120)},
                        {0.8, rgb8(250, 90, 90)},
                        {1.0, rgb8(255, 170, 80)}});
    // The stops at 0.52 and 0.53 lie almost together to give a hard colour break across the middle
    // of the letters.
    const Gradient letters({{0.0, rgb8(255, 252, 210)},
                            {0.38, rgb8(255, 210, 60)},
                            {0.52, rgb8(255, 140, 20)},
                            {0.53, rgb8(200, 60, 30)},
                            {1.0, rgb8(255, 90, 150)}});
    const double horizon = 166;
    auto f = [&](double x, double y) -> Rgb {
        Rgb c;
        if (y < horizon) {
            c = sky.at(y / horizon);
            // Stars are at full strength down to y 21.6 and gone by y 129.6, before the sky gets
            // bright.
            const double st = stars(x, y, 5, 0.35, 11) * clamp01(1.2 - y / 108);
            c = add(c, scale(Rgb{60, 58, 63}, st));
            // The sun, cut by bands near its base.
            const double dx = x - 160, dy = y - 142;
            const double r = std::hypot(dx, dy);
            if (r < 56) {
                const double band = (y - 108) / 58;
                // Gaps repeat every 10.8 units and widen from 2.4 at y 108 to 7.2 at the horizon.
                // The test on band is needed because fmod keeps the sign of a negative value,
                // which would cut away the whole upper sun.
                const bool gap = band > 0 && std::fmod(y - 108, 10.8) < 2.4 + band * 4.8;
                if (!gap) c = mix(rgb8(255, 240, 90), rgb8(255, 40, 130), clamp01((y - 86) / 72));
            } else {
                c = add(c, scale(rgb8(255, 80, 120), 0.35 * std::exp(-(r - 56) / 18)));
            }
            // Far mountains before the sun.
            const double ridge =
                horizon - 7 - 26 * ridged(x / 70, 0.5, 4, 3) * (0.4 + 0.6 * smooth(0, 110, std::fabs(x - 160)));
            // Comes after the sun so that the ridge hides its foot. The height factor falls to 0.4
            // at x 160, keeping the mountains low in front of it.
            if (y > ridge) c = mix(rgb8(40, 6, 60), rgb8(14, 2, 30), (y - ridge) / 24);
        } else {
            // A glowing grid running to the horizon, its depth counted in rows.
            const double depth = (y - horizon) / PIXEL_ASPECT + 0.5;
            // Perspective: distance is the inverse of depth. The 0.5 added to depth keeps this
            // from dividing by zero on the horizon itself.
            const double z = 600 / depth;
            const double gx = (x - 160) * z / 400;
            // The offset to the nearest whole gx, turned back into screen units so lines stay
            // equally thick at every depth. Upright lines are 400 / z apart: at depth 60, z is 10
            // and the spacing 40.
            const double lx = std::fabs(gx - std::round(gx)) * 400 / z;
            // Cross lines lie at multiples of 3 in z. One row changes z by z * z / 600, so
            // dividing by that gives the offset in rows.
            const double lz = std::fabs(z / 3 - std::round(z / 3)) * 3 * 600 / (z * z);
            // The last factor fades the grid out near the horizon, where lines crowd together.
            const double line = std::max(std::exp(-lx * lx * 1.5), std::exp(-lz * lz * 2)) * smooth(0, 18, depth);
            c = mix(rgb8(20, 2, 40), rgb8(60, 10, 70), clamp01(depth / 62));
            c = add(c, scale(rgb8(255, 60, 200), line * (0.5 + 0.5 * clamp01(depth / 40))));
            c = add(c, scale(rgb8(255, 120, 160), 0.5 * std::exp(-depth / 5)));
        }
        // The name: glow, shadow, outline, body.
        const double d = nameDistance(name, x, y);
        // Sampling up and to the left puts the shadow 4 right and 6 down.
        const double ds = nameDistance(name, x - 4, y - 6);
        c = add(c, scale(rgb8(255, 120, 220), 0.45 * std::exp(-d / 7)));
        if (ds < name.radius + 1.5) c = scale(c, 0.35);
        if (d < name.radius + 2.2) c = rgb8(30, 4, 40);
        if (d < name.radius) {
            // Strokes overrun the grid, so t goes slightly below 0 and above 1.
            const double t = (y - name.top) / (name.bottom - name.top);
            Rgb body = letters.at(t);
            // The rim is darkened to 0.6 and reaches full colour 2.2 units inside.
            const double edge = clamp01((name.radius - d) / 2.2);
            body = mix(scale(body, 0.6), body, edge);
            c = body;
        }
        // Added light can push a channel past 63, the top of the range.
        c.r = std::min(c.r, 63.0);
        c.g = std::min(c.g, 63.0);
        c.b = std::min(c.b, 63.0);
        return c;
    };
    Canvas cv{render(f, 3)};
    const char* line = "UNCOVER THE HIDDEN PICTURES";
    drawText(cv, 160 - textWidth(line, 1) / 2, 184, line, 1, rgb8(120, 255, 250), rgb8(20, 0, 40));
    return {cv.px};
}

Art scoresScreen() {
    auto f = [&](double x, double y) -> Rgb {
        // Calm and even where the table is written (right of x 130).
        Rgb c = mix(rgb8(6, 6, 22), rgb8(10, 4, 24), y / UNITS_H);
        // The cup stands on the left in a soft light.
        const double glow = std::exp(-std::hypot(x - 64, y - 115) / 40);
        c = add(c, scale(rgb8(90, 60, 20), 0.6 * glow * clamp01((126 - x) / 20)));
        // Bowl: lower half of an ellipse under a rim.
        const double bx = (x - 64) / 34, by = (y - 74) / 53;
        Rgb metal;
        bool in = false;
        double shade = 0;
        // Shade depends on bx alone and peaks at bx -0.35, a highlight left of the centre.
        if (y >= 72 && y <= 127 && bx * bx + by * by <= 1) {
            in = true;
            shade = 0.5 + 0.5 * std::cos((bx + 0.35) * 2.2);
        }
        const double rimy = (y - 72) / 4.8, rimx = (x - 64) / 35;
        if (rimx * rimx + rimy * rimy <= 1) {
            in = true;
            shade = 0.8 - 0.3 * rimy;
        }
        // Handles: rings left and right.
        for (double side : {-1.0, 1.0}) {
            const double r = std::hypot(x - (64 + side * 34), y - 91);
            // Only the part more than 28 from the axis is kept, so the ring doesn't cross the
            // bowl.
            if (std::fabs(r - 11) < 2.6 && (x - 64) * side > 28) {
                in = true;
                shade = 0.45 + 0.4 * (1 - std::fabs(r - 11) / 2.6);
            }
        }
        // Stem, knot and base.
        if (std::fabs(x - 64) < 4 + 8 * smooth(142, 127, y) && y > 125 && y < 154) {
            in = true;
            shade = 0.5 + 0.5 * std::cos((x - 62) / 6);
        }
        if (std::fabs(y - 142) < 3.6 && std::fabs(x - 64) < 10) {
            in = true;
            shade = 0.9;
        }
        if (y >= 154 && y <= 175 && std::fabs(x - 64) < 20 + (y - 154) * 0.33) {
            in = true;
            shade = (y < 157.6 ? 0.95 : 0.55) + 0.3 * std::cos((x - 58) / 14);
        }
        // Parts only set in and shade, later ones overriding earlier ones; the metal is coloured
        // once here. Shade can pass 1, as at the rim's top (1.1), hence the clamp.
        if (in) {
            const Gradient gold({{0.0, rgb8(80, 40, 6)},
                                 {0.5, rgb8(220, 150, 30)},
                                 {0.85, rgb8(255, 225, 120)},
                                 {1.0, rgb8(255, 255, 230)}});
            metal = gold.at(clamp01(shade));
            c = metal;
        }
        // Small sparkles round the cup.
        const double sp = stars(x, y, 9, 0.25, 77) * clamp01((120 - x) / 12);
        c = add(c, scale(rgb8(255, 230, 160), sp));
        // Gold rules above and below the table, on the rows the table keeps free.
        for (double ly : {17.0, 186.0})
            if (x > 136 && x < 314)
                c = add(c, scale(rgb8(200, 150, 40), std::exp(-std::fabs(y / PIXEL_ASPECT - ly) * 1.5)));
        c.r = std::min(c.r, 63.0);
        c.g = std::min(c.g, 63.0);
        c.b = std::min(c.b, 63.0);
        return c;
    };
    Canvas cv{render(f, 3)};
    const char* head = "HIGH SCORES";
    // 225 is the middle of the gold rules, which run from 136 to 314.
    drawText(cv, 225 - textWidth(head, 1) / 2, 7, head, 1, rgb8(255, 215, 80), rgb8(40, 20, 0));
    const char* cheer = "WELL PLAYED";
    // Centred on x 64, the axis of the cup.
    drawText(cv, 64 - textWidth(cheer, 1) / 2, 164, cheer, 1, rgb8(255, 215, 80), rgb8(40, 20, 0));
    return {cv.px};
}

}  // namespace pics::gen
