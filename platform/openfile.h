// The open handles of this process, as the file layer knows them, and the
// handles kept for a reopen.  Part of the file layer (platform/dosfile.h
// includes it; its closes forget what is known of a handle here).
//
// A program that lets go of a file and opens it again at once (a database
// file read, then written for one save, then read again) keeps its handle
// meanwhile, and the reopen takes it again: no name looked up twice, no
// open and close.  A handle is kept only once nothing of it is left to
// write or to lose (its data synced, no lock held), and it is taken again
// only by an open of the file that its name reaches at that moment (the
// same file, not only the same name: a file put in its place since is
// opened anew), and only for reading or for the writing it was opened
// for.  At most two are kept: keeping a third closes the oldest.
#pragma once

#include <string>

#include "platform/dospath.h"

namespace plat {

// open_plain of path, but a kept handle of that file is taken when it
// serves (*writable: it can write, being opened for writing; *taken: it
// was kept, the file not opened anew).  The file's identity in *id.
int reopen_plain(const std::string& path, int flags, FileId* id, bool* writable, bool* taken);
// Keeps handle h of the file id (writable: opened for writing) in place of
// its close, when this process opened it by reopen_plain; closes it
// otherwise (close: 0, or -1 with errno).
[[nodiscard]] int keep_handle(int h, const FileId& id, bool writable);
// Closes every kept handle (a failed close noted as close notes it).
void close_kept();
// Whether h is a kept handle.
bool kept_handle(int h);

}  // namespace plat
