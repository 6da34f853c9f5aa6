// What the host wrongly includes.
#pragma once
