/*
 * Forwards status queries and single bytes to the machine's printer object.
 */
#include "common/printer_service.h"

#include "platform/machine.h"

static_assert(PRINTER_READY == Printer::STATUS_READY);

uint8_t printer_status() { return machine().printer.status(); }
void printer_send(uint8_t byte) { machine().printer.send(byte); }
