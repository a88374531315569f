// Placeholder, filled in by its owner.
#include "picture/bmp_file.h"
