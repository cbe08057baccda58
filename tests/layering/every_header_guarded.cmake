# Every header of a layer's folder names that layer and includes the guard,
# so that an include from a lower layer fails for every header and not only
# for those someone remembered. Run as cmake -DSOURCE_DIR=... -P this file.
set(folders model:VOR_LAYER_MODEL render:VOR_LAYER_RENDER render/path:VOR_LAYER_RENDER plugin:VOR_LAYER_PLUGIN
  editor/panels:VOR_LAYER_PANELS editor/session:VOR_LAYER_PANELS editor:VOR_LAYER_EDITOR)
set(faults "")
foreach(entry ${folders})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 folder)
  list(GET parts 1 layer)
  file(GLOB headers ${SOURCE_DIR}/src/${folder}/*.h)
  foreach(header ${headers})
    file(READ ${header} text)
    string(FIND "${text}" "#define VOR_HEADER_LAYER ${layer}\n#include \"layer_guard.h\"" at)
    if(at EQUAL -1)
      list(APPEND faults "${header}: no guard of layer ${layer}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "headers without their layer's guard:\n${report}")
endif()
