#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/game_state.h"
#include "platform/headless/headless_backend.h"

// A 3 x 5 pixel font for digits, capitals and ':' that the fixtures below scale up: readable
// pictures and glyphs of our own, independent of the shipped art.
void fill_test_glyphs(GameState& gs);
// Ten 16 x 16 plane-interleaved digit pictures, yellow on blue, in picture_buffer.
void fill_test_digits(GameState& gs);
// The picture of one digit as the screen must show it at a place: 16 lines x 16 colours.
std::vector<uint8_t> test_digit_colours(int digit);
// The C library's generator, written out independently of the game's: advances the state and
// scales the value as random_below does, r x n / 32768.
int expected_below(uint32_t& state, int n);
// Puts a piece into the well as if it had fallen there, and makes it the player's piece.
void place_piece(GameState& gs, int player, uint8_t shape, uint8_t rotation, int column, int row);
// A well in the text form of fill_well: the top rows given, empty rows, then the bottom rows given.
std::vector<std::string> rows(std::vector<std::string> top, const std::vector<std::string>& bottom);

using CellSet = std::set<std::pair<int, int>>;   // (column, row)

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;

    const PlanarScreen& screen() const { return machine().video.planar; }
    uint8_t pixel(int x, int y) const { return screen().pixel(x, y); }

    // A solid rectangle; x and width are multiples of 8.
    static void paint(int x, int y, int width, int height, uint8_t colour);
    // A well from text, one string per row from row 0: '.' empty, '#' (or '7') colour 7, '1'..'9' and
    // 'a'..'f' colours 1..15, 'A'..'H' bonus kinds 0..7. Rows not given are empty. Stored and drawn.
    void fill_well(int player, const std::vector<std::string>& rows);
    // The same text form for the well's visible rows, to compare with ('#' for colour 7).
    std::vector<std::string> well_text(int player) const;
    // Rows 0..23 of both wells empty and drawn; the floor set.
    void clear_wells();
    CellSet occupied_cells(int player) const;
    // Colour of every pixel of a well cell, 16 x 14, row by row.
    std::vector<uint8_t> cell_colours(int32_t origin, int column, int row) const;
    // Every visible cell of the well shows what the grid holds.
    void expect_screen_shows_well(int player) const;
    // What a cleared cell shows after draw_cell of the value.
    static std::vector<uint8_t> expected_cell_colours(uint8_t value);

    HeadlessBackend backend;
    GameState gs;
};
