// Placeholder, filled in by its owner.
#include "frame/whole_number.h"
