// Malformed UTF-8 in the values of every reader of DAQ's import that reads
// UTF-8 (USMARC in UTF-8, and XML): each sequence that is not well-formed
// (overlong forms, surrogates, code points past U+10FFFF, the old five-
// and six-byte forms, a sequence cut short, a lone continuation byte, FE
// and FF) is stored byte by byte as bytes not read ("~N" and the byte),
// none taken for another character nor left out, and said the same way by
// both: the record with its bytes (1481) in the import's report, the count
// of such records at the end of the file on the screen and in qel.log.
// The UTF-8 export writes each such byte as one counted U+FFFD.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "tests/exchange/storedforms.h"
#include "tests/programs/daq/readers.h"
#include "tests/programs/qel/isorecord.h"

namespace malformed_e2e_test {

namespace {

using daqread::importKeys;
using qeltest::RunResult;
using qeltest::typed;

const char* const kCatalogue =
    "field 245\nsub a\n"
    "field TYT\nsub ti\n"
    "doc\n245 $a Zasiew\n";

class MalformedUtf8 : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kCatalogue); }
};

// The malformed rows of the stored-forms table: the bytes as they arrive,
// the stored form, the bytes as said.
struct Row {
  std::string what, bytes, stored, said;
};
std::vector<Row> rows() {
  std::vector<Row> out;
  for (const storedforms::Text& t : storedforms::texts())
    if (!t.said.empty()) out.push_back({t.what, t.arrivals[0].bytes, t.stored, t.said});
  return out;
}

struct Reader {
  const char* name;
  char kind;
  std::string before;  // the kind's answers before the file
  std::string after;   // the answers after it
  std::string field;   // the stored line's field and subfield
  // The input of the rows given, one record each.
  std::string (*file)(const std::vector<Row>&);
};

std::string usmarc(const std::vector<Row>& rs) {
  std::string f;
  for (const Row& r : rs) f += isotest::record({{"245", "  \x1F" "a" + r.bytes}}, "am", 'a', "   ");
  return f;
}

std::string xml(const std::vector<Row>& rs) {
  std::string f = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<katalog>\n";
  for (const Row& r : rs) f += "<rec><ti>" + r.bytes + "</ti></rec>\n";
  return f + "</katalog>\n";
}

std::string isoBytes(const std::vector<Row>& rs) {
  std::string f;
  for (const Row& r : rs) f += isotest::record({{"245", "  \x1F" "a" + r.bytes}}, "am", ' ', "   ");
  return f;
}

// The readers that take a file's bytes as the database's, decoding no
// coding (ISO 2709, kind 4; USMARC, kind 6): no byte of a malformed UTF-8
// sequence is malformed there, and each is stored as it came, never taken
// for another character; but the edit form's own marks (252, 253, 255),
// which cannot stand as themselves, are each a byte not read ("~N?"),
// said with the record (1481) as every reader says one.
TEST_F(MalformedUtf8, ReadersOfBytesKeepEveryByteAndSayTheFormsOwnMarks) {
  const std::vector<Row> rs = rows();
  struct Reader {
    const char* name;
    char kind;
  };
  for (const Reader& reader : {Reader{"ISO 2709", 'I'}, Reader{"USMARC", 'U'}}) {
    SCOPED_TRACE(reader.name);
    remake(kCatalogue, isoBytes(rs));
    const RunResult run = box_.run("DAQ", {"bazospis"}, importKeys("P R", reader.kind, "", "in.dat", "\\ESC "));
    EXPECT_EQ(run.exit_code, 0) << run.screen_text();
    const std::vector<std::string> docs = added();
    ASSERT_EQ(docs.size(), 2 * rs.size()) << run.screen_text();
    const std::string log = box_.read("qel.log");
    int said = 0;
    for (size_t k = 0; k < rs.size(); ++k) {
      SCOPED_TRACE(rs[k].what);
      std::string stored, bytes;
      for (const char ch : rs[k].bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0xFC || b == 0xFD || b == 0xFF) {
          stored += "~N?";
          char hex[8];
          std::snprintf(hex, sizeof hex, " %02X", b);
          if (bytes.find(hex) == std::string::npos) bytes += hex;
        } else {
          stored += ch;
        }
      }
      EXPECT_EQ(docs[2 * k], "245/a=" + stored);
      const std::string line = qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord nr ") +
                               std::to_string(k + 1) + ", bajty";
      if (bytes.empty()) {
        EXPECT_EQ(log.find(line), std::string::npos) << log;
      } else {
        ++said;
        EXPECT_NE(log.find(line + bytes), std::string::npos) << log;
      }
    }
    EXPECT_GT(said, 0);
    EXPECT_NE(log.find(qelfix::mz("Rekordów z bajtami bez znaku w kodowaniu: ") + std::to_string(said)),
              std::string::npos)
        << log;
  }
}

// One file per reader with one record per malformed row: every record
// stored with its bytes not read as "~N" and the byte, each record said
// with its number and bytes, the count of them at the end.
TEST_F(MalformedUtf8, EveryReaderStoresTheBytesNotReadAndSaysThem) {
  const std::vector<Row> rs = rows();
  ASSERT_GE(rs.size(), storedforms::malformed().size());
  const std::vector<Reader> readers = {
      {"USMARC in UTF-8", 'Z', "U N ", "", "245/a=", usmarc},
      {"XML", 'X', "", typed("rec") + "\\ENTE ", "TYT/ti=", xml},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    remake(kCatalogue, r.file(rs));
    const RunResult run = box_.run("DAQ", {"bazospis"}, importKeys("P R", r.kind, r.before, "in.dat", r.after + "\\ESC "));
    EXPECT_EQ(run.exit_code, 0) << run.screen_text();
    const std::vector<std::string> docs = added();
    ASSERT_EQ(docs.size(), 2 * rs.size());
    for (size_t k = 0; k < rs.size(); ++k) {
      EXPECT_EQ(docs[2 * k], r.field + rs[k].stored) << rs[k].what;
      EXPECT_EQ(docs[2 * k + 1], "--");
    }
    const std::string log = box_.read("qel.log");
    for (size_t k = 0; k < rs.size(); ++k)
      EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord nr ") +
                         std::to_string(k + 1) + ", bajty" + rs[k].said),
                std::string::npos)
          << rs[k].what << "\n" << log;
    EXPECT_NE(log.find(qelfix::mz("Rekordów z bajtami bez znaku w kodowaniu: ") + std::to_string(rs.size())),
              std::string::npos)
        << log;
    // Nothing else said of them: no control character among them.
    EXPECT_EQ(log.find(qelfix::mz("Znaki sterujące")), std::string::npos) << log;
  }
}

}  // namespace

}  // namespace malformed_e2e_test
