#pragma once
// The framework's adapter includes this header by name. This library offers
// no binary taper: its parameters use AAX_CLinearTaperDelegate.

#include "AAX_ITaperDelegate.h"
