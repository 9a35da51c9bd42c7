/*
 * Checks when input events reach the program and in what form, which is what lets a recorded run
 * be replayed exactly. Events are pushed into the machine's input stream with a time, wait there
 * until a point of the clock reaches that time, and are then delivered and reported through
 * on_delivered. The first test records the deliveries of one run, feeds them to a second and
 * compares all that both programs saw. The others boot a machine and step it with poll_machine,
 * looking at order and timing, at the date, clock and close events, and at the route a key takes.
 * boot_machine has to come before machine() is used, as the stream belongs to the booted machine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/system_services.h"
#include "platform/input/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/input/recorded_input.h"

namespace {

constexpr uint16_t USAGE_A = 4;   // the A key, make code 1Eh
constexpr uint8_t MAKE_A = 0x1E;

// One observation: the clock and what was read at that moment. The key field also carries the
// mouse's x, so both kinds of reading stand in one sequence and their order is compared too.
struct Seen {
    uint64_t ns;
    uint16_t key;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// A program whose polls and waits are irregular (waits of no time among them), so that events fed
// back only come at the same points if the stream delivers them by the points' times.
std::vector<Seen> run_program(HeadlessBackend& backend, std::vector<InputEvent>* delivered)
{
    boot_machine(backend);
    if (delivered != nullptr) {
        // The hook is set after the boot and before the first key is asked for, so that the
        // program's own reads are covered from the start.
        machine().input.on_delivered = [delivered](const InputEvent& event) { delivered->push_back(event); };
    }
    std::vector<Seen> seen;
    try {
        // The loop has no exit of its own. It is left by the ProgramEnd thrown when the backend
        // reaches its end tick.
        for (uint32_t round = 0;; ++round) {
            while (key_available()) {
                seen.push_back({machine().input.now_ns(), read_key()});
            }
            seen.push_back({machine().input.now_ns(), static_cast<uint16_t>(machine().mouse.peek().x)});
            // Rounds 1 to 7 wait 1000, 2000, 0, 4000, 5000, 0 and 0, so the stretches between
            // points differ and some are empty. The mouse is read on both sides of the wait, which
            // shows on which side a move arrived.
            busy_wait(round % 3 == 0 ? 0 : round % 7 * 1000);
            seen.push_back({machine().input.now_ns(), static_cast<uint16_t>(machine().mouse.peek().x)});
        }
    } catch (const ProgramEnd&) {
    }
    return seen;
}

// Both runs take these same options: with different end ticks the two sequences could not be
// equal.
HeadlessBackend::Options short_run()
{
    HeadlessBackend::Options options;
    options.end_tick = 60;
    return options;
}

TEST(InputStreamTest, EventsFedBackAtTheirDeliveredTimesComeAtTheSamePointsAsBefore)
{
    HeadlessBackend live(short_run());
    live.bios_key(3, 0x1C0D);
    live.bios_key(3, 0x011B);
    live.mouse_move(9, 100, 50);
    // A player who reacts to what he sees pushes events stamped in the past and in between points.
    int calls = 0;
    live.observe([&calls](HeadlessBackend& b) {
        InputStream& input = machine().input;
        ++calls;
        if (b.ticks() == 20 && !machine().bios_keyboard.available()) {
            // The stamp lies two poll intervals back, so the event is already late when pushed.
            // What gets recorded must be the time of its delivery, or the replay would bring it
            // earlier than the first run did.
            input.push({input.now_ns() - 2 * POLL_NS, InputKind::BIOS_KEY, 0x3920, 0});
        }
        if (b.ticks() == 40) {
            // The x changes with each call, so a move delivered one point too early or too late
            // gives a different sequence.
            input.push({input.now_ns(), InputKind::MOUSE_MOVE, static_cast<uint16_t>(calls % 600), 7});
        }
    });
    std::vector<InputEvent> delivered;
    const std::vector<Seen> first = run_program(live, &delivered);
    // More than the three inputs scripted above, so that the observer's events are known to be
    // among them.
    ASSERT_GT(delivered.size(), 4u);

    RecordedInput recorded(delivered);
    HeadlessBackend replay(short_run());
    // The replay gets no scripted keys and no observer. All its input comes from the recording,
    // which is declared before the backend because the backend is handed a pointer to it.
    replay.feed_from(&recorded);
    std::vector<InputEvent> delivered_again;
    const std::vector<Seen> second = run_program(replay, &delivered_again);
    EXPECT_EQ(first, second);
    EXPECT_EQ(delivered, delivered_again);
    EXPECT_TRUE(recorded.finished());
}

TEST(InputStreamTest, AnEventComesAtTheFirstPointThatReachesItsTimeInTheOrderPushed)
{
    HeadlessBackend backend;
    boot_machine(backend);
    InputStream& input = machine().input;
    std::vector<InputEvent> delivered;
    input.on_delivered = [&](const InputEvent& event) { delivered.push_back(event); };
    // Pushed as b, c, a although a is due first: times decide between different moments, and the
    // order of pushing decides only between b and c, which share one.
    input.push({2 * POLL_NS + 10, InputKind::BIOS_KEY, 'b', 0});
    input.push({2 * POLL_NS + 10, InputKind::BIOS_KEY, 'c', 0});
    input.push({POLL_NS / 2, InputKind::BIOS_KEY, 'a', 0});
    poll_machine();
    ASSERT_EQ(delivered.size(), 1u);
    // The event was due at half an interval but carries the time of the point that delivered it.
    EXPECT_EQ(delivered[0], (InputEvent{POLL_NS, InputKind::BIOS_KEY, 'a', 0}));
    busy_wait(0);   // no time passes: no point of the clock
    // This poll reaches 2 * POLL_NS, 10 ns short of the time of b and c, so they wait for the
    // third point.
    poll_machine();
    EXPECT_EQ(delivered.size(), 1u);
    poll_machine();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[1].a, 'b');
    EXPECT_EQ(delivered[2].a, 'c');
    EXPECT_EQ(delivered[2].at_ns, 3 * POLL_NS);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 'b');
}

TEST(InputStreamTest, TheDateTheClockAndTheCloseAreEventsLikeTheKeys)
{
    HeadlessBackend::Options options;
    options.date = {2026, 12, 31};
    options.first_tick = 100;
    HeadlessBackend backend(options);
    boot_machine(backend);
    InputStream& input = machine().input;
    EXPECT_EQ(today(), (Date{2026, 12, 31}));
    EXPECT_EQ(tick_count(), 100u);
    // The year is in the first value, the month and day in the second as month * 256 + day: 1 *
    // 256 + 1 is 1 January.
    input.push({0, InputKind::DATE, 2027, 1 * 256 + 1});
    // The amount is in microseconds. The division rounds down, and the 1 added makes sure that
    // three whole ticks are covered, taking the count from 100 to 103.
    input.push({0, InputKind::CATCH_UP, 0, 3 * TICK_NS / 1000 + 1});
    poll_machine();
    EXPECT_EQ(today(), (Date{2027, 1, 1}));
    EXPECT_EQ(tick_count(), 103u);
    input.push({0, InputKind::CLOSE, 0, 0});
    EXPECT_THROW(poll_machine(), ProgramEnd);
}

TEST(InputStreamTest, KeysReachTheKeyboardLineWhileAHandlerIsInstalledAndTheBiosOtherwise)
{
    HeadlessBackend backend;
    boot_machine(backend);
    InputStream& input = machine().input;
    input.push({0, InputKind::CHARACTER, USAGE_A, 0xA0});
    poll_machine();
    // Without a handler the character event becomes a BIOS word, the make code in the high byte
    // and the character in the low one: 1EA0h.
    EXPECT_EQ(read_key(), (MAKE_A << 8) | 0xA0);
    std::vector<uint8_t> bytes;
    machine().keyboard_line.install([&](uint8_t byte) { bytes.push_back(byte); });
    input.push({0, InputKind::KEY_DOWN, USAGE_A, 0});
    input.push({0, InputKind::KEY_REPEAT, USAGE_A, 0});
    input.push({0, InputKind::KEY_UP, USAGE_A, 0});
    // A ready BIOS word pushed while the handler is installed must show up neither among the bytes
    // nor in the BIOS buffer.
    input.push({0, InputKind::BIOS_KEY, 0x1C0D, 0});
    poll_machine();
    // Press and repeat both send the make code 1Eh; the release sends it with the top bit set,
    // 9Eh.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{MAKE_A, MAKE_A, MAKE_A | 0x80}));
    EXPECT_FALSE(machine().bios_keyboard.available());
}

}  // namespace
