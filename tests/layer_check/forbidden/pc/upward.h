// An include upwards: the PC does not link the host.
#pragma once
#include "host/host.h"
