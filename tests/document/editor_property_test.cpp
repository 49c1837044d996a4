// The document editor under random keys: on random fixture documents, each
// key of the key map in random order (answers of the dialogs come from a
// key script) never breaks the cursor model or the edit form, never writes
// past the buffer (the sanitizer build watches), and packing always gives a
// record that lays out again to the same record; the keys that lay the
// document out again (F3, Shift+F3, Ctrl+F4) lose nothing of it.
//
// PROP_SEED, PROP_DOCS and PROP_KEYS (environment) change the seed, the
// number of documents and the keys per document for a longer search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"
#include "tests/support/inproc.h"

namespace editor_property_test {

namespace {

using doctest::DocTest;

const char* const kStructure = R"(index AU autor 40 flags 02
index TY tytul 60 flags 0A
field 100
sub a index AU
sub b
field 245
sub a index TY
sub b
sub c
field 650
sub a
sub x
field 700
sub a
number KS 4 1
)";

// Keys of the key map, as the key reader gives them.
const std::vector<int> kSpecial = {
    -75, -77, -72, -80, -71, -79, -73, -81, -132, -118, -119, -117, -141, -145, -115, -116, -82, -83,
    -15, -148, -28, -53, -48, -32, -20, -22, -33, -25, -19, -21, -47, -37, -34, -151, -120, -121, -129,
    -59, -84, -94, -60, -95, -85, -61, -86, -106, -62, -63, -87, -88, -89, -98, -64, -65, -90, -100, -136,
    -66, -91, -67, -68, -97, -99, -101, -107, -104, -105, -111, -109, -110, -108, -112, -133, -135, -137,
    -139, -134, -102, -92, -140};
const std::vector<int> kControl = {8, 9, 10, 12, 26, 27};

std::string randomWord(std::mt19937& rng) {
  static const char* const kLetters[] = {"a", "b", "k", "z", "ą", "ł", "ż", "x", "1", "9", ",", "|", "\\x81"};
  std::string w;
  const int n = 1 + static_cast<int>(rng() % (rng() % 9 == 0 ? 90 : 9));
  for (int k = 0; k < n; ++k) w += kLetters[rng() % 13];
  return w;
}

// A random document in the fixture's text form.
std::string randomDocument(std::mt19937& rng) {
  static const char* const kFields[][4] = {{"100", "a", "b", ""}, {"245", "a", "b", "c"}, {"650", "a", "x", ""},
                                           {"700", "a", "", ""}};
  std::string d = "doc\n";
  const int fields = 1 + static_cast<int>(rng() % 5);
  for (int f = 0; f < fields; ++f) {
    const auto& fd = kFields[rng() % 4];
    d += fd[0];
    const int subs = 1 + static_cast<int>(rng() % 3);
    for (int s = 0; s < subs; ++s) {
      const char* name = fd[1 + rng() % 3];
      if (!*name) name = fd[1];
      d += std::string(" $") + name + " ";
      const int words = 1 + static_cast<int>(rng() % 12);
      for (int w = 0; w < words; ++w) d += (w ? " " : "") + randomWord(rng);
    }
    d += "\n";
  }
  return d;
}

int randomKey(std::mt19937& rng) {
  const int kind = static_cast<int>(rng() % 10);
  if (kind < 4) return 32 + static_cast<int>(rng() % 95);
  if (kind == 4) return 128 + static_cast<int>(rng() % 128);
  if (kind == 5) return kControl[rng() % kControl.size()];
  return kSpecial[rng() % kSpecial.size()];
}

// The edit form's rules and the cursor model, as a failure text ("" when
// they hold): the editor's own check, whole.
std::string broken() { return MODcheck(true); }

int setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : fallback;
}

std::string keyList(const std::vector<int>& keys) {
  std::string s;
  for (int k : keys) s += std::to_string(k) + " ";
  return s;
}

// The edit buffer's used rows, for a failure report.
std::string rows() {
  std::string s;
  for (int p = 0; p < BUFmy; p += 80) {
    for (int j = 0; j < 80; ++j) {
      const unsigned char c = BUFOR[p + j];
      s += c == kTextEnd ? '#' : c == kNameFiller ? '_' : (c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    }
    s += "\n";
  }
  for (int i = 0; i < OPIdok.h.count; ++i)
    s += std::to_string(OPIdok.e[i].element) + "@" + std::to_string(OPIdok.e[i].position) + " ";
  return s;
}

std::string packedRecord() {
  std::string r(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  for (int i = 0; i < OPIdok1.h.count; ++i)
    r += "|" + std::to_string(OPIdok1.e[i].element) + "@" + std::to_string(OPIdok1.e[i].position);
  return r;
}

class EditorProperty : public DocTest {
 protected:
  void TearDown() override {
    qeltest::drop_script();
    DLBUF = 65520;
    BUFWY = DLBUF / 80;
    MAXpe = BUFWY - 20;
    DocTest::TearDown();
  }
};

TEST_F(EditorProperty, RandomKeysKeepTheEditFormWhole) {
  std::mt19937 rng(setting("PROP_SEED", 20240305));
  std::string text = kStructure;
  const int kDocs = setting("PROP_DOCS", 60);
  for (int d = 0; d < kDocs; ++d) text += randomDocument(rng);
  ASSERT_EQ(qelfix::build("PROP", text), "");
  const std::vector<int32_t> docs = qelfix::built();
  ASSERT_EQ(qelfix::open("PROP"), 0);
  // The dialogs' answers: Enter, Esc and F10 in turn end every one of them.
  std::string answers;
  for (int k = 0; k < 60000; ++k) answers += "\\ENTE \\ESC \\F0 ";
  qeltest::feed_keys(answers);
  wprmod = 1;
  for (int d = 0; d < kDocs; ++d) {
    SCOPED_TRACE("document " + std::to_string(d + 1));
    // Every fourth document in an edit buffer only a little larger than it.
    nrdok = docs[static_cast<size_t>(d)];
    DLBUF = 65520;
    BUFWY = DLBUF / 80;
    MAXpe = BUFWY - 20;
    ASSERT_EQ(CZYTbaz(0, nrdok), 0);
    EKRdlw = 80;
    wsknaz = 0;
    BUFpe = 0;
    BUFDPR(1);
    DLBUF = d % 4 == 3 ? BUFmy + 160 : 65520;
    BUFWY = DLBUF / 80;
    MAXpe = BUFWY - 20;
    MODstart(0);
    std::vector<int> keys;
    for (int k = 0, n = setting("PROP_KEYS", 400); k < n; ++k) {
      const int key = randomKey(rng);
      keys.push_back(key);
      MODready();
      const std::string why = broken();
      ASSERT_EQ(why, "") << "after keys " << keyList(keys) << "\n" << rows();
      // The keys that lay the document out again lose nothing of it, even
      // when the new layout takes more rows than the buffer has.
      const bool relays = key == -61 || key == -86 || key == -97;
      std::string before;
      if (relays && BUFCPR() == 0) before = packedRecord();
      MODkey(key);
      if (!before.empty()) {
        MODready();
        ASSERT_EQ(BUFCPR(), 0);
        ASSERT_EQ(packedRecord(), before) << keyList(keys);
      }
    }
    MODready();
    ASSERT_EQ(broken(), "") << keyList(keys) << "\n" << rows();
    // What F8 hands the caller lays out again to the same record.
    if (BUFCPR() == 0) {
      const std::string first = packedRecord();
      // Laid out at the full capacity: a form typed up to a cut capacity
      // may need a few more rows in the layout's own placement.
      DLBUF = 65520;
      BUFWY = DLBUF / 80;
      MAXpe = BUFWY - 20;
      BUFDPR(1);
      ASSERT_EQ(BUFCPR(), 0);
      EXPECT_EQ(packedRecord(), first) << keyList(keys) << "\n" << rows();
    }
  }
  qelfix::close();
}

// The cursor contract is checked before each key: a state that breaks it
// is named (MODcheck) and, in builds that check invariants, stops the
// editor with the document and the operation.
TEST_F(EditorProperty, ABrokenContractIsFoundBeforeTheNextKey) {
  std::mt19937 rng(7);
  ASSERT_EQ(qelfix::build("PROP", std::string(kStructure) + randomDocument(rng)), "");
  ASSERT_EQ(qelfix::open("PROP"), 0);
  nrdok = qelfix::built().at(0);
  ASSERT_EQ(CZYTbaz(0, nrdok), 0);
  EKRdlw = 80;
  wsknaz = 0;
  BUFpe = 0;
  BUFDPR(1);
  MODstart(0);
  MODready();
  ASSERT_EQ(MODcheck(true), "");
  const int kept = BUFkxy;
  BUFkxy = BUFmy;  // past the form
  EXPECT_EQ(MODcheck(false), "no end mark at BUFkxy");
  BUFkxy = kept;
  BUFmy += 1;
  EXPECT_EQ(MODcheck(false), "BUFmy " + std::to_string(BUFmy));
  if (kCheckInvariants) {
    EXPECT_DEATH(MODready(), "invariant broken: document " + std::to_string(nrdok) + " after an editor key: BUFmy");
  }
  BUFmy -= 1;
  qelfix::close();
}

}  // namespace

}  // namespace editor_property_test
