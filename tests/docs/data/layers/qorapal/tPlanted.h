// A platform header that reaches up into the chassis layer: the layer
// check must name it.
#include "qorapal/tBelow.h"
#include "source/tChassisPart.h"
