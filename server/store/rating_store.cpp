/*
 * Hashes a player's secret, words the reasons a name or secret is refused, and picks the store by
 * how its location string begins. hash_secret checks no length itself; that is secret_fault's
 * part.
 */
#include "server/store/rating_store.h"

#include <openssl/evp.h>

#include <algorithm>

SecretHash hash_secret(std::span<const uint8_t> secret)
{
    SecretHash hash{};
    unsigned int size = 0;
    EVP_Digest(secret.data(), secret.size(), hash.data(), &size, EVP_sha256(), nullptr);
    return hash;
}

std::string name_fault(const StoredName& name)
{
    const auto end = std::find(name.begin(), name.end(), uint8_t{0});
    if (end == name.begin()) {
        return "an empty name";
    }
    // A name that fills its array has no 0 byte, so end is name.end() and there is nothing to look
    // at. "AB", 0, "C" is refused: the stores' keys are whole arrays, and it would differ from
    // plain "AB".
    if (std::any_of(end, name.end(), [](uint8_t byte) { return byte != 0; })) {
        return "a name with bytes after its end";
    }
    if (std::any_of(name.begin(), end, [](uint8_t byte) { return byte < 0x20 || byte == 0x7F; })) {
        return "a name with a control character";
    }
    return {};
}

std::string secret_fault(std::span<const uint8_t> secret)
{
    if (secret.size() < MIN_SECRET_BYTES || secret.size() > MAX_SECRET_BYTES) {
        return "a secret of " + std::to_string(secret.size()) + " bytes, not " + std::to_string(MIN_SECRET_BYTES) +
               " to " + std::to_string(MAX_SECRET_BYTES);
    }
    return {};
}

std::unique_ptr<RatingStore> open_rating_store(const std::string& where, std::string& error)
{
    if (where.starts_with("postgresql://") || where.starts_with("postgres://")) {
        return open_postgres_store(where, error);
    }
    return open_sqlite_store(where, error);
}
