# cmake -DSCRIPT=<copy_missing.cmake> -DWORK=<scratch dir> -P play_dir_test.cmake
# Filling the play directory adds what is missing and keeps what the players changed there.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/data/prim.pic "built pictures")
file(WRITE ${WORK}/data/level.dat "built levels")
file(WRITE ${WORK}/play/level.dat "levels edited in the editor")
file(WRITE ${WORK}/play/ratings.dat "the players' ratings")

foreach(round 1 2)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDATA_DIR=${WORK}/data -DPLAY_DIR=${WORK}/play
                          -DFILES=prim.pic,level.dat,fone.dat -P ${SCRIPT}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "filling the play directory failed: ${status}")
  endif()
  file(WRITE ${WORK}/data/prim.pic "pictures built again")
endforeach()

foreach(check "prim.pic=built pictures" "level.dat=levels edited in the editor"
              "ratings.dat=the players' ratings")
  string(REPLACE "=" ";" check "${check}")
  list(GET check 0 name)
  list(GET check 1 expected)
  file(READ ${WORK}/play/${name} actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "play/${name} holds \"${actual}\", expected \"${expected}\"")
  endif()
endforeach()
if(EXISTS ${WORK}/play/fone.dat)
  message(FATAL_ERROR "a file that was never built appeared in the play directory")
endif()
