// The sample database of the tests: a structure of fields and subfields,
// two masks, four indexes besides the hierarchy index (one of them built
// from a field's subfields), sort key sets, stored questions, a macro with
// its text, loans standards of version 2 and a duplicate index record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbsample {

using Bytes = std::vector<uint8_t>;

// Creates the database (the three files) in the current directory and
// writes its whole description; the slot is closed again.  0 or the step
// that failed.
int make(const std::string& name, int32_t blockLen = 502);

// Fills the global description areas with the sample's structure, mask 0,
// index table and OrgRecord (as make writes them).
void fillCore();
// Mask 1 of the sample in OPInaz.
void fillMask1();

// The index symbols and key lengths of entries 1-4.
struct IndexDef {
  const char* name;
  const char* symbol;
  int16_t keyLen;
  uint8_t flags;
  uint8_t order;
};
extern const IndexDef kIndexes[4];
constexpr int kElements = 9;

// A record of the slot's .org as stored.
Bytes orgRecord(int slot, int32_t rec);
// Rewrites a record of the .org of a closed database (opened for writing
// for the change).
void rewriteOrgRecord(const std::string& name, int32_t rec, const Bytes& data);

// Little-endian fields of raw records.
int32_t le32(const Bytes& b, size_t off);
int16_t le16(const Bytes& b, size_t off);
void setLe16(Bytes& b, size_t off, int16_t v);

}  // namespace dbsample
