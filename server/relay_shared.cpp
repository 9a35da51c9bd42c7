// The relay's share in a space of codes that several servers keep together (code_directory.h):
// a new code is claimed there before the opener is told it, and a join or a watch of a code that
// is not carried here is looked up there and sent on to the server that carries it.
#include "server/relay_server.h"

namespace {

// Draws that clash with another server's codes before the opener is told the server is full.
constexpr int MOST_CLAIMS = 8;

}  // namespace

void RelayServer::claim_code(ClientId id, Client& client)
{
    const std::optional<uint64_t> code = client.claims < MOST_CLAIMS ? new_code() : std::nullopt;
    if (!code) {
        refuse(id, RelayRefusal::FULL);
        return;
    }
    ++client.claims;
    client.stage = Stage::CLAIMING;
    client.code = *code;
    claiming_.insert(*code);
    directory_->claim(*code, [this, id, code = *code](bool ours) {
        claiming_.erase(code);
        const auto found = clients_.find(id);
        if (found == clients_.end() || found->second.stage != Stage::CLAIMING || found->second.code != code) {
            // The opener left meanwhile.
            if (ours) {
                directory_->release(code);
            }
            return;
        }
        if (ours) {
            open_match(id, found->second, code, now_ms_);
        } else {
            claim_code(id, found->second);
        }
    });
}

void RelayServer::look_elsewhere(ClientId id, Client& client, uint64_t code)
{
    client.stage = Stage::LOOKING;
    client.code = code;
    directory_->look_up(code, [this, id, code](std::optional<RelayAddress> there) { found_elsewhere(id, code, there); });
}

void RelayServer::found_elsewhere(ClientId id, uint64_t code, std::optional<RelayAddress> there)
{
    const auto found = clients_.find(id);
    if (found == clients_.end() || found->second.stage != Stage::LOOKING || found->second.code != code) {
        return;
    }
    Client& client = found->second;
    if (there) {
        send(client, RelayMoved{*there});
        drop(id, PeerGone::LEFT);
        return;
    }
    // No server has it: a wrong code, counted here as any other.
    address_of(client.address, now_ms_).wrong_codes.take(1, now_ms_);
    refuse(id, RelayRefusal::NO_SUCH_CODE);
}
