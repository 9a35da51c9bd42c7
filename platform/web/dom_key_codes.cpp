/*
 * Searches DOM_KEYS from the front for an exact, case-sensitive match of the code.
 */
#include "platform/web/dom_key_codes.h"

#include <algorithm>

uint16_t usage_of_dom_code(std::string_view code)
{
    const auto* found = std::find_if(DOM_KEYS.begin(), DOM_KEYS.end(), [code](const DomKey& k) { return k.code == code; });
    return found == DOM_KEYS.end() ? 0 : found->usage;
}
