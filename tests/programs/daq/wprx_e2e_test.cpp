// DAQ's XML reader (kind 12) end to end: files written by Python's
// ElementTree in UTF-8 and windows-1250 (well-formed for xmllint) and a
// file written by hand imported into a fixture catalogue; the index
// audited after each import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers.h"
#include "tests/programs/qel/isorecord.h"

namespace wprx_e2e_test {

namespace {

using daqread::importKeys;
using daqread::mzLines;
using qeltest::Command;
using qeltest::RunResult;
using qeltest::sh;
using qeltest::typed;

const char* const kCatalogue =
    "index TY tytul 40\n"
    "field TYT\nsub ti index TY\n"
    "field AUT\nsub au\nsub rola\n"
    "doc\nTYT $ti Zasiew\n";

// Two rec elements (the second with an empty au and an unknown child in
// capitals, TI), written in the encoding given; the text holds the
// characters that the XML writer escapes, Polish letters, a Greek letter
// of the conversion table, a snowman that no table holds, a "~".
const char* const kWriter = R"(
import sys, xml.etree.ElementTree as ET
root = ET.Element('katalog')
r = ET.SubElement(root, 'rec')
ET.SubElement(r, 'ti').text = 'Zażółć <gęślą> & "jaźń" ~ 5\n  Ω'
ET.SubElement(r, 'au').text = 'Nowak'
ET.SubElement(r, 'rola').text = 'autor \u2603'
r = ET.SubElement(root, 'rec')
ET.SubElement(r, 'ti').text = 'Drugi'
ET.SubElement(r, 'au')
ET.SubElement(r, 'TI').text = 'obcy'
ET.ElementTree(root).write(sys.argv[2], encoding=sys.argv[1], xml_declaration=True)
)";

class XmlReader : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kCatalogue); }
};

// Both encodings give the same documents: one per rec element (the tag
// typed in capitals), an occurrence of the field per child element, the
// entities and the character references decoded, the letters in the
// database's code page, "~" doubled, a character without a letter as its
// escape, line breaks and runs of blanks one blank; the child TI (the
// mask's name is ti) shown and skipped, the empty au giving nothing.
TEST_F(XmlReader, ElementTreeInUtf8AndWindows1250) {
  box_.write("w.py", kWriter);
  for (const char* coding : {"utf-8", "windows-1250"}) {
    const std::string file = std::string(coding) + ".xml";
    Command c = sh(box_, "/usr/bin/python3 w.py " + std::string(coding) + " " + file + " && xmllint --noout " + file);
    ASSERT_EQ(c.status, 0) << c.out;
    RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'X', "", file, typed("REC") + "\\ENTE \\ESC "));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  }
  // The windows-1250 file writes the snowman as a character reference.
  EXPECT_NE(box_.read("windows-1250.xml").find("&#9731;"), std::string::npos);
  const std::vector<std::string> one = mzLines({"TYT/ti=Zażółć <gęślą> & \"jaźń\" ~~ 5 ~^W", "AUT/au=Nowak",
                                                "AUT/rola=autor ~{9731}x", "--", "TYT/ti=Drugi", "--"});
  std::vector<std::string> both = one;
  both.insert(both.end(), one.begin(), one.end());
  EXPECT_EQ(added(), both);
  audit();
}

// A file written by hand: the record tag in another case, the entities of
// the table (a blank for &nbsp;, an unknown entity kept), hexadecimal and
// decimal references, an element with attributes shown and skipped, a
// self-closing element, text outside the records passed over, a record
// left open at the end not written; ISO-8859-2 by its declaration.
TEST_F(XmlReader, HandWrittenFile) {
  box_.write("h.xml",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<lista>poza<Rec><ti>A&nbsp;&lt;b&gt;&amp;&apos;&eacute;"
             "&#x105;&#380;\xB1\xB6</ti>\n<au lang=\"pl\">z atrybutem</au><rola/><au>Kowal</au></Rec>"
             "<REC><ti>Otwarty");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'X', "", "h.xml", typed("rec") + "\\ENTE \\ESC "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), mzLines({"TYT/ti=A <b>&'&eacute;ążąś", "AUT/au=Kowal", "--"}));
  audit();
}

// The record tag is at most 21 characters: the prompt takes no more.
TEST_F(XmlReader, RecordTagOfTwentyOneCharacters) {
  const std::string tag = "abcdefghijklmnopqrstu";
  box_.write("t.xml", "<" + tag + "><ti>Pierwszy</ti></" + tag + ">");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'X', "", "t.xml", typed(tag + "vwxyz") + "\\ENTE "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), mzLines({"TYT/ti=Pierwszy", "--"}));
  audit();
}

// A record larger than the input buffer is reported and skipped, a value
// larger than the edit form too; the records after them are read.
TEST_F(XmlReader, OversizedRecordAndValue) {
  std::string big;
  for (int k = 0; k < 16000; ++k) big += "<au>abcdefgh</au>";
  const std::string huge(70000, 'x');
  box_.write("b.xml", "<rec>" + big + "</rec><rec><ti>" + huge + "</ti><au>Po</au></rec><rec><ti>Dalej</ti></rec>");
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'X', "", "b.xml", typed("rec") + "\\ENTE "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), mzLines({"AUT/au=Po", "--", "TYT/ti=Dalej", "--"}));
  const std::string log = box_.read("qel.log");
  EXPECT_NE(log.find("Za d\x92ugi dokument"), std::string::npos) << log;
  EXPECT_NE(log.find("pomini\x91ta"), std::string::npos) << log;
  audit();
}

// One text gives one stored form whichever reader took it: the same
// values through the USMARC reader in UTF-8 and through the XML reader
// give byte-identical documents.  A control field keeps every blank in
// its place ("+"), runs of them and those at its ends; a data value is
// packed as every stored value is (its end blanks dropped, a run of
// blanks one); a line break and a tab are each a blank, said; letters
// with marks composed and not are one form.
class OneTextOneForm : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kFields); }
  static constexpr const char* kFields = "field 008\nsub c\nfield 245\nsub a\nsub b\ndoc\n245 $a Zasiew\n";
};

TEST_F(OneTextOneForm, IsoAndXmlStoreTheSameBytes) {
  struct Value {
    std::string f008, a, b;
  };
  const std::vector<Value> values = {
      {"  240305s1999    pl  a  ", "two  blanks   inside", "  leading"},
      {"240305|1999 |  pl", "trailing  ", "   end"},
      {" 1  2   3    4 ", " both ends ", "a\tb"},
      {"x", "line\nbreak", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87  ge\xCC\x81sla\xCC\x81"},
  };
  std::string iso, xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<katalog>\n";
  for (const Value& v : values) {
    iso += isotest::record({{"008", v.f008}, {"245", "  \x1F" "a" + v.a + "\x1F" "b" + v.b}}, "am", 'a', "   ");
    xml += "  <rec>\n    <c>" + v.f008 + "</c>\n    <a>" + v.a + "</a>\n    <b>" + v.b + "</b>\n  </rec>\n";
  }
  xml += "</katalog>\n";
  box_.write("in.mrc", iso);
  box_.write("in.xml", xml);
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'Z', "U N ", "in.mrc", "\\ESC "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> fromIso = added();
  // Each value as the rules store it, in the database's bytes.
  EXPECT_EQ(fromIso, mzLines({"008/c=++240305s1999++++pl++a++", "245/a=two blanks inside", "245/b=leading", "--",
                              "008/c=240305!1999+!++pl", "245/a=trailing", "245/b=end", "--",
                              "008/c=+1++2+++3++++4+", "245/a=both ends", "245/b=a b", "--",
                              "008/c=x", "245/a=line break", "245/b=Zażółć g~'esl~'a", "--"}));
  const std::string isoLog = box_.read("qel.log");
  qeltest::sh(box_, "rm -f KAT.* kat.*");
  make(kFields);
  box_.write("qel.log", "");
  r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'X', "", "in.xml", typed("rec") + "\\ENTE \\ESC "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), fromIso);
  // The line break and the tab said by both, with their records.
  const std::string xmlLog = box_.read("qel.log");
  for (const std::string& log : {isoLog, xmlLog}) {
    EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord nr 3, bajty 09")), std::string::npos)
        << log;
    EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord nr 4, bajty 0A")), std::string::npos)
        << log;
  }
}

}  // namespace

}  // namespace wprx_e2e_test
