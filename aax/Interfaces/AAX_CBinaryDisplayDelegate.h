#pragma once
// The framework's adapter includes this header by name. This library offers
// no binary display: its parameters use AAX_CNumberDisplayDelegate.

#include "AAX_IDisplayDelegate.h"
