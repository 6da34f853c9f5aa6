// One program includes another.
#pragma once
#include "alpha/main.h"
