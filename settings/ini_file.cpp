// Placeholder, filled in by its owner.
#include "settings/ini_file.h"
