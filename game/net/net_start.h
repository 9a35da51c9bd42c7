#pragma once
#include <vector>

#include "game/net/messages.h"
#include "game/net/net_fault.h"
#include "game/net/transport.h"

// The start of a network match, before the first tick: the two hellos, which tell a player of
// ours of the same version from anything else, then the host's files and settings for the guest.
// A side that refuses says why (a bye) before it closes, so that the other one need not wait for
// its time-out.

// The files the host sends: the levels both play, and the rating list a rated match is stored in.
inline constexpr const char* LEVEL_FILE = "level.dat";
inline constexpr const char* RATING_FILE = "ratings.dat";

// The host's side: the guest's hello answered with ours, then the files and the settings.
NetFault greet_guest(Transport& link, const Settings& settings);
// The guest's side: our hello, the host's, its files (the levels first), its settings.
NetFault meet_host(Transport& link, Settings& settings, std::vector<FileMessage>& files);
// Says why to the other side, closes the link and gives the fault back.
NetFault refuse(Transport& link, NetFault fault);
