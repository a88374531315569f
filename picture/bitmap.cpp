// Placeholder, filled in by its owner.
#include "picture/bitmap.h"
