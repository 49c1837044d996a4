// Printing one's own catalogue by the steps of docs/QEL.md and the format
// language of docs/HOLT.md: a card format written by those rules, compiled
// with HOLT in the catalogue's folder, the settings file beside it, a
// print script in the folder QEL runs in; the catalogue lies outside that
// folder (in a folder with a dot in its name), named in the list by an
// absolute or a relative path.  Ctrl+F8 3 on a document prints its card.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace print_docs_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kDir = "j.kowalski/bazy";

const char* const kCatalogue =
    "field 100\nsub a\n"
    "field 245\nsub a\nsub b\nsub c\n"
    "field 650\nsub a\n"
    "doc\n"
    "100 $a Prus, Bolesław\n"
    "245 $a Lalka $c Bolesław Prus\n"
    "650 $a Powieść polska $a Warszawa\n";

// The card of docs/HOLT.md: the author, the title with its statement of
// responsibility, the headings separated by "; ", the number and a line.
const char* const kCard =
    "Karta katalogowa wg docs/HOLT.md\n"
    "$$$\n"
    "<K> prolog\n"
    "<PD><K> dokument\n"
    "<Np>100<K>\n"
    "<Npp>a<K><PPj><Dpp><crlf><K>\n"
    "<Np>245<K>\n"
    "<PjI>   <K>\n"
    "<PjK>.<crlf><K>\n"
    "<Npp>a<K><PPj><Dpp><K>\n"
    "<Npp>b<K><PPj> : <Dpp><K>\n"
    "<Npp>c<K><PPj> / <Dpp><K>\n"
    "<Np>650<K>\n"
    "<PjI>   Hasla: <K>\n"
    "<PjK><crlf><K>\n"
    "<Npp>a<K><PPj><Dpp><K>\n"
    "<PPwp><Dpp><K>\n"
    "<PPws>; <Dpp><K>\n"
    "<PPwo>; <Dpp><K>\n"
    "<KD>          nr <Odrr><0><crlf>----------<crlf><K>\n"
    "<EP>\n";

// The settings file: the database and the list from qeld.par, printer 2
// (EP), the format KART, no summary.
const char* const kSettings =
    "Baza:@\r\nSposob wybierania:@\r\nLista:@\r\nDruk:2\r\nx:x\r\nKonwersja:3\r\nFormat:KART\r\n"
    "Od dokumentu:1\r\nLiczba dokumentow:*\r\nKopie:N\r\nParametr 1:@\r\nParametr 2:@\r\nTytul:##\r\nx:x\r\n";

// The card line's script: QELD with the settings KART, found on PATH, as
// a batch job without the terminal.
const char* const kScript =
    "#!/bin/sh\n"
    "QEL_CONSOLE=headless QEL_KEYS= QEL_SCREEN=druk.ekr QELD =KART </dev/null >druk.out 2>&1\n";

std::string binDir() {
  const std::string qel = qeltest::program_path("QEL");
  return qel.substr(0, qel.rfind('/'));
}

TEST(PrintByTheDocs, ACardOfACatalogueOutsideQelsFolder) {
  for (const bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "absolute" : "relative");
    Sandbox box;
    std::filesystem::create_directories(box.path(kDir));
    box.mkdir("work");
    ASSERT_EQ(qeltest::inDir(box.path(kDir), [] { return qelfix::build("kat", kCatalogue); }), "");
    // Step 1: the format compiled in the catalogue's folder.
    box.write(std::string(kDir) + "/OPAAKART.SFO", kCard);
    const RunResult holt = box.run(
        "/bin/sh", {"-c", std::string("cd ") + kDir + " && exec \"$0\" OPAAKART EP 0", qeltest::program_path("HOLT")});
    ASSERT_EQ(holt.exit_code, 0) << holt.out;
    ASSERT_TRUE(box.exists(std::string(kDir) + "/OPEPKART.TTT")) << holt.out;
    // Step 2: the settings file beside it.
    box.write(std::string(kDir) + "/USTKART.UST", kSettings);
    // Step 3: the script in the folder QEL runs in.
    box.write("work/32katkka.bat", kScript);
    ::chmod(box.path("work/32katkka.bat").c_str(), 0755);
    const std::string path = absolute ? box.path(kDir) + "/kat" : std::string("../") + kDir + "/kat";
    box.write("work/bazospis", "SYS\nKatalog T " + path + "\n");

    RunOptions o;
    const char* sysPath = std::getenv("PATH");
    o.env = {{"PATH", binDir() + ":" + (sysPath ? sysPath : "/usr/bin:/bin")}};
    const RunResult r =
        box.run("/bin/sh", {"-c", "cd work && exec \"$0\" bazospis", qeltest::program_path("QEL")},
                "\\ENTE \\F5 5 \\ENTE \\FC8 3 \\ESC \\F0 \\F0 \\F0 \\F0", o);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    ASSERT_TRUE(box.exists("work/KAT.PRN")) << box.read("work/druk.out") << r.screen_text();
    const std::string card = box.read("work/KAT.PRN");
    for (const char* line : {"Prus, Bolesław\r\n", "   Lalka / Bolesław Prus.\r\n",
                             "   Hasla: Powieść polska; Warszawa\r\n"})
      EXPECT_NE(card.find(qelfix::mz(line)), std::string::npos) << line << "\n" << card;
  }
}

}  // namespace

}  // namespace print_docs_e2e_test
