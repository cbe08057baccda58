// Built by the level tests with VOR_TEST_HEADER naming one header of a
// layer: as code of the layer below, where the header must be refused, and
// as code of its own layer, where it must build.
#include VOR_TEST_HEADER

int levelCheckBuilt() { return 0; }
