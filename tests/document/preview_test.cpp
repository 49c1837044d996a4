// The index-neighbour preview on the headless console, against a real
// database: the choice list of values, the window over the documents of
// one key with its hints and steps, the flat text and its window lines,
// and the window with a cursor that takes a stretch of text.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "document/PODGLAD.h"
#include "batch/GRUMOD1.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"
#include "tests/support/inproc.h"

namespace preview_test {

using doctest::DocTest;
using doctest::lastMessage;
using doctest::store;

namespace {

int f8Calls = 0;
int f8Slot = -1;
std::function<void()> onF8;

}  // namespace

}  // namespace preview_test

// The copy-mode hook of the window with a cursor.  Here it also stands for
// another workstation that changes the index while the window is open.
// It takes the place of the shared hook set's (weak) one; the test that
// relies on it checks that it ran.
// Bound by name, it stands outside the file's namespace.
int OPRBUFi1a(int slot) {
  using namespace preview_test;
  ++f8Calls;
  f8Slot = slot;
  if (onF8) onF8();
  return 0;
}

namespace preview_test {

namespace {

const char* kBase = R"(
index AU autor 40
index TY tytul 60
field 100
sub a index AU
field 245
sub a index TY
sub b
field 500
sub a
doc
100 $a Kowalski, Jan
245 $a Pan Tadeusz $b czyli ostatni zajazd na Litwie, historia
doc
100 $a Kowalski, Jan
245 $a Dziady
500 $a Utwor w czterech czesciach, pisany w latach 1820-1832, wydawany osobno; tu calosc z komentarzem wydawcy oraz przypisami
doc
100 $a Kowalski, Jan
245 $a Lalka
doc
100 $a Nowak, Anna
245 $a Inny
)";

// Screen row r, trailing blanks removed.
std::string row(int r) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(plat::cell_char(r, c));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// An expected row: texts at their columns, trailing blanks removed.
std::string at(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string s(80, ' ');
  for (const auto& [col, text] : texts) s.replace(static_cast<size_t>(col), text.size(), text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const std::string kV = "\xBA";  // the frame's sides
std::string top() { return at({{18, "\xC9" + std::string(60, '\xCD') + "\xBB"}}); }
std::string inside(const std::string& text) { return at({{18, kV}, {19, text}, {79, kV}}); }
// The bottom of the frame with the key hints that are on.
std::string bottom(bool previous, bool next, bool cursor) {
  std::string s = at({{18, "\xC8" + std::string(60, '\xCD') + "\xBC"}});
  auto put = [&](int col, const std::string& t) { s.replace(static_cast<size_t>(col), t.size(), t); };
  if (previous) put(20, "F4 POPRZ.");
  if (cursor) put(32, "F6 KOPIUJ ");
  if (next) put(45, "F5 NAST. ");
  if (cursor) put(57, "INS TEKST");
  put(69, qelfix::mz("F10 KOŃCZ"));
  return s;
}

std::vector<std::string> rows(int from, int to) {
  std::vector<std::string> v;
  for (int r = from; r < to; ++r) v.push_back(row(r));
  return v;
}

// The window's rows 5-18: the text lines given, the rest empty.
std::vector<std::string> window(const std::string& head, const std::vector<std::string>& lines, bool previous,
                                bool next, bool cursor) {
  std::vector<std::string> v;
  v.push_back(head.empty() ? top() : head);
  for (size_t r = 0; r < 12; ++r) v.push_back(inside(r < lines.size() ? lines[r] : ""));
  v.push_back(bottom(previous, next, cursor));
  return v;
}

const std::vector<std::string> kDoc1 = {"Kowalski, Jan", "Pan Tadeusz czyli ostatni zajazd na Litwie, historia"};
const std::vector<std::string> kDoc2 = {"Kowalski, Jan", "Dziady",
                                        "Utwor w czterech czesciach, pisany w latach 1820-1832,",
                                        "wydawany osobno; tu calosc z komentarzem wydawcy oraz",
                                        "przypisami"};
const std::vector<std::string> kDoc3 = {"Kowalski, Jan", "Lalka"};

uint16_t positions[kDocEntryRoom];

class Preview : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    ASSERT_EQ(qelfix::build("prev", kBase), "");
    docs = qelfix::built();
    ASSERT_EQ(qelfix::open("prev", 'w'), 0);
    wsklitE = wsklitK = wsklitM = 0;
    pollit = 0;
    EnoriZ = 0x0F;
    EreviZ = 0x71;
    EinsiZ = 0x0A;
    CLREKR();
    MENwskI = MENwskI1 = 0;
    wskdop5 = 1;
    f8Calls = 0;
    f8Slot = -1;
    onF8 = nullptr;
    NRDind = 0;
    au = DAJopiI(1);
    ASSERT_GE(au, 0);
    TABaut[0] = element("100");
    TABaut[1] = 0;
    TABaut[2] = 1;  // the index AU
    TABaut[3] = TABaut[4] = -1;
  }
  void TearDown() override {
    qeltest::drop_script();
    PTRppB = nullptr;
    qelfix::close();
    DocTest::TearDown();
  }
  static int element(const std::string& field, const std::string& sub = "") {
    return doctest::element(field, sub);
  }
  // The keys for the next waits, as a key script (read before the
  // keyboard).
  void keys(const std::string& script) {
    const std::string path = dir + "/keys" + std::to_string(++scripts) + ".txt";
    std::ofstream(path, std::ios::binary) << script << "\n";
    qeltest::use_script(path);
  }
  // Document d of the text read and shown as the current document.
  void show(int d) {
    nrdok = docs[static_cast<size_t>(d)];
    ASSERT_EQ(CZYTbaz0(), 0);
    PTRppB = positions;
    EKRdlw = 80;
    ASSERT_EQ(BUFDPR(0), 0);
  }
  // IND0 on a key of the index AU, coded as its keys are.
  void key(const std::string& text) {
    const std::string t = qelfix::mz(text);
    std::memset(IND0.key, 0, sizeof IND0.key);
    int from = 0;
    KODt0(reinterpret_cast<const uint8_t*>(t.data()), &from, static_cast<int>(t.size()), IND0.key, 72, 1, 0);
    IND0.reference = 0;
    nrind = au;
  }
  std::vector<int32_t> docs;
  int au = -1;
  int scripts = 0;
};

// ---- the choice list

TEST_F(Preview, ChoiceListOfAFieldsValues) {
  show(0);
  TABaut[0] = element("245");
  ASSERT_EQ(OPRBi1yg(-1, 0), 0);
  ASSERT_EQ(OPIdok1.h.count, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), 40), std::string("PAN TADEUSZ") + std::string(29, '\0'));
  // 40 characters: 35 in capitals, a blank and three dots.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1) + 40, 40),
            std::string("CZYLI OSTATNI ZAJAZD NA LITWIE, HIS ...") + '\0');

  keys("\\STD \\ENTE");
  const int chosen = OPRBi1yf(0);
  EXPECT_EQ(chosen, OPRBi1yg(2, 0));
  EXPECT_EQ(OPIdok.e[chosen].element, element("245", "b"));
  std::vector<std::string> expected = {top(), inside("        PAN TADEUSZ"),
                                       inside("====>   CZYLI OSTATNI ZAJAZD NA LITWIE, HIS ...")};
  for (int r = 0; r < 10; ++r) expected.push_back(inside(""));
  expected.push_back(at({{18, "\xC8" + std::string(60, '\xCD') + "\xBC"}}));
  EXPECT_EQ(rows(5, 19), expected);

  // F10 leaves; "*" counts only for the label choice.
  ASSERT_EQ(OPRBi1yg(-1, 0), 0);
  keys("* \\F0");
  EXPECT_EQ(OPRBi1yf(0), -1);
  ASSERT_EQ(OPRBi1yg(-1, 0), 0);
  keys("*");
  EXPECT_EQ(OPRBi1yf(1), -2);
}

TEST_F(Preview, ChoiceListEdges) {
  show(0);
  // A subfield as the preview element; one value is taken without asking.
  TABaut[0] = element("100", "a");
  ASSERT_EQ(OPRBi1yg(-1, 0), 0);
  EXPECT_EQ(OPIdok1.h.count, 1);
  EXPECT_EQ(OPRBi1yf(0), OPRBi1yg(1, 0));
  EXPECT_EQ(OPIdok.e[OPRBi1yg(1, 0)].element, element("100", "a"));
  EXPECT_EQ(OPRBi1yg(2, 0), -1);
  // No such value in the document.
  TABaut[0] = element("500");
  EXPECT_EQ(OPRBi1yg(-1, 0), -1);
  TABaut[0] = -1;
  EXPECT_EQ(OPRBi1yg(-1, 0), -1);
  // Home, PgDn and PgUp stay inside the list.
  show(0);
  TABaut[0] = element("245");
  ASSERT_EQ(OPRBi1yg(-1, 0), 0);
  keys("\\PGD \\PGD \\HOM \\STG \\PGD \\PGU \\ENTE");
  EXPECT_EQ(OPRBi1yf(0), OPRBi1yg(1, 0));
}

// ---- the window over the documents of a key

TEST_F(Preview, HintsAtTheEndsOfTheKey) {
  show(0);
  key("Kowalski, Jan");
  keys("\\F0");
  EXPECT_EQ(OPRBi1ya(1), -3);
  EXPECT_EQ(rows(5, 19), window("", kDoc1, false, true, false));

  // At the first document "-", "P" and F4 do nothing.
  key("Kowalski, Jan");
  keys("- P \\F4 \\F0");
  EXPECT_EQ(OPRBi1ya(1), -3);
  EXPECT_EQ(rows(5, 19), window("", kDoc1, false, true, false));

  key("Kowalski, Jan");
  keys("\\F5 \\F0");
  EXPECT_EQ(OPRBi1ya(1), -3);
  EXPECT_EQ(rows(5, 19), window("", kDoc2, true, true, false));

  // At the last document "+", "N" and F5 do nothing.
  key("Kowalski, Jan");
  keys("+ n \\F5 + N \\F0");
  EXPECT_EQ(OPRBi1ya(1), -3);
  EXPECT_EQ(rows(5, 19), window("", kDoc3, true, false, false));
  EXPECT_EQ(IND0.reference, docs[2]);

  key("Kowalski, Jan");
  keys("+ + p \\F0");
  EXPECT_EQ(OPRBi1ya(1), -3);
  EXPECT_EQ(IND0.reference, docs[1]);

  // A key with one document: neither hint.
  key("Nowak, Anna");
  keys("\\F0");
  EXPECT_EQ(OPRBi1ya(1), -3);
  EXPECT_EQ(rows(5, 19), window("", {"Nowak, Anna", "Inny"}, false, false, false));
}

TEST_F(Preview, ScrollingTheText) {
  show(0);
  struct Case {
    const char* keys;
    size_t first;  // the line of kDoc2 on the window's first row
  } cases[] = {
      {"\\STD \\F0", 1},          {"\\STD \\STD \\STD \\F0", 3}, {"\\PGD \\F0", 4},
      {"\\PGD \\STG \\F0", 3},    {"\\PGD \\PGU \\F0", 0},       {"\\STD \\STD \\HOM \\F0", 0},
      {"\\STG \\PGU \\F0", 0},    {"\\PGD \\STD \\F0", 4},
  };
  for (const Case& c : cases) {
    key("Kowalski, Jan");
    keys(std::string("+ ") + c.keys);
    EXPECT_EQ(OPRBi1ya(1), -3) << c.keys;
    std::vector<std::string> lines(kDoc2.begin() + static_cast<long>(c.first), kDoc2.end());
    EXPECT_EQ(rows(5, 19), window("", lines, true, true, false)) << c.keys;
  }
}

TEST_F(Preview, KeyMissingOrDocumentUnreadable) {
  show(0);
  key("Zielinski");
  EXPECT_EQ(OPRBi1ya(1), -2);
  // The index refers to a document that is not there.
  key("Zielinski");
  std::memcpy(KLUCZ, IND0.key, sizeof KLUCZ);
  ASSERT_EQ(OPRkey(0, 1, 999, 1), 0);
  doctest::clearMessage();
  EXPECT_EQ(OPRBi1ya(1), -1);
  EXPECT_EQ(lastMessage(), 340);
  // User mode 0: the preview shows nothing.
  wskdop5 = 0;
  key("Kowalski, Jan");
  CLREKR();
  EXPECT_EQ(OPRBi1ya(1), 0);
  EXPECT_EQ(row(5), "");
}

TEST_F(Preview, SteppingPastTheEndShowsTheLastDocumentAgain) {
  show(0);
  // While the second document is shown, the third one's key goes away.
  onF8 = [&] {
    std::memcpy(KLUCZ, IND0.key, sizeof KLUCZ);
    ASSERT_EQ(OPRkey(0, 1, docs[2], 0), 0);
  };
  key("Kowalski, Jan");
  doctest::clearMessage();
  keys("\\F5 \\F8 \\F5 \\ESC \\F0");
  EXPECT_EQ(OPRBi1ya(0), -3);
  ASSERT_EQ(f8Calls, 1) << "the test's own copy-mode hook must be the one linked";
  EXPECT_EQ(f8Slot, 0);
  EXPECT_EQ(lastMessage(), 230);
  EXPECT_EQ(IND0.reference, docs[1]);
  // The second document is now the last: no F5.
  EXPECT_EQ(row(18), bottom(true, false, true));
  EXPECT_EQ(row(7), inside("Dziady"));
}

// ---- the window with a cursor

TEST_F(Preview, CursorWindowTakesAStretchOfText) {
  show(0);
  key("Kowalski, Jan");
  // The second row of the window, from its 13th character to its 17th:
  // "czyli".
  keys("\\STD \\STP \\STP \\STP \\STP \\STP \\STP \\STP \\STP \\STP \\STP \\STP \\STP \\INS "
       "\\STP \\STP \\STP \\INS");
  rob[0] = 'x';
  EXPECT_EQ(OPRBi1ya(0), -3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rob)), "czyli");
  EXPECT_EQ(NRDind, -1);
  EXPECT_EQ(rows(5, 19), window(at({{18, "\xC9" + std::string(60, '\xCD') + "\xBB"},
                                     {35, qelfix::mz(" Wyświetlane od: ") + "100 a "}}),
                                kDoc1, false, true, true));
}

TEST_F(Preview, CursorWindowMarks) {
  show(0);
  // The mark shows in the intense attribute; Ins on it again takes it off.
  key("Kowalski, Jan");
  keys("\\STP \\INS \\F0");
  EXPECT_EQ(OPRBi1ya(0), -3);
  EXPECT_EQ(plat::cell_attr(6, 20), EinsiZ);
  EXPECT_EQ(plat::cell_attr(6, 21), EnoriZ);
  EXPECT_EQ(NRDind, 0);

  key("Kowalski, Jan");
  keys("\\STP \\INS \\STL \\INS \\F0");
  EXPECT_EQ(OPRBi1ya(0), -3);
  EXPECT_EQ(plat::cell_attr(6, 20), EnoriZ);
  EXPECT_EQ(NRDind, 0);

  // Ending before the mark, and past the end of the row's text: the
  // stretch runs between the two, at most to the row's end.
  key("Kowalski, Jan");
  keys("\\STD \\STP \\STP \\STP \\INS \\HOM \\INS");
  EXPECT_EQ(OPRBi1ya(0), -3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rob)), "Pan ");
  key("Kowalski, Jan");
  keys("\\INS \\END \\INS");
  EXPECT_EQ(OPRBi1ya(0), -3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rob)), "Kowalski, Jan ");
  // Ins on an empty row does nothing.
  NRDind = 0;
  key("Kowalski, Jan");
  keys("\\STD \\STD \\STD \\INS \\F0");
  EXPECT_EQ(OPRBi1ya(0), -3);
  EXPECT_EQ(NRDind, 0);
}

TEST_F(Preview, CursorWindowTakesTheDocument) {
  show(0);
  key("Kowalski, Jan");
  keys("\\F5 \\ENTE");
  EXPECT_EQ(OPRBi1ya(0), 0);
  EXPECT_EQ(IND0.reference, docs[1]);
  key("Kowalski, Jan");
  keys("\\F6");
  EXPECT_EQ(OPRBi1ya(0), 0);
  EXPECT_EQ(IND0.reference, docs[0]);
  // Enter barred by the list option: only F6 takes it.
  MENwskI = kMenIEnterStays;
  key("Kowalski, Jan");
  keys("\\ENTE \\F5 \\F6");
  EXPECT_EQ(OPRBi1ya(0), 0);
  EXPECT_EQ(IND0.reference, docs[1]);
}

// ---- the flat text

TEST_F(Preview, FlatTextLeavesOutHiddenAndOutOfRangeElements) {
  show(0);
  key("Kowalski, Jan");
  IND0.reference = docs[0];
  nrind = au;
  ASSERT_EQ(OPRBi1yb(1), 0);
  const std::string all = "Kowalski, Jan Pan Tadeusz czyli ostatni zajazd na Litwie, historia ";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1 + 1)), all);
  ASSERT_EQ(OPIdok1.h.count, 5);
  const int offsets[] = {0, 0, 14, 14, 26};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(OPIdok1.e[i].position, offsets[i]) << i;

  // Hidden by the mask: left out in user mode 1, kept in mode 2.
  OPInaz.el[element("245", "b")].flags |= kMaskHidden;
  ASSERT_EQ(OPRBi1yb(1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1 + 1)),
            "Kowalski, Jan Pan Tadeusz ");
  wskdop5 = 2;
  ASSERT_EQ(OPRBi1yb(1), 0);
  EXPECT_EQ(BUFmy1 + 1, static_cast<int>(all.size()));
  wskdop5 = 1;
  OPInaz.el[element("245", "b")].flags &= static_cast<uint8_t>(~kMaskHidden);

  // A preview range (mode 1 only).
  TABaut[3] = element("245");
  TABaut[4] = element("245", "a");
  ASSERT_EQ(OPRBi1yb(1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1 + 1)), "Pan Tadeusz ");
  EXPECT_EQ(OPIdok1.h.count, 2);
  ASSERT_EQ(OPRBi1yb(0), 0);
  EXPECT_EQ(BUFmy1 + 1, static_cast<int>(all.size()));
}

TEST_F(Preview, MalformedDocumentLosesTheElementOutOfPlace) {
  // The texts stored in the opposite order of their entries.
  doctest::store({{element("245"), ""}, {element("245", "a"), "AAA"}, {element("245", "b"), "BBBBB"}});
  OPIdok1.e[0].position = 6;
  OPIdok1.e[1].position = 6;
  std::memcpy(BUFOR1, "BBBBB\xFD" "AAA\xFD", 10);
  OPIdok1.e[2].position = 0;
  BUFmy1 = 10;
  ASSERT_EQ(PISZbaz(0, 0), 0);
  IND0.reference = nrdok;
  nrind = au;
  doctest::clearMessage();
  ASSERT_EQ(OPRBi1yb(1), 0);
  EXPECT_EQ(lastMessage(), 1260);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1 + 1)), "AAA ");
  EXPECT_EQ(OPIdok1.h.count, 2);
}

TEST_F(Preview, WindowLines) {
  // A flat text made by hand: a field, a subfield text, a field, a text.
  const std::string word70(70, 'w');
  struct Case {
    std::vector<std::string> texts;  // subfields, each of its own field
    int from;
    int length;
  } cases[] = {
      {{"abc def", "ghi"}, 0, 8},                        // up to the next field
      {{"abc def", "ghi"}, 8, 4},                        // up to the end
      {{std::string(50, 'a') + " " + std::string(20, 'b')}, 0, 51},  // after the last blank
      {{word70}, 0, 60},                                 // no blank: 60 bytes
      {{std::string(59, 'a') + " " + "bbb"}, 0, 60},      // the blank is the 60th byte
      {{std::string(60, 'a') + " bbb"}, 0, 61},           // a blank right after belongs
      {{"abc"}, 9, 0},                                   // beyond the text
  };
  for (const Case& c : cases) {
    int t = 0, n = 0;
    for (const std::string& s : c.texts) {
      OPIdok1.e[n++] = ElementEntry{element("245"), static_cast<uint16_t>(t)};
      OPIdok1.e[n++] = ElementEntry{element("245", "a"), static_cast<uint16_t>(t)};
      std::memcpy(BUFOR1 + t, s.data(), s.size());
      t += static_cast<int>(s.size());
      BUFOR1[t++] = ' ';
    }
    OPIdok1.h.count = static_cast<int16_t>(n);
    BUFmy1 = t - 1;
    EXPECT_EQ(OPRBi1yy(c.from), c.length) << c.texts[0] << " from " << c.from;
  }
}

// ---- the whole preview from the shown document

TEST_F(Preview, FromTheShownDocumentAndBack) {
  show(0);
  const int16_t count = OPIdok1.h.count;
  const std::string texts(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  std::memset(IND0.key, 7, sizeof IND0.key);
  IND0.reference = 4242;
  nrind = 0;
  wskdop5 = 2;
  for (int i = 0; i <= 12; ++i) ZMrob[i] = 777;
  // The field 100 offers its one value: no choice; the second document is
  // the last one shown.
  keys("\\F5 \\F0");
  EXPECT_EQ(OPRBi1y(), 0);
  EXPECT_EQ(ZMrob[0], 0) << "the preview window was drawn";
  EXPECT_EQ(ZMrob[4], 130) << "the second document's last line";
  EXPECT_EQ(ZMrob[12], 141);
  // Everything back as it was.
  EXPECT_EQ(IND0.key[0], 7);
  EXPECT_EQ(IND0.reference, 4242);
  EXPECT_EQ(nrind, 0);
  EXPECT_EQ(wskdop5, 2);
  EXPECT_EQ(NRbazy, 0);
  EXPECT_EQ(OPIdok1.h.count, count);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1)), texts);
  EXPECT_EQ(row(0).substr(0, 3), "100");

  // A value chosen from a list, through the title index: the chosen title
  // finds its own document.
  TABaut[0] = element("245");
  TABaut[2] = 2;  // the index TY
  for (int i = 0; i <= 12; ++i) ZMrob[i] = 777;
  keys("\\ENTE \\F0");
  EXPECT_EQ(OPRBi1y(), 0);
  EXPECT_EQ(ZMrob[12], 67) << "the first document's flat text";

  // No value of the preview element: nothing is shown.
  TABaut[0] = element("500");
  for (int i = 0; i <= 12; ++i) ZMrob[i] = 777;
  EXPECT_EQ(OPRBi1y(), 0);
  EXPECT_EQ(ZMrob[0], 777);
  EXPECT_EQ(OPIdok1.h.count, count);

  // Without the text-start table nothing runs.
  PTRppB = nullptr;
  TABaut[0] = element("100");
  EXPECT_EQ(OPRBi1y(), 0);
  EXPECT_EQ(ZMrob[0], 777);
}

TEST_F(Preview, TheValueIsCodedAsTheIndexCodesItsKeys) {
  // An index that leaves out "(..)": the chosen value finds its document.
  qelfix::close();
  ASSERT_EQ(qelfix::build("nawias", R"(
index AU autor 40 flags 10
field 100
sub a index AU
doc
100 $a Kowalski, Jan (1950)
)"),
            "");
  ASSERT_EQ(qelfix::open("nawias", 'r'), 0);
  docs = qelfix::built();
  TABaut[0] = element("100");
  show(0);
  for (int i = 0; i <= 12; ++i) ZMrob[i] = 777;
  keys("\\F0");
  EXPECT_EQ(OPRBi1y(), 0);
  EXPECT_EQ(ZMrob[0], 0) << "the document was shown";
  EXPECT_EQ(ZMrob[12], 21);
}

}  // namespace

namespace {

TEST_F(Preview, TheValueShownOtherwiseIsCodedAsStored) {
  // The window may show the value with plain Latin letters, without its
  // separators or with its escapes resolved: the key is still the stored
  // text's, so the value finds its documents.
  qelfix::close();
  ASSERT_EQ(qelfix::build("widok", R"(
index AU autor 40
index TY tytul 60
field 100
sub a index AU
field 245
sub a index TY
doc
100 $a Łódź, Jan
245 $a The ||Caf~'e
doc
100 $a Łódź, Jan
245 $a The ||Caf~'e
)"),
            "");
  ASSERT_EQ(qelfix::open("widok", 'w'), 0);
  docs = qelfix::built();
  struct Case {
    const char* what;
    int index;
    const char* field;
    uint8_t latin;
    uint16_t flags;
  } cases[] = {
      {"Latin letters", 1, "100", 1, 0},
      {"separators hidden", 2, "245", 0, 0x0800},
      {"escapes resolved", 2, "245", 0, 0x1000},
  };
  for (const Case& c : cases) {
    pollit = c.latin;
    wsknaz = c.flags;
    TABaut[0] = element(c.field);
    TABaut[2] = static_cast<int16_t>(c.index);
    show(0);
    const std::string shown(reinterpret_cast<char*>(BUFOR), static_cast<size_t>(BUFmy));
    for (int i = 0; i <= 12; ++i) ZMrob[i] = 777;
    keys("\\F0");
    EXPECT_EQ(OPRBi1y(), 0) << c.what;
    EXPECT_EQ(ZMrob[0], 0) << c.what << ": the documents of the key were shown";
    // The shown document comes back as it was laid out.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR), static_cast<size_t>(BUFmy)), shown) << c.what;
    EXPECT_EQ(pollit, c.latin);
    EXPECT_EQ(wsknaz, c.flags);
  }
}

}  // namespace

namespace {

TEST_F(Preview, ALongChoiceListScrolls) {
  // Fifteen values of the preview field: the list shows 12 of them and
  // follows the arrow.
  std::vector<doctest::Stored> entries;
  for (int v = 1; v <= 15; ++v) {
    entries.push_back({element("500"), ""});
    entries.push_back({element("500", "a"), "v" + std::string(v < 10 ? "0" : "") + std::to_string(v)});
  }
  store(entries);
  PTRppB = positions;
  EKRdlw = 80;
  ASSERT_EQ(BUFDPR(0), 0);
  TABaut[0] = element("500");
  struct Case {
    std::string keys;
    int chosen;    // 1-based value taken by Enter
    int firstRow;  // value on the list's first row
    int arrowRow;  // screen row of "====>"
  } cases[] = {
      {"\\ENTE", 1, 1, 6},
      {"\\STG \\ENTE", 1, 1, 6},  // Up on the first row stays
      {"\\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\ENTE", 12, 1, 17},
      {"\\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\STD \\ENTE", 13, 2, 17},
      {"\\PGD \\PGD \\ENTE", 15, 4, 17},  // clamped to the last value
      {"\\PGD \\PGD \\STD \\ENTE", 15, 4, 17},
      {"\\PGD \\PGD \\PGU \\ENTE", 5, 4, 7},  // back up inside the shown rows
      {"\\PGD \\PGD \\PGU \\PGU \\ENTE", 1, 1, 6},
      {"\\PGD \\PGD \\HOM \\ENTE", 1, 1, 6},
      {"\\PGD \\PGD \\HOMC \\ENTE", 1, 1, 6},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(OPRBi1yg(-1, 0), 0);
    ASSERT_EQ(OPIdok1.h.count, 15);
    keys(c.keys);
    const int e = OPRBi1yf(0);
    ASSERT_GE(e, 0) << c.keys;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR) + PTRppB[e], 3),
              "v" + std::string(c.chosen < 10 ? "0" : "") + std::to_string(c.chosen))
        << c.keys;
    const std::string first = "V" + std::string(c.firstRow < 10 ? "0" : "") + std::to_string(c.firstRow);
    EXPECT_EQ(row(6).substr(27, 3), first) << c.keys;
    for (int r = 6; r < 18; ++r)
      EXPECT_EQ(row(r).substr(19, 5) == "====>", r == c.arrowRow) << c.keys << " row " << r;
    EXPECT_EQ(row(17).size() >= 30, true) << c.keys << ": twelve rows shown";
  }
}

}  // namespace

}  // namespace preview_test
