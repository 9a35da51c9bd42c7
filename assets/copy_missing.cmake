# cmake -DDATA_DIR=... -DPLAY_DIR=... -DFILES=a,b -P copy_missing.cmake
# Copies each file of DATA_DIR to PLAY_DIR unless PLAY_DIR has it already: what the players changed
# there stays.
file(MAKE_DIRECTORY ${PLAY_DIR})
string(REPLACE "," ";" names "${FILES}")
foreach(name ${names})
  if(EXISTS ${PLAY_DIR}/${name})
    continue()
  endif()
  if(EXISTS ${DATA_DIR}/${name})
    file(COPY_FILE ${DATA_DIR}/${name} ${PLAY_DIR}/${name})
  else()
    message(WARNING "${name} has not been built; the play directory lacks it")
  endif()
endforeach()
