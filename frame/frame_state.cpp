// Placeholder, filled in by its owner.
#include "frame/frame_state.h"
