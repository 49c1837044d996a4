// JOX, the loans desk program: a library's loans desk on a pair of
// catalogue databases, books and readers, with the loans file beside the
// books database.
//
// The command line is "JOX bazospis [options]": the database-list file and
// an extra option group.  So far the program starts and ends:
//   - without arguments it shows the title screen and its correct call,
//     exit code 0;
//   - with one argument "?" (or "/?", "-?", or any that begins with "?")
//     it ends at once, showing nothing, exit code 0;
//   - it opens its help file "joxv.hlp" (the current directory, the
//     program's directory, the root of the drive): when none opens, the
//     message and exit code 2;
//   - it allocates its work buffers and ends in order, exit code 0.
// A fatal stop and a nearly full disk end it with 5 (loans/lib/JOXBLA.h);
// a stop from outside (a hang-up, SIGTERM, the end of the keys) ends it at
// its next key read with its files closed (storage/BLADY.h: STOPinst).
//
// Modules: JOX.cpp the start and the end.  The desk, browsing and
// statistics follow.
#pragma once

// Exit codes.
constexpr int kJoxOk = 0;
constexpr int kJoxNoHelp = 2;

// The whole run of JOX (its main): the usage text without a list, the
// start, then the database pairs one after another; the exit code.
int JOXmain(int argc, char** argv);
