/*
 * Gets the player's secret from its file, or makes one when there is no file. player_secret tries
 * to open the file first, and only its absence leads on to drawing random bytes and writing them
 * as text. secret_of_text alone decides which text counts as a secret; it touches no file and
 * prints nothing, so it also serves for bytes that come from elsewhere. The failures in
 * player_secret and read_secret each print one line and return nothing.
 */
#include "game/comforts/rating_secret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "common/file_replace.h"

namespace {

// The digits and a line end (Unix or DOS); a longer file is no secret.
constexpr size_t MOST_FILE_BYTES = 2 * SECRET_BYTES + 2;

void say(const std::string& path, const char* what) { std::fprintf(stderr, "pairfall: %s %s\n", path.c_str(), what); }

int digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::vector<uint8_t>> read_secret(const std::string& path, int fd)
{
    // One byte more than the longest valid file, so a longer one shows itself: 67 bytes less a
    // line end of two leave 65, which is not 64 digits.
    char text[MOST_FILE_BYTES + 1];
    size_t size = 0;
    for (ssize_t got = 1; got > 0 && size < sizeof text; size += static_cast<size_t>(got)) {
        got = ::read(fd, text + size, sizeof text - size);
        if (got < 0) {
            say(path, "cannot be read");
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
    }
    std::optional<std::vector<uint8_t>> secret = secret_of_text(std::string_view(text, size));
    if (!secret) {
        say(path, "holds no secret of 64 hexadecimal digits; it is left as it is");
    }
    return secret;
}

}  // namespace

std::optional<std::vector<uint8_t>> secret_of_text(std::string_view digits)
{
    // The line feed goes first, since in a DOS line end the carriage return stands before it.
    if (digits.ends_with("\n")) {
        digits.remove_suffix(1);
    }
    if (digits.ends_with("\r")) {
        digits.remove_suffix(1);
    }
    if (digits.size() != 2 * SECRET_BYTES) {
        return std::nullopt;
    }
    std::vector<uint8_t> secret;
    for (size_t i = 0; i < SECRET_BYTES; ++i) {
        const int high = digit(digits[2 * i]);
        const int low = digit(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The first digit is the high half: "3f" gives 3 << 4 | 15, which is 63. player_secret
        // writes its digits in the same order.
        secret.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return secret;
}

std::optional<std::vector<uint8_t>> player_secret(const std::string& path)
{
    // A symbolic link is refused here, and O_NONBLOCK keeps the open from hanging on a named pipe
    // until fstat can turn it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
        struct stat info{};
        const bool ordinary = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        std::optional<std::vector<uint8_t>> secret;
        if (ordinary) {
            secret = read_secret(path, fd);
        } else {
            say(path, "is no ordinary file");
        }
        ::close(fd);
        return secret;
    }
    // A file that exists but cannot be opened must not lead to a new secret in its place.
    if (errno != ENOENT) {
        say(path, "cannot be read");
        return std::nullopt;
    }
    std::vector<uint8_t> secret(SECRET_BYTES);
    // getentropy, not getrandom: the page's system library has only the one (at most 256 bytes).
    if (::getentropy(secret.data(), secret.size()) != 0) {
        say(path, "cannot be made: the system gives no random bytes");
        return std::nullopt;
    }
    std::string text;
    for (uint8_t byte : secret) {
        constexpr char HEX[] = "0123456789abcdef";
        text += HEX[byte >> 4];
        text += HEX[byte & 15];
    }
    text += '\n';
    // Made empty for the player alone first: the rewrite keeps the permissions it finds.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // With O_EXCL this also fails when a file has appeared at the path since the first open, so
    // that file is not overwritten.
    if (made < 0) {
        say(path, "cannot be made");
        return std::nullopt;
    }
    ::close(made);
    // On failure the file just made is removed; left empty, it would be refused at the next call
    // as holding no secret.
    if (!replace_file(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
        ::unlink(path.c_str());
        say(path, "cannot be written");
        return std::nullopt;
    }
    return secret;
}
