// The automatic player of tarvolk-sim --bot and of the soak runs. At every key
// test of the game it looks at the board, the balls and the player through the
// game object and presses keys into the buffer as a person would: at most one
// keystroke per virtual millisecond.
//
// In play it cuts ball-free parts off the sea with short excursions from the
// coast. The balls bounce by the field's own rules and the board does not
// change while a trail is open, so their paths can be foreseen exactly
// (forecast.h); an excursion is taken only when no ball meets the player or the
// open trail before it closes (planner.h). The driver reads the game each
// tick, checks it against what it foresaw, and presses the keys of the plan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Bot {
public:
    // name: what the bot types when the high-score table asks for one.
    explicit Bot(std::string name = "BOT");
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Called at every key test of the game (the headless machine's key hook).
    void onKeyTest();

    struct Stats {
        std::uint64_t excursions = 0;  // cuts into the sea that were started
        std::uint64_t rescues = 0;     // ways back to land planned at sea after a surprise
        std::uint64_t idleTicks = 0;   // ticks with nothing safe to start
        std::uint64_t surprises = 0;   // ticks on which the balls or the player did not move as foreseen
    };
    const Stats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Makes bot the key hook of the headless machine.
void installBot(Bot& bot);
