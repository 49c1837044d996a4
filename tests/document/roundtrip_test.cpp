// Laying documents out in edit form and packing them back gives the same
// documents: a fixture database and generated documents with Polish
// letters, texts that wrap, words longer than a line, separators and empty
// subfields.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace roundtrip_test {

using doctest::DocTest;

namespace {

const char* kCatalogue =
    "index AU autor 40 flags 02\n"
    "field 100\n"
    "sub a index AU\n"
    "sub d\n"
    "field 245\n"
    "sub a\n"
    "sub b\n"
    "sub c\n"
    "field 650\n"
    "sub a\n"
    "sub x\n"
    "field 500\n"
    "sub a\n"
    "doc\n"
    "100 $a Mickiewicz, Adam $d 1798-1855\n"
    "245 $a Pan Tadeusz $b czyli ostatni zajazd na Litwie: historia szlachecka z roku 1811 i 1812 we dwunastu "
    "księgach wierszem $c Adam Mickiewicz\n"
    "650 $a Poezja polska $x 19 w.\n"
    "doc\n"
    "245 $a Żółć gęślą jaźń: zażółć gęślą jaźń, ŻÓŁĆ GĘŚLĄ JAŹŃ $b Ąę ||śćń\\xBA ółw\n"
    "500 $a Bibliografia: "
    "KonstantynopolitańczykowianeczkakonstantynopolitańczykowianeczkakonstantynopolitańczykowianeczkaX.\n"
    "doc\n"
    "100 $a Orzeszkowa, Eliza $d\n"
    "245 $a Nad Niemnem\n";

// The document as element texts, with the offsets of the stored form.
struct Snapshot {
  std::vector<ElementEntry> entries;
  std::vector<std::string> texts;  // per entry; a field's is empty
  DocumentHeader h;
};

bool isSub(int e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

std::string textAt(int off) {
  int end = off;
  while (end < BUFmy1 && BUFOR1[end] != kTextEnd) ++end;
  return std::string(reinterpret_cast<const char*>(BUFOR1) + off, end - off);
}

Snapshot take() {
  Snapshot s;
  s.h = OPIdok1.h;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    s.entries.push_back(OPIdok1.e[i]);
    s.texts.push_back(isSub(OPIdok1.e[i].element) ? textAt(OPIdok1.e[i].position) : "");
  }
  return s;
}

// What packing keeps: subfields with a text, occurrences with a subfield,
// the texts one after another from offset 0.
Snapshot kept(const Snapshot& s) {
  Snapshot k;
  k.h = s.h;
  int off = 0;
  for (size_t i = 0; i < s.entries.size();) {
    ElementEntry field = s.entries[i];
    field.position = static_cast<uint16_t>(off);
    std::vector<ElementEntry> subs;
    std::vector<std::string> texts;
    for (++i; i < s.entries.size() && isSub(s.entries[i].element); ++i) {
      if (s.texts[i].empty()) continue;
      subs.push_back({s.entries[i].element, static_cast<uint16_t>(off)});
      texts.push_back(s.texts[i]);
      off += static_cast<int>(s.texts[i].size()) + 1;
    }
    if (subs.empty()) continue;
    k.entries.push_back(field);
    k.texts.push_back("");
    for (size_t j = 0; j < subs.size(); ++j) {
      k.entries.push_back(subs[j]);
      k.texts.push_back(texts[j]);
    }
  }
  k.h.count = static_cast<int16_t>(k.entries.size());
  return k;
}

// The stored texts as one run of bytes, as the record holds them.
std::string textBytes(const Snapshot& s) {
  std::string b;
  for (size_t i = 0; i < s.entries.size(); ++i)
    if (isSub(s.entries[i].element)) b += s.texts[i] + "\xFD";
  return b;
}

bool hasEmpty(const Snapshot& s) {
  for (size_t i = 0; i < s.entries.size(); ++i)
    if (isSub(s.entries[i].element) && s.texts[i].empty()) return true;
  return false;
}

// Lays the document of the record buffer out in edit form and packs it;
// checks the result against what packing keeps of the original.
// exported: the export's layout and packing (BUFDPRexp, BUFCPRexp).
void roundTrip(const std::string& what, bool exported = false) {
  const Snapshot before = take();
  const Snapshot want = kept(before);
  const std::string original(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  ASSERT_EQ(exported ? BUFDPRexp() : BUFDPR(1), 0) << what;
  ASSERT_EQ(doctest::lastMessage(), 0) << what;
  // Column 79 is never written by the layout at line width 80.
  for (int l = 0; l < BUFmy / 80; ++l) ASSERT_EQ(BUFOR[l * 80 + 79], ' ') << what << " line " << l;
  const int packed = exported ? BUFCPRexp() : BUFCPR();
  if (want.entries.empty()) {
    EXPECT_EQ(packed, -1) << what;
    return;
  }
  ASSERT_EQ(packed, 0) << what;
  const std::string bytes = textBytes(want);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(BUFOR1), bytes.size()), bytes) << what;
  EXPECT_EQ(BUFmy1, static_cast<int>(bytes.size()) / 80 * 80 + 80) << what;
  ASSERT_EQ(OPIdok1.h.count, want.h.count) << what;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    EXPECT_EQ(OPIdok1.e[i].element, want.entries[i].element) << what << " entry " << i;
    EXPECT_EQ(OPIdok1.e[i].position, want.entries[i].position) << what << " entry " << i;
  }
  EXPECT_EQ(std::memcmp(&OPIdok1.h.entryDate, &before.h.entryDate, 12), 0) << what;
  EXPECT_EQ(OPIdok1.h.superior, before.h.superior) << what;
  EXPECT_EQ(OPIdok1.h.subordinates, before.h.subordinates) << what;
  if (!hasEmpty(before)) {
    // Nothing to clean: the very bytes and entries of the stored document.
    EXPECT_EQ(original.substr(0, bytes.size()), bytes) << what;
    for (int i = 0; i < OPIdok1.h.count; ++i)
      EXPECT_EQ(OPIdok1.e[i].position, before.entries[i].position) << what << " entry " << i;
  }
}

class RoundTrip : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    ASSERT_EQ(qelfix::build("kat", kCatalogue), "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    wsknaz = 0;
  }
  void TearDown() override {
    qelfix::close();
    DocTest::TearDown();
  }
};

TEST_F(RoundTrip, EveryDocumentOfTheDatabase) {
  const std::vector<int32_t>& n = qelfix::built();
  ASSERT_EQ(n.size(), 3u);
  for (int32_t d : n) {
    ASSERT_EQ(CZYTbaz(0, d), 0) << d;
    roundTrip("document " + std::to_string(d));
  }
}

TEST_F(RoundTrip, TheWrappedEditFormOfALongText) {
  ASSERT_EQ(CZYTbaz(0, qelfix::built()[1]), 0);
  ASSERT_EQ(BUFDPR(1), 0);
  // The 99-letter word of field 500 is cut with the soft break.
  bool soft = false;
  for (int p = 0; p + 4 <= BUFmy; ++p)
    if (std::memcmp(BUFOR + p, "~{} ", 4) == 0) soft = true;
  EXPECT_TRUE(soft);
}

const char* const kWords[] = {
    "ala",  "ma",     "kota",   "żółw",   "gęś",   "źdźbło", "Łódź",   "ŚWIĘTO", "jaźń",  "1811",
    "r.",   "s.",     "t.",     "wyd.",   "Kraków:", "PWN,",  "zażółć", "Ćma",    "ósmy",  "nić",
    "(red.)", "[i", "in.]", "Nowak-Jeziorański", "ĄĘ", "ż", "o",      "Wrocław", "pióro", "zeszyt"};

std::string randomText(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 19);
  const int k = kind(rng);
  if (k == 0) return "";  // an empty subfield
  std::uniform_int_distribution<int> count(1, k < 4 ? 60 : 8);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kWords / sizeof kWords[0]) - 1);
  std::uniform_int_distribution<int> odd(0, 29);
  const int n = count(rng);
  std::string t;
  for (int w = 0; w < n; ++w) {
    std::string word = qelfix::mz(kWords[pick(rng)]);
    const int o = odd(rng);
    if (o == 0) {  // a word longer than a line
      std::uniform_int_distribution<int> len(76, 200);
      word.clear();
      const int l = len(rng);
      for (int c = 0; c < l; ++c) word += static_cast<char>(c % 7 == 3 ? 0xA7 : 'a' + c % 26);
    }
    if (o == 1 && w > 0) word = "||" + word;
    if (o == 2 && w + 1 < n) word += "\xBA";
    if (w > 0) t += ' ';
    t += word;
  }
  return t;
}

// A document of 1 to 12 occurrences of fields 100, 245, 650 and 500, each
// with 1 to 4 of its subfields holding random texts.
qelfix::Document randomDocument(std::mt19937& rng) {
  const char* const fields[] = {"100", "245", "650", "500"};
  const std::vector<std::vector<std::string>> subs = {{"a", "d"}, {"a", "b", "c"}, {"a", "x"}, {"a"}};
  std::uniform_int_distribution<int> nf(1, 12), which(0, 3), ns(1, 4);
  qelfix::Document doc;
  const int fcount = nf(rng);
  for (int f = 0; f < fcount; ++f) {
    const int w = which(rng);
    qelfix::Occurrence o;
    o.field = fields[w];
    const int scount = ns(rng);
    for (int s = 0; s < scount; ++s) {
      std::uniform_int_distribution<int> sp(0, static_cast<int>(subs[w].size()) - 1);
      o.subs.emplace_back(subs[w][sp(rng)], randomText(rng));
    }
    doc.fields.push_back(o);
  }
  return doc;
}

TEST_F(RoundTrip, GeneratedDocuments) {
  std::mt19937 rng(20261213);
  for (int d = 0; d < 400; ++d) {
    qelfix::Document doc = randomDocument(rng);
    doc.superior = d % 5 == 0 ? -d : d;
    ASSERT_TRUE(qelfix::load(doc));
    roundTrip("generated " + std::to_string(d));
    if (HasFatalFailure()) return;
  }
}

// The export's layout blanks only the lines it reaches: over an edit
// buffer full of older bytes it lays the document out as the full layout
// does up to BUFmy, and packs it to the same stored document.
TEST_F(RoundTrip, ExportLayoutOverOlderBytesIsTheFullLayout) {
  std::mt19937 rng(20261214);
  for (int d = 0; d < 200; ++d) {
    qelfix::Document doc = randomDocument(rng);
    ASSERT_TRUE(qelfix::load(doc));
    const std::string what = "generated " + std::to_string(d);
    const std::string stored(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
    const DocumentHeader h = OPIdok1.h;
    const std::vector<ElementEntry> es(OPIdok1.e, OPIdok1.e + OPIdok1.h.count);
    auto restore = [&] {
      std::memcpy(BUFOR1, stored.data(), stored.size());
      BUFmy1 = static_cast<int>(stored.size());
      OPIdok1.h = h;
      std::copy(es.begin(), es.end(), OPIdok1.e);
    };

    ASSERT_EQ(BUFDPR(1), 0) << what;
    const std::string laid(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(BUFmy));
    const int full = BUFCPR();
    const std::string packed(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
    const std::vector<ElementEntry> packedEntries(OPIdok1.e, OPIdok1.e + OPIdok1.h.count);

    restore();
    std::memset(BUFOR, d % 2 ? 'x' : 0xFD, static_cast<size_t>(DLBUF));
    BUFmy = 80 * (d % 3 + 1);
    ASSERT_EQ(BUFDPRexp(), 0) << what;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(BUFmy)), laid) << what;
    ASSERT_EQ(BUFCPR(), full) << what;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1)), packed) << what;
    ASSERT_EQ(OPIdok1.h.count, static_cast<int16_t>(packedEntries.size())) << what;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      EXPECT_EQ(OPIdok1.e[i].element, packedEntries[i].element) << what << " entry " << i;
      EXPECT_EQ(OPIdok1.e[i].position, packedEntries[i].position) << what << " entry " << i;
    }
    if (HasFatalFailure()) return;
  }
}

// Texts whose "|" and 0xBA bytes the editor's packing cleans: bars at the
// start and the end, bars only, a run of three, a bar before a blank, a
// blank before 0xBA, a run of 0xBA.  The export's layout and packing give
// them back as stored (as every generated document); the editor's packing
// of the same layout still cleans them by its rules.
TEST_F(RoundTrip, ExportPackingKeepsTheStoredMarks) {
  qelfix::Document doc;
  ASSERT_TRUE(qelfix::parseDocument("100 $a +++| $d ||||\n"
                                    "245 $a |Ala ma kota| $b Fill a||| b| c $c a \\xBA b\\xBA\\xBA c\n"
                                    "500 $a ||\n",
                                    doc));
  ASSERT_TRUE(qelfix::load(doc));
  const std::string stored(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  const DocumentHeader h = OPIdok1.h;
  const std::vector<ElementEntry> es(OPIdok1.e, OPIdok1.e + OPIdok1.h.count);
  roundTrip("marks", true);
  if (HasFatalFailure()) return;

  std::memcpy(BUFOR1, stored.data(), stored.size());
  BUFmy1 = static_cast<int>(stored.size());
  OPIdok1.h = h;
  std::copy(es.begin(), es.end(), OPIdok1.e);
  ASSERT_EQ(BUFDPR(1), 0);
  ASSERT_EQ(BUFCPR(), 0);
  const Snapshot cleaned = take();
  std::vector<std::string> texts;
  for (const std::string& t : cleaned.texts)
    if (!t.empty()) texts.push_back(t);
  EXPECT_EQ(texts, (std::vector<std::string>{"+++", "Ala ma kota", "Fill a ||b |c", "a\xBA b\xBA c"}));
}

TEST_F(RoundTrip, GeneratedDocumentsThroughTheExportPacking) {
  std::mt19937 rng(20261215);
  for (int d = 0; d < 200; ++d) {
    qelfix::Document doc = randomDocument(rng);
    ASSERT_TRUE(qelfix::load(doc));
    roundTrip("generated " + std::to_string(d), true);
    if (HasFatalFailure()) return;
  }
}

}  // namespace

}  // namespace roundtrip_test
