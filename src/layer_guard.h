// The plug-in's code is layered model <- render <- plugin <- editor, over the
// stand-in host: the render draws, the plugin layer runs the effect's life
// around it (the host's entry, the start-ups, length adaptation, reference
// checks, archive loading), and the editor's panels and session state lie
// below its loop and commands. A layer uses the ones below it, never one
// above. Every header of a layer defines VOR_HEADER_LAYER as its layer's name
// below and includes this file; each folder is built with VOR_LAYER naming
// its own layer, so an include from a lower layer stops the build here. Code
// built outside the libraries (tests, tools) sees every layer.
// No include guard: the check runs for every header that includes it.
#ifndef VOR_LAYER_NAMES
#define VOR_LAYER_NAMES
#define VOR_LAYER_HOST 0
#define VOR_LAYER_MODEL 1
#define VOR_LAYER_RENDER 2
#define VOR_LAYER_PLUGIN 3
#define VOR_LAYER_PANELS 4
#define VOR_LAYER_EDITOR 5
#endif
#if defined(VOR_LAYER) && defined(VOR_HEADER_LAYER) && VOR_LAYER < VOR_HEADER_LAYER
#error "a header of a higher layer is included from a lower one (model <- render <- plugin <- panels <- editor)"
#endif
#undef VOR_HEADER_LAYER
