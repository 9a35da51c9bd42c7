#pragma once

#include "game/ratings/rating_file.h"

// The new player's dialog over the list: up to 13 characters, Backspace, Enter, Esc. A name that is
// not only blanks joins the list (add_player); its position, or -1 when nothing was added.
int enter_player_name(RatingList& list);
