// The board includes the session over it.
#pragma once
#include "session/session.h"
