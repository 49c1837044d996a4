// The document editor end to end: edprobe builds a fixture database, runs
// the editor on one of its documents with a key file on the headless
// console, and prints the exit code and the edited document packed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "edrun.h"
#include "support/harness.h"

namespace editor_e2e_test {

namespace {

using namespace edrun;

// ---------------------------------------------------------------- cases
//
// Each case: a document, keys ending with the save key, the options, and
// the document as it is packed afterwards.
struct Case {
  const char* name;
  int doc;
  std::string keys;
  std::vector<std::string> options;
  Lines packed;
};

class EditorCase : public ::testing::TestWithParam<Case> {};

TEST_P(EditorCase, PacksTheEditedDocument) {
  const Case& c = GetParam();
  Edit e = edit(c.doc, c.keys, c.options);
  ASSERT_EQ(e.code, 0) << e.run.out << e.run.screen_text();
  EXPECT_EQ(e.exit, 66);
  EXPECT_EQ(e.packed, c.packed) << e.run.screen_text();
}

std::string caseName(const ::testing::TestParamInfo<Case>& i) { return i.param.name; }

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Typing, EditorCase,
    ::testing::Values(
        // Typing inserts at the first text position.
        Case{"InsertAtTextStart", 2, "X Y \\F8", {}, {"245", " $a XYDziady"}},
        // Replace mode overwrites, and switches to insert on the end mark.
        Case{"ReplaceThenInsertAtEnd", 2, "\\INS a b c d e f g h \\F8", {}, {"245", " $a abcdefgh"}},
        // A blank before the end mark: a later insertion moves the end
        // mark on instead of writing the blank over it.
        Case{"BlankBeforeEndMarkKeepsTheMark", 1, "\\END \\SPAC \\HOM x \\F8", {},
             {"100", " $a xMickiewicz, Adam", "245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie"}},
        // Letters of other languages become their escapes; Polish letters
        // of the database's code page stay themselves in every code page.
        Case{"EscapesInMazovia", 2, "ć Ą ü \\F8", {"cp=0"}, {"245", " $a \\x8D\\x8F~:uDziady"}},
        Case{"EscapesInLatin2", 2, "ć Ą ü \\F8", {"cp=1"}, {"245", " $a \\x86\\xA4~:uDziady"}},
        Case{"EscapesInIso", 2, "ć Ą ü \\F8", {"cp=2"}, {"245", " $a \\xE6\\xA1~:uDziady"}},
        Case{"EscapesInWindows", 2, "ć Ą ü \\F8", {"cp=3"}, {"245", " $a \\xE6\\xA5~:uDziady"}},
        // Alt+B, the letter O, Enter types "~:O".
        Case{"SpecialCharacterTable", 2, "\\<A-b> O \\ENTE \\F8", {}, {"245", " $a ~:ODziady"}},
        // A numerator of two letters and five digits.
        Case{"NumeratorPlaceholder", 2, "\\<A-f> \\F8", {}, {"245", " $a KS_____Dziady"}},
        Case{"NumeratorPlaceholderHash", 2, "\\<A-p> \\F8", {}, {"245", " $a KS#####Dziady"}},
        // Alt+U swaps the case and moves on.
        Case{"SwapCase", 2, "\\<A-u> \\<A-u> \\F8", {}, {"245", " $a dZiady"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Deleting, EditorCase,
    ::testing::Values(
        // Del in the middle: the rest of the row moves left, the end mark
        // stays where it is.
        Case{"DelInText", 1, "\\STD \\STP \\STP \\DEL \\F8", {},
             {"100", " $a Mickiewicz, Adam", "245", " $a Pa Tadeusz", " $b czyli ostatni zajazd na Litwie"}},
        Case{"BackspaceInText", 2, "\\STP \\STP \\COF \\F8", {}, {"245", " $a Diady"}},
        // Ctrl+F7 without a block empties the text; the empty subfield is
        // dropped by packing.
        Case{"CutCurrentText", 1, "\\STD \\FC7 \\F8", {},
             {"100", " $a Mickiewicz, Adam", "245", " $b czyli ostatni zajazd na Litwie"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Blocks, EditorCase,
    ::testing::Values(
        // F7 three times, copy, Tab to a new subfield, paste.
        Case{"CopyBlockAndPaste", 2, "\\F7 \\F7 \\F7 \\FS7 \\TBL \\F6 \\F8", {}, {"245", " $a Dziady", " $b Dzi"}},
        // Cut the block and paste it elsewhere.
        Case{"CutBlockAndPaste", 2, "\\F7 \\F7 \\FC7 \\END \\F6 \\F8", {}, {"245", " $a iadyDz"}},
        // Shift+F12 and a comma mark up to the comma; Shift+F12 elsewhere
        // moves the marked text there.
        Case{"MarkToCharacterAndMove", 1, "\\<S-F12> , \\STD \\<S-F12> \\F8", {},
             {"100", " $a , Adam", "245", " $a Pan TadeusMickiewiczz", " $b czyli ostatni zajazd na Litwie"}},
        // Shift+F12 and Enter mark to the end of the text.
        Case{"MarkToEndOfText", 1, "\\STP \\STP \\STP \\<S-F12> \\ENTE \\FS7 \\STD \\F6 \\F8", {},
             {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz",
              " $b czykiewicz, Adamli ostatni zajazd na Litwie"}},
        // A keystroke buffer typed with Alt+digit; Alt+F7 fills one.
        Case{"KeystrokeBuffer", 2, "\\<A-1> \\F8", {"buf=1:Hello "}, {"245", " $a Hello Dziady"}},
        Case{"BlockIntoKeystrokeBuffer", 2, "\\FA7 2 \\TBL \\<A-2> \\F8", {}, {"245", " $a Dziady", " $b Dziady"}},
        // A buffer of 120 bytes marked as continued types the next one too.
        Case{"ContinuedKeystrokeBuffers", 2, "\\FA1 * 1 \\<A-1> \\F8",
             {"buf=1:" + times("x", 120), "buf=2:yz"}, {"245", " $a " + times("x", 120) + "yzDziady"}},
        // Buffer 5, not marked as continued, ends the text.
        Case{"BufferWithoutContinuation", 2, "\\<A-5> \\F8", {"buf=5:ab", "buf=6:cd"}, {"245", " $a abDziady"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Elements, EditorCase,
    ::testing::Values(
        // Alt+D and a subfield name split the text at the cursor.
        Case{"Split", 1, "\\STD \\STPC \\<A-d> b \\ENTE X \\F8", {},
             {"100", " $a Mickiewicz, Adam", "245", " $a Pan", " $b XTadeusz", " $b czyli ostatni zajazd na Litwie"}},
        // Alt+T joins the next subfield of the same field.
        Case{"Join", 1, "\\STD \\<A-t> \\F8", {},
             {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz czyli ostatni zajazd na Litwie"}},
        // Alt+T on the last subfield of a field: nothing joins.
        Case{"JoinOnLastSubfield", 2, "\\<A-t> X \\F8", {}, {"245", " $a XDziady"}},
        // Enter goes to the next field of the structure, created at the end.
        Case{"EnterCreatesNextField", 2, "\\ENTE P \\F8", {}, {"245", " $a Dziady", "650", " $a P"}},
        // Enter from an empty field: the empty field gives way.
        Case{"EnterLeavesEmptyField", 0, "\\ENTE T \\F8", {}, {"245", " $a T"}},
        // Enter on the last visible field of the structure: nothing.
        Case{"EnterOnLastField", 3, "\\ENTE \\ENTE \\ENTE x \\F8", {"mask=651/:02"},
             {"245", " $a Ala", " $c Cel", "650", " $a Poezja", "650", " $a xProza2"}},
        // F4 goes back to the field before, created before the current one.
        Case{"F4CreatesPreviousField", 2, "\\F4 A \\F8", {}, {"100", " $a A", "245", " $a Dziady"}},
        // Tab creates the next subfield; between two entries when the
        // structure's next one is missing.
        Case{"TabCreatesNextSubfield", 2, "\\TBL x \\F8", {}, {"245", " $a Dziady", " $b x"}},
        Case{"TabCreatesMissingBetween", 3, "\\TBL B \\F8", {},
             {"245", " $a Ala", " $b B", " $c Cel", "650", " $a Poezja", "650", " $a Proza2"}},
        // Tab in the last subfield whose next one is hidden: the bell.
        Case{"TabBeforeHiddenLastSubfield", 1, "\\STD \\TBL \\TBL x \\F8", {"mask=245/c:02"},
             {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $b xczyli ostatni zajazd na Litwie"}},
        // Shift+Tab at the first text byte: the previous subfield, created
        // before the current one.
        Case{"ShiftTabCreatesPrevious", 3, "\\STPC \\STPC \\TAB x \\F8", {},
             {"245", " $a Ala", " $b x", " $c Cel", "650", " $a Poezja", "650", " $a Proza2"}},
        // Esc with a blank and a name adds that subfield; without the blank
        // a field; the beginning of a name is enough.
        Case{"EscAddsSubfield", 2, "\\ESC \\SPAC b \\ENTE x \\F8", {}, {"245", " $a Dziady", " $b x"}},
        Case{"EscAddsFieldByPrefix", 1, "\\ESC 6 5 \\ENTE y \\F8", {},
             {"100", " $a Mickiewicz, Adam", "650", " $a y", "245", " $a Pan Tadeusz",
              " $b czyli ostatni zajazd na Litwie"}},
        // New occurrences: Shift+F5 after the current field, Shift+F6 of the
        // current subfield.
        Case{"NewFieldOccurrence", 2, "\\FS5 N \\F8", {}, {"245", " $a Dziady", "245", " $a N"}},
        Case{"NewSubfieldOccurrence", 2, "\\FS6 M \\F8", {}, {"245", " $a Dziady", " $a M"}},
        // Ctrl+F5 duplicates the field with its text.
        Case{"DuplicateField", 2, "\\FC5 Z \\F8", {}, {"245", " $a Dziady", "245", " $a ZDziady"}},
        // Alt+Home puts the fields in structure order.
        Case{"StructureOrder", 2, "\\ENTE P \\ESC 1 0 0 \\ENTE A \\<A-HOME> \\F8", {},
             {"100", " $a A", "245", " $a Dziady", "650", " $a P"}},
        // F12: the word before the cursor names a subfield or a field.
        Case{"WordToSubfield", 1, "\\STD \\END \\SPAC c \\<F12> X \\F8", {},
             {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie",
              " $c X"}},
        Case{"WordToField", 1, "\\STD \\STPC \\SPAC 6 5 0 \\<F12> X \\F8", {},
             {"100", " $a Mickiewicz, Adam", "245", " $a Pan", "650", " $a XTadeusz",
              " $a czyli ostatni zajazd na Litwie"}},
        // Alt+F5 renames the field when the subfield names agree.
        Case{"RenameField", 1, "\\FA5 4 \\ENTE \\F8", {},
             {"651", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    FieldStore, EditorCase,
    ::testing::Values(
        // Alt+Y cuts the field, Alt+V puts it after the current one.
        Case{"CutAndPasteField", 1, "\\<A-y> \\<A-v> \\F8", {},
             {"245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie", "100", " $a Mickiewicz, Adam"}},
        // Alt+K marks, Alt+G moves the marked field after the current one.
        Case{"MoveMarkedField", 1, "\\<A-k> \\STD \\<A-g> \\F8", {},
             {"245", " $a Pan Tadeusz", " $b czyli ostatni zajazd na Litwie", "100", " $a Mickiewicz, Adam"}},
        // The cut field's bytes are the clipboard too.
        Case{"CutFieldIsClipboard", 1, "\\<A-y> \\F6 \\F8", {},
             {"245", " $a 100 aMickiewicz, Adam Pan Tadeusz", " $b czyli ostatni zajazd na Litwie"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Copying, EditorCase,
    ::testing::Values(
        // Ctrl+F6, "*" (the first of the list), add or replace.
        Case{"CopyDocumentAdd", 1, "\\FC6 * D \\F8", {"list=2"},
             {"100", " $a Mickiewicz, Adam", "245", " $a Dziady", "245", " $a Pan Tadeusz",
              " $b czyli ostatni zajazd na Litwie"}},
        Case{"CopyDocumentReplace", 1, "\\FC6 * Z \\F8", {"list=2"}, kDoc2},
        // Into an empty document without asking.
        Case{"CopyDocumentIntoEmpty", 0, "\\FC6 * \\F8", {"list=2"}, kDoc2}),
    caseName);

// ------------------------------------------------------------ exit codes

TEST(Editor, ExitCodes) {
  struct ExitCase {
    const char* name;
    int doc;
    std::string keys;
    std::vector<std::string> options;
    int exit;
  } cases[] = {
      {"F10Unchanged", 2, "\\F0", {}, 68},
      {"F8Unchanged", 2, "\\F8", {}, 67},
      {"F9Unchanged", 2, "\\F9", {}, 67},
      {"F9ChangedConfirmed", 2, "x \\F9 T", {}, 67},
      {"F10AfterBlanksOnly", 0, "\\SPAC \\SPAC \\F0", {}, 68},
      {"F10AfterMessage560ThenF9", 2, "x \\F0 \\ESC \\F9 T", {}, 67},
      {"CtrlF10Entering", 2, "\\FC0", {"wprmod=0"}, 103},
      {"AltF10Entering", 2, "\\FA0", {"wprmod=0"}, 113},
      {"CtrlF10ModifyingIgnored", 2, "\\FC0 \\F0", {}, 68},
      {"AltF10ChangedStays", 2, "x \\FA0 \\F9 T", {"wprmod=0"}, 67},
      {"CtrlF9Loads", 2, "\\FC9", {"iso=7"}, 7},
      {"CtrlF12Loads", 2, "\\<C-F12>", {"iso=9"}, 9},
      {"CtrlF9LoadedGoesOn", 2, "\\FC9 \\F0", {}, 68},
  };
  for (const ExitCase& c : cases) {
    Edit e = edit(c.doc, c.keys, c.options);
    EXPECT_EQ(e.code, 0) << c.name << "\n" << e.run.screen_text();
    EXPECT_EQ(e.exit, c.exit) << c.name;
  }
}

TEST(Editor, KeysAtTheEdgesOfAnElementChangeNothing) {
  // Each rings the bell; the document stays unchanged, so F8 abandons.
  struct {
    const char* name;
    int doc;
    std::string keys;
  } cases[] = {
      {"BackspaceAtTheFirstTextByte", 2, "\\COF"},
      {"BackspaceAtTheTextOfTheNextSubfield", 1, "\\STD \\TBL \\COF"},
      // Document 7's 650 $a goes on to the third row: column 0 there.
      {"BackspaceInColumnZero", 7, "\\STD \\STD \\HOM \\COF"},
      {"DelOnTheEndMark", 2, "\\END \\DEL"},
      {"JoinWithoutAFollowingSubfield", 2, "\\<A-t>"},
  };
  for (const auto& c : cases) {
    Edit e = edit(c.doc, c.keys + " \\F8");
    EXPECT_EQ(e.exit, 67) << c.name << "\n" << e.run.screen_text();
    EXPECT_EQ(e.changed, "0 0") << c.name;
  }
}

TEST(Editor, F10InChangedDocumentShowsMessage560) {
  Edit e = edit(2, "x \\F0");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Przed końcem trzeba wprowadzić lub zrezygnować"));
}

TEST(Editor, ChangesMarkTheIndexesOfTheirElements) {
  Edit e = edit(1, "x \\STD \\STD x \\F8");
  EXPECT_EQ(e.changed, "1 1");
  EXPECT_EQ(e.outdated, "AU");
  e = edit(2, "\\TBL x \\F8");
  EXPECT_EQ(e.changed, "1 0");
  EXPECT_EQ(e.outdated, "");
}

// ------------------------------------------------------------- reflow

TEST(Editor, TypingPastTheRowReflowsTheLastWord) {
  Edit e = edit(2, "\\END " + times("\\Spac s l o w o ", 11) + "\\F8");
  ASSERT_EQ(e.exit, 66);
  EXPECT_EQ(e.packed, (Lines{"245", " $a Dziady" + times(" slowo", 11)}));
  EXPECT_EQ(e.run.row(0), "245   aDziady" + times(" slowo", 10));
  EXPECT_EQ(e.run.row(1), "slowo");
}

TEST(Editor, OneWordRowIsBrokenWithSoftBreak) {
  Edit e = edit(0, times("x ", 75) + "\\F8");
  ASSERT_EQ(e.exit, 66);
  EXPECT_EQ(e.packed, (Lines{"100", " $a " + times("x", 75)}));
  EXPECT_EQ(e.run.row(0), "100   a" + times("x", 63) + "~{}");
  EXPECT_EQ(e.run.row(1), times("x", 12));
}

TEST(Editor, DelDoesNotPullFromTheNextRow) {
  // 245 $b made long enough to go on to the next row, then Del on its
  // first byte: the row moves left up to its end, the next row stays.
  const std::string longer = "\\STD \\END " + typed(times(" abcdefghij", 7)) + "\\HOMC \\STD \\STPC \\STPC \\STPC ";
  Edit before = edit(1, longer + "\\F8");
  Edit after = edit(1, longer + "\\DEL \\F8");
  ASSERT_EQ(after.exit, 66);
  const std::string row = before.run.row(1);
  ASSERT_GT(row.size(), 70u);
  EXPECT_EQ(after.run.row(1), row.substr(0, 20) + row.substr(21));
  EXPECT_EQ(after.run.row(2), before.run.row(2));
  EXPECT_EQ(after.packed[4], " $b zyli ostatni zajazd na Litwie" + times(" abcdefghij", 7));
}

TEST(Editor, KeystrokeBufferTakesAt128Bytes) {
  // 150 bytes of text go into buffer 3 as 128: the list shows two pieces.
  Edit e = edit(1, "\\STD \\END " + typed(times(" abcdefghij", 15)) + "\\FA7 3 \\FA1");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(0), "bufor 3:  "));
  EXPECT_NE(e.run.row(1), "");
  EXPECT_EQ(e.run.row(1).find("==>"), std::string::npos);
  EXPECT_EQ(e.run.row(2), "");
}

// -------------------------------------------------------- mask switch

TEST(Editor, MaskSwitchRepacksAndLaysOutAgain) {
  // Runs of blanks and empty subfields do not survive the new layout.
  Edit e = edit(2, "\\TBL \\SPAC x \\SPAC \\SPAC \\SPAC y \\TBL \\F3 \\F8");
  ASSERT_EQ(e.exit, 66);
  EXPECT_EQ(e.run.row(0), "245   aDziady bx y");
  EXPECT_EQ(e.packed, (Lines{"245", " $a Dziady", " $b x y"}));
}

// -------------------------------------------------------- the test keys

TEST(Editor, DocumentTestReportsEachError) {
  struct TestCase {
    const char* name;
    int doc;
    std::vector<std::string> options;
    std::vector<std::string> messages;  // row 24 after each key
  } cases[] = {
      {"ObligatoryFieldMissing", 1, {"mask=650/:08"}, {"650: brak", "Zasygnalizowano    1 błędów"}},
      {"SingleFieldTwice", 3, {"mask=650/:10"}, {"650: występuje wiele razy", "Zasygnalizowano    1 błędów"}},
      {"ObligatorySubfieldMissingTwice", 4, {"mask=245/b:08"},
       {"245 / b: brak", "245 / b: brak", "Zasygnalizowano    2 błędów"}},
      {"DigitInLettersOnlySubfield", 3, {"mask=650/a:20"},
       {"650 / a: występują niedozwolone znaki", "Zasygnalizowano    1 błędów"}},
      {"LettersAllowed", 3, {"mask=245/a:20"}, {"Dokument poprawny"}},
  };
  for (const TestCase& c : cases) {
    std::string keys = "\\FC4";
    for (size_t k = 0; k < c.messages.size(); ++k) {
      Edit e = edit(c.doc, keys, c.options);
      EXPECT_EQ(e.code, kKeysUsedUp) << c.name;
      EXPECT_TRUE(startsWith(e.run.row(24), c.messages[k])) << c.name << " " << k;
      keys += " \\ESC";
    }
  }
}

TEST(Editor, TestBeforeSavingAsks) {
  // With the test switched on, F8 on a document with errors asks first.
  Edit e = edit(1, "x \\F8", {"mask=650/:08", "test=1"});
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "650: brak"));
  e = edit(1, "x \\F8 \\ESC T", {"mask=650/:08", "test=1"});
  EXPECT_EQ(e.exit, 66);
  e = edit(1, "x \\FA4 \\F8", {"mask=650/:08", "test=1"});
  EXPECT_EQ(e.exit, 66) << "Alt+F4 switched the test off";
}

// ------------------------------------------------------------ bounded

// The edit buffer cut to two rows: what would outgrow it is refused whole,
// with one message, and changes nothing.
TEST(Editor, PasteThatDoesNotFitIsRefusedWhole) {
  Edit e = edit(1, "\\FS7 \\F6 \\F6 \\F6 \\F6", {"dlbuf=160"});
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "znaku nie można dopisać (przepełnienie buforu)"));
  EXPECT_EQ(e.run.row(0), "100   a" + times("Mickiewicz, Adam", 4));
  e = edit(1, "\\FS7 \\F6 \\F6 \\F6 \\F6 \\ESC \\F8", {"dlbuf=160"});
  EXPECT_EQ(e.packed[1], " $a " + times("Mickiewicz, Adam", 4));
}

TEST(Editor, KeystrokeBufferThatDoesNotFitChangesNothing) {
  Edit e = edit(2, "\\<A-1> \\ESC \\F8", {"buf=1:" + times("z", 128), "dlbuf=80"});
  EXPECT_EQ(e.exit, 67) << "nothing changed";
  EXPECT_EQ(e.packed, kDoc2);
}

TEST(Editor, FieldStoreThatDoesNotFitShowsMessage570) {
  Edit e = edit(1, "\\<A-y> \\<A-v> \\<A-v>", {"dlbuf=160"});
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Przepełnienie dokumentu"));
}

TEST(Editor, CopyFromAnAuxiliaryDatabase) {
  // The database is asked; replacing from an auxiliary database asks
  // whether the copy keeps the source's number (as a link).
  Edit e = edit(2, "\\FC6 * Z 1 T \\F8", {"aux=aux.fix:0", "list=1"});
  ASSERT_EQ(e.exit, 66) << e.run.screen_text();
  EXPECT_EQ(e.packed, (Lines{"100", " $a Kowalski, Jan"}));
  EXPECT_EQ(e.header.substr(0, 1), "-");
  // The active database: no number question.
  e = edit(2, "\\FC6 * Z A \\F8", {"aux=aux.fix:0", "list=1"});
  EXPECT_EQ(e.packed, kDoc1);
  EXPECT_EQ(e.header, "0 0");
  // A database of another structure is not offered for a document copy.
  e = edit(2, "\\FC6 * Z \\F8", {"aux=aux.fix:2", "list=1"});
  EXPECT_EQ(e.packed, kDoc1);
}

TEST(Editor, FieldStoreEdges) {
  // Alt+Y on the only field leaves an empty occurrence of element 0.
  Edit e = edit(2, "\\<A-y> \\F8");
  EXPECT_EQ(e.packed, (Lines{"empty"}));
  EXPECT_EQ(e.run.row(0), "100   a");
}

TEST(Editor, RenameRefusedWhenSubfieldNamesDiffer) {
  // 245 uses $b; 650 has no $b.
  Edit e = edit(1, "\\STD \\FA5 3 \\ENTE");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Operacja niedozwolona"));
  e = edit(1, "\\STD \\FA5 3 \\ENTE \\ESC \\F8");
  EXPECT_EQ(e.exit, 67);
}

TEST(Editor, ContinuationNeedsAFullBuffer) {
  // "*" on a buffer of 99 bytes changes nothing: Alt+1 types it alone.
  Edit e = edit(2, "\\FA1 * 1 \\<A-1> \\F8", {"buf=1:" + times("x", 99), "buf=2:yz"});
  EXPECT_EQ(e.packed, (Lines{"245", " $a " + times("x", 99) + "Dziady"}));
}

// ------------------------------------------------------------ other keys

TEST(Editor, SearchKeysFindTheTextCaseFree) {
  // Shift+F11 asks the text and finds it after the cursor.
  Edit e = edit(1, "\\<S-F11> t a d \\ENTE X \\F8");
  ASSERT_EQ(e.packed.size(), 5u) << e.run.screen_text();
  EXPECT_EQ(e.packed[3], " $a Pan XTadeusz");
  // F11 finds the stored text again, further on.
  e = edit(1, "\\<S-F11> a \\ENTE \\<F11> X \\F8");
  ASSERT_EQ(e.packed.size(), 5u) << e.run.screen_text();
  EXPECT_EQ(e.packed[1], " $a Mickiewicz, AdXam");
  // Alt+F11 compares after the cursor and then at row starts only.
  e = edit(1, "\\<A-F11> 2 4 5 \\ENTE X \\F8");
  ASSERT_EQ(e.packed.size(), 5u) << e.run.screen_text();
  EXPECT_EQ(e.packed[3], " $a XPan Tadeusz");
  e = edit(1, "\\<S-F11> n i e m a \\ENTE");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Tekstu brak"));
}

TEST(Editor, CtrlZFindsTheNextInvalidCharacter) {
  Edit e = edit(5, "\\<C-z> X \\F8");
  EXPECT_EQ(e.packed, (Lines{"650", " $a MX\\x81ller"}));
  e = edit(5, "\\<C-z> \\<C-z>");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_TRUE(startsWith(e.run.row(24), "Nie ma (do końca dokumentu) niepoprawnych znaków"));
}

TEST(Editor, CharacterInformation) {
  Edit e = edit(2, "\\STP \\<e53>");
  EXPECT_EQ(e.code, kKeysUsedUp);
  EXPECT_NE(e.run.row(6).find("z  X7A  122"), std::string::npos) << e.run.screen_text();
  EXPECT_NE(e.run.row(9).find("wiersz:    1"), std::string::npos);
  EXPECT_NE(e.run.row(10).find("kolumna:   9"), std::string::npos);
}

TEST(Editor, SwitchesShowOnTheKeyBar) {
  Edit e = edit(2, "\\FC8 \\FA4 \\F0");
  EXPECT_EQ(e.exit, 68);
  EXPECT_EQ(e.run.row(22).substr(47, 1), "*");
  EXPECT_EQ(e.run.row(22).substr(56, 1), "*");
  e = edit(2, "\\FC8 \\FC8 \\F0");
  EXPECT_EQ(e.run.row(22).substr(47, 1), " ");
}

TEST(Editor, EscFollowedAtOnceByAKeyIsDropped) {
  // List option J=F: an Esc with a key already waiting came from a
  // terminal's sequence; the Enter after it is dropped too.
  Edit e = edit(2, "\\<ahead> \\ESC x \\</ahead> \\ENTE y \\F8", {"j=20"});
  EXPECT_EQ(e.packed, (Lines{"245", " $a xyDziady"}));
  // Without the option the Esc asks an element name ("x": none).
  e = edit(2, "\\<ahead> \\ESC x \\</ahead> \\ENTE y \\F8");
  EXPECT_EQ(e.packed, (Lines{"245", " $a yDziady"}));
}

}  // namespace

}  // namespace editor_e2e_test
