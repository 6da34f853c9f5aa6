// The board includes the host beside it, which it does not link.
#pragma once
#include "host/host.h"
