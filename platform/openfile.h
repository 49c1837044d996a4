// The open handles of this process as the file layer knows them, one
// record a handle, and the handles kept for a reopen.  Part of the file
// layer (platform/dosfile.h includes it).
//
// The record of a handle.  Every open of this layer that hands a handle
// out (open, open_plain, reopen_plain, open_input, create_new,
// create_with_content, fopen and the opens made through them) fills it:
// who opened it, by which name, for writing or not, and the file's
// identity where the open looked at the file (a plain open).  What the
// layer learns of the handle later joins it (the device it lies on, at a
// length or a sync, or from the file it lies with).  Every close of this
// layer forgets it (close, close_settled, close_later, close_removed, a
// kept handle's close): a handle number given again later is another
// file's.  (A binary stream of fopen is closed by fclose, past this layer:
// its record stays until its number is opened here again.)  One table
// under one lock holds them all, whatever thread calls the layer; filling
// and asking make no call into the system (but the one look of a process
// at its own id).  A handle a child made by fork
// has from its parent keeps the parent's record, whose process tells it
// from the child's own.
//
// Handles kept for a reopen.  A program that lets go of a file and opens
// it again at once (a database file read, then written for one save, then
// read again) keeps its handle meanwhile, and the reopen takes it again:
// no name looked up twice, no open and close.  A handle is kept only once
// nothing of it is left to write or to lose (its data synced, no lock
// held), and it is taken again only by an open of the file that its name
// reaches at that moment (the same file, not only the same name: a file
// put in its place since is opened anew), and only for reading or for the
// writing it was opened for.  At most two are kept: keeping a third closes
// the oldest.  A kept handle is its record marked kept.
#pragma once

#include <string>

#include "platform/dospath.h"

namespace plat {

// open_plain of path, but a kept handle of that file is taken when it
// serves (*writable: it can write, being opened for writing; *taken: it
// was kept, the file not opened anew).  The file's identity in *id.
int reopen_plain(const std::string& path, int flags, FileId* id, bool* writable, bool* taken);
// Keeps handle h of the file id (writable: opened for writing) in place of
// its close, when this process opened it by reopen_plain and its record
// tells the same file and access; closes it otherwise (close: 0, or -1
// with errno).
[[nodiscard]] int keep_handle(int h, const FileId& id, bool writable);
// Closes every kept handle (a failed close noted as close notes it).
void close_kept();
// Whether h is a kept handle.
bool kept_handle(int h);

// What the record of handle h tells, for the layers above that need it
// (the block files compare the identity and ask whether a handle was
// taken kept, rather than keeping copies).
// The identity of the file h is open on, as its open found it ({} when
// its open did not look, or h is no handle of this layer).
FileId handle_identity(int h);
// Whether h was opened for writing.
bool handle_writable(int h);
// Whether the open that gave h took it kept (reopen_plain's *taken): the
// file was not opened anew since the close that kept it.
bool handle_retaken(int h);

}  // namespace plat
