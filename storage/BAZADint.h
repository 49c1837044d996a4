// What the parts of BAZAD share besides BAZAD.h: the state of the save
// group, which the change log reads to hold a save's lines until it is on
// the disk, and the log lines the opens and the group's end write.
//   BAZAD.cpp     slots and their files: opening, reopening around writes,
//                 the save groups, closing; creating; the loans file
//   BAZADsem.cpp  lock files, and the waits for another program's write
//   BAZADopi.cpp  reading the description into the global areas
//   BAZADlog.cpp  the session and change logs
#pragma once

#include <string>

#include "document/BUFOR.h"

namespace bazad {

// The record buffer, where the names of the database's files are built
// (at kNameOrg, kNameBaz, kNameInd).
inline char* nameBuffer() { return reinterpret_cast<char*>(BUFOR); }

// Saves grouped into one commit (access c): the write opens stay open.
extern bool g_group;
// A save is under way (between the start and the end of a SaveGroup).
extern bool g_saving;
// The change-log lines written while a group is open, written once its
// document file has committed.
extern std::string g_groupLog;

// Writes change-log lines of saves that are on the disk: a log that does
// not take them is said as what it is (the save done), never as a save
// that failed.  0 or -1.
int logSaved(const std::string& lines);
// Writes the session-log line of a journal set aside beside the file at
// path (the log is opened for the line when it is closed).
void logJournalAside(const char* path, const std::string& kept);

}  // namespace bazad
