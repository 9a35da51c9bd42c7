#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/system_services.h"
#include "common/video_services.h"
#include "game/net/lockstep.h"
#include "game/net/lockstep_backend.h"
#include "game/net/loopback_transport.h"
#include "platform/headless/headless_backend.h"
#include "platform/input/clock.h"
#include "platform/keyboard/key_sources.h"

namespace {

// The headless machine, with the other side of the match played by the test while the clock stands.
class StandingBackend : public HeadlessBackend {
public:
    std::function<void()> while_standing;
    void keep_alive() override
    {
        if (while_standing) {
            while_standing();
        }
    }
};

struct Screen {
    std::vector<uint8_t> text;
    std::vector<uint8_t> planes;
    bool operator==(const Screen&) const = default;
};

Screen screen_now()
{
    const Video& video = machine().video;
    Screen screen{{video.text.memory(), video.text.memory() + TextScreen::BYTES}, {}};
    for (int plane = 0; plane < 4; ++plane) {
        screen.planes.insert(screen.planes.end(), video.planar.plane(plane), video.planar.plane(plane) + PlanarScreen::PLANE_BYTES);
    }
    return screen;
}

std::string text_row(int row)
{
    std::string text;
    for (int column = 0; column < TextScreen::COLUMNS; ++column) {
        text += static_cast<char>(machine().video.text.character(column, row));
    }
    return text;
}

// The other side falls silent for over a second in the middle of a match: the notice is on the
// screen while the clock stands, and once the other side's inputs are there the program goes on
// with its screen exactly as it left it, in text mode as over a picture.
TEST(WaitNotice, AWaitOfOverASecondIsShownAndTheScreenIsPutBackAsTheProgramLeftIt)
{
    for (const uint8_t mode : {MODE_TEXT, MODE_GRAPHICS}) {
        auto [own_link, other_link] = LoopbackTransport::pair();
        Lockstep own(*own_link, HOST_SIDE, 1);
        Lockstep other(*other_link, GUEST_SIDE, 1);
        StandingBackend inner;
        LockstepBackend backend(inner, own, StreamStart{}, [] { return uint64_t{0}; });
        boot_machine(backend);
        set_video_mode(mode);
        // Something of the program's own on the lines the notice covers.
        for (int offset = 0; offset < PlanarScreen::PLANE_BYTES; offset += 7) {
            machine().video.planar.write(offset, static_cast<uint8_t>(offset));
        }
        for (int i = 0; i < TextScreen::BYTES; i += 3) {
            machine().video.text.memory()[i] = static_cast<uint8_t>('a' + i % 26);
        }
        other.close_through(9);
        const auto start = std::chrono::steady_clock::now();
        bool shown = false;
        Screen standing;
        std::string standing_row;
        inner.while_standing = [&] {
            if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1300) || shown) {
                return;
            }
            shown = true;
            standing = screen_now();
            standing_row = text_row(12);
            other.close_through(20);
        };
        Screen before;
        while (ticks_from_ns(machine().input.now_ns()) < 9) {
            poll_machine();
        }
        before = screen_now();
        while (ticks_from_ns(machine().input.now_ns()) < 11) {
            poll_machine();
        }
        ASSERT_TRUE(shown) << int(mode);
        EXPECT_NE(standing, before) << "the notice was on the screen";
        if (mode == MODE_TEXT) {
            EXPECT_NE(standing_row.find("WAITING FOR THE OTHER PLAYER"), std::string::npos) << standing_row;
        }
        EXPECT_EQ(screen_now(), before) << "the program's screen as it left it, mode " << int(mode);
        EXPECT_EQ(own.fault_before(11), NetFault::NONE);
        machine().input.intercept = nullptr;
    }
}

// Either side's press of the pause key pauses both: the other machine's press of the key the
// table has for pause comes as that key, on both machines; outside play, and for other keys,
// each machine's keys stay its own.
TEST(LockstepBackend, TheOtherMachinesPressOfThePauseKeyComesAsThePauseKey)
{
    constexpr uint16_t P = 0x13, A = 0x04;
    constexpr uint8_t P_MAKE = 0x19;
    struct Case {
        const char* what;
        uint8_t pause;            // what the table has for pause, as the keyboard line sends it
        bool guest_presses;       // the guest presses (else the host)
        uint16_t key;
        InputKind delivered;      // what reaches the machine for the press
        bool release_delivered;   // a release of the key reaches it as well
    };
    const Case cases[] = {
        {"the guest's P, the host's pause", P_MAKE, true, P, InputKind::KEY_DOWN, true},
        {"the host's P, the guest's pause", remote_code(P_MAKE), false, P, InputKind::REMOTE_KEY, false},
        {"the guest's P, the guest's own pause", remote_code(P_MAKE), true, P, InputKind::REMOTE_KEY, false},
        {"the host's P, the host's own pause", P_MAKE, false, P, InputKind::KEY_DOWN, true},
        {"the guest's P outside play", 0, true, P, InputKind::REMOTE_KEY, false},
        {"the guest's A, the host's pause", P_MAKE, true, A, InputKind::REMOTE_KEY, false},
    };
    for (const Case& c : cases) {
        auto [own_link, other_link] = LoopbackTransport::pair();
        Lockstep own(*own_link, HOST_SIDE, 1);
        Lockstep other(*other_link, GUEST_SIDE, 1);
        StandingBackend inner;
        LockstepBackend backend(inner, own, StreamStart{}, [] { return uint64_t{0}; });
        backend.delivery().set_pause_key([&c] { return c.pause; });
        boot_machine(backend);
        std::vector<InputEvent> delivered;
        machine().input.on_delivered = [&delivered](const InputEvent& event) { delivered.push_back(event); };
        if (c.guest_presses) {
            other.add_local_for(3, 0, InputKind::REMOTE_KEY, c.key, 0);
        } else {
            inner.key_down(2, c.key);
            inner.key_up(3, c.key);
        }
        other.close_through(10);
        while (ticks_from_ns(machine().input.now_ns()) < 8) {
            poll_machine();
        }
        machine().input.on_delivered = nullptr;
        machine().input.intercept = nullptr;
        const auto count = [&delivered, &c](InputKind kind) {
            return std::count_if(delivered.begin(), delivered.end(),
                                 [&c, kind](const InputEvent& e) { return e.kind == kind && e.a == c.key; });
        };
        EXPECT_EQ(count(c.delivered), 1) << c.what;
        EXPECT_EQ(count(InputKind::KEY_DOWN) + count(InputKind::REMOTE_KEY), 1) << c.what;
        EXPECT_EQ(count(InputKind::KEY_UP), c.release_delivered ? 1 : 0) << c.what;
    }
}

// Where the guest types (his entry of the rating list), the BIOS keyboard takes his typed
// characters and keys, on both machines, and not the host's; elsewhere the guest's typing reaches
// neither machine and the host's does.
TEST(LockstepBackend, TheBiosKeyboardTakesTheGuestsTypingOnlyWhileTheGuestTypes)
{
    constexpr uint16_t X = 0x1B, H = 0x0B, ENTER = 0x28;
    for (const int typing : {GUEST_SIDE, HOST_SIDE}) {
        auto [own_link, other_link] = LoopbackTransport::pair();
        Lockstep own(*own_link, HOST_SIDE, 1);
        Lockstep other(*other_link, GUEST_SIDE, 1);
        StandingBackend inner;
        LockstepBackend backend(inner, own, StreamStart{}, [] { return uint64_t{0}; });
        backend.delivery().set_typing_side([typing] { return typing; });
        boot_machine(backend);
        other.add_local_for(3, 0, InputKind::CHARACTER, X, 'x');
        other.add_local_for(4, 0, InputKind::REMOTE_KEY, ENTER, 0);
        inner.key_down(2, H);
        inner.key_up(3, H);
        other.close_through(10);
        while (ticks_from_ns(machine().input.now_ns()) < 8) {
            poll_machine();
        }
        machine().input.intercept = nullptr;
        std::string typed;
        while (key_available()) {
            typed += static_cast<char>(read_key() & 0xFF);
        }
        EXPECT_EQ(typed, typing == GUEST_SIDE ? "x\r" : "h") << typing;
    }
}

}  // namespace
