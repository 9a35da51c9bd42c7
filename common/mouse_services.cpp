/*
 * Passes the programs' mouse calls on to the one machine object. read_mouse polls the backend
 * before it takes the state, so a loop that does nothing but read the mouse still keeps the
 * backend polled.
 */
#include "common/mouse_services.h"

#include "platform/machine.h"

static_assert(MOUSE_PRESENT == Mouse::DRIVER_PRESENT);
static_assert(MOUSE_LEFT_BUTTON == Mouse::LEFT_BUTTON && MOUSE_RIGHT_BUTTON == Mouse::RIGHT_BUTTON);

uint16_t reset_mouse() { return machine().mouse.reset(); }
void set_mouse_horizontal_range(int min_x, int max_x) { machine().mouse.set_horizontal_range(min_x, max_x); }
void set_mouse_vertical_range(int min_y, int max_y) { machine().mouse.set_vertical_range(min_y, max_y); }
void show_mouse_pointer() { machine().mouse.show(); }
void hide_mouse_pointer() { machine().mouse.hide(); }

MouseReading read_mouse()
{
    Machine& m = machine();
    m.backend->poll();
    const Mouse::State state = m.mouse.read();
    return {state.buttons, state.x, state.y};
}
