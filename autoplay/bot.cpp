#include "autoplay/bot.h"

#include "autoplay/forecast.h"
#include "autoplay/planner.h"
#include "core/key_names.h"
#include "core/keyboard.h"
#include "game/entry.h"
#include "game/game.h"
#include "platform/headless/headless.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace autoplay;

namespace {

// The velocity of the player's next move with key in the latch.
Point stepOf(const Board& board, const PlayerView& p, KeyWord key) {
    return motion::playerStep(p.pos, p.vel, p.onLand, key, board.cover()).velocity;
}

}  // namespace

struct Bot::Impl {
    explicit Impl(std::string n) : name(std::move(n)), seenTicks(playStats.ticks) {}

    void onKeyTest();

    // Play: once per tick, right before the player's move reads the key.
    void playTick();
    void readWorld();
    void replan();
    void drive();

    // Screens: the intro, the reveal and the high-score table wait for keys.
    bool inLevelFlush() const;
    KeyWord screenKey() const;

    void press(KeyWord k) {
        headless::pushKey(k);
        lastPress = headless::now();
        latch = k;
    }

    std::string name;
    Stats stats;
    std::uint64_t seenTicks;
    std::uint64_t lastCall = ~std::uint64_t{0};
    std::uint64_t lastPress = ~std::uint64_t{0};

    Board board;
    std::vector<Ball> balls;
    PlayerView player;
    KeyWord latch = 0;  // what the player's move of this tick reads
    // Where that move takes the player, and which player it is (level, levels
    // cleared, lives lost).
    Point foreseenPlayer;
    std::array<std::int32_t, 3> foreseenFor{-1, -1, -1};
    Forecast forecast;
    std::uint64_t forecastTick = 0;  // playStats.ticks when the forecast was made
    bool haveForecast = false;
    std::array<std::int32_t, 4> boardKey{-1, -1, -1, -1};
    Planner planner{board, forecast, player};
    Plan plan;
    int restTicks = 0;  // ticks to stand before searching again
};

void Bot::Impl::onKeyTest() {
    const std::uint64_t now = headless::now();
    if (playStats.ticks != seenTicks) {
        seenTicks = playStats.ticks;
        lastCall = now;
        if (game.player) playTick();
        return;
    }
    const bool waited = now != lastCall;
    lastCall = now;
    // A key wait polls after a sleep; a flush polls without one and eats keys.
    if (!waited || now == lastPress || headless::keysWaiting() != 0 || inLevelFlush()) return;
    press(screenKey());
}

bool Bot::Impl::inLevelFlush() const {
    const bool revealing = static_cast<double>(game.playfield.uncoveredCount) / INTERIOR_CELLS > TARGET_SHARE;
    return game.result == LEVEL_RUNNING && game.player != nullptr && !revealing;
}

KeyWord Bot::Impl::screenKey() const {
    const bool table = game.result == LEVEL_GAME_OVER || game.result == LEVEL_QUIT ||
                       (game.result == LEVEL_CLEARED && game.level >= LAST_LEVEL);
    if (!table || game.score == 0) return KEY_ENTER;
    // The new row is the last one with the game's score; while the name entry
    // runs its name is what has been typed so far.
    int row = -1;
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i)
        if (game.highScores[i].score == game.score) row = i;
    if (row < 0) return KEY_ENTER;
    const std::string_view typed(game.highScores[row].name, strnlen(game.highScores[row].name, HIGH_SCORE_NAME_BYTES));
    if (typed.size() < name.size() && name.compare(0, typed.size(), typed) == 0) {
        const long word = keyWordOf(std::string(1, name[typed.size()]));
        if (word > 0) return static_cast<KeyWord>(word);
    }
    return KEY_ENTER;
}

void Bot::Impl::readWorld() {
    const std::array<std::int32_t, 4> key{game.level, playStats.levelsCleared, playStats.livesLost,
                                          game.playfield.uncoveredCount};
    if (key != boardKey) {
        board.read(game.playfield);
        boardKey = key;
        haveForecast = false;
    }
    balls.clear();
    for (ListIterator<Mover*> it(game.actors().first()); it.current(); it.advance()) {
        const Mover* m = *it.item();
        // SeaBall is final: its type alone tells a sea ball, and sooner than a cast.
        balls.push_back({m->position, m->velocity, typeid(*m) == typeid(SeaBall)});
    }
    const Player& p = *game.player;
    player.pos = p.position;
    player.vel = p.velocity;
    player.onLand = p.onLand != 0;
    player.latch = lastKeyValue();
    latch = player.latch;
    player.uncovered = game.playfield.uncoveredCount;
    player.trail.clear();
    for (ListIterator<Point> it(p.trail.first()); it.current(); it.advance()) player.trail.push_back(*it.item());
}

void Bot::Impl::playTick() {
    readWorld();
    const std::array<std::int32_t, 3> who{game.level, playStats.levelsCleared, playStats.livesLost};
    bool surprised = who == foreseenFor && player.pos != foreseenPlayer;
    const std::uint64_t age = playStats.ticks - forecastTick;
    if (haveForecast && !forecast.matches(balls, static_cast<int>(std::min<std::uint64_t>(age, HORIZON)))) {
        // A new land ball, a lost life, a forecast run out or a ball that
        // moved otherwise than foreseen.
        if (balls.size() == forecast.size() && age < HORIZON) surprised = true;
        haveForecast = false;
    }
    if (surprised) ++stats.surprises;
    if (!haveForecast) plan.clear();
    if (!plan.done() && plan.from[plan.next] != player.pos) plan.clear();
    if (plan.done()) replan();
    drive();
    foreseenPlayer = motion::advance(player.pos, stepOf(board, player, latch));
    foreseenFor = who;
}

void Bot::Impl::replan() {
    forecast.build(board, balls);
    forecastTick = playStats.ticks;
    haveForecast = true;
    const bool atSea = !player.onLand || board.isSea(player.pos);
    if (atSea) {
        plan = planner.rescue();
        ++stats.rescues;
        return;
    }
    if (restTicks > 0) {
        --restTicks;
    } else {
        plan = planner.excursion();
        if (!plan.done()) {
            ++stats.excursions;
            return;
        }
        restTicks = 2;
    }
    ++stats.idleTicks;
    plan = planner.dodge();
}

void Bot::Impl::drive() {
    if (plan.done()) return;
    const int d = plan.steps[plan.next++];
    const Point want = stepVector(d);
    if (stepOf(board, player, player.latch) == want) return;
    const KeyWord k = d == STAY ? KEY_SPACE : ARROW[d];
    if (stepOf(board, player, k) != want) {
        plan.clear();  // no key makes this move; think again next tick
        return;
    }
    if (headless::now() != lastPress) press(k);
}

Bot::Bot(std::string name) : impl(std::make_unique<Impl>(std::move(name))) {}

Bot::~Bot() = default;

void Bot::onKeyTest() { impl->onKeyTest(); }

const Bot::Stats& Bot::stats() const { return impl->stats; }

void installBot(Bot& bot) {
    headless::setKeyHook([&bot] { bot.onKeyTest(); });
}
