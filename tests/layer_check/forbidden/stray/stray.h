// A file in a folder that no library or program holds.
#pragma once
