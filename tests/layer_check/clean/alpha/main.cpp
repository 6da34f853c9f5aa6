/*
 * Returns zero when Host() and Board() add up to 2.
 */
#include "session/session.h"
int main() { return Host() + Board() - 2; }
