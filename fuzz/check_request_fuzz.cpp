// What reaches the server's checker on its standard input, and what the server reads back from
// it: either reader takes the bytes whole or refuses them, and what it takes encodes back to the
// very same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "server/rating/check_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (const std::optional<CheckRequest> request = decode_check_request(bytes)) {
        const std::vector<uint8_t> again = encode_check_request(*request);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    if (const std::optional<CheckVerdict> verdict = decode_check_verdict(bytes)) {
        const std::vector<uint8_t> again = encode_check_verdict(*verdict);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    return 0;
}
