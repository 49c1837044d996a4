// Test databases: the builder of the text form (programs/qel/demo/textdb.h,
// shared with the demo catalogue) and what only the tests use of them.
//
// qelfix::build(name, text) creates the database `name` (.baz, .ind, .org)
// in the current directory; the text form is described in textdb.h.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "programs/qel/demo/textdb.h"

namespace qelfix {

using textdb::Occurrence;
using textdb::Document;
using textdb::build;
using textdb::built;
using textdb::buffers;
using textdb::load;
using textdb::parseDocument;
using textdb::mz;

// Opens the database into slot 0 with its description read: access 'r',
// 'w' or 'c' (search with modification), journal 0 none, 1 V, 2 X.  0 or -1.
int open(const std::string& name, char access = 'w', int journal = 0);
// Closes slot 0.
void close();

// Every key of every index of slot 0's .ind (the hierarchy index
// included), sorted: symbol, key bytes, reference.
using Key = std::tuple<std::string, std::string, int32_t>;
std::vector<Key> dumpIndexes(int slot = 0);

// Copies the documents and description of the closed database `name` to
// `scratch` with an index file holding the same index definitions and no
// keys, and leaves `scratch` open in slot 0 (access 'w').  false on failure.
bool keylessCopy(const std::string& name, const std::string& scratch);

// The keys rebuilt from the documents of the closed database `name`: its
// documents are copied to a scratch database `scratch` with an empty index
// file of the same definitions, and every document's keys and hierarchy key
// are added there; the result is that index file's dump.  The database
// `name` is left closed.
std::vector<Key> rebuiltKeys(const std::string& name, const std::string& scratch);

// The index audit of a write sweep's row: "" when the closed database
// `name` opens and its index file holds exactly the keys rebuilt from its
// documents (in the scratch database `scratch`), else what is wrong.
std::string keysAgainstDocuments(const std::string& name, const std::string& scratch = "audit");

// Damages index `symbol` of the closed index file `file` (a tree of two
// levels or more) so that a walk through it comes round: forward, the right
// child of the root's first entry becomes that entry's left child (a walk
// stepping forward from the entry meets the first entries again); else the
// left child of the root's last entry becomes its right child (a walk
// stepping back from the entry meets the last entries again).  "" when
// done, else what went wrong.
std::string loopIndex(const std::string& file, const std::string& symbol, bool forward);

}  // namespace qelfix
