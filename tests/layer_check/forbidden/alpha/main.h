// What beta wrongly includes.
#pragma once
