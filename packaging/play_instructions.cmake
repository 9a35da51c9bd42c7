# cmake -DREADME=<README.md> -DOUTPUT=<file> -DINTRO="Title" -DSECTIONS="Title;Title" -P play_instructions.cmake
# The README's parts for players as the installed documentation: the first paragraph of the
# section INTRO (what the game is), then the sections SECTIONS in the order given. A section that
# is gone from the README fails the build rather than leave the documentation short.
file(READ ${README} readme)
set(readme "\n${readme}\n## ")

# The section of this title, from its heading to the next one.
function(readme_section title out)
  string(FIND "${readme}" "\n## ${title}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${README} has no section \"## ${title}\"")
  endif()
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(SUBSTRING "${rest}" 1 -1 after_heading)
  string(FIND "${after_heading}" "\n## " length)
  math(EXPR length "${length} + 1")
  string(SUBSTRING "${rest}" 0 ${length} section)
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

readme_section("${INTRO}" intro)
string(FIND "${intro}" "\n\n" heading_end)
math(EXPR paragraph_start "${heading_end} + 2")
string(SUBSTRING "${intro}" ${paragraph_start} -1 intro)
string(FIND "${intro}" "\n\n" paragraph_end)
string(SUBSTRING "${intro}" 0 ${paragraph_end} intro)
set(text "# pairfall\n\n${intro}\n")
foreach(title ${SECTIONS})
  readme_section("${title}" section)
  string(APPEND text "${section}")
endforeach()
# The README's notes to those who edit it, one line each, stay out.
string(REGEX REPLACE "<!--[^\n]*-->\n" "" text "${text}")
file(WRITE ${OUTPUT} "${text}")
