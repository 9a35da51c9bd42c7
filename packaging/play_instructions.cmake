# cmake -DREADME=<README.md> -DOUTPUT=<file> -DSECTIONS="Title;Title" -P play_instructions.cmake
# The README's sections for players, in the order given, as the installed documentation. A section
# that is gone from the README fails the build rather than leave the documentation short.
file(READ ${README} readme)
set(readme "\n${readme}\n## ")
set(text "# pairfall\n")
foreach(title ${SECTIONS})
  string(FIND "${readme}" "\n## ${title}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${README} has no section \"## ${title}\"")
  endif()
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(SUBSTRING "${rest}" 1 -1 after_heading)
  string(FIND "${after_heading}" "\n## " length)
  math(EXPR length "${length} + 1")
  string(SUBSTRING "${rest}" 0 ${length} section)
  string(APPEND text "${section}")
endforeach()
# The README's notes to those who edit it, one line each, stay out.
string(REGEX REPLACE "<!--[^\n]*-->\n" "" text "${text}")
file(WRITE ${OUTPUT} "${text}")
