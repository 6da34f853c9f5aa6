// An include of a folder with no library.
#pragma once
#include "pc/detail/hidden.h"
