// The plug-in's code is built in levels model <- render <- plugin <- editor,
// over the stand-in host: the render draws, the plugin level runs the
// effect's life around it (the host's entry, the start-ups, length
// adaptation, reference checks, archive loading), and the editor's panels and
// session state lie below its loop and commands. A level uses the ones below
// it, never one above. Every header of a level defines VOR_HEADER_LEVEL as
// its level's name below and includes this file; each folder is built with
// VOR_LEVEL naming its own level, so an include from a lower level stops the
// build here. Code built outside the libraries (tests, tools) sees every
// level.
// No include guard: the check runs for every header that includes it.
#ifndef VOR_LEVEL_NAMES
#define VOR_LEVEL_NAMES
#define VOR_LEVEL_HOST 0
#define VOR_LEVEL_MODEL 1
#define VOR_LEVEL_RENDER 2
#define VOR_LEVEL_PLUGIN 3
#define VOR_LEVEL_PANELS 4
#define VOR_LEVEL_EDITOR 5
#endif
#if defined(VOR_LEVEL) && defined(VOR_HEADER_LEVEL) && VOR_LEVEL < VOR_HEADER_LEVEL
#error "a header of a higher level is included from a lower one (model <- render <- plugin <- panels <- editor)"
#endif
#undef VOR_HEADER_LEVEL
