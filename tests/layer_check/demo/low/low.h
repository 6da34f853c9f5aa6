// The include-direction check's fixture: an include of demo/high, upwards when high is listed
// above low.
#pragma once

#include "demo/high/high.h"
