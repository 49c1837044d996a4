// The print-out program QELD: start-up, the run log and the end of a run.
//
// A site batch file starts QELD after the cataloguing program has written
// the hand-off files QELD.PAR and the marked list.  QELD takes its
// parameters from its defaults, from QELD.PAR and from an optional
// settings file ("=" + name on the command line), opens the database
// read-only, reads the compiled format, prints the selected documents into
// one print file (<database>.PRN or .TEX), appends a record of the run to
// QELD.LOG and rewrites QELD.PAR.  Exit codes: 0 a complete run, 1 a
// start-up failure or a fatal error of QELD (a write of the run that did
// not land among them: a run that lost one never ends with 0), 5 a fatal
// error of the storage engine.
#pragma once

#include <cstdio>
#include <string>

#include "platform/checkedfile.h"

// The run log QELD.LOG, open for appending from start-up to the end; each
// line goes to the file whole or not at all.
extern plat::CheckedFile DMlog;
// Appends a line (CR LF) to the run log.  A line the disk does not take is
// the write error 16 (BLADFA).
void DMlogLinia(const std::string& text);
