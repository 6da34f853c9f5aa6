// The fixture's lowest folder.
#pragma once
inline int Pc() { return 1; }
