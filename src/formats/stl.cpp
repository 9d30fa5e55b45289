#include "formats/stl.h"

// Placeholder until the STL writer and reader land.
