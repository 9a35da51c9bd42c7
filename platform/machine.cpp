/*
 * Resets the single global machine for a backend and turns a closed window into an exception or a
 * flag.
 */
#include "platform/machine.h"

Machine the_machine;

void boot_machine(Backend& backend)
{
    the_machine = Machine{};
    the_machine.video.set_mode(static_cast<uint8_t>(VideoMode::TEXT));
    the_machine.backend = &backend;
    // Comes last, since the fresh assignment above would wipe out whatever attach wires in.
    backend.attach(the_machine);
}

void window_closed(Machine& machine)
{
    if (!machine.window_close.asks) {
        throw ProgramEnd{0};
    }
    machine.window_close.requested = true;
}
