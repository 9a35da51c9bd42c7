#pragma once

struct GameState;
struct MatchState;

// Who is told as a match goes on, beside the rules: a recording keeps hashes at every level end and
// keeps each match's recording as it ends. Nobody is, unless the program sets a watcher.
class MatchWatch {
public:
    virtual ~MatchWatch() = default;
    virtual void match_begun() = 0;
    // The level's outcome is decided and nothing of its end shown yet.
    virtual void level_ended(const GameState& gs, const MatchState& ms) = 0;
    // The end picture passed and the ratings changed.
    virtual void match_over() = 0;
};

void set_match_watch(MatchWatch* watch);
void note_match_begun();
void note_level_ended(const GameState& gs, const MatchState& ms);
void note_match_over();

// Whose keyboard types now, beside the rules: the right player's while he chooses his entry of the
// rating list (where a new player types his name), else the left player's. One machine has one
// keyboard and nothing to choose; in a network match it is the side whose keys reach the BIOS
// keyboard.
int typing_player();
class RightPlayerTypes {
public:
    RightPlayerTypes();
    ~RightPlayerTypes();
    RightPlayerTypes(const RightPlayerTypes&) = delete;
    RightPlayerTypes& operator=(const RightPlayerTypes&) = delete;
};
