// The host includes a program.
#pragma once
#include "alpha/alpha.h"
