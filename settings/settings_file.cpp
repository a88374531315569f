// Placeholder, filled in by its owner.
#include "settings/settings_file.h"
