#include "formats/dxf.h"

// Placeholder until the DXF writer lands.
