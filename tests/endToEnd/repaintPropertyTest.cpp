// The screen the terminal builds from the frames hexpage sends, each only what changed,
// is the screen a full repaint of the same state shows: for random files and random runs
// of keys (arrows and page keys in every form, steps refused at the end of the data,
// values entered, the terminal resized), after every run the terminal shows exactly what
// a fresh draw of the cursor model shows, and drawing the whole screen again (a resize
// there and back) changes no cell of it.
#include "tests/endToEnd/hexpageScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace hexpageScreen;

// The cursor model, kept beside the program to know what it shows.
struct Model {
    std::string bytes;
    int page = 0, row = 0, column = 0;

    int pages() const { return static_cast<int>((bytes.size() + 127) / 128); }
    std::size_t offset() const { return static_cast<std::size_t>(page * 128 + row * 16 + column); }
};

// A key or a few, with what they do to the model.
struct Step {
    std::string keys;
    std::string name;
};

Step stepRight(Model& model, const std::string& keys) {
    if (model.column < 15 && model.offset() + 1 < model.bytes.size()) ++model.column;
    return {keys, "right"};
}

Step stepDown(Model& model, const std::string& keys) {
    if (model.row < 7 && model.offset() + 16 < model.bytes.size()) ++model.row;
    return {keys, "down"};
}

Step randomStep(Model& model, std::mt19937& random) {
    switch (random() % 11) {
    case 0: return stepRight(model, random() % 2 == 0 ? right : "\x1bOC");
    case 1: return stepRight(model, "M");
    case 2: return stepDown(model, random() % 2 == 0 ? down : "P");
    case 3:
        if (model.column > 0) --model.column;
        return {random() % 2 == 0 ? left : "K", "left"};
    case 4:
        if (model.row > 0) --model.row;
        return {random() % 2 == 0 ? up : "\x1bOA", "up"};
    case 5:
    case 6:
        if (model.page + 1 < model.pages()) {
            ++model.page;
            model.row = model.column = 0;
        }
        return {random() % 2 == 0 ? pageUp : "I", "page up"};
    case 7:
        if (model.page > 0) --model.page;
        model.row = model.column = 0;
        return {random() % 2 == 0 ? pageDown : "Q", "page down"};
    case 8: {
        const unsigned value = random() % 256;
        if (!model.bytes.empty()) model.bytes[model.offset()] = static_cast<char>(value);
        char token[3];
        std::snprintf(token, sizeof token, "%x", value);
        return {std::string("e") + token + "\r", std::string("value ") + token};
    }
    default: {
        // Into the end of the data: on its last row or column the step is refused.
        Step step = stepRight(model, right);
        Step more = stepDown(model, down);
        return {step.keys + more.keys, "right and down"};
    }
    }
}

// Every cell of the whole terminal, as text and colours, and the cursor: to compare one
// moment with another.
std::vector<std::string> snapshot(const TerminalSession& screen) {
    std::vector<std::string> cells;
    for (int line = 1; line <= screen.rows(); ++line) {
        for (int column = 1; column <= screen.columns(); ++column) {
            const ScreenCell cell = screen.cell(line, column);
            cells.push_back("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                            ::quoted(cell.text) + " in " + std::to_string(cell.foreground) + " on " +
                            std::to_string(cell.background));
        }
    }
    const auto [line, column] = screen.cursor();
    cells.push_back("cursor at line " + std::to_string(line) + ", column " + std::to_string(column));
    return cells;
}

// The program's clear has come since the output reached offset.
testing::AssertionResult clearedSince(const TerminalSession& screen, std::size_t offset) {
    if (screen.output().find("\x1b[2J", offset) != std::string::npos) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no clear since the resize";
}

testing::AssertionResult sameCells(const std::vector<std::string>& now, const std::vector<std::string>& before) {
    for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
        if (now[i] != before[i]) return testing::AssertionFailure() << "now " << now[i] << "; before " << before[i];
    }
    return now.size() == before.size() ? testing::AssertionSuccess()
                                       : testing::AssertionFailure() << "the terminal changed size";
}

TEST(RepaintProperty, FramesShowWhatAFullRepaintOfTheSameStateShows) {
    // The sizes a resize goes to before it comes back to the 80 by 24 of the start.
    const struct { int columns, lines; } sizes[] = {{68, 22}, {100, 30}, {81, 24}};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Empty, a partial page, several pages with a partial last one.
        const std::size_t sizeChoices[] = {0, 1 + random() % 127, 128 * (1 + random() % 4) + random() % 128};
        Model model;
        model.bytes.resize(sizeChoices[seed % 3]);
        for (char& byte : model.bytes) byte = static_cast<char>(random());
        SessionOptions options;
        // A terminal that answers paces the frames; one that does not, every fourth run.
        options.answersQueries = seed % 4 != 0;
        Hexpage run(model.bytes, options);
        TerminalSession& screen = run.session;

        // A value entered as it stands draws the page again, which draws the page count away.
        char token[3];
        std::snprintf(token, sizeof token, "%x",
                      model.bytes.empty() ? 0u : static_cast<unsigned>(static_cast<unsigned char>(model.bytes[0])));
        screen.send(std::string("e") + token + "\r");
        ASSERT_SCREEN(screen, freshScreen(screen, model.bytes, 0, 0, 0));

        for (int burst = 0; burst < 12; ++burst) {
            std::string keys, names;
            for (int count = 1 + static_cast<int>(random() % 5); count > 0; --count) {
                const Step step = randomStep(model, random);
                keys += step.keys;
                names += step.name + "; ";
            }
            screen.send(keys);
            ASSERT_SCREEN(screen, freshScreen(screen, model.bytes, model.page, model.row, model.column))
                << "after " << names;

            if (burst % 4 == 3) {
                // The whole screen drawn again, at another size and back: no cell differs.
                const std::vector<std::string> before = snapshot(screen);
                const auto& other = sizes[static_cast<std::size_t>(burst / 4) % std::size(sizes)];
                screen.resize(other.lines, other.columns);
                ASSERT_SCREEN(screen, freshScreen(screen, model.bytes, model.page, model.row, model.column))
                    << "resized to " << other.columns << " by " << other.lines;
                // The terminal keeps what it showed as it resizes: the screen counts as drawn
                // again once the program's clear has come, and all it draws after it.
                const std::size_t resizedAt = screen.output().size();
                screen.resize(24, 80);
                ASSERT_SCREEN(screen, allOf(clearedSince(screen, resizedAt),
                                            freshScreen(screen, model.bytes, model.page, model.row, model.column)));
                EXPECT_TRUE(sameCells(snapshot(screen), before)) << "a repaint changed what the frames drew";
            }
        }
        screen.send(esc);
        EXPECT_SCREEN(screen, exitStatusIs(screen, 0));
    }
}

} // namespace
