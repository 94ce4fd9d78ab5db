#pragma once
// Four-wide vector code (picked when run, on processors that have it) leaves the upper halves of
// the vector registers in use, and the compiler does not clear them on every way out of it (not
// at all without optimisation). Until something does, every two-wide instruction of the thread
// runs several times slower on some processors: the rest of the program, not only the loop.

// Clears them; called where four-wide code has ended, before two-wide code runs. Does nothing on
// processors without four-wide vectors.
void LeaveWideVectors();
