# Every header of a level's folder names that level and includes the guard,
# so that an include from a lower level fails for every header and not only
# for those someone remembered. Run as cmake -DSOURCE_DIR=... -P this file.
set(folders model:VOR_LEVEL_MODEL render:VOR_LEVEL_RENDER render/path:VOR_LEVEL_RENDER plugin:VOR_LEVEL_PLUGIN
  editor/panels:VOR_LEVEL_PANELS editor/session:VOR_LEVEL_PANELS editor:VOR_LEVEL_EDITOR)
set(faults "")
foreach(entry ${folders})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 folder)
  list(GET parts 1 layer)
  file(GLOB headers ${SOURCE_DIR}/src/${folder}/*.h)
  foreach(header ${headers})
    file(READ ${header} text)
    string(FIND "${text}" "#define VOR_HEADER_LEVEL ${layer}\n#include \"level_guard.h\"" at)
    if(at EQUAL -1)
      list(APPEND faults "${header}: no guard of level ${layer}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "headers without their level's guard:\n${report}")
endif()
