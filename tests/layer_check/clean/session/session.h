// The session, over the host and the board.
#pragma once
#include "board/board.h"
#include "host/host.h"
#include <sys/stat.h>
