// The steps the parts of the file layer share among themselves (not for
// callers: they include platform/dosfile.h).  Each is defined in the part
// named above it, next to the state it reads; none holds state of its own
// here.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/dosfile.h"

namespace plat {

// platform/dosfile.cpp.
// Asks the fault injector; true (errno set) when the call is to fail.
bool inject(FileOp op, int h, uint32_t n, uint32_t* short_write = nullptr);
// Never hand out 0..2, even if something closed them after start.
int lift(int fd);
// open(2) of a resolved name, tried again when a signal interrupts it,
// never waiting (plain: the caller refuses anything but a plain file).
int openResolved(const std::string& p, int flags, int mode, bool plain);
// openResolved of a DOS path, the injector asked first.
int openLoop(const std::string& path, int flags, int mode, bool plain = false);

// platform/input.cpp.
// The open of open_plain once the name is resolved (p), and the file's
// identity.
int openPlainResolved(const std::string& p, int flags, FileId* id);
// read(2), tried again when a signal interrupts it; with stoppable, a stop
// asked is taken first.
int32_t readLoop(int h, void* buf, uint32_t n, bool stoppable);

// platform/openfile.cpp: the record of each open handle.
// This process's id, without a call into the system after the first look.
pid_t selfPid();
// Handle h is open on path (resolved) by this process with the O_ flags
// given: its record made anew.
void noteOpened(int h, const std::string& path, int flags);
// The identity of the file handle h is open on, as its open found it.
void noteIdentity(int h, const FileId& id);
// The handle is closed (or handed over to be): its record is forgotten, its
// number says nothing more of a file.
void forgetOpened(int h);
// The device handle h lies on, -1 while not known.
int64_t knownDevice(int h);
// Handle h lies on device dev (-1: not known).
void noteDevice(int h, int64_t dev);

}  // namespace plat
