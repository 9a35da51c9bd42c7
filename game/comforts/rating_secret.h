#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The player's secret, which binds the names he plays rated matches under on a server to him: made
// at his first rated match on a server, random, kept in his play directory beside his other files
// and readable by him alone. The server keeps only a hash of it. Copying the file to the play
// directory of another machine takes the names along.
//
// secret.dat: 64 hexadecimal digits (32 bytes), then a line end.
inline constexpr const char* SECRET_FILE = "secret.dat";
inline constexpr size_t SECRET_BYTES = 32;

// The secret of the file at path, made and written first when there is no file. Nothing, with one
// line on standard error, when the file is there and holds no secret (it is then left as it is, for
// the player to put right) or when it cannot be made.
std::optional<std::vector<uint8_t>> player_secret(const std::string& path);

// The secret that the text of a secret.dat holds (its digits, a line end or none), or nothing.
std::optional<std::vector<uint8_t>> secret_of_text(std::string_view text);
