#pragma once
#include <string>
#include <string_view>

// Text in UTF-8 as bytes of code page 866, one a character: what a Russian DOS keyboard driver
// types and what the programs store their Russian texts in. Characters the code page lacks are left
// out; without the converter nothing comes out.
std::string cp866_from_utf8(std::string_view utf8);
