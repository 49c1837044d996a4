// Barcode labels: the template with its placeholders written into
// "kody.tmp" (text mode, then shown in the viewer) or appended to
// "kody.kre", for one document, for every label element of it, and across
// the documents of a batch run.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/PODGLAD.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"
#include "tests/support/inproc.h"

namespace labels_test {

using doctest::DocTest;
using doctest::element;
using doctest::store;
using doctest::structure;

namespace {

std::string slurp(const std::string& path) {
  std::string data;
  if (!plat::read_file(path, data)) return "<missing>";
  return data;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class Labels : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    wsklitM = 0;
    structure({{"245", {"a", "b"}}, {"852", {"h", "k"}}});
    A = element("245", "a");
    Bs = element("245", "b");
    H = element("852", "h");
    K = element("852", "k");
    KODkreQ = K;
    KODkreF = 0;
    setTemplate("etyk.txt");
    setenv("QEL_SPAWN_LOG", (dir + "/spawn.log").c_str(), 1);
    setenv("QEL_VIEWER", "podglad", 1);
  }
  void TearDown() override {
    OPRBi1p1(-5);  // nothing left open for the next test
    unsetenv("QEL_SPAWN_LOG");
    DocTest::TearDown();
  }
  void setTemplate(const std::string& name) {
    std::memset(KODkreZ, 0, sizeof KODkreZ);
    std::memcpy(KODkreZ, name.data(), name.size());
  }
  // A document: title and note, then two copies with their shelf marks
  // and barcodes.
  void document(const std::string& title, const std::string& k1, const std::string& k2) {
    store({{element("245"), ""},
           {A, qelfix::mz(title)},
           {Bs, "say \"hi\" \\ ok"},
           {element("852"), ""},
           {H, "H1"},
           {K, k1},
           {element("852"), ""},
           {H, "H2"},
           {K, k2}});
  }
  std::string spawns() {
    std::string s = slurp(dir + "/spawn.log");
    return s == "<missing>" ? "" : s;
  }
  std::string ph(int e, const std::string& rest = ")") { return "(" + std::to_string(e) + rest; }
  int A = 0, Bs = 0, H = 0, K = 0;
};

TEST_F(Labels, PlaceholdersAreFilledAndTheFileIsShown) {
  // A template with DOS line ends and one with a bare line feed: both end
  // as CR LF in kody.tmp.
  write("etyk.txt", "T=" + ph(A, "/5)") + ";B=" + ph(Bs) + ";((x;H=" + ph(H) + ";K=" + ph(K, "/0]") +
                        ";M=()!\r\nEND\n");
  document("Łódź 1995", "K001", "K002");
  ASSERT_EQ(OPRBi1p1(-2), 0);
  const std::string one = "T=Lodz ;B=say \\\"hi\\\" \\\\ ok;(x;H=H1;K=K001;M=!\r\nEND\r\n";
  const std::string two = "T=Lodz ;B=say \\\"hi\\\" \\\\ ok;(x;H=H2;K=K002;M=!\r\nEND\r\n";
  EXPECT_EQ(slurp("kody.tmp"), one + two);
  EXPECT_EQ(FDkre1, nullptr);
  EXPECT_FALSE(FDkre2.is_open());
  EXPECT_NE(spawns().find("podglad\t"), std::string::npos) << spawns();
  EXPECT_NE(spawns().find("kody.tmp"), std::string::npos) << spawns();
}

TEST_F(Labels, PlaceholderForms) {
  struct Case {
    std::string tmpl;
    std::string out;
  } cases[] = {
      {ph(A, "/4)"), "Lodz"},          // the limit counts characters
      {ph(A, "/)"), "Lodz 1995"},      // M missing: no limit worth speaking of
      {ph(A, "/0)"), "Lodz 1995"},     // M 0 likewise
      {ph(A, "x."), "Lodz 1995."},     // any closing character is consumed
      {"((" + ph(A), "(Lodz 1995"},    // "((" writes one "("
      {"(/3)a", "a"},                  // no element number: nothing
      {"(9999)a", "a"},                // no such element: nothing
      {"(" + std::to_string(element("852")) + ")a", "a"},  // a field has no text
      {ph(A, ""), "Lodz 1995"},        // the template ends inside a placeholder
  };
  for (const Case& c : cases) {
    write("etyk.txt", c.tmpl);
    document("Łódź 1995", "K001", "K002");
    ASSERT_EQ(OPRBi1p1(5), 0) << c.tmpl;  // the first barcode entry
    EXPECT_EQ(slurp("kody.tmp"), c.out) << c.tmpl;
  }
}

TEST_F(Labels, AChosenValueGetsOneLabel) {
  write("etyk.txt", ph(K) + "/" + ph(H) + "\n");
  document("Tytuł", "K001", "K002");
  ASSERT_EQ(OPRBi1p1(8), 0);
  EXPECT_EQ(slurp("kody.tmp"), "K002/H2\r\n");
  // An entry that does not hold the label element gets none.
  ASSERT_EQ(OPRBi1p1(7), 0);
  EXPECT_EQ(slurp("kody.tmp"), "");
}

TEST_F(Labels, AFieldAsLabelElement) {
  // One label per occurrence for "all"; a value chosen from the field's
  // values is labelled with its own occurrence.
  KODkreQ = element("852");
  write("etyk.txt", ph(H) + "|");
  document("Tytuł", "K001", "K002");
  ASSERT_EQ(OPRBi1p1(-2), 0);
  EXPECT_EQ(slurp("kody.tmp"), "H1|H2|");
  ASSERT_EQ(OPRBi1p1(8), 0);
  EXPECT_EQ(slurp("kody.tmp"), "H2|");
}

TEST_F(Labels, AppendedToKodyKreAcrossDocumentsWithoutAViewer) {
  KODkreF = 1;
  write("etyk.txt", ph(K) + "\r\n");
  write("kody.kre", "old\r\n");
  document("Tytuł", "K001", "K002");
  ASSERT_EQ(OPRBi1p1(-2), 0);
  document("Tytuł", "K003", "K004");
  ASSERT_EQ(OPRBi1p1(-2), 0);
  EXPECT_EQ(slurp("kody.kre"), "old\r\nK001\r\nK002\r\nK003\r\nK004\r\n");
  EXPECT_FALSE(plat::exists("kody.tmp"));
  EXPECT_EQ(spawns(), "");
}

TEST_F(Labels, ABatchRunWritesIntoTheOpenFiles) {
  write("etyk.txt", ph(K) + "\n");
  write("kody.tmp", "stale");
  document("Tytuł", "K001", "K002");
  ASSERT_EQ(OPRBi1p1(-3), 0);
  EXPECT_NE(FDkre1, nullptr);
  EXPECT_TRUE(FDkre2.is_open());
  document("Tytuł", "K003", "K004");
  ASSERT_EQ(OPRBi1p1(-4), 0);
  document("Tytuł", "K005", "K006");
  ASSERT_EQ(OPRBi1p1(-4), 0);
  EXPECT_EQ(spawns(), "") << "nothing is shown before the end of the run";
  ASSERT_EQ(OPRBi1p1(-5), 0);
  EXPECT_EQ(FDkre1, nullptr);
  EXPECT_FALSE(FDkre2.is_open());
  EXPECT_EQ(slurp("kody.tmp"), "K001\r\nK002\r\nK003\r\nK004\r\nK005\r\nK006\r\n");
  std::string log = spawns();
  EXPECT_NE(log.find("kody.tmp"), std::string::npos);
  EXPECT_EQ(log.find('\n'), log.rfind('\n')) << "shown once: " << log;
}

TEST_F(Labels, MissingTemplateOrOutput) {
  document("Tytuł", "K001", "K002");
  setTemplate("brak.txt");
  EXPECT_EQ(OPRBi1p1(-2), -1);
  EXPECT_EQ(OPRBi1p1(-3), -1);
  EXPECT_EQ(OPRBi1p1(-4), -1) << "nothing open to write into";
  EXPECT_EQ(OPRBi1p1(-5), 0);
  EXPECT_FALSE(plat::exists("kody.tmp"));
  setTemplate("");
  EXPECT_EQ(OPRBi1p1(-2), -1);

  // The output cannot be created: no labels, 0, the template closed.
  setTemplate("etyk.txt");
  write("etyk.txt", ph(K));
  ASSERT_EQ(plat::mkdir("kody.tmp"), 0);
  EXPECT_EQ(OPRBi1p1(-2), 0);
  EXPECT_EQ(FDkre1, nullptr);
  EXPECT_FALSE(FDkre2.is_open());
  EXPECT_EQ(spawns(), "");
}

// A label output the disk does not take (a link to /dev/full): the failed
// write is said once (0105, counted for the program's exit code), nothing
// partial is kept, and a batch run ends at the document that failed.  The
// labels of the documents before stay in "kody.kre", each whole.
TEST_F(Labels, AnOutputTheDiskDoesNotTakeIsSaidAndCounted) {
  write("etyk.txt", ph(K) + "\r\n");
  for (int appended : {1, 0}) {
    SCOPED_TRACE(appended);
    KODkreF = appended;
    const char* output = appended ? "kody.kre" : "kody.tmp";
    plat::remove(output);
    ASSERT_EQ(::symlink("/dev/full", output), 0);
    document("Tytuł", "K001", "K002");
    const int counted = plat::write_failures();
    qeltest::feed_keys("\\ESC");
    EXPECT_EQ(OPRBi1p1(-2), kLabelsNotWritten);
    EXPECT_EQ(qeltest::last_message(), 105);
    EXPECT_GT(plat::write_failures(), counted);
    EXPECT_NE(plat::write_failure(), 0);
    EXPECT_EQ(FDkre1, nullptr);
    EXPECT_FALSE(FDkre2.is_open());
    EXPECT_EQ(spawns(), "") << "nothing shown";
    plat::remove(output);
  }
  // A batch run into "kody.kre" on a disk that fills at the third document
  // (its write fails): the first two documents' labels stay, the third's
  // are not half there, and the run is told to end.
  KODkreF = 1;
  write("kody.kre", "");
  document("Tytuł", "K001", "K002");
  ASSERT_EQ(OPRBi1p1(-3), 0);
  document("Tytuł", "K003", "K004");
  ASSERT_EQ(OPRBi1p1(-4), 0);
  plat::set_fault_injector([](plat::FileOp op, int, uint32_t, uint32_t* short_write) {
    if (op != plat::FileOp::Write) return 0;
    *short_write = 3;  // part of "K005\r\n" lands before the disk is full
    return ENOSPC;
  });
  document("Tytuł", "K005", "K006");
  const int counted = plat::write_failures();
  qeltest::feed_keys("\\ESC");
  EXPECT_EQ(OPRBi1p1(-4), kLabelsNotWritten);
  plat::set_fault_injector(nullptr);
  const int noted = plat::write_failures();
  EXPECT_GT(noted, counted);
  EXPECT_EQ(OPRBi1p1(-4), -1) << "the output was given up";
  EXPECT_EQ(OPRBi1p1(-5), 0);
  EXPECT_EQ(plat::write_failures(), noted) << "said once";
  EXPECT_EQ(slurp("kody.kre"), "K001\r\nK002\r\nK003\r\nK004\r\n");
}

// ---- labels for the document on screen: choose a barcode, or "*"

const char* kBase = R"(
index TY tytul 60
field 245
sub a index TY
field 852
sub h
sub k
doc
245 $a Łódź 1995
852 $h H1 $k K001
852 $h H2 $k K002
)";

uint16_t positions[kDocEntryRoom];

class LabelsFromScreen : public Labels {
 protected:
  void SetUp() override {
    Labels::SetUp();
    ASSERT_EQ(qelfix::build("etyk", kBase), "");
    ASSERT_EQ(qelfix::open("etyk", 'r'), 0);
    wsklitE = wsklitK = wsklitM = 0;
    A = element("245", "a");
    H = element("852", "h");
    K = element("852", "k");
    KODkreQ = K;
    nrdok = qelfix::built()[0];
    ASSERT_EQ(CZYTbaz0(), 0);
    PTRppB = positions;
    EKRdlw = 80;
    ASSERT_EQ(BUFDPR(0), 0);
    count = OPIdok1.h.count;
    write("etyk.txt", ph(K) + " " + ph(A) + "\n");
  }
  void TearDown() override {
    qeltest::drop_script();
    PTRppB = nullptr;
    qelfix::close();
    Labels::TearDown();
  }
  void keys(const std::string& script) {
    const std::string path = dir + "/keys.txt";
    std::ofstream(path, std::ios::binary) << script << "\n";
    qeltest::use_script(path);
  }
  int16_t count = 0;
};

TEST_F(LabelsFromScreen, ChosenBarcodeOrAll) {
  keys("\\STD \\ENTE");
  EXPECT_EQ(OPRBi1p(), 0);
  EXPECT_EQ(slurp("kody.tmp"), "K002 Lodz 1995\r\n");
  // The document is read and shown again.
  EXPECT_EQ(OPIdok1.h.count, count);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), 5), qelfix::mz("Łódź "));
  EXPECT_EQ(plat::cell_char(0, 0), '2');

  keys("*");
  EXPECT_EQ(OPRBi1p(), 0);
  EXPECT_EQ(slurp("kody.tmp"), "K001 Lodz 1995\r\nK002 Lodz 1995\r\n");
}

TEST_F(LabelsFromScreen, DisplayFlagsComeBackAndF10WritesNothing) {
  // Names hidden on screen: the labels still see the whole document.
  wsknaz = 0x0100;
  keys("*");
  EXPECT_EQ(OPRBi1p(), 0);
  EXPECT_EQ(slurp("kody.tmp"), "K001 Lodz 1995\r\nK002 Lodz 1995\r\n");
  EXPECT_EQ(wsknaz, 0x0100);
  EXPECT_EQ(EKRdlw, 80);
  ASSERT_EQ(plat::remove("kody.tmp"), 0);

  keys("\\F0");
  EXPECT_EQ(OPRBi1p(), 0);
  EXPECT_FALSE(plat::exists("kody.tmp"));
  EXPECT_EQ(OPIdok1.h.count, count);

  // No label element, or no text-start table: nothing at all.
  KODkreQ = 0;
  EXPECT_EQ(OPRBi1p(), 0);
  KODkreQ = K;
  PTRppB = nullptr;
  EXPECT_EQ(OPRBi1p(), 0);
  EXPECT_FALSE(plat::exists("kody.tmp"));
}

}  // namespace

namespace {

TEST_F(LabelsFromScreen, TheChoiceListShowsLettersAsTheScreenDoes) {
  // Plain Latin letters on screen: the list of barcodes shows them so too,
  // while the labels are made from the document as it is.
  qelfix::close();
  ASSERT_EQ(qelfix::build("etyk2", R"(
field 245
sub a
field 852
sub h
sub k
doc
245 $a Tytuł
852 $h H1 $k Ść01
852 $h H2 $k Ść02
)"),
            "");
  ASSERT_EQ(qelfix::open("etyk2", 'r'), 0);
  KODkreQ = element("852", "k");
  nrdok = qelfix::built()[0];
  ASSERT_EQ(CZYTbaz0(), 0);
  pollit = 1;
  // A narrow document window: redrawn at the end, it leaves the list's
  // rows on the screen.
  EKRdlw = 20;
  ASSERT_EQ(BUFDPR(0), 0);
  write("etyk.txt", ph(KODkreQ) + "\n");
  keys("\\STD \\ENTE");
  EXPECT_EQ(OPRBi1p(), 0);
  EXPECT_EQ(plat::cell_char(6, 27), 'S');
  EXPECT_EQ(plat::cell_char(6, 28), 'C');
  EXPECT_EQ(plat::cell_char(7, 27), 'S');
  EXPECT_EQ(pollit, 1);
  EXPECT_EQ(EKRdlw, 20);
  EXPECT_EQ(slurp("kody.tmp"), "Sc02\r\n");
  pollit = 0;
  EKRdlw = 80;
}

}  // namespace

namespace {

TEST_F(LabelsFromScreen, TheChosenBarcodeAfterASeparatorAlone) {
  // A stored text of a separator alone before the barcodes: packing
  // leaves it out, and the label is still the chosen barcode's.
  qelfix::close();
  ASSERT_EQ(qelfix::build("etyk3", R"(
field 245
sub a
field 852
sub h
sub k
doc
245 $a Tytuł
852 $h | $k K001
852 $h H2 $k K002
)"),
            "");
  ASSERT_EQ(qelfix::open("etyk3", 'r'), 0);
  KODkreQ = element("852", "k");
  nrdok = qelfix::built()[0];
  ASSERT_EQ(CZYTbaz0(), 0);
  ASSERT_EQ(OPIdok1.h.count, 8) << "the separator is stored as a text";
  ASSERT_EQ(BUFDPR(0), 0);
  write("etyk.txt", ph(KODkreQ) + "\n");
  struct Case {
    const char* keys;
    const char* labels;
  } cases[] = {
      {"\\ENTE", "K001\r\n"},
      {"\\STD \\ENTE", "K002\r\n"},
      {"*", "K001\r\nK002\r\n"},
  };
  for (const Case& c : cases) {
    keys(c.keys);
    EXPECT_EQ(OPRBi1p(), 0);
    EXPECT_EQ(slurp("kody.tmp"), c.labels) << c.keys;
  }
}

}  // namespace

}  // namespace labels_test
