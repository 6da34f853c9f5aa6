/*
 * Includes the session header and returns zero without calling into it.
 */
#include "session/session.h"
int main() { return 0; }
