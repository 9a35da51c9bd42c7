/*
 * Either ends the program by throwing ProgramEnd or just records the request.
 */
#include "platform/window_close.h"

#include "platform/machine.h"

void window_closed(Machine& machine)
{
    if (!machine.window_close.asks) {
        throw ProgramEnd{0};
    }
    machine.window_close.requested = true;
}
