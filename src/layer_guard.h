// The plug-in's code is layered model <- render <- editor, over the stand-in
// host, and the editor's panels and session state lie below its loop and
// commands: a layer uses the ones below it, never one above. Every header of
// a layer defines VOR_HEADER_LAYER (1 model, 2 render, 3 the editor's panels
// and session state, 4 the editor's loop and commands) and includes this
// file; each folder is built with VOR_LAYER set to its own layer (0 the
// stand-in host), so an include from a lower layer stops the build here.
// Code built outside the libraries (tests, tools) sees every layer.
// No include guard: the check runs for every header that includes it.
#if defined(VOR_LAYER) && defined(VOR_HEADER_LAYER) && VOR_LAYER < VOR_HEADER_LAYER
#error "a header of a higher layer is included from a lower one (model <- render <- panels <- editor)"
#endif
#undef VOR_HEADER_LAYER
