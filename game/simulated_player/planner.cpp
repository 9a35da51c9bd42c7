#include "game/simulated_player/planner.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/well_cell.h"
#include "game/rules/bomb.h"
#include "game/rules/game_state.h"
#include "game/rules/landing.h"
#include "game/rules/shapes.h"
#include "game/rules/spawn.h"
#include "platform/machine.h"

namespace {

constexpr double CLEARED_VALUE = 1e6;
// A later landing is slightly worse than an earlier one that does the same.
constexpr double TICK_VALUE = -0.001;
// The entry cells of the shapes lie in columns 3..6 of rows 0..2; a stack there is near the end.
constexpr int ENTRY_FIRST_COLUMN = 2;
constexpr int ENTRY_LAST_COLUMN = 7;
constexpr int ENTRY_ROWS = 4;
// The copy of the game that tries out a bonus must not foresee the lottery's draws.
constexpr uint32_t TRIAL_RANDOM_SCRAMBLE = 0x9E3779B9u;

constexpr int distinct_rotations(uint8_t shape)
{
    constexpr int TURNS[SHAPE_COUNT] = {2, 1, 4, 4, 4, 2, 2};
    return TURNS[shape];
}

// Every place a shape can reach with turns, steps and the drop, with the plan that reaches it.
struct Reach {
    Plan plan;
    ModelLanding landing;
};
std::vector<Reach> shape_reach(const ModelWell& well, uint8_t shape, PiecePlace from, const PieceTiming& timing)
{
    std::vector<Reach> reach;
    for (int rotations = 0; rotations < distinct_rotations(shape); ++rotations) {
        for (const int direction : {-1, 1}) {
            // Further steps that take the piece no further (the wall, a square) are not tried.
            PiecePlace previous{-1, -1, 0};
            for (int steps = direction < 0 ? 0 : 1; steps < WELL_COLUMNS; ++steps) {
                const Plan plan{rotations, direction * steps, -1, 0};
                const ModelLanding landing = play_plan(well, shape, from, plan, timing);
                if (!landing.valid || landing.place == previous) {
                    break;
                }
                previous = landing.place;
                if (std::none_of(reach.begin(), reach.end(),
                                 [&](const Reach& r) { return r.landing.place == landing.place; })) {
                    reach.push_back({plan, landing});
                }
            }
        }
    }
    return reach;
}

// The well after the shape rested there, and the rows that removed.
struct Outcome {
    ModelWell well;
    int rows;
};
Outcome rest(const ModelWell& well, uint8_t shape, PiecePlace place)
{
    Outcome outcome{well, 0};
    place_shape(outcome.well, shape, place);
    outcome.rows = remove_model_rows(outcome.well);
    return outcome;
}

// The next piece, placed as if the keys came at once: a guess at how well this one sits.
constexpr int ALL_KEYS_AT_ONCE = 100 * KEY_COST;
constexpr int NO_FALL = 1 << 30;
double best_next_value(const ModelWell& well, uint8_t shape, double row_value, const PlannerKnobs& knobs)
{
    const SpawnPlace spawn = SPAWN_TABLE[shape];
    const PiecePlace from{spawn.column, spawn.row, spawn.rotation};
    if (!piece_fits(well, shape, from)) {
        return -CLEARED_VALUE;
    }
    double best = -CLEARED_VALUE;
    for (const Reach& reach : shape_reach(well, shape, from, {0, NO_FALL, NO_FALL, ALL_KEYS_AT_ONCE, {}})) {
        const Outcome outcome = rest(well, shape, reach.landing.place);
        best = std::max(best, board_value(outcome.well, knobs) + row_value * outcome.rows);
    }
    return best;
}

// What a misread place may cost at most, and how far aside it may lie.
constexpr double MISREAD_MARGIN = 0.6;
constexpr int MISREAD_COLUMNS = 1;

Plan shape_plan(const GameState& gs, int player, const PieceTiming& timing, const PlannerKnobs& knobs, int misread)
{
    const ModelWell well = model_well(gs, player);
    const uint8_t shape = gs.shape[player];
    const bool copying = gs.copies[player] != 0;
    const double row_value = copying ? 0 : knobs.row_value;
    // With copies left the next piece repeats this one; the shared box may go to the neighbour
    // first, but it is the best guess.
    const uint8_t next = copying ? shape : gs.next_shape;
    const PiecePlace from{gs.piece_column[player], gs.piece_row[player], gs.rotation[player]};
    struct Choice {
        Plan plan;
        Outcome outcome;
        double value;
        int column;
        double first_value;   // before the next piece was placed
    };
    std::vector<Choice> choices;
    for (const Reach& reach : shape_reach(well, shape, from, timing)) {
        const Outcome outcome = rest(well, shape, reach.landing.place);
        const double value =
            board_value(outcome.well, knobs) + row_value * outcome.rows + TICK_VALUE * reach.landing.ticks;
        choices.push_back({reach.plan, outcome, value, reach.landing.place.column, value});
    }
    // Only the most promising places are judged again with the next shape placed too. Rows removed
    // bring bombs first, so a place that removes some is judged as it stands.
    const auto first_judged = choices.begin() + std::min<std::ptrdiff_t>(std::ssize(choices), knobs.lookahead_choices);
    std::partial_sort(choices.begin(), first_judged, choices.end(),
                      [](const Choice& a, const Choice& b) { return a.value > b.value; });
    for (auto choice = choices.begin(); choice != first_judged; ++choice) {
        if (choice->value < CLEARED_VALUE && (choice->outcome.rows == 0 || copying)) {
            choice->value += best_next_value(choice->outcome.well, next, row_value, knobs) -
                             board_value(choice->outcome.well, knobs);
        }
    }
    const auto best = std::max_element(choices.begin(), first_judged,
                                       [](const Choice& a, const Choice& b) { return a.value < b.value; });
    if (best == first_judged) {
        return Plan{};
    }
    if (misread == 0) {
        return best->plan;
    }
    // The places beside the best that look nearly as good at a glance, best first: judged, as a
    // glance judges, without the next piece.
    std::vector<const Choice*> near;
    for (const Choice& choice : choices) {
        if (&choice != &*best && std::abs(choice.column - best->column) <= MISREAD_COLUMNS &&
            choice.first_value >= best->first_value - MISREAD_MARGIN && choice.first_value < CLEARED_VALUE) {
            near.push_back(&choice);
        }
    }
    std::sort(near.begin(), near.end(),
              [](const Choice* a, const Choice* b) { return a->first_value > b->first_value; });
    return near.empty() ? best->plan : near[std::min(near.size(), static_cast<size_t>(misread)) - 1]->plan;
}

// The bomb's plans: down a column, or down a column and then sideways into a square.
std::vector<Plan> bomb_plans(const ModelWell& well)
{
    std::vector<Plan> plans;
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        const int shifts = column - BOMB_ENTRY_COLUMN;
        plans.push_back({0, shifts, -1, 0});
        for (int row = 0; row < VISIBLE_ROWS && !model_occupied(well, column, row); ++row) {
            for (const int step : {-1, 1}) {
                const int target = column + step;
                if (target >= 0 && target < WELL_COLUMNS && model_occupied(well, target, row)) {
                    plans.push_back({0, shifts, row, step});
                }
            }
        }
    }
    return plans;
}

// The race as the player sees it: his well against his neighbour's, bombs, speeds and copies.
double race_value(const GameState& gs, int player, const PlannerKnobs& knobs)
{
    const int neighbour = 1 - player;
    return board_value(model_well(gs, player), knobs) - board_value(model_well(gs, neighbour), knobs) +
           knobs.bomb_value * (gs.bombs[player] - gs.bombs[neighbour]) +
           knobs.fall_tick_value * (gs.fall_ticks[player] - gs.fall_ticks[neighbour]) +
           knobs.copy_value * (gs.copies[player] - gs.copies[neighbour]);
}

Plan bomb_plan(const GameState& gs, int player, const PieceTiming& timing, const PlannerKnobs& knobs)
{
    const ModelWell well = model_well(gs, player);
    const PiecePlace from{gs.piece_column[player], gs.piece_row[player], 0};
    // Each square the bomb can strike, by its quickest plan; striking nothing is one more choice.
    std::vector<Reach> strikes;
    for (const Plan& plan : bomb_plans(well)) {
        const ModelLanding landing = play_plan(well, BOMB_SHAPE, from, plan, timing);
        const auto same_square = [&](const Reach& r) {
            return r.landing.hit == landing.hit && r.landing.target_column == landing.target_column &&
                   r.landing.target_row == landing.target_row;
        };
        const auto known = std::find_if(strikes.begin(), strikes.end(), same_square);
        if (!landing.valid) {
            continue;
        }
        if (known == strikes.end()) {
            strikes.push_back({plan, landing});
        } else if (landing.ticks < known->landing.ticks) {
            *known = {plan, landing};
        }
    }
    // The bonus rules draw as they go, on the one screen there is: what the trials drew is taken
    // back, so that the screen shows the game alone.
    Video& video = machine().video;
    const Video shown = video;
    Plan best_plan;
    double best = -4 * CLEARED_VALUE;
    for (const Reach& strike : strikes) {
        GameState trial = gs;
        trial.random_state ^= TRIAL_RANDOM_SCRAMBLE;
        const ModelLanding& landing = strike.landing;
        if (landing.hit) {
            bomb_hit(trial, player, landing.place.column, landing.place.row, landing.target_column,
                     landing.target_row);
        }
        if (trial.reset_well_player != NO_PLAYER) {
            reset_well_to_level(trial, trial.reset_well_player);
        }
        const double value = race_value(trial, player, knobs) + TICK_VALUE * landing.ticks;
        if (value > best) {
            best = value;
            best_plan = strike.plan;
        }
    }
    if (video.planar.writes() != shown.planar.writes()) {
        video = shown;
    }
    return best_plan;
}

}  // namespace

double board_value(const ModelWell& well, const PlannerKnobs& knobs)
{
    int height_sum = 0, holes = 0, bumps = 0, cliffs = 0, squares = 0, entry = 0, open_bonuses = 0;
    int previous = -1;
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        int top = 0;
        while (top < VISIBLE_ROWS && !model_occupied(well, column, top)) {
            ++top;
        }
        open_bonuses += top < VISIBLE_ROWS && well[model_index(column, top)] >= BONUS_FIRST;
        for (int row = top; row < VISIBLE_ROWS; ++row) {
            holes += !model_occupied(well, column, row);
            squares += row < CLEAR_ZONE_ROWS && model_occupied(well, column, row);
            entry += row < ENTRY_ROWS && column >= ENTRY_FIRST_COLUMN && column <= ENTRY_LAST_COLUMN &&
                     model_occupied(well, column, row);
        }
        const int height = VISIBLE_ROWS - top;
        height_sum += height;
        bumps += previous < 0 ? 0 : std::abs(height - previous);
        cliffs += previous < 0 ? 0 : std::max(0, std::abs(height - previous) - knobs.cliff_rows);
        previous = height;
    }
    if (squares == 0) {
        return CLEARED_VALUE;
    }
    return knobs.height_weight * height_sum + knobs.hole_weight * holes + knobs.bump_weight * bumps +
           knobs.square_weight * squares + knobs.entry_weight * entry + knobs.open_bonus_weight * open_bonuses +
           knobs.cliff_weight * cliffs;
}

Plan choose_plan(const GameState& gs, int player, const PieceTiming& timing, const PlannerKnobs& knobs, int misread)
{
    return gs.shape[player] == BOMB_SHAPE ? bomb_plan(gs, player, timing, knobs)
                                          : shape_plan(gs, player, timing, knobs, misread);
}
